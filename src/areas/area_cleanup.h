// The cleanup of a dropped area's directory: its files deleted and the directory removed,
// unless the directory is one the node still needs.
#pragma once

#include "util/text.h"

namespace vantrim {

struct AreasContext;

// Deletes the files of a dropped area's directory and then the directory, when a search with
// attribute 0 finds a file in it. A directory that must stay is named in a warning and sets
// the run's failure flag; so is one that could not be removed.
void CleanAreaDirectory(AreasContext& ctx, const Text& directory);

}  // namespace vantrim
