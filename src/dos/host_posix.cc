// SPDX-License-Identifier: GPL-2.0-or-later
// The POSIX host: the system calls under the DOS services, and errno read as DOS error codes.
// Calls beyond POSIX are used where the build found them (VANTRIM_HAVE_..., set by
// cmake/posix_host_features.cmake for this file alone); each has a portable way beside it.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if VANTRIM_HAVE_STATX
#include <sys/sysmacros.h>
#endif

#if VANTRIM_HAVE_FS_IOC_GETFLAGS
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#if VANTRIM_HAVE_CAPGET
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dos/host.h"
#include "dos/host_listing_fault.h"

namespace vantrim {
namespace {

// The last errno that the table read, with the code it gave, so that a message to the user can
// quote the system's own words for it (FailureReason).
struct LastFailure {
  int number = 0;
  DosError code = kDosOk;
};
LastFailure lastFailure;

DosError DosErrorTableFor(int error);

// The one table from the host's errors to DOS error codes. ENOENT says "file not found" here;
// PathError tells a missing directory from a missing file, which errno does not.
DosError DosErrorFor(int error) {
  const DosError code = DosErrorTableFor(error);
  if (error != 0) lastFailure = LastFailure{error, code};
  return code;
}

DosError DosErrorTableFor(int error) {
  switch (error) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    // Neither says that anything is missing: the path could not be looked up at all.
    case ENAMETOOLONG:
      return kDosNameTooLong;
    case ELOOP:
      return kDosGeneralFailure;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return kDosAccessDenied;
    case EEXIST:
      return kDosFileExists;
    case EBADF:
      return kDosInvalidHandle;
    case ENOMEM:
      return kDosOutOfMemory;
    case EINVAL:
      return kDosInvalidParameter;
    case EXDEV:
      return kDosNotSameDevice;
    case EROFS:
      return kDosWriteProtected;
    case ENXIO:
    case ENODEV:
      return kDosDriveNotReady;
    case EAGAIN:
      return kDosLockViolation;
    case ETXTBSY:
      return kDosSharingViolation;
    case ENOLCK:
    case EOPNOTSUPP:
      return kDosInvalidFunction;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskFull;
    case EIO:
    default:
      return kDosGeneralFailure;
  }
}

DosError LastError() { return DosErrorFor(errno); }

// Writes the bytes to a standard stream; a stream that is gone drops them, and the run goes on.
void WriteAll(int fd, const uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// The directory that holds a host path ("." for the current one).
std::string ParentOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// LastError for a call on `path`: a name that is missing because its directory is missing is
// kDosPathNotFound, as DOS reports it.
DosError PathError(const std::string& path) {
  const int error = errno;
  struct stat parent {};
  // "/." follows a directory that is a symbolic link.
  if (error == ENOENT &&
      (::stat((ParentOf(path) + "/.").c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))) {
    return kDosPathNotFound;
  }
  return DosErrorFor(error);
}

// LastError for a call that gives `from` the name `to`: a missing name is looked for on both
// sides, the file first.
DosError RenameError(const std::string& from, const std::string& to) {
  const int error = errno;
  struct stat info {};
  if (error == ENOENT && ::lstat(from.c_str(), &info) != 0) return PathError(from);
  errno = error;
  return PathError(to);
}

// What the type of an entry and its name tell, with no status: a link counts as an ordinary
// entry, whatever it leads to.
void SetType(HostEntry& entry, bool isDirectory, bool isRegular, bool isLink) {
  entry.isDirectory = isDirectory;
  entry.isSpecial = !isDirectory && !isRegular && !isLink;
  entry.isSymbolicLink = isLink;
  const std::string& name = entry.name;
  entry.isHidden = name.size() > 1 && name[0] == '.' && name != "..";
}

// The modification and change times of a status, to the nanosecond where the system keeps them
// (a system with the one kind of time field has the other too).
void SetModified(HostEntry& entry, const struct stat& info) {
#if VANTRIM_HAVE_ST_MTIM
  entry.modifiedTime = static_cast<int64_t>(info.st_mtim.tv_sec);
  entry.modifiedNanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
  entry.changedTime = static_cast<int64_t>(info.st_ctim.tv_sec);
  entry.changedNanoseconds = static_cast<int32_t>(info.st_ctim.tv_nsec);
#elif VANTRIM_HAVE_ST_MTIMESPEC
  entry.modifiedTime = static_cast<int64_t>(info.st_mtimespec.tv_sec);
  entry.modifiedNanoseconds = static_cast<int32_t>(info.st_mtimespec.tv_nsec);
  entry.changedTime = static_cast<int64_t>(info.st_ctimespec.tv_sec);
  entry.changedNanoseconds = static_cast<int32_t>(info.st_ctimespec.tv_nsec);
#else
  entry.modifiedTime = static_cast<int64_t>(info.st_mtime);
  entry.modifiedNanoseconds = 0;
  entry.changedTime = static_cast<int64_t>(info.st_ctime);
  entry.changedNanoseconds = 0;
#endif
}

HostEntry EntryFromStat(const std::string& name, const struct stat& info) {
  HostEntry entry;
  entry.name = name;
  SetType(entry, S_ISDIR(info.st_mode), S_ISREG(info.st_mode), S_ISLNK(info.st_mode));
  entry.isReadOnly = (info.st_mode & S_IWUSR) == 0;
  entry.size = static_cast<uint64_t>(info.st_size);
  SetModified(entry, info);
  entry.linkCount = static_cast<uint32_t>(info.st_nlink);
  return entry;
}

#if VANTRIM_HAVE_O_NOATIME
// Like openat(2) for reading, without changing the access time of what is read (O_NOATIME),
// so that a look at the node, a dry run above all, leaves every time stamp as it stood. Only
// the owner of a file (or a process that may act as any owner) may ask for that: for anyone
// else the file opens as usual.
int OpenForReading(int directory, const char* path, int flags) {
  const int fd = ::openat(directory, path, flags | O_NOATIME);
  if (fd >= 0 || errno != EPERM) return fd;
  return ::openat(directory, path, flags);
}
#else
// Like openat(2) for reading; the system has no way to leave the access time alone.
int OpenForReading(int directory, const char* path, int flags) {
  return ::openat(directory, path, flags);
}
#endif

// Like rename(2), but fails with EEXIST where `to` exists, in one step; errno EINVAL, ENOSYS or
// EOPNOTSUPP (ENOTSUP) where the system or the file system cannot do that.
#if VANTRIM_HAVE_RENAMEAT2
int RenameWithoutReplacing(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
#elif VANTRIM_HAVE_RENAMEX_NP
int RenameWithoutReplacing(const char* from, const char* to) {
  return ::renamex_np(from, to, RENAME_EXCL);
}
#else
int RenameWithoutReplacing(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
#endif

// Whether the file flags of `name` in the directory open as `directory` ("" for that directory
// itself), a file or directory of type `mode`, mark it immutable or append-only, which stops
// every change of its name or its entries whoever asks. A final symbolic link is followed only
// with `followLink`. False where the flags cannot be read.
#if VANTRIM_HAVE_FS_IOC_GETFLAGS
bool FlagsMarkAgainstChange(int directory, const char* name, bool followLink, mode_t mode) {
  // Only files and directories keep the flags; opening anything else could wait or act.
  if (!S_ISREG(mode) && !S_ISDIR(mode)) return false;
  const bool itself = name[0] == '\0';
  const int fd =
      itself ? directory
             : OpenForReading(directory, name,
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (!itself) ::close(fd);
  return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}
#else
bool FlagsMarkAgainstChange(int, const char*, bool, mode_t) { return false; }
#endif

// What the rights to change an entry depend on: its type and mode bits, its owner, and whether
// it is marked immutable or append-only (where the system cannot tell, it is not).
struct RightsFacts {
  mode_t mode = 0;
  uid_t owner = 0;
  bool marked = false;
};

// Reads the facts of `name` in the directory open as `directory` (AT_FDCWD for the current one;
// "" for the directory itself), a final link followed only with `followLink`, in one call where
// the system reports the marks with the status (statx); false, with errno set, when the entry
// cannot be looked up.
bool ReadRightsFacts(int directory, const char* name, bool followLink, RightsFacts& facts) {
  const bool itself = name[0] == '\0';
#if VANTRIM_HAVE_STATX
  struct statx info {};
  const int flags = (followLink ? 0 : AT_SYMLINK_NOFOLLOW) | (itself ? AT_EMPTY_PATH : 0);
  if (::statx(directory, name, flags, STATX_TYPE | STATX_MODE | STATX_UID, &info) == 0) {
    facts.mode = info.stx_mode;
    facts.owner = info.stx_uid;
    constexpr uint64_t kMarks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    facts.marked = (info.stx_attributes_mask & kMarks) == kMarks
                       ? (info.stx_attributes & kMarks) != 0
                       : FlagsMarkAgainstChange(directory, name, followLink, facts.mode);
    return true;
  }
  if (errno != ENOSYS) return false;
#endif
  struct stat status {};
  const int looked =
      itself ? ::fstat(directory, &status)
             : ::fstatat(directory, name, &status, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
  if (looked != 0) return false;
  facts.mode = status.st_mode;
  facts.owner = status.st_uid;
  facts.marked = FlagsMarkAgainstChange(directory, name, followLink, facts.mode);
  return true;
}

bool ReadRightsFacts(const std::string& path, bool followLink, RightsFacts& facts) {
  return ReadRightsFacts(AT_FDCWD, path.c_str(), followLink, facts);
}

// Whether the process may act as the owner of any file, as the system decides for a sticky
// directory: by the capability where the system has them, else by being root.
#if VANTRIM_HAVE_CAPGET
bool MayActAsAnyOwner() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}
#else
bool MayActAsAnyOwner() { return ::geteuid() == 0; }
#endif

// Whether the process may write and search the directory `path` (links followed), as the
// system decides for the process's effective user; the error of the check when not.
DosError CheckWriteAndSearch(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return kDosOk;
  const DosError error = LastError();
  return error == kDosFileNotFound ? kDosPathNotFound : error;
}

// How many more reads of a directory entry succeed before one fails, for a test
// (host_listing_fault.h); -1 while none is to fail.
int readsBeforeListingFault = -1;

// Like readdir(3), where a test can make the read fail.
const struct dirent* ReadEntry(DIR* dir) {
  if (readsBeforeListingFault == 0) {
    readsBeforeListingFault = -1;
    errno = EIO;
    return nullptr;
  }
  if (readsBeforeListingFault > 0) --readsBeforeListingFault;
  return ::readdir(dir);
}

// Calls `each(dir, entry)` with every entry but "." and ".." of the directory open as `fd`,
// which it takes over (a negative `fd` is the error of opening it, in errno). `each` returns
// false, with errno set, to fail the listing. False, with errno set, when the directory could
// not be read to its end: a read that fails is never taken for the end.
template <typename EachEntry>
bool ForEachEntry(int fd, EachEntry each) {
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  int error = 0;
  for (;;) {
    errno = 0;  // readdir tells its end from its failure only by errno
    const struct dirent* item = ReadEntry(dir);
    if (item == nullptr) {
      error = errno;
      break;
    }
    const char* name = item->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (!each(dir, *item)) {
      error = errno != 0 ? errno : EIO;
      break;
    }
  }
  ::closedir(dir);
  errno = error;
  return error == 0;
}

// The status of the entry `name` of the directory being listed, a link not followed. True when
// it was read, or when the entry went meanwhile (`info` then stays empty, and `gone` is set);
// false, with errno set, when it cannot be read.
bool StatusOfListed(DIR* dir, const char* name, struct stat& info, bool& gone) {
  gone = false;
  if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  gone = errno == ENOENT;
  return gone;
}

// Sets the type of `entry` from what the directory itself keeps of it, where the system and the
// file system tell it (d_type); false when the status must tell it.
#if VANTRIM_HAVE_DIRENT_D_TYPE
bool SetTypeFromDirectory(HostEntry& entry, const struct dirent& item) {
  if (item.d_type == DT_UNKNOWN) return false;
  SetType(entry, item.d_type == DT_DIR, item.d_type == DT_REG, item.d_type == DT_LNK);
  return true;
}
#else
bool SetTypeFromDirectory(HostEntry&, const struct dirent&) { return false; }
#endif

// Opens the directory `path` ("" is the current one) for a listing.
int OpenForListing(const std::string& path) {
  return OpenForReading(AT_FDCWD, path.empty() ? "." : path.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Why a directory could not be listed: a missing one is a missing path.
DosError ListError() {
  const DosError error = LastError();
  return error == kDosFileNotFound ? kDosPathNotFound : error;  // the directory is the path
}

// What List and ListDirectory do with each entry: describe it as Stat would, into `entries`.
auto ListedWithStatus(std::vector<HostEntry>& entries) {
  return [&entries](DIR* dir, const struct dirent& item) {
    struct stat info {};
    bool gone = false;
    if (!StatusOfListed(dir, item.d_name, info, gone)) return false;
    if (!gone) entries.push_back(EntryFromStat(item.d_name, info));
    return true;
  };
}

// Run as root: makes the process `user`, of the group `group` and of the groups the user
// database gives that user, for good (real, effective and saved ids). False, with errno set
// (EPERM when root could still be regained afterwards), when a step fails.
bool BecomeUser(uid_t user, gid_t group) {
  // The groups first: only root may set them, and the user itself last.
  errno = 0;
  const struct passwd* entry = ::getpwuid(user);
  if (entry != nullptr ? ::initgroups(entry->pw_name, group) != 0 : ::setgroups(1, &group) != 0) {
    return false;
  }
#if VANTRIM_HAVE_SETRESUID
  if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) return false;
  uid_t real = 0, effective = 0, saved = 0;
  if (::getresuid(&real, &effective, &saved) != 0) return false;
  if (real != user || effective != user || saved != user) {
    errno = EPERM;
    return false;
  }
#else
  // As root, setgid and setuid set the real, effective and saved ids at once.
  if (::setgid(group) != 0 || ::setuid(user) != 0) return false;
  if (::getuid() != user || ::geteuid() != user) {
    errno = EPERM;
    return false;
  }
#endif
  // A system that let the process keep the right to change its user would make all this void.
  if (::setuid(0) == 0 || ::seteuid(0) == 0) {
    errno = EPERM;
    return false;
  }
  errno = 0;
  return true;
}

class PosixHost final : public Host {
 public:
  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    // Not blocking in open, so that a pipe without a writer cannot hold the run; a read from
    // it then finds the end at once.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
      case HostOpenMode::kRead:
        flags |= O_RDONLY;
        break;
      case HostOpenMode::kWrite:
        flags |= O_WRONLY;
        break;
      case HostOpenMode::kReadWrite:
        flags |= O_RDWR;
        break;
      case HostOpenMode::kCreateTruncate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
      case HostOpenMode::kCreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
      case HostOpenMode::kAppend:
        // A FIFO that nobody reads fails at once (ENXIO) instead of holding the run.
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    }
    int fd = mode == HostOpenMode::kRead ? OpenForReading(AT_FDCWD, path.text.c_str(), flags)
                                         : ::open(path.text.c_str(), flags, 0666);
    if (fd < 0) {
      handle = 0;
      return PathError(path.text);
    }
    // A directory opens for reading on POSIX; to DOS it is no file.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(fd);
      handle = 0;
      return kDosAccessDenied;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    return kDosOk;
  }

  DosError Read(HostHandle handle, uint8_t* buffer, std::size_t count, std::size_t& done) override {
    done = 0;
    while (done < count) {
      ssize_t got = ::read(static_cast<int>(handle), buffer + done, count - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return kDosOk;
  }

  DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                 std::size_t& done) override {
    done = 0;
    while (done < count) {
      ssize_t put = ::write(static_cast<int>(handle), buffer + done, count - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        // A full disk is a short write, as DOS reports it: success with fewer bytes moved.
        const DosError error = LastError();
        return error == kDosDiskFull ? kDosOk : error;
      }
      if (put == 0) break;
      done += static_cast<std::size_t>(put);
    }
    return kDosOk;
  }

  DosError Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                int64_t& position) override {
    int whence = origin == HostSeekOrigin::kStart     ? SEEK_SET
                 : origin == HostSeekOrigin::kCurrent ? SEEK_CUR
                                                      : SEEK_END;
    off_t result = ::lseek(static_cast<int>(handle), static_cast<off_t>(offset), whence);
    if (result < 0) return LastError();
    position = static_cast<int64_t>(result);
    return kDosOk;
  }

  DosError Commit(HostHandle handle) override {
    return ::fsync(static_cast<int>(handle)) == 0 ? kDosOk : LastError();
  }

  DosError LockDirectory(const HostPath& path, HostHandle& handle) override {
    handle = 0;
    // The descriptor of the directory itself holds the lock: no entry in it, which an editor
    // could replace, takes part.
    const int fd =
        ::open(path.text.empty() ? "." : path.text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : LastError();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      // flock tells a file system that cannot lock as EINVAL, ENOLCK, or EBADF where it would
      // need a descriptor opened for writing (NFS).
      if (error == EINVAL || error == EBADF) return kDosInvalidFunction;
      errno = error;
      return LastError();
    }
    handle = fd;
    return kDosOk;
  }

  DosError UnlockDirectory(HostHandle handle) override {
    return ::close(static_cast<int>(handle)) == 0 ? kDosOk : LastError();
  }

  DosError Close(HostHandle handle) override {
    return ::close(static_cast<int>(handle)) == 0 ? kDosOk : LastError();
  }

  DosError Stat(const HostPath& path, HostEntry& entry) override {
    struct stat info {};
    if (::lstat(path.text.c_str(), &info) != 0) return PathError(path.text);
    std::string::size_type slash = path.text.find_last_of('/');
    entry =
        EntryFromStat(slash == std::string::npos ? path.text : path.text.substr(slash + 1), info);
    return kDosOk;
  }

  DosError List(const HostPath& directory, std::vector<HostEntry>& entries) override {
    entries.clear();
    const bool listed = ForEachEntry(OpenForListing(directory.text), ListedWithStatus(entries));
    return listed ? kDosOk : ListError();
  }

  DosError ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) override {
    entries.clear();
    const bool listed =
        ForEachEntry(OpenForListing(directory.text), [&](DIR* dir, const struct dirent& item) {
          HostEntry entry;
          entry.name = item.d_name;
          if (!SetTypeFromDirectory(entry, item)) {
            // A file system that keeps no type in its directories: the status tells it.
            struct stat info {};
            bool gone = false;
            if (!StatusOfListed(dir, item.d_name, info, gone)) return false;
            if (gone) return true;
            SetType(entry, S_ISDIR(info.st_mode), S_ISREG(info.st_mode), S_ISLNK(info.st_mode));
          }
          entries.push_back(std::move(entry));
          return true;
        });
    return listed ? kDosOk : ListError();
  }

  DosError Unlink(const HostPath& path) override {
    return ::unlink(path.text.c_str()) == 0 ? kDosOk : PathError(path.text);
  }

  DosError Rename(const HostPath& from, const HostPath& to) override {
    // In one step where the file system can refuse to replace; the new name is never taken over.
    if (RenameWithoutReplacing(from.text.c_str(), to.text.c_str()) == 0) return kDosOk;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP) {
      return RenameError(from.text, to.text);
    }
    // Elsewhere a second name first, then the old one goes.
    struct stat info {};
    if (::lstat(from.text.c_str(), &info) != 0) return PathError(from.text);
    if (S_ISDIR(info.st_mode)) {
      if (::lstat(to.text.c_str(), &info) == 0) return kDosFileExists;
      return ::rename(from.text.c_str(), to.text.c_str()) == 0 ? kDosOk
                                                               : RenameError(from.text, to.text);
    }
    if (::link(from.text.c_str(), to.text.c_str()) != 0) {
      if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return RenameError(from.text, to.text);
      // A file system without hard links: test, then rename.
      if (::lstat(to.text.c_str(), &info) == 0) return kDosFileExists;
      return ::rename(from.text.c_str(), to.text.c_str()) == 0 ? kDosOk
                                                               : RenameError(from.text, to.text);
    }
    if (::unlink(from.text.c_str()) != 0) {
      const DosError error = LastError();
      ::unlink(to.text.c_str());
      return error;
    }
    return kDosOk;
  }

  DosError Replace(const HostPath& from, const HostPath& to) override {
    return ::rename(from.text.c_str(), to.text.c_str()) == 0 ? kDosOk
                                                             : RenameError(from.text, to.text);
  }

  DosError Link(const HostPath& from, const HostPath& to) override {
    return ::link(from.text.c_str(), to.text.c_str()) == 0 ? kDosOk
                                                           : RenameError(from.text, to.text);
  }

  DosError RemoveDirectory(const HostPath& path) override {
    if (::rmdir(path.text.c_str()) == 0) return kDosOk;
    const DosError error = LastError();
    return error == kDosFileNotFound ? kDosPathNotFound : error;  // the directory is the path
  }

  DosError MakeDirectory(const HostPath& path) override {
    return ::mkdir(path.text.c_str(), 0777) == 0 ? kDosOk : PathError(path.text);
  }

  DosError CopyAccess(const HostPath& from, HostHandle to) override {
    const int fd = static_cast<int>(to);
    struct stat info {};
    if (::stat(from.text.c_str(), &info) != 0) return PathError(from.text);
    DosError owner = kDosOk;
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Not allowed to give the file away: the group alone, where the process belongs to it.
      owner = errno == EPERM && ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0
                  ? kDosOk
                  : LastError();
    }
    // After the owner, whose change may clear bits; a text file has no use for the others.
    if (::fchmod(fd, info.st_mode & 0777) != 0) return LastError();
    return owner;
  }

  DosError ReadLink(const HostPath& path, std::string& target) override {
    target.clear();
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t length = ::readlink(path.text.c_str(), buffer.data(), buffer.size());
      if (length < 0) return errno == EINVAL ? kDosInvalidParameter : LastError();
      if (static_cast<std::size_t>(length) < buffer.size()) {
        target.assign(buffer.data(), static_cast<std::size_t>(length));
        return kDosOk;
      }
      if (buffer.size() >= (std::size_t{1} << 20)) return kDosGeneralFailure;
      buffer.resize(buffer.size() * 2);  // the target may have been cut: read it again
    }
  }

