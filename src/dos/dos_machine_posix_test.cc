// SPDX-License-Identifier: GPL-2.0-or-later
// A cleanup that the rights would stop halfway deletes nothing: the modes of the directory and
// of its parent, a sticky directory, immutable files, and a name with "." or "..", on real
// directories. Run as root, the cleanups act as an ordinary user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "testing/ordinary_user.h"
#include "testing/posix_host_build.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using Kind = DosMachine::Refusal::Kind;
using vantrim::testing::AsOrdinaryUser;
using vantrim::testing::ScratchDirectory;

// Builds a small message area per case, takes one right away, and expects both the check and the
// removal to refuse with the same kind and an unchanged tree. The fixture holds the native host
// and the list of paths marked immutable. Marks must come off before a scratch directory is
// removed, so each case clears its own and the destructor clears what is left.
class WholeDirectoryRightsTest : public ::testing::Test {
 protected:
  WholeDirectoryRightsTest() : host_(MakeNativeHost()) {}
  ~WholeDirectoryRightsTest() override {
    for (const std::string& path : marked_) Chattr("-i", path);
  }

  // The area "echo/area" with two messages, in directories that the ordinary user may change.
  void MakeArea(ScratchDirectory& scratch) {
    scratch.WriteFile("echo/area/1.msg", "x");
    scratch.WriteFile("echo/area/2.msg", "x");
    // "" is the scratch directory itself. The modes are set explicitly because the umask would
    // trim those given at creation.
    for (const char* directory : {"", "/echo", "/echo/area"}) {
      ASSERT_EQ(::chmod((scratch.path() + directory).c_str(), 0777), 0);
    }
    for (const char* file : {"/echo/area/1.msg", "/echo/area/2.msg"}) {
      // Only root can give a file away; for another runner the chown is expected to fail, and the
      // files stay its own.
      ASSERT_EQ(
          ::chown((scratch.path() + file).c_str(), AsOrdinaryUser::kUser, AsOrdinaryUser::kGroup),
          ::geteuid() == 0 ? 0 : -1);
    }
  }
  // False when the command fails, for instance where chattr is absent or the file system keeps no
  // marks. The path goes between single quotes, so it must contain none.
  bool Chattr(const std::string& flags, const std::string& path) {
    const std::string command = "chattr " + flags + " '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    // Only marks that were really set are recorded. "-i" leaves the list alone, so callers may
    // loop over marked_ while clearing.
    if (flags[0] == '+') marked_.push_back(path);
    return true;
  }

  std::unique_ptr<Host> host_;
  std::vector<std::string> marked_;
};

