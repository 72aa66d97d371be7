// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/file_operations.h"

#include <string>

#include "dos/dos_file.h"
#include "util/fault.h"

namespace vantrim {

namespace {

// The DOS error of a delete by pattern: kDosFileNotFound when nothing matches.
DosError DeleteMatches(DosMachine& dos, std::string_view pattern) {
  // A block of its own, so that this search never disturbs another one in progress.
  FindBlock block;
  DosError error = dos.FindFirst(pattern, 0, block);
  // An empty search becomes "file not found", the error that the callers turn into fault 53.
  if (error == kDosNoMoreFiles) return kDosFileNotFound;
  if (error != kDosOk) return error;
  while (error == kDosOk) {
    const DosError deleted = dos.DeleteFoundFile(block);
    // The first refusal ends the walk, so matches deleted before it stay deleted and later ones
    // are not tried.
    if (deleted != kDosOk) return deleted;
    error = dos.FindNext(block);
  }
  return kDosOk;
}

}  // namespace

int TryDeleteByPattern(DosMachine& dos, std::string_view pattern) {
  const DosError error = DeleteMatches(dos, pattern);
  // FaultForDosError must not be given 0, so success is answered before it is asked.
  return error == kDosOk ? 0 : FaultForDosError(FileOperation::kDelete, error);
}

void DeleteByPattern(DosMachine& dos, std::string_view pattern) {
  // The fault names the pattern as given, such as `*.MSG`, not the single file that refused.
  RaiseIfFailed(dos, FileOperation::kDelete, DeleteMatches(dos, pattern), pattern);
}

int TryRenameFile(DosMachine& dos, std::string_view from, std::string_view to) {
  const DosError error = dos.RenameFile(from, to);
  return error == kDosOk ? 0 : FaultForDosError(FileOperation::kRename, error);
}

void RenameFile(DosMachine& dos, std::string_view from, std::string_view to) {
  RaiseIfFailed(dos, FileOperation::kRename, dos.RenameFile(from, to), from, to);
}

int TryRemoveDirectory(DosMachine& dos, std::string_view name) {
  const DosError error = dos.RemoveDirectory(name);
  return error == kDosOk ? 0 : FaultForDosError(FileOperation::kRemoveDirectory, error);
}

void RemoveDirectory(DosMachine& dos, std::string_view name) {
  RaiseIfFailed(dos, FileOperation::kRemoveDirectory, dos.RemoveDirectory(name), name);
}

void CopyFile(DosMachine& dos, const HostPath& from, const HostPath& to) {
  DosFile source(dos);
  RaiseIfFailed(dos, FileOperation::kOpenRead, source.Open(from, 0), from);
  std::string bytes;
  uint8_t buffer[16384];
  std::size_t done = 0;
  DosError error = kDosOk;
  // Ends on an error or on a good read of 0 bytes: 20000 bytes can arrive as 16384, 3616 and then
  // 0.
  while ((error = source.Read(buffer, sizeof buffer, done)) == kDosOk && done > 0) {
    bytes.append(reinterpret_cast<const char*>(buffer), done);
  }
  (void)source.Close();
  // Raised before the target is created, so an unreadable source leaves no new file behind.
  RaiseIfFailed(dos, FileOperation::kRead, error, from);
  DosFile target(dos);
  RaiseIfFailed(dos, FileOperation::kCreate, target.CreateNew(to, 0), to);
  error = target.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
  // A write that succeeds but takes fewer bytes than asked is how DOS reports a full disk, hence
  // fault 61.
  if (error == kDosOk && done != bytes.size()) error = kDosDiskFull;
  // Commit runs only after a complete write, and its own failure is raised as a write fault too.
  if (error == kDosOk) error = target.Commit();
  (void)target.Close();
  RaiseIfFailed(dos, FileOperation::kWrite, error, to);
}

}  // namespace vantrim
