// Numbered run-time faults. An operation that cannot do what it was asked raises one; the run
// sequence catches it in one place, reports the number and ends the run.
#pragma once

#include <cstdint>
#include <exception>

#include "dos/dos_error.h"

namespace vantrim {

inline constexpr int kFaultBadArgument = 5;  // a text cut before position 1 or with length < 0
inline constexpr int kFaultOverflow = 6;     // a number outside -32768..32767
inline constexpr int kFaultOutOfMemory = 7;
inline constexpr int kFaultBadIndex = 9;  // a table position beyond its capacity
inline constexpr int kFaultOutOfTextSpace = 14;
inline constexpr int kFaultFileNotFound = 53;
inline constexpr int kFaultDeviceIo = 57;
inline constexpr int kFaultFileExists = 58;
inline constexpr int kFaultDiskFull = 61;
inline constexpr int kFaultPastEnd = 62;
inline constexpr int kFaultTooManyFiles = 67;
inline constexpr int kFaultPermissionDenied = 70;
inline constexpr int kFaultDiskNotReady = 71;
inline constexpr int kFaultMediaError = 72;
inline constexpr int kFaultRenameAcrossDisks = 74;
inline constexpr int kFaultAccessError = 75;
inline constexpr int kFaultPathNotFound = 76;

struct RunFault : std::exception {
  explicit RunFault(int faultNumber) : number(faultNumber) {}
  const char* what() const noexcept override { return "run-time fault"; }
  int number;
};

[[noreturn]] inline void RaiseFault(int number) { throw RunFault(number); }

// The file operations whose failures become faults. A fault says what happened: 53 only for a
// file that does not exist, 58 only for a name that is taken, 61 a full disk, 57 an I/O error,
// 75 a refusal (also a read-only file system), 67 too many files, 70 a lock or sharing
// violation. An operation reads a code its own way only where the general rule does not fit.
enum class FileOperation {
  kOpenRead,         // open an existing file for reading
  kCreate,           // create or rewrite a file
  kReadWrite,        // transfer bytes on an open file
  kDelete,           // delete a file, by name or by pattern
  kRename,           // give a file a new name
  kRemoveDirectory,  // remove an empty directory
};

// The fault that a failed operation raises for a DOS error code (never 0).
int FaultForDosError(FileOperation operation, DosError error);

// Raises the fault for `error` unless it is 0.
void RaiseIfFailed(FileOperation operation, DosError error);

}  // namespace vantrim
