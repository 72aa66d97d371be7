#include "dos/directory_name_index.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "dos/dos_names.h"

namespace vantrim {
namespace {

// Directories kept at once; a run looks names up in a handful.
constexpr std::size_t kMostDirectories = 16;

// The status of a directory itself: "/." follows a directory that is a symbolic link.
bool DirectoryStatus(Host& host, const std::string& directory, HostEntry& status) {
  const std::string path = directory.empty()         ? "."
                           : directory.back() == '/' ? directory + "."
                                                     : directory + "/.";
  return host.Stat(path, status) == kDosOk && status.isDirectory;
}

// How long before the listing the directory's last change must lie for its names to be kept.
// A file system with times to the second (FAT even to two seconds) needs whole seconds; one
// that keeps parts of a second stamps them from a clock whose ticks are milliseconds.
constexpr int64_t kSettledCoarseNanoseconds = 3'000'000'000;
constexpr int64_t kSettledFineNanoseconds = 100'000'000;

bool SettledBeforeNow(const HostEntry& status) {
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const int64_t changed = status.modifiedTime * 1'000'000'000 + status.modifiedNanoseconds;
  const int64_t settled =
      status.modifiedNanoseconds != 0 ? kSettledFineNanoseconds : kSettledCoarseNanoseconds;
  return now - changed > settled;
}

bool SameTime(const HostEntry& status, int64_t seconds, int32_t nanoseconds) {
  return status.modifiedTime == seconds && status.modifiedNanoseconds == nanoseconds;
}

// Splits a host path into its directory ("" for the working directory) and its last name.
void SplitHostPath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
    return;
  }
  directory = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

// Of the names equal to `name` without regard to case, the first in byte order; "" for none.
std::string FirstLike(const std::vector<HostEntry>& entries, std::string_view name) {
  const std::string* first = nullptr;
  for (const HostEntry& entry : entries) {
    if (EqualIgnoringCase(entry.name, name) && (first == nullptr || entry.name < *first)) {
      first = &entry.name;
    }
  }
  return first == nullptr ? "" : *first;
}

// An entry as ListTypes gives it: its name, type and marks, no status.
HostEntry TypeOnly(const HostEntry& entry) {
  HostEntry typeOnly;
  typeOnly.name = entry.name;
  typeOnly.isDirectory = entry.isDirectory;
  typeOnly.isSpecial = entry.isSpecial;
  typeOnly.isSymbolicLink = entry.isSymbolicLink;
  typeOnly.isHidden = entry.isHidden;
  typeOnly.isSystem = entry.isSystem;
  return typeOnly;
}

}  // namespace

DirectoryNameIndex::Index* DirectoryNameIndex::Current(Host& host, const std::string& directory) {
  auto it = indexes_.find(directory);
  if (it == indexes_.end()) return nullptr;
  Index& index = it->second;
  HostEntry status;
  if (DirectoryStatus(host, directory, status) &&
      SameTime(status, index.modifiedTime, index.modifiedNanoseconds)) {
    return &index;
  }
  indexes_.erase(it);
  return nullptr;
}

const std::vector<HostEntry>* DirectoryNameIndex::Remember(const std::string& directory,
                                                           const HostEntry& before,
                                                           std::vector<HostEntry>& listing) {
  if (!SettledBeforeNow(before)) {
    indexes_.erase(directory);
    return nullptr;
  }
  if (indexes_.size() >= kMostDirectories && indexes_.count(directory) == 0) indexes_.clear();
  Index& index = indexes_[directory];
  index.modifiedTime = before.modifiedTime;
  index.modifiedNanoseconds = before.modifiedNanoseconds;
  index.entries = std::move(listing);
  listing.clear();
  return &index.entries;
}

std::string DirectoryNameIndex::Find(Host& host, const std::string& directory,
                                     std::string_view name) {
  if (Index* index = Current(host, directory)) return FirstLike(index->entries, name);
  HostEntry before;
  std::vector<HostEntry> listing;
  if (!DirectoryStatus(host, directory, before) || host.ListTypes(directory, listing) != kDosOk) {
    return "";
  }
  const std::vector<HostEntry>* kept = Remember(directory, before, listing);
  return FirstLike(kept != nullptr ? *kept : listing, name);
}

const std::vector<HostEntry>* DirectoryNameIndex::KeptEntries(Host& host,
                                                              const std::string& directory) {
  const Index* index = Current(host, directory);
  return index == nullptr ? nullptr : &index->entries;
}

bool DirectoryNameIndex::FollowsChangeOf(Host& host, const std::string& path) {
  std::string directory, name;
  SplitHostPath(path, directory, name);
  return Current(host, directory) != nullptr;
}

void DirectoryNameIndex::NoteChanged(Host& host, const std::string& path, bool followed) {
  indexes_.erase(path);
  std::string directory, name;
  SplitHostPath(path, directory, name);
  auto it = indexes_.find(directory);
  if (it == indexes_.end()) return;
  HostEntry status;
  if (!followed || !DirectoryStatus(host, directory, status)) {
    indexes_.erase(it);
    return;
  }
  Index& index = it->second;
  index.modifiedTime = status.modifiedTime;
  index.modifiedNanoseconds = status.modifiedNanoseconds;
  std::vector<HostEntry>& entries = index.entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&name](const HostEntry& entry) { return entry.name == name; }),
                entries.end());
  HostEntry entry;
  if (host.Stat(path, entry) == kDosOk) entries.push_back(TypeOnly(entry));
}

}  // namespace vantrim
