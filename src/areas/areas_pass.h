// The one pass over the areas file: each line read, trimmed and planned, and every line that
// stays written at once to the new areas file, while the at most 64 dropped areas are kept.
// It holds one block of each file, never the file, whatever its size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "areas/areas_plan.h"
#include "areas/dropped_areas.h"

namespace vantrim {

struct AreasContext;
class LineFileReader;
class LineWriter;

// A dropped area as the pass found it, with the number of warnings that its line followed.
struct FoundDrop {
  DroppedArea area;
  std::size_t warningsBefore = 0;
};

// What the pass found: the areas to drop, in the order of the file, and how many lines call
// for a warning (the warnings themselves are not kept: a file may hold any number).
struct AreasPassResult {
  std::vector<FoundDrop> drops;
  std::size_t warnings = 0;
};

// The warnings of a pass, line by line: the table's being full is told once, at the first
// area that it leaves for the next run.
class PassWarnings {
 public:
  // The warning for a line planned as `action`, or "" for none.
  std::string For(LineAction action, std::string_view line, const DroppedArea& area);

 private:
  bool toldTableFull_ = false;
};

// Reads every line of `reader` and plans it against the run's forward queue; each line that
// stays goes to `writer` where one is given. Faults as reading and writing do.
AreasPassResult StreamAreasFile(AreasContext& ctx, LineFileReader& reader, LineWriter* writer);

}  // namespace vantrim
