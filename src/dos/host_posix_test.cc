// What the POSIX host takes from the directory entries themselves: a symbolic link is an
// ordinary entry, marked as a link, whatever it leads to; a pipe is special. And its calls that
// symbolic links and owners take part in, held to host.h.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/host.h"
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
  ASSERT_EQ(host->ListTypes(scratch.path(), entries), kDosOk);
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
  EXPECT_EQ(host_->OpenDirectory(At("link"), handle), kDosPathNotFound);  // a link: not followed
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(host_->OpenDirectory(At("file"), handle), kDosPathNotFound);
  EXPECT_EQ(host_->OpenDirectory(At("missing"), handle), kDosPathNotFound);
  ASSERT_EQ(host_->OpenDirectory(At("full"), handle), kDosOk);
  // The handle keeps the directory it opened when its path is given to another one.
  ASSERT_EQ(host_->Rename(At("full"), At("moved")), kDosOk);
  ASSERT_EQ(host_->MakeDirectory(At("full")), kDosOk);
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
  ASSERT_EQ(host_->OpenDirectory(At("empty"), handle), kDosOk);
  ASSERT_EQ(host_->MakeDirectory(At("empty/sub")), kDosOk);
  EXPECT_EQ(host_->UnlinkInDirectory(handle, "sub"), kDosAccessDenied);
  EXPECT_EQ(host_->CloseDirectory(handle), kDosOk);
}

TEST_F(PosixHostCallsTest, IdentifyTellsFilesApartAsSameEntryDoes) {
  ASSERT_EQ(::symlink("full", At("link").c_str()), 0);
  HostFileId full, viaLink, viaDots, file;
  ASSERT_EQ(host_->Identify(At("full"), full), kDosOk);
  ASSERT_EQ(host_->Identify(At("link"), viaLink), kDosOk);
  ASSERT_EQ(host_->Identify(At("empty/../full"), viaDots), kDosOk);
  ASSERT_EQ(host_->Identify(At("file"), file), kDosOk);
  EXPECT_EQ(full, viaLink);
  EXPECT_EQ(full, viaDots);
  EXPECT_FALSE(full == file);
  EXPECT_EQ(host_->Identify(At("missing"), file), kDosFileNotFound);
}

TEST_F(PosixHostCallsTest, ReadLinkGivesTheTextOfALinkOnly) {
  const std::string longTarget(1000, 'x');
  ASSERT_EQ(::symlink("full/inner", At("link").c_str()), 0);
  ASSERT_EQ(::symlink(longTarget.c_str(), At("long").c_str()), 0);
  std::string target = "stale";
  EXPECT_EQ(host_->ReadLink(At("link"), target), kDosOk);
  EXPECT_EQ(target, "full/inner");
  EXPECT_EQ(host_->ReadLink(At("long"), target), kDosOk);
  EXPECT_EQ(target, longTarget);
  EXPECT_EQ(host_->ReadLink(At("file"), target), kDosInvalidParameter);
  EXPECT_EQ(target, "");
  EXPECT_EQ(host_->ReadLink(At("missing"), target), kDosFileNotFound);
}

TEST_F(PosixHostCallsTest, CopyOwnerGivesTheOwnerAndGroupWhereAllowed) {
  if (::geteuid() != 0) {
    // Without root the owner cannot be given away; the group alone is tried.
    EXPECT_EQ(host_->CopyOwner(At("other"), At("file")), kDosOk);
    GTEST_SKIP() << "giving a file another owner needs root; run as root to check it";
  }
  ASSERT_EQ(::chown(At("other").c_str(), 1234, 5678), 0);
  EXPECT_EQ(host_->CopyOwner(At("other"), At("file")), kDosOk);
  struct stat info {};
  ASSERT_EQ(::stat(At("file").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(host_->CopyOwner(At("missing"), At("file")), kDosFileNotFound);
}

}  // namespace
}  // namespace vantrim
