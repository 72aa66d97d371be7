// SPDX-License-Identifier: GPL-2.0-or-later
// The host: the few system calls that the DOS services of this program (DosMachine) are built
// on. One implementation per host operating system, each in its own file (host_posix.cc,
// host_win32.cc); HostWrapper (host_wrapper.h) forwards every call to another host, for hosts
// that change only a few calls. Every DOS rule (names without regard to case, attributes,
// read-only files, wildcards) belongs to DosMachine, never to a host: a host does what its call
// says and no more.
//
// Paths are host paths (HostPath, host_path.h) as DosMachine builds them, never DOS names (on
// a POSIX host a "?", "*" or "\\" in one is part of a name): components separated by "/",
// either relative to the process's current directory or, after a leading "/", from the root;
// "." is the current directory. Components are passed as they stand on disk. On a host with drive
// letters (NamesHaveDrives) a path may begin with a drive: "C:" alone is the current directory
// of that drive, "C:/" its root. A host whose system uses another separator or root converts
// them.
//
// Every call that can fail returns a DOS error code (dos_error.h): kDosOk (0) for success, else
// the code its comment names for each failure, and for anything else the code that fits best
// (kDosGeneralFailure when none does). The host translates its own errors into these codes;
// no call throws, and none leaves an error behind for a later call to find. A failing call
// changes nothing on disk unless its comment says otherwise. Codes that most calls can give
// and that are not repeated below: kDosFileNotFound when the path's last component does not
// exist, kDosPathNotFound when a directory on the way does not (a host whose system does not
// tell the two apart looks at the directory itself), kDosAccessDenied when the system refuses
// the access, kDosWriteProtected for a read-only file system, kDosDiskFull for a full disk or
// quota, kDosGeneralFailure for an I/O error, kDosTooManyOpenFiles, kDosLockViolation or
// kDosSharingViolation for a file another process holds, kDosDriveNotReady for a device that
// is not there, kDosOutOfMemory, kDosNameTooLong for a path or a name in it longer than the
// system allows (never kDosFileNotFound or kDosPathNotFound: nothing was found missing), and
// kDosGeneralFailure for a path that leads through a loop of symbolic links. Each host maps its
// system's errors onto these in one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "dos/host_path.h"

