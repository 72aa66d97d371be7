// The new areas file that PruneAreasFile has written and CommitAreasFile puts in place.
#pragma once

#include "util/text.h"

namespace vantrim {

struct PendingAreasFile {
  bool ready = false;
  Text temporaryName;  // DOS name of the new file, beside the areas file
  Text backupName;     // DOS name the old content goes to
  // The areas file is hidden, so an old backup may be too (on a host where a leading "." is
  // what hides a name, the backup of ".areas.bbs" is ".areas.BAK"): that one is ours to replace.
  bool hiddenBackupAllowed = false;
};

}  // namespace vantrim
