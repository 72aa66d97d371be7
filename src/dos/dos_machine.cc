// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/dos_machine.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>

#include "dos/dos_names.h"

namespace vantrim {
namespace {

constexpr int16_t kFirstHandle = 5;  // 0-4 are the standard devices on DOS
constexpr int16_t kLastHandle = 32767;
constexpr std::size_t kMaxSearches = 16;
constexpr uint8_t kShareDenyNone = 4;

// The length of the drive prefix ("C:") that begins a host path on a host with drives.
std::size_t DriveLength(const Host& host, std::string_view path) {
  return host.NamesHaveDrives() ? DrivePrefix(path).size() : 0;
}

// A host path with one more part. A bare drive ("C:") takes the part without a separator, so
// that it stays relative to that drive's working directory.
std::string Append(const Host& host, const std::string& path, std::string_view component) {
  if (path.empty() || path.back() == '/' || DriveLength(host, path) == path.size()) {
    return path + std::string(component);
  }
  return path + "/" + std::string(component);
}

// The directory that holds a host path ("" for the current one, a bare drive for the current
// one of that drive).
std::string ParentOf(const Host& host, const std::string& path) {
  const std::size_t drive = DriveLength(host, path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < drive) return path.substr(0, drive);
  if (slash == drive) return path.substr(0, drive + 1);
  return path.substr(0, slash);
}

// A host path as the host takes it: "" is the current directory.
std::string OrCurrent(const std::string& path) { return path.empty() ? "." : path; }

// The last part of a host path, after the directory that ParentOf gives.
std::string_view LastPartOf(std::string_view path, std::string_view parent) {
  path.remove_prefix(parent.size());
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

// Whether a host path names a root directory ("/", "C:/"), which lists no "." and "..".
bool IsRoot(const Host& host, const std::string& path) {
  return !path.empty() && path.back() == '/' && ParentOf(host, path) == path;
}

// A host path without its "." and ".." components, each ".." taking away the component before
// it, as the text reads (a ".." after a symbolic link leads elsewhere on disk). "" is the
// current directory.
std::string WithoutDots(const Host& host, const std::string& path) {
  const std::size_t drive = DriveLength(host, path);
  const bool absolute = path.size() > drive && path[drive] == '/';
  std::vector<std::string_view> parts;
  std::string_view rest = std::string_view(path).substr(drive + (absolute ? 1 : 0));
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      parts.push_back(part);
    } else if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!absolute) {
      parts.push_back(part);  // above the current directory
    }
  }
  std::string result = path.substr(0, drive + (absolute ? 1 : 0));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  return result;
}

// A host path split where the case-blind resolution stopped: `resolved` names entries that
// exist, `rest` is the part from the first missing one on, as written.
struct ResolvedPath {
  std::string resolved;
  std::string rest;
  std::string Joined(const Host& host) const {
    if (rest.empty()) return resolved;
    return Append(host, resolved, rest);
  }
};

// A name that does not exist as written is looked for without regard to case in the kept
// listing of its directory (see DirectoryNameIndex). A listing that fails gives its error: a
// name is never taken as missing for a listing that broke off.
DosError Resolve(Host& host, DirectoryNameIndex& names, std::string_view name,
                 ResolvedPath& result) {
  const DosPath path = SplitDosPath(name);
  result = ResolvedPath{};
  if (host.NamesHaveDrives()) result.resolved = DrivePrefix(name);
  if (path.absolute) result.resolved += "/";
  bool missing = !host.NamesAreCaseSensitive();  // such a host finds the names itself
  DosError failed = kDosOk;
  for (const std::string& component : path.components) {
    if (missing) {
      // In place: a name of many components must not be copied once per component.
      if (!result.rest.empty() && result.rest.back() != '/') result.rest += '/';
      result.rest += component;
      continue;
    }
    std::string candidate = Append(host, result.resolved, component);
    HostEntry entry;
    if (component == "." || component == ".." || host.Stat(HostPath(candidate), entry) == kDosOk) {
      result.resolved = std::move(candidate);
      continue;
    }
    std::string found;
    const DosError error = names.Find(host, result.resolved, component, found);
    if (error == kDosOk) {
      result.resolved = Append(host, result.resolved, found);
      continue;
    }
    // A directory that the run may not read leaves the name as written, which the host then
    // finds or not. Any other failed listing is a fault; the rest stays as written all the
    // same, for a caller that shows it.
    if (error != kDosFileNotFound && error != kDosPathNotFound && error != kDosAccessDenied) {
      failed = error;
    }
    missing = true;
    result.rest = component;
  }
  return failed;
}

bool IsSpecialName(std::string_view name) { return name == "." || name == ".."; }

uint8_t AttributeOf(const HostEntry& entry) {
  uint8_t attribute = 0;
  if (entry.isReadOnly && !entry.isDirectory) attribute |= kAttrReadOnly;
  if (entry.isHidden && !IsSpecialName(entry.name)) attribute |= kAttrHidden;
  if (entry.isSpecial || entry.isSystem) attribute |= kAttrSystem;
  if (entry.isDirectory) attribute |= kAttrDirectory;
  return attribute;
}