namespace vantrim {

// An open file of the host. Any value the host likes; the caller holds it from a successful
// Open until it hands it to Close, and uses it on no other host.
using HostHandle = std::intptr_t;

// One directory entry as the host sees it. A symbolic link is an ordinary entry: neither a
// directory nor special. Entries from ListTypes hold only the name, the type (isDirectory,
// isSpecial, isSymbolicLink) and the marks isHidden and isSystem; isReadOnly, size, the
// times and linkCount are then false and 0.
struct HostEntry {
  std::string name;  // the name on disk, without directory
  bool isDirectory = false;
  bool isSpecial = false;   // a device, pipe or socket: never a file to the DOS services
  bool isReadOnly = false;  // the owner may not write it
  bool isHidden = false;    // the host hides it: a name beginning with ".", a hidden attribute
  bool isSystem = false;    // the host marks it as belonging to the system (a system attribute)
  bool isSymbolicLink = false;
  uint64_t size = 0;
  int64_t modifiedTime = 0;         // seconds since 1970-01-01 UTC
  int32_t modifiedNanoseconds = 0;  // and the part of a second, where the host keeps it
  // The last change of the file's content or status (st_ctime), which no program can set back:
  // seconds since 1970-01-01 UTC and the part of a second. 0 where the host keeps no such time
  // or does not give it (the Win32 host).
  int64_t changedTime = 0;
  int32_t changedNanoseconds = 0;
  // How many names the file has (st_nlink): more than 1 once a second name was given with
  // Link, or when a Rename that had to be made in two steps was stopped between them. 0 where
  // the host does not count names; a host whose Rename is always one step may leave it so.
  uint32_t linkCount = 0;
};

// What tells one file or directory from every other while both exist: on POSIX the device and
// the inode number, on Windows the volume serial number and the file index (== compares these
// alone). A number freed by a file that is gone can be given to a new one, on a new file
// system even the same number in the same order, so where the file system records the moment
// a file was made and no program can set it (its birth time: statx's stx_btime) the id carries
// it too, and SameFileEver tells a new file from an old one on the same number. (NTFS needs no
// such time: a sequence number in its file index changes when a number is used again.)
struct HostFileId {
  uint64_t volume = 0;
  uint64_t file = 0;
  // The birth time, seconds since 1970-01-01 UTC and the part of a second; both 0 where the
  // file system keeps none or the host cannot tell it.
  int64_t birthTime = 0;
  int32_t birthNanoseconds = 0;
  bool operator==(const HostFileId& other) const {
    return volume == other.volume && file == other.file;
  }
  // The same file, and not merely a later one that was given its number.
  bool SameFileEver(const HostFileId& other) const {
    return *this == other && birthTime == other.birthTime &&
           birthNanoseconds == other.birthNanoseconds;
  }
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

// How Open treats the file. The first three open only a file that exists; the create modes and
// kAppend make an ordinary file, readable and writable by everyone the process's default
// permissions allow.
enum class HostOpenMode {
  kRead,            // existing file, read only
  kWrite,           // existing file, write only
  kReadWrite,       // existing file, read and write
  kCreateTruncate,  // create, or empty an existing file; read and write
  kCreateNew,       // create; fails with kDosFileExists when the name is taken
  // Write only, at the end: the file is made when missing, and every Write goes to the end of
  // the file as it stands at that moment, in one step that no other process's writes can come
  // between (O_APPEND), so that processes appending to one file lose none of each other's
  // bytes. A pipe or FIFO opens as it is (kDosDriveNotReady for a FIFO that nobody reads).
  kAppend,
};

enum class HostSeekOrigin { kStart, kCurrent, kEnd };

class Host {
 public:
  virtual ~Host() = default;

  // --- Files by handle ---

