// What the POSIX host takes from the directory entries themselves: a symbolic link is an
// ordinary entry, marked as a link, whatever it leads to; a pipe is special.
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

}  // namespace
}  // namespace vantrim
