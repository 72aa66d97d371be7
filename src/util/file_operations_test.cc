// SPDX-License-Identifier: GPL-2.0-or-later
// Delete by pattern, rename and remove directory with the faults they raise, and the reading
// of DOS error codes as fault numbers.
#include "util/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"
#include "util/dos_file_routines.h"
#include "util/fault.h"

namespace vantrim {
namespace {

using vantrim::testing::MarkHidden;
using vantrim::testing::ScratchDirectory;

// Works on real files through the machine's own host, so the results depend on how that host
// matches names and reports refusals. dos_ refers to *host_, hence the order of the members: the
// host is made first and goes last, and the scratch directory outlives both.
class FileOperationsTest : public ::testing::Test {
 protected:
  FileOperationsTest() : host_(MakeNativeHost()), dos_(*host_) {}

  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }
  // Mode 0444 takes away write permission, which the delete must treat as the DOS read-only mark.
  // A failed assertion leaves only this helper, not the test that called it.
  void MakeReadOnly(const std::string& relative) const {
    ASSERT_EQ(::chmod(scratch_.At(relative).c_str(), 0444), 0);
  }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

// Goes from a narrow pattern to a wide one on the same tree, so each step relies on what the one
// before it left.
TEST_F(FileOperationsTest, DeleteByPatternTakesWhatAttributeZeroFinds) {
  for (const char* name : {"area/1.msg", "area/2.MSG", "area/notes", "area/.hidden",
                           "area/sub/x.msg", "other/3.msg"}) {
    scratch_.WriteFile(name, "");
  }
  MarkHidden(scratch_.At("area/.hidden"));
  // An upper-case pattern must find names in either case. "area/notes" does not match, and neither
  // the subdirectory nor the neighbouring directory is entered, although both hold .msg files.
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("AREA\\*.MSG")), 0);
  EXPECT_EQ(scratch_.Tree(),
            (std::vector<std::string>{"area/", "area/.hidden", "area/notes", "area/sub/",
                                      "area/sub/x.msg", "other/", "other/3.msg"}));
  // "*.*" also takes "notes", which has no dot, as DOS does. The hidden file and the subdirectory
  // remain because attribute 0 does not find them.
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("Area\\*.*")), 0);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"area/", "area/.hidden", "area/sub/",
                                                       "area/sub/x.msg", "other/", "other/3.msg"}));
  // Nothing left that attribute 0 finds; a missing directory finds nothing either.
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("AREA\\*.*")), 53);
  // Naming the hidden file exactly does not help: the attribute decides, not the pattern.
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("AREA\\.HIDDEN")), 53);
  // A missing directory gives 53 here, while a rename from one gives 76.
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("MISSING\\*.*")), 53);
  try {
    // This goes through the raising form, to show that it carries the same number as the Try form.
    // A directory is not found by attribute 0, so it counts as a missing file.
    DeleteByPattern(dos_, Dos("AREA\\SUB"));
    // Without this line a call that raises nothing would pass unnoticed.
    ADD_FAILURE() << "a directory is no file to delete";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 53);
  }
  EXPECT_TRUE(scratch_.Exists("area/sub/x.msg"));
}

// Runs a delete in the middle of another search. DeleteMatches has a FindBlock of its own; if the
// two searches shared one, the outer loop would lose its place after the first file.
TEST_F(FileOperationsTest, DeleteByPatternLeavesTheFileSearchAlone) {
  for (const char* name : {"net/1.msg", "net/2.msg", "net/3.msg", "area/a", "area/b"}) {
    scratch_.WriteFile(name, "");
  }
  DosFileRoutines files(dos_);
  std::string seen;
  int16_t result = 0;
  // The name handed to this FindFirst carries a closing NUL, unlike the patterns given to the
  // delete functions.
  for (files.FindFirst(Dos("NET\\*.MSG") + '\0', 0, result); result == 0; files.FindNext(result)) {
    // Twelve characters hold a full DOS name: eight, the dot and three.
    Text name(12, ' ');
    int16_t count = 0;
    files.FoundName(name, count);
    seen += name.substr(0, 1);
    // The delete runs once, after the first name is noted, so two files of the outer search are
    // still to come.
    if (seen.size() == 1) {
      EXPECT_EQ(TryDeleteByPattern(dos_, Dos("AREA\\*.*")), 0);
    }
  }
  // All three names, each once and in order, show that the outer search went on undisturbed; the
  // tree below shows that the inner delete did its work.
  EXPECT_EQ(seen, "123");
  EXPECT_EQ(scratch_.Tree(),
            (std::vector<std::string>{"area/", "net/", "net/1.msg", "net/2.msg", "net/3.msg"}));
}

