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
void RepairLeftovers(RunContext& ctx) {
  const Text& areasFile = ctx.settings.areasFile;
  if (areasFile.empty()) return;
  // The messages of a stopped run are owed when the areas file they were written with is the
  // one in place, which their names tell.
  ReclaimTemporaryMessages(ctx);
  // The temporary areas file stands beside the file that the areas path leads to, through its
  // links, until its run has put it in place.
  const HostPath temporaryAreas = TemporaryAreasFileName(ctx.dos, ctx.dos.ResolveLinks(areasFile));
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
  FinishStoppedCleanup(ctx);
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(temporaryAreas, attribute) != kDosOk) return;
  if (ctx.options.dryRun) {
    ConsoleWarn(ctx.dos, "Would remove " + ShownName(temporaryAreas) + ": a stopped run left it",
                ConsoleLevel::kInfo);
  } else {
    (void)ctx.dos.DeleteOwnFile(temporaryAreas);
  }
}

void AbandonRun(RunContext& ctx) {
  if (ctx.options.dryRun) return;  // it has made nothing to take back
  // Once the new areas file is in place, its messages are owed and its directories are to
  // go: what is left of that is the next run's, by the list of directories.
  if (ctx.pendingAreas.committed) return;
  RemoveCleanupList(ctx);
  DiscardWrittenMessages(ctx);
  if (!ctx.pendingAreas.backupName.empty()) TakeBackBackup(ctx);
  DiscardAreasFile(ctx);
}

}  // namespace vantrim
