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

#include "dos/console_sink.h"
#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "dos/read_only_host.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "testing/ordinary_user.h"
#endif

namespace vantrim {
namespace {

using testing::HostCall;
using testing::MessageName;
using testing::ScratchDirectory;
using testing::TestHost;

const std::string kBanner = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";
const std::string kAreas = "#PASS\\A A 250/5\r\n#PASS\\B B 250/7\r\nLOCAL\r\n";

// A host that calls `hook` once, at the first Open or Link whose path holds `pathPart`, at the
// first delete in an open directory (`pathPart` "*"), or at the first CopyAccess (`pathPart`
// "CopyAccess"), before it forwards the call.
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
  // `pathPart` "CopyAccess": the hook runs when the new areas file takes the old one's access.
  DosError CopyAccess(const HostPath& from, HostHandle to) override {
    Maybe("CopyAccess");
    return HostWrapper::CopyAccess(from, to);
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

// What differs on this host: how the program's own lines show the separator of a DOS name, and
// whether files have permission bits.
#ifdef _WIN32
constexpr char kShownSeparator[] = "\\";
constexpr bool kHostHasPermissionBits = false;
#else
constexpr char kShownSeparator[] = "/";
constexpr bool kHostHasPermissionBits = true;
#endif

// A host that notes, in order, the files opened and BecomeOwnerOf.
class CallOrderHost final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    calls.push_back("Open " + path.text);
    return HostWrapper::Open(path, mode, handle);
  }
  DosError BecomeOwnerOf(const HostPath& path) override {
    calls.push_back("BecomeOwnerOf " + path.text);
    return HostWrapper::BecomeOwnerOf(path);
  }
  std::vector<std::string> calls;
};

TEST_F(WholeRunInProcessTest, TheRunIsTheControlFilesOwnerBeforeItOpensAnything) {
  for (const char* name : {"AREAFIX.CTL", "areafix.ctl"}) {
    SCOPED_TRACE(name);
    std::filesystem::rename(node_.At(UntouchedTree().front()), node_.At(name));
    node_.WriteFile("AREAS.BBS", kAreas);
    TestHost inner;
    CallOrderHost host(inner);
    DosMachine dos(host);
    EXPECT_EQ(vantrim::Run(dos, RunOptions{.logFile = "vantrim.log"}), kExitSuccess);
    ASSERT_FALSE(host.calls.empty());
    // The name as it stands on disk, where names tell case apart; as written elsewhere.
    const std::string found = inner.NamesAreCaseSensitive() ? name : "AREAFIX.CTL";
    EXPECT_EQ(host.calls.front(), "BecomeOwnerOf " + found);
    EXPECT_EQ(inner.ownersBecome(), std::vector<std::string>{found});
    std::filesystem::rename(node_.At(name), node_.At("AREAFIX.CTL"));
  }
}

// A destination of the run's lines other than the log, attached from outside the run, sees
// every line the terminal shows and the summary, which the terminal does not show.
TEST_F(WholeRunInProcessTest, ASinkAttachedBeforeTheRunSeesEveryLineAndTheSummary) {
  struct Recorder final : ConsoleSink {
    void Show(ConsoleStream stream, std::string_view text, char) override {
      if (stream == ConsoleStream::kOutput) shown += text;
    }
    void Summary(std::string_view line, char level) override {
      summaries.emplace_back(std::string(1, level) + std::string(line));
    }
    std::string shown;
    std::vector<std::string> summaries;
  } recorder;
  DosMachine dos(host_);
  dos.AttachConsoleSink(recorder);
  EXPECT_EQ(vantrim::Run(dos), kExitSuccess);
  dos.DetachConsoleSink(recorder);
  EXPECT_EQ(recorder.shown, host_.console());
  ASSERT_EQ(recorder.summaries.size(), 1u);
  EXPECT_TRUE(recorder.summaries[0].starts_with("+Summary: 2 areas dropped; wrote MAIL"))
      << recorder.summaries[0];
  EXPECT_TRUE(recorder.summaries[0].ends_with("; exit status 0")) << recorder.summaries[0];
  EXPECT_EQ(host_.console().find("Summary"), std::string::npos);
}

// A run that cannot become the node's user reads and changes nothing, not even the log.
TEST_F(WholeRunInProcessTest, ARunThatCannotBecomeTheNodesUserTouchesNothing) {
  host_.FailCall(HostCall::kBecomeOwnerOf, "AREAFIX.CTL", kDosAccessDenied);
  DosMachine dos(host_);
  EXPECT_EQ(vantrim::Run(dos, RunOptions{.logFile = "vantrim.log"}), kExitFailure);
  EXPECT_EQ(host_.console(), kBanner + "Error  75 Encountered.\r\nPlease Report");
  EXPECT_EQ(host_.errors(),
            "vantrim: error 75: cannot become the user who owns AREAFIX.CTL (access denied): "
            "nothing was read or changed; run Vantrim as the node's user\n");
  EXPECT_EQ(node_.Tree(), UntouchedTree());
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
}

// The new areas file takes the old one's access on the open file itself: a name swapped for
// a link while the file is written leads no change of mode or owner to the file it names.
TEST_F(WholeRunInProcessTest, ANameSwappedForALinkWhileTheAreasFileIsWrittenLeadsNowhere) {
  if (!kHostHasPermissionBits) GTEST_SKIP() << "POSIX permission bits";
  node_.WriteFile("SECRET", "secret");
  std::filesystem::permissions(
      node_.At("SECRET"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::permissions(node_.At("AREAS.BBS"), std::filesystem::perms::all);
  HookedHost host(host_, "CopyAccess", [&] {
    std::filesystem::remove(node_.At("VANTRIM.$$$"));
    std::filesystem::create_symlink("SECRET", node_.At("VANTRIM.$$$"));
  });
  (void)RunOn(host);
  EXPECT_EQ(std::filesystem::status(node_.At("SECRET")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(node_.At("AREAS.BBS"));  // whatever the run made of the swapped name
  EXPECT_EQ(node_.ReadFile("SECRET"), "secret");
}

TEST_F(WholeRunInProcessTest, AreasFileStaysWhenAMessageCannotBeWritten) {
  // The disk fills up in the middle of the second request.
  host_.FillDiskAfter(190 * 3 + 60);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_EQ(host_.console(),
            kBanner +
                "Deleting A from 250/5\r\nDeleting B from 250/7\r\n"
                "Could not write message MAIL" +
                kShownSeparator + MessageName(4) + " (disk full)\r\n" +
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
                                      "MAIL/" + MessageName(2), "MAIL/" + MessageName(3),
                                      "MAIL/" + MessageName(4), "PASS/"}));
}

TEST_F(WholeRunInProcessTest, EverythingIsOnTheDiskBeforeTheAreasFileIsReplaced) {
  EXPECT_EQ(RunNode(), kExitSuccess);
  // The new backup takes the old one's place just before the new areas file goes in.
  ASSERT_EQ(host_.replaces().size(), 2u);
  EXPECT_EQ(host_.replaces().front().from, "AREAS.BBS.vantrim-bak");
  EXPECT_EQ(host_.replaces().front().to, "AREAS.BAK");
  const testing::ReplaceRecord& replace = host_.replaces().back();
  EXPECT_EQ(replace.to, "AREAS.BBS");
  // The new areas file, the messages and the list of directories to clean were committed and
  // their names synced, and the area directories were still untouched.
  EXPECT_EQ(replace.unsyncedFiles, std::set<std::string>{});
  EXPECT_EQ(replace.unsyncedDirectories, std::set<std::string>{});
  EXPECT_EQ(node_.Tree(),
            (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                                      "MAIL/" + MessageName(2), "MAIL/" + MessageName(3),
                                      "MAIL/" + MessageName(4), "PASS/"}));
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
    EXPECT_TRUE(node_.Exists("MAIL/" + MessageName(4)) && !node_.Exists("MAIL/" + MessageName(5)));
  }
}

// A sync of the netmail directory that fails before the areas file is replaced is a fault
// that changes nothing; after it, the run finishes, says so and ends with status 1.
TEST_F(WholeRunInProcessTest, AFailedSyncOfTheNetmailDirectoryIsToldBeforeOrAfterTheCommit) {
  host_.FailCall(HostCall::kSyncDirectory, "MAIL", kDosGeneralFailure);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with("Error  57 Encountered.\r\nPlease Report"))
      << host_.console();
  EXPECT_NE(host_.errors().find("vantrim: error 57: cannot sync the directory MAIL ("),
            std::string::npos)
      << host_.errors();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
  EXPECT_EQ(node_.Tree(), UntouchedTree());

