// SPDX-License-Identifier: GPL-2.0-or-later
// What the POSIX host takes from the directory entries themselves: a symbolic link is an
// ordinary entry, marked as a link, whatever it leads to; a pipe is special. And its calls that
// symbolic links and owners take part in, held to host.h.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/host.h"
#include "testing/ordinary_user.h"
#include "testing/posix_host_build.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

TEST(PosixHostTest, ListTypesTakesLinksAndPipesFromTheDirectory) {
  vantrim::testing::ScratchDirectory scratch;
  scratch.MakeDirectory("sub");
  ASSERT_EQ(::symlink("sub", scratch.At("link").c_str()), 0);
  ASSERT_EQ(::symlink("missing", scratch.At("dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(scratch.At("pipe").c_str(), 0666), 0);
  std::unique_ptr<Host> host = MakeNativeHost();
  std::vector<HostEntry> entries;
  ASSERT_EQ(host->ListTypes(HostPath(scratch.path()), entries), kDosOk);
  ASSERT_EQ(entries.size(), 4u);
  for (const HostEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const bool isLink = entry.name == "link" || entry.name == "dangling";
    EXPECT_EQ(entry.isSymbolicLink, isLink);
    EXPECT_EQ(entry.isDirectory, entry.name == "sub");
    EXPECT_EQ(entry.isSpecial, entry.name == "pipe");
  }
}

using vantrim::testing::ScratchDirectory;

class PosixHostCallsTest : public ::testing::Test {
 protected:
  PosixHostCallsTest() : host_(MakeNativeHost()) {
    scratch_.WriteFile("file", "old");
    scratch_.WriteFile("other", "other");
    scratch_.WriteFile("full/inner", "x");
    scratch_.MakeDirectory("empty");
  }

  std::string At(const std::string& name) const { return scratch_.At(name); }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
};

TEST_F(PosixHostCallsTest, AnOpenDirectoryIsListedAndEmptiedThroughItsHandle) {
  ASSERT_EQ(::symlink("full", At("link").c_str()), 0);
  HostHandle handle = 0;
  EXPECT_EQ(host_->OpenDirectory(HostPath(At("link")), handle),
            kDosPathNotFound);  // a link: not followed
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(host_->OpenDirectory(HostPath(At("file")), handle), kDosPathNotFound);
  EXPECT_EQ(host_->OpenDirectory(HostPath(At("missing")), handle), kDosPathNotFound);
  ASSERT_EQ(host_->OpenDirectory(HostPath(At("full")), handle), kDosOk);
  // The handle keeps the directory it opened when its path is given to another one.
  ASSERT_EQ(host_->Rename(HostPath(At("full")), HostPath(At("moved"))), kDosOk);
  ASSERT_EQ(host_->MakeDirectory(HostPath(At("full"))), kDosOk);
  scratch_.WriteFile("full/decoy", "x");
  std::vector<HostEntry> entries;
  ASSERT_EQ(host_->ListDirectory(handle, entries), kDosOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "inner");
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "inner"), kDosOk);
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "inner"), kDosFileNotFound);
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "../file"), kDosInvalidParameter);
  EXPECT_EQ(host_->ListDirectory(handle, entries), kDosOk);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(host_->CloseDirectory(handle), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("full/decoy"), "x");
  EXPECT_EQ(scratch_.ReadFile("file"), "old");
  ASSERT_EQ(host_->OpenDirectory(HostPath(At("empty")), handle), kDosOk);
  ASSERT_EQ(host_->MakeDirectory(HostPath(At("empty/sub"))), kDosOk);
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "sub"), kDosAccessDenied);
  EXPECT_EQ(host_->CloseDirectory(handle), kDosOk);
}

