#include "util/console.h"

#include <string>

#include "dos/dos_machine.h"

namespace vantrim {

void ConsoleWrite(DosMachine& dos, std::string_view text) { dos.ConsoleOutput(text); }

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      escaped += c;
    } else {
      escaped += "\\x";
      escaped += kHexDigits[byte >> 4];
      escaped += kHexDigits[byte & 0x0F];
    }
  }
  return escaped;
}

void ConsoleWarn(DosMachine& dos, std::string_view line) {
  dos.ConsoleOutput(EscapeControlBytes(line) + "\r\n");
}

}  // namespace vantrim
