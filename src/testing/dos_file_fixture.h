// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests of the file routines share: a scratch directory on the machine's own host,
// seen through a host that notes how files are opened and how many stay open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "testing/scratch_directory.h"
#include "util/text.h"

namespace vantrim::testing {

// The machine's own host, noting how files are opened and how many stay open.
class RecordingHost final : public HostWrapper {
 public:
  RecordingHost() : HostWrapper(MakeNativeHost()) {}

  std::vector<HostOpenMode> opens;
  int openCount = 0;

  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    opens.push_back(mode);
    const DosError error = target().Open(path, mode, handle);
    if (error == kDosOk) ++openCount;
    return error;
  }
  DosError Close(HostHandle handle) override {
    const DosError error = target().Close(handle);
    if (error == kDosOk) --openCount;
    return error;
  }
};

class DosFileFixture : public ::testing::Test {
 protected:
  DosFileFixture() : dos_(host_) {}

  // The DOS name of `relative` inside the scratch directory, with the NUL callers append.
  Text Name(const std::string& relative) const { return scratch_.path() + "\\" + relative + '\0'; }

  ScratchDirectory scratch_;
  RecordingHost host_;
  DosMachine dos_;
};

}  // namespace vantrim::testing