  TestHost after;
  after.FailCall(HostCall::kSyncDirectory, "MAIL", kDosGeneralFailure, 1);
  EXPECT_EQ(RunOn(after), kExitFailure);
  EXPECT_EQ(after.console(), kBanner +
                                 "Deleting A from 250/5\r\nDeleting B from 250/7\r\n"
                                 "Could not sync netmail directory MAIL (" +
                                 after.FailureReason(kDosGeneralFailure) +
                                 "); a power cut could undo the messages' numbers\r\n");
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_EQ(node_.Tree(),
            (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                                      "MAIL/" + MessageName(2), "MAIL/" + MessageName(3),
                                      "MAIL/" + MessageName(4), "PASS/"}));
}

// Each sync of a directory that a run makes, failed in turn (the others let through):
// before the areas file is replaced it is a fault that leaves the areas file, the area
// directories and the netmail as they were; after it, the run finishes, tells it and ends with
// status 1.
TEST_F(WholeRunInProcessTest, EachFailedDirectorySyncIsAFaultBeforeTheCommitAndAWarningAfter) {
  const std::string reason = host_.FailureReason(kDosGeneralFailure);
  const std::string told = kBanner + "Deleting A from 250/5\r\nDeleting B from 250/7\r\n";
  const std::vector<std::string> committed{"AREAFIX.CTL",
                                           "AREAS.BAK",
                                           "AREAS.BBS",
                                           "MAIL/",
                                           "MAIL/" + MessageName(2),
                                           "MAIL/" + MessageName(3),
                                           "MAIL/" + MessageName(4),
                                           "PASS/"};
  std::vector<std::string> withBackup = UntouchedTree();
  withBackup.insert(withBackup.begin() + 1, "AREAS.BAK");
  const std::string numbers = "Could not sync netmail directory MAIL (" + reason +
                              "); a power cut could undo the messages' numbers\r\n";
  const std::string list = "Could not sync the directory of AREAS.BBS.vantrim-dirs (" + reason +
                           "); a power cut could undo its removal\r\n";
  struct Case {
    const char* sync;
    std::string fault;  // the start of the explanation, for a sync before the commit
    std::string console;
    std::vector<std::string> tree;
  };
  const Case cases[] = {
      {"the new areas file", "cannot sync the directory . (", "", UntouchedTree()},
      {"the written messages", "cannot sync the directory MAIL (", "", UntouchedTree()},
      {"the list of directories to clean", "cannot sync the directory . (", "", UntouchedTree()},
      {"the new backup", "cannot sync the directory . (", "", UntouchedTree()},
      // The old backup is replaced by then: the areas file, unchanged, is kept there instead.
      {"the old backup replaced", "cannot sync the directory . (", "", withBackup},
      {"the areas file in place", "",
       told + "Could not sync the directory of AREAS.BBS (" + reason +
           "); a power cut could undo the new areas file\r\n",
       committed},
      {"the messages numbered", "", told + numbers, committed},
      {"the list removed", "", told + list, committed},
      {"none", "", told, committed},
  };
  int passes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sync);
    node_.WriteFile("AREAS.BBS", kAreas);
    node_.WriteFile("PASS/A/1.PKT", "a");
    node_.WriteFile("PASS/B/1.PKT", "b");
    std::filesystem::remove(node_.At("AREAS.BAK"));
    for (const auto& entry : std::filesystem::directory_iterator(node_.At("MAIL"))) {
      std::filesystem::remove(entry.path());
    }
    TestHost host;
    host.FailCallOnce(HostCall::kSyncDirectory, "", kDosGeneralFailure, passes++);
    const int status = RunOn(host);
    EXPECT_EQ(node_.Tree(), c.tree);
    if (!c.fault.empty()) {
      EXPECT_EQ(status, kExitFailure);
      EXPECT_EQ(host.console(), told + "Error  57 Encountered.\r\nPlease Report");
      EXPECT_TRUE(host.errors().starts_with("vantrim: error 57: " + c.fault)) << host.errors();
      EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
      continue;
    }
    EXPECT_EQ(status, c.console == told ? kExitSuccess : kExitFailure);
    EXPECT_EQ(host.console(), c.console);
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
    EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
  }
}

