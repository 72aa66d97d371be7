// The central job: the areas file rewritten without the passthrough areas that only their
// feeding node still links, and the directories of those areas removed.
#pragma once

#include <string_view>

#include "util/text.h"

namespace vantrim {

struct AreasContext;

// The DOS name the new areas file is written under, beside the areas file, until it is put in
// place. While it exists, the run that wrote it has not changed the areas file.
Text TemporaryAreasFileName(std::string_view areasFile);

// Plans the new areas file, checks what it needs before changing anything, then drops each
// area (console line, directory cleaned) and leaves the new file ready for CommitAreasFile.
// False after a notice that ends the run with nothing changed.
bool PruneAreasFile(AreasContext& ctx);

// Makes the old areas file the backup and puts the new one in its place. Runs after the
// netmail, so that a run killed at any moment leaves the areas path whole and loses no
// request. False when it could not (with a console line); the old file then stays.
bool CommitAreasFile(AreasContext& ctx);

// Removes the new areas file of a run that will not commit it.
void DiscardAreasFile(AreasContext& ctx);

}  // namespace vantrim
