// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_backup.h"

#include <algorithm>

#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "dos/dos_names.h"
#include "settings/control_file.h"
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

Text BackupNameFor(std::string_view areasPath, std::string_view nameOnDisk) {
  // The file's own name: what follows the last separator, or a drive prefix ("C:AREAS.BBS").
  std::size_t nameStart = areasPath.find_last_of("\\/");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  if (nameStart == 0 && areasPath.size() >= 2 && areasPath[1] == ':') nameStart = 2;
  std::string_view name = areasPath.substr(nameStart);
  // The name as the file has it on disk, when the path names it in another letter case: the
  // backup stands beside it spelt as it is ("AREAS.BBS" found as areas.bbs gives areas.bak).
  if (!nameOnDisk.empty() && nameOnDisk != name && EqualIgnoringCase(nameOnDisk, name) &&
      nameOnDisk.find_first_of("\\/:?*") == std::string_view::npos) {
    const std::size_t dot = nameOnDisk.find('.', 1);
    const bool upper = std::any_of(nameOnDisk.begin(), nameOnDisk.end(),
                                   [](char c) { return c >= 'A' && c <= 'Z'; });
    const std::size_t kept = dot == std::string_view::npos ? nameOnDisk.size() : dot;
    return Text(areasPath.substr(0, nameStart)) + Text(nameOnDisk.substr(0, kept)) +
           (upper ? ".BAK" : ".bak");
  }
  // The first "." that begins an extension: not the leading one of a name such as ".areas",
  // which a Unix host uses for a hidden name.
  const std::size_t dot = name.find('.', 1);
  const bool upper =
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const std::size_t kept = dot == std::string_view::npos ? areasPath.size() : nameStart + dot;
  return Text(areasPath.substr(0, kept)) + (upper ? ".BAK" : ".bak");
}

namespace {

// The host path of the existing entry `name`, its last component spelt as on disk. A host that
// finds names itself (Windows) leaves the name as written: the spelling then comes from the
// directory's listing.
HostPath PathAsOnDisk(AreasContext& ctx, const Text& name) {
  HostPath path = ctx.dos.ToHostPath(name);
  if (ctx.dos.host().NamesAreCaseSensitive()) return path;
  const std::string last = path.text.substr(ctx.dos.Beside(path, "").text.size());
  std::vector<HostEntry> entries;
  if (ctx.dos.host().List(ctx.dos.DirectoryOf(path), entries) != kDosOk) return path;
  for (const HostEntry& entry : entries) {
    if (EqualIgnoringCase(entry.name, last)) return ctx.dos.Beside(path, entry.name);
  }
  return path;
}

}  // namespace

Text BackupNameOf(AreasContext& ctx, const Text& areasFile) {
  const HostPath path = PathAsOnDisk(ctx, areasFile);
  return BackupNameFor(areasFile, path.text.substr(ctx.dos.Beside(path, "").text.size()));
}

HostPath NewBackupNameFor(AreasContext& ctx, const Text& areasFile) {
  return BesideWithSuffix(ctx.dos, ctx.dos.ToHostPath(areasFile), kNewBackupSuffix);
}

bool IsOwnBackup(AreasContext& ctx, const Text& areasFile, const Text& backupName) {
  Text a = areasFile;
  Text b = backupName;
  UpperCaseInPlace(a);
  UpperCaseInPlace(b);
  return a == b || (!ctx.backupNameWouldBeFree && ctx.dos.SameFile(areasFile, backupName));
}

HostPath BackupPathFor(AreasContext& ctx, const Text& backupName) {
  // A directory that cannot be listed, or an entry that cannot be looked at, would leave the
  // name as written and the old backup beside it in another case.
  uint8_t attribute = 0;
  const DosError error = ctx.dos.GetAttributes(backupName, attribute);
  if (error != kDosOk && error != kDosFileNotFound && error != kDosPathNotFound) {
    RaiseFault(FaultForDosError(FileOperation::kOpenRead, error),
               {.what = "cannot look for the old backup " + ShownName(ctx.dos, backupName) + " (" +
                        ctx.dos.FailureReason(error) + ")",
                .remedy = "check the disk and the rights on its directory, then run again"});
  }
  if (error != kDosOk) return ctx.dos.ToHostPath(backupName);
  return PathAsOnDisk(ctx, backupName);
}

namespace {

// The backup's host path as the plan found it, and whether an old backup stands there.
const HostPath& PlannedBackupPath(AreasContext& ctx, bool& found) {
  const HostPath& path = ctx.pendingAreas.backupPath;
  HostEntry entry;
  found = !ctx.backupNameWouldBeFree && ctx.dos.host().Stat(path, entry) == kDosOk;
  return path;
}

}  // namespace

