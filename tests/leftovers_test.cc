// SPDX-License-Identifier: GPL-2.0-or-later
// What one run leaves for the next: the run lock keeps a second run out, and whatever a stopped
// run left (a backup that is a second name of the areas file, the temporary areas file,
// temporary messages, owed or not) is cleared so that the next run completes the job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "netmail/message_store.h"
#include "testing/scratch_directory.h"
#include "util/console.h"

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

// A directory held as a run holds it: locked on the directory itself.
class HeldDirectory {
 public:
  explicit HeldDirectory(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldDirectory() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Another run holds the lock, and meanwhile a file of the node is replaced by a new one under
// its name, as an editor saves (sed -i, say): the second run still meets the lock, waits for
// it, and only then does the job, once. The lock goes with its holder; nothing stays behind.
TEST(RunLockTest, ASecondRunWaitsForTheLockWhateverFilesAreReplaced) {
  struct Case {
    const char* name;
    const char* held;      // the directory the other run holds ("" the working directory)
    const char* replaced;  // the file replaced while it holds it
  };
  for (const Case& c : {Case{"the control file replaced", "", "AREAFIX.CTL"},
                        Case{"the areas file replaced", "", "AREAS.BBS"},
                        Case{"the areas file's directory, shared", "CONFIG", "AREAFIX.CTL"}}) {
    SCOPED_TRACE(c.name);
    ScratchDirectory node;
    BuildNode(node);
    std::string where = "this directory";
    if (*c.held != '\0') {
      std::string control = node.ReadFile("AREAFIX.CTL");
      control.replace(control.find("AREAS.BBS"), 9, "CONFIG/AREAS.BBS");
      node.WriteFile("AREAFIX.CTL", control);
      fs::create_directory(node.At("CONFIG"));
      fs::rename(node.At("AREAS.BBS"), node.At("CONFIG/AREAS.BBS"));
      where = "the areas file's directory CONFIG";
    }
    HeldDirectory held(node.At(c.held));
    const std::string content = node.ReadFile(c.replaced);
    node.WriteFile(std::string(c.replaced) + ".new", content);
    fs::rename(node.At(std::string(c.replaced) + ".new"), node.At(c.replaced));
    std::thread release([&held] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      held.Release();
    });
    auto second = RunProcess(VANTRIM_BINARY, {}, node.path());
    release.join();
    EXPECT_EQ(second.exitStatus, 0) << second.standardOutput;
    EXPECT_NE(second.standardOutput.find("\r\n\r\nWaiting for another Vantrim run in " + where +
                                         " to finish (up to 60 seconds)\r\nDeleting A"),
              std::string::npos)
        << second.standardOutput;
    EXPECT_EQ(node.ReadFile(*c.held != '\0' ? "CONFIG/AREAS.BBS" : "AREAS.BBS"), kNewAreas);
    EXPECT_EQ(Netmail(node), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
    auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
    EXPECT_EQ(next.standardOutput.find("Waiting"), std::string::npos) << next.standardOutput;
  }
}

// Under --quiet, waiting for another run is no news: a run that waited and then had nothing to
// do shows nothing, as cron wants of it.
TEST(RunLockTest, AQuietRunThatWaitedForNothingSaysNothing) {
  ScratchDirectory node;
  BuildNode(node);
  ASSERT_EQ(RunProcess(VANTRIM_BINARY, {}, node.path()).exitStatus, 0);
  HeldDirectory held(node.path());
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    held.Release();
  });
  auto quiet = RunProcess(VANTRIM_BINARY, {"--quiet"}, node.path());
  release.join();
  EXPECT_EQ(quiet.exitStatus, 0) << quiet.standardOutput;
  EXPECT_EQ(quiet.standardOutput, "");
  EXPECT_EQ(quiet.standardError, "");
}