// Hidden, system and directory entries are found only when the search asks for their bit.
bool AttributeAllows(uint8_t entryAttribute, uint8_t searchAttribute) {
  constexpr uint8_t kOnlyOnRequest = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (entryAttribute & kOnlyOnRequest & ~searchAttribute) == 0;
}

// The first eight bytes of a name as one number that orders as the bytes do (a shorter name
// before a longer one that it begins).
uint64_t SortKeyOf(std::string_view name) {
  uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  }
  return key;
}

// A name's place in byte order, by its first eight bytes.
struct SortKey {
  uint64_t key;
  uint32_t index;
};

// Sorts by key in a few passes over the keys, one per byte that tells them apart, instead of
// n log n comparisons: a directory of many thousand names sorts in a fraction of the time.
void RadixSort(std::vector<SortKey>& keys) {
  std::vector<SortKey> spare(keys.size());
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const SortKey& k : keys) ++start[((k.key >> shift) & 0xFF) + 1];
    if (std::find(start.begin(), start.end(), keys.size()) != start.end()) continue;  // one value
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const SortKey& k : keys) spare[start[(k.key >> shift) & 0xFF]++] = k;
    keys.swap(spare);
  }
}

// The positions in `listing` of the entries that match the pattern and the attribute, in byte
// order of their names: by their first eight bytes, then names that share those by the rest.
std::vector<uint32_t> MatchesInByteOrder(const std::vector<HostEntry>& listing,
                                         std::string_view pattern, uint8_t attribute) {
  std::vector<SortKey> keys;
  for (uint32_t i = 0; i < listing.size(); ++i) {
    const HostEntry& entry = listing[i];
    if (MatchesDosPattern(pattern, entry.name) && AttributeAllows(AttributeOf(entry), attribute)) {
      keys.push_back(SortKey{SortKeyOf(entry.name), i});
    }
  }
  RadixSort(keys);
  for (std::size_t first = 0; first < keys.size();) {
    std::size_t end = first + 1;
    while (end < keys.size() && keys[end].key == keys[first].key) ++end;
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first),
              keys.begin() + static_cast<std::ptrdiff_t>(end),
              [&listing](const SortKey& a, const SortKey& b) {
                return listing[a.index].name < listing[b.index].name;
              });
    first = end;
  }
  std::vector<uint32_t> order;
  order.reserve(keys.size());
  for (const SortKey& k : keys) order.push_back(k.index);
  return order;
}

void PutWord(FindBlock& block, std::size_t offset, uint16_t value) {
  block.bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  block.bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(FindBlock& block, std::size_t offset, uint32_t value) {
  PutWord(block, offset, static_cast<uint16_t>(value & 0xFFFF));
  PutWord(block, offset + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t GetLong(const FindBlock& block, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= uint32_t{block.bytes[offset + i]} << (8 * i);
  return value;
}

// Bytes 0-3 of the block hold the search number (0: no search), bytes 4-7 how many entries
// the search has reported.
constexpr std::size_t kSearchNumberOffset = 0;
constexpr std::size_t kSearchPositionOffset = 4;

void PutSearchState(FindBlock& block, uint32_t number, uint32_t position) {
  std::fill(block.bytes.begin(), block.bytes.begin() + FindBlock::kAttributeOffset, 0);
  PutLong(block, kSearchNumberOffset, number);
  PutLong(block, kSearchPositionOffset, position);
}

// A time of last write in the DOS packed forms, in local time; times before 1980 give the
// first moment DOS knows, times after 2107 the last.
void PackDosTime(int64_t seconds, uint16_t& packedTime, uint16_t& packedDate) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm* local = std::localtime(&time);
  if (local == nullptr || local->tm_year < 80) {
    packedTime = 0;
    packedDate = (1 << 5) | 1;
    return;
  }
  if (local->tm_year > 207) {
    packedTime = (23 << 11) | (59 << 5) | 29;
    packedDate = (127 << 9) | (12 << 5) | 31;
    return;
  }
  const int second = std::min(local->tm_sec, 59);
  packedTime = static_cast<uint16_t>((local->tm_hour << 11) | (local->tm_min << 5) | (second / 2));
  packedDate = static_cast<uint16_t>(((local->tm_year - 80) << 9) | ((local->tm_mon + 1) << 5) |
                                     local->tm_mday);
}

// Without its status an entry shows 0 for time, date and size.
void FillFoundEntry(FindBlock& block, const HostEntry& entry, bool hasStatus) {
  block.bytes[FindBlock::kAttributeOffset] = AttributeOf(entry);
  uint16_t packedTime = 0;
  uint16_t packedDate = 0;
  if (hasStatus) PackDosTime(entry.modifiedTime, packedTime, packedDate);
  PutWord(block, FindBlock::kTimeOffset, packedTime);
  PutWord(block, FindBlock::kDateOffset, packedDate);
  const uint32_t size = entry.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.size);
  PutLong(block, FindBlock::kSizeOffset, size);
  const std::string name = FoundNameFor(entry.name);
  auto nameField = block.bytes.begin() + FindBlock::kNameOffset;
  std::fill(nameField, nameField + FindBlock::kNameBytes, 0);
  std::copy(name.begin(), name.end(), nameField);
}

// Read-only is checked here, not left to the host: a process with every right (root) would
// write or delete the file all the same.
bool IsReadOnlyFile(Host& host, const std::string& hostPath) {
  HostEntry entry;
  return host.Stat(HostPath(hostPath), entry) == kDosOk && !entry.isDirectory && entry.isReadOnly;
}

DosError DeleteHostFile(Host& host, const std::string& hostPath) {
  HostEntry entry;
  DosError error = host.Stat(HostPath(hostPath), entry);
  if (error != kDosOk) return error;
  if (entry.isDirectory || entry.isReadOnly) return kDosAccessDenied;
  return host.Unlink(HostPath(hostPath));
}

}  // namespace

