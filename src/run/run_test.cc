// Whole runs in process over a test host, for what only injected failures can show: the areas
// file goes in only together with all of its netmail, and only once that netmail is on the disk;
// no area directory goes before it; a change made to the areas file meanwhile is never lost;
// a run stopped during its cleanup leaves it to the next run.
#include "run/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using testing::HostCall;
using testing::MessageName;
using testing::ScratchDirectory;
using testing::TestHost;

const std::string kBanner = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";
const std::string kAreas = "#PASS\\A A 250/5\r\n#PASS\\B B 250/7\r\nLOCAL\r\n";

// A host that calls `hook` once, at the first Open or Link whose path holds `pathPart`, or at the
// first delete in an open directory (`pathPart` "*"), before it forwards the call.
class HookedHost final : public HostWrapper {
 public:
  HookedHost(Host& target, std::string pathPart, std::function<void()> hook)
      : HostWrapper(target), pathPart_(std::move(pathPart)), hook_(std::move(hook)) {}

  DosError Open(const std::string& path, HostOpenMode mode, HostHandle& handle) override {
    Maybe(path);
    return HostWrapper::Open(path, mode, handle);
  }
  DosError Link(const std::string& from, const std::string& to) override {
    Maybe(to);
    return HostWrapper::Link(from, to);
  }
  DosError UnlinkInDirectory(HostHandle directory, const std::string& name) override {
    Maybe("*");
    return HostWrapper::UnlinkInDirectory(directory, name);
  }

 private:
  void Maybe(const std::string& path) {
    if (hook_ && path.find(pathPart_) != std::string::npos) std::exchange(hook_, nullptr)();
  }
  std::string pathPart_;
  std::function<void()> hook_;
};

// A node that drops two areas; it is the working directory while the test runs.
class WholeRunInProcessTest : public ::testing::Test {
 protected:
  WholeRunInProcessTest() : previous_(std::filesystem::current_path()) {
    node_.WriteFile("AREAFIX.CTL",
                    "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n"
                    "PASSWORD 250/5 FIVE x\r\nPASSWORD 250/7 SEVEN x\r\n");
    node_.WriteFile("AREAS.BBS", kAreas);
    node_.WriteFile("PASS/A/1.PKT", "a");
    node_.WriteFile("PASS/B/1.PKT", "b");
    node_.MakeDirectory("MAIL");
    std::filesystem::current_path(node_.path());
  }
  ~WholeRunInProcessTest() override { std::filesystem::current_path(previous_); }

  int RunNode() { return RunOn(host_); }
  int RunOn(Host& host) {
    DosMachine dos(host);
    return vantrim::Run(dos);
  }
  std::vector<std::string> UntouchedTree() const {
    return {"AREAFIX.CTL", "AREAS.BBS",    "MAIL/",   "PASS/",
            "PASS/A/",     "PASS/A/1.PKT", "PASS/B/", "PASS/B/1.PKT"};
  }

  ScratchDirectory node_;
  std::filesystem::path previous_;
  TestHost host_;
};

// How the program's own lines show the separator of a DOS name on this host.
#ifdef _WIN32
constexpr char kShownSeparator[] = "\\";
#else
constexpr char kShownSeparator[] = "/";
#endif

TEST_F(WholeRunInProcessTest, AreasFileStaysWhenAMessageCannotBeWritten) {
  // The disk fills up in the middle of the second request.
  host_.FillDiskAfter(190 * 3 + 60);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_EQ(host_.console(),
            kBanner +
                "Deleting A from 250/5\r\nDeleting B from 250/7\r\n"
                "Could not write message MAIL" +
                kShownSeparator + MessageName(3) + " (disk full)\r\n" +
                "Not changing areas file AREAS.BBS: its netmail is incomplete\r\n");
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
  // The directories stand with their files; the messages that were written are taken back, so
  // that the next run's netmail is not sent twice.
  EXPECT_EQ(node_.Tree(), UntouchedTree());

  // The next run, with room on the disk, drops the same areas and writes their netmail again.
  host_.ClearFailures();
  EXPECT_EQ(RunNode(), kExitSuccess);
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
  EXPECT_EQ(node_.Tree(),
            (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                                      "MAIL/" + MessageName(1), "MAIL/" + MessageName(2),
                                      "MAIL/" + MessageName(3), "PASS/"}));
}

TEST_F(WholeRunInProcessTest, EverythingIsOnTheDiskBeforeTheAreasFileIsReplaced) {
  EXPECT_EQ(RunNode(), kExitSuccess);
  ASSERT_EQ(host_.replaces().size(), 1u);
  const testing::ReplaceRecord& replace = host_.replaces().front();
  EXPECT_EQ(replace.to, "AREAS.BBS");
  // The new areas file, the messages and the list of directories to clean were committed and
  // their names synced, and the area directories were still untouched.
  EXPECT_EQ(replace.unsyncedFiles, std::set<std::string>{});
  EXPECT_EQ(replace.unsyncedDirectories, std::set<std::string>{});
  EXPECT_EQ(node_.Tree(),
            (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                                      "MAIL/" + MessageName(1), "MAIL/" + MessageName(2),
                                      "MAIL/" + MessageName(3), "PASS/"}));
}

