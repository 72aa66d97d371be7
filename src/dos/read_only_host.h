// SPDX-License-Identifier: GPL-2.0-or-later
// ReadOnlyHost: a host that lets every call through that only looks at the disk and refuses
// every one that would change it, for a dry run. A dry run is meant never to reach such a call;
// this host makes sure that one that does changes nothing and is found out. BecomeOwnerOf goes
// through: it changes the process, not the disk, and a dry run looks at the node as its user,
// as a run does. The one file a dry run writes, its log, can be let through by its name.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "dos/host_path.h"
#include "dos/host_wrapper.h"

namespace vantrim {

class ReadOnlyHost : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;

  // How many calls were refused, and the first of them ("Unlink path"); "" when none was.
  std::size_t refusedCount() const { return refusedCount_; }
  const std::string& firstRefused() const { return firstRefused_; }

  // Lets an open of exactly `path` to append (HostOpenMode::kAppend) through, and the writes
  // on the handles it gives: the run's log, the one file that a dry run writes. "" for none.
  void AllowAppendTo(HostPath path) { appendOnly_ = std::move(path); }

  // Opens for reading only, and the file AllowAppendTo names to append; every other open is
  // refused.
  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override;
  // Refused, except on a handle of the file that AllowAppendTo names.
  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override;
  DosError Close(HostHandle handle) override;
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

  HostPath appendOnly_;
  std::set<HostHandle> appending_;  // the open handles of the file AllowAppendTo names
  std::size_t refusedCount_ = 0;
  std::string firstRefused_;
};

}  // namespace vantrim
