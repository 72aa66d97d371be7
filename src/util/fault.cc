#include "util/fault.h"

#include <span>

namespace vantrim {
namespace {

// The general reading of a DOS error code as a fault: what happened, whatever was asked.
int GeneralFault(DosError error) {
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
  DosError error;
  int fault;
};

constexpr FaultOverride kDeleteFaults[] = {
    {kDosPathNotFound, kFaultFileNotFound},  // a pattern in a missing directory finds nothing
};
constexpr FaultOverride kRemoveDirectoryFaults[] = {
    {kDosFileNotFound, kFaultPathNotFound},  // the directory is the path
};

std::span<const FaultOverride> OverridesFor(FileOperation operation) {
  switch (operation) {
    case FileOperation::kDelete:
      return kDeleteFaults;
    case FileOperation::kRemoveDirectory:
      return kRemoveDirectoryFaults;
    case FileOperation::kOpenRead:
    case FileOperation::kCreate:
    case FileOperation::kReadWrite:
    case FileOperation::kRename:
      break;
  }
  return {};
}

}  // namespace

int FaultForDosError(FileOperation operation, DosError error) {
  for (const FaultOverride& entry : OverridesFor(operation)) {
    if (entry.error == error) return entry.fault;
  }
  return GeneralFault(error);
}

void RaiseIfFailed(FileOperation operation, DosError error) {
  if (error != kDosOk) RaiseFault(FaultForDosError(operation, error));
}

}  // namespace vantrim
