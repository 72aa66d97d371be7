// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/run_lock.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "run/run_context.h"
#include "util/console.h"

namespace vantrim {
namespace {

// How often a waiting run asks for the lock again.
constexpr int kRetryMilliseconds = 100;

// Locks `directory`, waiting for another run's lock as the options allow. `where` names it in
// the lines for the sysop ("this directory"), `notice` is the run's last line when the lock
// stays taken.
bool LockDirectory(RunContext& ctx, const HostPath& directory, const std::string& where,
                   const std::string& notice) {
  DosError locked = ctx.dos.LockDirectory(directory);
  if (locked == kDosLockViolation) {
    const int wait = std::max(0, ctx.options.lockWaitMilliseconds);
    const int seconds = (wait + 999) / 1000;
    ConsoleWrite(ctx.dos,
                 "Waiting for another Vantrim run in " + where + " to finish (up to " +
                     std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + ")\r\n",
                 ConsoleLevel::kInfo);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    while (locked == kDosLockViolation && std::chrono::steady_clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(kRetryMilliseconds)));
      locked = ctx.dos.LockDirectory(directory);
    }
  }
  if (locked == kDosOk) return true;
  if (locked == kDosLockViolation) {
    ConsoleWrite(ctx.dos, notice, ConsoleLevel::kFault);
    ConsoleExplain(ctx.dos, "vantrim: another process holds the lock on " + where +
                                ": let that run finish, then run again");
    return false;
  }
  ConsoleWrite(ctx.dos,
               EscapeControlBytes("Could not lock " + where + " (error " + std::to_string(locked) +
                                  "): nothing stops a second run in it") +
                   "\r\n",
               ConsoleLevel::kWarning);
  return true;
}

}  // namespace

bool TakeRunLock(RunContext& ctx) {
  return LockDirectory(ctx, HostPath(""), "this directory", kRunLockTakenNotice);
}

bool LockAreasDirectory(RunContext& ctx) {
  const Text& areasFile = ctx.settings.areasFile;
  if (areasFile.empty()) return true;
  const HostPath directory = ctx.dos.DirectoryOf(ctx.AreasTarget());
  HostFileId id;
  // Missing, it is PruneAreasFile's to tell; the working directory is locked already.
  if (ctx.dos.host().Identify(directory, id) != kDosOk ||
      ctx.dos.host().IsCurrentDirectory(directory)) {
    return true;
  }
  const std::string where = "the areas file's directory " + ShownName(directory);
  return LockDirectory(ctx, directory, where, "Another Vantrim run is working in " + where);
}

}  // namespace vantrim
