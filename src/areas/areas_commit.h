// The commit of the new areas file: the old one becomes the backup and the new one takes its
// place, or a run that will not commit it removes the new file.
#pragma once

#include "util/text.h"

namespace vantrim {

struct AreasContext;

// What CommitAreasFile would refuse, checked before anything changes: fault 75 for a
// read-only areas file `areasTarget` (the sysop's word that it is not to change); for the
// backup name, fault 76 when its directory is missing, 58 when a directory or a hidden or
// system file holds it (a hidden one is ours to replace when the areas file is hidden too),
// 75 when the old backup is read-only.
void CheckCommitPossible(AreasContext& ctx, const Text& areasTarget, const Text& backupName);

// Makes the old areas file the backup and puts the new one in its place. Runs after the
// netmail, so that a run killed at any moment leaves the areas path whole and loses no
// request. False when it could not (with a console line); the old file then stays.
bool CommitAreasFile(AreasContext& ctx);

// Removes the new areas file of a run that will not commit it.
void DiscardAreasFile(AreasContext& ctx);

}  // namespace vantrim
