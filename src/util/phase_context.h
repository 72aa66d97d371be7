// SPDX-License-Identifier: GPL-2.0-or-later
// PhaseContext: what every phase of a run works with, whatever its layer: the DOS machine, the
// handle-level file routines over it, the run's options, the effects it plans with, and its
// outcome.
// Each layer above extends it with the tables it owns (SettingsContext, AreasContext,
// NetmailContext), and RunContext gathers them all.
#pragma once

#include "dos/dos_machine.h"
#include "util/dos_file_routines.h"
#include "util/plan_effects.h"
#include "util/run_outcome.h"

namespace vantrim {

struct RunOptions {
  bool dryRun = false;  // plan and report, change nothing on disk
  // Show nothing on standard output unless the run changes something (or, dry, would), warns
  // or fails; standard error and the log are never held back.
  bool quiet = false;
  // The host path of a log file to append the run's lines to; "" for none. It is written on
  // the DOS machine's host (a dry run's host lets this one file through).
  std::string logFile = {};
  // How long a run waits for another run's lock on a directory it writes in.
  int lockWaitMilliseconds = 60 * 1000;
};

struct PhaseContext {
  explicit PhaseContext(DosMachine& dosMachine, RunOptions runOptions = {})
      : dos(dosMachine), files(dosMachine), options(runOptions) {}

  DosMachine& dos;
  DosFileRoutines files;
  RunOptions options;

  // What is done with the changes the phases plan: made, unless the run chooses to describe
  // them (a dry run).
  const PlanEffects* effects = &ApplyingEffects();

  // How the run ends: every part that could not do its job notes it here.
  RunOutcome outcome;
};

}  // namespace vantrim
