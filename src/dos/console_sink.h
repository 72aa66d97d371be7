// SPDX-License-Identifier: GPL-2.0-or-later
// ConsoleSink: a destination of what the program shows. The console (DosMachine::ConsoleOutput
// and ErrorOutput) hands every text to each sink attached to it, in the order attached, the
// terminal first; a log, or any other record of the run, is one more sink.
#pragma once

#include <string_view>

namespace vantrim {

// Where the program wrote a text: standard output or standard error.
enum class ConsoleStream { kOutput, kError };

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;

  // A text the program showed on `stream`, with the level character that marks it (see
  // ConsoleLevel). Texts carry their own line ends; a text may hold several lines, or end
  // without one.
  virtual void Show(ConsoleStream stream, std::string_view text, char level) = 0;
  // The one line that closes a run: what it changed (or would change) and its exit status.
  // A record of the run keeps it; the terminal does not show it.
  virtual void Summary(std::string_view line, char level) {
    (void)line;
    (void)level;
  }
};

}  // namespace vantrim
