// SPDX-License-Identifier: GPL-2.0-or-later
// The backup's name, from the areas path.
#include "areas/areas_backup.h"

#include <gtest/gtest.h>

namespace vantrim {
namespace {

TEST(AreasBackupTest, BackupNameIsTheFileNameBeforeItsFirstDotBesideIt) {
  struct Case {
    const char* areasPath;
    const char* backup;
  };
  const Case cases[] = {
      {"C:\\FD\\AREAS.BBS", "C:\\FD\\AREAS.BAK"},
      {"areas.bbs", "areas.bak"},
      {"Areas.bbs", "Areas.BAK"},  // one upper-case letter gives the upper-case extension
      {"AREAS.BBS.OLD", "AREAS.BAK"},
      // The dots of directory names never count.
      {"C:\\FD.1\\AREAS.BBS", "C:\\FD.1\\AREAS.BAK"},
      {"/srv/fido.node/areas.bbs", "/srv/fido.node/areas.bak"},
      {"/tmp/tmp.X1y2/areas.bbs", "/tmp/tmp.X1y2/areas.bak"},  // the case of the directory neither
      {".\\AREAS.BBS", ".\\AREAS.BAK"},
      {"../fido/areas.bbs", "../fido/areas.bak"},
      {"C:..\\FD.1\\AREAS", "C:..\\FD.1\\AREAS.BAK"},
      {"C:AREAS.BBS", "C:AREAS.BAK"},
      // A name without a dot gets the extension appended; a leading dot does not count.
      {"C:\\FD\\AREAS", "C:\\FD\\AREAS.BAK"},
      {"fido.d/areas", "fido.d/areas.bak"},
      {"/home/sysop/.fido/.areas.bbs", "/home/sysop/.fido/.areas.bak"},
      {".areas", ".areas.bak"},
      // A name that is its own backup gives itself, which the run refuses.
      {"x.bak", "x.bak"},
      {"X.BAK", "X.BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupNameFor(c.areasPath), c.backup) << c.areasPath;
}

// A path that spells the file in another letter case than the disk does: the backup is
// spelt after the name on disk, beside the directory as written.
TEST(AreasBackupTest, BackupNameFollowsTheNameOnDisk) {
  struct Case {
    const char* areasPath;
    const char* nameOnDisk;
    const char* backup;
  };
  const Case cases[] = {
      {"CONFIG\\AREAS.BBS", "areas.bbs", "CONFIG\\areas.bak"},
      {"Config\\Areas.bbs", "areas.bbs", "Config\\areas.bak"},
      {"config/areas.bbs", "AREAS.BBS", "config/AREAS.BAK"},
      {"areas.bbs", "areas.bbs", "areas.bak"},
      // Not the same name, or one that would read as a pattern: the path as written counts.
      {"areas.bbs", "other.bbs", "areas.bak"},
      {"AREAS.BBS", "", "AREAS.BAK"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackupNameFor(c.areasPath, c.nameOnDisk), c.backup) << c.areasPath;
  }
}

}  // namespace
}  // namespace vantrim
