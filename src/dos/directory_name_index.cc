// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/directory_name_index.h"

#include <algorithm>
#include <utility>

#include "dos/dos_names.h"

namespace vantrim {
namespace {

// A host path as Identify takes it: "" is the working directory.
const std::string& OrCurrent(const std::string& path) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kCurrent = ".";
  return path.empty() ? kCurrent : path;
}

// An entry as ListTypes gives it: its name, type and marks, no status.
HostEntry TypeOnly(HostEntry&& entry) {
  // Starting from a fresh entry leaves the other fields at their defaults, so an entry built from
  // Stat looks like a listed one.
  HostEntry typeOnly;
  typeOnly.name = std::move(entry.name);
  typeOnly.isDirectory = entry.isDirectory;
  typeOnly.isSpecial = entry.isSpecial;
  typeOnly.isSymbolicLink = entry.isSymbolicLink;
  typeOnly.isHidden = entry.isHidden;
  typeOnly.isSystem = entry.isSystem;
  return typeOnly;
}

}  // namespace

DosError DirectoryNameIndex::Entries(Host& host, const std::string& directory,
                                     const std::vector<HostEntry>*& entries) {
  entries = nullptr;
  if (!keep_) {
    // Reuses one member vector, so the next unkept call overwrites what the caller was given.
    const DosError error = host.ListTypes(HostPath(directory), unkept_);
    if (error == kDosOk) entries = &unkept_;
    return error;
  }
  HostFileId id;
  DosError error = host.Identify(HostPath(OrCurrent(directory)), id);
  // A missing directory is reported as a missing path, so that Find's callers can tell it from a
  // missing name.
  if (error != kDosOk) return error == kDosFileNotFound ? kDosPathNotFound : error;
  auto it = listings_.find(id);
  if (it == listings_.end()) {
    std::vector<HostEntry> listing;
    error = host.ListTypes(HostPath(directory), listing);
    if (error != kDosOk) return error;  // a partial listing is never kept
    it = listings_.emplace(id, std::move(listing)).first;
  }
  entries = &it->second;
  return kDosOk;
}

DosError DirectoryNameIndex::Find(Host& host, const std::string& directory, std::string_view name,
                                  std::string& found) {
  found.clear();
  const std::vector<HostEntry>* entries = nullptr;
  const DosError error = Entries(host, directory, entries);
  if (error != kDosOk) return error;
  const std::string* first = nullptr;
  for (const HostEntry& entry : *entries) {
    // Taking the smallest name makes the choice independent of listing order: of "Readme" and
    // "README", the latter wins, as 'E' sorts before 'e'.
    if (EqualIgnoringCase(entry.name, name) && (first == nullptr || entry.name < *first)) {
      first = &entry.name;
    }
  }
  if (first == nullptr) return kDosFileNotFound;
  found = *first;
  return kDosOk;
}

// Asks the host what stands there now instead of being told the outcome, so a failed attempt is
// handled like a successful one. A call follows one name only; a rename needs one for the old name
// and one for the new.
void DirectoryNameIndex::NoteChanged(Host& host, const std::string& directory,
                                     const std::string& path, std::string_view name) {
  if (listings_.empty()) return;
  HostEntry now;
  const bool exists = host.Stat(HostPath(path), now) == kDosOk;
  // Done before the parent is looked up, since the early returns below would otherwise leave a
  // stale listing under a reused identity.
  if (exists && now.isDirectory) Forget(host, path);
  HostFileId id;
  if (host.Identify(HostPath(OrCurrent(directory)), id) != kDosOk) return;
  auto it = listings_.find(id);
  if (it == listings_.end()) return;
  std::vector<HostEntry>& entries = it->second;
  // Compares exactly, because names that differ only in case can be separate entries.
  auto same = std::find_if(entries.begin(), entries.end(),
                           [name](const HostEntry& entry) { return entry.name == name; });
  if (!exists) {
    if (same != entries.end()) entries.erase(same);
    return;
  }
  now.name = std::string(name);
  if (same != entries.end()) {
    *same = TypeOnly(std::move(now));
  } else {
    entries.push_back(TypeOnly(std::move(now)));
  }
}

// Must run while the directory still exists: once it is gone, Identify fails and the listing
// stays.
void DirectoryNameIndex::Forget(Host& host, const std::string& path) {
  if (listings_.empty()) return;
  HostFileId id;
  if (host.Identify(HostPath(OrCurrent(path)), id) == kDosOk) listings_.erase(id);
}

}  // namespace vantrim
