// The cleanup of a dropped area's directory: the directory removed with all its files, or
// nothing deleted when the node still needs it or it holds what a cleanup may not take.
#pragma once

#include <string_view>
#include <vector>

#include "areas/dropped_areas.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

// A second read of the areas file `areasFile`: for each dropped area, in the order of the file, the
// path of a line that stays in the new areas file and uses the area's directory ("" where none
// does). A line uses a directory when the path it begins with (its first word, without a
// leading "#" or "$") is that directory, or stands in it: a local area, a Squish or JAM base
// given as a path prefix, another passthrough area. Directories compare as directories, not
// as spellings. Holds no more than the dropped areas, whatever the size of the file.
std::vector<Text> FindDirectoryUsers(AreasContext& ctx, std::string_view areasFile,
                                     const std::vector<DroppedArea>& dropped);

// Removes a dropped area's directory with every file in it, or deletes nothing. It stays,
// named in a warning that sets the run's failure flag, when it is one the node needs (the
// working, a root or the netmail directory, one holding the program's own files), when
// `usedBy` names a line that still uses it, and when it holds anything a delete by pattern
// may not take (a subdirectory, a hidden, system or read-only file). A missing or empty
// directory is left as it is without a word.
void CleanAreaDirectory(AreasContext& ctx, const Text& directory, const Text& usedBy);

}  // namespace vantrim
