// SPDX-License-Identifier: GPL-2.0-or-later
// The run's log file, in the form that the tossers and mailers of Unix nodes keep theirs: for
// each run a header line "----------  Fri 25 Dec 2026, Vantrim v0.02", then one line per event,
// "L DD Mon HH:MM:SS [PID] text" (as binkd writes them: "+ 25 Dec 04:30:01 [1234] Deleting
// ..."), where L is the level character (see ConsoleLevel): "!" a fault, "?" a warning, "+" a
// change made, " " information; PID tells the runs of two nodes that share one log apart.
// Every run appends to what earlier runs and other programs wrote: the file is opened to
// append (O_APPEND), and each line goes out in one write, which the system puts at the end in
// one piece, so that lines of processes that write at once are not torn (on a pipe or a FIFO,
// which is a log like a file, for lines of up to PIPE_BUF bytes).
//
// The log goes straight to a host, not through the DOS services: its name is the sysop's host
// path as given. It is the one file that a dry run writes: the dry run's host lets it through
// (ReadOnlyHost::AllowAppendTo).
#pragma once

#include <string>
#include <string_view>

#include "dos/host.h"

namespace vantrim {

class RunLog {
 public:
  explicit RunLog(Host& host) : host_(host) {}
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Opens the file `path` for appending, making it when it is missing.
  [[nodiscard]] DosError Open(const std::string& path);
  const std::string& path() const { return path_; }
  bool isOpen() const { return handle_ != 0; }

  // The line that begins a run's part of the log, dated from the host's clock. `note` follows
  // the version (", dry run"); "" for none.
  void Header(std::string_view version, std::string_view note);
  // The lines of a text shown on the console or on standard error, each with `level` and the
  // time; line ends in the text (CR LF, LF) end lines, and empty lines are left out.
  void Text(std::string_view text, char level);
  // True once after a line could not be written whole (a full disk, a pipe whose reader is
  // gone), with the system's words for it in `reason`, so that the sysop is told once; later
  // lines are still tried.
  bool TakeWriteFailure(std::string& reason);

 private:
  // Writes `line` and the line end in one write; nothing while the log is not open. A write
  // that moves fewer bytes is not continued, since the rest could land after another process's
  // line: the line stays cut short. The first failure is noted for TakeWriteFailure, with the
  // system's reason (a write cut short is told as a full disk); later ones are not noted.
  void Append(const std::string& line);

  Host& host_;
  HostHandle handle_ = 0;
  std::string path_;
  bool writeFailed_ = false;
  bool writeFailureTold_ = false;
  std::string writeFailure_;
};

// "Fri 25 Dec 2026": the weekday, the day, the month and the year of a date.
std::string LogDate(const LocalDateTime& moment);

}  // namespace vantrim
