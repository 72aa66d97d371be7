// SPDX-License-Identifier: GPL-2.0-or-later
// The log beside another process that appends to the same file at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>

#include "dos/host.h"
#include "testing/scratch_directory.h"
#include "util/run_log.h"

namespace vantrim {
namespace {

// Checks that a RunLog and a forked process appending to the same file lose and tear no line. The
// child writes numbered "other" lines straight to the descriptor while the parent logs numbered
// "ours" lines; then the parent waits, reads the file back and follows each numbering with a
// counter of its own.
TEST(RunLogPosixTest, LinesOfAProcessAppendingAtOnceAreNeitherLostNorTorn) {
  testing::ScratchDirectory directory;
  // The file has to exist before the fork, since the child opens it without O_CREAT.
  directory.WriteFile("shared.log", "");
  const std::string path = directory.At("shared.log");
  constexpr int kLines = 20000;
  std::unique_ptr<Host> host = MakeNativeHost();
  RunLog log(*host);
  ASSERT_EQ(log.Open(path), kDosOk);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    for (int i = 0; i < kLines && fd >= 0; ++i) {
      const std::string line = "other " + std::to_string(i) + "\n";
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
    }
    ::_exit(fd >= 0 ? 0 : 1);
  }
  for (int i = 0; i < kLines; ++i) log.Text("ours " + std::to_string(i), '+');
  int status = 0;
  // Waiting comes before reading, so that the child's last lines are in the file.
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string reason;
  EXPECT_FALSE(log.TakeWriteFailure(reason)) << reason;

  // Every line of each writer, whole and in its order; nothing else.
  std::istringstream in(directory.ReadFile("shared.log"));
  const std::string ours = "] ours ";
  int nextOurs = 0;
  int nextOther = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("other ")) {
      ASSERT_EQ(line, "other " + std::to_string(nextOther)) << "after line " << nextOther;
      ++nextOther;
      continue;
    }
    // Time and process number vary, so only the level and what follows the bracket are compared.
    const std::size_t at = line.find(ours);
    ASSERT_TRUE(line.starts_with("+ ") && at != std::string::npos) << line;
    ASSERT_EQ(line.substr(at + ours.size()), std::to_string(nextOurs)) << line;
    ++nextOurs;
  }
  EXPECT_EQ(nextOurs, kLines);
  EXPECT_EQ(nextOther, kLines);
}

}  // namespace
}  // namespace vantrim
