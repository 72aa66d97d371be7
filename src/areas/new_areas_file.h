// SPDX-License-Identifier: GPL-2.0-or-later
// The new areas file of the plan, written under its temporary name when the run carries the
// plan out: every line of the areas file but those the plan leaves out.
#pragma once

namespace vantrim {

struct AreasContext;

// Writes the new areas file that the plan holds (ctx.pendingAreas) under its temporary name,
// beside the file the areas path leads to: the lines of the areas file in their order, trimmed
// as the pass reads them, without the dropped lines, then the bytes after the end-of-file mark
// as they stand; with the areas file's line ends, its group, owner (where the run may give
// files away) and permissions, on the disk with its name before it returns. A file that a
// stopped run left under the temporary name goes first, whatever it is. False, with the
// warning that the areas file changed, when its lines are no longer those the plan read; the
// new file is then removed. Faults as writing does; AbandonRun then takes the new file back.
bool WriteNewAreasFile(AreasContext& ctx);

}  // namespace vantrim