  // Opens `path` as `mode` says and sets `handle`; sets `handle` to 0 on failure. Never waits:
  // a pipe without a writer opens at once (and reads find its end). Fails with
  // kDosFileNotFound when the file does not exist (for the first three modes),
  // kDosFileExists when it does (kCreateNew), kDosAccessDenied when `path` is a directory or
  // the access is refused, kDosTooManyOpenFiles when the process has no handle left.
  [[nodiscard]] virtual DosError Open(const HostPath& path, HostOpenMode mode,
                                      HostHandle& handle) = 0;
  // Reads up to `count` bytes at the file position into `buffer`, sets `done` to the number
  // read and moves the position past them. Keeps reading until `count` bytes are in or the
  // file ends, so `done` < `count` means the end was reached: at the end, kDosOk with `done`
  // 0. On failure `done` counts what was read before it. kDosInvalidHandle for a handle that
  // is not open or not open for reading (kWrite).
  [[nodiscard]] virtual DosError Read(HostHandle handle, uint8_t* buffer, std::size_t count,
                                      std::size_t& done) = 0;
  // Writes `count` bytes of `buffer` at the file position, sets `done` to the number written
  // and moves the position past them; writing past the end makes the file longer. A full disk
  // is not a failure: the write ends with kDosOk and `done` < `count` (0 when nothing fit), as
  // on DOS. On failure `done` counts what was written before it. kDosInvalidHandle for a
  // handle that is not open or not open for writing (kRead).
  [[nodiscard]] virtual DosError Write(HostHandle handle, const uint8_t* buffer, std::size_t count,
                                       std::size_t& done) = 0;
  // Sets the file position to `offset` from `origin` and reports it in `position`. A position
  // past the end is allowed (a later write fills the gap with zero bytes); one before the
  // start is kDosInvalidParameter and leaves the position as it was.
  [[nodiscard]] virtual DosError Seek(HostHandle handle, int64_t offset, HostSeekOrigin origin,
                                      int64_t& position) = 0;
  // Like fsync(2): returns once everything written through the handle, and the file's size,
  // is on the disk, so that it survives a crash or a power cut. The file's name is not
  // covered: that takes SyncDirectory. kDosInvalidHandle for a handle that is not open.
  [[nodiscard]] virtual DosError Commit(HostHandle handle) = 0;
  // Takes an exclusive advisory lock on the directory `path` ("" is the current directory),
  // after following symbolic links, without waiting, and sets `handle` (0 on failure). The lock
  // is held by the directory itself, never by an entry in it, so that making, replacing or
  // renaming any file there (an editor's "save" that writes a new file over the old name)
  // leaves it as it was. It lasts until UnlockDirectory(handle) or the end of the process in
  // any way (also when it is killed), and it stops nobody from reading or changing the
  // directory: only another LockDirectory of the same directory, by this process or another, is
  // refused, with kDosLockViolation, while the lock is held. kDosPathNotFound when `path` is no
  // directory or does not exist, kDosInvalidFunction where the file system cannot lock at all.
  // (The POSIX host flocks a descriptor of the directory opened for reading; a Win32 host holds
  // a named mutex that the directory's volume and file index name, which covers the programs
  // of one machine.)
  [[nodiscard]] virtual DosError LockDirectory(const HostPath& path, HostHandle& handle) = 0;
  // Releases a lock that LockDirectory gave, and its handle, whatever the result.
  [[nodiscard]] virtual DosError UnlockDirectory(HostHandle handle) = 0;
  // Closes the handle. It is released whatever the result, and must not be used again; an
  // error (kDosInvalidHandle for a handle that is not open, or what a deferred write found)
  // is reported but leaves nothing to undo. Closing does not bring the data onto the disk.
  [[nodiscard]] virtual DosError Close(HostHandle handle) = 0;

  // --- Names ---

