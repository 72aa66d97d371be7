// The central job: the areas file rewritten without the passthrough areas that only their
// feeding node still links, and the directories of those areas removed.
#pragma once

namespace vantrim {

struct AreasContext;

// Plans the new areas file, checks what it needs before changing anything, then drops each
// area (console line, directory cleaned) and leaves the new file ready for CommitAreasFile.
// False after a notice that ends the run with nothing changed.
bool PruneAreasFile(AreasContext& ctx);

}  // namespace vantrim
