// SPDX-License-Identifier: GPL-2.0-or-later
// The new areas file that PruneAreasFile plans, WriteNewAreasFile writes and PutAreasFileInPlace
// puts in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dos/host.h"
#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

// What tells whether the areas file is still the one the pass read: another program (the
// tosser's own AreaFix) may write it while a run works.
struct AreasFileStamp {
  HostFileId id;
  uint64_t size = 0;
  int64_t modifiedTime = 0;
  int32_t modifiedNanoseconds = 0;
  int64_t changedTime = 0;  // which a second name given to the file changes too
  int32_t changedNanoseconds = 0;
  bool operator==(const AreasFileStamp&) const = default;
  // The same file with the same content, whatever became of its names since.
  bool SameContent(const AreasFileStamp& other) const {
    return id == other.id && size == other.size && modifiedTime == other.modifiedTime &&
           modifiedNanoseconds == other.modifiedNanoseconds;
  }
};

// A line of the areas file that the new one leaves out: its place among the lines (counted
// from 0, as the pass hands them on) and the area it drops.
struct DroppedLine {
  std::size_t line = 0;
  Text directory;
  Text areaTag;
  Text node;
};

// The new areas file of the plan: the lines it leaves out, where it is written, and the backup
// step that puts it in place.
struct PendingAreasFile {
  // The lines the new file leaves out, in the order of the file; every other line stays as it
  // was read, and so do the bytes after the end-of-file mark.
  std::vector<DroppedLine> droppedLines;
  bool ready = false;       // the new file is written (WriteNewAreasFile) and not yet in place
  HostPath temporaryName;   // the new file, beside the file that the areas path leads to
  Text backupName;          // DOS name the old content goes to
  HostPath backupPath;      // its host path, found once by the plan (BackupPathFor)
  HostPath newBackupName;   // the new backup until it replaces the old one, beside the backup
  HostPath replacedBackup;  // the backup, once the new one has replaced the old one there
  // The file that the areas path leads to: the areas path itself, or the file at the end of
  // its symbolic links, which is the one replaced (so that the link stays a link).
  HostPath areasTarget;
  // The areas file is hidden, so an old backup may be too (on a host where a leading "." is
  // what hides a name, the backup of ".areas.bbs" is ".areas.bak"): that one is ours to replace.
  bool hiddenBackupAllowed = false;
  AreasFileStamp stamp;      // the areas file as the pass read it
  HostPath cleanupListName;  // the list of directories to clean, once written
  bool committed = false;    // the new file is in place: what the run wrote is owed
};

}  // namespace vantrim