TEST_F(WholeDirectoryRightsTest, WhatTheRunMayNotDoStopsTheCleanupBeforeItBegins) {
  struct Case {
    const char* name;
    std::function<bool(ScratchDirectory&)> prepare;  // false: cannot be made here
    Kind kind;
    const char* entry;
  };
  // Captures by value, since the returned function runs after these parameters are gone.
  const auto chmodOf = [](const char* relative, mode_t mode) {
    return
        [=](ScratchDirectory& scratch) { return ::chmod(scratch.At(relative).c_str(), mode) == 0; };
  };
  // Mode 0555 lacks write; 0666 has write but no search, and removing an entry needs both.
  const Case cases[] = {
      {"parent not writable", chmodOf("echo", 0555), Kind::kParentRights, ""},
      {"directory not writable", chmodOf("echo/area", 0555), Kind::kDirectoryRights, ""},
      {"directory not searchable", chmodOf("echo/area", 0666), Kind::kDirectoryRights, ""},
      {"sticky, with a file of another owner",
       [](ScratchDirectory& scratch) {
         // In a sticky directory a file may be removed only by its owner, the directory's owner or
         // root. The user owns 1.msg and 2.msg, so 3.msg is the one that stops the cleanup.
         scratch.WriteFile("echo/area/3.msg", "x");  // root's, where the rest is the user's
         return ::geteuid() == 0 && ::chmod(scratch.At("echo/area").c_str(), 01777) == 0;
       },
       Kind::kEntryRights, "3.msg"},
      {"an immutable file",
       [&](ScratchDirectory& scratch) {
         // 1.msg could be deleted, so a removal that checked file by file while deleting would
         // lose it and change the tree.
         return vantrim::testing::kPosixHostReadsMarks &&
                Chattr("+i", scratch.At("echo/area/2.msg"));
       },
       Kind::kEntryRights, "2.msg"},
      {"an immutable directory",
       [&](ScratchDirectory& scratch) {
         return vantrim::testing::kPosixHostReadsMarks && Chattr("+i", scratch.At("echo/area"));
       },
       Kind::kParentRights, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    MakeArea(scratch);
    if (!c.prepare(scratch)) {
      std::cout << "[ SKIPPED  ] " << c.name
                << ": needs root (marks: chattr, a file system and a host that keep them)\n";
      continue;
    }
    // Taken after the preparation, so that a file added there, such as 3.msg, counts as part of
    // the tree to keep.
    const std::vector<std::string> tree = scratch.Tree();
    DosMachine dos(*host_);
    DosMachine::Refusal refusal;
    std::size_t fileCount = 0;
    {
      // Lives only for the two calls, so the tree listing and the unmarking below do not run as
      // the ordinary user.
      AsOrdinaryUser user;
      EXPECT_EQ(dos.CheckWholeDirectory(scratch.path() + "\\echo\\area", refusal, fileCount),
                kDosAccessDenied);
      EXPECT_EQ(refusal.kind, c.kind);
      EXPECT_EQ(refusal.entry, c.entry);
      // Cleared so that the second call cannot pass on the first one's answer.
      refusal = {};
      EXPECT_EQ(dos.RemoveWholeDirectory(scratch.path() + "\\echo\\area", refusal),
                kDosAccessDenied);
      EXPECT_EQ(refusal.kind, c.kind);
    }
    EXPECT_EQ(scratch.Tree(), tree);
    for (const std::string& path : marked_) Chattr("-i", path);
    marked_.clear();
  }
}

TEST_F(WholeDirectoryRightsTest, DotsAreResolvedBeforeTheDirectoryIsEmptied) {
  ScratchDirectory scratch;
  MakeArea(scratch);
  scratch.WriteFile("other/sub/1.msg", "x");
  ASSERT_EQ(::chmod(scratch.At("other").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(scratch.At("other/sub").c_str(), 0777), 0);
  // The target is read from echo, which holds the link, so it leads to other/sub.
  ASSERT_EQ(::symlink("../other/sub", scratch.At("echo/link").c_str()), 0);
  DosMachine dos(*host_);
  DosMachine::Refusal refusal;
  // Declared last and so destroyed first, before the scratch directory is cleaned up.
  AsOrdinaryUser user;
  // Through a link, ".." leads to "other", not to "echo" as the name reads.
  EXPECT_EQ(dos.RemoveWholeDirectory(scratch.path() + "\\echo\\link\\..", refusal),
            kDosAccessDenied);
  EXPECT_EQ(refusal.kind, Kind::kPathThroughLink);
  EXPECT_TRUE(scratch.Exists("other/sub/1.msg"));
  EXPECT_EQ(dos.RemoveWholeDirectory(scratch.path() + "\\echo\\area\\.", refusal), kDosOk);
  // No link is involved here, so sub\..\sub is plainly other/sub. The open modes of both
  // directories are enough to delete its file, whoever owns it.
  EXPECT_EQ(dos.RemoveWholeDirectory(scratch.path() + "\\other\\sub\\..\\sub", refusal), kDosOk);
  EXPECT_FALSE(scratch.Exists("echo/area"));
  EXPECT_FALSE(scratch.Exists("other/sub"));
}

}  // namespace
}  // namespace vantrim
