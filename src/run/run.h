// SPDX-License-Identifier: GPL-2.0-or-later
// The run sequence: start, the phases in their fixed order, the central fault report, the end.
#pragma once

#include "run/run_context.h"
#include "util/fault.h"

namespace vantrim {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The banner notice that follows "Vantrim v0.02, ".
inline constexpr char kBannerNotice[] = "passthrough area cleanup for FidoNet nodes";

// The line that follows the banner in a dry run.
inline constexpr char kDryRunNotice[] = "Dry run: nothing is changed\r\n";

// One whole run over the host; gives the exit status.
int Run(DosMachine& dos, RunOptions options = {});

// Writes "Error  N Encountered." CR LF "Please Report", and on standard error the line that
// explains the fault.
void ReportRunError(RunContext& ctx, const RunFault& fault);

// Closes the message a fault left open and releases the run's directory locks; gives the exit
// status.
int EndRun(RunContext& ctx, int exitStatus);

}  // namespace vantrim