// Two nodes, each with its own working directory and lock, whose areas files share one
// directory, started at the same moment many times: they take turns in the shared directory,
// and each ends with its own areas, its own backup and its own netmail.
TEST(RunLockTest, TwoNodesWhoseAreasFilesShareADirectoryRunAtOnce) {
  std::string kept;
  for (int i = 0; i < 3000; ++i)
    kept += "#K\\K" + std::to_string(i) + " K" + std::to_string(i) + " 250/5 250/7\r\n";
  const auto old = [&kept](const std::string& node) {
    return "#P\\" + node + "1 " + node + "1 250/5\r\n" + kept + "#P\\" + node + "2 " + node +
           "2 250/7\r\n";
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ScratchDirectory top;
    for (const std::string node : {"A", "B"}) {
      top.WriteFile(node + "/AREAFIX.CTL", "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE " +
                                               top.At("shared/" + node + ".BBS") +
                                               "\r\nSYSOP Sam\r\nPASSWORD 250/5 FIVE x\r\n");
      top.WriteFile("shared/" + node + ".BBS", old(node));
      top.WriteFile(node + "/P/" + node + "1/1.PKT", "x");
      top.MakeDirectory(node + "/MAIL");
    }
    testing::ProcessResult a;
    std::thread first([&] { a = RunProcess(VANTRIM_BINARY, {}, top.At("A")); });
    const testing::ProcessResult b = RunProcess(VANTRIM_BINARY, {}, top.At("B"));
    first.join();
    for (const auto& [node, result] :
         {std::pair<std::string, const testing::ProcessResult&>{"A", a}, {"B", b}}) {
      EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
      EXPECT_EQ(top.ReadFile("shared/" + node + ".BBS"), kept) << node;
      EXPECT_EQ(top.ReadFile("shared/" + node + ".BAK"), old(node)) << node;
      EXPECT_FALSE(top.Exists(node + "/P/" + node + "1"));
      std::vector<std::string> mail;
      for (const auto& entry : fs::directory_iterator(top.At(node + "/MAIL"))) {
        mail.push_back(entry.path().filename().string());
      }
      std::sort(mail.begin(), mail.end());
      EXPECT_EQ(mail, (std::vector<std::string>{"2.msg", "3.msg", "4.msg"})) << node;
    }
    std::vector<std::string> shared;
    for (const auto& entry : fs::directory_iterator(top.At("shared"))) {
      shared.push_back(entry.path().filename().string());
    }
    std::sort(shared.begin(), shared.end());
    EXPECT_EQ(shared, (std::vector<std::string>{"A.BAK", "A.BBS", "B.BAK", "B.BBS"}));
  }
}

