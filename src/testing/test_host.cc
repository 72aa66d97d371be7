#include "testing/test_host.h"

#include <utility>

namespace vantrim::testing {

TestHost::TestHost() : native_(MakeNativeHost()) {}

void TestHost::FailCall(HostCall call, std::string pathPart, DosError error) {
  failures_.push_back(Failure{call, std::move(pathPart), error});
}

DosError TestHost::InjectedFor(HostCall call, const std::string& path) const {
  for (const Failure& failure : failures_) {
    if (failure.call == call && path.find(failure.pathPart) != std::string::npos) {
      return failure.error;
    }
  }
  return kDosOk;
}

DosError TestHost::InjectedFor(HostCall call, HostHandle handle) const {
  auto it = openPaths_.find(handle);
  return it == openPaths_.end() ? kDosOk : InjectedFor(call, it->second);
}

DosError TestHost::Open(const std::string& path, HostOpenMode mode, HostHandle& handle) {
  if (DosError error = InjectedFor(HostCall::kOpen, path); error != kDosOk) {
    handle = 0;
    return error;
  }
  DosError error = native_->Open(path, mode, handle);
  if (error == kDosOk) openPaths_[handle] = path;
  return error;
}

DosError TestHost::Read(HostHandle handle, uint8_t* buffer, std::size_t count, std::size_t& done) {
  return native_->Read(handle, buffer, count, done);
}

DosError TestHost::Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                         std::size_t& done) {
  done = 0;
  if (DosError error = InjectedFor(HostCall::kWrite, handle); error != kDosOk) return error;
  if (!writeBudget_ || *writeBudget_ >= count) {
    DosError error = native_->Write(handle, buffer, count, done);
    if (writeBudget_) *writeBudget_ -= done;
    return error;
  }
  // What still fits goes to the disk, and the write reports success with fewer bytes than
  // asked, as a full disk does.
  if (*writeBudget_ == 0) return kDosOk;
  DosError error = native_->Write(handle, buffer, *writeBudget_, done);
  *writeBudget_ -= done;
  return error;
}

DosError TestHost::Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                        int64_t& position) {
  return native_->Seek(handle, offset, origin, position);
}

DosError TestHost::Commit(HostHandle handle) {
  if (DosError error = InjectedFor(HostCall::kCommit, handle); error != kDosOk) return error;
  return native_->Commit(handle);
}

DosError TestHost::Close(HostHandle handle) {
  const DosError injected = InjectedFor(HostCall::kClose, handle);
  // The handle goes in any case, as a close that reports an error still releases it.
  openPaths_.erase(handle);
  const DosError error = native_->Close(handle);
  return injected != kDosOk ? injected : error;
}

DosError TestHost::Stat(const std::string& path, HostEntry& entry) {
  return native_->Stat(path, entry);
}

DosError TestHost::List(const std::string& directory, std::vector<HostEntry>& entries) {
  return native_->List(directory, entries);
}

DosError TestHost::ListTypes(const std::string& directory, std::vector<HostEntry>& entries) {
  return native_->ListTypes(directory, entries);
}

DosError TestHost::Unlink(const std::string& path) {
  if (DosError error = InjectedFor(HostCall::kUnlink, path); error != kDosOk) return error;
  return native_->Unlink(path);
}

DosError TestHost::Rename(const std::string& from, const std::string& to) {
  for (const std::string* path : {&from, &to}) {
    if (DosError error = InjectedFor(HostCall::kRename, *path); error != kDosOk) return error;
  }
  return native_->Rename(from, to);
}

DosError TestHost::Replace(const std::string& from, const std::string& to) {
  for (const std::string* path : {&from, &to}) {
    if (DosError error = InjectedFor(HostCall::kReplace, *path); error != kDosOk) return error;
  }
  return native_->Replace(from, to);
}

DosError TestHost::Link(const std::string& from, const std::string& to) {
  for (const std::string* path : {&from, &to}) {
    if (DosError error = InjectedFor(HostCall::kLink, *path); error != kDosOk) return error;
  }
  return native_->Link(from, to);
}

DosError TestHost::RemoveDirectory(const std::string& path) {
  if (DosError error = InjectedFor(HostCall::kRemoveDirectory, path); error != kDosOk) {
    return error;
  }
  return native_->RemoveDirectory(path);
}

DosError TestHost::MakeDirectory(const std::string& path) {
  if (DosError error = InjectedFor(HostCall::kMakeDirectory, path); error != kDosOk) {
    return error;
  }
  return native_->MakeDirectory(path);
}

DosError TestHost::CopyPermissions(const std::string& from, const std::string& to) {
  return native_->CopyPermissions(from, to);
}

DosError TestHost::SyncDirectory(const std::string& path) { return native_->SyncDirectory(path); }

bool TestHost::IsCurrentDirectory(const std::string& path) {
  return native_->IsCurrentDirectory(path);
}

bool TestHost::SameEntry(const std::string& a, const std::string& b) {
  return native_->SameEntry(a, b);
}

LocalDateTime TestHost::Now() { return now_ ? *now_ : native_->Now(); }

void TestHost::ConsoleOut(const uint8_t* bytes, std::size_t count) {
  console_.append(reinterpret_cast<const char*>(bytes), count);
}

bool TestHost::NamesAreCaseSensitive() const { return native_->NamesAreCaseSensitive(); }

}  // namespace vantrim::testing