  DosError OpenDirectory(const HostPath& path, HostHandle& handle) override {
    handle = 0;
    const int fd = ::open(path.text.empty() ? "." : path.text.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? kDosPathNotFound : LastError();
    }
    handle = fd;
    return kDosOk;
  }

  DosError ListDirectory(HostHandle directory, std::vector<HostEntry>& entries) override {
    entries.clear();
    // A second descriptor for the listing, so that closing the stream leaves the handle open.
    const int fd =
        OpenForReading(static_cast<int>(directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EBADF) return kDosInvalidHandle;
    return ForEachEntry(fd, ListedWithStatus(entries)) ? kDosOk : LastError();
  }

  DosError UnlinkInDirectory(HostHandle directory, const std::string& name) override {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      return kDosInvalidParameter;
    }
    if (::unlinkat(static_cast<int>(directory), name.c_str(), 0) == 0) return kDosOk;
    return errno == EISDIR ? kDosAccessDenied : LastError();
  }

  DosError CloseDirectory(HostHandle directory) override {
    return ::close(static_cast<int>(directory)) == 0 ? kDosOk : LastError();
  }

  DosError SyncDirectory(const HostPath& path) override {
    int fd =
        ::open(path.text.empty() ? "." : path.text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    DosError result = ::fsync(fd) == 0 ? kDosOk : LastError();
    ::close(fd);
    return result;
  }

  DosError Identify(const HostPath& path, HostFileId& id) override {
    const char* name = path.text.empty() ? "." : path.text.c_str();
    id = HostFileId{};
#if VANTRIM_HAVE_STATX
    struct statx extended {};
    if (::statx(AT_FDCWD, name, 0, STATX_INO | STATX_BTIME, &extended) == 0) {
      id.volume = static_cast<uint64_t>(makedev(extended.stx_dev_major, extended.stx_dev_minor));
      id.file = static_cast<uint64_t>(extended.stx_ino);
      if ((extended.stx_mask & STATX_BTIME) != 0) {
        id.birthTime = static_cast<int64_t>(extended.stx_btime.tv_sec);
        id.birthNanoseconds = static_cast<int32_t>(extended.stx_btime.tv_nsec);
      }
      return kDosOk;
    }
    if (errno != ENOSYS) return LastError();  // else a kernel without statx: stat says the rest
#endif
    struct stat info {};
    if (::stat(name, &info) != 0) return LastError();
    id.volume = static_cast<uint64_t>(info.st_dev);
    id.file = static_cast<uint64_t>(info.st_ino);
    return kDosOk;
  }

  DosError CheckMayRemove(const HostPath& path) override {
    RightsFacts entry;
    if (!ReadRightsFacts(path.text, false, entry)) return PathError(path.text);
    const std::string::size_type slash = path.text.find_last_of('/');
    const std::string name = slash == std::string::npos ? path.text : path.text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return kDosAccessDenied;
    const std::string parent = ParentOf(path.text);
    if (const DosError error = CheckWriteAndSearch(parent); error != kDosOk) return error;
    RightsFacts directory;
    if (!ReadRightsFacts(parent, true, directory)) return LastError();
    // In a sticky directory only the owner of the entry or of the directory removes it.
    const uid_t user = ::geteuid();
    if ((directory.mode & S_ISVTX) != 0 && entry.owner != user && directory.owner != user &&
        !MayActAsAnyOwner()) {
      return kDosAccessDenied;
    }
    return entry.marked || directory.marked ? kDosAccessDenied : kDosOk;
  }

  DosError CheckMayRemoveEach(HostHandle directory, const std::vector<HostEntry>& entries,
                              std::string& refused) override {
    refused.clear();
    const int fd = static_cast<int>(directory);
    RightsFacts holder;
    if (!ReadRightsFacts(fd, "", true, holder)) {
      return errno == EBADF ? kDosInvalidHandle : LastError();
    }
    // What CheckMayRemove asks of the directory, asked once for all its entries.
    DosError refusal = kDosOk;
    if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
      refusal = LastError();
    } else if (holder.marked) {
      refusal = kDosAccessDenied;
    }
    const uid_t user = ::geteuid();
    const bool ownersCount =
        (holder.mode & S_ISVTX) != 0 && holder.owner != user && !MayActAsAnyOwner();
    for (const HostEntry& entry : entries) {
      RightsFacts facts;
      DosError error = refusal;
      if (!ReadRightsFacts(fd, entry.name.c_str(), false, facts)) {
        if (errno == ENOENT) continue;  // gone meanwhile
        error = LastError();
      } else if (error == kDosOk && (facts.marked || (ownersCount && facts.owner != user))) {
        error = kDosAccessDenied;
      }
      if (error != kDosOk) {
        refused = entry.name;
        return error;
      }
    }
    return kDosOk;
  }

