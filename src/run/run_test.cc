// SPDX-License-Identifier: GPL-2.0-or-later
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
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "dos/read_only_host.h"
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

  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    Maybe(path.text);
    return HostWrapper::Open(path, mode, handle);
  }
  DosError Link(const HostPath& from, const HostPath& to) override {
    Maybe(to.text);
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
    EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-new"));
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
  // The same bytes but one, written in place, with the old modification time put back: only
  // the change time tells.
  std::string edited = kAreas;
  edited[edited.find("250/7")] = '3';
  struct Case {
    const char* moment;  // a message written, the backup made
    std::string after;   // the areas file as the AreaFix leaves it
  };
  for (const Case& c : {Case{"MAIL/", kAreas + appended}, Case{"AREAS.BAK", kAreas + appended},
                        Case{"MAIL/", edited}}) {
    SCOPED_TRACE(c.moment + (" to " + c.after));
    node_.WriteFile("AREAS.BBS", kAreas);
    HookedHost host(host_, c.moment, [this, &c] {
      const std::filesystem::path path = node_.At("AREAS.BBS");
      const auto modified = std::filesystem::last_write_time(path);
      std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << c.after;
      if (c.after.size() == kAreas.size()) std::filesystem::last_write_time(path, modified);
    });
    EXPECT_EQ(RunOn(host), kExitFailure);
    EXPECT_TRUE(host_.console().ends_with(
        "Areas file AREAS.BBS changed while Vantrim worked; nothing changed, run again\r\n"))
        << host_.console();
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), c.after);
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

// A directory whose removal fails part way stays listed, and the next run finishes it.
TEST_F(WholeRunInProcessTest, ACleanupThatFailsPartWayIsTriedAgainByTheNextRun) {
  node_.WriteFile("PASS/A/2.PKT", "a");
  host_.FailCall(HostCall::kUnlink, "PASS/A/2.PKT", kDosGeneralFailure);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_TRUE(node_.Exists("PASS/A/2.PKT"));
  EXPECT_FALSE(node_.Exists("PASS/B"));
  EXPECT_TRUE(node_.Exists("VANTRIM.DIR"));
  host_.ClearFailures();
  EXPECT_EQ(RunNode(), kExitSuccess);
  EXPECT_FALSE(node_.Exists("PASS/A"));
  EXPECT_FALSE(node_.Exists("VANTRIM.DIR"));
}

// The console of a dry run without the lines that only a dry run prints: what a run prints.
std::string WithoutDryRunLines(const std::string& console) {
  std::string kept;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Dry run") || line.starts_with("Would ") || line.starts_with("    ")) {
      continue;
    }
    kept += line + (lines.eof() ? "" : "\n");
  }
  return kept;
}

// Rights that the run lacks, as a user without them would meet them: each refusal is
// predicted by the dry run, with the same console and status, and a run that must stop does
// so before any area directory goes.
TEST_F(WholeRunInProcessTest, MissingRightsAreFoundBeforeAnythingChangesAndTheDryRunTellsThem) {
  struct Case {
    const char* name;
    HostCall call;
    const char* pathPart;
    const char* areas;   // "" for the fixture's
    std::string ending;  // of the run's console
    bool replaced;       // the run replaced the areas file
  };
  const std::string fault75 = "Error  75 Encountered.\r\nPlease Report";
  const Case cases[] = {
      {"netmail directory not writable", HostCall::kCheckMayCreateIn, "MAIL", "", fault75, false},
      {"old backup in another case not removable", HostCall::kCheckMayRemove, "areas.bak", "",
       fault75, false},
      {"area directory not removable", HostCall::kCheckMayRemove, "PASS/A", "",
       std::string("Not removing directory PASS") + kShownSeparator +
           "A: Vantrim may not remove it from its parent directory\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string areas = *c.areas != '\0' ? c.areas : kAreas;
    std::string consoles[2];
    int statuses[2] = {};
    for (const bool dry : {true, false}) {
      std::filesystem::remove_all(node_.At("PASS"));
      std::filesystem::remove_all(node_.At("MAIL"));
      for (const char* name : {"AREAS.BAK", "areas.bak"}) std::filesystem::remove(node_.At(name));
      node_.WriteFile("AREAS.BBS", areas);
      node_.WriteFile("areas.bak", "an old backup");
      node_.WriteFile("PASS/A/1.PKT", "a");
      node_.WriteFile("PASS/B/1.PKT", "b");
      node_.MakeDirectory("MAIL");
      TestHost host;
      host.FailCall(c.call, c.pathPart, kDosAccessDenied);
      ReadOnlyHost readOnly(host);
      DosMachine dos(dry ? static_cast<Host&>(readOnly) : host);
      statuses[dry] = vantrim::Run(dos, RunOptions{.dryRun = dry});
      consoles[dry] = host.console();
    }
    EXPECT_EQ(statuses[0], kExitFailure);
    EXPECT_EQ(statuses[1], statuses[0]);
    EXPECT_EQ(WithoutDryRunLines(consoles[1]), consoles[0]);
    EXPECT_NE(consoles[0].find(c.ending), std::string::npos) << consoles[0];
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), c.replaced ? "LOCAL\r\n" : areas);
    EXPECT_TRUE(node_.Exists("PASS/A/1.PKT"));
    EXPECT_EQ(node_.Exists("PASS/B"), !c.replaced);
  }
}

