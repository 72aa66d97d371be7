// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/run.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "dos/console_sink.h"
#include "netmail/message_store.h"
#include "netmail/message_writer.h"
#include "run/apply_plan.h"
#include "run/describe_plan.h"
#include "run/dry_run_effects.h"
#include "run/leftovers.h"
#include "run/plan.h"
#include "run/run_lock.h"
#include "settings/control_file.h"
#include "settings/forward_queue.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/run_log.h"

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

// For the summary of a dry run whose plan changes the node: the messages a run would write
// and the name the old areas file would keep.
void NoteWhatARunWouldMake(RunContext& ctx) {
  for (const ComposedMessage& message : ctx.composedMessages) {
    ctx.messagesNamed.push_back(OwnMessageFileName(ctx, message.number));
  }
  ctx.backupKept = ctx.pendingAreas.backupName;
}

// The phases in their fixed order: the lock, the settings, the repair of what a stopped run
// left, then the plan made, described and carried out. False when the run ended early with a
// notice.
bool RunPhases(RunContext& ctx) {
  if (!TakeRunLock(ctx)) return false;
  if (!ReadControlFile(ctx)) return false;
  if (!LockAreasDirectory(ctx)) return false;
  if (!ctx.settings.forwardQueueFile.empty() && !ReadForwardQueue(ctx)) return false;
  RepairLeftovers(ctx);
  Plan plan;
  bool planned = false;
  try {
    planned = MakePlan(ctx, plan);
  } catch (...) {
    Describe(ctx.dos, plan);  // what the plan told before it stopped comes before the fault
    throw;
  }
  Describe(ctx.dos, plan);
  if (!planned) return false;
  // A dry run's plan is described, and that is all it does; its summary names what a run
  // would make of it.
  if (ctx.options.dryRun) {
    if (plan.changes) NoteWhatARunWouldMake(ctx);
    return true;
  }
  return Apply(ctx, plan);
}

// Run as root, the run becomes the node's user, the owner of the control file, before it looks
// at anything else: every file it makes is then that user's, and a name that the user swaps
// for a link leads it nowhere that user could not go. The fault of a change that failed, with
// nothing touched; none for a control file that is not there, which ReadControlFile tells.
std::optional<RunFault> BecomeNodeUser(DosMachine& dos) {
  const DosError error = dos.BecomeOwnerOf(kControlFileName);
  if (error == kDosOk || error == kDosFileNotFound || error == kDosPathNotFound) return {};
  return RunFault(kFaultAccessError,
                  {.what = "cannot become the user who owns " + ShownName(dos, kControlFileName) +
                           " (" + dos.FailureReason(error) + ")",
                   .remedy = "nothing was read or changed; run Vantrim as the node's user"});
}

// The fault report of a run that could not finish, noted in its outcome.
void FailRun(RunContext& ctx, const RunFault& fault) {
  ReportRunError(ctx, fault);
  ctx.outcome.Fault();
}

// The run's log as a sink of the console: it keeps every line the run shows, and its summary.
// The first line that could not be written to it is told on standard error (once; the run and
// its exit status go on as they were).
class LogSink final : public ConsoleSink {
 public:
  LogSink(DosMachine& dos, RunLog& log) : dos_(dos), log_(log) {}
  ~LogSink() override { dos_.DetachConsoleSink(*this); }
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;

  void Show(ConsoleStream, std::string_view text, char level) override {
    log_.Text(text, level);
    TellWriteFailure();
  }
  void Summary(std::string_view line, char level) override { log_.Text(line, level); }

  void TellWriteFailure() {
    std::string reason;
    if (!log_.TakeWriteFailure(reason)) return;
    ConsoleExplain(dos_,
                   "vantrim: cannot write to the log file " + log_.path() + " (" + reason +
                       "): lines of this run are missing from it",
                   ConsoleLevel::kWarning);
  }

 private:
  DosMachine& dos_;
  RunLog& log_;
};

// Opens the log that the options name, and from then on hands it every line the run shows.
// A log that cannot be opened is told on standard error, and the run goes on without it.
void OpenLog(RunContext& ctx, RunLog& log, LogSink& sink) {
  const std::string& path = ctx.options.logFile;
  if (path.empty()) return;
  if (const DosError error = log.Open(path); error != kDosOk) {
    ConsoleExplain(ctx.dos,
                   "vantrim: cannot open the log file " + path + " (" +
                       ctx.dos.FailureReason(error) + "): the run goes on without a log",
                   ConsoleLevel::kWarning);
    return;
  }
  log.Header(kVersionString, ctx.options.dryRun ? ", dry run" : "");
  ctx.dos.AttachConsoleSink(sink);
}

