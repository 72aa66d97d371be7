// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/apply_plan.h"

#include "areas/area_cleanup.h"
#include "areas/areas_commit.h"
#include "areas/cleanup_list.h"
#include "areas/new_areas_file.h"
#include "netmail/message_store.h"
#include "netmail/message_writer.h"
#include "util/console.h"

namespace vantrim {

bool Apply(RunContext& ctx, const Plan& plan) {
  if (!plan.changes) return true;
  if (!WriteNewAreasFile(ctx)) return false;
  const bool netmailWhole = WriteComposedMessages(ctx);
  SyncWrittenMessages(ctx);
  if (!netmailWhole) {
    // The new areas file goes in only with all of its netmail; without it, the uplinks would
    // never hear of the areas that it leaves out.
    ConsoleWarn(ctx.dos, "Not changing areas file " + ShownName(ctx.dos, ctx.settings.areasFile) +
                             ": its netmail is incomplete");
    return false;
  }
  // The new areas file goes in: checked again, the list of directories to clean on the disk
  // first, so that a run stopped after the rename leaves the next one what to finish.
  if (!CheckBeforeCommit(ctx)) return false;
  WriteCleanupList(ctx);
  if (!PutAreasFileInPlace(ctx)) return false;
  // From here on the messages are owed: one that cannot take its number now waits for the
  // next run under its temporary name.
  PutMessagesInPlace(ctx);
  if (RemovePlannedDirectories(ctx)) RemoveCleanupList(ctx);
  return true;
}

}  // namespace vantrim
