// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's own host held to the contract in host.h, on a real scratch directory. Only
// Host calls are used, so that every host can be checked by the same cases.
#include "dos/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/host_listing_fault.h"
#include "dos/host_wrapper.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using vantrim::testing::ScratchDirectory;

// Each test runs on a new instance of this fixture, so it starts from the same scratch tree: the
// files "file" and "other", the directory "full" holding "inner", and the empty directory "empty".
// Several tests compare the whole tree or count its four top-level entries, so an entry added here
// changes what they must expect.
class HostTest : public ::testing::Test {
 protected:
  HostTest() : host_(MakeNativeHost()) {
    // The two files hold different text so that a test can tell which one survived under a name.
    // The three bytes here are also the size that DirectoryOutcomes checks.
    scratch_.WriteFile("file", "old");
    scratch_.WriteFile("other", "other");
    scratch_.WriteFile("full/inner", "x");
    scratch_.MakeDirectory("empty");
  }

  std::string At(const std::string& name) const { return scratch_.At(name); }

  // Writes `bytes` through a new handle (kCreateNew) and closes it.
  DosError WriteNew(const std::string& name, const std::string& bytes) {
    // Gives the first error met. The name must be free, since kCreateNew refuses an existing file.
    HostHandle handle = 0;
    if (DosError error = host_->Open(HostPath(At(name)), HostOpenMode::kCreateNew, handle);
        error != kDosOk) {
      return error;
    }
    std::size_t done = 0;
    DosError error =
        host_->Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
    // A host may report a full disk as success with fewer bytes moved, as the Win32 host does. A
    // short count is therefore made an error here: 4 bytes done out of 6 gives kDosWriteFault.
    if (error == kDosOk && done != bytes.size()) error = kDosWriteFault;
    // Closed even when the write failed, so that no handle stays open on the scratch file. The
    // write's error then takes precedence over the one from closing.
    const DosError closed = host_->Close(handle);
    return error != kDosOk ? error : closed;
  }

  // Declared before host_, so it is built first and destroyed last: the host is gone before its
  // scratch directory is.
  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
};

// The end of the file is told by the count alone. Six bytes read in steps of four give 4, 2 and 0,
// each with kDosOk.
TEST_F(HostTest, ReadStopsAtTheEndAndSeekMayPassIt) {
  ASSERT_EQ(WriteNew("new", "abcdef"), kDosOk);
  HostHandle handle = 0;
  ASSERT_EQ(host_->Open(HostPath(At("new")), HostOpenMode::kReadWrite, handle), kDosOk);
  uint8_t buffer[4] = {};
  // Starts at a count that no read here can give, so a host that leaves it unset fails the check.
  std::size_t done = 99;
  EXPECT_EQ(host_->Read(handle, buffer, 4, done), kDosOk);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(host_->Read(handle, buffer, 4, done), kDosOk);
  EXPECT_EQ(done, 2u);  // fewer than asked: the end
  EXPECT_EQ(host_->Read(handle, buffer, 4, done), kDosOk);
  EXPECT_EQ(done, 0u);

  int64_t position = -1;
  // One byte before the start would be a negative position, which is refused as a parameter.
  EXPECT_EQ(host_->Seek(handle, -1, HostSeekOrigin::kStart, position), kDosInvalidParameter);
  // A seek of 0 from the current position moves nothing and serves to ask where the handle stands.
  EXPECT_EQ(host_->Seek(handle, 0, HostSeekOrigin::kCurrent, position), kDosOk);
  EXPECT_EQ(position, 6);  // the failed seek left the position alone
  // Past the end: the gap reads as zero bytes.
  EXPECT_EQ(host_->Seek(handle, 2, HostSeekOrigin::kEnd, position), kDosOk);
  // The file is 6 bytes long, so 2 past its end is 8. The one byte written there makes it 9 bytes
  // long.
  EXPECT_EQ(position, 8);
  const uint8_t z = 'z';
  EXPECT_EQ(host_->Write(handle, &z, 1, done), kDosOk);
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(host_->Commit(handle), kDosOk);
  EXPECT_EQ(host_->Close(handle), kDosOk);
  // The length is given because the text holds zero bytes: built without it, the string would stop
  // after "abcdef" and leave out the gap and the "z".
  EXPECT_EQ(scratch_.ReadFile("new"), std::string("abcdef\0\0z", 9));
}