// The tosser's AreaFix appends an area while the run works, up to the commit itself: the run
// replaces nothing, neither the areas file nor the old backup, and the appended line stays where
// the AreaFix put it.
TEST_F(WholeRunInProcessTest, AnAreasFileChangedMeanwhileIsNeverReplaced) {
  const std::string appended = "#PASS\\NEW NEW 250/9 250/5\r\n";
  // The same bytes but one, written in place, with the old modification time put back: only
  // the change time tells.
  std::string edited = kAreas;
  edited[edited.find("250/7")] = '3';
  struct Case {
    const char* moment;  // a message written, the new backup made
    std::string after;   // the areas file as the AreaFix leaves it
  };
  const std::string oldBackup = "#PASS\\OLD OLD 250/5\r\n";
  for (const Case& c : {Case{"MAIL/", kAreas + appended}, Case{".vantrim-bak", kAreas + appended},
                        Case{"MAIL/", edited}}) {
    SCOPED_TRACE(c.moment + (" to " + c.after));
    node_.WriteFile("AREAS.BBS", kAreas);
    node_.WriteFile("AREAS.BAK", oldBackup);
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
    EXPECT_EQ(node_.ReadFile("AREAS.BAK"), oldBackup);
    std::vector<std::string> tree = UntouchedTree();
    tree.insert(tree.begin() + 1, "AREAS.BAK");
    EXPECT_EQ(node_.Tree(), tree);
  }
}

