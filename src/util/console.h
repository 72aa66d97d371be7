// Console output: every text the program shows goes through ConsoleWrite, unbuffered.
#pragma once

#include <string_view>

namespace vantrim {

class DosMachine;

// Writes the bytes to standard output at once, a byte 0xFF as a blank. Texts carry their own
// CR LF; none is added.
void ConsoleWrite(DosMachine& dos, std::string_view text);

// Writes one warning line, with CR LF.
void ConsoleWarn(DosMachine& dos, std::string_view line);

}  // namespace vantrim