// Only b.txt is checked afterwards. Whether a.txt or c.txt is already gone when the refusal comes
// depends on the order in which the search finds them.
TEST_F(FileOperationsTest, DeleteByPatternRefusesReadOnlyFile) {
  scratch_.WriteFile("area/a.txt", "");
  scratch_.WriteFile("area/b.txt", "");
  scratch_.WriteFile("area/c.txt", "");
  MakeReadOnly("area/b.txt");
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("AREA\\*.*")), 75);
  EXPECT_TRUE(scratch_.Exists("area/b.txt"));
  EXPECT_EQ(TryDeleteByPattern(dos_, Dos("AREA\\B.TXT")), 75);
  EXPECT_TRUE(scratch_.Exists("area/b.txt"));
  // So the directory cannot go either.
  EXPECT_EQ(TryRemoveDirectory(dos_, Dos("AREA")), 75);
}

// Every case in the table must fail, so areas.bbs is still there for the next case and for the
// successful rename at the end.
TEST_F(FileOperationsTest, RenameFaults) {
  scratch_.WriteFile("areas.bbs", "areas");
  scratch_.WriteFile("taken.bak", "taken");
  scratch_.WriteFile(".hidden.bak", "hidden");
  MarkHidden(scratch_.At(".hidden.bak"));
  scratch_.MakeDirectory("dir.bak");
  struct Case {
    const char* from;
    const char* to;
    int fault;
  };
  // A missing source file gives 53, but a missing directory on either side gives 76. A new name is
  // taken whatever holds it: a file, the same name in another case, a hidden file or a directory.
  const Case cases[] = {
      {"MISSING.BBS", "NEW.BAK", 53},        {"NODIR\\AREAS.BBS", "NEW.BAK", 76},
      {"AREAS.BBS", "NODIR\\AREAS.BAK", 76}, {"AREAS.BBS", "TAKEN.BAK", 58},
      {"AREAS.BBS", "taken.BAK", 58},        {"AREAS.BBS", ".HIDDEN.BAK", 58},
      {"AREAS.BBS", "DIR.BAK", 58},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryRenameFile(dos_, Dos(c.from), Dos(c.to)), c.fault) << c.from << " " << c.to;
  }
  // The contents prove that a refused rename did not overwrite its target.
  EXPECT_EQ(scratch_.ReadFile("taken.bak"), "taken");
  EXPECT_EQ(scratch_.ReadFile(".hidden.bak"), "hidden");
  try {
    RenameFile(dos_, Dos("AREAS.BBS"), Dos("TAKEN.BAK"));
    ADD_FAILURE() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 58);
  }
  // The source is found whatever the case of its letters, and the new file gets the spelling that
  // was asked for.
  EXPECT_EQ(TryRenameFile(dos_, Dos("Areas.Bbs"), Dos("AREAS.BAK")), 0);
  EXPECT_EQ(scratch_.ReadFile("AREAS.BAK"), "areas");
  EXPECT_FALSE(scratch_.Exists("areas.bbs"));
}

// A directory that holds only a hidden file is still not empty, although a delete of "*.*" would
// find nothing in it.
TEST_F(FileOperationsTest, RemoveDirectoryFaults) {
  scratch_.MakeDirectory("Empty");
  scratch_.WriteFile("full/.hidden", "");
  MarkHidden(scratch_.At("full/.hidden"));
  EXPECT_EQ(TryRemoveDirectory(dos_, Dos("FULL")), 75);
  EXPECT_EQ(TryRemoveDirectory(dos_, Dos("MISSING")), 76);
  EXPECT_EQ(TryRemoveDirectory(dos_, Dos("NODIR\\SUB")), 76);
  EXPECT_EQ(TryRemoveDirectory(dos_, Dos("EMPTY")), 0);
  EXPECT_FALSE(scratch_.Exists("Empty"));
  try {
    // The call above has already removed this directory, so the raising form now meets a missing
    // one.
    RemoveDirectory(dos_, Dos("EMPTY"));
    ADD_FAILURE() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 76);
  }
}

