// SPDX-License-Identifier: GPL-2.0-or-later
// Console output: every text the program shows goes through ConsoleWrite, unbuffered, and
// explanations for the sysop through ConsoleExplain on standard error. Each text has a level,
// which a record of the run (a ConsoleSink such as the log) marks it with.
#pragma once

#include <string>
#include <string_view>

#include "dos/host_path.h"

namespace vantrim {

class DosMachine;

// What a line tells: the level character that a log shows in front of it.
enum class ConsoleLevel : char {
  kInfo = ' ',     // what the run sees or would do
  kWarning = '?',  // something the sysop should look at; the run goes on
  kChange = '+',   // a change made on disk
  kFault = '!',    // the run could not do its job
};

// Writes the bytes to standard output at once, a byte 0xFF as a blank. Texts carry their own
// CR LF; none is added.
void ConsoleWrite(DosMachine& dos, std::string_view text, ConsoleLevel level = ConsoleLevel::kInfo);

// The text with every byte below 32, the byte 127 and each C1 control in UTF-8 (the two bytes
// C2 80 to C2 9F) shown as "\xNN" (two upper-case hex digits a byte), so that bytes of the
// input that a line echoes can neither split it over lines nor reach the terminal as control
// sequences. Other bytes from 128 on stay as they are: letters of a code page (CP437, CP866)
// or of UTF-8.
std::string EscapeControlBytes(std::string_view text);

// Writes one line of our own, its control bytes escaped, with CR LF, at `level`.
void ConsoleLine(DosMachine& dos, std::string_view line, ConsoleLevel level);
// ConsoleLine of a warning: something the sysop should look at.
void ConsoleWarn(DosMachine& dos, std::string_view line);
// ConsoleLine of information: what the run sees, or in a dry run would do.
void ConsoleInform(DosMachine& dos, std::string_view line);

// A DOS name as this host shows it: the host path (the case found on disk, "/" between
// directories on POSIX, "\" on Windows), so that a name in a message can be pasted into a
// shell.
std::string ShownName(DosMachine& dos, std::string_view name);
std::string ShownName(const HostPath& path);

// A shown name as the host's shell takes it for one word, for a remedy that the sysop may
// paste into a command: as it stands when it holds only letters, digits and "_./,:@%+=-";
// else in single quotes, a quote in it written '\'' (on Windows, in double quotes when it
// holds a blank or a character that cmd.exe reads, such as "&", "^" or "%").
std::string ShellQuoted(std::string_view name);

// The command that removes the file shown as `name`, for a remedy: "rm -- NAME" ("del NAME" on
// Windows), the name quoted for the shell.
std::string RemoveCommand(std::string_view name);

// Writes one line to standard error, its control bytes escaped, with LF: what went wrong and
// what to do, for the sysop, next to the console lines that stay as they always were.
void ConsoleExplain(DosMachine& dos, std::string_view line,
                    ConsoleLevel level = ConsoleLevel::kFault);

}  // namespace vantrim
