// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/read_only_host.h"

namespace vantrim {

DosError ReadOnlyHost::Refuse(const std::string& call, const std::string& path) {
  if (refusedCount_++ == 0) firstRefused_ = call + " " + path;
  return kDosWriteProtected;
}

DosError ReadOnlyHost::Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) {
  if (mode == HostOpenMode::kRead) return HostWrapper::Open(path, mode, handle);
  handle = 0;
  return Refuse("Open for writing", path.text);
}

DosError ReadOnlyHost::Write(HostHandle, const uint8_t*, std::size_t, std::size_t& done) {
  done = 0;
  return Refuse("Write", "to an open file");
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