DosMachine::DosMachine(Host& host) : host_(host), terminal_(host), sinks_{&terminal_} {}

DosMachine::~DosMachine() {
  for (const auto& [number, file] : openFiles_) (void)host_.Close(file.hostHandle);
  openFiles_.clear();
  UnlockDirectories();
}

// --- Names -------------------------------------------------------------------------------

DosError DosMachine::PathOf(std::string_view name, std::string& path) {
  ResolvedPath resolved;
  const DosError error = Resolve(host_, names_, name, resolved);
  path = resolved.Joined(host_);
  // A bare drive ("C:") names the working directory of that drive.
  if (path.empty() && !name.substr(0, name.find('\0')).empty()) path = ".";
  return error;
}

DosError DosMachine::PathsOf(std::string_view from, std::string_view to, std::string& fromPath,
                             std::string& toPath) {
  const DosError error = PathOf(from, fromPath);
  return error != kDosOk ? error : PathOf(to, toPath);
}

HostPath DosMachine::ToHostPath(std::string_view name) {
  std::string path;
  (void)PathOf(name, path);  // a failed listing leaves the name as written
  return HostPath(std::move(path));
}

HostPath DosMachine::DirectoryOf(const HostPath& path) const {
  return HostPath(OrCurrent(ParentOf(host_, path.text)));
}

HostPath DosMachine::Beside(const HostPath& path, std::string_view name) const {
  return HostPath(Append(host_, ParentOf(host_, path.text), name));
}

bool DosMachine::SameFile(const HostPath& a, const HostPath& b) {
  return a == b || host_.SameEntry(HostPath(OrCurrent(a.text)), HostPath(OrCurrent(b.text)));
}

void DosMachine::NoteChanged(const std::string& path) {
  const std::string parent = ParentOf(host_, path);
  names_.NoteChanged(host_, parent, path, LastPartOf(path, parent));
}

bool DosMachine::SameFile(std::string_view a, std::string_view b) {
  ResolvedPath first, second;
  // A directory that cannot be listed leaves the rest as written, compared as such.
  (void)Resolve(host_, names_, a, first);
  (void)Resolve(host_, names_, b, second);
  // A host that finds names itself leaves whole paths unresolved: ask it about the entries, or
  // about the directories of two names that are not there yet.
  if (!host_.NamesAreCaseSensitive()) {
    const std::string firstPath = first.Joined(host_);
    const std::string secondPath = second.Joined(host_);
    if (host_.SameEntry(HostPath(OrCurrent(firstPath)), HostPath(OrCurrent(secondPath))))
      return true;
    const std::string firstParent = ParentOf(host_, firstPath);
    const std::string secondParent = ParentOf(host_, secondPath);
    const std::string_view firstName = LastPartOf(firstPath, firstParent);
    if (!IsSpecialName(firstName) &&
        EqualIgnoringCase(firstName, LastPartOf(secondPath, secondParent)) &&
        host_.SameEntry(HostPath(OrCurrent(firstParent)), HostPath(OrCurrent(secondParent)))) {
      return true;
    }
  }
  // The parts that exist are compared as entries on disk, so that "." and the absolute path
  // of the working directory are the same; what does not exist yet would be found without
  // regard to case once it is made.
  if (!EqualIgnoringCase(first.rest, second.rest)) return false;
  if (first.resolved == second.resolved) return true;
  return host_.SameEntry(HostPath(first.resolved.empty() ? "." : first.resolved),
                         HostPath(second.resolved.empty() ? "." : second.resolved));
}

bool DosMachine::NamesAreCaseSensitive() const { return host_.NamesAreCaseSensitive(); }

// --- Files by handle ---------------------------------------------------------------------

DosError DosMachine::OpenHostFile(const std::string& hostPath, HostOpenMode mode, uint8_t access,
                                  int16_t& handle) {
  handle = 0;
  int16_t number = kFirstHandle;
  while (openFiles_.count(number) != 0) {
    if (number == kLastHandle) return kDosTooManyOpenFiles;
    ++number;
  }
  HostHandle hostHandle = 0;
  DosError error = host_.Open(HostPath(hostPath), mode, hostHandle);
  if (error != kDosOk) return error;
  openFiles_[number] = OpenFileEntry{hostHandle, hostPath, access};
  handle = number;
  return kDosOk;
}

