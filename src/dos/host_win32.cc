// SPDX-License-Identifier: GPL-2.0-or-later
// The Win32 host: the system calls under the DOS services, and Windows error codes read as DOS
// error codes. Names are handed to the ANSI calls as they are, byte for byte, so they mean
// what they meant in the DOS files they came from; the file system finds them without regard
// to case, and a drive letter names that drive.

// winioctl.h builds on what windows.h declares, so it comes second.
#include "dos/windows_api_win32.h"
// clang-format off
#include <winioctl.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dos/host.h"
#include "dos/host_listing_fault.h"
#include "dos/reparse_link_win32.h"

namespace vantrim {
namespace {

// Not named by every toolchain's headers.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

// The last Windows code that the table read, with the code it gave, so that a message to the
// user can quote the system's own words for it (FailureReason).
struct LastFailure {
  DWORD number = 0;
  DosError code = kDosOk;
};
LastFailure lastFailure;

DosError DosErrorTableFor(DWORD error);

DosError DosErrorFor(DWORD error) {
  const DosError code = DosErrorTableFor(error);
  if (error != ERROR_SUCCESS) lastFailure = LastFailure{error, code};
  return code;
}

// The system's own words for a Windows code, without the line end it puts after them; "" when
// it has none.
std::string SystemMessage(DWORD error) {
  char text[512];
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// The one table from the host's errors to DOS error codes. Most Windows codes below 100 are
// the DOS codes themselves; the rest are read as the POSIX host reads their counterparts.
DosError DosErrorTableFor(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return kDosOk;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return kDosInvalidFunction;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return kDosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return kDosPathNotFound;
    // Neither says that anything is missing: the path could not be looked up at all.
    case ERROR_FILENAME_EXCED_RANGE:
      return kDosNameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:
      return kDosGeneralFailure;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kDosTooManyOpenFiles;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kDosFileExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_BUSY:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_INVALID_OWNER:
      return kDosAccessDenied;
    case ERROR_INVALID_HANDLE:
      return kDosInvalidHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return kDosOutOfMemory;
    case ERROR_INVALID_ACCESS:
      return kDosInvalidAccessCode;
    case ERROR_CURRENT_DIRECTORY:
      return kDosCurrentDirectory;
    case ERROR_NOT_SAME_DEVICE:
      return kDosNotSameDevice;
    case ERROR_NO_MORE_FILES:
      return kDosNoMoreFiles;
    case ERROR_WRITE_PROTECT:
      return kDosWriteProtected;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return kDosDriveNotReady;
    case ERROR_CRC:
    case ERROR_NOT_DOS_DISK:
      return kDosDataError;
    case ERROR_SEEK:
      return kDosSeekError;
    case ERROR_SECTOR_NOT_FOUND:
      return kDosSectorNotFound;
    case ERROR_WRITE_FAULT:
      return kDosWriteFault;
    case ERROR_READ_FAULT:
      return kDosReadFault;
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return kDosSharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
      return kDosLockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kErrorDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return kDosDiskFull;
    case ERROR_CANNOT_MAKE:
      return kDosCannotMake;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return kDosInvalidParameter;
    default:
      return kDosGeneralFailure;
  }
}

DosError LastError() { return DosErrorFor(::GetLastError()); }

HANDLE AsHandle(HostHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The path as the system calls want it: "\" between parts, "." for the current directory.
std::string NativePath(const std::string& path) {
  std::string native = path.empty() ? "." : path;
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

std::string LastPart(const std::string& path) {
  const std::string::size_type separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A file time (100 ns steps since 1601-01-01 UTC) as seconds since 1970-01-01 UTC and the
// nanoseconds past them.
void SetModified(HostEntry& entry, const FILETIME& time) {
  constexpr uint64_t kStepsPerSecond = 10'000'000;
  constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const uint64_t steps = (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  entry.modifiedTime = static_cast<int64_t>(steps / kStepsPerSecond) - kSecondsFrom1601To1970;
  entry.modifiedNanoseconds = static_cast<int32_t>(steps % kStepsPerSecond * 100);
}

// Whether a reparse point with this tag is a link: one that stands for another name (a
// symbolic link, a junction), as its tag's name-surrogate bit says. Other reparse points (a
// file kept in the cloud, a deduplicated one) are the file or directory itself. A system that
// marks a reparse point without telling its tag (Wine, for a Unix symbolic link) has a link.
bool IsLinkTag(DWORD tag) {
  constexpr DWORD kNameSurrogate = 0x20000000;
  return tag == 0 || (tag & kNameSurrogate) != 0;
}

// A link is an entry of its own, never the directory it leads to, as lstat(2) sees one.
HostEntry EntryFor(std::string name, DWORD attributes, DWORD reparseTag, DWORD sizeHigh,
                   DWORD sizeLow, const FILETIME& written) {
  HostEntry entry;
  entry.name = std::move(name);
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(reparseTag);
  entry.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
  entry.isSpecial = (attributes & FILE_ATTRIBUTE_DEVICE) != 0;
  entry.isReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  entry.isHidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.isSystem = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  entry.isSymbolicLink = link;
  entry.size = (uint64_t{sizeHigh} << 32) | sizeLow;
  SetModified(entry, written);
  return entry;
}

// Opens a file or directory for its identity only, following links.
HANDLE OpenForIdentity(const std::string& path) {
  return ::CreateFileA(NativePath(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = OpenForIdentity(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  return known;
}

// The reparse tag of the entry `path` itself (0 when it is no reparse point): its directory
// entry tells it, without the link being followed.
DWORD ReparseTagOf(const std::string& path) {
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileExA(NativePath(path).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return 0;
  ::FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
}

// Whether `path` is a directory that is a link (a symbolic link or a junction to one).
bool IsDirectoryLink(const std::string& path, DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(ReparseTagOf(path));
}

// Copies the parts of the security of `from` that `what` names onto `to`; false with the
// system's error when either file refuses.
bool CopySecurity(const std::string& from, const std::string& to, SECURITY_INFORMATION what) {
  const std::string source = NativePath(from);
  DWORD needed = 0;
  ::GetFileSecurityA(source.c_str(), what, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> descriptor(needed);
  if (!::GetFileSecurityA(source.c_str(), what, descriptor.data(), needed, &needed)) return false;
  return ::SetFileSecurityA(NativePath(to).c_str(), what, descriptor.data()) != 0;
}

// Runs `call` on a file; when the read-only attribute refuses it, runs it once more with the
// attribute cleared, and puts the attribute back if the call fails all the same. The DOS
// services refuse read-only files themselves, before they ask the host; what reaches here is
// meant to go through, as it does on a POSIX host.
template <typename Call>
bool ThroughReadOnly(const std::string& path, Call call) {
  if (call()) return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED) return false;
  const std::string native = NativePath(path);
  const DWORD attributes = ::GetFileAttributesA(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (!::SetFileAttributesA(native.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (call()) return true;
  const DWORD error = ::GetLastError();
  ::SetFileAttributesA(native.c_str(), attributes);
  ::SetLastError(error);
  return false;
}

constexpr DWORD kMostPerCall = 1u << 30;

DWORD ChunkOf(std::size_t remaining) {
  return static_cast<DWORD>(std::min<std::size_t>(remaining, kMostPerCall));
}

// The absolute path that `path` finally leads to, links followed, with "/" between parts;
// kDosInvalidParameter when there is none to give.
DosError FinalPath(const std::string& path, std::string& target) {
  HANDLE handle = OpenForIdentity(path);
  if (handle == INVALID_HANDLE_VALUE) return kDosInvalidParameter;
  char buffer[MAX_PATH * 4] = {};
  const DWORD length =
      ::GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  ::CloseHandle(handle);
  if (length == 0 || length >= sizeof buffer) return kDosInvalidParameter;
  target.assign(buffer, length);
  if (target.rfind("\\\\?\\", 0) == 0) target.erase(0, 4);
  std::replace(target.begin(), target.end(), '\\', '/');
  return kDosOk;
}

// How many more reads of a directory entry succeed before one fails, for a test
// (host_listing_fault.h); -1 while none is to fail.
int readsBeforeListingFault = -1;

// Like FindNextFileA, where a test can make the read fail.
BOOL FindNextEntry(HANDLE search, WIN32_FIND_DATAA* found) {
  if (readsBeforeListingFault == 0) {
    readsBeforeListingFault = -1;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  if (readsBeforeListingFault > 0) --readsBeforeListingFault;
  return ::FindNextFileA(search, found);
}

// A directory held open by OpenDirectory.
struct OpenDirectoryEntry {
  HANDLE handle;
  std::string path;
};

class Win32Host final : public Host {
 public:
  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    handle = 0;
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
      case HostOpenMode::kRead:
        access = GENERIC_READ;
        break;
      case HostOpenMode::kWrite:
        access = GENERIC_WRITE;
        break;
      case HostOpenMode::kReadWrite:
        break;
      case HostOpenMode::kCreateTruncate:
        // Opened and then emptied: CREATE_ALWAYS would refuse a hidden or system file.
        disposition = OPEN_ALWAYS;
        break;
      case HostOpenMode::kCreateNew:
        disposition = CREATE_NEW;
        break;
      case HostOpenMode::kAppend:
        // Leave to append and not to write elsewhere: every write then goes to the end of the
        // file in one step, as O_APPEND does.
        access = FILE_APPEND_DATA | SYNCHRONIZE;
        disposition = OPEN_ALWAYS;
        break;
    }
    // Others may read, write, rename and delete the file meanwhile, as on a POSIX host.
    HANDLE file = ::CreateFileA(NativePath(path.text).c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    if (mode == HostOpenMode::kCreateTruncate && !::SetEndOfFile(file)) {
      const DosError error = LastError();
      ::CloseHandle(file);
      return error;
    }
    handle = reinterpret_cast<HostHandle>(file);
    return kDosOk;
  }

  DosError Read(HostHandle handle, uint8_t* buffer, std::size_t count, std::size_t& done) override {
    done = 0;
    while (done < count) {
      DWORD got = 0;
      if (!::ReadFile(AsHandle(handle), buffer + done, ChunkOf(count - done), &got, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
        // A handle opened for writing only is no handle to read from.
        return error == ERROR_ACCESS_DENIED ? kDosInvalidHandle : DosErrorFor(error);
      }
      if (got == 0) break;
      done += got;
    }
    return kDosOk;
  }

  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override {
    done = 0;
    while (done < count) {
      DWORD put = 0;
      if (!::WriteFile(AsHandle(handle), buffer + done, ChunkOf(count - done), &put, nullptr)) {
        const DWORD error = ::GetLastError();
        // A handle opened for reading only is no handle to write to.
        if (error == ERROR_ACCESS_DENIED) return kDosInvalidHandle;
        // A full disk is a short write, as DOS reports it: success with fewer bytes moved.
        const DosError dosError = DosErrorFor(error);
        return dosError == kDosDiskFull ? kDosOk : dosError;
      }
      if (put == 0) break;
      done += put;
    }
    return kDosOk;
  }

  DosError Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                int64_t& position) override {
    const DWORD method = origin == HostSeekOrigin::kStart     ? FILE_BEGIN
                         : origin == HostSeekOrigin::kCurrent ? FILE_CURRENT
                                                              : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    if (!::SetFilePointerEx(AsHandle(handle), distance, &result, method)) return LastError();
    position = result.QuadPart;
    return kDosOk;
  }

  DosError Commit(HostHandle handle) override {
    if (::FlushFileBuffers(AsHandle(handle))) return kDosOk;
    // A handle opened for reading only has written nothing, and Windows refuses to flush it.
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED ? kDosOk : DosErrorFor(error);
  }

  // A directory handle takes no byte-range lock, and a share mode strict enough to keep a
  // second run out would keep out renames into the directory too. So the lock is a named mutex
  // that the directory's identity names: the same directory by any path, whatever becomes of
  // the files in it. The system gives a mutex whose holder ended, even by a kill, to the next
  // that asks (abandoned), so a stopped run never blocks the next one. A mutex is held per
  // thread and taken again by its holder, so this process's own locks are kept apart here.
  DosError LockDirectory(const HostPath& path, HostHandle& handle) override {
    handle = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IdentityOf(path.text, info)) {
      const DosError error = LastError();
      return error == kDosFileNotFound ? kDosPathNotFound : error;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return kDosPathNotFound;
    const uint64_t index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    const std::string name = "Vantrim-directory-" + std::to_string(info.dwVolumeSerialNumber) +
                             "-" + std::to_string(index);
    if (LockedDirectories().count(name) != 0) return kDosLockViolation;
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, ("Global\\" + name).c_str());
    if (mutex == nullptr) mutex = ::CreateMutexA(nullptr, FALSE, ("Local\\" + name).c_str());
    if (mutex == nullptr) return LastError();
    const DWORD waited = ::WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      ::CloseHandle(mutex);
      return waited == WAIT_TIMEOUT ? kDosLockViolation : kDosGeneralFailure;
    }
    LockedDirectories().insert(name);
    lockNames_[reinterpret_cast<HostHandle>(mutex)] = name;
    handle = reinterpret_cast<HostHandle>(mutex);
    return kDosOk;
  }

  DosError UnlockDirectory(HostHandle handle) override {
    auto it = lockNames_.find(handle);
    if (it == lockNames_.end()) return kDosInvalidHandle;
    LockedDirectories().erase(it->second);
    lockNames_.erase(it);
    ::ReleaseMutex(AsHandle(handle));
    return ::CloseHandle(AsHandle(handle)) ? kDosOk : LastError();
  }

  DosError Close(HostHandle handle) override {
    return ::CloseHandle(AsHandle(handle)) ? kDosOk : LastError();
  }

  DosError Stat(const HostPath& path, HostEntry& entry) override {
    const std::string last = LastPart(path.text);
    if (last.empty() || last == "." || last == "..") {
      // "x/." stands for the directory that x leads to, a link followed; a root is never a
      // link, whatever stands behind its drive.
      BY_HANDLE_FILE_INFORMATION info{};
      if (!IdentityOf(path.text, info)) return LastError();
      entry = EntryFor(last, info.dwFileAttributes, 0, info.nFileSizeHigh, info.nFileSizeLow,
                       info.ftLastWriteTime);
      return kDosOk;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(NativePath(path.text).c_str(), GetFileExInfoStandard, &data)) {
      return LastError();
    }
    const DWORD tag =
        (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ReparseTagOf(path.text) : 0;
    entry = EntryFor(last, data.dwFileAttributes, tag, data.nFileSizeHigh, data.nFileSizeLow,
                     data.ftLastWriteTime);
    return kDosOk;
  }

  DosError List(const HostPath& directory, std::vector<HostEntry>& entries) override {
    entries.clear();
    std::string pattern = NativePath(directory.text);
    if (pattern.back() != '\\' && pattern.back() != ':') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found{};
    // With the short names, for the entries whose long names the ANSI code page cannot spell.
    HANDLE search = ::FindFirstFileExA(pattern.c_str(), FindExInfoStandard, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (!IsDirectory(directory.text)) return kDosPathNotFound;
      // An empty root directory has not even "." and "..".
      return error == ERROR_FILE_NOT_FOUND ? kDosOk : DosErrorFor(error);
    }
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      // A name that the ANSI code page cannot spell comes with "?" for what it lacks, a
      // character that no Windows name holds. The entry then goes by its short name, and
      // without one it cannot be named again: it is special, no file to the DOS services.
      const std::string shortName = found.cAlternateFileName;
      if (name.find('?') != std::string::npos && !shortName.empty() &&
          shortName.find('?') == std::string::npos) {
        name = shortName;
      }
      // A reparse point's entry holds its tag.
      HostEntry entry = EntryFor(name, found.dwFileAttributes, found.dwReserved0,
                                 found.nFileSizeHigh, found.nFileSizeLow, found.ftLastWriteTime);
      if (name.find('?') != std::string::npos && !entry.isDirectory) entry.isSpecial = true;
      entries.push_back(std::move(entry));
    } while (FindNextEntry(search, &found));
    // Only the end of the entries ends a listing: any other failure fails it.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES ? kDosOk : DosErrorFor(error);
  }

  DosError Unlink(const HostPath& path) override {
    const std::string native = NativePath(path.text);
    const DWORD attributes = ::GetFileAttributesA(native.c_str());
    // A link to a directory goes as a directory does; what it leads to stays.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (!IsDirectoryLink(path.text, attributes)) return kDosAccessDenied;
      return ::RemoveDirectoryA(native.c_str()) ? kDosOk : LastError();
    }
    const bool removed =
        ThroughReadOnly(path.text, [&] { return ::DeleteFileA(native.c_str()) != 0; });
    return removed ? kDosOk : LastError();
  }

  DosError Rename(const HostPath& from, const HostPath& to) override {
    // Without MOVEFILE_REPLACE_EXISTING the call never takes over an existing name.
    if (::MoveFileExA(NativePath(from.text).c_str(), NativePath(to.text).c_str(), 0)) return kDosOk;
    return LastError();
  }

  DosError Replace(const HostPath& from, const HostPath& to) override {
    const std::string source = NativePath(from.text);
    const std::string target = NativePath(to.text);
    const bool moved = ThroughReadOnly(to.text, [&] {
      return ::MoveFileExA(source.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    });
    return moved ? kDosOk : LastError();
  }

  // A file system without second names (FAT) refuses with a code of its own; the callers then
  // copy or rename, as they do on any such host.
  DosError Link(const HostPath& from, const HostPath& to) override {
    if (::CreateHardLinkA(NativePath(to.text).c_str(), NativePath(from.text).c_str(), nullptr)) {
      return kDosOk;
    }
    return LastError();
  }

  DosError RemoveDirectory(const HostPath& path) override {
    if (::RemoveDirectoryA(NativePath(path.text).c_str())) return kDosOk;
    const DosError error = LastError();
    return error == kDosFileNotFound ? kDosPathNotFound : error;  // the directory is the path
  }

  DosError MakeDirectory(const HostPath& path) override {
    return ::CreateDirectoryA(NativePath(path.text).c_str(), nullptr) ? kDosOk : LastError();
  }

  // The owner and group of `from`, as far as Windows lets the run set them, then who may read
  // and write it. Windows sets an access list through a name or through a handle opened for
  // it, so the name the open file has now is asked of the file itself, and the access set on
  // that name.
  DosError CopyAccess(const HostPath& from, HostHandle to) override {
    if (::GetFileAttributesA(NativePath(from.text).c_str()) == INVALID_FILE_ATTRIBUTES) {
      return LastError();
    }
    HANDLE file = reinterpret_cast<HANDLE>(to);
    char buffer[MAX_PATH * 4] = {};
    const DWORD length =
        ::GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    if (length == 0) return LastError();
    if (length >= sizeof buffer) return kDosPathNotFound;
    std::string path(buffer, length);
    if (path.rfind("\\\\?\\", 0) == 0) path.erase(0, 4);
    std::replace(path.begin(), path.end(), '\\', '/');
    const DosError owner = CopyOwner(from.text, path);
    const DosError permissions = CopyPermissions(from.text, path);
    return permissions != kDosOk ? permissions : owner;
  }

  // The text of a symbolic link or a junction, read from its reparse data: the name it was
  // given, relative or absolute, with "/" between parts.
  DosError ReadLink(const HostPath& path, std::string& target) override {
    target.clear();
    const DWORD attributes = ::GetFileAttributesA(NativePath(path.text).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return kDosInvalidParameter;
    HANDLE link = ::CreateFileA(
        NativePath(path.text).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE) return LastError();
    std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD length = 0;
    const bool read = ::DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                        static_cast<DWORD>(data.size()), &length, nullptr) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(link);
    if (read) return LinkTextOfReparseData(data.data(), length, target);
    // A system that marks a link without holding its reparse data (Wine, for a Unix symbolic
    // link) still tells where it finally leads: that absolute path serves the same callers.
    if (error == ERROR_NOT_A_REPARSE_POINT) return FinalPath(path.text, target);
    return DosErrorFor(error);
  }

  DosError Identify(const HostPath& path, HostFileId& id) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IdentityOf(path.text, info)) return LastError();
    id.volume = info.dwVolumeSerialNumber;
    id.file = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    // No birth time: the creation time can be set by any program and is carried over to a new
    // file made under a recently freed name, while NTFS already puts a sequence number, raised
    // each time a file record is used again, into the high bits of the file index.
    return kDosOk;
  }

  // Windows decides at the open whether an entry may go: its own access list or leave to delete
  // entries of its directory grants DELETE, and another process that holds it open without
  // sharing deletion refuses it. The handle asks for that right and is closed unused.
  DosError CheckMayRemove(const HostPath& path) override {
    const std::string last = LastPart(path.text);
    if (last.empty() || last == "." || last == "..") {
      return IsDirectory(path.text) ? kDosAccessDenied : kDosPathNotFound;
    }
    HANDLE entry = ::CreateFileA(
        NativePath(path.text).c_str(), DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return LastError();
    ::CloseHandle(entry);
    return kDosOk;
  }

  DosError CheckMayRemoveEach(HostHandle directory, const std::vector<HostEntry>& entries,
                              std::string& refused) override {
    refused.clear();
    const OpenDirectoryEntry* open = OpenDirectoryOf(directory);
    if (open == nullptr) return kDosInvalidHandle;
    for (const HostEntry& entry : entries) {
      const DosError error =
          CheckMayRemove(HostPath(open->path.empty() ? entry.name : open->path + "/" + entry.name));
      if (error == kDosOk || error == kDosFileNotFound) continue;  // gone meanwhile
      refused = entry.name;
      return error;
    }
    return kDosOk;
  }

  // Leave to add files and subdirectories, asked for at the open as CheckMayRemove asks.
  DosError CheckMayCreateIn(const HostPath& directory) override {
    HANDLE handle =
        ::CreateFileA(NativePath(directory.text).c_str(), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DosError error = LastError();
      return error == kDosFileNotFound ? kDosPathNotFound : error;  // the directory is the path
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isDirectory = ::GetFileInformationByHandle(handle, &info) &&
                             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(handle);
    return isDirectory ? kDosOk : kDosPathNotFound;
  }

  // The directory is held open without leave to delete or rename it, so its path keeps naming
  // it (and no directory on that path can be renamed) until CloseDirectory; the listing and the
  // deletes then go through that path.
  DosError OpenDirectory(const HostPath& path, HostHandle& handle) override {
    handle = 0;
    HANDLE directory = ::CreateFileA(
        NativePath(path.text).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
      const DosError error = LastError();
      return error == kDosFileNotFound ? kDosPathNotFound : error;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandle(directory, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (!::GetFileInformationByHandleEx(directory, FileAttributeTagInfo, &tag, sizeof tag) ||
          IsLinkTag(tag.ReparseTag)))) {
      ::CloseHandle(directory);
      return kDosPathNotFound;
    }
    auto* entry = new OpenDirectoryEntry{directory, path.text};
    openDirectories_.insert(entry);
    handle = reinterpret_cast<HostHandle>(entry);
    return kDosOk;
  }

  DosError ListDirectory(HostHandle directory, std::vector<HostEntry>& entries) override {
    const OpenDirectoryEntry* open = OpenDirectoryOf(directory);
    if (open == nullptr) return kDosInvalidHandle;
    return List(HostPath(open->path), entries);
  }

  DosError UnlinkInDirectory(HostHandle directory, const std::string& name) override {
    const OpenDirectoryEntry* open = OpenDirectoryOf(directory);
    if (open == nullptr) return kDosInvalidHandle;
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos) {
      return kDosInvalidParameter;
    }
    return Unlink(HostPath(open->path.empty() ? name : open->path + "/" + name));
  }

  DosError CloseDirectory(HostHandle directory) override {
    OpenDirectoryEntry* open = OpenDirectoryOf(directory);
    if (open == nullptr) return kDosInvalidHandle;
    openDirectories_.erase(open);
    const bool closed = ::CloseHandle(open->handle) != 0;
    delete open;
    return closed ? kDosOk : LastError();
  }

  // Windows keeps no separate record of a directory's entries to flush: a rename or replace
  // is written through by MoveFileEx, and a new file's entry goes with its FlushFileBuffers.
  DosError SyncDirectory(const HostPath& path) override {
    return IsDirectory(path.text) ? kDosOk : kDosPathNotFound;
  }

  bool IsCurrentDirectory(const HostPath& path) override { return SameEntry(HostPath("."), path); }

  bool SameEntry(const HostPath& a, const HostPath& b) override {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    if (!IdentityOf(a.text, first) || !IdentityOf(b.text, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
  }

  // Windows has no root that a run would leave: the run stays the user who started it.
  DosError BecomeOwnerOf(const HostPath&) override { return kDosOk; }

  LocalDateTime Now() override {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    LocalDateTime result;
    result.year = now.wYear;
    result.month = now.wMonth;
    result.day = now.wDay;
    result.hour = now.wHour;
    result.minute = now.wMinute;
    result.second = std::min<int>(now.wSecond, 59);
    result.hundredths = now.wMilliseconds / 10;
    return result;
  }

  void ConsoleOut(const uint8_t* bytes, std::size_t count) override {
    HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (console == nullptr || console == INVALID_HANDLE_VALUE) return;
    std::size_t done = 0;
    while (done < count) {
      DWORD put = 0;
      // Nowhere to show it (a closed pipe): the run goes on.
      if (!::WriteFile(console, bytes + done, ChunkOf(count - done), &put, nullptr)) return;
      if (put == 0) return;
      done += put;
    }
  }

  bool StandardStreamsShareFile() override {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || error == nullptr ||
        error == INVALID_HANDLE_VALUE) {
      return false;
    }
    if (out == error) return true;
    // One console shows both. Otherwise the file (or pipe) that each handle leads to, by its
    // volume and file identity, which asks for no access to it; a handle whose system cannot
    // say counts as another file.
    DWORD mode = 0;
    if (::GetConsoleMode(out, &mode) && ::GetConsoleMode(error, &mode)) return true;
    FILE_ID_INFO first{}, second{};
    if (!::GetFileInformationByHandleEx(out, FileIdInfo, &first, sizeof first) ||
        !::GetFileInformationByHandleEx(error, FileIdInfo, &second, sizeof second)) {
      return false;
    }
    return first.VolumeSerialNumber == second.VolumeSerialNumber &&
           std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) == 0;
  }

  uint64_t ProcessId() override { return ::GetCurrentProcessId(); }
  DosError ChangeDirectory(const HostPath& path) override {
    const std::string native = NativePath(path.text.empty() ? "." : path.text);
    return ::SetCurrentDirectoryA(native.c_str()) ? kDosOk : LastError();
  }

  std::string FailureReason(DosError error) override {
    if (error == kDosOk || error != lastFailure.code) return Host::FailureReason(error);
    const std::string message = SystemMessage(lastFailure.number);
    return message.empty() ? Host::FailureReason(error) : message;
  }

  bool NamesAreCaseSensitive() const override { return false; }
  bool NamesHaveDrives() const override { return true; }

 private:
  // The directory that OpenDirectory gave as `handle` and that is still open; null for any
  // other value, so that a stray handle is an error and never read as a pointer.
  OpenDirectoryEntry* OpenDirectoryOf(HostHandle handle) const {
    auto* entry = reinterpret_cast<OpenDirectoryEntry*>(handle);
    return openDirectories_.count(entry) != 0 ? entry : nullptr;
  }

  // Who may read and write a file is its access list; the read-only, hidden and system
  // attributes go with it. A file system without access lists (FAT) has the attributes only.
  static DosError CopyPermissions(const std::string& from, const std::string& to) {
    constexpr DWORD kCopied =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD source = ::GetFileAttributesA(NativePath(from).c_str());
    if (source == INVALID_FILE_ATTRIBUTES) return LastError();
    const std::string target = NativePath(to);
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!CopySecurity(from, to, DACL_SECURITY_INFORMATION)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
        return DosErrorFor(error);
      }
    }
    DWORD wanted = (attributes & ~kCopied) | (source & kCopied);
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesA(target.c_str(), wanted) ? kDosOk : LastError();
  }

  // Giving a file another owner takes a privilege that a process rarely holds; the group alone
  // is then tried. A file system without owners (FAT) has nothing to copy.
  static DosError CopyOwner(const std::string& from, const std::string& to) {
    if (CopySecurity(from, to, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)) {
      return kDosOk;
    }
    DWORD error = ::GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return kDosOk;
    if (CopySecurity(from, to, GROUP_SECURITY_INFORMATION)) return kDosOk;
    error = ::GetLastError();
    const DosError dosError = DosErrorFor(error);
    return dosError == kDosGeneralFailure ? kDosAccessDenied : dosError;
  }

  // The names of the directory locks this process holds, by any of its hosts, and the name of
  // each lock's handle of this host.
  static std::unordered_set<std::string>& LockedDirectories() {
    static std::unordered_set<std::string> names;
    return names;
  }
  std::unordered_map<HostHandle, std::string> lockNames_;

  static bool IsDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(NativePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::unordered_set<OpenDirectoryEntry*> openDirectories_;
};

}  // namespace

void FailListingReadAfter(int reads) { readsBeforeListingFault = reads; }

std::unique_ptr<Host> MakeNativeHost() {
  // No error boxes: a drive without a disk is an error code, never a dialog that waits for a
  // sysop who is not there.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  return std::make_unique<Win32Host>();
}

}  // namespace vantrim
