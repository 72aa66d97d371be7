// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/console.h"

#include <string>

#include "dos/dos_machine.h"

namespace vantrim {

// Hands text for the user to DosMachine, which gets the level as the enum's own character.
// ConsoleWrite passes its bytes on unchanged, while ConsoleLine and ConsoleExplain escape control
// bytes first and add the line end. The remaining functions only build text: names as the host
// shows them, and quoted words and commands for its shell.
void ConsoleWrite(DosMachine& dos, std::string_view text, ConsoleLevel level) {
  dos.ConsoleOutput(text, static_cast<char>(level));
}

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  const auto hex = [&escaped](unsigned char byte) {
    escaped += "\\x";
    escaped += kHexDigits[byte >> 4];
    escaped += kHexDigits[byte & 0x0F];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Reads as 0 at the end of the text, so a last byte C2 counts as an ordinary byte.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // Must be tested before the range below, which would let C2 through as a printable byte. C2 9B
    // becomes "\xC2\x9B", while C2 A0 stays as it is.
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // A C1 control in UTF-8, which a UTF-8 terminal obeys as it does ESC.
      hex(byte);
      hex(next);
      ++i;
    } else if (byte >= 32 && byte != 127) {
      escaped += text[i];
    } else {
      hex(byte);
    }
  }
  return escaped;
}

void ConsoleLine(DosMachine& dos, std::string_view line, ConsoleLevel level) {
  // The line end is added after the escaping, or it would be shown as "\x0D\x0A".
  dos.ConsoleOutput(EscapeControlBytes(line) + "\r\n", static_cast<char>(level));
}

void ConsoleWarn(DosMachine& dos, std::string_view line) {
  ConsoleLine(dos, line, ConsoleLevel::kWarning);
}

void ConsoleInform(DosMachine& dos, std::string_view line) {
  ConsoleLine(dos, line, ConsoleLevel::kInfo);
}

std::string ShownName(DosMachine& dos, std::string_view name) {
  // Only the part before the first NUL counts; without one the whole name is taken.
  return ShownName(dos.ToHostPath(name.substr(0, name.find('\0'))));
}

std::string ShownName(const HostPath& path) {
  std::string shown = path.text;
#ifdef _WIN32
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
#endif
  return shown;
}

std::string ShellQuoted(std::string_view name) {
#ifdef _WIN32
  // An empty name fails this test and gets quotes, as it would otherwise vanish from the command.
  if (!name.empty() && name.find_first_of(" \t&()[]{}^=;!'+,`~%") == std::string_view::npos) {
    return std::string(name);
  }
  return "\"" + std::string(name) + "\"";
#else
  static constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./,:@%+=-";
  if (!name.empty() && name.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(name);
  }
  std::string quoted = "'";
  for (const char c : name) {
    if (c == '\'') {
      // Ends the quoted part, adds an escaped quote and opens a new part: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
#endif
}

std::string RemoveCommand(std::string_view name) {
#ifdef _WIN32
  return "del " + ShellQuoted(name);
#else
  // ShellQuoted leaves "-" unquoted, so "--" is needed to keep a name such as "-f" from being read
  // as an option.
  return "rm -- " + ShellQuoted(name);
#endif
}

void ConsoleExplain(DosMachine& dos, std::string_view line, ConsoleLevel level) {
  dos.ErrorOutput(EscapeControlBytes(line) + "\n", static_cast<char>(level));
}

}  // namespace vantrim
