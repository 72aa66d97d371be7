// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_commit.h"

#include "areas/area_paths.h"
#include "areas/areas_backup.h"
#include "areas/areas_context.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/file_operations.h"
#include "util/text.h"

namespace vantrim {
namespace {

// The areas file must be ours to replace, as its backup must be: a read-only one is the
// sysop's word that it is not to change.
void CheckAreasFileWritable(AreasContext& ctx, const HostPath& areasTarget) {
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(areasTarget, attribute) == kDosOk && (attribute & kAttrReadOnly) != 0) {
    RaiseFault(kFaultAccessError,
               {.what = "the areas file " + ShownName(areasTarget) + " is read-only",
                .remedy = "give the node's user write access to it, if it is to change"});
  }
}

// The new file takes the old one's place by a rename, which removes the old entry: a file
// marked immutable or append-only, or one in a sticky directory that neither it nor the
// directory belongs to this user, refuses it.
void CheckAreasFileReplaceable(AreasContext& ctx, const HostPath& areasTarget) {
  const DosError error = ctx.dos.MayRemove(areasTarget);
  if (error != kDosAccessDenied && error != kDosWriteProtected) return;
  RaiseFault(kFaultAccessError,
             {.what = "this user may not replace the areas file " + ShownName(areasTarget),
              .remedy = "run vantrim as the owner of the file or of its directory, and clear "
                        "any mark that keeps the file from change (chattr -i -a)"});
}

}  // namespace

void CheckCommitPossible(AreasContext& ctx, const HostPath& areasTarget, const Text& backupName) {
  CheckAreasFileWritable(ctx, areasTarget);
  CheckBackupName(ctx, backupName);
}

void CheckRightsToCommit(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  CheckMayCreateIn(ctx, ctx.dos.DirectoryOf(pending.areasTarget), "the new areas file");
  CheckAreasFileReplaceable(ctx, pending.areasTarget);
  CheckMayCreateIn(ctx, ctx.settings.netmailDir, "the netmail");
  CheckBackupReplaceable(ctx, pending.backupName);
}

AreasFileStamp StampAreasFile(AreasContext& ctx, const HostPath& areasTarget) {
  AreasFileStamp stamp;
  HostEntry entry;
  if (ctx.dos.host().Identify(areasTarget, stamp.id) != kDosOk ||
      ctx.dos.host().Stat(areasTarget, entry) != kDosOk) {
    return AreasFileStamp{};
  }
  stamp.size = entry.size;
  stamp.modifiedTime = entry.modifiedTime;
  stamp.modifiedNanoseconds = entry.modifiedNanoseconds;
  stamp.changedTime = entry.changedTime;
  stamp.changedNanoseconds = entry.changedNanoseconds;
  return stamp;
}

void WarnAreasFileChanged(AreasContext& ctx) {
  ConsoleWarn(ctx.dos, "Areas file " + ShownName(ctx.dos, ctx.settings.areasFile) +
                           " changed while Vantrim worked; nothing changed, run again");
  ctx.outcome.Fail();
}

Text DescribeCommit(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  Text line = "Would replace areas file " + ShownName(dos, ctx.settings.areasFile);
  if (pending.areasTarget != dos.ToHostPath(ctx.settings.areasFile)) {
    line += " (the file its link leads to, " + ShownName(pending.areasTarget) + ")";
  }
  line += ", keeping the old one as " + ShownName(dos, pending.backupName);
  uint8_t attribute = 0;
  if (!ctx.backupNameWouldBeFree && dos.GetAttributes(pending.backupName, attribute) == kDosOk) {
    line += " (replacing that one)";
  }
  return line;
}

bool CheckBeforeCommit(AreasContext& ctx) {
  const PendingAreasFile& pending = ctx.pendingAreas;
  // Through a symbolic link, the file it leads to is replaced and the link stays.
  CheckCommitPossible(ctx, pending.areasTarget, pending.backupName);
  CheckRightsToCommit(ctx);
  if (StampAreasFile(ctx, pending.areasTarget) != pending.stamp) {
    WarnAreasFileChanged(ctx);
    return false;
  }
  return true;
}

bool PutAreasFileInPlace(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  DosMachine& dos = ctx.dos;
  const HostPath& areasFile = pending.areasTarget;
  MakeNewBackup(ctx);

  // The last check. An AreaFix that wrote the file meanwhile would lose its change to the
  // rename; a run that stops here leaves the old backup as it was. The new backup's name has
  // changed the file's status (its change time) by now, not its content.
  if (!StampAreasFile(ctx, areasFile).SameContent(pending.stamp)) {
    WarnAreasFileChanged(ctx);
    return false;
  }
  ReplaceOldBackup(ctx);
  RaiseIfFailed(dos, FileOperation::kRename, dos.ReplaceFile(pending.temporaryName, areasFile),
                pending.temporaryName, areasFile);
  pending.committed = true;
  SyncAfterChange(ctx, areasFile, "the new areas file");
  pending.ready = false;
  pending.temporaryName.clear();
  ctx.backupKept = pending.backupName;
  return true;
}

void DiscardAreasFile(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  // A plan that was never carried out names the temporary file but made none.
  if (pending.ready) (void)ctx.dos.DeleteFile(pending.temporaryName);
  pending.temporaryName.clear();
  pending.ready = false;
}

}  // namespace vantrim