DosError DosMachine::CreateHostFile(std::string_view name, uint8_t attribute, HostOpenMode mode,
                                    int16_t& handle) {
  handle = 0;
  if ((attribute & (kAttrDirectory | kAttrVolumeLabel)) != 0) return kDosAccessDenied;
  std::string path;
  const DosError error = PathOf(name, path);
  if (error != kDosOk) return error;
  return CreateHostFile(HostPath(std::move(path)), mode, handle);
}

DosError DosMachine::CreateHostFile(const HostPath& path, HostOpenMode mode, int16_t& handle) {
  handle = 0;
  if (IsReadOnlyFile(host_, path.text)) return kDosAccessDenied;
  const DosError error = OpenHostFile(path.text, mode, 2, handle);
  NoteChanged(path.text);
  return error;
}

DosError DosMachine::CreateFile(const HostPath& path, uint8_t attribute, int16_t& handle) {
  handle = 0;
  if ((attribute & (kAttrDirectory | kAttrVolumeLabel)) != 0) return kDosAccessDenied;
  return CreateHostFile(path, HostOpenMode::kCreateTruncate, handle);
}

DosError DosMachine::CreateNewFile(const HostPath& path, uint8_t attribute, int16_t& handle) {
  handle = 0;
  if ((attribute & (kAttrDirectory | kAttrVolumeLabel)) != 0) return kDosAccessDenied;
  return CreateHostFile(path, HostOpenMode::kCreateNew, handle);
}

DosError DosMachine::CreateFile(std::string_view name, uint8_t attribute, int16_t& handle) {
  return CreateHostFile(name, attribute, HostOpenMode::kCreateTruncate, handle);
}

DosError DosMachine::CreateNewFile(std::string_view name, uint8_t attribute, int16_t& handle) {
  return CreateHostFile(name, attribute, HostOpenMode::kCreateNew, handle);
}

DosError DosMachine::OpenFile(std::string_view name, uint8_t mode, int16_t& handle) {
  handle = 0;
  const uint8_t access = mode & 0x03;
  const uint8_t sharing = (mode >> 4) & 0x07;
  // The host has no sharing modes to enforce; they are only checked for validity.
  if (access == 3 || sharing > kShareDenyNone) return kDosInvalidAccessCode;
  std::string path;
  if (const DosError error = PathOf(name, path); error != kDosOk) return error;
  return OpenFile(HostPath(std::move(path)), mode, handle);
}

DosError DosMachine::OpenFile(const HostPath& path, uint8_t mode, int16_t& handle) {
  handle = 0;
  const uint8_t access = mode & 0x03;
  const uint8_t sharing = (mode >> 4) & 0x07;
  if (access == 3 || sharing > kShareDenyNone) return kDosInvalidAccessCode;
  if (access != 0 && IsReadOnlyFile(host_, path.text)) return kDosAccessDenied;
  const HostOpenMode hostMode = access == 0   ? HostOpenMode::kRead
                                : access == 1 ? HostOpenMode::kWrite
                                              : HostOpenMode::kReadWrite;
  return OpenHostFile(path.text, hostMode, access, handle);
}

DosMachine::OpenFileEntry* DosMachine::FindOpenFile(int16_t handle) {
  auto it = openFiles_.find(handle);
  return it == openFiles_.end() ? nullptr : &it->second;
}

DosError DosMachine::ReadFile(int16_t handle, uint8_t* buffer, std::size_t count,
                              std::size_t& done) {
  done = 0;
  OpenFileEntry* file = FindOpenFile(handle);
  if (file == nullptr) return kDosInvalidHandle;
  if (file->access == 1) return kDosAccessDenied;
  return host_.Read(file->hostHandle, buffer, count, done);
}

DosError DosMachine::WriteFile(int16_t handle, const uint8_t* buffer, std::size_t count,
                               std::size_t& done) {
  done = 0;
  OpenFileEntry* file = FindOpenFile(handle);
  if (file == nullptr) return kDosInvalidHandle;
  if (file->access == 0) return kDosAccessDenied;
  return host_.Write(file->hostHandle, buffer, count, done);
}

DosError DosMachine::SeekFile(int16_t handle, uint8_t origin, int64_t offset, int64_t& position) {
  OpenFileEntry* file = FindOpenFile(handle);
  if (file == nullptr) return kDosInvalidHandle;
  HostSeekOrigin hostOrigin;
  switch (origin) {
    case kSeekFromStart:
      hostOrigin = HostSeekOrigin::kStart;
      break;
    case kSeekFromCurrent:
      hostOrigin = HostSeekOrigin::kCurrent;
      break;
    case kSeekFromEnd:
      hostOrigin = HostSeekOrigin::kEnd;
      break;
    default:
      return kDosInvalidParameter;
  }
  return host_.Seek(file->hostHandle, offset, hostOrigin, position);
}

DosError DosMachine::CommitFile(int16_t handle) {
  OpenFileEntry* file = FindOpenFile(handle);
  if (file == nullptr) return kDosInvalidHandle;
  return host_.Commit(file->hostHandle);
}

