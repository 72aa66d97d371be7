#include "util/fault.h"

namespace vantrim {
namespace {

// The general reading of a DOS error code as a fault.
int GeneralFault(DosError error) {
  switch (error) {
    case kDosFileNotFound:
      return kFaultFileNotFound;
    case kDosPathNotFound:
      return kFaultPathNotFound;
    case kDosTooManyOpenFiles:
      return kFaultTooManyFiles;
    case kDosAccessDenied:
      return kFaultAccessError;
    case kDosCurrentDirectory:
      return kFaultAccessError;
    case kDosNotSameDevice:
      return kFaultRenameAcrossDisks;
    case kDosWriteProtected:
      return kFaultPermissionDenied;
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

}  // namespace

int FaultForDosError(FileOperation operation, DosError error) {
  switch (operation) {
    case FileOperation::kOpenRead:
      // A file that cannot be opened for any reason of its own is not found.
      switch (error) {
        case kDosPathNotFound:
          return kFaultPathNotFound;
        case kDosAccessDenied:
          return kFaultAccessError;
        case kDosSharingViolation:
        case kDosLockViolation:
          return kFaultPermissionDenied;
        default:
          return kFaultFileNotFound;
      }
    case FileOperation::kDelete:
      if (error == kDosAccessDenied) return kFaultAccessError;
      return kFaultFileNotFound;
    case FileOperation::kRename:
      switch (error) {
        case kDosFileNotFound:
          return kFaultFileNotFound;
        case kDosPathNotFound:
          return kFaultPathNotFound;
        case kDosAccessDenied:
        case kDosFileExists:
          return kFaultFileExists;
        case kDosNotSameDevice:
          return kFaultRenameAcrossDisks;
        default:
          return kFaultBadArgument;
      }
    case FileOperation::kRemoveDirectory:
      if (error == kDosAccessDenied || error == kDosCurrentDirectory) return kFaultAccessError;
      return kFaultPathNotFound;
    case FileOperation::kCreate:
    case FileOperation::kReadWrite:
      return GeneralFault(error);
  }
  return GeneralFault(error);
}

void RaiseIfFailed(FileOperation operation, DosError error) {
  if (error != kDosOk) RaiseFault(FaultForDosError(operation, error));
}

}  // namespace vantrim
