// SPDX-License-Identifier: GPL-2.0-or-later
// The vantrim program that the whole-run tests start: the one built beside them, or the one that
// VANTRIM_PROGRAM names (vantrim.exe of a Windows build), started through the program that
// VANTRIM_PROGRAM_RUNNER names (wine) when it is set. Expected results differ only where the
// README says that Windows differs: messages are named N.MSG there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace vantrim::testing {

inline std::string EnvironmentOr(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

// The command line that starts the program, without arguments.
inline std::vector<std::string> ProgramCommand() {
  std::vector<std::string> command;
  const std::string runner = EnvironmentOr("VANTRIM_PROGRAM_RUNNER", "");
  if (!runner.empty()) command.push_back(runner);
  command.push_back(EnvironmentOr("VANTRIM_PROGRAM", VANTRIM_BINARY));
  return command;
}

inline bool ProgramIsForWindows() { return ProgramCommand().back().ends_with(".exe"); }

// The host path `path` as the program under test spells it: for a Windows program, with the
// drive that Wine gives the root and "\\" between directories.
inline std::string ProgramPath(const std::string& path) {
  if (!ProgramIsForWindows()) return path;
  std::string shown = "Z:" + path;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

// A text of the program, or one expected of it written as on POSIX, in a form that holds for
// both: a Windows program shows the names it was given, "\\" between directories and in the
// case written, where POSIX shows the names found on disk with "/"; its text output ends lines
// with CR LF; and its system's words for a failure differ. So for a Windows program the text is
// read in lower case, with "/" for "\\", LF for CR LF, and "(...)" for what stands in
// parentheses.
inline std::string ProgramText(std::string text) {
  if (!ProgramIsForWindows()) return text;
  std::string read;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == ')' && depth > 0 && --depth == 0) read += "...";
    if (depth > 0) continue;
    if (c == '(') ++depth;
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    read += c;
  }
  return read;
}

// The name that the program gives message `number`.
inline std::string ProgramMessageName(int64_t number) {
  return std::to_string(number) + (ProgramIsForWindows() ? ".MSG" : ".msg");
}

inline ProcessResult RunVantrim(const std::vector<std::string>& arguments,
                                const std::string& directory,
                                ProcessOutput output = ProcessOutput::kCaptured) {
  std::vector<std::string> command = ProgramCommand();
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::string program = command.front();
  command.erase(command.begin());
  return RunProcess(program, command, directory, output);
}

}  // namespace vantrim::testing
