// SPDX-License-Identifier: GPL-2.0-or-later
// A run killed at any moment leaves the areas path with the complete old or the complete new
// file and no partial message, and with the old file every area directory whole and the old
// backup as it was (or already the old areas file); the next run completes the job: the new areas
// file, a backup of its own, every dropped directory gone, and the run's netmail exactly once,
// also when a hard-link snapshot of the node was made between.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using testing::ScratchDirectory;
namespace fs = std::filesystem;

constexpr int kDroppedAreas = 40;
constexpr int kAreas = 20000;

const std::string kOldBackup = "; the backup of an earlier run\r\n";

bool IsDropped(int area) { return area % (kAreas / kDroppedAreas) == 0; }

// How many of the dropped areas' directories and of their files still stand.
int LeftOfDroppedAreas(const ScratchDirectory& node) {
  int count = 0;
  for (int i = 0; i < kAreas; i += kAreas / kDroppedAreas) {
    const std::string directory = node.At("P/AREA" + std::to_string(i));
    if (!fs::exists(directory)) continue;
    ++count;
    for (const auto& entry : fs::directory_iterator(directory)) count += entry.is_regular_file();
  }
  return count;
}

void BuildNode(const ScratchDirectory& node, std::string& oldAreas) {
  node.WriteFile("AREAFIX.CTL",
                 "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sysop\r\n");
  node.MakeDirectory("NETMAIL");
  oldAreas.clear();
  for (int i = 0; i < kAreas; ++i) {
    const std::string tag = "AREA" + std::to_string(i);
    const bool drop = IsDropped(i);
    oldAreas += "#P\\" + tag + " " + tag +
                (drop ? " 250/" + std::to_string(i % 7 + 1) : " 250/5 250/6") + "\r\n";
    if (drop) {
      for (int f = 0; f < 5; ++f)
        node.WriteFile("P/" + tag + "/" + std::to_string(f) + ".MSG", "x");
    }
  }
  node.WriteFile("AREAS.BBS", oldAreas);
  node.WriteFile("AREAS.BAK", kOldBackup);
}

// Starts the program in `directory` and kills it after `delay`; false when it ended first.
bool RunAndKill(const std::string& directory, std::chrono::microseconds delay) {
  std::vector<std::string> command = testing::ProgramCommand();
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child's freopen writes what stands in the buffer once more
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    std::freopen("/dev/null", "w", stdout);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  struct timespec pause {
    static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000
  };
  ::nanosleep(&pause, nullptr);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

int CompleteMessages(const ScratchDirectory& node) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(node.At("NETMAIL"))) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = node.ReadFile("NETMAIL/" + name);
    const std::string tail = std::string("\r --- Vantrim v0.02\r") + '\0';
    const bool isMessage = name.size() > 4 && (name.ends_with(".msg") || name.ends_with(".MSG"));
    if (!isMessage) continue;
    EXPECT_TRUE(bytes.size() > 190 && bytes.ends_with(tail)) << "partial message " << name;
    ++count;
  }
  return count;
}

TEST(KillTest, AreasPathIsAlwaysWholeAndTheNextRunCompletesTheJob) {
  std::string oldAreas;
  std::string newAreas;
  std::chrono::microseconds fullRun{};
  int messagesOfARun = 0;
  {
    ScratchDirectory node;
    BuildNode(node, oldAreas);
    const auto start = std::chrono::steady_clock::now();
    auto result = testing::RunVantrim({}, node.path());
    fullRun = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_EQ(result.exitStatus, 0);
    newAreas = node.ReadFile("AREAS.BBS");
    messagesOfARun = CompleteMessages(node);
    ASSERT_EQ(messagesOfARun, 8);
    ASSERT_NE(newAreas, oldAreas);
  }
  constexpr int kKills = 40;
  int killedMidway = 0;
  int cleanupsFinished = 0;  // kills that left directories for the next run to clean
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE(i);
    ScratchDirectory node;
    BuildNode(node, oldAreas);
    if (RunAndKill(node.path(), fullRun * i / kKills)) ++killedMidway;
    const std::string areas = node.ReadFile("AREAS.BBS");
    ASSERT_TRUE(areas == oldAreas || areas == newAreas)
        << "areas file of " << areas.size() << " bytes";
    const std::string backup = node.ReadFile("AREAS.BAK");
    EXPECT_TRUE(backup == kOldBackup || backup == oldAreas) << "backup of " << backup.size();
    if (areas == oldAreas) {
      EXPECT_EQ(LeftOfDroppedAreas(node), 6 * kDroppedAreas) << "a directory went too early";
    } else {
      EXPECT_EQ(backup, oldAreas);
    }
    CompleteMessages(node);
    // Killed between the new areas file and the last of its directories: the next run tells
    // what it removes for the stopped run.
    const bool cleanupLeft = areas == newAreas && LeftOfDroppedAreas(node) > 0;
    // After every other kill, a snapshot of the node made with hard links (cp -al, rsnapshot)
    // gives everything the run left a second name outside the node: it changes nothing of
    // what the next run owes.
    ScratchDirectory snapshot;
    if (i % 2 == 1) {
      fs::copy(node.path(), snapshot.At("node"),
               fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }
    // The same program completes the job: what a stopped run leaves names files by the
    // identities its own host gives them.
    auto next = testing::RunVantrim({}, node.path());
    EXPECT_EQ(next.exitStatus, 0) << next.standardOutput;
    if (cleanupLeft) {
      ++cleanupsFinished;
      const std::string told = testing::ProgramText(next.standardOutput);
      EXPECT_NE(told.find(testing::ProgramText("Removing directory P/AREA")), std::string::npos)
          << next.standardOutput;
      EXPECT_NE(told.find(testing::ProgramText(", left by a stopped run\r\n")), std::string::npos);
    }
    EXPECT_EQ(node.ReadFile("AREAS.BBS"), newAreas);
    EXPECT_EQ(CompleteMessages(node), messagesOfARun);
    EXPECT_EQ(LeftOfDroppedAreas(node), 0);
    EXPECT_FALSE(node.Exists("AREAS.BBS.vantrim-dirs"));
    EXPECT_FALSE(fs::equivalent(node.At("AREAS.BBS"), node.At("AREAS.BAK")));
    EXPECT_EQ(node.ReadFile("AREAS.BAK"), oldAreas);
    EXPECT_FALSE(node.Exists("AREAS.BBS.vantrim-bak"));
  }
  EXPECT_GT(killedMidway, 0) << "no kill landed inside a run";
  std::printf("%d of %d kills left a cleanup to finish\n", cleanupsFinished, kKills);
}

}  // namespace
}  // namespace vantrim
