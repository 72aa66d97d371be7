// SPDX-License-Identifier: GPL-2.0-or-later
// PlanEffects: how what a phase decides is told, and how a repair is made. A phase hands here
// the line of a change it plans (an area dropped), the lines that describe its plan where a
// run that makes it says nothing (a directory removed with its files, a message written), and
// the removal of a leftover of a stopped run, which the repairs make before the run plans; the
// run chooses what is done with them: `ApplyingEffects()` (every phase's default) makes the
// change and tells it, and the dry run's describing effects (run/dry_run_effects.h) tell what
// would be done and make nothing. So no phase asks which kind of run it is in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dos/dos_machine.h"
#include "dos/host_path.h"

namespace vantrim {

// What became of a leftover handed to PlanEffects::RemoveLeftover.
struct LeftoverRemoval {
  bool removed = false;     // it is gone (its directory is not synced yet)
  DosError error = kDosOk;  // why it could not be removed; kDosOk when removed or told
  bool told = false;        // only told: the plan is described, and the file stays
};

class PlanEffects {
 public:
  virtual ~PlanEffects() = default;

  // Tells `line`, a change the plan makes (an area dropped): a change line where it is made,
  // an information line where it is only described.
  virtual void TellChange(DosMachine& dos, std::string_view line) const = 0;

  // Tells the line that `line` makes, what the plan would do where a run that makes it says
  // nothing (a directory removed with its files, one left since it is empty): only where the
  // plan is described. A run does not make the line, which may look names up on the disk.
  virtual void TellPlanned(DosMachine& dos, const std::function<std::string()>& line) const = 0;

  // Removes `path`, a file that a stopped run left (`why` says how that is known, as in
  // "a stopped run left it"), with DosMachine::DeleteOwnFile. Where the plan is only described,
  // tells "Would remove NAME: why" instead.
  virtual LeftoverRemoval RemoveLeftover(DosMachine& dos, const HostPath& path,
                                         std::string_view why) const = 0;
  // The same for a leftover found under the DOS name `name`.
  virtual LeftoverRemoval RemoveLeftover(DosMachine& dos, std::string_view name,
                                         std::string_view why) const = 0;
};

// The effects that make every change: those of a run that is not a dry run.
const PlanEffects& ApplyingEffects();

}  // namespace vantrim
