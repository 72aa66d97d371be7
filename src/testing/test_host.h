// A host for tests: the machine's own host underneath, with a clock that stands still, the
// console captured in memory, and failures injected on chosen calls (a disk that fills up, a
// path that cannot be opened or linked).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dos/host.h"

namespace vantrim::testing {

// The calls a failure can be injected into. Write, Commit and Close match the path the handle
// was opened with; the others match their path (Link, Rename and Replace either path).
enum class HostCall {
  kOpen,
  kWrite,
  kCommit,
  kClose,
  kUnlink,
  kRename,
  kReplace,
  kLink,
  kRemoveDirectory,
  kMakeDirectory,
};

class TestHost final : public Host {
 public:
  TestHost();

  // The clock: Now() gives this moment until it is set again.
  void SetNow(const LocalDateTime& moment) { now_ = moment; }
  // Everything written to the console so far.
  const std::string& console() const { return console_; }

  // `call` on a path that contains `pathPart` fails with `error` (every time).
  void FailCall(HostCall call, std::string pathPart, DosError error);
  // The disk holds `bytes` more bytes of writes; past them every write moves fewer bytes
  // than asked (none once the disk is full) and reports success, as a full disk does.
  void FillDiskAfter(std::size_t bytes) { writeBudget_ = bytes; }
  // No more injected failures, and room on the disk again.
  void ClearFailures() {
    failures_.clear();
    writeBudget_.reset();
  }

  DosError Open(const std::string& path, HostOpenMode mode, HostHandle& handle) override;
  DosError Read(HostHandle handle, uint8_t* buffer, std::size_t count, std::size_t& done) override;
  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override;
  DosError Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                int64_t& position) override;
  DosError Commit(HostHandle handle) override;
  DosError Close(HostHandle handle) override;
  DosError Stat(const std::string& path, HostEntry& entry) override;
  DosError List(const std::string& directory, std::vector<HostEntry>& entries) override;
  DosError ListTypes(const std::string& directory, std::vector<HostEntry>& entries) override;
  DosError Unlink(const std::string& path) override;
  DosError Rename(const std::string& from, const std::string& to) override;
  DosError Replace(const std::string& from, const std::string& to) override;
  DosError Link(const std::string& from, const std::string& to) override;
  DosError RemoveDirectory(const std::string& path) override;
  DosError MakeDirectory(const std::string& path) override;
  DosError CopyPermissions(const std::string& from, const std::string& to) override;
  DosError SyncDirectory(const std::string& path) override;
  bool IsCurrentDirectory(const std::string& path) override;
  bool SameEntry(const std::string& a, const std::string& b) override;
  LocalDateTime Now() override;
  void ConsoleOut(const uint8_t* bytes, std::size_t count) override;
  bool NamesAreCaseSensitive() const override;

 private:
  struct Failure {
    HostCall call;
    std::string pathPart;
    DosError error;
  };
  // The injected error for `call` on `path`, or kDosOk.
  DosError InjectedFor(HostCall call, const std::string& path) const;
  DosError InjectedFor(HostCall call, HostHandle handle) const;

  std::unique_ptr<Host> native_;
  std::optional<LocalDateTime> now_;
  std::string console_;
  std::vector<Failure> failures_;
  std::optional<std::size_t> writeBudget_;
  std::unordered_map<HostHandle, std::string> openPaths_;
};

}  // namespace vantrim::testing
