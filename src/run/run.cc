#include "run/run.h"

#include <new>
#include <stdexcept>
#include <string>

#include "areas/area_cleanup.h"
#include "areas/areas_commit.h"
#include "areas/cleanup_list.h"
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

// Carries out the plan, in an order that leaves the node consistent wherever the run stops:
// the new areas file goes in (the netmail is written by then, every check made, and the list
// of directories to clean is on the disk), then the messages take their numbers, then the
// directories go. False when the commit did not happen.
bool ApplyPlan(RunContext& ctx) {
  if (!CommitAreasFile(ctx)) return false;
  // From here on the messages are owed: one that cannot take its number now waits for the
  // next run under its temporary name.
  PutMessagesInPlace(ctx);
  RemovePlannedDirectories(ctx);
  RemoveCleanupList(ctx);
  return true;
}

// The phases in their fixed order. False when the run ended early with a notice.
bool RunPhases(RunContext& ctx) {
  if (!TakeRunLock(ctx)) return false;
  if (!ReadControlFile(ctx)) return false;
  if (!ctx.settings.forwardQueueFile.empty() && !ReadForwardQueue(ctx)) return false;
  RepairLeftovers(ctx);
  if (!PruneAreasFile(ctx)) return false;
  if (ctx.droppedAreaTable.count() == 0) return true;
  SortDroppedAreas(ctx.droppedAreaTable);
  WriteDeletionReport(ctx);
  WriteAreaFixRequests(ctx);
  if (ctx.netmailIncomplete) {
    // The new areas file goes in only with all of its netmail; without it, the uplinks would
    // never hear of the areas that it leaves out.
    ConsoleWarn(ctx.dos, "Not changing areas file " + ctx.settings.areasFile +
                             ": its netmail is incomplete");
    return false;
  }
  if (ctx.options.dryRun) {
    DescribeCommit(ctx);
    return true;
  }
  return ApplyPlan(ctx);
}

// Ends a run that could not finish: its fault report, and what it made taken back.
int FailRun(RunContext& ctx, const RunFault& fault) {
  ReportRunError(ctx, fault);
  AbandonRun(ctx);
  return EndRun(ctx, kExitFailure);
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
    return FailRun(ctx, fault);
  } catch (const std::bad_alloc&) {
    return FailRun(ctx, RunFault(kFaultOutOfMemory));
  } catch (const std::length_error&) {
    return FailRun(ctx, RunFault(kFaultOutOfMemory));  // a text longer than memory can hold
  } catch (const std::exception&) {
    // No other exception is expected of the program; it is still reported, never left to end
    // the process with the node half done.
    return FailRun(ctx, RunFault(kFaultBadArgument));
  }
  return EndRun(ctx, ctx.runFailed ? kExitFailure : kExitSuccess);
}

}  // namespace vantrim
