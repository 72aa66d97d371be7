// SPDX-License-Identifier: GPL-2.0-or-later
// The failures of each file operation on this machine's own host, read as the fault numbers that
// the run reports: every host's table of system errors must give the same numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dos/dos_file.h"
#include "dos/dos_machine.h"
#include "testing/scratch_directory.h"
#include "util/fault.h"

namespace vantrim {
namespace {

using vantrim::testing::ScratchDirectory;

// Works on real files through the machine's native host instead of a simulated one, so the error
// codes under test come from the operating system. Each test gets a fresh scratch tree: two
// ordinary files, one read-only file, a directory that holds a file and an empty one.
class HostFaultsTest : public ::testing::Test {
 protected:
  HostFaultsTest() : host_(MakeNativeHost()), dos_(*host_) {
    scratch_.WriteFile("file.txt", "x");
    scratch_.WriteFile("locked.txt", "x");
    // Takes away the owner's write permission, which makes this the read-only file that the create
    // and delete cases must be refused on.
    std::filesystem::permissions(scratch_.At("locked.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    scratch_.WriteFile("full/inside.txt", "x");
    scratch_.MakeDirectory("empty");
  }
  // Joins with a backslash, so `relative` is written the DOS way ("nodir\\file.txt"), while the
  // scratch directory's own calls take "/".
  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }

  // Each gives the result of opening; a file that opens is closed again.
  DosError Open(const std::string& relative) {
    DosFile file(dos_);
    // Only the error leaves this helper; the local DosFile goes out of scope on return, so no
    // handle stays open to disturb a later case.
    return file.Open(Dos(relative), 0);
  }
  DosError Create(const std::string& relative) {
    DosFile file(dos_);
    return file.Create(Dos(relative), 0);
  }
  DosError CreateNew(const std::string& relative) {
    DosFile file(dos_);
    return file.CreateNew(Dos(relative), 0);
  }

  ScratchDirectory scratch_;
  // Must stay declared before dos_, which is built from *host_: members are constructed in this
  // order and destroyed in reverse, so the host outlives the machine that uses it.
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

TEST_F(HostFaultsTest, EachOperationFailsWithItsFault) {
  struct Case {
    const char* name;
    // Part of the input, since a DOS error is read in the light of the operation that met it.
    FileOperation operation;
    std::function<DosError()> call;
    int fault;
  };
  // The cases share one tree and run in order, so each must fail without changing anything. Two
  // kCreate cases meet a taken name yet expect different faults: 58 for a new file and 75 for a
  // directory. As the operation is the same, the DOS errors themselves have to differ.
  const Case cases[] = {
      {"open a missing file", FileOperation::kOpenRead, [&] { return Open("missing.txt"); },
       kFaultFileNotFound},
      {"open in a missing directory", FileOperation::kOpenRead,
       [&] { return Open("nodir\\file.txt"); }, kFaultPathNotFound},
      {"open a directory", FileOperation::kOpenRead, [&] { return Open("empty"); },
       kFaultAccessError},
      {"create in a missing directory", FileOperation::kCreate,
       [&] { return Create("nodir\\new.txt"); }, kFaultPathNotFound},
      {"create over a read-only file", FileOperation::kCreate, [&] { return Create("locked.txt"); },
       kFaultAccessError},
      {"create over a directory", FileOperation::kCreate, [&] { return Create("empty"); },
       kFaultAccessError},
      {"create anew over a file", FileOperation::kCreate, [&] { return CreateNew("file.txt"); },
       kFaultFileExists},
      {"make a directory that exists", FileOperation::kCreate,
       [&] { return dos_.MakeDirectory(Dos("empty")); }, kFaultAccessError},
      {"make a directory in a missing one", FileOperation::kCreate,
       [&] { return dos_.MakeDirectory(Dos("nodir\\sub")); }, kFaultPathNotFound},
      {"delete a missing file", FileOperation::kDelete,
       [&] { return dos_.DeleteFile(Dos("missing.txt")); }, kFaultFileNotFound},
      {"delete a read-only file", FileOperation::kDelete,
       [&] { return dos_.DeleteFile(Dos("locked.txt")); }, kFaultAccessError},
      {"delete a directory", FileOperation::kDelete, [&] { return dos_.DeleteFile(Dos("empty")); },
       kFaultAccessError},
      {"rename a missing file", FileOperation::kRename,
       [&] { return dos_.RenameFile(Dos("missing.txt"), Dos("new.txt")); }, kFaultFileNotFound},
      {"rename into a missing directory", FileOperation::kRename,
       [&] { return dos_.RenameFile(Dos("file.txt"), Dos("nodir\\new.txt")); }, kFaultPathNotFound},
      {"rename onto a file", FileOperation::kRename,
       [&] { return dos_.RenameFile(Dos("file.txt"), Dos("locked.txt")); }, kFaultFileExists},
      {"second name onto a file", FileOperation::kRename,
       [&] { return dos_.LinkFile(Dos("file.txt"), Dos("locked.txt")); }, kFaultFileExists},
      {"replace from a missing file", FileOperation::kRename,
       [&] { return dos_.ReplaceFile(Dos("missing.txt"), Dos("file.txt")); }, kFaultFileNotFound},
      {"remove a directory that holds a file", FileOperation::kRemoveDirectory,
       [&] { return dos_.RemoveDirectory(Dos("full")); }, kFaultAccessError},
      {"remove a missing directory", FileOperation::kRemoveDirectory,
       [&] { return dos_.RemoveDirectory(Dos("missing")); }, kFaultPathNotFound},
      {"remove a file as a directory", FileOperation::kRemoveDirectory,
       [&] { return dos_.RemoveDirectory(Dos("file.txt")); }, kFaultPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DosError error = c.call();
    // Stops the whole test on an unexpected success: 0 is no valid input for FaultForDosError, and
    // the tree may have changed under the cases that follow.
    ASSERT_NE(error, kDosOk);
    EXPECT_EQ(FaultForDosError(c.operation, error), c.fault) << "DOS error " << error;
  }
  // Nothing was changed on the way.
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"empty/", "file.txt", "full/",
                                                       "full/inside.txt", "locked.txt"}));
  // The tree lists names only, so a refused create that had still emptied the file would show up
  // just here.
  EXPECT_EQ(scratch_.ReadFile("locked.txt"), "x");
}

// Uses one handle throughout, so each step also shows that the refused ones before it left the
// handle usable and its position alone.
TEST_F(HostFaultsTest, TransfersOnAnOpenFile) {
  int16_t handle = 0;
  ASSERT_EQ(dos_.OpenFile(Dos("file.txt"), 0, handle), kDosOk);
  int64_t position = 0;
  // One byte before the start of the file is no valid position; the refusal must read as an I/O
  // error, 57.
  const DosError seek = dos_.SeekFile(handle, kSeekFromStart, -1, position);
  ASSERT_NE(seek, kDosOk);
  EXPECT_EQ(FaultForDosError(FileOperation::kReadWrite, seek), kFaultDeviceIo);
  uint8_t byte = 0;
  std::size_t done = 0;
  // The handle was opened with mode 0, for reading, so the write is refused as an access error.
  const DosError write = dos_.WriteFile(handle, &byte, 1, done);
  EXPECT_EQ(FaultForDosError(FileOperation::kReadWrite, write), kFaultAccessError);
  // The file holds the single byte "x": getting it here proves that the failed seek and write did
  // not move the position.
  ASSERT_EQ(dos_.ReadFile(handle, &byte, 1, done), kDosOk);
  EXPECT_EQ(done, 1u);
  // A read at the end succeeds with 0 bytes, which is the condition that ends the loop in
  // CopyFile.
  ASSERT_EQ(dos_.ReadFile(handle, &byte, 1, done), kDosOk) << "the end is a short read";
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
  // The second close must fail, which shows that the first really gave the handle up.
  EXPECT_EQ(dos_.CloseFile(handle), kDosInvalidHandle);
}

}  // namespace
}  // namespace vantrim
