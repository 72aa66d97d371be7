// SPDX-License-Identifier: GPL-2.0-or-later
// A host for tests: the machine's own host underneath, with a clock that stands still, the
// console captured in memory, failures injected on chosen calls (a disk that fills up, a path
// that cannot be opened or linked), and a record of what was brought onto the disk: the files
// written since their last Commit and the directories whose names changed since their last
// SyncDirectory, which a power cut could lose.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dos/host_wrapper.h"

namespace vantrim::testing {

// The calls a failure can be injected into. Write, Commit and Close match the path the handle
// was opened with; the others match their path (Link, Rename and Replace either path; Lock the
// directory's path, "." for the current directory).
enum class HostCall {
  kOpen,
  kWrite,
  kCommit,
  kLock,
  kClose,
  kList,
  kUnlink,
  kRename,
  kReplace,
  kLink,
  kRemoveDirectory,
  kMakeDirectory,
  kCheckMayRemove,  // a refusal that the real entry would not give
  kCheckMayCreateIn,
  kBecomeOwnerOf,
  kStat,
  kIdentify,
  kOpenDirectory,
  kSyncDirectory,  // the directory's path, "." for the current directory
};

// What was not yet on the disk when a Replace put `from` in the place of `to`.
struct ReplaceRecord {
  std::string from;
  std::string to;
  std::set<std::string> unsyncedFiles;
  std::set<std::string> unsyncedDirectories;
};

class TestHost final : public HostWrapper {
 public:
  TestHost();

  // The clock: Now() gives this moment until it is set again.
  void SetNow(const LocalDateTime& moment) { now_ = moment; }
  // Everything written to the console so far.
  const std::string& console() const { return console_; }
  // Everything written to standard error so far.
  const std::string& errors() const { return errors_; }
  // Whether standard output and standard error are one file (false unless set): then what
  // goes to standard error goes to console() too, in the order written.
  void ShareStandardStreams(bool shared) { streamsShared_ = shared; }
  bool StandardStreamsShareFile() override { return streamsShared_; }

  // `call` on a path that contains `pathPart` fails with `error`: every time once the first
  // `passes` such calls went through.
  void FailCall(HostCall call, std::string pathPart, DosError error, int passes = 0);
  // The same, but only the one call after the first `passes`; the later ones go through.
  void FailCallOnce(HostCall call, std::string pathPart, DosError error, int passes = 0);
  // The disk holds `bytes` more bytes of writes; past them every write moves fewer bytes
  // than asked (none once the disk is full) and reports success, as a full disk does.
  void FillDiskAfter(std::size_t bytes) { writeBudget_ = bytes; }
  // Identify reports the path `path` (as the host is given it, exactly) on the volume `volume`,
  // as if another file system were mounted there.
  void SetVolume(std::string path, uint64_t volume) { volumes_[std::move(path)] = volume; }
  // From now on Identify gives every file and directory this birth time, as if each had been
  // made anew on its number.
  void SetBirthTime(int64_t seconds) { birthTime_ = seconds; }
  // No more injected failures, and room on the disk again.
  void ClearFailures() {
    failures_.clear();
    writeBudget_.reset();
  }

  // Host paths of the files written since their last Commit (a rename or replace carries the
  // mark to the new name), and of the directories where a name was made, renamed or removed
  // since their last SyncDirectory ("." for the current directory).
  const std::set<std::string>& unsyncedFiles() const { return unsyncedFiles_; }
  const std::set<std::string>& unsyncedDirectories() const { return unsyncedDirectories_; }
  // Every successful Replace so far, with what was unsynced just before it.
  const std::vector<ReplaceRecord>& replaces() const { return replaces_; }
  // The paths that BecomeOwnerOf was asked for, in order.
  const std::vector<std::string>& ownersBecome() const { return ownersBecome_; }
  // Host paths of the files and directories open by handle now (Open, OpenDirectory; a lock
  // is neither), in byte order.
  std::vector<std::string> openPaths() const;

  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override;
  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override;
  DosError Commit(HostHandle handle) override;
  DosError LockDirectory(const HostPath& path, HostHandle& handle) override;
  DosError Close(HostHandle handle) override;
  DosError List(const HostPath& directory, std::vector<HostEntry>& entries) override;
  DosError ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) override;
  DosError Unlink(const HostPath& path) override;
  DosError Rename(const HostPath& from, const HostPath& to) override;
  DosError Replace(const HostPath& from, const HostPath& to) override;
  DosError Link(const HostPath& from, const HostPath& to) override;
  DosError RemoveDirectory(const HostPath& path) override;
  DosError MakeDirectory(const HostPath& path) override;
  DosError SyncDirectory(const HostPath& path) override;
  DosError Stat(const HostPath& path, HostEntry& entry) override;
  DosError Identify(const HostPath& path, HostFileId& id) override;
  DosError CheckMayRemove(const HostPath& path) override;
  DosError CheckMayCreateIn(const HostPath& directory) override;
  // A refusal injected for CheckMayRemove counts for the entry of an open directory too.
  DosError CheckMayRemoveEach(HostHandle directory, const std::vector<HostEntry>& entries,
                              std::string& refused) override;
  // A delete in an open directory counts, and fails, as an Unlink of its whole path.
  DosError OpenDirectory(const HostPath& path, HostHandle& handle) override;
  DosError UnlinkInDirectory(HostHandle directory, const std::string& name) override;
  DosError CloseDirectory(HostHandle directory) override;
  // Notes the path and gives an injected failure, else the error of looking the entry up, else
  // kDosOk; never changes the process, so that a test run as root stays root.
  DosError BecomeOwnerOf(const HostPath& path) override;
  LocalDateTime Now() override;
  void ConsoleOut(const uint8_t* bytes, std::size_t count) override;
  void ErrorOut(const uint8_t* bytes, std::size_t count) override;
  // For an injected failure, the plain words for its code; else the host's own.
  std::string FailureReason(DosError error) override;

 private:
  struct Failure {
    HostCall call;
    std::string pathPart;
    DosError error;
    mutable int passes;  // how many matching calls still go through
    // How many matching calls fail once the passes are used up; -1 for every one.
    mutable int failures = -1;
  };
  // The injected error for `call` on `path`, or kDosOk.
  DosError InjectedFor(HostCall call, const std::string& path) const;
  DosError InjectedFor(HostCall call, HostHandle handle) const;
  DosError InjectedFor(HostCall call, const std::string& from, const std::string& to) const;
  // Marks the directory that holds `path` as changed.
  void NameChanged(const std::string& path);
  // Carries the unsynced mark of `from` over to `to`.
  void MoveUnsyncedMark(const std::string& from, const std::string& to, bool keepFrom);

  std::optional<LocalDateTime> now_;
  std::string console_;
  std::string errors_;
  bool streamsShared_ = false;
  std::vector<Failure> failures_;
  mutable DosError lastInjected_ = kDosOk;  // the code of the last failure injected
  std::optional<std::size_t> writeBudget_;
  std::optional<int64_t> birthTime_;
  std::unordered_map<HostHandle, std::string> openPaths_;
  std::unordered_map<HostHandle, std::string> openDirectories_;
  std::set<std::string> unsyncedFiles_;
  std::set<std::string> unsyncedDirectories_;
  std::vector<ReplaceRecord> replaces_;
  std::vector<std::string> ownersBecome_;
  std::unordered_map<std::string, uint64_t> volumes_;
};

}  // namespace vantrim::testing