TEST_F(HostTest, AHandleServesOnlyTheDirectionItWasOpenedFor) {
  HostHandle reader = 0;
  HostHandle writer = 0;
  ASSERT_EQ(host_->Open(HostPath(At("file")), HostOpenMode::kRead, reader), kDosOk);
  ASSERT_EQ(host_->Open(HostPath(At("other")), HostOpenMode::kWrite, writer), kDosOk);
  uint8_t byte = 'x';
  std::size_t done = 0;
  // The wrong direction counts as a bad handle, not as denied access. Windows itself says access
  // denied here, and the Win32 host's Read and Write translate that.
  EXPECT_EQ(host_->Write(reader, &byte, 1, done), kDosInvalidHandle);
  EXPECT_EQ(host_->Read(writer, &byte, 1, done), kDosInvalidHandle);
  EXPECT_EQ(host_->Close(reader), kDosOk);
  EXPECT_EQ(host_->Close(writer), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("file"), "old");
}

TEST_F(HostTest, OpenOutcomes) {
  struct Case {
    const char* name;
    HostOpenMode mode;
    DosError error;
    DosError otherError;  // a second code the contract allows, or kDosOk
  };
  // No row changes the scratch tree when the host keeps the contract, so the rows do not depend on
  // their order.
  const Case cases[] = {
      {"missing", HostOpenMode::kRead, kDosFileNotFound, kDosOk},
      {"missing", HostOpenMode::kWrite, kDosFileNotFound, kDosOk},
      {"nowhere/file", HostOpenMode::kReadWrite, kDosPathNotFound, kDosFileNotFound},
      {"empty", HostOpenMode::kRead, kDosAccessDenied, kDosOk},
      {"file", HostOpenMode::kCreateNew, kDosFileExists, kDosOk},
      {"file", HostOpenMode::kRead, kDosOk, kDosOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not zero at the start, so that a failed open is seen to reset it to 0.
    HostHandle handle = 99;
    const DosError error = host_->Open(HostPath(At(c.name)), c.mode, handle);
    // The second code counts only when it is an error. Without that condition, a row whose
    // otherError is kDosOk would also accept an open that wrongly succeeded.
    EXPECT_TRUE(error == c.error || (c.otherError != kDosOk && error == c.otherError)) << error;
    if (error == kDosOk) {
      EXPECT_EQ(host_->Close(handle), kDosOk);
    } else {
      EXPECT_EQ(handle, 0);
    }
  }
  HostHandle handle = 0;
  // Closed without a write, so the empty file that follows is the work of the open alone.
  ASSERT_EQ(host_->Open(HostPath(At("file")), HostOpenMode::kCreateTruncate, handle), kDosOk);
  EXPECT_EQ(host_->Close(handle), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("file"), "");
}

// kAppend makes a missing file and writes every time at the end as it stands then, whatever
// another handle wrote meanwhile; it never writes over what is there.
TEST_F(HostTest, AppendWritesAtTheEndAsItStandsAtEachWrite) {
  HostHandle appender = 0;
  ASSERT_EQ(host_->Open(HostPath(At("log")), HostOpenMode::kAppend, appender), kDosOk);
  HostHandle other = 0;
  // kWrite does not make a missing file, so this open also shows that the append open has already
  // made "log".
  ASSERT_EQ(host_->Open(HostPath(At("log")), HostOpenMode::kWrite, other), kDosOk);
  // Uses EXPECT, so a failed write is reported and the test still goes on to close its handles.
  auto write = [&](HostHandle handle, const std::string& bytes) {
    std::size_t done = 0;
    EXPECT_EQ(
        host_->Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done),
        kDosOk);
    EXPECT_EQ(done, bytes.size());
  };
  write(appender, "one\n");
  int64_t position = 0;
  // The second handle has its own position, still 0 here. Without this seek, "two" would be
  // written over "one".
  ASSERT_EQ(host_->Seek(other, 0, HostSeekOrigin::kEnd, position), kDosOk);
  write(other, "two\n");
  // The appender's last write ended at 4, but the file is now 8 bytes long. A host that went on
  // from its own position would overwrite "two" here.
  write(appender, "three\n");
  EXPECT_EQ(host_->Close(other), kDosOk);
  EXPECT_EQ(host_->Close(appender), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("log"), "one\ntwo\nthree\n");
  // Opening an existing file for append must keep its 14 bytes; the next write goes after them.
  ASSERT_EQ(host_->Open(HostPath(At("log")), HostOpenMode::kAppend, appender), kDosOk);
  write(appender, "four\n");
  EXPECT_EQ(host_->Close(appender), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("log"), "one\ntwo\nthree\nfour\n");
  HostHandle handle = 99;
  EXPECT_EQ(host_->Open(HostPath(At("nowhere/log")), HostOpenMode::kAppend, handle),
            kDosPathNotFound);
  EXPECT_EQ(handle, 0);
}

