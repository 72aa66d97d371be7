// SPDX-License-Identifier: GPL-2.0-or-later
// The MS-DOS services that this program was written against, built over the host's system
// calls. Everything DOS about them lives here, the same on every host: DOS path names ("\" or
// "/" between directories, an ignored drive prefix, names compared without regard to case),
// 16-bit file handles, the directory search with its attribute rules and wildcard patterns, and
// the read-only attribute that refuses writes and deletes. Results are DOS error codes; nothing
// here throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/console_sink.h"
#include "dos/directory_name_index.h"
#include "dos/dos_error.h"
#include "dos/host.h"
#include "dos/host_path.h"
#include "dos/terminal_sink.h"

namespace vantrim {

// The 43-byte find-first data block. Bytes 0-20 hold the search state, which only the
// DosMachine that filled the block reads; the rest describes the entry found:
//   21 attribute, 22 packed time, 24 packed date, 26 size (32 bits), 30 NAME.EXT and NUL.
struct FindBlock {
  static constexpr std::size_t kSize = 43;
  static constexpr std::size_t kAttributeOffset = 21;
  static constexpr std::size_t kTimeOffset = 22;
  static constexpr std::size_t kDateOffset = 24;
  static constexpr std::size_t kSizeOffset = 26;
  static constexpr std::size_t kNameOffset = 30;
  static constexpr std::size_t kNameBytes = 13;
  std::array<uint8_t, kSize> bytes{};
};

// How much of the found entry FindFirst and FindNext put into the block. kComplete fills every
// field. kTypeOnly reads no status of the file: the attribute holds the hidden, system and
// directory bits (never read-only), time, date and size are 0, until CompleteFoundEntry fills
// them; a search for names costs no status call per file then.
enum class FoundDetail { kComplete, kTypeOnly };

// Origins of Seek, as DOS numbers them.
inline constexpr uint8_t kSeekFromStart = 0;
inline constexpr uint8_t kSeekFromCurrent = 1;
inline constexpr uint8_t kSeekFromEnd = 2;

class DosMachine {
 public:
  explicit DosMachine(Host& host);
  // Closes the files still open and releases the locks still held: what the machine holds goes
  // with it. A file's owner (DosFile) closes it before that; a run leaves none open.
  ~DosMachine();
  DosMachine(const DosMachine&) = delete;
  DosMachine& operator=(const DosMachine&) = delete;

  Host& host() { return host_; }

  // Files by handle. Handles are small positive numbers; 0 stands for no file. Whoever opens a
  // file owns its handle and closes it (DosFile does both).
  // Create empties an existing file; CreateNew fails with kDosFileExists on one. A read-only
  // file refuses both, and refuses an open for writing, with kDosAccessDenied.
  [[nodiscard]] DosError CreateFile(std::string_view name, uint8_t attribute, int16_t& handle);
  [[nodiscard]] DosError CreateNewFile(std::string_view name, uint8_t attribute, int16_t& handle);
  // `mode` is the DOS open mode byte: bits 0-1 access (0 read, 1 write, 2 both), bits 4-6
  // sharing. An access code of 3 is kDosInvalidAccessCode.
  [[nodiscard]] DosError OpenFile(std::string_view name, uint8_t mode, int16_t& handle);
  // The same for a file named by its host path, with the same rules.
  [[nodiscard]] DosError CreateFile(const HostPath& path, uint8_t attribute, int16_t& handle);
  [[nodiscard]] DosError CreateNewFile(const HostPath& path, uint8_t attribute, int16_t& handle);
  [[nodiscard]] DosError OpenFile(const HostPath& path, uint8_t mode, int16_t& handle);
  [[nodiscard]] DosError ReadFile(int16_t handle, uint8_t* buffer, std::size_t count,
                                  std::size_t& done);
  [[nodiscard]] DosError WriteFile(int16_t handle, const uint8_t* buffer, std::size_t count,
                                   std::size_t& done);
  [[nodiscard]] DosError SeekFile(int16_t handle, uint8_t origin, int64_t offset,
                                  int64_t& position);
  [[nodiscard]] DosError CommitFile(int16_t handle);
  // Host::LockDirectory on the directory `path` (a host path, "" for the current one): kept
  // until UnlockDirectories (or the end of this DosMachine). While a lock is held, each
  // directory is listed once and its names kept (see ToHostPath); nothing listed before the
  // latest lock is kept, since another run may have changed it until then.
  [[nodiscard]] DosError LockDirectory(const HostPath& path);
  // Releases every lock that LockDirectory took.
  void UnlockDirectories();
  DosError CloseFile(int16_t handle);
  // How many files are open by handle: none once every owner has closed its own.
  std::size_t openFileCount() const { return openFiles_.size(); }

