#include "run/run.h"

#include <string>

#include "areas/areas_commit.h"
#include "areas/dropped_areas.h"
#include "areas/prune_areas.h"
#include "netmail/areafix_requests.h"
#include "netmail/deletion_report.h"
#include "netmail/message_store.h"
#include "netmail/message_writer.h"
#include "run/leftovers.h"
#include "run/run_lock.h"
#include "settings/control_file.h"
#include "settings/forward_queue.h"
#include "util/console.h"
#include "util/fault.h"

namespace vantrim {
namespace {

void StartRun(RunContext& ctx) {
  InitMessageHeader(ctx);
  ctx.passwordTable.Clear();
  ctx.forwardQueueList.Clear();
  ctx.droppedAreaTable.Clear();
  ctx.versionString = kVersionString;
  ctx.settings = ControlSettings{};
  ConsoleWrite(ctx.dos, std::string("Vantrim ") + ctx.versionString + ", " + kBannerNotice +
                            "\r\n" + (ctx.options.dryRun ? kDryRunNotice : "") + "\r\n");
}

// The phases in their fixed order. False when the run ended early with a notice.
bool RunPhases(RunContext& ctx) {
  if (!TakeRunLock(ctx)) return false;
  if (!ReadControlFile(ctx)) return false;
  if (!ctx.settings.forwardQueueFile.empty() && !ReadForwardQueue(ctx)) return false;
  RepairLeftovers(ctx);
  if (!PruneAreasFile(ctx)) return false;
  if (ctx.droppedAreaTable.count() > 0) {
    SortDroppedAreas(ctx.droppedAreaTable);
    WriteDeletionReport(ctx);
    WriteAreaFixRequests(ctx);
  }
  if (ctx.netmailIncomplete) {
    // The new areas file goes in only with all of its netmail; without it, the uplinks would
    // never hear of the areas that it leaves out.
    ConsoleWarn(ctx.dos, "Not changing areas file " + ctx.settings.areasFile +
                             ": its netmail is incomplete");
    return false;
  }
  if (!CommitAreasFile(ctx)) return false;
  // From here on the messages are owed: one that cannot take its number now waits for the
  // next run under its temporary name.
  PutMessagesInPlace(ctx);
  return true;
}

}  // namespace

void ReportRunError(RunContext& ctx, const RunFault& fault) {
  std::string numberText = (fault.number < 0 ? "" : " ") + std::to_string(fault.number);
  ConsoleWrite(ctx.dos, "Error " + numberText + " Encountered.\r\nPlease Report",
               ConsoleLevel::kFault);
  // The report ends without a line end; the explanation on the other stream starts a line.
  ConsoleExplain(ctx.dos, ExplainFault(fault));
}

int EndRun(RunContext& ctx, int exitStatus) {
  ctx.dos.CloseAllFiles();
  return exitStatus;
}

int Run(DosMachine& dos, RunOptions options) {
  RunContext ctx(dos, options);
  StartRun(ctx);
  try {
    if (!RunPhases(ctx)) {
      AbandonRun(ctx);
      return EndRun(ctx, kExitFailure);
    }
  } catch (const RunFault& fault) {
    ReportRunError(ctx, fault);
    AbandonRun(ctx);
    return EndRun(ctx, kExitFailure);
  }
  return EndRun(ctx, ctx.runFailed ? kExitFailure : kExitSuccess);
}

}  // namespace vantrim
