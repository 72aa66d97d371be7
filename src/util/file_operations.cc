#include "util/file_operations.h"

#include "util/fault.h"

namespace vantrim {

int TryDeleteByPattern(DosMachine& dos, std::string_view pattern) {
  // A block of its own, so that this search never disturbs another one in progress.
  FindBlock block;
  DosError error = dos.FindFirst(pattern, 0, block);
  if (error == kDosNoMoreFiles) return kFaultFileNotFound;
  if (error != kDosOk) return FaultForDosError(FileOperation::kDelete, error);
  while (error == kDosOk) {
    const DosError deleted = dos.DeleteFoundFile(block);
    if (deleted != kDosOk) return FaultForDosError(FileOperation::kDelete, deleted);
    error = dos.FindNext(block);
  }
  return 0;
}

void DeleteByPattern(DosMachine& dos, std::string_view pattern) {
  if (const int fault = TryDeleteByPattern(dos, pattern); fault != 0) RaiseFault(fault);
}

int TryRenameFile(DosMachine& dos, std::string_view from, std::string_view to) {
  const DosError error = dos.RenameFile(from, to);
  return error == kDosOk ? 0 : FaultForDosError(FileOperation::kRename, error);
}

void RenameFile(DosMachine& dos, std::string_view from, std::string_view to) {
  if (const int fault = TryRenameFile(dos, from, to); fault != 0) RaiseFault(fault);
}

int TryRemoveDirectory(DosMachine& dos, std::string_view name) {
  const DosError error = dos.RemoveDirectory(name);
  return error == kDosOk ? 0 : FaultForDosError(FileOperation::kRemoveDirectory, error);
}

void RemoveDirectory(DosMachine& dos, std::string_view name) {
  if (const int fault = TryRemoveDirectory(dos, name); fault != 0) RaiseFault(fault);
}

}  // namespace vantrim
