// SPDX-License-Identifier: GPL-2.0-or-later
// PlanEffects: how the changes that a phase plans reach the node. A phase decides a change and
// hands it here; the run chooses what is done with it: `ApplyingEffects()` (every phase's
// default) makes it, and the dry run's describing effects (run/dry_run_effects.h) only tell
// it. So no phase asks which kind of run it is in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_machine.h"
#include "dos/host_path.h"
#include "util/text_file.h"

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

  // Opens `path` as a new file of the plan's with `lineEnd` in `writer`: first removes a file
  // that a stopped run left under the name (it is ours, whatever it is), then creates the name
  // afresh, so that nothing else is ever written through it. Where the plan is only described,
  // `writer` stays empty and nothing is touched.
  virtual void CreatePlannedFile(DosMachine& dos, const HostPath& path, LineEnd lineEnd,
                                 std::optional<LineWriter>& writer) const = 0;

  // Removes `path`, a file of the plan's that the run will not use; a described plan made
  // none.
  virtual void DiscardPlannedFile(DosMachine& dos, const HostPath& path) const = 0;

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