DosError DosMachine::LockDirectory(const HostPath& path) {
  HostHandle handle = 0;
  const DosError error = host_.LockDirectory(path, handle);
  if (error != kDosOk) return error;
  // Listings are kept from here on, made afresh: nothing listed before the lock is trusted.
  names_.Keep(false);
  names_.Keep(true);
  lockedDirectories_.push_back(handle);
  return kDosOk;
}

void DosMachine::UnlockDirectories() {
  for (const HostHandle handle : lockedDirectories_) (void)host_.UnlockDirectory(handle);
  if (!lockedDirectories_.empty()) names_.Keep(false);
  lockedDirectories_.clear();
}

DosError DosMachine::CloseFile(int16_t handle) {
  auto it = openFiles_.find(handle);
  if (it == openFiles_.end()) return kDosInvalidHandle;
  const HostHandle hostHandle = it->second.hostHandle;
  openFiles_.erase(it);
  return host_.Close(hostHandle);
}

// --- Directory search --------------------------------------------------------------------

DosError DosMachine::FindFirst(std::string_view pattern, uint8_t attribute, FindBlock& block,
                               FoundDetail detail) {
  // A block starts a new search: the one it held before is over.
  searches_.erase(GetLong(block, kSearchNumberOffset));
  PutSearchState(block, 0, 0);

  std::string_view directoryName, last;
  SplitLastComponent(pattern, directoryName, last);
  Search search;
  DosError error = PathOf(directoryName, search.directory);
  if (error != kDosOk) return error;
  search.attribute = attribute;
  search.detail = detail;
  // Names and types come from the directory itself; a status is read only for an entry that
  // the search reports, and with kTypeOnly only when the caller asks for it. The listing also
  // serves later lookups of names without regard to case.
  std::vector<HostEntry> listed;
  const std::vector<HostEntry>* entries = nullptr;
  error = ListDirectory(search.directory, listed, entries);
  if (error != kDosOk) return error;
  const std::vector<HostEntry>& listing = *entries;
  // No volume labels on this host; an empty last part names no entry.
  if (last.empty() || attribute == kAttrVolumeLabel) return kDosNoMoreFiles;

  // A subdirectory lists itself and its parent first, as on DOS.
  if ((attribute & kAttrDirectory) != 0 && !IsRoot(host_, search.directory)) {
    const std::string here = OrCurrent(search.directory);
    for (const char* special : {".", ".."}) {
      Candidate candidate;
      if (host_.Stat(HostPath(Append(host_, here, special)), candidate.entry) != kDosOk) continue;
      candidate.entry.name = special;
      candidate.hasStatus = true;
      if (MatchesDosPattern(last, special)) search.candidates.push_back(std::move(candidate));
    }
  }
  const std::vector<uint32_t> matches = MatchesInByteOrder(listing, last, attribute);
  search.candidates.reserve(search.candidates.size() + matches.size());
  for (const uint32_t index : matches) {
    search.candidates.push_back(Candidate{listing[index], false});
  }

  if (nextSearchNumber_ == 0) nextSearchNumber_ = 1;
  const uint32_t number = nextSearchNumber_++;
  error = ReportFrom(block, number, search, 0);
  if (error != kDosOk) return error;
  searches_[number] = std::move(search);
  while (searches_.size() > kMaxSearches) searches_.erase(searches_.begin());
  return kDosOk;
}

DosError DosMachine::ListDirectory(const std::string& directory, std::vector<HostEntry>& listed,
                                   const std::vector<HostEntry>*& entries) {
  // A host that finds names itself keeps no names: it lists afresh for each search.
  if (host_.NamesAreCaseSensitive()) return names_.Entries(host_, directory, entries);
  entries = nullptr;
  const DosError error = host_.ListTypes(HostPath(directory), listed);
  if (error == kDosOk) entries = &listed;
  return error;
}

DosError DosMachine::ForEachFoundName(std::string_view pattern, uint8_t attribute,
                                      const std::function<void(const std::string&)>& visit) {
  std::string_view directoryName, last;
  SplitLastComponent(pattern, directoryName, last);
  std::vector<HostEntry> listed;
  const std::vector<HostEntry>* entries = nullptr;
  std::string directory;
  DosError error = PathOf(directoryName, directory);
  if (error == kDosOk) error = ListDirectory(directory, listed, entries);
  if (error != kDosOk) return error;
  if (last.empty() || attribute == kAttrVolumeLabel) return kDosNoMoreFiles;
  bool found = false;
  for (const HostEntry& entry : *entries) {
    if (MatchesDosPattern(last, entry.name) && AttributeAllows(AttributeOf(entry), attribute)) {
      found = true;
      visit(entry.name);
    }
  }
  return found ? kDosOk : kDosNoMoreFiles;
}

bool DosMachine::ReadStatus(const Search& search, Candidate& candidate) {
  HostEntry status;
  const std::string path = Append(host_, search.directory, candidate.entry.name);
  if (host_.Stat(HostPath(path), status) != kDosOk) return false;
  status.name = std::move(candidate.entry.name);
  candidate.entry = std::move(status);
  candidate.hasStatus = true;
  return AttributeAllows(AttributeOf(candidate.entry), search.attribute);
}