// ChangeDirectory: relative paths then start in the new directory; one that cannot be entered
// leaves the current directory as it was.
TEST_F(HostTest, ChangeDirectoryMovesWhereRelativePathsStart) {
  // The current directory belongs to the whole process, not to the fixture, so it is kept here to
  // be put back before the test ends.
  const std::string before = host_->CurrentDirectory();
  EXPECT_NE(host_->ChangeDirectory(HostPath(At("missing"))), kDosOk);
  EXPECT_EQ(host_->ChangeDirectory(HostPath(At("file"))), kDosPathNotFound);
  EXPECT_EQ(host_->CurrentDirectory(), before);
  ASSERT_EQ(host_->ChangeDirectory(HostPath(At("full"))), kDosOk);
  HostEntry entry;
  const DosError found = host_->Stat(HostPath("inner"), entry);
  // Put back before `found` is checked, and with EXPECT around it, so that a failed lookup does
  // not leave later tests running inside this scratch directory.
  EXPECT_EQ(host_->ChangeDirectory(HostPath(before)), kDosOk);
  EXPECT_EQ(found, kDosOk);
  EXPECT_EQ(host_->CurrentDirectory(), before);
  EXPECT_NE(host_->ProcessId(), 0u);
}

// The lock is the directory's own: every path to it meets it, replacing a file in it leaves it
// held, and it stops nobody from reading or changing the directory.
TEST_F(HostTest, LockDirectoryHoldsAgainstASecondLockUntilReleased) {
  HostHandle first = 0;
  HostHandle second = 0;
  ASSERT_EQ(host_->LockDirectory(HostPath(At("full")), first), kDosOk);
  EXPECT_NE(first, 0);
  // Another spelling of the same directory. A host that compared path texts would grant this
  // second lock.
  EXPECT_EQ(host_->LockDirectory(HostPath(At("empty/../full")), second), kDosLockViolation);
  EXPECT_EQ(second, 0);
  ASSERT_EQ(WriteNew("full/new", "new"), kDosOk);
  EXPECT_EQ(host_->Replace(HostPath(At("full/new")), HostPath(At("full/inner"))), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("full/inner"), "new");
  // Asked by the same host in the same process. On Win32 the mutex alone would let its own thread
  // in again, so that host also keeps a set of the names it has locked.
  EXPECT_EQ(host_->LockDirectory(HostPath(At("full")), second), kDosLockViolation);
  // Another directory is free.
  ASSERT_EQ(host_->LockDirectory(HostPath(At("empty")), second), kDosOk);
  EXPECT_EQ(host_->UnlockDirectory(second), kDosOk);
  EXPECT_EQ(host_->UnlockDirectory(first), kDosOk);
  // Succeeds only if the release above really freed the directory.
  ASSERT_EQ(host_->LockDirectory(HostPath(At("full")), second), kDosOk);
  EXPECT_EQ(host_->UnlockDirectory(second), kDosOk);
  // Where a directory is asked for, the name is itself the path, so a plain file and a missing
  // name both give kDosPathNotFound.
  EXPECT_EQ(host_->LockDirectory(HostPath(At("file")), second), kDosPathNotFound);
  EXPECT_EQ(host_->LockDirectory(HostPath(At("missing")), second), kDosPathNotFound);
}

