// The names of directories, found without regard to case. A directory is listed once and its
// names kept, so that resolving many names in one directory that does not change does not
// list it again for each, nor a second search of it. Kept names are trusted only while the
// directory's time of last change is the one they were listed at, and only when that time lay well
// before the listing: a change within the same tick of the file system's clock would not show in
// that time. A change that the program makes itself is followed in the kept names when they were
// current just before it; the one change that can then go unseen is one that another program makes
// in the same directory within the same tick of the clock as ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/host.h"

namespace vantrim {

class DirectoryNameIndex {
 public:
  // The entry of `directory` (a host path, "" for the working directory) whose name equals
  // `name` without regard to case; of several, the first in byte order. Empty when there is
  // none or the directory cannot be listed.
  std::string Find(Host& host, const std::string& directory, std::string_view name);
  // Keeps the entries of a listing (Host::ListTypes) that the caller made anyway; `before` is
  // the directory's status taken before it was listed. When it keeps them it takes them over
  // from `listing` (which is left empty) and gives the kept entries; else it leaves `listing`
  // as it is and gives null.
  const std::vector<HostEntry>* Remember(const std::string& directory, const HostEntry& before,
                                         std::vector<HostEntry>& listing);
  // The kept entries of `directory`, as ListTypes gives them, when they are current; null
  // when the caller has to list it. They stay valid until the next call on this index.
  const std::vector<HostEntry>* KeptEntries(Host& host, const std::string& directory);
  // Whether the names of the directory that holds `path` are kept and current: asked just
  // before the program changes `path`, for NoteChanged.
  bool FollowsChangeOf(Host& host, const std::string& path);
  // The program itself may have made or removed `path` (a host path). With `followed` (what
  // FollowsChangeOf said before the change) the kept names take the change in; else they are
  // dropped. Names kept for `path` itself, as a directory, are dropped.
  void NoteChanged(Host& host, const std::string& path, bool followed);

 private:
  struct Index {
    int64_t modifiedTime = 0;
    int32_t modifiedNanoseconds = 0;
    // Every entry, with its name and type. A lookup goes through them all, which costs less
    // than a table for a few lookups in a directory of many thousand names.
    std::vector<HostEntry> entries;
  };
  // The kept index of `directory` while it is current, else null.
  Index* Current(Host& host, const std::string& directory);

  std::unordered_map<std::string, Index> indexes_;
};

}  // namespace vantrim