// The backup name: fault 76 when its directory is missing, 58 when a directory or a hidden or
// system file holds it (a hidden one is ours to replace when the areas file is hidden too) or
// when something other than a file holds the new backup's name, 75 when the old backup is
// read-only.
void CheckBackupName(AreasContext& ctx, const Text& backupName) {
  Text backupDirectory = ContainingDirectory(backupName);
  if (!LeadsToDirectory(ctx.dos, backupDirectory)) {
    RaiseFault(kFaultPathNotFound, {.what = "the directory of the backup " +
                                            ShownName(ctx.dos, backupName) + " does not exist",
                                    .remedy = "create it, or correct the AREASFILE line of " +
                                              ShownControlFileName(ctx.dos)});
  }
  // A file under the new backup's name is a stopped run's, which the repairs remove; anything
  // else there is not ours.
  const HostPath newBackup = NewBackupNameFor(ctx, ctx.settings.areasFile);
  HostEntry entry;
  if (ctx.dos.host().Stat(newBackup, entry) == kDosOk &&
      (entry.isDirectory || entry.isSpecial || entry.isSymbolicLink)) {
    RaiseFault(kFaultFileExists,
               {.what = "the name " + ShownName(newBackup) + ", which the new backup takes " +
                        "while it is made, is held by something other than a file",
                .remedy = "move it out of the way, then run again"});
  }
  uint8_t areasAttribute = 0;
  ctx.pendingAreas.hiddenBackupAllowed =
      ctx.dos.GetAttributes(ctx.settings.areasFile, areasAttribute) == kDosOk &&
      (areasAttribute & kAttrHidden) != 0;
  bool found = false;
  const HostPath& oldBackup = PlannedBackupPath(ctx, found);
  uint8_t attribute = 0;
  if (!found || ctx.dos.GetAttributes(oldBackup, attribute) != kDosOk) return;
  uint8_t refused = kAttrDirectory | kAttrHidden | kAttrSystem | kAttrVolumeLabel;
  if (ctx.pendingAreas.hiddenBackupAllowed) refused &= ~kAttrHidden;
  const Text shown = ShownName(oldBackup);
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
  bool found = false;
  const HostPath& oldBackup = PlannedBackupPath(ctx, found);
  if (!found) return;
  const DosError error = ctx.dos.MayRemove(oldBackup);
  if (error != kDosAccessDenied && error != kDosWriteProtected) return;
  RaiseFault(kFaultAccessError,
             {.what = "this user may not replace the old backup " + ShownName(oldBackup),
              .remedy = "run vantrim as the node's user, or move the old backup away"});
}

// The old content takes the new backup's name while it still stands under its own, so the
// areas path is never without a complete file.
void MakeNewBackup(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  const HostPath& newBackup = pending.newBackupName;
  DosError error = dos.LinkFile(pending.areasTarget, newBackup);
  if (error == kDosFileExists) {
    RaiseIfFailed(dos, FileOperation::kCreate, error, newBackup);
  }
  if (error != kDosOk) CopyFile(dos, pending.areasTarget, newBackup);
  SyncBeforeCommit(dos, newBackup);
}

// A backup found without regard to case keeps the name it has on disk.
void ReplaceOldBackup(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  bool found = false;
  const HostPath& backup = PlannedBackupPath(ctx, found);
  RaiseIfFailed(dos, FileOperation::kRename, dos.ReplaceFile(pending.newBackupName, backup),
                pending.newBackupName, backup);
  ctx.pendingAreas.replacedBackup = backup;
  SyncBeforeCommit(dos, backup);
}

void TakeBackBackup(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  RemoveNewBackup(ctx, pending.newBackupName);
  const HostPath backup = pending.replacedBackup;
  HostEntry entry;
  if (!backup.text.empty() && !pending.committed && dos.SameFile(pending.areasTarget, backup) &&
      dos.host().Stat(backup, entry) == kDosOk && !entry.isSymbolicLink) {
    // The old backup is gone already: the areas file, still the old one, is what a finished
    // run would keep as the backup, so it gets a copy of its own there.
    try {
      CopyFile(dos, pending.areasTarget, pending.newBackupName);
      if (dos.ReplaceFile(pending.newBackupName, backup) == kDosOk) {
        SyncAfterChange(ctx, backup, "the backup's copy");
        return;
      }
    } catch (const std::exception&) {
      // No copy: the second name goes, as below.
    }
    (void)dos.DeleteOwnFile(pending.newBackupName);
  }
  RemoveSecondNameOfAreasFile(ctx, pending.backupName);
}

void RemoveNewBackup(AreasContext& ctx, const HostPath& newBackupName) {
  HostEntry entry;
  if (newBackupName.text.empty() || ctx.dos.host().Stat(newBackupName, entry) != kDosOk ||
      entry.isDirectory || entry.isSpecial || entry.isSymbolicLink) {
    return;
  }
  if (ctx.effects->RemoveLeftover(ctx.dos, newBackupName, "a stopped run left it").removed) {
    SyncAfterChange(ctx, newBackupName, "its removal");
  }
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
  const LeftoverRemoval removal = ctx.effects->RemoveLeftover(
      ctx.dos, backupName, "a stopped run left it as a second name of the areas file");
  // Only told: the plan looks past the name, as a run that removed it finds it free.
  if (removal.told) ctx.backupNameWouldBeFree = true;
  if (removal.removed) SyncAfterChange(ctx, ctx.dos.ToHostPath(backupName), "its removal");
}

}  // namespace vantrim
