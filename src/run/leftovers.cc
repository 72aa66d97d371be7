// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/leftovers.h"

#include "areas/area_paths.h"
#include "areas/areas_backup.h"
#include "areas/areas_commit.h"
#include "areas/areas_plan.h"
#include "areas/cleanup_list.h"
#include "areas/prune_areas.h"
#include "netmail/message_store.h"
#include "run/run_context.h"
#include "util/console.h"

namespace vantrim {
namespace {

// A new areas file under the name older versions gave it, the same for every areas file of the
// directory: whose it is cannot be told, so it stays, and the sysop hears how to remove it.
void WarnOfOldTemporaryFile(RunContext& ctx, const HostPath& areasTarget) {
  const HostPath old = OldTemporaryAreasFileName(ctx.dos, areasTarget);
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(old, attribute) != kDosOk) return;
  const std::string shown = ShownName(old);
  ConsoleWarn(ctx.dos, "Leaving " + shown +
                           ": an older Vantrim left it, for an areas file it does not name; once "
                           "no older Vantrim runs here, remove it: " +
                           RemoveCommand(shown));
}

}  // namespace

void RepairLeftovers(RunContext& ctx) {
  const Text& areasFile = ctx.settings.areasFile;
  if (areasFile.empty()) return;
  // The temporary areas file stands beside the file that the areas path leads to, through its
  // links, until its run has put it in place; it is that areas file's by its name.
  const HostPath& areasTarget = ctx.AreasTarget();
  const HostPath temporaryAreas = TemporaryAreasFileName(ctx.dos, areasTarget);
  uint8_t attribute = 0;
  const bool unfinished = ctx.dos.GetAttributes(temporaryAreas, attribute) == kDosOk;
  // The messages of a stopped run are owed when the areas file they were written with is the
  // one in place, which their names tell; those of a new areas file that never went in go
  // with it.
  ReclaimTemporaryMessages(ctx, areasTarget,
                           unfinished ? AreasFileTag(ctx.dos, temporaryAreas) : 0);
  // The backup's leftovers only beside an areas file that stands, found as PruneAreasFile
  // finds it.
  int16_t found = 0;
  ctx.files.FileExists(areasFile + '\0', found);
  if (found != 0) {
    // A new backup that has not replaced the old one yet, and a backup that has while the
    // areas file had not: the old content stands under the areas path in both cases.
    RemoveNewBackup(ctx, NewBackupNameFor(ctx, areasFile));
    RemoveSecondNameOfAreasFile(ctx, BackupNameOf(ctx, areasFile));
  }
  const StoppedCleanup stopped = PlanStoppedCleanup(ctx);
  if (ctx.options.dryRun) {
    DescribeStoppedCleanup(ctx, stopped);
  } else {
    FinishStoppedCleanup(ctx, stopped);
  }
  WarnOfOldTemporaryFile(ctx, areasTarget);
  if (!unfinished) return;
  (void)ctx.effects->RemoveLeftover(ctx.dos, temporaryAreas, "a stopped run left it");
}

void AbandonRun(RunContext& ctx) {
  if (ctx.options.dryRun) return;  // it has made nothing to take back
  // Once the new areas file is in place, its messages are owed and its directories are to
  // go: what is left of that is the next run's, by the list of directories.
  if (ctx.pendingAreas.committed) return;
  ctx.takingBack = true;
  RemoveCleanupList(ctx);
  DiscardWrittenMessages(ctx);
  if (!ctx.pendingAreas.backupName.empty()) TakeBackBackup(ctx);
  DiscardAreasFile(ctx);
}

}  // namespace vantrim