DosError DosMachine::ReportFrom(FindBlock& block, uint32_t number, Search& search,
                                std::size_t position) {
  for (; position < search.candidates.size(); ++position) {
    Candidate& candidate = search.candidates[position];
    // An entry that went, or changed its type, since the directory was listed is passed over.
    if (!candidate.hasStatus && search.detail == FoundDetail::kComplete &&
        !ReadStatus(search, candidate)) {
      continue;
    }
    FillFoundEntry(block, candidate.entry, candidate.hasStatus);
    PutSearchState(block, number, static_cast<uint32_t>(position + 1));
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

DosError DosMachine::FindNext(FindBlock& block) {
  const uint32_t number = GetLong(block, kSearchNumberOffset);
  const uint32_t position = GetLong(block, kSearchPositionOffset);
  auto it = searches_.find(number);
  if (it == searches_.end()) return kDosNoMoreFiles;
  const DosError error = ReportFrom(block, number, it->second, position);
  if (error != kDosOk) searches_.erase(it);
  return error;
}

DosError DosMachine::CompleteFoundEntry(FindBlock& block) {
  const uint32_t position = GetLong(block, kSearchPositionOffset);
  auto it = searches_.find(GetLong(block, kSearchNumberOffset));
  if (it == searches_.end() || position == 0 || position > it->second.candidates.size()) {
    return kDosFileNotFound;
  }
  Candidate& candidate = it->second.candidates[position - 1];
  if (!candidate.hasStatus) {
    (void)ReadStatus(it->second, candidate);  // a changed type is shown, not passed over
    if (!candidate.hasStatus) return kDosFileNotFound;
  }
  FillFoundEntry(block, candidate.entry, true);
  return kDosOk;
}

const HostEntry* DosMachine::FoundEntry(const FindBlock& block, const Search*& search) const {
  const uint32_t position = GetLong(block, kSearchPositionOffset);
  auto it = searches_.find(GetLong(block, kSearchNumberOffset));
  if (it == searches_.end() || position == 0 || position > it->second.candidates.size()) {
    return nullptr;
  }
  search = &it->second;
  return &it->second.candidates[position - 1].entry;
}

DosError DosMachine::DeleteFoundFile(const FindBlock& block) {
  const Search* search = nullptr;
  const HostEntry* entry = FoundEntry(block, search);
  if (entry == nullptr) return kDosFileNotFound;
  const std::string path = Append(host_, search->directory, entry->name);
  const DosError error = DeleteHostFile(host_, path);
  NoteChanged(path);
  return error;
}

DosError DosMachine::FoundHostName(const FindBlock& block, std::string& name) const {
  const Search* search = nullptr;
  const HostEntry* entry = FoundEntry(block, search);
  if (entry == nullptr) return kDosFileNotFound;
  name = entry->name;
  return kDosOk;
}

// --- Names on disk -----------------------------------------------------------------------

DosError DosMachine::DeleteFile(std::string_view name) {
  if (HasWildcards(StripDrive(name))) return kDosFileNotFound;
  std::string path;
  const DosError error = PathOf(name, path);
  return error != kDosOk ? error : DeleteFile(HostPath(std::move(path)));
}

DosError DosMachine::DeleteFile(const HostPath& path) {
  const DosError error = DeleteHostFile(host_, path.text);
  NoteChanged(path.text);
  return error;
}

DosError DosMachine::DeleteOwnFile(std::string_view name) {
  std::string path;
  const DosError error = PathOf(name, path);
  return error != kDosOk ? error : DeleteOwnFile(HostPath(std::move(path)));
}

DosError DosMachine::DeleteOwnFile(const HostPath& path) {
  const DosError error = host_.Unlink(path);
  NoteChanged(path.text);
  return error;
}

DosError DosMachine::RenameFile(std::string_view from, std::string_view to) {
  std::string fromPath, toPath;
  DosError error = PathsOf(from, to, fromPath, toPath);
  if (error != kDosOk) return error;
  HostEntry entry;
  error = host_.Stat(HostPath(fromPath), entry);
  if (error != kDosOk) return error;
  error = host_.Rename(HostPath(fromPath), HostPath(toPath));
  NoteChanged(fromPath);
  NoteChanged(toPath);
  return error;
}

DosError DosMachine::RemoveDirectory(std::string_view name) {
  std::string path;
  if (const DosError error = PathOf(name, path); error != kDosOk) return error;
  return RemoveHostDirectory(path);
}

DosError DosMachine::RemoveHostDirectory(std::string path) {
  if (path.empty()) path = ".";
  HostEntry entry;
  // Only a directory that is not there is one not found; a status that fails otherwise (an I/O
  // error) is that failure, never taken for a directory already gone.
  const DosError status = host_.Stat(HostPath(Append(host_, path, ".")), entry);
  if (status == kDosFileNotFound || status == kDosPathNotFound ||
      (status == kDosOk && !entry.isDirectory)) {
    return kDosPathNotFound;
  }
  if (status != kDosOk) return status;
  if (host_.IsCurrentDirectory(HostPath(path))) return kDosCurrentDirectory;
  names_.Forget(host_, path);
  const DosError error = host_.RemoveDirectory(HostPath(path));
  NoteChanged(path);
  return error;
}

DosError DosMachine::MakeDirectory(std::string_view name) {
  std::string path;
  DosError error = PathOf(name, path);
  if (error != kDosOk) return error;
  error = host_.MakeDirectory(HostPath(path));
  NoteChanged(path);
  return error == kDosFileExists ? kDosAccessDenied : error;  // as DOS refuses a taken name
}

DosError DosMachine::GetAttributes(std::string_view name, uint8_t& attribute) {
  attribute = 0;
  std::string path;
  const DosError error = PathOf(name, path);
  return error != kDosOk ? error : GetAttributes(HostPath(std::move(path)), attribute);
}

DosError DosMachine::GetAttributes(const HostPath& path, uint8_t& attribute) {
  attribute = 0;
  HostEntry entry;
  const DosError error = host_.Stat(path, entry);
  if (error != kDosOk) return error;
  attribute = AttributeOf(entry);
  return kDosOk;
}

DosError DosMachine::ReplaceFile(std::string_view from, std::string_view to) {
  std::string fromPath, toPath;
  const DosError error = PathsOf(from, to, fromPath, toPath);
  return error != kDosOk ? error
                         : ReplaceFile(HostPath(std::move(fromPath)), HostPath(std::move(toPath)));
}

DosError DosMachine::ReplaceFile(const HostPath& from, const HostPath& to) {
  const DosError error = host_.Replace(from, to);
  NoteChanged(from.text);
  NoteChanged(to.text);
  return error;
}

DosError DosMachine::LinkFile(std::string_view from, std::string_view to) {
  std::string fromPath, toPath;
  const DosError error = PathsOf(from, to, fromPath, toPath);
  return error != kDosOk ? error
                         : LinkFile(HostPath(std::move(fromPath)), HostPath(std::move(toPath)));
}

DosError DosMachine::LinkFile(const HostPath& from, const HostPath& to) {
  HostEntry entry;
  DosError error = host_.Stat(from, entry);
  if (error != kDosOk) return error;
  error = host_.Link(from, to);
  NoteChanged(to.text);
  return error;
}

DosError DosMachine::CopyAccess(const HostPath& from, int16_t handle) {
  OpenFileEntry* file = FindOpenFile(handle);
  if (file == nullptr) return kDosInvalidHandle;
  return host_.CopyAccess(from, file->hostHandle);
}

DosError DosMachine::BecomeOwnerOf(std::string_view name) {
  std::string path;
  const DosError error = PathOf(name, path);
  return error == kDosOk ? host_.BecomeOwnerOf(HostPath(std::move(path))) : error;
}

HostPath DosMachine::ResolveLinks(std::string_view name) {
  constexpr int kMostLinks = 32;
  std::string path = ToHostPath(name).text;
  for (int link = 0; link < kMostLinks; ++link) {
    std::string target;
    if (host_.ReadLink(HostPath(path), target) != kDosOk || target.empty()) break;
    // A host with drives also separates by "\" (and finds names itself); elsewhere a "\" or
    // a wildcard in a link's target is part of a name on disk.
    if (host_.NamesHaveDrives()) std::replace(target.begin(), target.end(), '\\', '/');
    const bool absolute =
        target[0] == '/' || (host_.NamesHaveDrives() && target.size() > 1 && target[1] == ':');
    path = absolute ? target : Append(host_, ParentOf(host_, path), target);
  }
  return HostPath(std::move(path));
}

DosError DosMachine::MayRemove(std::string_view name) {
  std::string path;
  if (const DosError error = PathOf(name, path); error != kDosOk) return error;
  return MayRemove(HostPath(std::move(path)));
}

DosError DosMachine::MayCreateIn(std::string_view name) {
  std::string path;
  if (const DosError error = PathOf(name, path); error != kDosOk) return error;
  return MayCreateIn(HostPath(std::move(path)));
}

DosError DosMachine::MayRemove(const HostPath& path) {
  return host_.CheckMayRemove(HostPath(OrCurrent(path.text)));
}

DosError DosMachine::MayCreateIn(const HostPath& directory) {
  return host_.CheckMayCreateIn(directory);
}

DosError DosMachine::CheckWholeDirectory(std::string_view name, Refusal& refusal,
                                         std::size_t& fileCount) {
  return CleanWholeDirectory(name, refusal, false, fileCount);
}

DosError DosMachine::RemoveWholeDirectory(std::string_view name, Refusal& refusal) {
  std::size_t fileCount = 0;
  return CleanWholeDirectory(name, refusal, true, fileCount);
}

DosError DosMachine::CleanWholeDirectory(std::string_view name, Refusal& refusal, bool remove,
                                         std::size_t& fileCount) {
  refusal = Refusal{};
  fileCount = 0;
  std::string written;
  DosError error = PathOf(name, written);
  if (error != kDosOk) return error;
  // The directory by its own name in its parent, so that the rights asked for and the removal
  // at the end concern the directory that is emptied.
  const std::string path = WithoutDots(host_, written);
  if (path != written) {
    HostEntry entry;
    const DosError found = host_.Stat(HostPath(OrCurrent(path)), entry);
    // A failure to look is no answer about the link: it is reported as it is.
    if (found != kDosOk && found != kDosFileNotFound && found != kDosPathNotFound) return found;
    if (found != kDosOk || !entry.isDirectory ||
        !host_.SameEntry(HostPath(OrCurrent(path)), HostPath(OrCurrent(written)))) {
      refusal = {"", 0, Refusal::Kind::kPathThroughLink};
      return kDosAccessDenied;
    }
  }
  // Asked before the directory is held open: a Win32 host holds it without leave to delete it.
  const DosError parentRights = host_.CheckMayRemove(HostPath(OrCurrent(path)));
  const DosError ownRights = host_.CheckMayCreateIn(HostPath(path));
  // Closed however this ends, also by an exception from below.
  HostDirectory held(host_);
  error = held.Open(HostPath(path));
  if (error != kDosOk) return error;
  const HostHandle directory = held.handle();
  std::vector<HostEntry> entries;
  error = host_.ListDirectory(directory, entries);
  fileCount = entries.size();
  // A directory that the run may not search cannot be listed either: that is the reason.
  if (error == kDosAccessDenied && ownRights == kDosAccessDenied) {
    refusal.kind = Refusal::Kind::kDirectoryRights;
  }
  if (error == kDosOk && entries.empty()) error = kDosNoMoreFiles;
  if (error == kDosOk) {
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    // What a delete by pattern would leave, or refuse: the directory could not go whole.
    constexpr uint8_t kStops = kAttrDirectory | kAttrHidden | kAttrSystem | kAttrReadOnly;
    for (const HostEntry& entry : entries) {
      if ((AttributeOf(entry) & kStops) == 0) continue;
      refusal = {entry.name, AttributeOf(entry), Refusal::Kind::kEntry};
      error = kDosAccessDenied;
      break;
    }
  }
  if (error == kDosOk) {
    error = CheckRightsToEmpty(directory, parentRights, ownRights, entries, refusal);
  }
  // The directory is emptied whole: its kept names, if any, are dropped once, not followed
  // file after file.
  if (remove && error == kDosOk) names_.Forget(host_, path);
  for (std::size_t i = 0; remove && error == kDosOk && i < entries.size(); ++i) {
    error = host_.UnlinkInDirectory(directory, entries[i].name);
    if (error == kDosFileNotFound) error = kDosOk;  // gone meanwhile
  }
  (void)held.Close();
  if (!remove || error != kDosOk) return error;
  return RemoveHostDirectory(path);
}

DosError DosMachine::CheckRightsToEmpty(HostHandle directory, DosError parentRights,
                                        DosError ownRights, const std::vector<HostEntry>& entries,
                                        Refusal& refusal) {
  const auto refused = [&](DosError error, Refusal::Kind kind, const std::string& entry) {
    if (error == kDosAccessDenied || error == kDosWriteProtected) refusal = {entry, 0, kind};
    return error;
  };
  if (parentRights != kDosOk) return refused(parentRights, Refusal::Kind::kParentRights, "");
  if (ownRights != kDosOk) return refused(ownRights, Refusal::Kind::kDirectoryRights, "");
  std::string entry;
  const DosError error = host_.CheckMayRemoveEach(directory, entries, entry);
  return error == kDosOk ? kDosOk : refused(error, Refusal::Kind::kEntryRights, entry);
}

DosError DosMachine::SyncDirectoryOf(std::string_view name) {
  std::string path;
  if (const DosError error = PathOf(name, path); error != kDosOk) return error;
  return SyncDirectoryOf(HostPath(std::move(path)));
}

DosError DosMachine::SyncDirectoryOf(const HostPath& path) {
  return host_.SyncDirectory(HostPath(ParentOf(host_, path.text)));
}

// --- Clock and console -------------------------------------------------------------------

LocalDateTime DosMachine::GetDateTime() { return host_.Now(); }

void DosMachine::ConsoleOutput(std::string_view bytes, char level) {
  std::string out(bytes);
  for (char& c : out) {
    if (static_cast<uint8_t>(c) == 0xFF) c = ' ';
  }
  if (diversion_ != nullptr) return diversion_->Show(ConsoleStream::kOutput, out, level);
  for (ConsoleSink* sink : sinks_) sink->Show(ConsoleStream::kOutput, out, level);
}

void DosMachine::ErrorOutput(std::string_view bytes, char level) {
  if (diversion_ != nullptr) return diversion_->Show(ConsoleStream::kError, bytes, level);
  for (ConsoleSink* sink : sinks_) sink->Show(ConsoleStream::kError, bytes, level);
}

void DosMachine::ConsoleSummary(std::string_view line, char level) {
  for (ConsoleSink* sink : sinks_) sink->Summary(line, level);
}

void DosMachine::AttachConsoleSink(ConsoleSink& sink) { sinks_.push_back(&sink); }

void DosMachine::DetachConsoleSink(ConsoleSink& sink) { std::erase(sinks_, &sink); }

}  // namespace vantrim
