// SPDX-License-Identifier: GPL-2.0-or-later
// AreasContext: a run's context as far as the areas pass uses it: the settings, and what the
// pass leaves for the netmail and the commit.
#pragma once

#include <vector>

#include "areas/dropped_areas.h"
#include "areas/pending_areas_file.h"
#include "areas/protected_directories.h"
#include "settings/settings_context.h"

namespace vantrim {

struct AreasContext : SettingsContext {
  using SettingsContext::SettingsContext;

  // The host path of the file that the areas path leads to through its symbolic links
  // (DosMachine::ResolveLinks), resolved the first time it is asked for, once the run holds
  // the lock of its directory, and kept for the rest of the run.
  const HostPath& AreasTarget() {
    if (!areasTargetResolved_) {
      areasTarget_ = dos.ResolveLinks(settings.areasFile);
      areasTargetResolved_ = true;
    }
    return areasTarget_;
  }

  DroppedAreaTable droppedAreaTable;
  PendingAreasFile pendingAreas;
  // The DOS names of the dropped areas' directories that the run removes once the new areas
  // file is in place, each checked already, in the order of the areas file.
  std::vector<Text> plannedCleanups;
  // The identities of the area directories that the planned cleanups remove, so that a second
  // area in the same directory is neither checked nor told again.
  std::vector<HostFileId> directoriesToRemove;
  // The identities of the directories that no cleanup removes, taken once per run.
  ProtectedDirectories protectedDirectories;
  // Set when the cleanup that a stopped run listed failed part way: its list stays, and the
  // backup that names its directories must stay too, so the run changes nothing more.
  bool stoppedCleanupUnfinished = false;
  // Set while a run that failed takes back what it made.
  bool takingBack = false;
  // Set where the repairs are only told and would first remove the backup name, a stopped run's
  // second name of the areas file: the plan then looks past it, as a run finds the name free.
  bool backupNameWouldBeFree = false;
  // The name the old areas file was kept under once the new one is in place (in a dry run: would
  // be kept under); empty while it is not, for the run's summary.
  Text backupKept;

 private:
  bool areasTargetResolved_ = false;
  HostPath areasTarget_;
};

}  // namespace vantrim
