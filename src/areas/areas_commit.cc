#include "areas/areas_commit.h"

#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "areas/cleanup_list.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/file_operations.h"
#include "util/text.h"

namespace vantrim {
namespace {

// The backup name: fault 76 when its directory is missing, 58 when a directory or a hidden or
// system file holds it (a hidden one is ours to replace when the areas file is hidden too), 75
// when the old backup is read-only.
void CheckBackupName(AreasContext& ctx, const Text& backupName) {
  Text backupDirectory = ContainingDirectory(backupName);
  if (!IsDirectory(ctx.dos, backupDirectory)) {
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

// The areas file must be ours to replace, as its backup must be: a read-only one is the
// sysop's word that it is not to change.
void CheckAreasFileWritable(AreasContext& ctx, const Text& areasTarget) {
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(areasTarget, attribute) == kDosOk && (attribute & kAttrReadOnly) != 0) {
    RaiseFault(kFaultAccessError,
               {.what = "the areas file " + ShownName(ctx.dos, areasTarget) + " is read-only",
                .remedy = "give the node's user write access to it, if it is to change"});
  }
}

// The old backup goes, and the areas file takes the backup name too. A backup found without
// regard to case keeps the name it has on disk.
void MakeBackup(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  const Text& areasFile = pending.areasTarget;
  Text backupName = pending.backupName;
  int16_t found = 0;
  ctx.files.FindFirst(backupName + '\0', pending.hiddenBackupAllowed ? kAttrHidden : 0, found);
  if (found == 0) {
    // The host path's last part as it stands on disk, also where the host finds names itself.
    Text onDisk;
    ctx.files.FoundHostName(onDisk);
    backupName = dos.HostPath(backupName);
    if (!onDisk.empty()) {
      backupName = backupName.substr(0, backupName.find_last_of("/:") + 1) + onDisk;
    }
    if (pending.hiddenBackupAllowed) {
      RaiseIfFailed(dos, FileOperation::kDelete, dos.DeleteFile(backupName), backupName);
    } else {
      DeleteByPattern(dos, backupName);
    }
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

}  // namespace

void CheckCommitPossible(AreasContext& ctx, const Text& areasTarget, const Text& backupName) {
  CheckAreasFileWritable(ctx, areasTarget);
  CheckBackupName(ctx, backupName);
}

AreasFileStamp StampAreasFile(AreasContext& ctx, const Text& areasTarget) {
  AreasFileStamp stamp;
  const std::string path = ctx.dos.HostPath(areasTarget);
  HostEntry entry;
  if (ctx.dos.host().Identify(path, stamp.id) != kDosOk ||
      ctx.dos.host().Stat(path, entry) != kDosOk) {
    return AreasFileStamp{};
  }
  stamp.size = entry.size;
  stamp.modifiedTime = entry.modifiedTime;
  stamp.modifiedNanoseconds = entry.modifiedNanoseconds;
  return stamp;
}

void WarnAreasFileChanged(AreasContext& ctx) {
  ConsoleWarn(ctx.dos, "Areas file " + ShownName(ctx.dos, ctx.settings.areasFile) +
                           " changed while Vantrim worked; nothing changed, run again");
  ctx.runFailed = true;
}

void DescribeCommit(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  Text line = "Would replace areas file " + ShownName(dos, ctx.settings.areasFile);
  if (pending.areasTarget != dos.HostPath(ctx.settings.areasFile)) {
    line += " (the file its link leads to, " + ShownName(dos, pending.areasTarget) + ")";
  }
  line += ", keeping the old one as " + ShownName(dos, pending.backupName);
  uint8_t attribute = 0;
  if (!ctx.backupNameWouldBeFree && dos.GetAttributes(pending.backupName, attribute) == kDosOk) {
    line += " (replacing that one)";
  }
  ConsoleWarn(dos, line, ConsoleLevel::kInfo);
  ctx.backupKept = pending.backupName;
}

bool CommitAreasFile(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  if (!pending.ready) return true;
  DosMachine& dos = ctx.dos;
  // Through a symbolic link, the file it leads to is replaced and the link stays.
  const Text& areasFile = pending.areasTarget;
  CheckCommitPossible(ctx, areasFile, pending.backupName);
  const auto unchanged = [&ctx, &pending] {
    if (StampAreasFile(ctx, pending.areasTarget) == pending.stamp) return true;
    WarnAreasFileChanged(ctx);
    return false;
  };
  if (!unchanged()) return false;
  WriteCleanupList(ctx);

  MakeBackup(ctx);

  // An AreaFix that wrote the file meanwhile would lose its change to the rename.
  if (!unchanged()) return false;
  RaiseIfFailed(dos, FileOperation::kRename, dos.ReplaceFile(pending.temporaryName, areasFile),
                pending.temporaryName, areasFile);
  pending.committed = true;
  (void)dos.SyncDirectoryOf(areasFile);
  pending.ready = false;
  pending.temporaryName.clear();
  ctx.backupKept = pending.backupName;
  return true;
}

void DiscardAreasFile(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  // A dry run names the temporary file but never makes it.
  if (!pending.temporaryName.empty() && !ctx.options.dryRun) {
    (void)ctx.dos.DeleteFile(pending.temporaryName);
  }
  pending.temporaryName.clear();
  pending.ready = false;
}

}  // namespace vantrim
