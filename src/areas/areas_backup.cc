// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_backup.h"

#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "dos/dos_names.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/file_operations.h"

namespace vantrim {
namespace {

bool IsSymbolicLink(DosMachine& dos, std::string_view name) {
  HostEntry entry;
  return dos.host().Stat(dos.ToHostPath(name), entry) == kDosOk && entry.isSymbolicLink;
}

// Fault 75 for a refusal to write `what` in the directory shown as `shown`.
void RaiseIfMayNotCreate(DosError error, const std::string& shown, std::string_view what) {
  if (error != kDosAccessDenied && error != kDosWriteProtected) return;
  RaiseFault(kFaultAccessError,
             {.what = "this user may not write " + std::string(what) + " in " + shown,
              .remedy = "run vantrim as the node's user, or give it write access there"});
}

}  // namespace

Text BackupNameFor(std::string_view areasPath) {
  // The first "." that begins an extension: not a path component "." or "..", and not the
  // leading "." of a name such as ".fido", which a Unix host uses for a hidden name.
  std::size_t dot = std::string_view::npos;
  std::size_t start = 0;
  while (start <= areasPath.size()) {
    std::size_t end = areasPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = areasPath.size();
    std::string_view component = areasPath.substr(start, end - start);
    if (component.size() >= 2 && component[1] == ':' && start == 0) {
      component.remove_prefix(2);  // a drive prefix
      start += 2;
    }
    const std::size_t found = component.find('.', 1);
    if (found != std::string_view::npos && component != "..") {
      dot = start + found;
      break;
    }
    start = end + 1;
  }
  if (dot == std::string_view::npos) {
    RaiseFault(kFaultBadArgument,
               {.what = "the areas file name " + EscapeControlBytes(areasPath) +
                        " has no \".\", so it has no backup name",
                .remedy = "give the areas file an extension (Areas.BBS) in the AREASFILE line"});
  }
  return Text(areasPath.substr(0, dot)) + ".BAK";
}

bool IsOwnBackup(AreasContext& ctx, const Text& areasFile, const Text& backupName) {
  Text a = areasFile;
  Text b = backupName;
  UpperCaseInPlace(a);
  UpperCaseInPlace(b);
  return a == b || (!ctx.backupNameWouldBeFree && ctx.dos.SameFile(areasFile, backupName));
}

std::vector<HostPath> OldBackupPaths(AreasContext& ctx, const Text& backupName) {
  const HostPath path = ctx.dos.ToHostPath(backupName);
  const HostPath directory = ctx.dos.DirectoryOf(path);
  const std::string name = path.text.substr(ctx.dos.Beside(path, "").text.size());
  std::vector<HostEntry> entries;
  std::vector<HostPath> paths;
  if (ctx.dos.host().List(directory, entries) != kDosOk) return paths;
  for (const HostEntry& entry : entries) {
    if (!entry.isDirectory && EqualIgnoringCase(entry.name, name)) {
      paths.push_back(ctx.dos.Beside(path, entry.name));
    }
  }
  return paths;
}

// The backup name: fault 76 when its directory is missing, 58 when a directory or a hidden or
// system file holds it (a hidden one is ours to replace when the areas file is hidden too), 75
// when the old backup is read-only.
void CheckBackupName(AreasContext& ctx, const Text& backupName) {
  Text backupDirectory = ContainingDirectory(backupName);
  if (!LeadsToDirectory(ctx.dos, backupDirectory)) {
    RaiseFault(kFaultPathNotFound,
               {.what = "the directory of the backup " + ShownName(ctx.dos, backupName) +
                        " does not exist",
                .remedy = "create it, or correct the AREASFILE line of AREAFIX.CTL"});
  }
  uint8_t areasAttribute = 0;
  ctx.pendingAreas.hiddenBackupAllowed =
      ctx.dos.GetAttributes(ctx.settings.areasFile, areasAttribute) == kDosOk &&
      (areasAttribute & kAttrHidden) != 0;
  uint8_t attribute = 0;
  if (ctx.backupNameWouldBeFree || ctx.dos.GetAttributes(backupName, attribute) != kDosOk) return;
  uint8_t refused = kAttrDirectory | kAttrHidden | kAttrSystem | kAttrVolumeLabel;
  if (ctx.pendingAreas.hiddenBackupAllowed) refused &= ~kAttrHidden;
  const Text shown = ShownName(ctx.dos, backupName);
  if ((attribute & refused) != 0) {
    const bool isDirectory = (attribute & kAttrDirectory) != 0;
    RaiseFault(kFaultFileExists, {.what = "the backup name " + shown + " is taken by " +
                                          (isDirectory ? "a directory" : "a hidden or system file"),
                                  .remedy = "move it out of the way, then run again"});
  }
  if ((attribute & kAttrReadOnly) != 0) {
    RaiseFault(kFaultAccessError, {.what = "the old backup " + shown + " is read-only",
                                   .remedy = "clear its read-only mark, or move it away"});
  }
}

void CheckMayCreateIn(AreasContext& ctx, const Text& directory, std::string_view what) {
  RaiseIfMayNotCreate(ctx.dos.MayCreateIn(directory), ShownName(ctx.dos, directory), what);
}

void CheckMayCreateIn(AreasContext& ctx, const HostPath& directory, std::string_view what) {
  RaiseIfMayNotCreate(ctx.dos.MayCreateIn(directory), ShownName(directory), what);
}

void CheckBackupReplaceable(AreasContext& ctx, const Text& backupName) {
  CheckMayCreateIn(ctx, ContainingDirectory(backupName), "the backup");
  if (ctx.backupNameWouldBeFree) return;
  for (const HostPath& path : OldBackupPaths(ctx, backupName)) {
    const DosError error = ctx.dos.MayRemove(path);
    if (error != kDosAccessDenied && error != kDosWriteProtected) continue;
    RaiseFault(kFaultAccessError,
               {.what = "this user may not remove the old backup " + ShownName(path),
                .remedy = "run vantrim as the node's user, or move the old backup away"});
  }
}

// The old backup goes, and the areas file takes the backup name too. A backup found without
// regard to case keeps the name it has on disk.
void MakeBackup(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  const HostPath& areasFile = pending.areasTarget;
  HostPath backupName = dos.ToHostPath(pending.backupName);
  int16_t found = 0;
  ctx.files.FindFirst(pending.backupName + '\0', pending.hiddenBackupAllowed ? kAttrHidden : 0,
                      found);
  if (found == 0) {
    // The last part as it stands on disk, also where the host finds names itself; the
    // directory's path is a host path, never read as a pattern.
    Text onDisk;
    ctx.files.FoundHostName(onDisk);
    if (!onDisk.empty()) backupName = dos.Beside(backupName, onDisk);
    RaiseIfFailed(dos, FileOperation::kDelete, dos.DeleteFile(backupName), backupName);
  }

  // The old content takes the backup name while it still stands under its own, so the areas
  // path is never without a complete file.
  DosError error = dos.LinkFile(areasFile, backupName);
  if (error == kDosFileExists) {
    RaiseIfFailed(dos, FileOperation::kCreate, error, backupName);
  }
  if (error != kDosOk) CopyFile(dos, areasFile, backupName);
  (void)dos.SyncDirectoryOf(backupName);
}

void RemoveSecondNameOfAreasFile(AreasContext& ctx, std::string_view backupName) {
  const Text& areasFile = ctx.settings.areasFile;
  Text areasUpper = areasFile;
  Text backupUpper(backupName);
  UpperCaseInPlace(areasUpper);
  UpperCaseInPlace(backupUpper);
  if (backupName.empty() || areasUpper == backupUpper) return;  // one name: refused elsewhere
  if (!ctx.dos.SameFile(areasFile, backupName)) return;
  if (IsSymbolicLink(ctx.dos, areasFile) || IsSymbolicLink(ctx.dos, backupName)) return;
  if (ctx.options.dryRun) {
    ctx.backupNameWouldBeFree = true;
    ConsoleWarn(ctx.dos,
                "Would remove " + ShownName(ctx.dos, backupName) +
                    ": a stopped run left it as a second name of the areas file",
                ConsoleLevel::kInfo);
    return;
  }
  if (ctx.dos.DeleteOwnFile(backupName) == kDosOk) (void)ctx.dos.SyncDirectoryOf(backupName);
}

}  // namespace vantrim
