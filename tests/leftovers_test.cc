// SPDX-License-Identifier: GPL-2.0-or-later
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

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "netmail/message_store.h"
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
  };
  for (const Case& c : {Case{"stopped before the new file went in", Stopped::kBeforeCommit},
                        Case{"stopped before its messages had numbers", Stopped::kBeforeNumbers},
                        Case{"stopped between the link and the unlink of a number",
                             Stopped::kInTheSecondStepOfANumber}}) {
    SCOPED_TRACE(c.name);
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
      node.WriteFile("VANTRIM.$$$", kNewAreas);
      node.WriteFile("P/A/1.PKT", "a");
      node.WriteFile("P/B/1.PKT", "b");
      areasFile = "VANTRIM.$$$";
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
                   "file\r\nWould remove VANTRIM.$$$: a stopped run left it\r\n"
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
    EXPECT_FALSE(node.Exists("VANTRIM.$$$"));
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
                                      "left: see to the directories it lists, then remove it "
                                      "(rm '" +
                                      oldList + "')\r\n"),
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
