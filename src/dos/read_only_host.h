// SPDX-License-Identifier: GPL-2.0-or-later
// ReadOnlyHost: a host that lets every call through that only looks at the disk and refuses
// every one that would change it, for a dry run. A dry run is meant never to reach such a call;
// this host makes sure that one that does changes nothing and is found out. BecomeOwnerOf goes
// through: it changes the process, not the disk, and a dry run looks at the node as its user,
// as a run does.
#pragma once

#include <cstddef>
#include <string>

#include "dos/host_wrapper.h"

namespace vantrim {

class ReadOnlyHost : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;

  // How many calls were refused, and the first of them ("Unlink path"); "" when none was.
  std::size_t refusedCount() const { return refusedCount_; }
  const std::string& firstRefused() const { return firstRefused_; }

  // Opens for reading only; every other mode is refused.
  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override;
  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override;
  DosError Unlink(const HostPath& path) override;
  DosError Rename(const HostPath& from, const HostPath& to) override;
  DosError Replace(const HostPath& from, const HostPath& to) override;
  DosError Link(const HostPath& from, const HostPath& to) override;
  DosError RemoveDirectory(const HostPath& path) override;
  DosError MakeDirectory(const HostPath& path) override;
  DosError CopyAccess(const HostPath& from, HostHandle to) override;
  DosError UnlinkInDirectory(HostHandle directory, const std::string& name) override;

 private:
  // Notes the refused call and gives the code a read-only disk gives.
  DosError Refuse(const std::string& call, const std::string& path);

  std::size_t refusedCount_ = 0;
  std::string firstRefused_;
};

}  // namespace vantrim
