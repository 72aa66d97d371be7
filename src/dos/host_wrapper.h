// SPDX-License-Identifier: GPL-2.0-or-later
// HostWrapper: a host that forwards every call to another host. A host that changes only a few
// calls (a test host with a fixed clock, one that injects failures or records what was brought
// to disk) derives from it and overrides just those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/host.h"

namespace vantrim {

// Passes each call of the Host interface unchanged to one target host and hands back its result,
// so that a deriving class has to write only the calls it changes. The calls go through target_,
// whichever constructor was used; owned_ serves only to keep an owned target alive. Control does
// not come back from the target into the wrapper: work that the target does inside one call does
// not pass through the overrides of another, so a deriving class has to override every call that
// can reach the effect it wants to change. The unique_ptr member also means that a wrapper cannot
// be copied.
class HostWrapper : public Host {
 public:
  // Forwards to `target`, which must outlive the wrapper.
  explicit HostWrapper(Host& target) : target_(&target) {}
  // Forwards to `target` and owns it.
  explicit HostWrapper(std::unique_ptr<Host> target)
      : owned_(std::move(target)), target_(owned_.get()) {}

  // The host that the calls go to.
  Host& target() const { return *target_; }

  // The handle is the target's own number, not translated here. A deriving host can therefore
  // remember it and recognise it in later calls, as ReadOnlyHost does for its log.
  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    return target_->Open(path, mode, handle);
  }
  DosError Read(HostHandle handle, uint8_t* buffer, std::size_t count, std::size_t& done) override {
    return target_->Read(handle, buffer, count, done);
  }
  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override {
    return target_->Write(handle, buffer, count, done);
  }
  DosError Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                int64_t& position) override {
    return target_->Seek(handle, offset, origin, position);
  }
  DosError Commit(HostHandle handle) override { return target_->Commit(handle); }
  // The handle given here has to come back through UnlockDirectory of the same target, so a host
  // that replaces one of the two normally has to replace both.
  DosError LockDirectory(const HostPath& path, HostHandle& handle) override {
    return target_->LockDirectory(path, handle);
  }
  DosError UnlockDirectory(HostHandle handle) override { return target_->UnlockDirectory(handle); }
  DosError Close(HostHandle handle) override { return target_->Close(handle); }

  DosError Stat(const HostPath& path, HostEntry& entry) override {
    return target_->Stat(path, entry);
  }
  DosError List(const HostPath& directory, std::vector<HostEntry>& entries) override {
    return target_->List(directory, entries);
  }
  // Forwarded apart from List and ListDirectory: a host that hides or changes entries has to
  // override all three to give one view.
  DosError ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) override {
    return target_->ListTypes(directory, entries);
  }
  DosError Unlink(const HostPath& path) override { return target_->Unlink(path); }
  DosError Rename(const HostPath& from, const HostPath& to) override {
    return target_->Rename(from, to);
  }
  DosError Replace(const HostPath& from, const HostPath& to) override {
    return target_->Replace(from, to);
  }
  DosError Link(const HostPath& from, const HostPath& to) override {
    return target_->Link(from, to);
  }
  DosError RemoveDirectory(const HostPath& path) override { return target_->RemoveDirectory(path); }
  DosError MakeDirectory(const HostPath& path) override { return target_->MakeDirectory(path); }
  DosError CopyAccess(const HostPath& from, HostHandle to) override {
    return target_->CopyAccess(from, to);
  }
  // The parameter hides the member function target() here; the forwarding uses the field target_,
  // which it does not hide.
  DosError ReadLink(const HostPath& path, std::string& target) override {
    return target_->ReadLink(path, target);
  }
  DosError SyncDirectory(const HostPath& path) override { return target_->SyncDirectory(path); }
  DosError Identify(const HostPath& path, HostFileId& id) override {
    return target_->Identify(path, id);
  }
  DosError CheckMayRemove(const HostPath& path) override { return target_->CheckMayRemove(path); }
  DosError CheckMayCreateIn(const HostPath& directory) override {
    return target_->CheckMayCreateIn(directory);
  }
  // Goes straight to the target's version, so an override of CheckMayRemove in a deriving class is
  // not asked about the single entries.
  DosError CheckMayRemoveEach(HostHandle directory, const std::vector<HostEntry>& entries,
                              std::string& refused) override {
    return target_->CheckMayRemoveEach(directory, entries, refused);
  }
  bool IsCurrentDirectory(const HostPath& path) override {
    return target_->IsCurrentDirectory(path);
  }
  bool SameEntry(const HostPath& a, const HostPath& b) override { return target_->SameEntry(a, b); }

  // OpenDirectory, ListDirectory, UnlinkInDirectory and CloseDirectory share one kind of handle. A
  // host that makes up its own directory handles has to override all four, or the target is given
  // numbers it does not know.
  DosError OpenDirectory(const HostPath& path, HostHandle& handle) override {
    return target_->OpenDirectory(path, handle);
  }
  DosError ListDirectory(HostHandle directory, std::vector<HostEntry>& entries) override {
    return target_->ListDirectory(directory, entries);
  }
  DosError UnlinkInDirectory(HostHandle directory, const std::string& name) override {
    return target_->UnlinkInDirectory(directory, name);
  }
  DosError CloseDirectory(HostHandle directory) override {
    return target_->CloseDirectory(directory);
  }

  DosError BecomeOwnerOf(const HostPath& path) override { return target_->BecomeOwnerOf(path); }

  LocalDateTime Now() override { return target_->Now(); }
  void ConsoleOut(const uint8_t* bytes, std::size_t count) override {
    target_->ConsoleOut(bytes, count);
  }
  void ErrorOut(const uint8_t* bytes, std::size_t count) override {
    target_->ErrorOut(bytes, count);
  }
  bool StandardStreamsShareFile() override { return target_->StandardStreamsShareFile(); }
  uint64_t ProcessId() override { return target_->ProcessId(); }
  DosError ChangeDirectory(const HostPath& path) override { return target_->ChangeDirectory(path); }
  // Also receives codes that a deriving host produced by itself and the target never returned,
  // such as the kDosWriteProtected of ReadOnlyHost.
  std::string FailureReason(DosError error) override { return target_->FailureReason(error); }
  std::string CurrentDirectory() override { return target_->CurrentDirectory(); }

  bool NamesAreCaseSensitive() const override { return target_->NamesAreCaseSensitive(); }
  bool NamesHaveDrives() const override { return target_->NamesHaveDrives(); }

 private:
  std::unique_ptr<Host> owned_;  // empty when the target belongs to someone else
  // Has to stay declared after owned_: the owning constructor fills it from owned_.get(), which is
  // set only once owned_ is built.
  Host* target_;
};

}  // namespace vantrim
