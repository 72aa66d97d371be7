// SPDX-License-Identifier: GPL-2.0-or-later
// The Win32 host on real files: the attributes that Windows keeps are the ones the DOS services
// see, whatever the name, the calls that must go through a read-only file do, Windows' errors
// come out as the codes of host.h for each call, and links are read as links.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "dos/windows_api_win32.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using vantrim::testing::ScratchDirectory;

// Exercises the native host, and the DOS services built on it, with real files in a scratch
// directory. The tests set up each situation through the scratch directory or direct Windows
// calls, then check the attributes, times, links and error codes that come back. The DosMachine
// works through the same host object that the tests call directly, so both layers can be compared
// on one file. Whatever a test changes outside the fixture, such as the process's working
// directory or an open Windows handle, it has to put back itself.
class Win32HostTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, not of this list: host_ has to stay
  // declared before dos_, or dos_ would be given a reference through a pointer not yet set.
  Win32HostTest() : host_(MakeNativeHost()), dos_(*host_) {}

  // Replaces the file's settable attributes as a whole; it does not add to them. A failed ASSERT
  // leaves only this helper, so the calling test is marked as failed but runs on.
  void SetAttributes(const std::string& relative, DWORD attributes) const {
    ASSERT_TRUE(::SetFileAttributesA(scratch_.At(relative).c_str(), attributes));
  }
  // Joins with a backslash to form the full name given to the DOS services; direct host calls take
  // their paths from scratch_.At instead.
  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