  // Directory search into the caller's block; each block is a search of its own, so
  // searches never disturb each other. kDosNoMoreFiles when nothing (more) matches,
  // kDosPathNotFound when the directory does not exist.
  [[nodiscard]] DosError FindFirst(std::string_view pattern, uint8_t attribute, FindBlock& block,
                                   FoundDetail detail = FoundDetail::kComplete);
  [[nodiscard]] DosError FindNext(FindBlock& block);
  // Fills the status fields of the entry that `block` found last, when its search left them
  // out (FoundDetail::kTypeOnly). kDosFileNotFound when the search is over or the entry has
  // gone meanwhile; the block is then left as it was.
  [[nodiscard]] DosError CompleteFoundEntry(FindBlock& block);
  // Deletes the file that `block` found last, under its name on disk (which FoundName may
  // show only in part), with the rules of DeleteFile.
  [[nodiscard]] DosError DeleteFoundFile(const FindBlock& block);
  // The whole name on disk of the file that `block` found last.
  [[nodiscard]] DosError FoundHostName(const FindBlock& block, std::string& name) const;
  // The whole names on disk of the entries that FindFirst with FoundDetail::kTypeOnly would
  // report (never "." and ".."), handed to `visit` in the order the directory lists them,
  // which costs no sort and no copy of the names: for a caller to whom the order does not
  // matter. The result is that of FindFirst: kDosOk when `visit` saw any, kDosNoMoreFiles when
  // nothing matched, else the error of the listing. `visit` must not use this DosMachine.
  [[nodiscard]] DosError ForEachFoundName(std::string_view pattern, uint8_t attribute,
                                          const std::function<void(const std::string&)>& visit);

  // Names. Delete takes no wildcards and refuses a read-only file; Rename never replaces (and,
  // beyond MS-DOS, which says access denied, answers kDosFileExists for a name that is taken).
  [[nodiscard]] DosError DeleteFile(std::string_view name);
  [[nodiscard]] DosError RenameFile(std::string_view from, std::string_view to);
  // Beyond MS-DOS: removes a file that the program itself left behind, also when it is
  // read-only; a link is removed, never what it leads to.
  [[nodiscard]] DosError DeleteOwnFile(std::string_view name);
  [[nodiscard]] DosError RemoveDirectory(std::string_view name);
  [[nodiscard]] DosError MakeDirectory(std::string_view name);
  // The DOS attribute byte of a file or directory.
  [[nodiscard]] DosError GetAttributes(std::string_view name, uint8_t& attribute);
  // The same for a file named by its host path (never a pattern), with the same rules.
  [[nodiscard]] DosError DeleteFile(const HostPath& path);
  [[nodiscard]] DosError DeleteOwnFile(const HostPath& path);
  [[nodiscard]] DosError GetAttributes(const HostPath& path, uint8_t& attribute);

  // Beyond MS-DOS: what a rewrite that can never lose a file needs.
  // Puts `from` in the place of `to` in one step.
  [[nodiscard]] DosError ReplaceFile(std::string_view from, std::string_view to);
  // A second name for a file; kDosFileExists when `to` is taken.
  [[nodiscard]] DosError LinkFile(std::string_view from, std::string_view to);
  // The same for files named by their host paths.
  [[nodiscard]] DosError ReplaceFile(const HostPath& from, const HostPath& to);
  [[nodiscard]] DosError LinkFile(const HostPath& from, const HostPath& to);
  // The owner, group and permissions of `from` for the file open under `handle`, as far as
  // the process may set them (Host::CopyAccess).
  [[nodiscard]] DosError CopyAccess(const HostPath& from, int16_t handle);
  // The host path of the file that `name` leads to through symbolic links (that of `name`
  // itself when it is none); a relative link is read from the directory that holds it. Gives
  // up after 32 links, with the path reached. A link's target is a host path: it is never
  // read as a DOS name.
  HostPath ResolveLinks(std::string_view name);

  // Beyond MS-DOS: run as root, the process becomes for good the user who owns the file or
  // directory `name`, unless root owns it (Host::BecomeOwnerOf). kDosOk also when nothing was
  // to be done; the error of finding `name`, or kDosAccessDenied when the change failed.
  [[nodiscard]] DosError BecomeOwnerOf(std::string_view name);

  // Beyond MS-DOS: whether this run may remove the file or directory `name` from its directory
  // (Host::CheckMayRemove), and whether it may create and rename entries in the directory
  // `name` (Host::CheckMayCreateIn). Questions only: kDosOk, kDosAccessDenied for a refusal, or
  // the error of finding `name`.
  [[nodiscard]] DosError MayRemove(std::string_view name);
  [[nodiscard]] DosError MayCreateIn(std::string_view name);
  [[nodiscard]] DosError MayRemove(const HostPath& path);
  [[nodiscard]] DosError MayCreateIn(const HostPath& directory);

