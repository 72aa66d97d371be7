// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/run_lock.h"

#include <string>

#include "run/run_context.h"
#include "settings/control_file.h"
#include "util/console.h"

namespace vantrim {

// Sorts the outcome of opening and locking the control file: only a lock violation returns false
// and ends the run, while a failed open or any other lock error lets it go on.
bool TakeRunLock(RunContext& ctx) {
  int16_t handle = 0;
  const DosError opened = ctx.dos.OpenFile(kControlFileName, 0, handle);
  if (opened != kDosOk) return true;  // ReadControlFile tells what is wrong with it
  const DosError locked = ctx.dos.LockFile(handle);
  if (locked == kDosOk) return true;
  // Both refusals below share this close; the success path above skips it, since the lock must
  // outlast this call.
  ctx.dos.CloseFile(handle);
  if (locked == kDosLockViolation) {
    ConsoleWrite(ctx.dos, kRunLockTakenNotice, ConsoleLevel::kFault);
    ConsoleExplain(ctx.dos, std::string("vantrim: another process holds the lock on ") +
                                kControlFileName + ": let that run finish, then run again");
    return false;
  }
  // A kDosInvalidFunction from LockFile, for example, shows here as "error 1".
  ConsoleWrite(ctx.dos,
               std::string("Could not lock ") + kControlFileName + " (error " +
                   std::to_string(locked) + "): nothing stops a second run in this directory\r\n",
               ConsoleLevel::kWarning);
  return true;
}

}  // namespace vantrim