TEST_F(PosixHostCallsTest, IdentifyTellsFilesApartAsSameEntryDoes) {
  ASSERT_EQ(::symlink("full", At("link").c_str()), 0);
  HostFileId full, viaLink, viaDots, file;
  ASSERT_EQ(host_->Identify(HostPath(At("full")), full), kDosOk);
  ASSERT_EQ(host_->Identify(HostPath(At("link")), viaLink), kDosOk);
  ASSERT_EQ(host_->Identify(HostPath(At("empty/../full")), viaDots), kDosOk);
  ASSERT_EQ(host_->Identify(HostPath(At("file")), file), kDosOk);
  EXPECT_EQ(full, viaLink);
  EXPECT_EQ(full, viaDots);
  EXPECT_FALSE(full == file);
  EXPECT_EQ(host_->Identify(HostPath(At("missing")), file), kDosFileNotFound);
}

TEST_F(PosixHostCallsTest, ReadLinkGivesTheTextOfALinkOnly) {
  const std::string longTarget(1000, 'x');
  ASSERT_EQ(::symlink("full/inner", At("link").c_str()), 0);
  ASSERT_EQ(::symlink(longTarget.c_str(), At("long").c_str()), 0);
  std::string target = "stale";
  EXPECT_EQ(host_->ReadLink(HostPath(At("link")), target), kDosOk);
  EXPECT_EQ(target, "full/inner");
  EXPECT_EQ(host_->ReadLink(HostPath(At("long")), target), kDosOk);
  EXPECT_EQ(target, longTarget);
  EXPECT_EQ(host_->ReadLink(HostPath(At("file")), target), kDosInvalidParameter);
  EXPECT_EQ(target, "");
  EXPECT_EQ(host_->ReadLink(HostPath(At("missing")), target), kDosFileNotFound);
}