  // Beyond MS-DOS: a cleanup that removes a whole directory or deletes nothing. The directory
  // is opened once, without following a final link, and checked and emptied through that one
  // handle. It may hold only files that a delete by pattern takes: no subdirectory and no
  // hidden, system or read-only file, and the run must have the rights to empty and remove it
  // (MayRemove for the directory and for each file, MayCreateIn for the directory). A "." or
  // ".." in `name` is resolved first, so that the directory is removed by its own name; where
  // a ".." after a symbolic link makes that name another directory, nothing is done.
  // kDosPathNotFound when `name` is no directory (or a link), kDosNoMoreFiles when it is empty
  // (it then stays), kDosAccessDenied (kDosWriteProtected on a read-only disk) when something
  // stops it: `refusal` then says what (the first entry in byte order that stops it), and
  // nothing is deleted. CheckWholeDirectory reports the same and changes nothing; on kDosOk it
  // sets `fileCount` to the number of files that a removal would delete.
  struct Refusal {
    enum class Kind {
      kNone,
      kEntry,            // `entry` is what a delete by pattern leaves (see `attribute`)
      kEntryRights,      // the run may not remove the file `entry` (a sticky directory, a mark)
      kDirectoryRights,  // the run may not delete files in the directory
      kParentRights,     // the run may not remove the directory from its parent
      kPathThroughLink,  // the name reaches the directory through a link and ".."
    };
    std::string entry;      // the name on disk, for kEntry and kEntryRights
    uint8_t attribute = 0;  // its DOS attribute byte, for kEntry
    Kind kind = Kind::kNone;
  };
  [[nodiscard]] DosError CheckWholeDirectory(std::string_view name, Refusal& refusal,
                                             std::size_t& fileCount);
  [[nodiscard]] DosError RemoveWholeDirectory(std::string_view name, Refusal& refusal);
  // Brings the entries of the directory that holds `name` onto the disk.
  [[nodiscard]] DosError SyncDirectoryOf(std::string_view name);
  [[nodiscard]] DosError SyncDirectoryOf(const HostPath& path);

  // Date and time of day, console output (a byte 0xFF goes out as a blank).
  LocalDateTime GetDateTime();
  // Hands the bytes to every console sink (AttachConsoleSink), the terminal first, as a text for
  // standard output; `level` marks it for a record such as a log, the terminal shows only the
  // bytes.
  void ConsoleOutput(std::string_view bytes, char level = ' ');
  // Beyond MS-DOS: the same for standard error (see TerminalSink::Show).
  void ErrorOutput(std::string_view bytes, char level);
  // Beyond MS-DOS: the closing line of a run, for the sinks that keep a record
  // (ConsoleSink::Summary); the terminal does not show it.
  void ConsoleSummary(std::string_view line, char level);
  // Beyond MS-DOS: more destinations of the console, after the terminal, in the order attached.
  // A sink stays attached until DetachConsoleSink (of a sink not attached: nothing); it must
  // outlive that.
  void AttachConsoleSink(ConsoleSink& sink);
  void DetachConsoleSink(ConsoleSink& sink);
  // Whether a sink beyond the terminal is attached: something keeps a record of the run.
  bool consoleRecorded() const { return sinks_.size() > 1; }
  // Beyond MS-DOS: every text goes to `sink` alone, and to none of the sinks attached, until
  // EndDiversion; a run's plan keeps what it tells this way, to be shown once it is made.
  // A diversion while one stands replaces it.
  void DivertConsole(ConsoleSink& sink) { diversion_ = &sink; }
  void EndDiversion() { diversion_ = nullptr; }
  // Beyond MS-DOS: holding the terminal's standard output, for a run that shows nothing unless
  // it has something to tell (TerminalSink::Hold). The other sinks see every text at once, held
  // or not.
  void HoldConsole() { terminal_.Hold(); }
  void ReleaseConsole() { terminal_.Release(); }
  void DropHeldConsole() { terminal_.DropHeld(); }
  bool consoleHeld() const { return terminal_.held(); }
  // Beyond MS-DOS: words for the user. The system's reason for a failure with `error`
  // (Host::FailureReason), and the current directory as the host spells it.
  std::string FailureReason(DosError error) { return host_.FailureReason(error); }
  std::string CurrentDirectory() { return host_.CurrentDirectory(); }
  bool NamesAreCaseSensitive() const;

