// SPDX-License-Identifier: GPL-2.0-or-later
// One run at a time in the directories a run writes in: the working directory and the
// directory of the file that the areas path leads to. A run holds an advisory lock on each of
// them (on the directory itself, so that an editor that replaces AREAFIX.CTL, or any other
// file, never opens it) from before it reads what they hold to its end. The system drops the
// locks when the process ends in any way, so a run that was stopped never blocks the next one,
// and no lock file appears in the node. Two nodes whose areas files share a directory thus
// take turns in it.
//
// The netmail directory is not locked: nodes and tossers share it by design, a message takes
// its number with a rename that never replaces, and the temporary messages carry the name of
// the node that wrote them, whose working directory is locked.
#pragma once

namespace vantrim {

struct RunContext;

inline constexpr char kRunLockTakenNotice[] = "Another Vantrim run is working in this directory";

// Locks the working directory before anything is read. Another run's lock is told in one line
// and waited for, up to the options' lockWaitMilliseconds; false, after the notice above, when
// it is still held then: the run must end with nothing touched. Where the file system cannot
// lock, a warning, and the run goes on unguarded.
bool TakeRunLock(RunContext& ctx);

// Once the control file is read, the same for the directory of the file that the areas path
// leads to, where that is not the working directory. A path that leads to no directory is left
// for PruneAreasFile to report.
bool LockAreasDirectory(RunContext& ctx);

}  // namespace vantrim
