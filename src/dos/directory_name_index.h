// SPDX-License-Identifier: GPL-2.0-or-later
// The listings of directories, for names found without regard to case and for searches. While
// a run holds its lock (DosMachine::LockDirectory) each directory is listed once and its listing
// kept, and every change that the run makes to it through DosMachine is followed in the kept
// listing (or drops it, so that it is listed afresh). Nothing here reads a clock or a time
// stamp, and nothing else makes a listing stale: what another program changes during the run
// may go unseen by a lookup. That never costs a file: a name is first looked for on disk as
// written, and the listing only tells which name in another letter case stands for it; a name
// it missed leaves the name as written, and the host makes new names exclusively
// (Host::Open with kCreateNew, Rename, Link, MakeDirectory refuse a name that is taken).
// Without the lock nothing is kept: each lookup lists its directory afresh.
//
// Listings are kept by the identity of the directory (Host::Identify), so that two spellings of
// one directory ("netmail", "netmail/.", the working directory as "." and by its full path)
// share one listing and see each other's changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/host.h"

namespace vantrim {

class DirectoryNameIndex {
 public:
  // Whether listings are kept; turning it off drops them all.
  void Keep(bool keep) {
    keep_ = keep;
    listings_.clear();
  }
  // The entries of `directory` (a host path, "" for the working directory) as ListTypes gives
  // them: the kept listing, else a new one, kept from then on when listings are kept. `entries`
  // stays valid until the next call on this index. A listing that fails keeps nothing and
  // gives its error.
  [[nodiscard]] DosError Entries(Host& host, const std::string& directory,
                                 const std::vector<HostEntry>*& entries);
  // The entry of `directory` whose name equals `name` without regard to case; of several, the
  // first in byte order. kDosFileNotFound when there is none; the error of the listing when
  // the directory cannot be listed.
  [[nodiscard]] DosError Find(Host& host, const std::string& directory, std::string_view name,
                              std::string& found);
  // The program has just made, removed or renamed (or tried to) the entry `name` of
  // `directory`, whose host path is `path`: the kept listing of `directory` takes in what now
  // stands under that name. A directory that now stands there has no kept listing (a new
  // directory may reuse the identity of one that went).
  void NoteChanged(Host& host, const std::string& directory, const std::string& path,
                   std::string_view name);
  // Drops the listing of the directory `path`, which the program is about to empty or remove.
  void Forget(Host& host, const std::string& path);

 private:
  struct IdHash {
    std::size_t operator()(const HostFileId& id) const {
      return std::hash<uint64_t>()(id.file) ^ (std::hash<uint64_t>()(id.volume) << 1);
    }
  };

  // Every entry, with its name and type, in the order the directory listed them and the
  // program's own new names after them. A lookup goes through them all, which costs less than
  // a table for the few lookups a run makes in a directory of many thousand names.
  std::unordered_map<HostFileId, std::vector<HostEntry>, IdHash> listings_;
  bool keep_ = false;
  std::vector<HostEntry> unkept_;  // the last listing, when none are kept
};

}  // namespace vantrim
