// Whole runs in process over a test host, for what only injected failures can show: the areas
// file goes in only together with all of its netmail, and only once that netmail is on the disk.
#include "run/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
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

  int RunNode() {
    DosMachine dos(host_);
    return vantrim::Run(dos);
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
  // The directories are gone; the messages that were written are taken back, so that the next
  // run's netmail is not sent twice.
  EXPECT_EQ(node_.Tree(), (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BBS", "MAIL/", "PASS/"}));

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
  // The new areas file and both messages were committed, and the names of the messages and
  // of the backup were synced; only the area directories that went are still in the air.
  EXPECT_EQ(replace.unsyncedFiles, std::set<std::string>{});
  EXPECT_EQ(replace.unsyncedDirectories, (std::set<std::string>{"PASS", "PASS/A", "PASS/B"}));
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