TEST_F(HostTest, AMissingNameTellsAMissingFileFromAMissingDirectory) {
  HostHandle handle = 0;
  EXPECT_EQ(host_->Open(HostPath(At("missing")), HostOpenMode::kRead, handle), kDosFileNotFound);
  EXPECT_EQ(host_->Open(HostPath(At("nodir/missing")), HostOpenMode::kRead, handle),
            kDosPathNotFound);
  // A plain file in the middle of a path counts as a missing directory, though the name itself
  // exists.
  EXPECT_EQ(host_->Open(HostPath(At("file/missing")), HostOpenMode::kRead, handle),
            kDosPathNotFound);
  HostEntry entry;
  EXPECT_EQ(host_->Stat(HostPath(At("nodir/missing")), entry), kDosPathNotFound);
  // Either side of a rename can lack its directory; the next call has the source side missing.
  EXPECT_EQ(host_->Rename(HostPath(At("file")), HostPath(At("nodir/new"))), kDosPathNotFound);
  EXPECT_EQ(host_->Rename(HostPath(At("nodir/file")), HostPath(At("new"))), kDosPathNotFound);
}

TEST_F(HostTest, RenameNeverReplacesAndReplaceDoes) {
  EXPECT_EQ(host_->Rename(HostPath(At("file")), HostPath(At("other"))), kDosFileExists);
  EXPECT_EQ(host_->Rename(HostPath(At("file")), HostPath(At("empty"))), kDosFileExists);
  EXPECT_EQ(host_->Rename(HostPath(At("missing")), HostPath(At("new"))), kDosFileNotFound);
  // Read after all three refused renames, to show that neither file was touched.
  EXPECT_EQ(scratch_.ReadFile("file"), "old");
  EXPECT_EQ(scratch_.ReadFile("other"), "other");

  EXPECT_EQ(host_->Rename(HostPath(At("file")), HostPath(At("renamed"))), kDosOk);
  EXPECT_EQ(host_->Rename(HostPath(At("empty")), HostPath(At("moved"))), kDosOk);
  // "renamed" holds what was "file", so "other" now reads "old" and the name "renamed" is gone.
  EXPECT_EQ(host_->Replace(HostPath(At("renamed")), HostPath(At("other"))), kDosOk);
  // A replace without a source must leave the target alone; the last check reads "other" after
  // this call.
  EXPECT_EQ(host_->Replace(HostPath(At("missing")), HostPath(At("other"))), kDosFileNotFound);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"full/", "full/inner", "moved/", "other"}));
  EXPECT_EQ(scratch_.ReadFile("other"), "old");
}

TEST_F(HostTest, LinkGivesASecondNameAndNeverTakesOne) {
  EXPECT_EQ(host_->Link(HostPath(At("file")), HostPath(At("other"))), kDosFileExists);
  EXPECT_EQ(scratch_.ReadFile("other"), "other");
  ASSERT_EQ(host_->Link(HostPath(At("file")), HostPath(At("second"))), kDosOk);
  // A host that counts names counts both; one that does not says 0 for either.
  HostEntry first;
  HostEntry second;
  ASSERT_EQ(host_->Stat(HostPath(At("file")), first), kDosOk);
  ASSERT_EQ(host_->Stat(HostPath(At("second")), second), kDosOk);
#ifdef _WIN32
  EXPECT_TRUE(first.linkCount == 2 || first.linkCount == 0) << first.linkCount;
#else
  EXPECT_EQ(first.linkCount, 2u);
#endif
  EXPECT_EQ(second.linkCount, first.linkCount);
  // Removing the first name must leave the contents reachable through the second.
  EXPECT_EQ(host_->Unlink(HostPath(At("file"))), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("second"), "old");
  ASSERT_EQ(host_->Stat(HostPath(At("second")), second), kDosOk);
  // `first` still holds the count from before the unlink: 2 halves to 1, and 0 stays 0 on a host
  // that does not count names.
  EXPECT_EQ(second.linkCount, first.linkCount / 2);
  EXPECT_TRUE(host_->SameEntry(HostPath(At("second")), HostPath(At("second"))));
  EXPECT_FALSE(host_->SameEntry(HostPath(At("second")), HostPath(At("other"))));
  // A name that cannot be looked up is no match; there is no error to return here.
  EXPECT_FALSE(host_->SameEntry(HostPath(At("second")), HostPath(At("missing"))));
}

