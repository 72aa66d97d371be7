// SPDX-License-Identifier: GPL-2.0-or-later
// A run leaves no file open behind it, however it ends: each file and directory it opens is
// closed by its owner, so the DOS machine and the host hold none once Run returns, while the
// machine still stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "dos/read_only_host.h"
#include "run/run.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using testing::HostCall;
using testing::ScratchDirectory;
using testing::TestHost;

// A host that throws std::bad_alloc at the first write to a file whose path holds `pathPart`,
// as running out of memory would in the middle of writing it.
class ThrowingHost final : public HostWrapper {
 public:
  ThrowingHost(Host& target, std::string pathPart)
      : HostWrapper(target), pathPart_(std::move(pathPart)) {}

  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    const DosError error = HostWrapper::Open(path, mode, handle);
    if (error == kDosOk && !pathPart_.empty() && path.text.find(pathPart_) != std::string::npos) {
      doomed_.insert(handle);
    }
    return error;
  }
  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override {
    if (doomed_.count(handle) != 0) {
      pathPart_.clear();
      doomed_.clear();
      throw std::bad_alloc();
    }
    return HostWrapper::Write(handle, buffer, count, done);
  }

 private:
  std::string pathPart_;
  std::set<HostHandle> doomed_;
};

TEST(OpenFilesTest, NoFileStaysOpenAfterARunThatSucceedsFailsOrOnlyDescribes) {
  struct Case {
    const char* name;
    bool dryRun;
    std::function<void(TestHost&)> arrange;  // the failures the run meets
    const char* throwAtWriteTo;              // for ThrowingHost
    int status;
  };
  const auto fail = [](HostCall call, const char* pathPart, DosError error) {
    return [=](TestHost& host) { host.FailCall(call, pathPart, error); };
  };
  const std::vector<Case> cases = {
      {"a run that drops two areas", false, nullptr, "", kExitSuccess},
      {"a dry run", true, nullptr, "", kExitSuccess},
      {"a dry run that meets a fault with a directory open", true,
       fail(HostCall::kCheckMayRemove, "PASS/A/1.PKT", kDosGeneralFailure), "", kExitFailure},
      {"the disk fills up in the middle of a message", false,
       [](TestHost& host) { host.FillDiskAfter(190 * 3 + 60); }, "", kExitFailure},
      {"the close of a message fails", false, fail(HostCall::kClose, "MAIL", kDosGeneralFailure),
       "", kExitFailure},
      {"a fault while a message is open", false, nullptr, "MAIL", kExitFailure},
      {"a fault while the new areas file is written", false, nullptr, "AREAS.BBS.vantrim-new",
       kExitFailure},
      {"the areas file cannot be replaced", false,
       fail(HostCall::kReplace, "AREAS.BBS", kDosDiskFull), "", kExitFailure},
      {"a directory fails to empty part way, and the next run finishes it", false,
       [](TestHost& host) {
         host.FailCall(HostCall::kUnlink, "PASS/A/2.PKT", kDosGeneralFailure);
         DosMachine first(host);
         EXPECT_EQ(vantrim::Run(first), kExitFailure);
         EXPECT_EQ(first.openFileCount(), 0u);
         EXPECT_EQ(host.openPaths(), std::vector<std::string>{});
         host.ClearFailures();
       },
       "", kExitSuccess},
  };
  const std::filesystem::path previous = std::filesystem::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory node;
    node.WriteFile("AREAFIX.CTL",
                   "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n"
                   "PASSWORD 250/5 FIVE x\r\nPASSWORD 250/7 SEVEN x\r\n");
    node.WriteFile("AREAS.BBS", "#PASS\\A A 250/5\r\n#PASS\\B B 250/7\r\nLOCAL\r\n");
    node.WriteFile("PASS/A/1.PKT", "a");
    node.WriteFile("PASS/A/2.PKT", "a");
    node.WriteFile("PASS/B/1.PKT", "b");
    node.MakeDirectory("MAIL");
    std::filesystem::current_path(node.path());
    TestHost host;
    if (c.arrange) c.arrange(host);
    ThrowingHost throwing(host, c.throwAtWriteTo);
    ReadOnlyHost readOnly(throwing);
    readOnly.AllowAppendTo(HostPath("vantrim.log"));
    DosMachine dos(c.dryRun ? static_cast<Host&>(readOnly) : throwing);
    EXPECT_EQ(vantrim::Run(dos, RunOptions{.dryRun = c.dryRun, .logFile = "vantrim.log"}), c.status)
        << host.console();
    EXPECT_EQ(dos.openFileCount(), 0u);
    EXPECT_EQ(host.openPaths(), std::vector<std::string>{});
    // Whatever the run met, its lock is released: another run takes it at once.
    DosMachine next(host);
    EXPECT_EQ(next.LockDirectory(HostPath("")), kDosOk);
    next.UnlockDirectories();
    std::filesystem::current_path(previous);
  }
}

}  // namespace
}  // namespace vantrim