// Checks the mapping alone, without touching a disk. The pairs to watch are those where the
// operation changes the answer: a missing path is 53 for a delete and 76 elsewhere, and a missing
// file is 76 when a directory is to be removed.
TEST(FaultMappingTest, DosErrorsByOperation) {
  struct Case {
    FileOperation operation;
    DosError error;
    int fault;
  };
  using enum FileOperation;
  const Case cases[] = {
      // Every operation: a fault says what happened, not what was being done.
      {kOpenRead, kDosFileNotFound, 53},
      {kOpenRead, kDosPathNotFound, 76},
      {kOpenRead, kDosAccessDenied, 75},
      {kOpenRead, kDosSharingViolation, 70},
      {kOpenRead, kDosLockViolation, 70},
      {kOpenRead, kDosTooManyOpenFiles, 67},
      {kOpenRead, kDosGeneralFailure, 57},
      {kOpenRead, kDosDiskFull, 61},
      {kOpenRead, kDosWriteProtected, 75},
      {kDelete, kDosAccessDenied, 75},
      {kDelete, kDosFileNotFound, 53},
      {kDelete, kDosPathNotFound, 53},  // a pattern in a missing directory finds nothing
      {kDelete, kDosSharingViolation, 70},
      {kDelete, kDosGeneralFailure, 57},
      {kDelete, kDosWriteProtected, 75},
      // Rename: 58 only when the new name is taken.
      {kRename, kDosFileNotFound, 53},
      {kRename, kDosPathNotFound, 76},
      {kRename, kDosAccessDenied, 75},
      {kRename, kDosFileExists, 58},
      {kRename, kDosNotSameDevice, 74},
      {kRename, kDosGeneralFailure, 57},
      {kRename, kDosWriteProtected, 75},
      {kRename, kDosDiskFull, 61},
      {kRename, kDosTooManyOpenFiles, 67},
      // Remove directory: a missing one is a missing path.
      {kRemoveDirectory, kDosAccessDenied, 75},
      {kRemoveDirectory, kDosCurrentDirectory, 75},
      {kRemoveDirectory, kDosPathNotFound, 76},
      {kRemoveDirectory, kDosFileNotFound, 76},
      {kRemoveDirectory, kDosGeneralFailure, 57},
      {kRemoveDirectory, kDosWriteProtected, 75},
      {kCreate, kDosPathNotFound, 76},
      {kCreate, kDosAccessDenied, 75},
      {kCreate, kDosTooManyOpenFiles, 67},
      {kCreate, kDosWriteProtected, 75},
      {kCreate, kDosDriveNotReady, 71},
      {kCreate, kDosDiskFull, 61},
      {kCreate, kDosFileExists, 58},
      {kReadWrite, kDosDiskFull, 61},
      {kReadWrite, kDosDataError, 72},
      {kReadWrite, kDosSectorNotFound, 72},
      {kReadWrite, kDosSharingViolation, 70},
      {kReadWrite, kDosGeneralFailure, 57},
      {kReadWrite, kDosReadFault, 57},
      {kReadWrite, kDosInvalidHandle, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FaultForDosError(c.operation, c.error), c.fault)
        << "operation " << static_cast<int>(c.operation) << " error " << c.error;
  }
  // Code 0 must pass silently, since callers hand over the result of an operation without testing
  // it first.
  EXPECT_NO_THROW(RaiseIfFailed(kCreate, kDosOk));
  try {
    // The form without a file name raises the same number.
    RaiseIfFailed(kCreate, kDosPathNotFound);
    ADD_FAILURE() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 76);
  }
}

}  // namespace
}  // namespace vantrim