// A new areas file under the fixed name of older versions cannot be told to be this areas
// file's: it stays, and the run says how to remove it, quoted for the shell.
TEST(LeftoversTest, AnOldVersionsTemporaryAreasFileStaysWithAWarning) {
  ScratchDirectory node;
  BuildNode(node);
  node.WriteFile("VANTRIM.$$$", "another areas file's, perhaps");
  auto run = RunProcess(VANTRIM_BINARY, {}, node.path());
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find(
                "\r\n\r\nLeaving VANTRIM.$$$: an older Vantrim left it, for an areas file it "
                "does not name; once no older Vantrim runs here, remove it: rm -- "
                "'VANTRIM.$$$'\r\nDeleting A from 250/5\r\n"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_EQ(node.ReadFile("VANTRIM.$$$"), "another areas file's, perhaps");
  EXPECT_EQ(node.ReadFile("AREAS.BBS"), kNewAreas);
  EXPECT_EQ(Netmail(node), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
}

// The name a run of `node` gives its temporary message `index` when its new areas file is
// `areasFile`.
std::string TemporaryName(const ScratchDirectory& node, const std::string& areasFile, int index) {
  auto host = MakeNativeHost();
  DosMachine dos(*host);
  const TemporaryMessageTag tag{NodeTag(*host, node.path()), AreasFileTag(dos, node.At(areasFile))};
  return TemporaryMessageName(tag, index, host->NamesAreCaseSensitive());
}

TEST(LeftoversTest, AStoppedRunsLeftoversAreClearedBeforePlanning) {
  enum class Stopped { kBeforeCommit, kBeforeNumbers, kInTheSecondStepOfANumber };
  struct Case {
    const char* name;
    Stopped stopped;
    // A snapshot of the node made with hard links (cp -al) after the stop gives every leftover
    // a second name, outside the netmail directory: none of them is numbered for that.
    bool snapshot = false;
  };
  for (const Case& c : {Case{"stopped before the new file went in", Stopped::kBeforeCommit},
                        Case{"stopped before its messages had numbers", Stopped::kBeforeNumbers},
                        Case{"stopped between the link and the unlink of a number",
                             Stopped::kInTheSecondStepOfANumber},
                        Case{"stopped before its messages had numbers, then a hard-link snapshot",
                             Stopped::kBeforeNumbers, true},
                        Case{"stopped between the link and the unlink, then a hard-link snapshot",
                             Stopped::kInTheSecondStepOfANumber, true}}) {
    SCOPED_TRACE(c.name);
    ScratchDirectory snapshot;
    ScratchDirectory node;
    BuildNode(node);
    // A first run, to have its messages as the stopped run left them.
    auto first = RunProcess(VANTRIM_BINARY, {}, node.path());
    ASSERT_EQ(first.exitStatus, 0);
    const std::string report = node.ReadFile("MAIL/2.msg");
    std::string areasFile = "AREAS.BBS";
    if (c.stopped == Stopped::kBeforeCommit) {
      // The old file under both names, the new one still temporary; the areas come back.
      node.WriteFile("AREAS.BBS", kOldAreas);
      fs::remove(node.At("AREAS.BAK"));
      fs::create_hard_link(node.At("AREAS.BBS"), node.At("AREAS.BAK"));
      node.WriteFile("AREAS.BBS.vantrim-new", kNewAreas);
      node.WriteFile("P/A/1.PKT", "a");
      node.WriteFile("P/B/1.PKT", "b");
      areasFile = "AREAS.BBS.vantrim-new";
    }
    std::vector<std::string> temporary;
    for (int i = 0; i < 4; ++i) temporary.push_back(TemporaryName(node, areasFile, i));
    // Stopped in the numbering, the first two have their numbers and the third two names.
    const bool secondStep = c.stopped == Stopped::kInTheSecondStepOfANumber;
    for (int i = secondStep ? 2 : 0; i < 3; ++i) {
      const std::string numbered = "MAIL/" + std::to_string(i + 2) + ".msg";
      if (secondStep) {
        fs::create_hard_link(node.At(numbered), node.At("MAIL/" + temporary[i]));
      } else {
        fs::rename(node.At(numbered), node.At("MAIL/" + temporary[i]));
      }
    }
    node.WriteFile("MAIL/" + temporary[3], report.substr(0, 200));  // cut off mid-write
    if (c.snapshot) {
      fs::copy(node.path(), snapshot.At("node"),
               fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }
    std::string tells;
    for (int i = secondStep ? 2 : 0; i < 4; ++i) {
      const std::string name = "MAIL/" + temporary[i];
      if (c.stopped == Stopped::kBeforeCommit || i == 3) {
        tells += "Would remove " + name + ": a stopped run left it\r\n";
      } else if (secondStep) {
        tells += "Would remove " + name + ": a stopped run left it as a second name of a " +
                 "numbered message\r\n";
      } else {
        tells += "Would number message " + name + " as MAIL/" + std::to_string(i + 2) +
                 ".msg: a stopped run left it\r\n";
      }
    }
    tells += c.stopped == Stopped::kBeforeCommit
                 ? "Would remove AREAS.BAK: a stopped run left it as a second name of the areas "
                   "file\r\nWould remove AREAS.BBS.vantrim-new: a stopped run left it\r\n"
                   "Deleting A from 250/5\r\n"
                 : "";

    // A dry run tells the repairs and makes none.
    const std::vector<std::string> tree = node.Tree();
    auto dry = RunProcess(VANTRIM_BINARY, {"--dry-run"}, node.path());
    EXPECT_EQ(dry.exitStatus, 0) << dry.standardOutput;
    EXPECT_EQ(node.Tree(), tree);
    EXPECT_TRUE(dry.standardOutput.find(tells) != std::string::npos)
        << dry.standardOutput << "\nwanted:\n"
        << tells;

    auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
    EXPECT_EQ(node.ReadFile("AREAS.BBS"), kNewAreas);
    EXPECT_FALSE(fs::equivalent(node.At("AREAS.BBS"), node.At("AREAS.BAK")));
    // Where the new file had gone in, nothing is left to drop, and nothing is rewritten.
    EXPECT_EQ(node.ReadFile("AREAS.BAK"), kOldAreas);
    EXPECT_FALSE(node.Exists("AREAS.BBS.vantrim-new"));
    // The report and the two requests, once each, whole.
    EXPECT_EQ(Netmail(node), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
    EXPECT_EQ(node.ReadFile("MAIL/2.msg").substr(190), report.substr(190));
  }
}

// Stopped after the new backup was made, before it replaced the old one: the old content is
// under the areas path, so the next run removes that new backup (a second name of the areas
// file, or a copy cut off mid-write) and replaces the old backup as a run does. A new backup
// that belongs to another areas file of the directory stays.
TEST(LeftoversTest, AStoppedRunsNewBackupGoesAndTheOldBackupIsReplacedOnce) {
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "a second name" : "a copy cut off");
    ScratchDirectory node;
    BuildNode(node);
    node.WriteFile("AREAS.BAK", "LOCAL OLDEST\r\n");
    if (linked) {
      fs::create_hard_link(node.At("AREAS.BBS"), node.At("AREAS.BBS.vantrim-bak"));
    } else {
      node.WriteFile("AREAS.BBS.vantrim-bak", kOldAreas.substr(0, 9));
    }
    node.WriteFile("OTHER.BBS.vantrim-bak", "another node's\r\n");

    const std::vector<std::string> tree = node.Tree();
    auto dry = RunProcess(VANTRIM_BINARY, {"--dry-run"}, node.path());
    EXPECT_EQ(dry.exitStatus, 0) << dry.standardOutput;
    EXPECT_EQ(node.Tree(), tree);
    EXPECT_NE(
        dry.standardOutput.find("Would remove AREAS.BBS.vantrim-bak: a stopped run left it\r\n"
                                "Deleting A from 250/5\r\n"),
        std::string::npos)
        << dry.standardOutput;
    EXPECT_EQ(dry.standardOutput.find("OTHER"), std::string::npos) << dry.standardOutput;

    auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
    EXPECT_EQ(node.ReadFile("AREAS.BBS"), kNewAreas);
    EXPECT_EQ(node.ReadFile("AREAS.BAK"), kOldAreas);
    EXPECT_FALSE(node.Exists("AREAS.BBS.vantrim-bak"));
    EXPECT_EQ(node.ReadFile("OTHER.BBS.vantrim-bak"), "another node's\r\n");
  }
}

// A fresh ext4 file system mounted on `target` (an empty directory) for as long as it lives, where
// the system allows it (root, mkfs.ext4 and loop devices); on such a file system a freed inode
// number is given again to the next file made.
class FreshFileSystem {
 public:
  explicit FreshFileSystem(const ScratchDirectory& target) : target_(target.path()) {
    if (::geteuid() != 0) return;
    const std::string image = holder_.At("image");
    const std::string command = "truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image +
                                "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + target_ +
                                "' >/dev/null 2>&1";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~FreshFileSystem() {
    if (mounted_) (void)std::system(("umount '" + target_ + "'").c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  ScratchDirectory holder_;
  std::string target_;
  bool mounted_ = false;
};

// A run stopped before its new areas file went in: the old file under both names, the new one
// under its temporary name, the areas' directories back, and the run's four messages under
// their temporary names, which tie them to the new file. Gives those names.
std::vector<std::string> StopBeforeTheCommit(const ScratchDirectory& node) {
  BuildNode(node);
  EXPECT_EQ(RunProcess(VANTRIM_BINARY, {}, node.path()).exitStatus, 0);
  node.WriteFile("AREAS.BBS", kOldAreas);
  fs::remove(node.At("AREAS.BAK"));
  fs::create_hard_link(node.At("AREAS.BBS"), node.At("AREAS.BAK"));
  node.WriteFile("AREAS.BBS.vantrim-new", kNewAreas);
  node.WriteFile("P/A/1.PKT", "a");
  node.WriteFile("P/B/1.PKT", "b");
  std::vector<std::string> temporary;
  for (int i = 0; i < 3; ++i) {
    temporary.push_back(TemporaryName(node, "AREAS.BBS.vantrim-new", i));
    fs::rename(node.At("MAIL/" + std::to_string(i + 2) + ".msg"),
               node.At("MAIL/" + temporary.back()));
  }
  return temporary;
}

// The messages of a new areas file that never went in are not owed, whatever becomes of that
// file's identity: they go with the file when a run removes it, even while the areas file is
// away, and a new areas file made later on the same inode number (deterministic on a fresh
// file system) is told from it by its birth time, so a stale report and requests for areas that
// were never dropped are never sent.
TEST(LeftoversTest, TheMessagesOfANewAreasFileThatNeverWentInAreNeverSent) {
  const std::vector<std::string> owedOnly = {"2.msg", "3.msg", "4.msg"};
  {
    SCOPED_TRACE("the areas file away for a moment");
    ScratchDirectory node;
    StopBeforeTheCommit(node);
    fs::rename(node.At("AREAS.BBS"), node.At("AREAS.AWAY"));
    auto away = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(away.exitStatus, 1) << away.standardOutput;
    EXPECT_TRUE(Netmail(node).empty()) << Netmail(node).front();
    EXPECT_FALSE(node.Exists("AREAS.BBS.vantrim-new"));
    fs::rename(node.At("AREAS.AWAY"), node.At("AREAS.BBS"));
    auto back = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(back.exitStatus, 0) << back.standardOutput;
    EXPECT_EQ(Netmail(node), owedOnly);
    EXPECT_EQ(node.ReadFile("AREAS.BBS"), kNewAreas);
  }
  SCOPED_TRACE("the new file removed by hand, its inode number given to a new areas file");
  ScratchDirectory node;
  FreshFileSystem fresh(node);
  if (!fresh.mounted()) GTEST_SKIP() << "no fresh ext4 file system could be mounted here";
  StopBeforeTheCommit(node);
  struct stat removed {};
  ASSERT_EQ(::stat(node.At("AREAS.BBS.vantrim-new").c_str(), &removed), 0);
  fs::remove(node.At("AREAS.BBS.vantrim-new"));
  // New files until one is given the freed number; that one becomes the areas file.
  std::string reborn;
  for (int i = 0; i < 1000 && reborn.empty(); ++i) {
    const std::string name = "fill-" + std::to_string(i);
    node.WriteFile(name, kOldAreas);
    struct stat made {};
    ASSERT_EQ(::stat(node.At(name).c_str(), &made), 0);
    if (made.st_ino == removed.st_ino) reborn = name;
  }
  ASSERT_FALSE(reborn.empty()) << "the file system did not give the inode number again";
  fs::rename(node.At(reborn), node.At("AREAS.BBS"));
  auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
  EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
  // Only the new run's report and requests; the stale ones are gone.
  EXPECT_EQ(Netmail(node), owedOnly);
}

// Two nodes that share one netmail directory: a run of one never numbers or removes what a
// stopped run of the other left there.
TEST(LeftoversTest, ANodeLeavesAnotherNodesLeftoversAlone) {
  ScratchDirectory first;
  BuildNode(first);
  ScratchDirectory second;
  BuildNode(second);
  fs::remove(second.At("MAIL"));
  std::string control = second.ReadFile("AREAFIX.CTL");
  control.replace(control.find("NETMAIL MAIL"), 12, "NETMAIL " + first.At("MAIL"));
  second.WriteFile("AREAFIX.CTL", control);
  ASSERT_EQ(RunProcess(VANTRIM_BINARY, {}, first.path()).exitStatus, 0);
  // The first node's run stopped before its messages had numbers.
  std::vector<std::string> leftovers;
  for (int i = 0; i < 3; ++i) {
    leftovers.push_back(TemporaryName(first, "AREAS.BBS", i));
    fs::rename(first.At("MAIL/" + std::to_string(i + 2) + ".msg"),
               first.At("MAIL/" + leftovers[i]));
  }

  auto other = RunProcess(VANTRIM_BINARY, {}, second.path());
  EXPECT_EQ(other.exitStatus, 0) << other.standardOutput;
  std::vector<std::string> expected = {"2.msg", "3.msg", "4.msg"};
  expected.insert(expected.end(), leftovers.begin(), leftovers.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Netmail(first), expected);

  // Its own next run numbers them after the other node's.
  auto own = RunProcess(VANTRIM_BINARY, {}, first.path());
  EXPECT_EQ(own.exitStatus, 0) << own.standardOutput;
  EXPECT_EQ(Netmail(first),
            (std::vector<std::string>{"2.msg", "3.msg", "4.msg", "5.msg", "6.msg", "7.msg"}));
}

// Two nodes whose areas files share a directory: each areas file has a list of directories to
// clean of its own, and a run of one node never finishes or removes the other's. A list under
// the fixed name of older versions, which could be either's, is left alone and told.
TEST(LeftoversTest, AListOfDirectoriesToCleanBelongsToOneAreasFile) {
  ScratchDirectory shared;
  ScratchDirectory first;
  ScratchDirectory second;
  for (const ScratchDirectory* node : {&first, &second}) {
    BuildNode(*node);
    const std::string name = node == &first ? "ONE.BBS" : "TWO.BBS";
    std::string control = node->ReadFile("AREAFIX.CTL");
    control.replace(control.find("AREASFILE AREAS.BBS"), 19, "AREASFILE " + shared.At(name));
    node->WriteFile("AREAFIX.CTL", control);
    shared.WriteFile(name, kOldAreas);
  }
  // What a stopped run of the first node left: its list, naming a directory of its own.
  const std::string firstList = "stopped run's identity\r\n" + first.At("P/A") + "\r\n";
  shared.WriteFile("ONE.BBS.vantrim-dirs", firstList);
  shared.WriteFile("VANTRIM.DIR", "an older version's identity\r\n" + first.At("P/B") + "\r\n");

  auto other = RunProcess(VANTRIM_BINARY, {}, second.path());
  EXPECT_EQ(other.exitStatus, 1) << other.standardOutput;
  const std::string oldList = shared.At("VANTRIM.DIR");
  EXPECT_NE(other.standardOutput.find("Leaving " + oldList +
                                      ", a list of directories to clean that an older Vantrim "
                                      "left: see to the directories it lists, then remove it (" +
                                      RemoveCommand(oldList) + ")\r\n"),
            std::string::npos)
      << other.standardOutput;
  EXPECT_EQ(shared.ReadFile("TWO.BBS"), kNewAreas);
  EXPECT_FALSE(shared.Exists("TWO.BBS.vantrim-dirs"));
  EXPECT_EQ(shared.ReadFile("ONE.BBS.vantrim-dirs"), firstList);
  EXPECT_TRUE(shared.Exists("VANTRIM.DIR"));
  EXPECT_TRUE(first.Exists("P/A/1.PKT") && first.Exists("P/B/1.PKT"));
}

}  // namespace
}  // namespace vantrim
