// SPDX-License-Identifier: GPL-2.0-or-later
#include "testing/test_host.h"

#include <algorithm>
#include <utility>

namespace vantrim::testing {
namespace {

// The directory that holds `path`, "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  // A path right under the root keeps "/" rather than an empty name: "echo/1.MSG" gives "echo",
  // "/1.MSG" gives "/", and "1.MSG" gives ".".
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An empty path stands for the current directory. Spelled "." it equals what DirectoryOf gives for
// a bare name, so both lead to the same entry in the set of unsynced directories.
std::string DirectoryPath(const std::string& path) { return path.empty() ? "." : path; }

}  // namespace

TestHost::TestHost() : HostWrapper(MakeNativeHost()) {}

// Leaves `failures` at its default of -1, so the entry keeps failing until ClearFailures. An empty
// `pathPart` is found in every path and so matches each call of that kind that has a path.
void TestHost::FailCall(HostCall call, std::string pathPart, DosError error, int passes) {
  failures_.push_back(Failure{call, std::move(pathPart), error, passes});
}

// The final 1 is the count of failures left. With `passes` 2 the first two matching calls go
// through, the third fails, and later ones pass the used-up entry by.
void TestHost::FailCallOnce(HostCall call, std::string pathPart, DosError error, int passes) {
  failures_.push_back(Failure{call, std::move(pathPart), error, passes, 1});
}

// Walks the entries in the order they were added and gives the error of the first one that is due.
// The counters are mutable because asking uses them up: call this once per host call, before the
// host is reached, or passes are spent too early.
DosError TestHost::InjectedFor(HostCall call, const std::string& path) const {
  for (const Failure& failure : failures_) {
    if (failure.call == call && path.find(failure.pathPart) != std::string::npos) {
      if (failure.passes > 0) {
        --failure.passes;
        // Goes on instead of returning, since a later entry may match the same call and be due
        // already.
        continue;
      }
      if (failure.failures == 0) continue;
      // A count of -1 is left alone and so never runs out; only a positive one goes down towards
      // 0, where the line above skips the entry.
      if (failure.failures > 0) --failure.failures;
      // Kept for FailureReason, which has only a code to go by.
      lastInjected_ = failure.error;
      return failure.error;
    }
  }
  return kDosOk;
}

// Turns the handle back into the path given to Open. A handle that Open did not record, such as
// one from LockDirectory, has no path to match and gets no injected failure.
DosError TestHost::InjectedFor(HostCall call, HostHandle handle) const {
  auto it = openPaths_.find(handle);
  return it == openPaths_.end() ? kDosOk : InjectedFor(call, it->second);
}

DosError TestHost::InjectedFor(HostCall call, const std::string& from,
                               const std::string& to) const {
  // `from` is asked first; if it fails, `to` is not looked up and entries matching only `to` keep
  // their passes.
  const DosError error = InjectedFor(call, from);
  return error != kDosOk ? error : InjectedFor(call, to);
}

void TestHost::NameChanged(const std::string& path) {
  unsyncedDirectories_.insert(DirectoryOf(path));
}

void TestHost::MoveUnsyncedMark(const std::string& from, const std::string& to, bool keepFrom) {
  // With no mark on `from` there is nothing to carry, and a mark that `to` already has stays.
  if (unsyncedFiles_.count(from) == 0) return;
  unsyncedFiles_.insert(to);
  if (!keepFrom) unsyncedFiles_.erase(from);
}

DosError TestHost::Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) {
  if (DosError error = InjectedFor(HostCall::kOpen, path.text); error != kDosOk) {
    handle = 0;
    return error;
  }
  DosError error = target().Open(path, mode, handle);
  if (error != kDosOk) return error;
  // Write, Commit and Close get only a handle, so the path is kept here for matching failures and
  // for the unsynced marks.
  openPaths_[handle] = path.text;
  // These modes can put a new name into the directory. The mark is set even if kCreateTruncate
  // found the file there already, as the result does not tell the two apart.
  if (mode == HostOpenMode::kCreateTruncate || mode == HostOpenMode::kCreateNew) {
    NameChanged(path.text);
  }
  return error;
}

