// SPDX-License-Identifier: GPL-2.0-or-later
// The backup's name, from the areas path.
#include "areas/areas_backup.h"

#include <gtest/gtest.h>

#include "util/fault.h"

namespace vantrim {
namespace {

TEST(AreasBackupTest, BackupNameCutsBeforeTheFirstDot) {
  EXPECT_EQ(BackupNameFor("C:\\FD\\AREAS.BBS"), "C:\\FD\\AREAS.BAK");
  EXPECT_EQ(BackupNameFor("C:\\FD.1\\AREAS.BBS"), "C:\\FD.BAK");
  EXPECT_EQ(BackupNameFor("AREAS.BBS.OLD"), "AREAS.BAK");
  // Relative and hidden path components hold no extension.
  EXPECT_EQ(BackupNameFor(".\\AREAS.BBS"), ".\\AREAS.BAK");
  EXPECT_EQ(BackupNameFor("../fido/areas.bbs"), "../fido/areas.BAK");
  EXPECT_EQ(BackupNameFor("/home/sysop/.fido/areas.bbs"), "/home/sysop/.fido/areas.BAK");
  EXPECT_EQ(BackupNameFor("C:..\\FD.1\\AREAS"), "C:..\\FD.BAK");
  try {
    BackupNameFor("C:\\FD\\AREAS");
    FAIL() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 5);
  }
}

}  // namespace
}  // namespace vantrim
