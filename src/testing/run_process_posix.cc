// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a program for the whole-binary tests, on a POSIX host (fork and exec).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace vantrim::testing {
namespace fs = std::filesystem;

namespace {

// Starts a program in a child process, waits for its end and returns its exit status and output.
// RunProcess opens two temporary files and unlinks them before the fork, so only the descriptors
// keep them; the child writes into them, or sends its standard output to a pipe without a reader.
// After waitpid, ReadAll empties each file, repeating a read that a signal interrupted.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, ProcessOutput output) {
  // Output goes to files, so that neither pipe can fill while the other is read.
  std::string outName = (fs::temp_directory_path() / "vantrim-out-XXXXXX").string();
  std::string errName = (fs::temp_directory_path() / "vantrim-err-XXXXXX").string();
  int outFd = ::mkstemp(outName.data());
  int errFd = ::mkstemp(errName.data());
  ::unlink(outName.c_str());
  ::unlink(errName.c_str());
  int goneReader[2] = {-1, -1};
  if (output == ProcessOutput::kGoneReader && ::pipe(goneReader) == 0) ::close(goneReader[0]);
  pid_t child = ::fork();
  if (child == 0) {
    int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(goneReader[1] >= 0 ? goneReader[1] : outFd, 1);
    ::dup2(output == ProcessOutput::kMerged ? 1 : errFd, 2);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (goneReader[1] >= 0) ::close(goneReader[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ProcessResult result;
  ::lseek(outFd, 0, SEEK_SET);
  ::lseek(errFd, 0, SEEK_SET);
  result.standardOutput = ReadAll(outFd);
  result.standardError = ReadAll(errFd);
  ::close(outFd);
  ::close(errFd);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vantrim::testing