  // Describes `path` in `entry` (entry.name is its last component) without following a final
  // symbolic link: a link describes itself, as neither a directory nor special.
  [[nodiscard]] virtual DosError Stat(const HostPath& path, HostEntry& entry) = 0;
  // Replaces `entries` with the entries of `directory` ("" is the current directory), each
  // described as Stat would, without "." and "..", in no particular order; an entry that
  // vanishes while the listing is made is left out. kDosPathNotFound when `directory` does
  // not exist or is not a directory.
  [[nodiscard]] virtual DosError List(const HostPath& directory,
                                      std::vector<HostEntry>& entries) = 0;
  // Like List, but each entry holds only its name, its type and its hidden and system marks
  // (see HostEntry), taken from the directory itself where the host can (d_type), so that a
  // long directory costs no status call per entry. Fails as List does. This base version
  // calls List and clears the other fields.
  [[nodiscard]] virtual DosError ListTypes(const HostPath& directory,
                                           std::vector<HostEntry>& entries);
  // Like unlink(2): removes the name `path` of a file (a symbolic link itself, never what it
  // leads to), whether the owner may write the file or not. kDosAccessDenied for a directory
  // or a name the process may not remove.
  [[nodiscard]] virtual DosError Unlink(const HostPath& path) = 0;
  // Like rename(2), but never replaces: kDosFileExists when any entry named `to` exists,
  // which then stays as it was. Renames files and directories, in one step where the file
  // system can (so that `from` and `to` never name one file, even after a crash).
  // kDosFileNotFound when `from` does not exist, kDosNotSameDevice when the two lie on
  // different file systems. On any failure both names stand as they stood.
  [[nodiscard]] virtual DosError Rename(const HostPath& from, const HostPath& to) = 0;
  // Like rename(2) for a file: puts `from` in the place of `to` in one atomic step, replacing
  // the file that stood there. At no moment is `to` missing or partly written: after a crash
  // it names the old file or the new one (which one is settled on disk once SyncDirectory of
  // its directory returns). kDosFileNotFound when `from` does not exist, kDosAccessDenied when
  // `to` is a directory, kDosNotSameDevice across file systems.
  [[nodiscard]] virtual DosError Replace(const HostPath& from, const HostPath& to) = 0;
  // Like link(2): a second name `to` for the file `from`, both then naming the same data.
  // kDosFileExists when any entry named `to` exists, which stays as it was. Where the file
  // system has no second names the call fails with another code (kDosAccessDenied,
  // kDosGeneralFailure), and callers fall back to Rename.
  [[nodiscard]] virtual DosError Link(const HostPath& from, const HostPath& to) = 0;
  // Like rmdir(2): removes an empty directory. kDosAccessDenied when it is not empty or is in
  // use. (DosMachine has made sure that it is a directory and not the current one.)
  [[nodiscard]] virtual DosError RemoveDirectory(const HostPath& path) = 0;
  // Like mkdir(2): makes an empty directory with the process's default permissions.
  // kDosFileExists when any entry named `path` exists.
  [[nodiscard]] virtual DosError MakeDirectory(const HostPath& path) = 0;
  // Gives the file open under `to` the owner and the group of the file `from` (after
  // following symbolic links), as far as the process may set them (a process that may not give
  // a file away, not root say, still sets the group where it belongs to it), then the
  // permission bits of `from` (read, write and execute for owner, group and others; never
  // set-user, set-group or sticky bits), so that a rewritten file keeps who may read and write
  // it. Works on the open file itself, never through a name that another process could have
  // replaced meanwhile. kDosAccessDenied when it could set neither owner nor group, the bits
  // then still set; kDosInvalidHandle for a handle that is not open. A host without owners or
  // such bits sets what it has and returns kDosOk.
  [[nodiscard]] virtual DosError CopyAccess(const HostPath& from, HostHandle to) = 0;
  // Like readlink(2): sets `target` to the text that the symbolic link `path` holds, as it
  // stands (a relative target is relative to the directory that holds the link).
  // kDosInvalidParameter when `path` exists but is no symbolic link (`target` then empty).
  [[nodiscard]] virtual DosError ReadLink(const HostPath& path, std::string& target) = 0;
  // Like fsync(2) on a directory: returns once the entries of `path` ("" is the current
  // directory) that were made, renamed or removed are on the disk, so that a name given
  // survives a crash or a power cut. A host whose file system needs no such step returns
  // kDosOk. kDosPathNotFound or kDosFileNotFound when `path` does not exist.
  [[nodiscard]] virtual DosError SyncDirectory(const HostPath& path) = 0;
  // Sets `id` for the file or directory that `path` names, after following symbolic links ("" is
  // the current directory): two paths get the same id exactly when SameEntry holds for them.
  // The birth time is set where the file system records one, else left 0.
  [[nodiscard]] virtual DosError Identify(const HostPath& path, HostFileId& id) = 0;
  // Whether `path` names the process's current directory (the same directory, whatever the
  // text); false when `path` does not exist.
  virtual bool IsCurrentDirectory(const HostPath& path) = 0;
  // Whether two paths name the same existing file or directory, after following symbolic
  // links; not merely the same text ("" is the current directory). False when either does not
  // exist.
  virtual bool SameEntry(const HostPath& a, const HostPath& b) = 0;

  // --- Rights ---
  // Questions only: each tells what a change would meet, as far as it can be told without making
  // it, and changes nothing. A cleanup asks them before its first deletion, so that it deletes
  // all or nothing, and a dry run asks them to tell what the run would be refused.

