// SPDX-License-Identifier: GPL-2.0-or-later
// TerminalSink: the console's first sink, the process's standard output and standard error on
// the host. It can hold standard output back, for a run that shows nothing unless it has
// something to tell.
#pragma once

#include <string>
#include <string_view>

#include "dos/console_sink.h"
#include "dos/host.h"

namespace vantrim {

class TerminalSink final : public ConsoleSink {
 public:
  explicit TerminalSink(Host& host) : host_(host) {}

  // Standard output gets the bytes at once, unless held (see Hold). Where the two streams lead
  // to one file (Host::StandardStreamsShareFile) and standard output last wrote a text that did
  // not end its line, a text for standard error is preceded there by a line end, so that it
  // starts a line of its own; standard output's bytes stay as they are.
  void Show(ConsoleStream stream, std::string_view text, char level) override;

  // While held, standard output keeps its texts of level ' ' instead of showing them; the
  // first text of another level, or any text for standard error, first shows what is held and
  // ends the hold, so that the terminal then reads as it would have unheld, in order. Release
  // shows what is held and ends the hold; DropHeld forgets it.
  void Hold() { holding_ = true; }
  void Release();
  void DropHeld();
  bool held() const { return holding_; }

 private:
  // Writes to standard output now, and notes whether the text ended a line.
  void ShowOutput(std::string_view bytes);

  Host& host_;
  bool holding_ = false;
  std::string held_;         // what standard output kept while held
  bool atLineStart_ = true;  // what standard output last showed ended a line (or none)
  int streamsShared_ = -1;   // Host::StandardStreamsShareFile, asked once; -1 not yet
};

}  // namespace vantrim