// The maps have no fixed order, so the sort is what makes the result comparable in a test. A path
// open twice is listed twice.
std::vector<std::string> TestHost::openPaths() const {
  std::vector<std::string> paths;
  for (const auto& [handle, path] : openPaths_) paths.push_back(path);
  for (const auto& [handle, path] : openDirectories_) paths.push_back(path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

DosError TestHost::Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                         std::size_t& done) {
  // Set first, so that an injected failure and a full disk both report no bytes moved.
  done = 0;
  if (DosError error = InjectedFor(HostCall::kWrite, handle); error != kDosOk) return error;
  DosError error = kDosOk;
  // With 10 bytes of room, a write of 8 goes through whole and leaves 2; a write of 5 then moves
  // 2; the next moves none and still gives kDosOk, because neither branch runs.
  if (!writeBudget_ || *writeBudget_ >= count) {
    error = target().Write(handle, buffer, count, done);
    // Takes off what was really moved, not what was asked, so a short write by the host uses up
    // only its own bytes.
    if (writeBudget_) *writeBudget_ -= done;
  } else if (*writeBudget_ > 0) {
    // What still fits goes to the disk, and the write reports success with fewer bytes than
    // asked, as a full disk does.
    error = target().Write(handle, buffer, *writeBudget_, done);
    *writeBudget_ -= done;
  }
  // Goes by the bytes moved and not by the error: a write that failed part of the way has changed
  // the file too.
  if (done > 0) {
    if (auto it = openPaths_.find(handle); it != openPaths_.end()) {
      unsyncedFiles_.insert(it->second);
    }
  }
  return error;
}

DosError TestHost::Commit(HostHandle handle) {
  if (DosError error = InjectedFor(HostCall::kCommit, handle); error != kDosOk) return error;
  const DosError error = target().Commit(handle);
  // The mark goes only after a real, successful commit; an injected failure returns earlier and
  // leaves the file unsynced.
  if (error == kDosOk) {
    if (auto it = openPaths_.find(handle); it != openPaths_.end()) unsyncedFiles_.erase(it->second);
  }
  return error;
}

DosError TestHost::LockDirectory(const HostPath& path, HostHandle& handle) {
  handle = 0;
  if (DosError error = InjectedFor(HostCall::kLock, DirectoryPath(path.text)); error != kDosOk) {
    return error;
  }
  // The lock's handle is not put into openPaths_, which keeps locks out of openPaths().
  return target().LockDirectory(path, handle);
}

DosError TestHost::Close(HostHandle handle) {
  // Has to come before the erase below, since the lookup needs the handle's path.
  const DosError injected = InjectedFor(HostCall::kClose, handle);
  // The handle goes in any case, as a close that reports an error still releases it.
  openPaths_.erase(handle);
  // The host closes its handle even when a failure is injected, or the real one would stay open.
  // The injected error wins over the host's result.
  const DosError error = target().Close(handle);
  return injected != kDosOk ? injected : error;
}

DosError TestHost::List(const HostPath& directory, std::vector<HostEntry>& entries) {
  if (DosError error = InjectedFor(HostCall::kList, directory.text); error != kDosOk) return error;
  return target().List(directory, entries);
}

// A listing of names fails where a whole listing does.
DosError TestHost::ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) {
  if (DosError error = InjectedFor(HostCall::kList, directory.text); error != kDosOk) return error;
  return target().ListTypes(directory, entries);
}

DosError TestHost::Unlink(const HostPath& path) {
  if (DosError error = InjectedFor(HostCall::kUnlink, path.text); error != kDosOk) return error;
  const DosError error = target().Unlink(path);
  if (error == kDosOk) {
    // A file that is gone has no contents left to commit, but its directory now has a change to
    // sync.
    unsyncedFiles_.erase(path.text);
    NameChanged(path.text);
  }
  return error;
}

