// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/area_paths.h"

#include "areas/areas_context.h"
#include "dos/dos_names.h"
#include "util/console.h"
#include "util/fault.h"

namespace vantrim {

Text DirectoryPart(std::string_view name) {
  // A drive colon ends the directory part as a separator does and stays in it: "C:AREAS.BBS" gives
  // "C:", "echo\a1" gives "echo\", and a bare name takes the scan down to 0 and gives "".
  std::size_t end = name.size();
  while (end > 0 && !IsDosSeparator(name[end - 1]) && name[end - 1] != ':') --end;
  return Text(name.substr(0, end));
}

Text ContainingDirectory(std::string_view name) {
  Text directory = DirectoryPart(name);
  if (directory.empty()) return ".";
  DropTrailingSeparator(directory);
  return directory;
}

bool NameExists(DosMachine& dos, std::string_view name) {
  uint8_t attribute = 0;
  // Every error reads as false, a refusal or a disk fault included, so false does not prove that
  // the name is free; where that matters, read the error itself, as BackupPathFor does.
  return dos.GetAttributes(name, attribute) == kDosOk;
}

bool IsDirectory(DosMachine& dos, std::string_view name) {
  uint8_t attribute = 0;
  return dos.GetAttributes(name, attribute) == kDosOk && (attribute & kAttrDirectory) != 0;
}

bool LeadsToDirectory(DosMachine& dos, std::string_view name) {
  uint8_t attribute = 0;
  return dos.GetAttributes(dos.ResolveLinks(name), attribute) == kDosOk &&
         (attribute & kAttrDirectory) != 0;
}

HostPath BesideWithSuffix(DosMachine& dos, const HostPath& path, std::string_view suffix) {
  // Beside with an empty name gives the directory prefix alone, so its length is where the file's
  // own name starts: 7 in "config/areas.bbs".
  const std::string name = path.text.substr(dos.Beside(path, "").text.size());
  return dos.Beside(path, name + std::string(suffix));
}

void SyncBeforeCommit(DosMachine& dos, const HostPath& path) {
  RaiseIfFailed(dos, FileOperation::kSyncDirectory, dos.SyncDirectoryOf(path),
                dos.DirectoryOf(path));
}

void SyncAfterChange(AreasContext& ctx, const HostPath& path, std::string_view undone) {
  const DosError error = ctx.dos.SyncDirectoryOf(path);
  // The sync has been tried by now even while taking back; only the warning and the failure flag
  // are skipped.
  if (error == kDosOk || ctx.takingBack) return;
  ConsoleWarn(ctx.dos, "Could not sync the directory of " + ShownName(path) + " (" +
                           ctx.dos.FailureReason(error) + "); a power cut could undo " +
                           std::string(undone));
  ctx.outcome.Fail();
}

}  // namespace vantrim
