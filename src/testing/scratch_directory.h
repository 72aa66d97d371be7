// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers: a scratch directory that goes away with the test, and small file tools for
// building fixtures in it and reading results back.
#pragma once

#include <string>
#include <vector>

namespace vantrim::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The host path of `relative` inside the directory.
  std::string At(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file (making its directories), with the given bytes.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  void MakeDirectory(const std::string& relative) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Every path below the directory, directories with a trailing "/", in byte order.
  std::vector<std::string> Tree() const;

 private:
  std::string path_;
};

// Runs `program` with `arguments` in `directory`; stdin is empty.
struct ProcessResult {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // -1 when it did not exit normally
};
// With kGoneReader, stdout is a pipe that nobody reads, as when a reader such as `head` has
// already quit: every write to it fails. With kMerged, stdout and stderr are one file, as
// under cron or after 2>&1: all of it is in standardOutput, in the order written.
enum class ProcessOutput { kCaptured, kGoneReader, kMerged };
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         ProcessOutput output = ProcessOutput::kCaptured);

}  // namespace vantrim::testing
