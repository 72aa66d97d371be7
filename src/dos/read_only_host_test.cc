// SPDX-License-Identifier: GPL-2.0-or-later
// The dry run's safety net: every call that would change the disk is refused and counted,
// and nothing changes; calls that only look go through.
#include "dos/read_only_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using vantrim::testing::ScratchDirectory;

// Checks on a native host in a scratch directory that the wrapper refuses changes with one code,
// counts each refusal once and leaves the files as they were, while reads and questions about
// rights still get the host's own answers. The first test tries the changing calls one by one
// against a snapshot of the tree; the second opens the single gap, the log named by AllowAppendTo,
// and tries its edges. The handles needed by the refused calls are opened for reading first, as
// the wrapper allows no others.
TEST(ReadOnlyHostTest, RefusesEveryChangeAndLetsReadsThrough) {
  ScratchDirectory scratch;
  scratch.WriteFile("file", "old");
  scratch.WriteFile("full/inner", "x");
  scratch.MakeDirectory("empty");
  const std::vector<std::string> tree = scratch.Tree();
  ReadOnlyHost host(MakeNativeHost());
  const std::string file = scratch.At("file");

  HostHandle reading = 0;
  ASSERT_EQ(host.Open(HostPath(file), HostOpenMode::kRead, reading), kDosOk);
  uint8_t buffer[8] = {};
  std::size_t done = 0;
  EXPECT_EQ(host.Read(reading, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(done, 3u);
  HostHandle directory = 0;
  ASSERT_EQ(host.OpenDirectory(HostPath(scratch.At("full")), directory), kDosOk);

  // The calls are stored and run in this order, which matters for the first entry: its text is the
  // one firstRefused has to keep. The directory to remove is the empty one, since a full one would
  // be refused by the system anyway.
  const std::vector<std::function<DosError()>> changes = {
      [&] {
        HostHandle handle = 0;
        return host.Open(HostPath(file), HostOpenMode::kReadWrite, handle);
      },
      [&] {
        HostHandle handle = 0;
        return host.Open(HostPath(scratch.At("new")), HostOpenMode::kCreateNew, handle);
      },
      [&] {
        HostHandle handle = 0;
        return host.Open(HostPath(file), HostOpenMode::kCreateTruncate, handle);
      },
      [&] { return host.Write(reading, buffer, 1, done); },
      [&] { return host.Unlink(HostPath(file)); },
      [&] { return host.Rename(HostPath(file), HostPath(scratch.At("renamed"))); },
      [&] { return host.Replace(HostPath(file), HostPath(scratch.At("full/inner"))); },
      [&] { return host.Link(HostPath(file), HostPath(scratch.At("linked"))); },
      [&] { return host.RemoveDirectory(HostPath(scratch.At("empty"))); },
      [&] { return host.MakeDirectory(HostPath(scratch.At("made"))); },
      [&] { return host.CopyAccess(HostPath(file), reading); },
      [&] { return host.UnlinkInDirectory(directory, "inner"); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(changes[i](), kDosWriteProtected);
  }
  // Twelve calls, twelve refusals: the opens and the read made before them have not been counted.
  EXPECT_EQ(host.refusedCount(), changes.size());
  EXPECT_EQ(host.firstRefused(), "Open for writing " + file);
  // The rights questions go through, so that a dry run is told what the run would meet.
  EXPECT_EQ(host.CheckMayRemove(HostPath(file)), kDosOk);
  EXPECT_EQ(host.CheckMayCreateIn(HostPath(scratch.At("empty"))), kDosOk);
  // The wrapped host's own code, not kDosWriteProtected, which shows that the question really
  // reached it.
  EXPECT_EQ(host.CheckMayCreateIn(HostPath(scratch.At("missing"))), kDosPathNotFound);
  EXPECT_EQ(host.refusedCount(), changes.size());
  EXPECT_EQ(host.CloseDirectory(directory), kDosOk);
  EXPECT_EQ(host.Close(reading), kDosOk);
  EXPECT_EQ(scratch.Tree(), tree);
  // The contents are compared as well as the tree, for an open that truncates would keep the name.
  EXPECT_EQ(scratch.ReadFile("file"), "old");
}

// The log is let through by its name alone: appended to, where every other name to append to
// is refused and a handle to read stays unwritable.
TEST(ReadOnlyHostTest, LetsOnlyTheNamedLogBeAppendedTo) {
  ScratchDirectory scratch;
  scratch.WriteFile("file", "old");
  ReadOnlyHost host(MakeNativeHost());
  const HostPath log(scratch.At("vantrim.log"));
  host.AllowAppendTo(log);
  const uint8_t line[] = {'l', '\n'};
  std::size_t done = 0;
  HostHandle appending = 0;
  // The log does not exist yet, so opening it to append also has to create it.
  ASSERT_EQ(host.Open(log, HostOpenMode::kAppend, appending), kDosOk);
  EXPECT_EQ(host.Write(appending, line, sizeof line, done), kDosOk);
  EXPECT_EQ(host.Close(appending), kDosOk);
  EXPECT_EQ(scratch.ReadFile("vantrim.log"), "l\n");

  HostHandle other = 0;
  EXPECT_EQ(host.Open(HostPath(scratch.At("file")), HostOpenMode::kAppend, other),
            kDosWriteProtected);
  // The right name is not enough: the mode has to be append as well, or the log could be emptied.
  EXPECT_EQ(host.Open(log, HostOpenMode::kCreateTruncate, other), kDosWriteProtected);
  HostHandle reading = 0;
  ASSERT_EQ(host.Open(HostPath(scratch.At("file")), HostOpenMode::kRead, reading), kDosOk);
  EXPECT_EQ(host.Write(reading, line, sizeof line, done), kDosWriteProtected);
  EXPECT_EQ(host.Close(reading), kDosOk);
  // The three are the append to another file, the truncating open of the log and the write on a
  // handle for reading.
  EXPECT_EQ(host.refusedCount(), 3u);
  EXPECT_EQ(scratch.ReadFile("file"), "old");
  EXPECT_EQ(scratch.ReadFile("vantrim.log"), "l\n");
}

}  // namespace
}  // namespace vantrim
