// SPDX-License-Identifier: GPL-2.0-or-later
// The list of the directories a run cleans: written and synced beside the new areas file just
// before that file is put in place, and removed once every listed directory is done. A run
// stopped in between leaves it, and the next run finishes the cleanup before it plans. The list
// belongs to one areas file by its name, so that areas files sharing a directory never take
// each other's.
#pragma once

#include <string_view>
#include <vector>

#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

class DosMachine;
struct AreasContext;

// The host path of the list beside `areasTarget`, the file the areas path leads to: that
// file's name on disk followed by ".vantrim-dirs".
HostPath CleanupListName(DosMachine& dos, const HostPath& areasTarget);

// Writes the context's planned cleanups to the list, with the identity of the new areas file
// (still under its temporary name), and brings list and name onto the disk. Nothing is
// written when no directory is planned. Faults as writing does.
void WriteCleanupList(AreasContext& ctx);

// Removes the list of this run, if it wrote one.
void RemoveCleanupList(AreasContext& ctx);

// The cleanup that a stopped run of this areas file listed, planned: the list (an empty name
// when there is none), its directories, and those of them found empty (emptied by that run).
struct StoppedCleanup {
  HostPath listName;
  std::vector<Text> directories;
  std::vector<Text> emptied;
};

// Under the run lock, before planning: the list that a stopped run of this areas file left.
// When the areas file in place is the one written with it, each listed directory that still
// stands is removed, and told ("Removing directory DIR, left by a stopped run"), only when a
// passthrough line of the backup names it, no line of the areas file as it now stands uses it
// or holds it, and every check of PlanAreaCleanup passes; otherwise it stays, warned. A list
// whose areas file never went in cleans nothing. Then the list goes, unless a removal failed
// part way (RemovePlannedDirectories): the next run tries again, and this one changes the areas
// file no more (stoppedCleanupUnfinished), since a new backup would no longer name what is
// left. A list under the fixed name of earlier versions ("VANTRIM.DIR"), which cannot be told
// to belong to this areas file, is left as it is, with a warning that fails the run.
// PlanStoppedCleanup reads the list and plans each directory's cleanup with every check
// (ctx.plannedCleanups), changing nothing; FinishStoppedCleanup carries the plan out, and
// DescribeStoppedCleanup tells what it would do instead (a dry run).
StoppedCleanup PlanStoppedCleanup(AreasContext& ctx);
void FinishStoppedCleanup(AreasContext& ctx, const StoppedCleanup& plan);
void DescribeStoppedCleanup(AreasContext& ctx, const StoppedCleanup& plan);

}  // namespace vantrim
