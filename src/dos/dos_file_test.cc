// SPDX-License-Identifier: GPL-2.0-or-later
// Owned handles: a DosFile or a HostDirectory closes what it holds when it goes, once, also
// after a move, and tells the result of a close where it is asked for.
#include "dos/dos_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using testing::HostCall;
using testing::ScratchDirectory;
using testing::TestHost;

class OwnedHandleTest : public ::testing::Test {
 protected:
  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }
  std::vector<std::string> Open() const { return host_.openPaths(); }

  ScratchDirectory scratch_;
  TestHost host_;
  DosMachine dos_{host_};
};

TEST_F(OwnedHandleTest, AFileIsClosedOnceByWhicheverOwnerHoldsItLast) {
  {
    DosFile file(dos_);
    ASSERT_EQ(file.CreateNew(Dos("a.txt"), 0), kDosOk);
    std::size_t done = 0;
    ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("abc"), 3, done), kDosOk);
    DosFile moved(std::move(file));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(dos_.openFileCount(), 1u);
    // Taking another file's place closes the one held before.
    DosFile other(dos_);
    ASSERT_EQ(other.Open(Dos("a.txt"), 0), kDosOk);
    EXPECT_EQ(dos_.openFileCount(), 2u);
    other = std::move(moved);
    EXPECT_EQ(dos_.openFileCount(), 1u);
    // So does opening anew; a failed open leaves nothing open.
    ASSERT_EQ(moved.Open(Dos("a.txt"), 0), kDosOk);
    ASSERT_EQ(moved.Open(Dos("a.txt"), 0), kDosOk);
    EXPECT_EQ(dos_.openFileCount(), 2u);
    EXPECT_EQ(moved.Open(Dos("missing.txt"), 0), kDosFileNotFound);
    EXPECT_FALSE(moved.isOpen());
    EXPECT_EQ(dos_.openFileCount(), 1u);
    // No file: nothing to close, nothing to read.
    EXPECT_EQ(moved.Close(), kDosOk);
    uint8_t byte = 0;
    EXPECT_EQ(moved.Read(&byte, 1, done), kDosInvalidHandle);
    // One made with no machine opens nothing.
    DosFile unbound;
    EXPECT_EQ(unbound.Open(Dos("a.txt"), 0), kDosInvalidHandle);
    EXPECT_FALSE(unbound.isOpen());
  }
  EXPECT_EQ(dos_.openFileCount(), 0u);
  EXPECT_EQ(Open(), std::vector<std::string>{});
  EXPECT_EQ(scratch_.ReadFile("a.txt"), "abc");
}

TEST_F(OwnedHandleTest, AFailedCloseIsToldAndTheFileIsClosedAllTheSame) {
  host_.FailCall(HostCall::kClose, "b.txt", kDosGeneralFailure);
  DosFile file(dos_);
  ASSERT_EQ(file.Create(Dos("b.txt"), 0), kDosOk);
  EXPECT_EQ(file.Close(), kDosGeneralFailure);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(dos_.openFileCount(), 0u);
  EXPECT_EQ(Open(), std::vector<std::string>{});
  EXPECT_EQ(file.Close(), kDosOk);
}

TEST_F(OwnedHandleTest, ADirectoryIsClosedWhenItsOwnerGoes) {
  scratch_.MakeDirectory("sub");
  const HostPath sub(scratch_.At("sub"));
  {
    HostDirectory directory(host_);
    ASSERT_EQ(directory.Open(sub), kDosOk);
    ASSERT_EQ(directory.Open(sub), kDosOk);  // the one held before is closed
    EXPECT_EQ(Open(), std::vector<std::string>{sub.text});
  }
  EXPECT_EQ(Open(), std::vector<std::string>{});
  HostDirectory directory(host_);
  EXPECT_EQ(directory.Open(HostPath(scratch_.At("missing"))), kDosPathNotFound);
  EXPECT_EQ(directory.handle(), HostHandle{0});
  EXPECT_EQ(directory.Close(), kDosOk);
}

}  // namespace
}  // namespace vantrim