TEST_F(WholeRunInProcessTest, AFailedCommitSaysWhatHappenedAndLeavesANodeTheNextRunCompletes) {
  struct Case {
    DosError error;
    const char* report;
  };
  for (const Case& c :
       {Case{kDosDiskFull, "Error  61"}, Case{kDosGeneralFailure, "Error  57"},
        Case{kDosAccessDenied, "Error  75"}, Case{kDosWriteProtected, "Error  75"}}) {
    SCOPED_TRACE(c.report);
    node_.WriteFile("AREAS.BBS", kAreas);
    std::filesystem::remove(node_.At("AREAS.BAK"));
    for (const auto& entry : std::filesystem::directory_iterator(node_.At("MAIL"))) {
      std::filesystem::remove(entry.path());
    }
    TestHost host;
    host.FailCall(HostCall::kReplace, "AREAS.BBS", c.error);
    DosMachine dos(host);
    EXPECT_EQ(vantrim::Run(dos), kExitFailure);
    EXPECT_TRUE(host.console().ends_with(std::string(c.report) + " Encountered.\r\nPlease Report"))
        << host.console();
    // The old file stands, with no second name as its backup, and the run's netmail is gone.
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
    EXPECT_FALSE(node_.Exists("AREAS.BAK"));
    EXPECT_FALSE(node_.Exists("VANTRIM.$$$"));
    EXPECT_TRUE(std::filesystem::is_empty(node_.At("MAIL")));

    EXPECT_EQ(RunNode(), kExitSuccess);
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
    EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
    EXPECT_TRUE(node_.Exists("MAIL/" + MessageName(3)) && !node_.Exists("MAIL/" + MessageName(4)));
  }
}

// The tosser's AreaFix appends an area while the run works: the run replaces nothing, and the
// appended line stays where the AreaFix put it.
TEST_F(WholeRunInProcessTest, AnAreasFileChangedMeanwhileIsNeverReplaced) {
  const std::string appended = "#PASS\\NEW NEW 250/9 250/5\r\n";
  for (const char* moment : {"MAIL/", "AREAS.BAK"}) {  // a message written, the backup made
    SCOPED_TRACE(moment);
    node_.WriteFile("AREAS.BBS", kAreas);
    HookedHost host(host_, moment, [this, &appended] {
      std::ofstream(node_.At("AREAS.BBS"), std::ios::binary | std::ios::app) << appended;
    });
    EXPECT_EQ(RunOn(host), kExitFailure);
    EXPECT_TRUE(host_.console().ends_with(
        "Areas file AREAS.BBS changed while Vantrim worked; nothing changed, run again\r\n"))
        << host_.console();
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas + appended);
    EXPECT_EQ(node_.Tree(), UntouchedTree());
  }
}

// Stopped after the new areas file went in, before its directories went: the next run
// finishes the cleanup, checking each directory against the areas file as it stands by then.
TEST_F(WholeRunInProcessTest, ACleanupLeftByAStoppedRunIsFinishedByTheNext) {
  HookedHost stopping(host_, "*", [] { throw std::runtime_error("stopped"); });
  EXPECT_EQ(RunOn(stopping), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with("Error  5 Encountered.\r\nPlease Report"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_TRUE(node_.Exists("PASS/A/1.PKT"));
  EXPECT_TRUE(node_.Exists("VANTRIM.DIR"));
  // Meanwhile the sysop made a local area of B's directory.
  node_.WriteFile("AREAS.BBS", "LOCAL\r\nPASS\\B LOCALB\r\n");

  TestHost host;
  EXPECT_EQ(RunOn(host), kExitFailure);
  EXPECT_EQ(host.console(), kBanner + "Not removing directory PASS" + kShownSeparator +
                                "B: the areas file still uses it for PASS\\B\r\n");
  EXPECT_EQ(node_.Tree(), (std::vector<std::string>{
                              "AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                              "MAIL/" + MessageName(1), "MAIL/" + MessageName(2),
                              "MAIL/" + MessageName(3), "PASS/", "PASS/B/", "PASS/B/1.PKT"}));
}

// A list of directories that cannot be removed once they are gone is told, and the run does
// not end as one that did the whole job; the next run removes the list.
TEST_F(WholeRunInProcessTest, AListOfDirectoriesLeftBehindIsToldAndRemovedByTheNextRun) {
  host_.FailCall(HostCall::kUnlink, "VANTRIM.DIR", kDosGeneralFailure);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with(
      "Could not remove VANTRIM.DIR (error 57); the next run removes it\r\n"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_FALSE(node_.Exists("PASS/A"));
  EXPECT_TRUE(node_.Exists("VANTRIM.DIR"));

  TestHost host;
  EXPECT_EQ(RunOn(host), kExitSuccess);
  EXPECT_EQ(host.console(), kBanner);
  EXPECT_FALSE(node_.Exists("VANTRIM.DIR"));
}

TEST_F(WholeRunInProcessTest, AFileSystemThatCannotLockIsAWarningAndTheRunGoesOn) {
  host_.FailCall(HostCall::kLock, "AREAFIX.CTL", kDosInvalidFunction);
  EXPECT_EQ(RunNode(), kExitSuccess);
  EXPECT_TRUE(host_.console().starts_with(
      kBanner +
      "Could not lock AREAFIX.CTL (error 1): nothing stops a second run in this "
      "directory\r\nDeleting A from 250/5\r\n"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
}

}  // namespace
}  // namespace vantrim
