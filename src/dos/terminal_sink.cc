// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/terminal_sink.h"

#include <cstdint>
#include <utility>

namespace vantrim {

// Routes console text to the host's two streams and keeps one flag, atLineStart_, for whether the
// file behind them stands at a line start; text for standard error first flushes held output, so
// the flag is current when it is tested.
void TerminalSink::Show(ConsoleStream stream, std::string_view text, char level) {
  if (stream == ConsoleStream::kOutput) {
    if (holding_ && level == ' ') {
      held_ += text;
      return;
    }
    Release();
    ShowOutput(text);
    return;
  }
  Release();
  if (streamsShared_ < 0) streamsShared_ = host_.StandardStreamsShareFile() ? 1 : 0;
  if (streamsShared_ == 1 && !text.empty()) {
    if (!atLineStart_) {
      static constexpr uint8_t kLineEnd[] = {'\n'};
      host_.ErrorOut(kLineEnd, sizeof kLineEnd);
    }
    atLineStart_ = text.back() == '\n';
  }
  host_.ErrorOut(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void TerminalSink::Release() {
  holding_ = false;
  if (held_.empty()) return;
  const std::string held = std::move(held_);
  // A moved-from string has an unspecified value, so it is cleared before it can collect text
  // again.
  held_.clear();
  ShowOutput(held);
}

void TerminalSink::DropHeld() {
  holding_ = false;
  held_.clear();
}

void TerminalSink::ShowOutput(std::string_view bytes) {
  if (bytes.empty()) return;
  host_.ConsoleOut(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  atLineStart_ = bytes.back() == '\n';
}

}  // namespace vantrim
