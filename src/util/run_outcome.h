// SPDX-License-Identifier: GPL-2.0-or-later
// RunOutcome: how a run ends, the one record of it that every part of the run reports to.
// A part that meets a fault raises it (RunFault, util/fault.h), and the run turns it into the
// outcome in one place; a part that could not do its whole job tells why on the console, notes
// it here and goes on; a phase that ends the run early tells its notice and notes that. The
// exit status and the run's summary are read from here alone.
#pragma once

namespace vantrim {

class RunOutcome {
 public:
  // A part of the run could not do its whole job, and has told why; the run goes on.
  void Fail() { failed_ = true; }
  // A notice ended the run before its end: nothing more changes.
  void EndEarly() {
    failed_ = true;
    endedEarly_ = true;
  }
  // A fault stopped the run, and its report is made: what the run made is taken back.
  void Fault() {
    failed_ = true;
    faulted_ = true;
  }

  bool failed() const { return failed_; }
  // Whether the run stopped before its end, by a notice or a fault.
  bool stopped() const { return endedEarly_ || faulted_; }
  bool faulted() const { return faulted_; }
  // 0 for a run that did its whole job, 1 otherwise.
  int ExitStatus() const { return failed_ ? 1 : 0; }

 private:
  bool failed_ = false;
  bool endedEarly_ = false;
  bool faulted_ = false;
};

}  // namespace vantrim
