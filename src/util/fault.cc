// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/fault.h"

#include <span>
#include <string>

#include "util/console.h"

namespace vantrim {
namespace {

// The general reading of a DOS error code as a fault: what happened, whatever was asked.
int GeneralFault(DosError error) {
  // Several codes share one fault where the reader would act the same, such as the data, seek and
  // sector errors of a bad medium. A code without a case of its own becomes kFaultDeviceIo, so
  // every failure gets a fault number.
  switch (error) {
    case kDosFileNotFound:
      return kFaultFileNotFound;
    case kDosPathNotFound:
      return kFaultPathNotFound;
    case kDosTooManyOpenFiles:
      return kFaultTooManyFiles;
    case kDosAccessDenied:
    case kDosCurrentDirectory:
      return kFaultAccessError;
    case kDosNotSameDevice:
      return kFaultRenameAcrossDisks;
    case kDosWriteProtected:
      return kFaultAccessError;
    case kDosDriveNotReady:
      return kFaultDiskNotReady;
    case kDosDataError:
    case kDosSeekError:
    case kDosSectorNotFound:
      return kFaultMediaError;
    case kDosSharingViolation:
    case kDosLockViolation:
      return kFaultPermissionDenied;
    case kDosDiskFull:
      return kFaultDiskFull;
    case kDosFileExists:
      return kFaultFileExists;
    case kDosOutOfMemory:
      return kFaultOutOfMemory;
    default:
      return kFaultDeviceIo;
  }
}

// Where an operation reads a DOS error code its own way. Everything else takes the general
// reading, so that a full disk, an I/O error or a refusal says so whatever the operation was.
struct FaultOverride {
  // Compared for equality with the failed call's code; the first match in a table wins.
  DosError error;
  int fault;
};

constexpr FaultOverride kDeleteFaults[] = {
    {kDosPathNotFound, kFaultFileNotFound},  // a pattern in a missing directory finds nothing
};
constexpr FaultOverride kRemoveDirectoryFaults[] = {
    {kDosFileNotFound, kFaultPathNotFound},  // the directory is the path
};

// The span points at one of the constant tables above, which last as long as the program, so
// returning it leaves nothing dangling.
std::span<const FaultOverride> OverridesFor(FileOperation operation) {
  switch (operation) {
    case FileOperation::kDelete:
      return kDeleteFaults;
    case FileOperation::kRemoveDirectory:
      return kRemoveDirectoryFaults;
    // These take the general reading. They are listed one by one, without a default, so that a
    // compiler can warn when a new operation has no case here.
    case FileOperation::kOpenRead:
    case FileOperation::kCreate:
    case FileOperation::kReadWrite:
    case FileOperation::kRead:
    case FileOperation::kWrite:
    case FileOperation::kRename:
    case FileOperation::kCheck:
    case FileOperation::kSyncDirectory:
      break;
  }
  // An empty span makes the loop in FaultForDosError run zero times.
  return {};
}

// The remedy of last resort, for faults that the user cannot be told how to cure.
constexpr char kReportingPointer[] = "see \"Reporting a problem\" in the README";

// What a fault means when its raise site said nothing more.
std::string DefaultFaultText(int faultNumber) {
  // ExplainFault puts the text between the error number and the remedy, so each one is a clause
  // without a capital or a full stop.
  switch (faultNumber) {
    case kFaultBadArgument:
      return "a text holds no place for a part that must be there";
    case kFaultOverflow:
      return "a number lies outside -32768..32767";
    case kFaultOutOfMemory:
      return "out of memory";
    case kFaultBadIndex:
      return "a table is full";
    case kFaultFileNotFound:
      return "a file is missing";
    case kFaultDeviceIo:
      return "the disk reports an input or output error";
    case kFaultFileExists:
      return "a name is already taken";
    case kFaultDiskFull:
      return "the disk is full";
    case kFaultTooManyFiles:
      return "too many files are open";
    case kFaultPermissionDenied:
      return "another program holds a file";
    case kFaultDiskNotReady:
      return "the disk is not ready";
    case kFaultMediaError:
      return "the disk reports a media error";
    case kFaultRenameAcrossDisks:
      return "a rename would move a file to another disk";
    case kFaultAccessError:
      return "access is denied";
    case kFaultPathNotFound:
      return "a directory is missing";
    default:
      return "the run could not go on";
  }
}

// The usual advice for a fault number, where the raise site gave none.
std::string DefaultRemedy(int faultNumber) {
  // ExplainFault also comes here when FileRemedy gave an empty text, so the faults left out there
  // still get their advice.
  switch (faultNumber) {
    case kFaultOutOfMemory:
      return "free memory, then run again";
    case kFaultDeviceIo:
    case kFaultMediaError:
    case kFaultDiskNotReady:
      return "check the disk (the system log may say more), then run again";
    case kFaultDiskFull:
      return "free space on the disk, then run again";
    case kFaultTooManyFiles:
      return "raise the limit of open files, then run again";
    default:
      return kReportingPointer;
  }
}

// The word must fit between "cannot " and the name: "cannot remove directory X".
std::string_view VerbFor(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpenRead:
      return "open";
    case FileOperation::kCreate:
      return "create";
    case FileOperation::kReadWrite:
      return "read or write";
    case FileOperation::kRead:
      return "read";
    case FileOperation::kWrite:
      return "write";
    case FileOperation::kDelete:
      return "delete";
    case FileOperation::kRename:
      return "rename";
    case FileOperation::kRemoveDirectory:
      return "remove directory";
    case FileOperation::kCheck:
      return "check";
    case FileOperation::kSyncDirectory:
      return "sync the directory";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "use";
}

// The directory that holds a shown name, as the remedy names it.
std::string ShownDirectoryOf(std::string_view shown) {
  // The last of the three separators ends the directory, so that host paths and DOS names both
  // work: "NET\2.MSG" gives "NET\" and "C:X.TXT" gives "C:".
  const std::size_t separator = shown.find_last_of("/\\:");
  if (separator == std::string_view::npos) return "the working directory";
  // The separator is kept, so a file in the root gives "/" and not an empty text.
  return std::string(shown.substr(0, separator + 1));
}

// The usual advice for a fault of a file operation on `shown` (and `shownOther`, the new name
// of a rename). Names in it are quoted for the shell, so that they can be pasted into one.
std::string FileRemedy(FileOperation operation, int faultNumber, std::string_view shown,
                       std::string_view shownOther, std::string_view controlFile) {
  // The phrase for a name without a directory is plain words and must stay unquoted; only a real
  // directory goes through ShellQuoted.
  std::string directory = ShownDirectoryOf(shown);
  if (directory != "the working directory") directory = ShellQuoted(directory);
  switch (faultNumber) {
    case kFaultFileNotFound:
      // The advice to create the file suits only one that was to be read. Elsewhere the empty text
      // lets ExplainFault fall back on DefaultRemedy.
      if (operation != FileOperation::kOpenRead) return "";
      return "check its name in " + std::string(controlFile) + ", or create it";
    case kFaultPathNotFound:
      return "create the directory, or correct its name in " + std::string(controlFile);
    case kFaultAccessError:
      // Creating, deleting and renaming change the directory, so the advice is about access to it;
      // other operations need access to the file itself.
      switch (operation) {
        case FileOperation::kCreate:
          return "run as the node's user, or give it write access to " + directory;
        case FileOperation::kDelete:
        case FileOperation::kRename:
          return "run as the node's user, or give it write access to " + directory +
                 "; clear a read-only mark";
        case FileOperation::kRemoveDirectory:
          return "empty the directory, or give the node's user write access to it";
        default:
          return "run as the node's user, or give it access to " + ShellQuoted(shown);
      }
    case kFaultPermissionDenied:
      return "let the program that holds it (a tosser, a mailer) finish, then run again";
    case kFaultFileExists:
      // In a rename the name already taken is the new one, so that is the file to move; without a
      // second name it is the only one shown.
      return "move " + ShellQuoted(shownOther.empty() ? shown : shownOther) +
             " out of the way, then run again";
    case kFaultDiskFull:
      return "free space on that disk, then run again";
    case kFaultRenameAcrossDisks:
      return "keep the file and its new name on one file system";
    // Empty on purpose: the general advice, such as checking the disk or raising the limit of open
    // files, comes from DefaultRemedy.
    default:
      return "";
  }
}

}  // namespace

// Builds the line "vantrim: error N: where: what: remedy". The place is left out with its colon
// when it is empty, while an empty cause or remedy is filled in from the fault number, so the line
// always has both.
std::string ExplainFault(const RunFault& fault) {
  const FaultExplanation& explanation = fault.explanation;
  std::string line = "vantrim: error " + std::to_string(fault.number) + ": ";
  if (!explanation.where.empty()) line += explanation.where + ": ";
  // A raise site may give a cause without a remedy or the other way round; each is replaced on its
  // own.
  line += explanation.what.empty() ? DefaultFaultText(fault.number) : explanation.what;
  std::string remedy = explanation.remedy;
  if (remedy.empty()) remedy = DefaultRemedy(fault.number);
  return line + ": " + remedy;
}

// The capacity goes into both halves of the message: a full table of 200 says that 200 entries are
// full and advises to keep to 200 such lines.
void RaiseTableFull(int capacity) {
  const std::string entries = std::to_string(capacity);
  RaiseFault(kFaultBadIndex, {.what = "a table of " + entries + " entries is full",
                              .remedy = "keep to " + entries + " such lines"});
}

namespace {

// The common end of both ways to name a file, host path or DOS name. It takes names already made
// fit to show; an empty shownOther means that the operation has a single name.
FaultExplanation ExplainShownFailure(DosMachine& dos, FileOperation operation, int faultNumber,
                                     DosError error, const std::string& shown,
                                     const std::string& shownOther) {
  // A rename reads "cannot rename A to B (reason)", with the reason in the words of the DosMachine
  // for that code.
  std::string what = "cannot " + std::string(VerbFor(operation)) + " " + shown;
  if (!shownOther.empty()) what += " to " + shownOther;
  what += " (" + dos.FailureReason(error) + ")";
  // This goes by the DOS code, as the fault number no longer tells a long name from other
  // failures. Neither access nor disk space would help here, so FileRemedy is not asked.
  if (error == kDosNameTooLong) return FaultExplanation{"", what, "give it a shorter path"};
  // The control file that names the file, as it is spelt on disk.
  const std::string controlFile = ShownName(dos, "AREAFIX.CTL");
  return FaultExplanation{"", what,
                          FileRemedy(operation, faultNumber, shown, shownOther, controlFile)};
}

}  // namespace

// For names in DOS form: both are turned into the spelling to show before the text is built. It
// only explains and raises nothing, so a caller can use the text with a fault number of its own.
FaultExplanation ExplainFileFailure(DosMachine& dos, FileOperation operation, int faultNumber,
                                    DosError error, std::string_view name, std::string_view other) {
  // The empty second name is passed on as it is, since turning it into a shown name could make a
  // text that reads as a rename's target.
  return ExplainShownFailure(dos, operation, faultNumber, error, ShownName(dos, name),
                             other.empty() ? std::string() : ShownName(dos, other));
}

void RaiseIfFailed(DosMachine& dos, FileOperation operation, DosError error, const HostPath& path,
                   const HostPath& other) {
  // Success returns before any name is looked up or text built, so the check can follow every call
  // at little cost.
  if (error == kDosOk) return;
  // The same number picks the remedy and goes into the fault, so the advice always fits the error
  // that is reported.
  const int fault = FaultForDosError(operation, error);
  RaiseFault(fault, ExplainShownFailure(dos, operation, fault, error, ShownName(path),
                                        other.empty() ? std::string() : ShownName(other)));
}

// The same check for a caller that holds DOS names and not host paths; only the way to the shown
// names differs.
void RaiseIfFailed(DosMachine& dos, FileOperation operation, DosError error, std::string_view name,
                   std::string_view other) {
  if (error == kDosOk) return;
  const int fault = FaultForDosError(operation, error);
  RaiseFault(fault, ExplainFileFailure(dos, operation, fault, error, name, other));
}

// The operation's own reading goes first and the general one fills the gaps. With kDosPathNotFound
// a delete gives kFaultFileNotFound, while a create, which has no table, gives kFaultPathNotFound.
int FaultForDosError(FileOperation operation, DosError error) {
  for (const FaultOverride& entry : OverridesFor(operation)) {
    if (entry.error == error) return entry.fault;
  }
  return GeneralFault(error);
}

// For a caller with no name to show. The fault carries no explanation, so ExplainFault words both
// the cause and the remedy from the number alone.
void RaiseIfFailed(FileOperation operation, DosError error) {
  if (error != kDosOk) RaiseFault(FaultForDosError(operation, error));
}

}  // namespace vantrim