TEST_F(HostTest, DirectoryOutcomes) {
  EXPECT_EQ(host_->Unlink(HostPath(At("empty"))), kDosAccessDenied);
  EXPECT_EQ(host_->Unlink(HostPath(At("missing"))), kDosFileNotFound);
  // A directory that still has entries is refused as access denied, and its contents stay.
  EXPECT_EQ(host_->RemoveDirectory(HostPath(At("full"))), kDosAccessDenied);
  EXPECT_EQ(host_->MakeDirectory(HostPath(At("file"))), kDosFileExists);
  EXPECT_EQ(host_->MakeDirectory(HostPath(At("empty"))), kDosFileExists);
  EXPECT_EQ(host_->MakeDirectory(HostPath(At("made"))), kDosOk);
  EXPECT_EQ(host_->RemoveDirectory(HostPath(At("empty"))), kDosOk);
  EXPECT_EQ(host_->SyncDirectory(HostPath(scratch_.path())), kDosOk);
  const DosError missing = host_->SyncDirectory(HostPath(At("missing")));
  EXPECT_TRUE(missing == kDosPathNotFound || missing == kDosFileNotFound) << missing;
  EXPECT_FALSE(host_->IsCurrentDirectory(HostPath(At("missing"))));

  // Starts with one blank entry, which a successful listing must clear. If it stayed, an empty
  // name would appear among the names compared below.
  std::vector<HostEntry> entries(1);
  EXPECT_EQ(host_->List(HostPath(At("missing")), entries), kDosPathNotFound);
  EXPECT_EQ(host_->List(HostPath(At("file")), entries), kDosPathNotFound);
  ASSERT_EQ(host_->List(HostPath(scratch_.path()), entries), kDosOk);
  std::vector<std::string> names;
  for (const HostEntry& entry : entries) {
    names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
  }
  // The host gives entries in no set order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"file", "full/", "made/", "other"}));

  HostEntry entry;
  ASSERT_EQ(host_->Stat(HostPath(At("file")), entry), kDosOk);
  EXPECT_EQ(entry.name, "file");
  EXPECT_EQ(entry.size, 3u);
  EXPECT_FALSE(entry.isDirectory || entry.isSpecial || entry.isReadOnly);
}

// The rights questions on the scratch directory, which the process made and may change
// throughout; the refusals that modes, owners and marks give are host-specific tests.
TEST_F(HostTest, RightsQuestionsAnswerForEntriesAndDirectories) {
  // These calls only ask. The tree is kept here and compared at the end to show that the questions
  // changed nothing.
  const std::vector<std::string> tree = scratch_.Tree();
  const std::pair<const char*, DosError> removals[] = {
      {"file", kDosOk},
      {"full", kDosOk},
      {"full/inner", kDosOk},
      {"missing", kDosFileNotFound},
      {"nowhere/missing", kDosPathNotFound},
  };
  for (const auto& [name, error] : removals) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host_->CheckMayRemove(HostPath(At(name))), error);
  }
  const std::pair<const char*, DosError> creations[] = {
      {"", kDosOk},  // the scratch itself
      {"empty", kDosOk},
      {"file", kDosPathNotFound},
      {"missing", kDosPathNotFound},
  };
  for (const auto& [name, error] : creations) {
    SCOPED_TRACE(name);
    // The empty name stands for the scratch directory itself, whose path is taken directly instead
    // of being joined to a name.
    const std::string path = *name == '\0' ? scratch_.path() : At(name);
    EXPECT_EQ(host_->CheckMayCreateIn(HostPath(path)), error);
  }
  // Every entry of an open directory at once; one gone meanwhile counts as removed.
  HostHandle directory = 0;
  ASSERT_EQ(host_->OpenDirectory(HostPath(scratch_.path()), directory), kDosOk);
  std::vector<HostEntry> entries;
  ASSERT_EQ(host_->ListDirectory(directory, entries), kDosOk);
  // Nothing by this name exists on the disk, so its check finds no file, and that must not stop
  // the whole answer.
  entries.push_back(HostEntry{.name = "gone"});
  // Filled beforehand to show that success clears the name of the refused entry.
  std::string refused = "stale";
  EXPECT_EQ(host_->CheckMayRemoveEach(directory, entries, refused), kDosOk);
  EXPECT_EQ(refused, "");
  EXPECT_EQ(host_->CloseDirectory(directory), kDosOk);
  EXPECT_EQ(scratch_.Tree(), tree);
}

