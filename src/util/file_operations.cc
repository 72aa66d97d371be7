#include "util/file_operations.h"

#include <string>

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

void CopyFile(DosMachine& dos, std::string_view from, std::string_view to) {
  int16_t source = 0;
  RaiseIfFailed(FileOperation::kOpenRead, dos.OpenFile(from, 0, source));
  std::string bytes;
  uint8_t buffer[16384];
  std::size_t done = 0;
  DosError error = kDosOk;
  while ((error = dos.ReadFile(source, buffer, sizeof buffer, done)) == kDosOk && done > 0) {
    bytes.append(reinterpret_cast<const char*>(buffer), done);
  }
  dos.CloseFile(source);
  RaiseIfFailed(FileOperation::kReadWrite, error);
  int16_t target = 0;
  RaiseIfFailed(FileOperation::kCreate, dos.CreateNewFile(to, 0, target));
  error = dos.WriteFile(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
  if (error == kDosOk && done != bytes.size()) error = kDosDiskFull;
  if (error == kDosOk) error = dos.CommitFile(target);
  dos.CloseFile(target);
  RaiseIfFailed(FileOperation::kReadWrite, error);
}

}  // namespace vantrim
