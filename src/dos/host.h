// The host: the few system calls that the DOS services of this program are built on, on host
// path names. One implementation per host operating system (host_posix.cc now, host_win32.cc
// later), and wrappers for tests and for runs that must change nothing on disk.
// Every call reports failure as a DOS error code (dos_error.h); the host maps its own errors
// onto those codes in one table. No call throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_error.h"

namespace vantrim {

using HostHandle = std::intptr_t;

// One directory entry as the host sees it. A symbolic link is an ordinary entry: neither a
// directory nor special. Entries from ListTypes hold only the name and the type (isDirectory,
// isSpecial); the status fields after them are then false and 0.
struct HostEntry {
  std::string name;  // the name on disk, without directory
  bool isDirectory = false;
  bool isSpecial = false;   // a device, pipe or socket: never a file to the DOS services
  bool isReadOnly = false;  // the owner may not write it
  uint64_t size = 0;
  int64_t modifiedTime = 0;         // seconds since 1970-01-01 UTC
  int32_t modifiedNanoseconds = 0;  // and the part of a second, where the host keeps it
};

// A local date and time of day, as the clock service reports it.
struct LocalDateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// How Open treats the file.
enum class HostOpenMode {
  kRead,            // existing file, read only
  kWrite,           // existing file, write only
  kReadWrite,       // existing file, read and write
  kCreateTruncate,  // create, or empty an existing file; read and write
  kCreateNew,       // create; fails with kDosFileExists when the name is taken
};

enum class HostSeekOrigin { kStart, kCurrent, kEnd };

class Host {
 public:
  virtual ~Host() = default;

  // Files by handle.
  [[nodiscard]] virtual DosError Open(const std::string& path, HostOpenMode mode,
                                      HostHandle& handle) = 0;
  [[nodiscard]] virtual DosError Read(HostHandle handle, uint8_t* buffer, std::size_t count,
                                      std::size_t& done) = 0;
  [[nodiscard]] virtual DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                                       std::size_t& done) = 0;
  [[nodiscard]] virtual DosError Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                                      int64_t& position) = 0;
  // Brings what was written to the handle onto the disk.
  [[nodiscard]] virtual DosError Commit(HostHandle handle) = 0;
  [[nodiscard]] virtual DosError Close(HostHandle handle) = 0;

  // Names. Stat describes a path without following a final symbolic link.
  [[nodiscard]] virtual DosError Stat(const std::string& path, HostEntry& entry) = 0;
  // The entries of a directory, without "." and "..", in no particular order, each with its
  // status as Stat gives it; an entry that is gone before its status is read is left out.
  [[nodiscard]] virtual DosError List(const std::string& directory,
                                      std::vector<HostEntry>& entries) = 0;
  // Like List, but each entry holds only its name and its type, taken from the directory
  // itself where the host can, so that a long directory costs no status call per entry; the
  // status fields are false and 0. Fails as List does. This base version calls List and clears
  // the status fields.
  [[nodiscard]] virtual DosError ListTypes(const std::string& directory,
                                           std::vector<HostEntry>& entries);
  [[nodiscard]] virtual DosError Unlink(const std::string& path) = 0;
  // Never replaces: kDosAccessDenied when `to` exists.
  [[nodiscard]] virtual DosError Rename(const std::string& from, const std::string& to) = 0;
  // Puts `from` in the place of `to` in one step, replacing what stood there.
  [[nodiscard]] virtual DosError Replace(const std::string& from, const std::string& to) = 0;
  // A second name for a file; kDosFileExists when `to` exists.
  [[nodiscard]] virtual DosError Link(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual DosError RemoveDirectory(const std::string& path) = 0;
  [[nodiscard]] virtual DosError MakeDirectory(const std::string& path) = 0;
  // Gives `to` the permission bits of `from`.
  [[nodiscard]] virtual DosError CopyPermissions(const std::string& from,
                                                 const std::string& to) = 0;
  // Brings a directory's entries (new, renamed, removed names) onto the disk.
  [[nodiscard]] virtual DosError SyncDirectory(const std::string& path) = 0;
  // Whether `path` names the process's current directory.
  virtual bool IsCurrentDirectory(const std::string& path) = 0;
  // Whether two paths name the same existing file or directory (not merely the same text).
  virtual bool SameEntry(const std::string& a, const std::string& b) = 0;

  // Clock and console.
  virtual LocalDateTime Now() = 0;
  virtual void ConsoleOut(const uint8_t* bytes, std::size_t count) = 0;

  // Whether the host tells names apart by letter case.
  virtual bool NamesAreCaseSensitive() const = 0;
};

// The host of the machine the program runs on.
std::unique_ptr<Host> MakeNativeHost();

}  // namespace vantrim
