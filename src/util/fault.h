// SPDX-License-Identifier: GPL-2.0-or-later
// Numbered run-time faults. An operation that cannot do what it was asked raises one; the run
// sequence catches it in one place, reports the number, explains it and ends the run.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "dos/dos_error.h"
#include "dos/dos_machine.h"

namespace vantrim {

inline constexpr int kFaultBadArgument = 5;  // a text cut before position 1 or with length < 0
inline constexpr int kFaultOverflow = 6;     // a number outside -32768..32767
inline constexpr int kFaultOutOfMemory = 7;
inline constexpr int kFaultBadIndex = 9;  // a table position beyond its capacity
inline constexpr int kFaultFileNotFound = 53;
inline constexpr int kFaultDeviceIo = 57;
inline constexpr int kFaultFileExists = 58;
inline constexpr int kFaultDiskFull = 61;
inline constexpr int kFaultTooManyFiles = 67;
inline constexpr int kFaultPermissionDenied = 70;
inline constexpr int kFaultDiskNotReady = 71;
inline constexpr int kFaultMediaError = 72;
inline constexpr int kFaultRenameAcrossDisks = 74;
inline constexpr int kFaultAccessError = 75;
inline constexpr int kFaultPathNotFound = 76;

// What a fault tells the sysop beyond its number: the line on standard error that follows the
// fault report, "vantrim: error N: " + where + ": " + what + ": " + remedy.
struct FaultExplanation {
  std::string where = {};   // the input line at fault ("AREAFIX.CTL line 7"); empty for none
  std::string what = {};    // what went wrong, names in the host's spelling:
                            // "cannot create config/areas.bbs.vantrim-new (Permission denied)"
  std::string remedy = {};  // what to do about it; empty: the usual advice for the fault number
};

struct RunFault : std::exception {
  explicit RunFault(int faultNumber, FaultExplanation why = {})
      : number(faultNumber), explanation(std::move(why)) {}
  const char* what() const noexcept override { return "run-time fault"; }
  int number;
  FaultExplanation explanation;
};

[[noreturn]] inline void RaiseFault(int number, FaultExplanation explanation = {}) {
  throw RunFault(number, std::move(explanation));
}

// Fault 9 for a table of `capacity` entries that is asked for one more.
[[noreturn]] void RaiseTableFull(int capacity);

// Runs `body`. A fault raised in it gets `where` (the file or the line being read) in front of
// the place it names, "where, inner place", so that a parser deep inside need not know which
// file it reads.
template <typename Body>
decltype(auto) WithFaultPlace(const std::string& where, Body&& body) {
  try {
    return body();
  } catch (RunFault& fault) {
    std::string& place = fault.explanation.where;
    place = place.empty() ? where : where + ", " + place;
    throw;
  }
}

// The line on standard error that explains a fault, without line end.
std::string ExplainFault(const RunFault& fault);

// The file operations whose failures become faults. A fault says what happened: 53 only for a
// file that does not exist, 58 only for a name that is taken, 61 a full disk, 57 an I/O error,
// 75 a refusal (also a read-only file system), 67 too many files, 70 a lock or sharing
// violation. An operation reads a code its own way only where the general rule does not fit.
enum class FileOperation {
  kOpenRead,         // open an existing file for reading
  kCreate,           // create or rewrite a file
  kReadWrite,        // transfer bytes on an open file
  kRead,             // as kReadWrite, told as a read
  kWrite,            // as kReadWrite, told as a write
  kDelete,           // delete a file, by name or by pattern
  kRename,           // give a file a new name
  kRemoveDirectory,  // remove an empty directory
  kCheck,            // look at a file or directory before changing it: status, identity, rights
  kSyncDirectory,    // bring the names in a directory onto the disk
};

// The fault that a failed operation raises for a DOS error code (never 0).
int FaultForDosError(FileOperation operation, DosError error);

// Raises the fault for `error` unless it is 0.
void RaiseIfFailed(FileOperation operation, DosError error);

// What a failed file operation on the DOS name `name` tells: "cannot create NAME (reason)",
// the name in the host's spelling and the system's own reason, and what to do. `other` is
// the new name of a rename.
FaultExplanation ExplainFileFailure(DosMachine& dos, FileOperation operation, int faultNumber,
                                    DosError error, std::string_view name,
                                    std::string_view other = {});

// Raises the fault for `error` unless it is 0, explained by ExplainFileFailure.
void RaiseIfFailed(DosMachine& dos, FileOperation operation, DosError error, std::string_view name,
                   std::string_view other = {});
// The same for a file named by its host path.
void RaiseIfFailed(DosMachine& dos, FileOperation operation, DosError error, const HostPath& path,
                   const HostPath& other = HostPath());

}  // namespace vantrim