TEST_F(WholeRunInProcessTest, AFileSystemThatCannotLockIsAWarningAndTheRunGoesOn) {
  host_.FailCall(HostCall::kLock, ".", kDosInvalidFunction);
  EXPECT_EQ(RunNode(), kExitSuccess);
  EXPECT_TRUE(host_.console().starts_with(
      kBanner +
      "Could not lock this directory (error 1): nothing stops a second run in it\r\n"
      "Deleting A from 250/5\r\n"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
}

// Another run holds a directory that this one writes in: the run says that it waits, and once
// the wait is over it ends with the notice, having read nothing but its control file.
TEST_F(WholeRunInProcessTest, ALockHeldPastTheWaitEndsTheRunWithNothingTouched) {
  struct Case {
    const char* name;
    const char* areasFile;  // as the control file names it
    const char* held;       // the directory another run holds
    std::string where;
  };
  for (const Case& c : {Case{"the working directory", "AREAS.BBS", "", "this directory"},
                        Case{"the areas file's directory, shared with another node",
                             "CONFIG\\AREAS.BBS", "CONFIG", "the areas file's directory CONFIG"}}) {
    SCOPED_TRACE(c.name);
    node_.WriteFile("AREAFIX.CTL", std::string("ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE ") +
                                       c.areasFile + "\r\nSYSOP Sam\r\nPASSWORD 250/5 FIVE x\r\n");
    node_.WriteFile(std::string(c.areasFile) == "AREAS.BBS" ? "AREAS.BBS" : "CONFIG/AREAS.BBS",
                    kAreas);
    const std::vector<std::string> before = node_.Tree();
    std::unique_ptr<Host> other = MakeNativeHost();
    HostHandle held = 0;
    ASSERT_EQ(other->LockDirectory(HostPath(c.held), held), kDosOk);
    TestHost host;
    DosMachine dos(host);
    EXPECT_EQ(vantrim::Run(dos, RunOptions{.lockWaitMilliseconds = 300}), kExitFailure);
    EXPECT_EQ(host.console(),
              kBanner + "Waiting for another Vantrim run in " + c.where +
                  " to finish (up to 1 second)\r\nAnother Vantrim run is working in " + c.where);
    EXPECT_EQ(host.errors(), "vantrim: another process holds the lock on " + c.where +
                                 ": let that run finish, then run again\n");
    EXPECT_EQ(node_.Tree(), before);
    EXPECT_EQ(other->UnlockDirectory(held), kDosOk);
    // The lock gone, the next run does the job at once.
    TestHost next;
    DosMachine nextDos(next);
    EXPECT_EQ(vantrim::Run(nextDos, RunOptions{.lockWaitMilliseconds = 0}), kExitSuccess)
        << next.console();
    EXPECT_FALSE(node_.Exists("PASS/A"));
    node_.WriteFile("PASS/A/1.PKT", "a");
  }
}

}  // namespace
}  // namespace vantrim