// The new backup is a second name of the areas file, or a copy where the host makes none; a
// run that fails before that backup replaced the old one leaves the old one as it was, and
// takes the new one back.
TEST_F(WholeRunInProcessTest, TheOldBackupGoesOnlyWhenTheNewOneReplacesIt) {
  struct Case {
    const char* name;
    HostCall call;
    DosError error;
    int status;
  };
  for (const Case& c :
       {Case{"no second names here", HostCall::kLink, kDosAccessDenied, 0},
        Case{"the backup cannot take its place", HostCall::kReplace, kDosGeneralFailure, 1}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(node_.At("MAIL"));
    node_.MakeDirectory("MAIL");
    node_.WriteFile("AREAS.BBS", kAreas);
    node_.WriteFile("AREAS.BAK", "an old backup");
    node_.WriteFile("PASS/A/1.PKT", "a");
    node_.WriteFile("PASS/B/1.PKT", "b");
    TestHost host;
    host.FailCall(c.call, ".vantrim-bak", c.error);
    EXPECT_EQ(RunOn(host), c.status) << host.console();
    EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-bak"));
    EXPECT_EQ(node_.ReadFile("AREAS.BBS"), c.status == 0 ? "LOCAL\r\n" : kAreas);
    EXPECT_EQ(node_.ReadFile("AREAS.BAK"), c.status == 0 ? kAreas : "an old backup");
    EXPECT_FALSE(std::filesystem::equivalent(node_.At("AREAS.BBS"), node_.At("AREAS.BAK")));
  }
}

// A host whose second Replace fails: the new backup takes the old one's place, and then the new
// areas file cannot go in.
class SecondReplaceFails final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  DosError Replace(const HostPath& from, const HostPath& to) override {
    return ++replaces_ == 2 ? kDosGeneralFailure : HostWrapper::Replace(from, to);
  }

 private:
  int replaces_ = 0;
};

