// Console output: every text the program shows goes through ConsoleWrite, unbuffered.
#pragma once

#include <string>
#include <string_view>

namespace vantrim {

class DosMachine;

// Writes the bytes to standard output at once, a byte 0xFF as a blank. Texts carry their own
// CR LF; none is added.
void ConsoleWrite(DosMachine& dos, std::string_view text);

// The text with every byte below 32 and the byte 127 shown as "\xNN" (two upper-case hex
// digits), so that bytes of the input that a warning echoes can neither split it over lines
// nor reach the terminal as control sequences.
std::string EscapeControlBytes(std::string_view text);

// Writes one warning line, its control bytes escaped, with CR LF.
void ConsoleWarn(DosMachine& dos, std::string_view line);

}  // namespace vantrim