// A read of a directory that fails, at the first entry or halfway, fails the listing: it is
// never taken for the end of the directory.
TEST_F(HostTest, AListingThatFailsHalfwayIsAFault) {
  // 0 fails the first counted read, and 3 lets three through and fails the fourth. On Win32 the
  // first entry comes from the call that opens the search and is not counted.
  for (const int reads : {0, 3}) {
    SCOPED_TRACE(reads);
    std::vector<HostEntry> entries;
    FailListingReadAfter(reads);
    EXPECT_EQ(host_->List(HostPath(scratch_.path()), entries), kDosGeneralFailure);
    // The fault is used up by the read it fails, so it is set again before each listing that
    // should fail.
    FailListingReadAfter(reads);
    EXPECT_EQ(host_->ListTypes(HostPath(scratch_.path()), entries), kDosGeneralFailure);
    HostHandle directory = 0;
    ASSERT_EQ(host_->OpenDirectory(HostPath(scratch_.path()), directory), kDosOk);
    FailListingReadAfter(reads);
    EXPECT_EQ(host_->ListDirectory(directory, entries), kDosGeneralFailure);
    EXPECT_EQ(host_->ListDirectory(directory, entries), kDosOk);  // one read failed, not the disk
    // The four top-level entries and nothing twice: whatever the failed listing had gathered is
    // not added to the new one.
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(host_->CloseDirectory(directory), kDosOk);
  }
}

// ListTypes gives List's names and types and no status, on the host itself and through the
// plain version every host inherits.
TEST_F(HostTest, ListTypesGivesNamesAndTypesOnly) {
  vantrim::testing::MakeSystemEntry(At("pipe"));
  scratch_.WriteFile(".hidden", "");
  vantrim::testing::MarkHidden(At(".hidden"));
  // Naming Host:: calls the base class's version directly instead of the one HostWrapper provides.
  // Win32Host does not override ListTypes, so on Windows both rounds of the loop run the base
  // version.
  struct PlainHost : HostWrapper {
    using HostWrapper::HostWrapper;
    DosError ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) override {
      return Host::ListTypes(directory, entries);
    }
  };
  PlainHost plain(*host_);
  for (Host* host : {static_cast<Host*>(host_.get()), static_cast<Host*>(&plain)}) {
    std::vector<HostEntry> full, typed(1);
    ASSERT_EQ(host->List(HostPath(scratch_.path()), full), kDosOk);
    ASSERT_EQ(host->ListTypes(HostPath(scratch_.path()), typed), kDosOk);
    // The two listings may come in different orders; sorted by name, they can be compared index by
    // index.
    const auto byName = [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; };
    std::sort(full.begin(), full.end(), byName);
    std::sort(typed.begin(), typed.end(), byName);
    // Stops the test on a mismatch, because the loop below uses one index for both vectors.
    ASSERT_EQ(typed.size(), full.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
      SCOPED_TRACE(full[i].name);
      EXPECT_EQ(typed[i].name, full[i].name);
      EXPECT_EQ(typed[i].isDirectory, full[i].isDirectory);
      EXPECT_EQ(typed[i].isSpecial, full[i].isSpecial);
      EXPECT_EQ(typed[i].isSymbolicLink, full[i].isSymbolicLink);
      EXPECT_EQ(typed[i].isHidden, full[i].isHidden);
      EXPECT_EQ(typed[i].isSystem, full[i].isSystem);
      // Read-only state, size and time must keep their empty values here, even for entries where
      // List reports something else.
      EXPECT_FALSE(typed[i].isReadOnly);
      EXPECT_EQ(typed[i].size, 0u);
      EXPECT_EQ(typed[i].modifiedTime, 0);
    }
    EXPECT_EQ(host->ListTypes(HostPath(At("missing")), typed), kDosPathNotFound);
    EXPECT_EQ(host->ListTypes(HostPath(At("file")), typed), kDosPathNotFound);
  }
}

}  // namespace
}  // namespace vantrim
