// SPDX-License-Identifier: GPL-2.0-or-later
// The backup of the areas file, in one place: its name, the old backup that a commit replaces,
// the checks that it can be replaced, the new backup made under a name of its own and put in
// the old one's place in one step, and the repair of what a stopped run left of it.
#pragma once

#include <string>
#include <string_view>

#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

// What the new backup's name adds to the areas file's own name while it is made.
inline constexpr std::string_view kNewBackupSuffix = ".vantrim-bak";

// The backup beside the areas file: the file's own name (the last component of the path; the
// dots of directory names never count) up to its first "." (a leading "." does not count), or
// the whole name when it holds none, followed by ".bak" when the name holds no upper-case
// letter and by ".BAK" otherwise. "C:\FD\AREAS.BBS" gives "C:\FD\AREAS.BAK", "areas.bbs"
// gives "areas.bak", "Areas.bbs" gives "Areas.BAK", "/srv/fido.node/areas" gives
// "/srv/fido.node/areas.bak" and ".areas.bbs" gives ".areas.bak". `nameOnDisk`, when given,
// is the file's name as it stands on disk; where the path spells it in another letter case,
// the backup takes the name on disk instead: "CONFIG\\AREAS.BBS", where the file is
// config/areas.bbs, gives "CONFIG\\areas.bak".
Text BackupNameFor(std::string_view areasPath, std::string_view nameOnDisk = {});

// The backup name of the areas file `areasFile`, from its name as it stands on disk.
Text BackupNameOf(AreasContext& ctx, const Text& areasFile);

// The host path of the new backup while it is made: the areas file's own name on disk followed
// by kNewBackupSuffix, beside the areas path and so beside the backup, which it then replaces
// by a rename within one directory.
HostPath NewBackupNameFor(AreasContext& ctx, const Text& areasFile);

// Whether the backup name would be the areas file itself: the same name in any letter case,
// or a second name of it (one that a stopped run left does not count, where a dry run's
// repairs would remove it).
bool IsOwnBackup(AreasContext& ctx, const Text& areasFile, const Text& backupName);

// The host path that the backup takes: the old backup's, when an entry stands under
// `backupName` in some letter case (of several spellings, the one every lookup of the name
// finds: the name as formed where it stands so, else the first in byte order), else the name
// itself. The plan finds it once and keeps it (PendingAreasFile::backupPath): exactly that
// file is checked and replaced. A failure to look (an I/O error, say) is its fault, never
// taken for "no old backup".
HostPath BackupPathFor(AreasContext& ctx, const Text& backupName);

// What would stop the replacement of the backup, checked before anything changes: fault 76
// when its directory is missing; 58 when a directory or a hidden or system file holds the
// name (a hidden one is ours to replace when the areas file is hidden too), or when something
// other than a file holds the new backup's name; 75 when the old backup is read-only, or when
// this user may not replace the old backup or create the new one in its directory.
void CheckBackupName(AreasContext& ctx, const Text& backupName);
void CheckBackupReplaceable(AreasContext& ctx, const Text& backupName);

// Fault 75, told as a refusal to write `what`, when this user may not create entries in the
// DOS directory `directory`.
void CheckMayCreateIn(AreasContext& ctx, const Text& directory, std::string_view what);
void CheckMayCreateIn(AreasContext& ctx, const HostPath& directory, std::string_view what);

// Gives the areas file, which still stands under its own name, the new backup's name too (a
// copy where the host makes no second names). The old backup stays as it was.
void MakeNewBackup(AreasContext& ctx);

// Puts the new backup in the place of the old one in one step (the old one's name on disk is
// kept), once the last check has passed and just before the new areas file goes in.
void ReplaceOldBackup(AreasContext& ctx);

// Takes back the backup steps of a run that fails before its new areas file went in: its new
// backup goes; where that backup has replaced the old one already, the backup, then a second
// name of the areas file, becomes a copy of its own (or, where no copy can be made, goes).
void TakeBackBackup(AreasContext& ctx);

// Removes the new backup's name of this areas file when a file (never a directory or a link)
// stands under it: a run stopped before that backup replaced the old one left it, while the
// old content stays safe under the areas path. A dry run tells what a run would remove.
void RemoveNewBackup(AreasContext& ctx, const HostPath& newBackupName);

// Removes `backupName` when it is only a second name of the areas file, as a run stopped
// between putting the new backup in place and putting the new file in place leaves it: the old
// content is safe under the areas path. A symbolic link on either side is left alone.
void RemoveSecondNameOfAreasFile(AreasContext& ctx, std::string_view backupName);

}  // namespace vantrim