DosError TestHost::Rename(const HostPath& from, const HostPath& to) {
  if (DosError error = InjectedFor(HostCall::kRename, from.text, to.text); error != kDosOk)
    return error;
  const DosError error = target().Rename(from, to);
  if (error == kDosOk) {
    MoveUnsyncedMark(from.text, to.text, false);
    NameChanged(from.text);
    NameChanged(to.text);
  }
  return error;
}

DosError TestHost::Replace(const HostPath& from, const HostPath& to) {
  if (DosError error = InjectedFor(HostCall::kReplace, from.text, to.text); error != kDosOk)
    return error;
  // Copies both sets before the host acts, so a test can see whether `from` was committed before
  // it took the place of `to`. The record is kept only if the replace succeeds.
  ReplaceRecord record{from.text, to.text, unsyncedFiles_, unsyncedDirectories_};
  const DosError error = target().Replace(from, to);
  if (error == kDosOk) {
    replaces_.push_back(std::move(record));
    // The old contents of `to` are gone, and their mark with them. This must precede
    // MoveUnsyncedMark, which may mark `to` anew for the contents of `from`; the other way round
    // that mark would be lost.
    unsyncedFiles_.erase(to.text);
    MoveUnsyncedMark(from.text, to.text, false);
    NameChanged(from.text);
    NameChanged(to.text);
  }
  return error;
}

DosError TestHost::Link(const HostPath& from, const HostPath& to) {
  if (DosError error = InjectedFor(HostCall::kLink, from.text, to.text); error != kDosOk)
    return error;
  const DosError error = target().Link(from, to);
  if (error == kDosOk) {
    // Both names now lead to the same uncommitted contents, so `from` keeps its mark. Only the
    // directory of `to` gained a name.
    MoveUnsyncedMark(from.text, to.text, true);
    NameChanged(to.text);
  }
  return error;
}

DosError TestHost::RemoveDirectory(const HostPath& path) {
  if (DosError error = InjectedFor(HostCall::kRemoveDirectory, path.text); error != kDosOk) {
    return error;
  }
  const DosError error = target().RemoveDirectory(path);
  // The change lies in the parent: removing "echo/old" marks "echo".
  if (error == kDosOk) NameChanged(path.text);
  return error;
}

DosError TestHost::MakeDirectory(const HostPath& path) {
  if (DosError error = InjectedFor(HostCall::kMakeDirectory, path.text); error != kDosOk) {
    return error;
  }
  const DosError error = target().MakeDirectory(path);
  if (error == kDosOk) NameChanged(path.text);
  return error;
}

DosError TestHost::OpenDirectory(const HostPath& path, HostHandle& handle) {
  if (DosError error = InjectedFor(HostCall::kOpenDirectory, path.text); error != kDosOk) {
    handle = 0;
    return error;
  }
  const DosError error = target().OpenDirectory(path, handle);
  // UnlinkInDirectory and CheckMayRemoveEach join this path with an entry's name to get the whole
  // path.
  if (error == kDosOk) openDirectories_[handle] = path.text;
  return error;
}

DosError TestHost::UnlinkInDirectory(HostHandle directory, const std::string& name) {
  const auto open = openDirectories_.find(directory);
  // "echo" and "1.MSG" give "echo/1.MSG", the same text as an Open by path would use, so the
  // file's unsynced mark is found. An unknown handle or an empty directory path leaves the bare
  // name.
  const std::string path =
      open == openDirectories_.end() || open->second.empty() ? name : open->second + "/" + name;
  if (DosError error = InjectedFor(HostCall::kUnlink, path); error != kDosOk) return error;
  const DosError error = target().UnlinkInDirectory(directory, name);
  if (error == kDosOk) {
    unsyncedFiles_.erase(path);
    NameChanged(path);
  }
  return error;
}

DosError TestHost::CloseDirectory(HostHandle directory) {
  openDirectories_.erase(directory);
  return target().CloseDirectory(directory);
}

