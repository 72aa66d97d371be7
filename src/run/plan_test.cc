// SPDX-License-Identifier: GPL-2.0-or-later
// The plan is made without a trace: MakePlan reads the node, decides and composes, and shows
// nothing and changes nothing until the run describes and applies it.
#include "run/plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "run/apply_plan.h"
#include "run/describe_plan.h"
#include "run/dry_run_effects.h"
#include "run/run_lock.h"
#include "settings/control_file.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using testing::ScratchDirectory;
using testing::TestHost;

class PlanTest : public ::testing::Test {
 protected:
  PlanTest() : previous_(std::filesystem::current_path()) {
    node_.WriteFile("AREAS.BBS", "#PASS\\A A 250/5\r\n#PASS\\B B 250/7\r\nLOCAL\r\n");
    node_.WriteFile("PASS/A/1.PKT", "a");
    node_.WriteFile("PASS/B/1.PKT", "b");
    node_.MakeDirectory("MAIL");
    std::filesystem::current_path(node_.path());
  }
  ~PlanTest() override { std::filesystem::current_path(previous_); }

  // Reads the settings as a run does, then makes the plan; gives MakePlan's answer.
  static bool Plan(RunContext& ctx, vantrim::Plan& plan) {
    EXPECT_TRUE(TakeRunLock(ctx));
    EXPECT_TRUE(ReadControlFile(ctx));
    EXPECT_TRUE(LockAreasDirectory(ctx));
    return MakePlan(ctx, plan);
  }

  ScratchDirectory node_;
  std::filesystem::path previous_;
};

TEST_F(PlanTest, APlanShowsAndChangesNothingUntilItIsDescribed) {
  struct Case {
    const char* name;
    std::string control;
    bool dryRun;
    bool planned;
    std::string told;  // what Describe shows
    std::size_t messages;
  };
  const std::string header = "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n";
  const std::string sysop = "SYSOP Sam\r\nPASSWORD 250/5 FIVE x\r\n";
  const Case cases[] = {
      {"two areas to drop", header + sysop, false, true,
       "Deleting A from 250/5\r\nDeleting B from 250/7\r\nNo Password for 250/7\r\n", 3},
      {"the same, described as a dry run", header + sysop, true, true, "", 3},
      {"a notice ends the plan", "NETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n", false, false,
       "No ADDRESS in AREAFIX.CTL: requests would come from 0/0\r\nExiting...", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node_.WriteFile("AREAFIX.CTL", c.control);
    const std::vector<std::string> before = node_.Tree();
    TestHost host;
    DosMachine dos(host);
    RunContext ctx(dos, RunOptions{.dryRun = c.dryRun});
    if (c.dryRun) DescribeTheRun(ctx);
    vantrim::Plan plan;
    EXPECT_EQ(Plan(ctx, plan), c.planned);

    EXPECT_EQ(host.console(), "");
    EXPECT_EQ(host.errors(), "");
    EXPECT_EQ(node_.Tree(), before);
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "#PASS\\A A 250/5\r\n#PASS\\B B 250/7\r\nLOCAL\r\n");
    EXPECT_EQ(plan.changes, c.planned);
    EXPECT_EQ(ctx.composedMessages.size(), c.messages);
    EXPECT_EQ(ctx.pendingAreas.droppedLines.size(), c.planned ? 2u : 0u);

    Describe(dos, plan);
    if (c.dryRun) {
      // What a run would do, each message with its text, and the areas file replaced.
      EXPECT_NE(host.console().find("Would remove directory "), std::string::npos);
      EXPECT_NE(host.console().find("Would write message "), std::string::npos);
      EXPECT_TRUE(host.console().ends_with(", keeping the old one as AREAS.BAK\r\n"))
          << host.console();
    } else {
      EXPECT_EQ(host.console(), c.told);
    }
    EXPECT_TRUE(plan.told.empty());
    EXPECT_EQ(node_.Tree(), before);
  }
}

// A host whose files have no change time, as on a file system that keeps none: only a file's
// size and modification time tell that it changed.
class NoChangeTimeHost final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  DosError Stat(const HostPath& path, HostEntry& entry) override {
    const DosError error = HostWrapper::Stat(path, entry);
    entry.changedTime = 0;
    entry.changedNanoseconds = 0;
    return error;
  }
};

// The new areas file is written from a read of its own when the plan is applied: where a line
// the plan leaves out no longer drops the same area by then, the run writes nothing of it, also
// where the file's size and times still say it is unchanged.
TEST_F(PlanTest, ANewAreasFileIsWrittenOnlyFromTheLinesThePlanRead) {
  node_.WriteFile("AREAFIX.CTL",
                  "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n");
  const std::vector<std::string> before = node_.Tree();
  TestHost inner;
  NoChangeTimeHost host(inner);
  DosMachine dos(host);
  RunContext ctx(dos);
  vantrim::Plan plan;
  ASSERT_TRUE(Plan(ctx, plan));
  Describe(dos, plan);

  // The same size and time, another tag on the second dropped line.
  const std::filesystem::path path = node_.At("AREAS.BBS");
  const auto modified = std::filesystem::last_write_time(path);
  const std::string edited = "#PASS\\A A 250/5\r\n#PASS\\B C 250/7\r\nLOCAL\r\n";
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << edited;
  std::filesystem::last_write_time(path, modified);

  EXPECT_FALSE(Apply(ctx, plan));
  EXPECT_TRUE(inner.console().ends_with(
      "Areas file AREAS.BBS changed while Vantrim worked; nothing changed, run again\r\n"))
      << inner.console();
  EXPECT_TRUE(ctx.outcome.failed());
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), edited);
  EXPECT_EQ(node_.Tree(), before);
}

}  // namespace
}  // namespace vantrim
