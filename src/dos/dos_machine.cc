#include "dos/dos_machine.h"

namespace vantrim {

// Not built yet: only the console.
DosMachine::DosMachine(Host& host) : host_(host) {}
DosMachine::~DosMachine() { CloseAllFiles(); }
void DosMachine::CloseAllFiles() {}
void DosMachine::ConsoleOutput(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    if (static_cast<uint8_t>(c) == 0xFF) c = ' ';
  }
  host_.ConsoleOut(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace vantrim
