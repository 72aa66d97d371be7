// SPDX-License-Identifier: GPL-2.0-or-later
// What a stopped or failed run leaves behind, cleared by the next run under the run lock (so
// that none of it belongs to a run still working) before it plans anything.
#pragma once

#include <string_view>

namespace vantrim {

struct RunContext;

// Before planning: the temporary message files of this node (numbered when the areas file
// they were written with is in place, else removed), the new backup of this areas file that
// has not replaced the old one, a backup that is a second name of the areas file, the cleanup of
// the directories a stopped run listed, and the temporary areas file.
void RepairLeftovers(RunContext& ctx);

// Takes back what a run that will not finish has made before its new areas file went in: its
// numbered-to-be messages, the list of directories to clean, the new backup, the backup that is
// a second name of the areas file, the new areas file. After that, nothing: the next run finishes
// the job.
void AbandonRun(RunContext& ctx);

}  // namespace vantrim
