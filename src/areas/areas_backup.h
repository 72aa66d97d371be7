// SPDX-License-Identifier: GPL-2.0-or-later
// The backup of the areas file, in one place: its name, every name it stands under (in every
// letter case), the checks that it can be replaced, its replacement by the areas file as it
// stood before the run, and the repair of what a stopped run left of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

// The areas path up to its first "." (wherever it stands, a directory name included) followed
// by ".BAK"; fault 5 when the path holds no such ".". The dots of the path components "." and
// ".." and the leading dot of a hidden name (".fido") do not count: "..\FD\AREAS.BBS" gives
// "..\FD\AREAS.BAK".
Text BackupNameFor(std::string_view areasPath);

// Whether the backup name would be the areas file itself: the same name in any letter case,
// or a second name of it (one that a stopped run left does not count, where a dry run's
// repairs would remove it).
bool IsOwnBackup(AreasContext& ctx, const Text& areasFile, const Text& backupName);

// The host paths of the old backups that stand under `backupName` in any letter case.
std::vector<HostPath> OldBackupPaths(AreasContext& ctx, const Text& backupName);

// What would stop the replacement of the backup, checked before anything changes: fault 76
// when its directory is missing; 58 when a directory or a hidden or system file holds the
// name (a hidden one is ours to replace when the areas file is hidden too); 75 when an old
// backup is read-only, or when this user may not remove an old backup (in any letter case)
// or create the new one in its directory.
void CheckBackupName(AreasContext& ctx, const Text& backupName);
void CheckBackupReplaceable(AreasContext& ctx, const Text& backupName);

// Fault 75, told as a refusal to write `what`, when this user may not create entries in the
// DOS directory `directory`.
void CheckMayCreateIn(AreasContext& ctx, const Text& directory, std::string_view what);
void CheckMayCreateIn(AreasContext& ctx, const HostPath& directory, std::string_view what);

// Removes the old backup in every letter case and gives the areas file, which still stands
// under its own name, the backup name too (a copy where the host makes no second names).
void MakeBackup(AreasContext& ctx);

// Removes `backupName` when it is only a second name of the areas file, as a run stopped
// between making the backup and putting the new file in place leaves it: the old content is
// safe under the areas path. A symbolic link on either side is left alone.
void RemoveSecondNameOfAreasFile(AreasContext& ctx, std::string_view backupName);

}  // namespace vantrim