// The access of a file goes onto the open file itself: a name swapped for a link meanwhile
// leads it nowhere else.
TEST_F(PosixHostCallsTest, CopyAccessSetsTheOpenFileWhateverItsNameNowLeadsTo) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(At("other").c_str(), 1234, 5678), 0);
  }
  ASSERT_EQ(::chmod(At("other").c_str(), 04640), 0);
  ASSERT_EQ(::chmod(At("full/inner").c_str(), 0600), 0);
  HostHandle handle = 0;
  ASSERT_EQ(host_->Open(HostPath(At("new")), HostOpenMode::kCreateNew, handle), kDosOk);
  // The name of the open file now leads to another file.
  ASSERT_EQ(::unlink(At("new").c_str()), 0);
  ASSERT_EQ(::symlink("full/inner", At("new").c_str()), 0);
  EXPECT_EQ(host_->CopyAccess(HostPath(At("other")), handle), kDosOk);
  struct stat info {};
  ASSERT_EQ(::fstat(static_cast<int>(handle), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // never a set-user bit
  if (root) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
  struct stat inner {};
  ASSERT_EQ(::stat(At("full/inner").c_str(), &inner), 0);
  EXPECT_EQ(inner.st_mode & 07777, 0600u);
  EXPECT_EQ(inner.st_uid, ::geteuid());
  EXPECT_EQ(host_->CopyAccess(HostPath(At("missing")), handle), kDosFileNotFound);
  EXPECT_EQ(host_->Close(handle), kDosOk);
}

// The user a process becomes is for good: in a child, so that the tests stay root. A link
// counts as its maker's, and root's file in a user's directory as that user's.
TEST_F(PosixHostCallsTest, BecomeOwnerOfMakesRootTheOwnerForGood) {
  EXPECT_EQ(host_->BecomeOwnerOf(HostPath(At("missing"))), kDosFileNotFound);
  // Root's own file leaves the process as it is, root or not.
  EXPECT_EQ(host_->BecomeOwnerOf(HostPath(At("file"))), kDosOk);
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root; run as root to check it";
  EXPECT_EQ(::geteuid(), 0u);
  const uid_t user = testing::AsOrdinaryUser::kUser;
  const gid_t group = testing::AsOrdinaryUser::kGroup;
  ASSERT_EQ(::chown(At("other").c_str(), user, group), 0);
  ASSERT_EQ(::symlink("file", At("link").c_str()), 0);
  ASSERT_EQ(::lchown(At("link").c_str(), user, group), 0);
  scratch_.WriteFile("users/roots", "x");
  ASSERT_EQ(::chown(At("users").c_str(), user, group), 0);
  for (const char* name : {"other", "link", "users/roots"}) {
    SCOPED_TRACE(name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failed = 0;
      if (host_->BecomeOwnerOf(HostPath(At(name))) != kDosOk) failed |= 1;
      uid_t ids[3] = {};
      gid_t groupIds[3] = {};
      if (::getresuid(&ids[0], &ids[1], &ids[2]) != 0 || ids[0] != user || ids[1] != user ||
          ids[2] != user) {
        failed |= 2;
      }
      if (::getresgid(&groupIds[0], &groupIds[1], &groupIds[2]) != 0 || groupIds[0] != group ||
          groupIds[1] != group || groupIds[2] != group) {
        failed |= 4;
      }
      gid_t groups[64] = {};
      const int count = ::getgroups(64, groups);
      if (count < 1 || std::find(groups, groups + count, gid_t{0}) != groups + count) failed |= 8;
      if (::setuid(0) == 0 || ::seteuid(0) == 0 || ::setgid(0) == 0) failed |= 16;
      ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// The rights to remove and to create, for a process that the modes bind: as root the test acts
// as an ordinary user for the questions.
class PosixHostRightsTest : public ::testing::Test {
 protected:
  PosixHostRightsTest() : host_(MakeNativeHost()) {}
  ~PosixHostRightsTest() override {
    for (const std::string& path : marked_) Chattr("-ia", path);
  }

  std::string At(const std::string& name) const { return scratch_.At(name); }
  // CheckMayRemoveEach for the entries of `directory` in byte order: the code, and the name of
  // the entry refused ("" for none).
  std::pair<DosError, std::string> MayRemoveEach(const std::string& directory) {
    HostHandle handle = 0;
    if (host_->OpenDirectory(HostPath(At(directory)), handle) != kDosOk)
      return {kDosPathNotFound, ""};
    std::vector<HostEntry> entries;
    (void)host_->ListDirectory(handle, entries);
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    std::string refused;
    const DosError error = host_->CheckMayRemoveEach(handle, entries, refused);
    (void)host_->CloseDirectory(handle);
    return {error, refused};
  }
  // A directory with one file "file", and the mode `mode`.
  void MakeDirectory(const std::string& name, mode_t mode) {
    scratch_.WriteFile(name + "/file", "x");
    ASSERT_EQ(::chmod(At(name).c_str(), mode), 0);
  }
  // Runs chattr(1) with `flags` on `path`; false where the tool, the process or the file
  // system cannot set them.
  bool Chattr(const std::string& flags, const std::string& path) {
    const std::string command = "chattr " + flags + " '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    if (flags[0] == '+') marked_.push_back(path);
    return true;
  }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  std::vector<std::string> marked_;  // what loses its marks again before the scratch goes
};

TEST_F(PosixHostRightsTest, TheDirectorysModeDecides) {
  MakeDirectory("open", 0777);
  MakeDirectory("closed", 0555);
  MakeDirectory("unsearchable", 0666);
  scratch_.WriteFile("open/sub/file", "x");
  vantrim::testing::AsOrdinaryUser user;
  const std::pair<const char*, DosError> removals[] = {
      {"open/file", kDosOk},
      {"open/sub", kDosOk},  // a directory goes by its parent's rights as well
      {"open/missing", kDosFileNotFound},
      {"nowhere/file", kDosPathNotFound},
      {"closed/file", kDosAccessDenied},
      {"unsearchable/file", kDosAccessDenied},
      {"open/.", kDosAccessDenied},  // no name to remove
  };
  for (const auto& [path, error] : removals) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host_->CheckMayRemove(HostPath(At(path))), error);
  }
  const std::pair<const char*, DosError> creations[] = {
      {"open", kDosOk},
      {"open/.", kDosOk},
      {"closed", kDosAccessDenied},
      {"unsearchable", kDosAccessDenied},
      {"open/file", kDosPathNotFound},
      {"nowhere", kDosPathNotFound},
  };
  for (const auto& [path, error] : creations) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host_->CheckMayCreateIn(HostPath(At(path))), error);
  }
}