  // The host path that a DOS name stands for (see dos_names.h): each component that exists
  // is found without regard to case; the first missing one and the rest stay as written, as
  // they do from a directory that cannot be listed (every other call fails with the listing's
  // error then). While a lock is held (LockDirectory), each directory is listed once and its names
  // kept, following every change made through this DosMachine (see DirectoryNameIndex).
  // The one conversion from a DOS name to a host path.
  HostPath ToHostPath(std::string_view name);
  // The directory that holds a host path ("." for the current one).
  HostPath DirectoryOf(const HostPath& path) const;
  // The host path of the entry `name` (one component, as it stands on disk) in the directory
  // that holds `path`.
  HostPath Beside(const HostPath& path, std::string_view name) const;
  // Whether two DOS names name the same existing file or directory (Host::SameEntry on their
  // host paths), and the same for two host paths.
  bool SameFile(std::string_view a, std::string_view b);
  bool SameFile(const HostPath& a, const HostPath& b);

 private:
  struct Candidate {
    HostEntry entry;
    bool hasStatus = false;  // false: only its name and type are known
  };
  struct Search {
    std::string directory;              // host path of the directory searched
    std::vector<Candidate> candidates;  // what matched, in the order the search reports them
    uint8_t attribute = 0;
    FoundDetail detail = FoundDetail::kComplete;
  };
  struct OpenFileEntry {
    HostHandle hostHandle = 0;
    std::string hostPath;
    uint8_t access = 2;  // 0 read, 1 write, 2 both
  };

  [[nodiscard]] DosError OpenHostFile(const std::string& hostPath, HostOpenMode mode,
                                      uint8_t access, int16_t& handle);
  [[nodiscard]] DosError CreateHostFile(std::string_view name, uint8_t attribute, HostOpenMode mode,
                                        int16_t& handle);
  [[nodiscard]] DosError CreateHostFile(const HostPath& path, HostOpenMode mode, int16_t& handle);
  OpenFileEntry* FindOpenFile(int16_t handle);
  // CheckWholeDirectory and RemoveWholeDirectory; the files go only with `remove`. Sets
  // `fileCount` to the number of entries found.
  [[nodiscard]] DosError CleanWholeDirectory(std::string_view name, Refusal& refusal, bool remove,
                                             std::size_t& fileCount);
  // Whether the run may delete each of `entries` from the open directory and then remove it,
  // given the answers of CheckMayRemove and CheckMayCreateIn for the directory; sets `refusal`
  // where a right is missing.
  [[nodiscard]] DosError CheckRightsToEmpty(HostHandle directory, DosError parentRights,
                                            DosError ownRights,
                                            const std::vector<HostEntry>& entries,
                                            Refusal& refusal);
  // RemoveDirectory for a host path.
  [[nodiscard]] DosError RemoveHostDirectory(std::string path);
  // The entry that `block` found last, and its search; null when the search is over.
  const HostEntry* FoundEntry(const FindBlock& block, const Search*& search) const;
  // Reports the first candidate from `position` on that still matches, as entry `number`'s
  // search; kDosNoMoreFiles past the last one.
  DosError ReportFrom(FindBlock& block, uint32_t number, Search& search, std::size_t position);
  // The entries of a directory as ListTypes gives them: the kept names on a host whose names
  // tell case apart, else listed into `listed`. `entries` points to the one or the other,
  // valid until the names of a directory change.
  DosError ListDirectory(const std::string& directory, std::vector<HostEntry>& listed,
                         const std::vector<HostEntry>*& entries);
  // ToHostPath, with the error of a directory that could not be listed on the way.
  [[nodiscard]] DosError PathOf(std::string_view name, std::string& path);
  // PathOf of two names, the first error if any.
  [[nodiscard]] DosError PathsOf(std::string_view from, std::string_view to, std::string& fromPath,
                                 std::string& toPath);
  // After the program made, removed or renamed `path` (or tried to): the kept names of its
  // directory follow.
  void NoteChanged(const std::string& path);
  // Reads a candidate's status; false when it is gone or no longer matches the search.
  bool ReadStatus(const Search& search, Candidate& candidate);

  Host& host_;
  DirectoryNameIndex names_;
  std::map<int16_t, OpenFileEntry> openFiles_;
  std::vector<HostHandle> lockedDirectories_;  // the handles of the LockDirectory locks
  std::map<uint32_t, Search> searches_;        // by search number, the oldest dropped
  uint32_t nextSearchNumber_ = 1;
  TerminalSink terminal_;
  std::vector<ConsoleSink*> sinks_;   // the terminal first, then those attached
  ConsoleSink* diversion_ = nullptr;  // takes every text in their place while set
};

}  // namespace vantrim