DosError TestHost::SyncDirectory(const HostPath& path) {
  if (DosError error = InjectedFor(HostCall::kSyncDirectory, path.text); error != kDosOk) {
    return error;
  }
  const DosError error = target().SyncDirectory(path);
  // The set is searched by exact text, so the directory must be spelled as in the paths of its
  // files: syncing "echo" clears the mark that "echo/1.MSG" left.
  if (error == kDosOk) unsyncedDirectories_.erase(DirectoryPath(path.text));
  return error;
}

DosError TestHost::Stat(const HostPath& path, HostEntry& entry) {
  if (DosError error = InjectedFor(HostCall::kStat, path.text); error != kDosOk) return error;
  return target().Stat(path, entry);
}

DosError TestHost::Identify(const HostPath& path, HostFileId& id) {
  if (DosError error = InjectedFor(HostCall::kIdentify, path.text); error != kDosOk) return error;
  const DosError error = target().Identify(path, id);
  // Overrides only the volume of an entry that was really identified; a path that fails keeps its
  // error.
  if (const auto volume = volumes_.find(path.text); error == kDosOk && volume != volumes_.end()) {
    id.volume = volume->second;
  }
  if (error == kDosOk && birthTime_) {
    id.birthTime = *birthTime_;
    // Cleared too, so that the real fraction of a second cannot tell two entries apart.
    id.birthNanoseconds = 0;
  }
  return error;
}

DosError TestHost::CheckMayRemove(const HostPath& path) {
  if (DosError error = InjectedFor(HostCall::kCheckMayRemove, path.text); error != kDosOk)
    return error;
  return target().CheckMayRemove(path);
}

DosError TestHost::CheckMayCreateIn(const HostPath& directory) {
  if (DosError error = InjectedFor(HostCall::kCheckMayCreateIn, directory.text); error != kDosOk) {
    return error;
  }
  return target().CheckMayCreateIn(directory);
}

DosError TestHost::CheckMayRemoveEach(HostHandle directory, const std::vector<HostEntry>& entries,
                                      std::string& refused) {
  const auto open = openDirectories_.find(directory);
  // For a directory not opened through OpenDirectory there is no path to match, and the host alone
  // decides.
  if (open != openDirectories_.end()) {
    for (const HostEntry& entry : entries) {
      const std::string path = open->second.empty() ? entry.name : open->second + "/" + entry.name;
      // Each entry looked at counts as one call: with `passes` 2 and three matching entries, the
      // third is refused. The host is then not asked at all.
      if (DosError error = InjectedFor(HostCall::kCheckMayRemove, path); error != kDosOk) {
        refused = entry.name;
        return error;
      }
    }
  }
  return target().CheckMayRemoveEach(directory, entries, refused);
}

DosError TestHost::BecomeOwnerOf(const HostPath& path) {
  // Noted before the failure is looked up, so refused requests are in the list as well.
  ownersBecome_.push_back(path.text);
  if (DosError error = InjectedFor(HostCall::kBecomeOwnerOf, path.text); error != kDosOk) {
    return error;
  }
  HostEntry entry;
  // Asks the host underneath directly, so failures injected for kStat do not count here. The entry
  // itself is dropped; only the error matters.
  return target().Stat(path, entry);
}

LocalDateTime TestHost::Now() { return now_ ? *now_ : target().Now(); }

void TestHost::ConsoleOut(const uint8_t* bytes, std::size_t count) {
  console_.append(reinterpret_cast<const char*>(bytes), count);
}

std::string TestHost::FailureReason(DosError error) {
  // Compares codes, and only with the latest injected one: a real error of the same code gets the
  // plain words too.
  return error == lastInjected_ ? DosErrorText(error) : target().FailureReason(error);
}

void TestHost::ErrorOut(const uint8_t* bytes, std::size_t count) {
  errors_.append(reinterpret_cast<const char*>(bytes), count);
  // Appending here as well keeps both streams in the order written, which two separate strings
  // could not show.
  if (streamsShared_) console_.append(reinterpret_cast<const char*>(bytes), count);
}

}  // namespace vantrim::testing