TEST_F(Win32HostTest, AttributesAreTheOnesWindowsKeeps) {
  struct Case {
    const char* name;
    DWORD attributes;
    uint8_t dosAttribute;
  };
  // The archive row expects 0: that bit exists on the Windows file but is not passed on. The last
  // row checks that several bits come through together.
  const Case cases[] = {
      {"plain.txt", FILE_ATTRIBUTE_NORMAL, 0},
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN, kAttrHidden},
      {"system.txt", FILE_ATTRIBUTE_SYSTEM, kAttrSystem},
      {"locked.txt", FILE_ATTRIBUTE_READONLY, kAttrReadOnly},
      {"archive.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
      {"all.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       kAttrReadOnly | kAttrHidden | kAttrSystem},
  };
  for (const Case& c : cases) {
    scratch_.WriteFile(c.name, "x");
    SetAttributes(c.name, c.attributes);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with all bits set, so that a call that reports success without storing anything fails
    // even where 0 is expected.
    uint8_t attribute = 0xFF;
    ASSERT_EQ(dos_.GetAttributes(Dos(c.name), attribute), kDosOk);
    EXPECT_EQ(attribute, c.dosAttribute);
  }
  // A search with attribute 0 finds the ordinary and the read-only files only.
  FindBlock block;
  std::string found;
  // The loop ends on any error, not just on the end of the search; a search that broke off early
  // shows up as names missing from the string compared below.
  for (DosError error = dos_.FindFirst(Dos("*.*"), 0, block); error == kDosOk;
       error = dos_.FindNext(block)) {
    // The name is read out of the raw search block as text that ends with a zero byte.
    found += reinterpret_cast<const char*>(&block.bytes[FindBlock::kNameOffset]);
    found += ' ';
  }
  // Pins the upper-case names and their sorted order too, which is not the order the files were
  // created in. The three files with a hidden or system bit must be absent.
  EXPECT_EQ(found, "ARCHIVE.TXT LOCKED.TXT PLAIN.TXT ");
}

TEST_F(Win32HostTest, CallsThatMayGoThroughAReadOnlyFileDo) {
  scratch_.WriteFile("new.txt", "new");
  scratch_.WriteFile("areas.bbs", "old");
  SetAttributes("areas.bbs", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // The new file takes the old one's attributes, then its place.
  HostHandle handle = 0;
  // CopyAccess writes to an open handle, not to a name, so the new file is opened first and keeps
  // its handle until the attributes are on it.
  ASSERT_EQ(host_->Open(HostPath(scratch_.At("new.txt")), HostOpenMode::kReadWrite, handle),
            kDosOk);
  ASSERT_EQ(host_->CopyAccess(HostPath(scratch_.At("areas.bbs")), handle), kDosOk);
  ASSERT_EQ(host_->Close(handle), kDosOk);
  // Only the two copied bits are compared, as Windows may set others, such as the archive bit, on
  // a new file.
  EXPECT_EQ(::GetFileAttributesA(scratch_.At("new.txt").c_str()) &
                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
  // By now both names carry the read-only attribute, so neither the source nor the target may stop
  // the replacement.
  ASSERT_EQ(host_->Replace(HostPath(scratch_.At("new.txt")), HostPath(scratch_.At("areas.bbs"))),
            kDosOk);
  EXPECT_EQ(scratch_.ReadFile("areas.bbs"), "new");
  // The host removes a read-only file of its own; the DOS services refuse it.
  scratch_.WriteFile("locked.txt", "x");
  SetAttributes("locked.txt", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(dos_.DeleteFile(Dos("locked.txt")), kDosAccessDenied);
  EXPECT_EQ(host_->Unlink(HostPath(scratch_.At("locked.txt"))), kDosOk);
  EXPECT_FALSE(scratch_.Exists("locked.txt"));
  // The replaced file may still be read-only, and an ordinary Windows delete refuses such a file,
  // so the attribute is cleared before the test ends.
  SetAttributes("areas.bbs", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32HostTest, TheDriveOfANameIsThatDrive) {
  scratch_.WriteFile("AREAS.BBS", "x");
  const std::string path = scratch_.path();
  // The drive-relative name below is built from the first two characters of this path, which works
  // only if they are a letter and a colon.
  ASSERT_EQ(path[1], ':') << "a scratch directory on a drive";
  // The scratch directory named from the root of its drive, and from the working directory of
  // that drive.
  uint8_t attribute = 0;
  EXPECT_EQ(dos_.GetAttributes(path + "\\AREAS.BBS", attribute), kDosOk);
  char here[MAX_PATH];
  // The working directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, here), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(path.c_str()));
  // With path "C:\scratch" this asks for "C:AREAS.BBS", without a backslash, which Windows looks
  // up in the current directory of drive C. EXPECT, not ASSERT, lets the restoring call below run
  // even when this check fails.
  EXPECT_EQ(dos_.GetAttributes(path.substr(0, 2) + "AREAS.BBS", attribute), kDosOk);
  ASSERT_TRUE(::SetCurrentDirectoryA(here));
}

// What each call gives when Windows refuses it: the table of error codes seen through every
// call that can meet each error.
TEST_F(Win32HostTest, WindowsErrorsComeOutAsTheCodesOfEachCall) {
  scratch_.WriteFile("file", "x");
  scratch_.WriteFile("held", "x");
  scratch_.WriteFile("full/inner", "x");
  scratch_.MakeDirectory("empty");
  // Another program holds "held" open and shares it with nobody.
  HANDLE held = ::CreateFileA(scratch_.At("held").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFile signals failure with INVALID_HANDLE_VALUE, not null. The share mode of 0 is what
  // makes the "held" rows below meet a sharing violation.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HostHandle reading = 0;
  // Stays open through the whole table: the Commit row needs a handle opened for reading, and the
  // stray handles further down need one that belongs to a file.
  ASSERT_EQ(host_->Open(HostPath(scratch_.At("file")), HostOpenMode::kRead, reading), kDosOk);
  HostHandle handle = 0;
  HostEntry entry;
  HostFileId id;
  std::string text;
  std::vector<HostEntry> entries;
  const std::string file = scratch_.At("file");
  const std::string missing = scratch_.At("missing");
  // Here the parent directory is absent, while in `missing` only the last name is. The table
  // relies on this difference to tell kDosPathNotFound from kDosFileNotFound.
  const std::string nowhere = scratch_.At("nowhere/missing");
  struct Case {
    const char* call;
    // Holds the call for later, so that it runs inside the loop under its own trace and not while
    // the table is being built.
    std::function<DosError()> run;
    DosError expected;
  };
  // The same absence gives different codes by call: a missing name is kDosFileNotFound for Open,
  // Stat or Unlink, but kDosPathNotFound for List, RemoveDirectory, SyncDirectory and
  // OpenDirectory, which expect a directory. The rows share names such as "new" as targets, so a
  // refused call must leave nothing behind or a later row would meet another error.
  const Case cases[] = {
      {"Open missing", [&] { return host_->Open(HostPath(missing), HostOpenMode::kRead, handle); },
       kDosFileNotFound},
      {"Open in a missing directory",
       [&] { return host_->Open(HostPath(nowhere), HostOpenMode::kCreateNew, handle); },
       kDosPathNotFound},
      {"Open taken", [&] { return host_->Open(HostPath(file), HostOpenMode::kCreateNew, handle); },
       kDosFileExists},
      {"Open a directory",
       [&] { return host_->Open(HostPath(scratch_.At("empty")), HostOpenMode::kRead, handle); },
       kDosAccessDenied},
      {"Open held",
       [&] { return host_->Open(HostPath(scratch_.At("held")), HostOpenMode::kRead, handle); },
       kDosSharingViolation},
      {"Commit a handle for reading", [&] { return host_->Commit(reading); }, kDosOk},
      {"Stat missing", [&] { return host_->Stat(HostPath(missing), entry); }, kDosFileNotFound},
      {"Stat in a missing directory", [&] { return host_->Stat(HostPath(nowhere), entry); },
       kDosPathNotFound},
      {"List missing", [&] { return host_->List(HostPath(missing), entries); }, kDosPathNotFound},
      {"List a file", [&] { return host_->List(HostPath(file), entries); }, kDosPathNotFound},
      {"Unlink missing", [&] { return host_->Unlink(HostPath(missing)); }, kDosFileNotFound},
      {"Unlink in a missing directory", [&] { return host_->Unlink(HostPath(nowhere)); },
       kDosPathNotFound},
      {"Unlink a directory", [&] { return host_->Unlink(HostPath(scratch_.At("empty"))); },
       kDosAccessDenied},
      {"Unlink held", [&] { return host_->Unlink(HostPath(scratch_.At("held"))); },
       kDosSharingViolation},
      {"Rename missing",
       [&] { return host_->Rename(HostPath(missing), HostPath(scratch_.At("new"))); },
       kDosFileNotFound},
      {"Rename onto a name",
       [&] { return host_->Rename(HostPath(file), HostPath(scratch_.At("held"))); },
       kDosFileExists},
      {"Rename held",
       [&] { return host_->Rename(HostPath(scratch_.At("held")), HostPath(scratch_.At("new"))); },
       kDosSharingViolation},
      {"Replace missing", [&] { return host_->Replace(HostPath(missing), HostPath(file)); },
       kDosFileNotFound},
      {"Replace a directory",
       [&] { return host_->Replace(HostPath(file), HostPath(scratch_.At("empty"))); },
       kDosAccessDenied},
      {"Link missing", [&] { return host_->Link(HostPath(missing), HostPath(scratch_.At("new"))); },
       kDosFileNotFound},
      {"Link onto a name",
       [&] { return host_->Link(HostPath(file), HostPath(scratch_.At("held"))); }, kDosFileExists},
      {"RemoveDirectory missing", [&] { return host_->RemoveDirectory(HostPath(missing)); },
       kDosPathNotFound},
      {"RemoveDirectory full",
       [&] { return host_->RemoveDirectory(HostPath(scratch_.At("full"))); }, kDosAccessDenied},
      {"MakeDirectory taken", [&] { return host_->MakeDirectory(HostPath(file)); }, kDosFileExists},
      {"MakeDirectory in a missing directory",
       [&] { return host_->MakeDirectory(HostPath(nowhere)); }, kDosPathNotFound},
      {"CopyAccess from missing",
       [&] {
         // Opens a handle of its own, so that the missing source is the only thing wrong with the
         // CopyAccess call.
         HostHandle opened = 0;
         if (host_->Open(HostPath(file), HostOpenMode::kRead, opened) != kDosOk) {
           // Differs from the code expected of this row, so a failed setup shows up as a mismatch
           // and not as a pass.
           return kDosGeneralFailure;
         }
         // Kept before the handle is closed, so that the result of Close cannot take its place.
         const DosError error = host_->CopyAccess(HostPath(missing), opened);
         (void)host_->Close(opened);
         return error;
       },
       kDosFileNotFound},
      {"ReadLink missing", [&] { return host_->ReadLink(HostPath(missing), text); },
       kDosFileNotFound},
      {"ReadLink a file", [&] { return host_->ReadLink(HostPath(file), text); },
       kDosInvalidParameter},
      {"SyncDirectory missing", [&] { return host_->SyncDirectory(HostPath(missing)); },
       kDosPathNotFound},
      {"Identify missing", [&] { return host_->Identify(HostPath(missing), id); },
       kDosFileNotFound},
      {"OpenDirectory missing", [&] { return host_->OpenDirectory(HostPath(missing), handle); },
       kDosPathNotFound},
      {"OpenDirectory a file", [&] { return host_->OpenDirectory(HostPath(file), handle); },
       kDosPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.run(), c.expected);
  }
  ASSERT_EQ(host_->OpenDirectory(HostPath(scratch_.At("full")), handle), kDosOk);
  // While it is open, its path keeps naming it.
  EXPECT_NE(host_->Rename(HostPath(scratch_.At("full")), HostPath(scratch_.At("moved"))), kDosOk);
  ASSERT_EQ(host_->MakeDirectory(HostPath(scratch_.At("full/sub"))), kDosOk);
  // The name is looked up inside the open directory, with no path. A subdirectory is refused just
  // as Unlink refuses one by path.
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "sub"), kDosAccessDenied);
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "missing"), kDosFileNotFound);
  EXPECT_EQ(host_->CloseDirectory(handle), kDosOk);
  // A handle that OpenDirectory did not give, or one closed already, is no directory.
  for (const HostHandle stray : {handle, reading, HostHandle{12345}}) {
    // Three kinds of stray: a directory handle just closed, a file handle still open, and a number
    // that was not handed out here.
    SCOPED_TRACE(stray);
    EXPECT_EQ(host_->ListDirectory(stray, entries), kDosInvalidHandle);
    EXPECT_EQ(host_->UnlinkInDirectory(stray, "file"), kDosInvalidHandle);
    EXPECT_EQ(host_->CloseDirectory(stray), kDosInvalidHandle);
  }
  // Succeeds only if the refused CloseDirectory above left this file handle open.
  EXPECT_EQ(host_->Close(reading), kDosOk);
  ::CloseHandle(held);
  // Nothing was changed by the calls that failed, and the one held file is whole.
  EXPECT_EQ(scratch_.ReadFile("held"), "x");
  EXPECT_EQ(scratch_.ReadFile("file"), "x");
  // "new" was the target of the refused renames and links, so its absence shows that none of them
  // took effect halfway.
  EXPECT_FALSE(scratch_.Exists("new"));
}

TEST_F(Win32HostTest, ModifiedTimesKeepTheirPartOfASecond) {
  scratch_.WriteFile("file", "x");
  HANDLE file = ::CreateFileA(scratch_.At("file").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 2026-01-01 00:00:00.1234567 UTC, in 100 ns steps since 1601.
  const uint64_t steps = (11'644'473'600ull + 1'767'225'600ull) * 10'000'000ull + 1'234'567ull;
  // FILETIME takes the low 32 bits first, then the high ones.
  FILETIME written{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &written));
  ::CloseHandle(file);
  HostEntry entry;
  ASSERT_EQ(host_->Stat(HostPath(scratch_.At("file")), entry), kDosOk);
  EXPECT_EQ(entry.modifiedTime, 1'767'225'600);
  // 1,234,567 steps of 100 ns are 123,456,700 ns; a time cut to whole seconds would give 0.
  EXPECT_EQ(entry.modifiedNanoseconds, 123'456'700);
  std::vector<HostEntry> entries;
  ASSERT_EQ(host_->List(HostPath(scratch_.path()), entries), kDosOk);
  // Exactly one entry: the listing leaves out "." and "..".
  ASSERT_EQ(entries.size(), 1u);
  // List fills in entries apart from Stat, so the fraction is checked on both ways.
  EXPECT_EQ(entries[0].modifiedNanoseconds, 123'456'700);
}

TEST_F(Win32HostTest, ANameTheCodePageCannotSpellIsNeverAFileToDelete) {
  scratch_.WriteFile("area/1.MSG", "x");
  const std::wstring wide(scratch_.path().begin(), scratch_.path().end());
  // Made with the wide call, since the narrow one would first have to convert the name to the code
  // page.
  HANDLE file = ::CreateFileW((wide + L"\\area\\\u4e2d\u6587.MSG").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  std::vector<HostEntry> entries;
  ASSERT_EQ(host_->List(HostPath(scratch_.At("area")), entries), kDosOk);
  // The odd name has to be listed as well; if it were dropped, the directory would seem to hold
  // only 1.MSG.
  ASSERT_EQ(entries.size(), 2u);
  // Each entry is one that the host can find again by its name, or one the DOS services keep
  // away from: the directory is then cleaned whole or not at all.
  for (const HostEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    HostEntry again;
    EXPECT_TRUE(entry.isSpecial ||
                host_->Stat(HostPath(scratch_.At("area/" + entry.name)), again) == kDosOk);
  }
  DosMachine::Refusal refusal;
  const DosError removed = dos_.RemoveWholeDirectory(Dos("area"), refusal);
  // Both outcomes are accepted, but not the one between: a removal that fails after 1.MSG is
  // already gone.
  EXPECT_TRUE(removed == kDosOk ? !scratch_.Exists("area") : scratch_.Exists("area/1.MSG"));
}

TEST_F(Win32HostTest, ALinkIsReadAsTheTextItHolds) {
  scratch_.WriteFile("full/inner", "x");
  // Some systems (Wine, a process without the privilege) report links made that are not there.
  const auto isLink = [&](const char* name) {
    // Windows gives the attributes of the link itself here, not those of its target, so the
    // reparse bit tells a real link from a copy or nothing.
    const DWORD attributes = ::GetFileAttributesA(scratch_.At(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  };
  if (!::CreateSymbolicLinkA(scratch_.At("link").c_str(), "full\\inner", 0) ||
      !::CreateSymbolicLinkA(scratch_.At("dirlink").c_str(), "full",
                             SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      !isLink("link") || !isLink("dirlink")) {
    GTEST_SKIP() << "this Windows makes no symbolic links for this process";
  }
  std::string target;
  EXPECT_EQ(host_->ReadLink(HostPath(scratch_.At("link")), target), kDosOk);
  // The link was made with a backslash; the host gives its text with a forward slash.
  EXPECT_EQ(target, "full/inner");
  HostEntry entry;
  ASSERT_EQ(host_->Stat(HostPath(scratch_.At("dirlink")), entry), kDosOk);
  EXPECT_TRUE(entry.isSymbolicLink);
  // Windows marks a directory link as a directory too. The host reports only the link, so that
  // code walking the tree does not step through it into another directory.
  EXPECT_FALSE(entry.isDirectory);
  HostHandle handle = 0;
  // The link is not followed: it is refused with the same code as a plain file.
  EXPECT_EQ(host_->OpenDirectory(HostPath(scratch_.At("dirlink")), handle), kDosPathNotFound);
  // Removing the link leaves what it leads to.
  EXPECT_EQ(host_->Unlink(HostPath(scratch_.At("dirlink"))), kDosOk);
  EXPECT_EQ(host_->Unlink(HostPath(scratch_.At("link"))), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("full/inner"), "x");
}

}  // namespace
}  // namespace vantrim
