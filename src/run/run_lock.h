// SPDX-License-Identifier: GPL-2.0-or-later
// One run at a time in a node: a run holds an advisory lock on its control file from before it
// reads anything to its end. The system drops the lock when the process ends in any way, so a
// run that was stopped never blocks the next one, and no lock file appears in the node.
#pragma once

namespace vantrim {

struct RunContext;

inline constexpr char kRunLockTakenNotice[] = "Another Vantrim run is working in this directory";

// Opens the control file for reading and locks it; the handle stays open until EndRun closes
// every file. False, after the notice above, when another run holds the lock: the run must end
// with nothing touched. Where the file system cannot lock, a warning, and the run goes on
// unguarded. A control file that cannot be opened is left for ReadControlFile to report.
bool TakeRunLock(RunContext& ctx);

}  // namespace vantrim