  // Whether this process may remove the entry `path` (a file, a symbolic link itself or a
  // directory) from the directory that holds it: that directory writable and searchable by the
  // process; where the directory is sticky, the process owns the entry or the directory or may
  // act as any owner (root, CAP_FOWNER); neither the entry nor its directory marked immutable or
  // append-only, where the file system keeps such marks (where the system cannot tell them, no
  // mark counts). kDosOk, kDosAccessDenied for a refusal (kDosWriteProtected for a read-only
  // file system), or the error of looking `path` up: kDosFileNotFound for a missing entry,
  // kDosPathNotFound for a missing directory. A path whose last component is "." or ".." names
  // no entry that can be removed: kDosAccessDenied. A Win32 host asks the system for leave to
  // delete, which an access list or another process holding the file open may refuse.
  [[nodiscard]] virtual DosError CheckMayRemove(const HostPath& path) = 0;
  // Whether this process may create entries in the directory `directory` ("" is the current
  // directory) and rename entries into and out of it: writable and searchable, neither
  // immutable nor append-only. kDosOk, kDosAccessDenied for a refusal (kDosWriteProtected for a
  // read-only file system), kDosPathNotFound when `directory` does not exist or is no directory.
  [[nodiscard]] virtual DosError CheckMayCreateIn(const HostPath& directory) = 0;
  // CheckMayRemove for each of `entries` (by its name, one component) of the directory open as
  // `directory` (see OpenDirectory), the directory's own rights asked once, so that a directory
  // of many files costs one question per file. kDosOk when the process may remove every entry
  // (one gone meanwhile counts as removed); else the answer for the first, in the order given,
  // that it may not remove, and `refused` set to its name (kDosInvalidHandle for a handle that
  // OpenDirectory did not give, `refused` then empty).
  [[nodiscard]] virtual DosError CheckMayRemoveEach(HostHandle directory,
                                                    const std::vector<HostEntry>& entries,
                                                    std::string& refused) = 0;

  // --- Directories by handle ---
  // A directory held open, so that what is checked in it and what is then done in it concern
  // the same directory even if a component of its path is replaced meanwhile.

  // Opens the directory `path` and sets `handle` (0 on failure). A final symbolic link is not
  // followed: kDosPathNotFound when `path` is a symbolic link, is no directory or does not
  // exist. kDosTooManyOpenFiles when the process has no handle left.
  [[nodiscard]] virtual DosError OpenDirectory(const HostPath& path, HostHandle& handle) = 0;
  // Replaces `entries` with the entries of the open directory, as List describes them.
  // kDosInvalidHandle for a handle that OpenDirectory did not give.
  [[nodiscard]] virtual DosError ListDirectory(HostHandle directory,
                                               std::vector<HostEntry>& entries) = 0;
  // Like unlinkat(2): removes the entry `name` (one component, no separator) of the open
  // directory as Unlink would: a file or a symbolic link, never a directory
  // (kDosAccessDenied).
  [[nodiscard]] virtual DosError UnlinkInDirectory(HostHandle directory,
                                                   const std::string& name) = 0;
  // Releases the handle whatever the result; it must not be used again.
  [[nodiscard]] virtual DosError CloseDirectory(HostHandle directory) = 0;

  // --- The process ---

  // Run as root, makes this process for the rest of its life the user that owns the entry
  // `path` (a final symbolic link not followed: a link counts as its maker's), or, where root
  // owns the entry, the user that owns the directory holding it (who could put another entry
  // in its place), unless root owns that too: the real, effective and saved user become that
  // owner, the real, effective and saved group the group of that entry or directory, and the
  // supplementary groups those the user database gives that user with that group (that group
  // alone for an owner the database does not know). No later call can make the process root
  // again, and every file it makes from then on is that user's. What the process opened before
  // keeps the rights it was opened with, so the call belongs before anything else is looked
  // at. Does nothing, with kDosOk, for a process that is not root and for an entry and
  // directory that root owns. kDosFileNotFound or kDosPathNotFound when `path` does not exist;
  // kDosAccessDenied when the system refuses a step of the change, or when root could still be
  // regained after it: the process may then have changed its groups, and must change nothing.
  // A host without such users (Win32) returns kDosOk.
  [[nodiscard]] virtual DosError BecomeOwnerOf(const HostPath& path) = 0;