// "4 areas", "1 area", "no area".
std::string Counted(std::size_t count, std::string_view noun) {
  if (count == 0) return "no " + std::string(noun);
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// The line that closes a run's record: what it changed (or would change) and its status.
void TellSummary(RunContext& ctx, int status) {
  const bool dry = ctx.options.dryRun;
  const bool replaced = !ctx.backupKept.empty();
  std::string line = dry ? "Dry run summary: " : "Summary: ";
  line += Counted(replaced ? ctx.droppedAreaTable.count() : 0, "area") +
          (dry ? " would be dropped; " : " dropped; ");
  if (ctx.messagesNamed.empty()) {
    line += dry ? "no message would be written; " : "no message written; ";
  } else {
    line += dry ? "would write " : "wrote ";
    for (std::size_t i = 0; i < ctx.messagesNamed.size(); ++i) {
      line += (i == 0 ? "" : ", ") + ShownName(ctx.dos, ctx.messagesNamed[i]);
    }
    line += "; ";
  }
  if (replaced) {
    line += std::string(dry ? "would keep" : "kept") + " the old areas file as " +
            ShownName(ctx.dos, ctx.backupKept) + "; ";
  } else {
    line += dry ? "would leave the areas file as it is; " : "left the areas file as it was; ";
  }
  line += "exit status " + std::to_string(status);
  const bool changed = !dry && (replaced || !ctx.messagesNamed.empty());
  const ConsoleLevel level = status != kExitSuccess ? ConsoleLevel::kFault
                             : changed              ? ConsoleLevel::kChange
                                                    : ConsoleLevel::kInfo;
  ctx.dos.ConsoleSummary(EscapeControlBytes(line), static_cast<char>(level));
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
  // A message that a fault stopped half way is closed before the locks go, so that no other
  // run meets it open; every other file was closed by its owner.
  (void)ctx.openMessage.file.Close();
  ctx.dos.UnlockDirectories();
  return exitStatus;
}

// Whether a quiet run shows its console at its end: when it failed, or changed something (a
// dry run: would change something). A warning or a change line has shown it already.
bool HasSomethingToTell(const RunContext& ctx, int status) {
  return status != kExitSuccess || !ctx.backupKept.empty() || !ctx.messagesNamed.empty() ||
         ctx.droppedAreaTable.count() != 0;
}

int Run(DosMachine& dos, RunOptions options) {
  RunContext ctx(dos, options);
  // The one place that tells a dry run apart: its phases make the same plan, and these
  // effects describe it instead of making it.
  if (options.dryRun) DescribeTheRun(ctx);
  // First of all, so that the log too is opened as the node's user.
  const std::optional<RunFault> notNodeUser = BecomeNodeUser(dos);
  RunLog log(dos.host());
  LogSink logSink(dos, log);
  // Held in memory until the run has something to tell: only the banner and lines that tell
  // nothing changed wait there, since the first change, warning or fault shows them (before
  // the change is made); the log gets every line at once.
  if (options.quiet) dos.HoldConsole();
  if (!notNodeUser) OpenLog(ctx, log, logSink);
  StartRun(ctx);
  // A fault travels as an exception only as far as this: from here on it is the run's outcome.
  try {
    if (notNodeUser) throw *notNodeUser;
    if (!RunPhases(ctx)) ctx.outcome.EndEarly();
  } catch (const RunFault& fault) {
    FailRun(ctx, fault);
  } catch (const std::bad_alloc&) {
    FailRun(ctx, RunFault(kFaultOutOfMemory));
  } catch (const std::length_error&) {
    FailRun(ctx, RunFault(kFaultOutOfMemory));  // a text longer than memory can hold
  } catch (const std::exception& failure) {
    // No other exception is expected of the program; it is still reported, never left to end
    // the process with the node half done.
    FailRun(ctx, RunFault(kFaultBadArgument,
                          {.what = std::string("an unexpected failure (") + failure.what() + ")"}));
  }
  if (ctx.outcome.stopped()) {
    AbandonRun(ctx);
    if (ctx.options.dryRun) {
      // A run would take back what it meant to write.
      ctx.messagesNamed.clear();
      ctx.backupKept.clear();
    }
  }
  const int status = EndRun(ctx, ctx.outcome.ExitStatus());
  if (dos.consoleHeld()) {
    if (HasSomethingToTell(ctx, status)) {
      dos.ReleaseConsole();
    } else {
      dos.DropHeldConsole();
    }
  }
  if (dos.consoleRecorded()) TellSummary(ctx, status);
  if (log.isOpen()) {
    dos.DetachConsoleSink(logSink);
    logSink.TellWriteFailure();
  }
  return status;
}

}  // namespace vantrim
