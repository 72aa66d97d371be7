#include "dos/directory_name_index.h"

#include <algorithm>
#include <chrono>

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
std::string FirstLike(const std::vector<std::string>& names, std::string_view name) {
  const std::string* first = nullptr;
  for (const std::string& candidate : names) {
    if (EqualIgnoringCase(candidate, name) && (first == nullptr || candidate < *first)) {
      first = &candidate;
    }
  }
  return first == nullptr ? "" : *first;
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

void DirectoryNameIndex::Remember(const std::string& directory, const HostEntry& before,
                                  const std::vector<HostEntry>& listing) {
  if (!SettledBeforeNow(before)) {
    indexes_.erase(directory);
    return;
  }
  if (indexes_.size() >= kMostDirectories && indexes_.count(directory) == 0) indexes_.clear();
  Index& index = indexes_[directory];
  index.modifiedTime = before.modifiedTime;
  index.modifiedNanoseconds = before.modifiedNanoseconds;
  index.names.clear();
  index.names.reserve(listing.size());
  for (const HostEntry& entry : listing) index.names.push_back(entry.name);
}

std::string DirectoryNameIndex::Find(Host& host, const std::string& directory,
                                     std::string_view name) {
  if (Index* index = Current(host, directory)) return FirstLike(index->names, name);
  HostEntry before;
  std::vector<HostEntry> listing;
  if (!DirectoryStatus(host, directory, before) || host.ListTypes(directory, listing) != kDosOk) {
    return "";
  }
  Remember(directory, before, listing);
  std::vector<std::string> names;
  for (HostEntry& entry : listing) names.push_back(std::move(entry.name));
  return FirstLike(names, name);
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
  std::vector<std::string>& names = index.names;
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  HostEntry entry;
  if (host.Stat(path, entry) == kDosOk) names.push_back(name);
}

}  // namespace vantrim
