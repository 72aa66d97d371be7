// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/read_only_host.h"

namespace vantrim {

// Turns away calls that would change the disk, before they reach the wrapped host. Each refusal
// passes through Refuse, which counts it and keeps the text of the first only. The exception is
// the append file: Open records its handles in appending_, Write lets just those through, and
// Close forgets them.
DosError ReadOnlyHost::Refuse(const std::string& call, const std::string& path) {
  if (refusedCount_++ == 0) firstRefused_ = call + " " + path;
  return kDosWriteProtected;
}

DosError ReadOnlyHost::Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) {
  if (mode == HostOpenMode::kRead) return HostWrapper::Open(path, mode, handle);
  // The text has to match exactly; another spelling of the same file is refused.
  if (mode == HostOpenMode::kAppend && !appendOnly_.empty() && path.text == appendOnly_.text) {
    const DosError error = HostWrapper::Open(path, mode, handle);
    if (error == kDosOk) appending_.insert(handle);
    return error;
  }
  // Cleared so that the caller is not left with an old handle.
  handle = 0;
  return Refuse("Open for writing", path.text);
}

DosError ReadOnlyHost::Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                             std::size_t& done) {
  if (appending_.contains(handle)) return HostWrapper::Write(handle, buffer, count, done);
  done = 0;
  return Refuse("Write", "to an open file");
}

DosError ReadOnlyHost::Close(HostHandle handle) {
  // Forgotten before closing, as the host may give the same number to a later file that must stay
  // unwritable.
  appending_.erase(handle);
  return HostWrapper::Close(handle);
}

DosError ReadOnlyHost::Unlink(const HostPath& path) { return Refuse("Unlink", path.text); }

DosError ReadOnlyHost::Rename(const HostPath& from, const HostPath& to) {
  return Refuse("Rename", from.text + " to " + to.text);
}

DosError ReadOnlyHost::Replace(const HostPath& from, const HostPath& to) {
  return Refuse("Replace", to.text + " with " + from.text);
}

DosError ReadOnlyHost::Link(const HostPath& from, const HostPath& to) {
  return Refuse("Link", from.text + " as " + to.text);
}

DosError ReadOnlyHost::RemoveDirectory(const HostPath& path) {
  return Refuse("RemoveDirectory", path.text);
}

DosError ReadOnlyHost::MakeDirectory(const HostPath& path) {
  return Refuse("MakeDirectory", path.text);
}

DosError ReadOnlyHost::CopyAccess(const HostPath& from, HostHandle) {
  return Refuse("CopyAccess", from.text + " to an open file");
}

DosError ReadOnlyHost::UnlinkInDirectory(HostHandle, const std::string& name) {
  return Refuse("UnlinkInDirectory", name);
}

}  // namespace vantrim
