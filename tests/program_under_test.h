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

// The host path `path` as the program under test spells it: with the drive that Wine gives the
// root, and "/" between directories (texts compared with ProgramText).
inline std::string ProgramPath(const std::string& path) {
  return ProgramIsForWindows() ? "Z:" + path : path;
}

// A text of the program, or one expected of it written as on POSIX, in a form that holds for
// both: a Windows program shows the names it was given, "\\" between directories and in the
// case written, where POSIX shows the names found on disk with "/", so for a Windows program
// the text is read in lower case with "/" for "\\".
inline std::string ProgramText(std::string text) {
  if (!ProgramIsForWindows()) return text;
  for (char& c : text) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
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
