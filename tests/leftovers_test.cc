// SPDX-License-Identifier: GPL-2.0-or-later
// What one run leaves for the next: the run lock keeps a second run out, and whatever a stopped
// run left (a backup that is a second name of the areas file, the temporary areas file,
// temporary messages, owed or not) is cleared so that the next run completes the job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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
    EXPECT_EQ(Netmail(node), (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
    auto next = RunProcess(VANTRIM_BINARY, {}, node.path());
    EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
    EXPECT_EQ(next.standardOutput.find("Waiting"), std::string::npos) << next.standardOutput;
  }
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
    const std::string report = node.ReadFile("MAIL/1.msg");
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
      const std::string numbered = "MAIL/" + std::to_string(i + 1) + ".msg";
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
        tells += "Would number message " + name + " as MAIL/" + std::to_string(i + 1) +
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
    EXPECT_EQ(Netmail(node), (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
    EXPECT_EQ(node.ReadFile("MAIL/1.msg").substr(190), report.substr(190));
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
    fs::rename(first.At("MAIL/" + std::to_string(i + 1) + ".msg"),
               first.At("MAIL/" + leftovers[i]));
  }

  auto other = RunProcess(VANTRIM_BINARY, {}, second.path());
  EXPECT_EQ(other.exitStatus, 0) << other.standardOutput;
  std::vector<std::string> expected = {"1.msg", "2.msg", "3.msg"};
  expected.insert(expected.end(), leftovers.begin(), leftovers.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Netmail(first), expected);

  // Its own next run numbers them after the other node's.
  auto own = RunProcess(VANTRIM_BINARY, {}, first.path());
  EXPECT_EQ(own.exitStatus, 0) << own.standardOutput;
  EXPECT_EQ(Netmail(first),
            (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg", "5.msg", "6.msg"}));
}

}  // namespace
}  // namespace vantrim
