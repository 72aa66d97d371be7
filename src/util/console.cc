#include "util/console.h"

#include <string>

#include "dos/dos_machine.h"

namespace vantrim {

void ConsoleWrite(DosMachine& dos, std::string_view text) { dos.ConsoleOutput(text); }

void ConsoleWarn(DosMachine& dos, std::string_view line) {
  dos.ConsoleOutput(std::string(line) + "\r\n");
}

}  // namespace vantrim
