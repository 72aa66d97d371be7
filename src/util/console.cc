#include "util/console.h"

#include "dos/dos_machine.h"

namespace vantrim {

void ConsoleWrite(DosMachine& dos, std::string_view text) { dos.ConsoleOutput(text); }

}  // namespace vantrim
