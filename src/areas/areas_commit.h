// SPDX-License-Identifier: GPL-2.0-or-later
// The commit of the new areas file: the old one becomes the backup and the new one takes its
// place, or a run that will not commit it removes the new file.
#pragma once

#include "areas/pending_areas_file.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

// What the commit would refuse, checked before anything changes: fault 75 for a
// read-only areas file `areasTarget` (the sysop's word that it is not to change); for the
// backup name, fault 76 when its directory is missing, 58 when a directory or a hidden or
// system file holds it (a hidden one is ours to replace when the areas file is hidden too),
// 75 when the old backup is read-only.
void CheckCommitPossible(AreasContext& ctx, const HostPath& areasTarget, const Text& backupName);

// The rights that the commit needs, asked before anything changes (a dry run asks them too):
// fault 75 when this user may not create the new areas file beside the one it replaces, the
// messages in the netmail directory, or the backup, or may not replace the areas file itself
// (a file marked immutable or append-only, a sticky directory) or the old backup.
void CheckRightsToCommit(AreasContext& ctx);

// The areas file `areasTarget` as it stands now (all zero when it cannot be looked at).
AreasFileStamp StampAreasFile(AreasContext& ctx, const HostPath& areasTarget);

// Tells that the areas file changed while the run worked, and fails the run.
void WarnAreasFileChanged(AreasContext& ctx);

// The checks of the commit, made again once the new areas file and the netmail are written:
// those of CheckCommitPossible and CheckRightsToCommit (faults), and that the areas file is
// still the one the pass read. False, with the warning that it changed, when it is not.
bool CheckBeforeCommit(AreasContext& ctx);

// Puts the new areas file in place, once the list of directories to clean is on the disk:
// gives the old areas file the new backup's name, checks the areas file a last time, then
// renames the new backup over the old one and the new areas file into place, and syncs their
// directory. False when it did not (with a console line); the old file then stays, and so do
// the old backup and every area directory.
bool PutAreasFileInPlace(AreasContext& ctx);

// The line that describes the commit where the plan is only described (a dry run): the file
// that would be replaced and the name the old content would keep.
Text DescribeCommit(AreasContext& ctx);

// Removes the new areas file of a run that will not commit it.
void DiscardAreasFile(AreasContext& ctx);

}  // namespace vantrim