  // --- Clock and console ---

  // The local date and time; `second` 0..59 (a leap second reads as 59), `hundredths` 0..99.
  virtual LocalDateTime Now() = 0;
  // Writes the bytes to standard output at once, unbuffered and untranslated (no line ends
  // added or changed). A console that is gone (a reader that quit) drops them: the run never stops
  // or dies for its console.
  virtual void ConsoleOut(const uint8_t* bytes, std::size_t count) = 0;
  // Writes the bytes to standard error, as ConsoleOut does to standard output. This base
  // version goes through the C library's standard error stream.
  virtual void ErrorOut(const uint8_t* bytes, std::size_t count);
  // Whether standard output and standard error lead to the same file, pipe or terminal (as
  // under cron, or after 2>&1), so that what one writes shows up between the lines of the
  // other. Asks the system about the files open as the two streams, not their names; false
  // when it cannot tell, or when either is closed. This base version says false.
  virtual bool StandardStreamsShareFile();

  // --- The process ---

  // The system's number of this process, for a log line; 0 where the host has none. This base
  // version gives 0.
  virtual uint64_t ProcessId();
  // Like chdir(2): makes `path` the process's current directory, so that every relative path
  // of later calls starts there. kDosFileNotFound when `path` does not exist, kDosPathNotFound
  // when a directory on the way does not or it is no directory (a symbolic link to a directory
  // is followed), kDosAccessDenied when the process may not
  // enter it. Changes nothing on disk. This base version fails with kDosInvalidFunction.
  [[nodiscard]] virtual DosError ChangeDirectory(const HostPath& path);

  // --- Words for the user ---

  // The system's own words for the failure that last gave `error` ("Permission denied"), for a
  // message to the user; where the host kept none for that code, DosErrorText(error). Only a
  // description: it changes nothing, and no call depends on what an earlier one failed with.
  virtual std::string FailureReason(DosError error);
  // The process's current directory as the system spells it, for a message to the user; ""
  // when it cannot be told.
  virtual std::string CurrentDirectory();

  // Whether the host tells names apart by letter case ("a.msg" and "A.MSG" are two files).
  virtual bool NamesAreCaseSensitive() const = 0;
  // Whether a drive prefix ("C:") of a DOS name names a drive of this host. When it does, host
  // paths keep the prefix; otherwise the prefix is dropped and names stay on the one file tree.
  virtual bool NamesHaveDrives() const { return false; }
};

// A directory held open through Host::OpenDirectory, owned: closed when it goes, also when a
// fault unwinds past it, since a directory left open stays held (on Windows without leave to
// delete it) for as long as the process lives.
class HostDirectory {
 public:
  explicit HostDirectory(Host& host) : host_(host) {}
  ~HostDirectory() { (void)Close(); }
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  // Host::OpenDirectory into this object; a directory it held before is closed first.
  [[nodiscard]] DosError Open(const HostPath& path) {
    (void)Close();
    return host_.OpenDirectory(path, handle_);
  }
  // Host::CloseDirectory, kDosOk when none is open; none is open afterwards.
  [[nodiscard]] DosError Close() {
    return handle_ == 0 ? kDosOk : host_.CloseDirectory(std::exchange(handle_, HostHandle{0}));
  }
  // The handle while the directory is open, 0 when none is.
  HostHandle handle() const { return handle_; }

 private:
  Host& host_;
  HostHandle handle_ = 0;
};

// The host of the machine the program runs on, made once per process. It may set up what the
// process needs for the contract above (the POSIX host ignores SIGPIPE, so that a console
// that goes away cannot end the run).
std::unique_ptr<Host> MakeNativeHost();

}  // namespace vantrim