  DosError CheckMayCreateIn(const HostPath& directory) override {
    const std::string path = directory.text.empty() ? "." : directory.text;
    RightsFacts facts;
    if (!ReadRightsFacts(path, true, facts)) {
      const DosError error = LastError();
      return error == kDosFileNotFound ? kDosPathNotFound : error;  // the directory is the path
    }
    if (!S_ISDIR(facts.mode)) return kDosPathNotFound;
    if (const DosError error = CheckWriteAndSearch(path); error != kDosOk) return error;
    return facts.marked ? kDosAccessDenied : kDosOk;
  }

  bool IsCurrentDirectory(const HostPath& path) override {
    struct stat here {
    }, there{};
    if (::stat(".", &here) != 0 || ::stat(path.text.c_str(), &there) != 0) return false;
    return here.st_dev == there.st_dev && here.st_ino == there.st_ino;
  }

  bool SameEntry(const HostPath& a, const HostPath& b) override {
    struct stat first {
    }, second{};
    if (::stat(a.text.empty() ? "." : a.text.c_str(), &first) != 0) return false;
    if (::stat(b.text.empty() ? "." : b.text.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  DosError BecomeOwnerOf(const HostPath& path) override {
    if (::geteuid() != 0) return kDosOk;
    struct stat info {};
    if (::lstat(path.text.c_str(), &info) != 0) return PathError(path.text);
    if (info.st_uid == 0) {
      // Root's file in another user's directory: that user may have put it there, or may put
      // another file in its place before it is read, so the run is that user all the same.
      // ("/." follows a directory that is a symbolic link.)
      if (::stat((ParentOf(path.text) + "/.").c_str(), &info) != 0) return LastError();
      if (info.st_uid == 0) return kDosOk;
    }
    return BecomeUser(info.st_uid, info.st_gid) ? kDosOk : LastError();
  }

  LocalDateTime Now() override {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    LocalDateTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    result.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return result;
  }

  void ConsoleOut(const uint8_t* bytes, std::size_t count) override {
    WriteAll(STDOUT_FILENO, bytes, count);
  }
  void ErrorOut(const uint8_t* bytes, std::size_t count) override {
    WriteAll(STDERR_FILENO, bytes, count);
  }
  bool StandardStreamsShareFile() override {
    struct stat out {
    }, error{};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &error) != 0) return false;
    return out.st_dev == error.st_dev && out.st_ino == error.st_ino;
  }

  uint64_t ProcessId() override { return static_cast<uint64_t>(::getpid()); }
  DosError ChangeDirectory(const HostPath& path) override {
    return ::chdir(path.text.empty() ? "." : path.text.c_str()) == 0 ? kDosOk : LastError();
  }

  std::string FailureReason(DosError error) override {
    if (error == kDosOk || error != lastFailure.code) return Host::FailureReason(error);
    return std::strerror(lastFailure.number);
  }

  bool NamesAreCaseSensitive() const override { return true; }
};

}  // namespace

void FailListingReadAfter(int reads) { readsBeforeListingFault = reads; }

std::unique_ptr<Host> MakeNativeHost() {
  // A console that goes away (vantrim | head) must not kill the run halfway: its output is
  // then dropped and the job is finished.
  ::signal(SIGPIPE, SIG_IGN);
  // A write past the limit on file sizes (RLIMIT_FSIZE) fails with EFBIG, a full disk to the
  // run, instead of ending it halfway with the signal.
  ::signal(SIGXFSZ, SIG_IGN);
  return std::make_unique<PosixHost>();
}

}  // namespace vantrim