// The old backup is gone by then: the backup, a second name of the old areas file for a moment,
// becomes a copy of its own, what a finished run would keep, and the next run completes the job.
TEST_F(WholeRunInProcessTest, ARunThatFailsAfterTheBackupWentInLeavesABackupOfItsOwn) {
  node_.WriteFile("AREAS.BAK", "an old backup");
  SecondReplaceFails failing(host_);
  EXPECT_EQ(RunOn(failing), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with("Error  57 Encountered.\r\nPlease Report"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
  EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
  EXPECT_FALSE(std::filesystem::equivalent(node_.At("AREAS.BBS"), node_.At("AREAS.BAK")));
  EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-bak"));
  EXPECT_EQ(node_.Tree(),
            (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/", "PASS/",
                                      "PASS/A/", "PASS/A/1.PKT", "PASS/B/", "PASS/B/1.PKT"}));

  EXPECT_EQ(RunNode(), kExitSuccess);
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
}

// Of two old backups that differ in case alone, the run checks and replaces the one that the
// backup name finds (the first in byte order); the other is none of its business.
TEST_F(WholeRunInProcessTest, OnlyTheOldBackupThatIsReplacedIsChecked) {
  if (!host_.NamesAreCaseSensitive()) GTEST_SKIP() << "no two names that differ in case alone";
  node_.WriteFile("AREAS.BAK", "the old backup");
  node_.WriteFile("areas.bak", "another file");
  host_.FailCall(HostCall::kCheckMayRemove, "areas.bak", kDosAccessDenied);
  EXPECT_EQ(RunNode(), kExitSuccess) << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
  EXPECT_EQ(node_.ReadFile("areas.bak"), "another file");
}

// Stopped after the new areas file went in, before its directories went: the next run finishes
// the cleanup and tells it, checking each listed directory as a cleanup of its own would, and
// against the backup (the areas file before) and the areas file as it stands by then.
TEST_F(WholeRunInProcessTest, ACleanupLeftByAStoppedRunIsFinishedByTheNext) {
  HookedHost stopping(host_, "*", [] { throw std::runtime_error("stopped"); });
  EXPECT_EQ(RunOn(stopping), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with("Error  5 Encountered.\r\nPlease Report"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_TRUE(node_.Exists("PASS/A/1.PKT"));
  ASSERT_TRUE(node_.Exists("AREAS.BBS.vantrim-dirs"));
  // Meanwhile the sysop made a local area of B's directory, and the list came to name a
  // directory outside the node that no area of the backup had.
  node_.WriteFile("AREAS.BBS", "LOCAL\r\nPASS\\B LOCALB\r\n");
  ScratchDirectory outside;
  outside.WriteFile("OUT/1.PKT", "not an area's");
  const std::string outsideName =
      "..\\" + std::filesystem::path(outside.path()).filename().string() + "\\OUT";
  node_.WriteFile("AREAS.BBS.vantrim-dirs",
                  node_.ReadFile("AREAS.BBS.vantrim-dirs") + outsideName + "\r\n");
  std::string shownOutside = outsideName;
  if (std::string(kShownSeparator) != "\\") {
    for (char& c : shownOutside) c = c == '\\' ? '/' : c;
  }
  const std::string stays =
      "Not removing directory PASS" + std::string(kShownSeparator) +
      "B: the areas file still uses it for PASS\\B\r\n"
      "Not removing directory " +
      shownOutside + ": a stopped run listed it, but no passthrough line of AREAS.BAK names it\r\n";

  // A look at a listed directory that fails with a system error finishes nothing.
  TestHost faulty;
  faulty.FailCall(HostCall::kStat, "PASS/A", kDosGeneralFailure);
  EXPECT_EQ(RunOn(faulty), kExitFailure);
  EXPECT_TRUE(faulty.errors().starts_with("vantrim: error 57: cannot check PASS" +
                                          std::string(kShownSeparator) + "A ("))
      << faulty.errors();
  EXPECT_TRUE(node_.Exists("PASS/A/1.PKT") && node_.Exists("AREAS.BBS.vantrim-dirs"));

  TestHost dryHost;
  ReadOnlyHost readOnly(dryHost);
  DosMachine dry(readOnly);
  EXPECT_EQ(vantrim::Run(dry, RunOptions{.dryRun = true}), kExitFailure);
  EXPECT_NE(
      dryHost.console().find("Would remove directory PASS" + std::string(kShownSeparator) +
                             "A with 1 file, left by a stopped run\r\n" + stays +
                             "Would remove AREAS.BBS.vantrim-dirs: a stopped run left it\r\n"),
      std::string::npos)
      << dryHost.console();

  TestHost host;
  EXPECT_EQ(RunOn(host), kExitFailure);
  EXPECT_EQ(host.console(), kBanner + stays + "Removing directory PASS" + kShownSeparator +
                                "A, left by a stopped run\r\n");
  EXPECT_EQ(node_.Tree(), (std::vector<std::string>{
                              "AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                              "MAIL/" + MessageName(2), "MAIL/" + MessageName(3),
                              "MAIL/" + MessageName(4), "PASS/", "PASS/B/", "PASS/B/1.PKT"}));
  EXPECT_TRUE(outside.Exists("OUT/1.PKT"));
}

// A line added since that holds the listed directories (a local area of their parent) keeps
// them all.
TEST_F(WholeRunInProcessTest, AStoppedCleanupLeavesTheDirectoriesThatALineNowHolds) {
  HookedHost stopping(host_, "*", [] { throw std::runtime_error("stopped"); });
  EXPECT_EQ(RunOn(stopping), kExitFailure);
  ASSERT_TRUE(node_.Exists("AREAS.BBS.vantrim-dirs"));
  node_.WriteFile("AREAS.BBS", "LOCAL\r\nPASS LOCALP\r\n");
  TestHost host;
  EXPECT_EQ(RunOn(host), kExitFailure);
  std::string told;
  for (const char* area : {"A", "B"}) {
    told += "Not removing directory PASS" + std::string(kShownSeparator) + area +
            ": the areas file still uses PASS, which holds it\r\n";
  }
  EXPECT_EQ(host.console(), kBanner + told);
  EXPECT_TRUE(node_.Exists("PASS/A/1.PKT") && node_.Exists("PASS/B/1.PKT"));
}

// A stopped run's cleanup that fails part way again keeps its list, and with it the backup that
// names what is left: the run changes the areas file no more, and a later run finishes both.
TEST_F(WholeRunInProcessTest, AStoppedCleanupThatFailsAgainKeepsTheAreasFileAsItIs) {
  HookedHost stopping(host_, "*", [] { throw std::runtime_error("stopped"); });
  EXPECT_EQ(RunOn(stopping), kExitFailure);
  ASSERT_TRUE(node_.Exists("AREAS.BBS.vantrim-dirs"));
  const std::string areas = "LOCAL\r\n#PASS\\C C 250/5\r\n";
  node_.WriteFile("AREAS.BBS", areas);
  node_.WriteFile("PASS/A/2.PKT", "a");
  node_.WriteFile("PASS/C/1.PKT", "c");

  TestHost failing;
  failing.FailCall(HostCall::kUnlink, "PASS/A/2.PKT", kDosGeneralFailure);
  EXPECT_EQ(RunOn(failing), kExitFailure);
  const std::string a = "PASS" + std::string(kShownSeparator) + "A";
  EXPECT_TRUE(failing.console().starts_with(kBanner + "Removing directory " + a +
                                            ", left by a stopped run\r\n"))
      << failing.console();
  EXPECT_TRUE(failing.console().ends_with(
      "Not changing areas file AREAS.BBS: the cleanup that a stopped run left is unfinished\r\n"))
      << failing.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), areas);
  EXPECT_EQ(node_.ReadFile("AREAS.BAK"), kAreas);
  EXPECT_TRUE(node_.Exists("PASS/A/2.PKT") && node_.Exists("PASS/C/1.PKT"));
  EXPECT_TRUE(node_.Exists("AREAS.BBS.vantrim-dirs"));

  TestHost host;
  EXPECT_EQ(RunOn(host), kExitSuccess) << host.console();
  EXPECT_EQ(host.console(), kBanner + "Removing directory " + a +
                                ", left by a stopped run\r\nDeleting C from 250/5\r\n");
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_FALSE(node_.Exists("PASS/A") || node_.Exists("PASS/C"));
  EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-dirs"));
}

// A list of directories that cannot be removed once they are gone is told, and the run does
// not end as one that did the whole job; the next run removes the list.
TEST_F(WholeRunInProcessTest, AListOfDirectoriesLeftBehindIsToldAndRemovedByTheNextRun) {
  host_.FailCall(HostCall::kUnlink, "AREAS.BBS.vantrim-dirs", kDosGeneralFailure);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with(
      "Could not remove AREAS.BBS.vantrim-dirs (error 57); the next run removes it\r\n"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_FALSE(node_.Exists("PASS/A"));
  EXPECT_TRUE(node_.Exists("AREAS.BBS.vantrim-dirs"));

  TestHost host;
  EXPECT_EQ(RunOn(host), kExitSuccess);
  EXPECT_EQ(host.console(), kBanner);
  EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-dirs"));
}

// A directory whose removal fails part way stays listed, and the next run finishes it.
TEST_F(WholeRunInProcessTest, ACleanupThatFailsPartWayIsTriedAgainByTheNextRun) {
  node_.WriteFile("PASS/A/2.PKT", "a");
  host_.FailCall(HostCall::kUnlink, "PASS/A/2.PKT", kDosGeneralFailure);
  EXPECT_EQ(RunNode(), kExitFailure);
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_TRUE(node_.Exists("PASS/A/2.PKT"));
  EXPECT_FALSE(node_.Exists("PASS/B"));
  EXPECT_TRUE(node_.Exists("AREAS.BBS.vantrim-dirs"));
  host_.ClearFailures();
  EXPECT_EQ(RunNode(), kExitSuccess);
  EXPECT_FALSE(node_.Exists("PASS/A"));
  EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-dirs"));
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
      // Marked immutable or append-only, or in a sticky directory that is not this user's.
      {"areas file not replaceable", HostCall::kCheckMayRemove, "AREAS.BBS", "", fault75, false},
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

#ifndef _WIN32
// A sticky directory that neither the areas file nor the directory itself belongs to this user:
// the new areas file could never take the old one's place, so the dry run and the run refuse
// alike before anything changes, and no second name of the areas file is left as the backup.
TEST_F(WholeRunInProcessTest, AStickyDirectoryThatKeepsTheAreasFileToItsOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user than the owner";
  node_.WriteFile("AREAS.BAK", "an old backup");
  ASSERT_EQ(::chmod(node_.path().c_str(), 01777), 0);
  ASSERT_EQ(::chmod(node_.At("AREAS.BBS").c_str(), 0666), 0);
  for (const char* path :
       {"AREAS.BAK", "MAIL", "PASS", "PASS/A", "PASS/A/1.PKT", "PASS/B", "PASS/B/1.PKT"}) {
    ASSERT_EQ(::chown(node_.At(path).c_str(), testing::AsOrdinaryUser::kUser,
                      testing::AsOrdinaryUser::kGroup),
              0);
  }
  const std::vector<std::string> tree = node_.Tree();
  std::string consoles[2];
  int statuses[2] = {};
  for (const bool dry : {true, false}) {
    TestHost host;
    ReadOnlyHost readOnly(host);
    DosMachine dos(dry ? static_cast<Host&>(readOnly) : host);
    {
      testing::AsOrdinaryUser user;
      statuses[dry] = vantrim::Run(dos, RunOptions{.dryRun = dry});
    }
    consoles[dry] = host.console();
  }
  EXPECT_EQ(statuses[0], kExitFailure);
  EXPECT_EQ(statuses[1], statuses[0]);
  EXPECT_TRUE(consoles[0].ends_with("Error  75 Encountered.\r\nPlease Report")) << consoles[0];
  EXPECT_EQ(WithoutDryRunLines(consoles[1]), consoles[0]);
  EXPECT_EQ(node_.Tree(), tree);
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
  EXPECT_EQ(node_.ReadFile("AREAS.BAK"), "an old backup");
}
#endif

// A check of a dropped area's directory that meets a system error (no handle left, a disk
// fault) learns nothing about the directory: the run, and the dry run alike, stops with a fault
// before anything changes, and never takes the directory for a missing one or warns of a removal
// that was not tried.
TEST_F(WholeRunInProcessTest, ASystemErrorWhileCheckingAnAreaDirectoryIsAFaultBeforeAnyChange) {
  struct Case {
    HostCall call;
    DosError error;
    const char* fault;
  };
  const Case cases[] = {
      {HostCall::kStat, kDosGeneralFailure, "57"},
      {HostCall::kIdentify, kDosTooManyOpenFiles, "67"},
      {HostCall::kIdentify, kDosGeneralFailure, "57"},
      {HostCall::kCheckMayRemove, kDosTooManyOpenFiles, "67"},
      {HostCall::kCheckMayRemove, kDosGeneralFailure, "57"},
      {HostCall::kCheckMayCreateIn, kDosGeneralFailure, "57"},
      {HostCall::kOpenDirectory, kDosTooManyOpenFiles, "67"},
      {HostCall::kOpenDirectory, kDosOutOfMemory, "7"},
      {HostCall::kCheckMayRemove, kDosSharingViolation, "70"},
  };
  for (const Case& c : cases) {
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(std::string("call ") + std::to_string(static_cast<int>(c.call)) + ", error " +
                   c.fault + (dry ? ", dry run" : ""));
      TestHost host;
      host.FailCall(c.call, "PASS/A", c.error);
      ReadOnlyHost readOnly(host);
      DosMachine dos(dry ? static_cast<Host&>(readOnly) : host);
      EXPECT_EQ(vantrim::Run(dos, RunOptions{.dryRun = dry}), kExitFailure);
      const std::string fault = std::string(c.fault);
      EXPECT_TRUE(host.console().ends_with("Error  " + fault + " Encountered.\r\nPlease Report"))
          << host.console();
      EXPECT_EQ(host.console().find("Could not remove"), std::string::npos) << host.console();
      EXPECT_TRUE(host.errors().starts_with("vantrim: error " + fault + ": cannot check PASS" +
                                            kShownSeparator + "A ("))
          << host.errors();
      EXPECT_EQ(node_.ReadFile("AREAS.BBS"), kAreas);
      EXPECT_EQ(node_.Tree(), UntouchedTree());
    }
  }
}

// Another file system mounted on an area's directory (here: the test host's identities) is
// kept whole, with a warning, by the run and the dry run alike; the area is dropped.
TEST_F(WholeRunInProcessTest, AnAreaDirectoryThatIsAMountPointIsKeptWhole) {
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    TestHost host;
    host.SetVolume("PASS/A", 0xfeed);
    ReadOnlyHost readOnly(host);
    DosMachine dos(dry ? static_cast<Host&>(readOnly) : host);
    EXPECT_EQ(vantrim::Run(dos, RunOptions{.dryRun = dry}), kExitFailure);
    const std::string warning =
        std::string("Not removing directory PASS") + kShownSeparator + "A: it is a mount point\r\n";
    EXPECT_NE(host.console().find("Deleting A from 250/5\r\n" + warning), std::string::npos)
        << host.console();
    EXPECT_EQ(
        host.console().find("Would remove directory PASS" + std::string(kShownSeparator) + "A"),
        std::string::npos)
        << host.console();
    EXPECT_TRUE(node_.Exists("PASS/A/1.PKT"));
    EXPECT_EQ(node_.Exists("PASS/B"), dry);
  }
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
}

// One mounted after the plan, before its directory's turn to go, is kept whole too.
TEST_F(WholeRunInProcessTest, AnAreaDirectoryMountedDuringTheCleanupIsKeptWhole) {
  HookedHost host(host_, "*", [this] { host_.SetVolume("PASS/B", 0xfeed); });
  EXPECT_EQ(RunOn(host), kExitFailure);
  EXPECT_TRUE(host_.console().ends_with(
      "Not removing directory PASS" + std::string(kShownSeparator) + "B: it is a mount point\r\n"))
      << host_.console();
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "LOCAL\r\n");
  EXPECT_FALSE(node_.Exists("PASS/A"));
  EXPECT_TRUE(node_.Exists("PASS/B/1.PKT"));
  EXPECT_FALSE(node_.Exists("AREAS.BBS.vantrim-dirs"));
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
