#include "dos/read_only_host.h"

namespace vantrim {

DosError ReadOnlyHost::Refuse(const std::string& call, const std::string& path) {
  if (refusedCount_++ == 0) firstRefused_ = call + " " + path;
  return kDosWriteProtected;
}

DosError ReadOnlyHost::Open(const std::string& path, HostOpenMode mode, HostHandle& handle) {
  if (mode == HostOpenMode::kRead) return HostWrapper::Open(path, mode, handle);
  handle = 0;
  return Refuse("Open for writing", path);
}

DosError ReadOnlyHost::Write(HostHandle, const uint8_t*, std::size_t, std::size_t& done) {
  done = 0;
  return Refuse("Write", "to an open file");
}

DosError ReadOnlyHost::Unlink(const std::string& path) { return Refuse("Unlink", path); }

DosError ReadOnlyHost::Rename(const std::string& from, const std::string& to) {
  return Refuse("Rename", from + " to " + to);
}

DosError ReadOnlyHost::Replace(const std::string& from, const std::string& to) {
  return Refuse("Replace", to + " with " + from);
}

DosError ReadOnlyHost::Link(const std::string& from, const std::string& to) {
  return Refuse("Link", from + " as " + to);
}

DosError ReadOnlyHost::RemoveDirectory(const std::string& path) {
  return Refuse("RemoveDirectory", path);
}

DosError ReadOnlyHost::MakeDirectory(const std::string& path) {
  return Refuse("MakeDirectory", path);
}

DosError ReadOnlyHost::CopyPermissions(const std::string& from, const std::string& to) {
  return Refuse("CopyPermissions", from + " to " + to);
}

DosError ReadOnlyHost::CopyOwner(const std::string& from, const std::string& to) {
  return Refuse("CopyOwner", from + " to " + to);
}

DosError ReadOnlyHost::UnlinkInDirectory(HostHandle, const std::string& name) {
  return Refuse("UnlinkInDirectory", name);
}

}  // namespace vantrim
