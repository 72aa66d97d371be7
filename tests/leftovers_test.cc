// What one run leaves for the next: the run lock keeps a second run out, and whatever a stopped
// run left (a backup that is a second name of the areas file, the temporary areas file,
// temporary messages, owed or not) is cleared so that the next run completes the job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using testing::RunProcess;
using testing::ScratchDirectory;
namespace fs = std::filesystem;

const std::string kOldAreas = "#P\\A A 250/5\r\n#P\\B B 250/7\r\n#P\\C C 250/5 250/7\r\n";
const std::string kNewAreas = "#P\\C C 250/5 250/7\r\n";

void BuildNode(const ScratchDirectory& node) {
  node.WriteFile("AREAFIX.CTL",
                 "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n"
                 "PASSWORD 250/5 FIVE x\r\nPASSWORD 250/7 SEVEN x\r\n");
  node.WriteFile("AREAS.BBS", kOldAreas);
  node.WriteFile("P/A/1.PKT", "a");
  node.WriteFile("P/B/1.PKT", "b");
  node.MakeDirectory("MAIL");
}

std::vector<std::string> Netmail(const ScratchDirectory& node) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(node.At("MAIL"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RunLockTest, ASecondRunTouchesNothingAndEndsWithStatusOne) {
  ScratchDirectory node;
  BuildNode(node);
  const std::vector<std::string> before = node.Tree();
  // Another run holds the lock on the control file (opened for reading, in another case).
  const int held = ::open(node.At("AREAFIX.CTL").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  auto second = RunProcess(VANTRIM_BINARY, {}, node.path());
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_TRUE(
      second.standardOutput.ends_with("\r\n\r\nAnother Vantrim run is working in this directory"))
      << second.standardOutput;
  EXPECT_EQ(node.Tree(), before);
  EXPECT_EQ(node.ReadFile("AREAS.BBS"), kOldAreas);
  // The lock goes with its holder; nothing stays behind that blocks the next run.
  ::close(held);
  auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
  EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
  EXPECT_EQ(node.ReadFile("AREAS.BBS"), kNewAreas);
  EXPECT_EQ(Netmail(node), (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
}

TEST(LeftoversTest, AStoppedRunsLeftoversAreClearedBeforePlanning) {
  struct Case {
    const char* name;
    bool committed;  // the stopped run had put its new areas file in place
    const char* dryRunTells;
  };
  for (const Case& c : {Case{"stopped before the new file went in", false,
                             "Would remove MAIL\\vtmsg001.tmp: a stopped run left it\r\n"
                             "Would remove MAIL\\vtmsg002.tmp: a stopped run left it\r\n"
                             "Would remove MAIL\\vtmsg003.tmp: a stopped run left it\r\n"
                             "Would remove MAIL\\vtmsg004.tmp: a stopped run left it\r\n"
                             "Would remove AREAS.BAK: a stopped run left it as a second name of "
                             "the areas file\r\n"
                             "Would remove VANTRIM.$$$: a stopped run left it\r\n"
                             "Deleting A from 250/5\r\n"},
                        Case{"stopped before its messages had numbers", true,
                             "Would number message MAIL\\vtmsg001.tmp as MAIL\\1.msg: a stopped "
                             "run left it\r\n"
                             "Would number message MAIL\\vtmsg002.tmp as MAIL\\2.msg: a stopped "
                             "run left it\r\n"
                             "Would number message MAIL\\vtmsg003.tmp as MAIL\\3.msg: a stopped "
                             "run left it\r\n"
                             "Would remove MAIL\\vtmsg004.tmp: a stopped run left it\r\n"}}) {
    SCOPED_TRACE(c.name);
    ScratchDirectory node;
    BuildNode(node);
    // A first run, to have its messages as the stopped run left them.
    auto first = RunProcess(VANTRIM_BINARY, {}, node.path());
    ASSERT_EQ(first.exitStatus, 0);
    const std::string report = node.ReadFile("MAIL/1.msg");
    for (const char* name : {"1.msg", "2.msg", "3.msg"}) {
      fs::rename(node.At(std::string("MAIL/") + name),
                 node.At(std::string("MAIL/vtmsg00") + name[0] + ".tmp"));
    }
    node.WriteFile("MAIL/vtmsg004.tmp", report.substr(0, 200));  // cut off mid-write
    if (!c.committed) {
      // The old file under both names, the new one still temporary; the areas come back.
      node.WriteFile("AREAS.BBS", kOldAreas);
      fs::remove(node.At("AREAS.BAK"));
      fs::create_hard_link(node.At("AREAS.BBS"), node.At("AREAS.BAK"));
      node.WriteFile("VANTRIM.$$$", kNewAreas);
      node.WriteFile("P/A/1.PKT", "a");
      node.WriteFile("P/B/1.PKT", "b");
    }

    // A dry run tells the repairs and makes none.
    const std::vector<std::string> tree = node.Tree();
    auto dry = RunProcess(VANTRIM_BINARY, {"--dry-run"}, node.path());
    EXPECT_EQ(dry.exitStatus, 0) << dry.standardOutput;
    EXPECT_EQ(node.Tree(), tree);
    EXPECT_TRUE(dry.standardOutput.find(c.dryRunTells) != std::string::npos) << dry.standardOutput;

    auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
    EXPECT_EQ(node.ReadFile("AREAS.BBS"), kNewAreas);
    EXPECT_FALSE(fs::equivalent(node.At("AREAS.BBS"), node.At("AREAS.BAK")));
    // Where the new file had gone in, there is nothing left to drop and nothing to rewrite.
    EXPECT_EQ(node.ReadFile("AREAS.BAK"), kOldAreas);
    EXPECT_FALSE(node.Exists("VANTRIM.$$$"));
    // The report and the two requests, once each, whole.
    EXPECT_EQ(Netmail(node), (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
    EXPECT_EQ(node.ReadFile("MAIL/1.msg").substr(190), report.substr(190));
  }
}

}  // namespace
}  // namespace vantrim