TEST_F(PosixHostRightsTest, AStickyDirectoryLeavesEachEntryToItsOwners) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "entries of another owner need root to make; run as root to check them";
  }
  MakeDirectory("sticky", 01777);
  scratch_.WriteFile("sticky/mine", "x");
  scratch_.WriteFile("sticky/sub/file", "x");
  ASSERT_EQ(::chown(At("sticky/mine").c_str(), vantrim::testing::AsOrdinaryUser::kUser,
                    vantrim::testing::AsOrdinaryUser::kGroup),
            0);
  // Root may act as any owner.
  EXPECT_EQ(host_->CheckMayRemove(HostPath(At("sticky/file"))), kDosOk);
  vantrim::testing::AsOrdinaryUser user;
  EXPECT_EQ(host_->CheckMayRemove(HostPath(At("sticky/file"))), kDosAccessDenied);
  EXPECT_EQ(host_->CheckMayRemove(HostPath(At("sticky/sub"))), kDosAccessDenied);
  EXPECT_EQ(host_->CheckMayRemove(HostPath(At("sticky/mine"))), kDosOk);
  EXPECT_EQ(host_->CheckMayCreateIn(HostPath(At("sticky"))), kDosOk);
  EXPECT_EQ(MayRemoveEach("sticky"), std::make_pair(kDosAccessDenied, std::string("file")));
}

TEST_F(PosixHostRightsTest, ImmutableAndAppendOnlyMarksStopEveryone) {
  if (!vantrim::testing::kPosixHostReadsMarks) {
    GTEST_SKIP() << "this build's host reads no immutable or append-only marks";
  }
  MakeDirectory("marked", 0777);
  scratch_.WriteFile("marked/immutable", "x");
  scratch_.WriteFile("marked/append", "x");
  MakeDirectory("frozen", 0777);
  MakeDirectory("growing", 0777);
  if (!Chattr("+i", At("marked/immutable"))) {
    GTEST_SKIP() << "chattr cannot mark files here (needs root and a file system that keeps "
                    "the marks)";
  }
  ASSERT_TRUE(Chattr("+a", At("marked/append")));
  ASSERT_TRUE(Chattr("+i", At("frozen")));
  ASSERT_TRUE(Chattr("+a", At("growing")));
  const std::pair<const char*, DosError> removals[] = {
      {"marked/file", kDosOk},
      {"marked/immutable", kDosAccessDenied},
      {"marked/append", kDosAccessDenied},
      {"frozen/file", kDosAccessDenied},
      {"growing/file", kDosAccessDenied},
      {"frozen", kDosAccessDenied},
  };
  // The marks hold for root too.
  for (const auto& [path, error] : removals) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host_->CheckMayRemove(HostPath(At(path))), error);
  }
  EXPECT_EQ(host_->CheckMayCreateIn(HostPath(At("marked"))), kDosOk);
  EXPECT_EQ(host_->CheckMayCreateIn(HostPath(At("frozen"))), kDosAccessDenied);
  EXPECT_EQ(host_->CheckMayCreateIn(HostPath(At("growing"))), kDosAccessDenied);
  // The same for all the entries of a directory at once: the first refused in the order given.
  const std::pair<const char*, std::pair<DosError, std::string>> each[] = {
      {"marked", {kDosAccessDenied, "append"}},
      {"frozen", {kDosAccessDenied, "file"}},
      {"growing", {kDosAccessDenied, "file"}},
  };
  for (const auto& [directory, answer] : each) {
    SCOPED_TRACE(directory);
    EXPECT_EQ(MayRemoveEach(directory), answer);
  }
}

}  // namespace
}  // namespace vantrim
