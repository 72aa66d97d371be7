// One read of the areas file: each line read, trimmed and planned, and handed on in the order
// of the file, as a line that stays (with its warning, if any) or as a dropped area. It holds
// one block of the file, never the file, whatever its size. The run reads the file this way
// twice at most: once to plan, and once more, only where there is something to drop or to
// warn of, to write the new file and tell the console.
#pragma once

#include <string>
#include <string_view>

#include "areas/areas_plan.h"
#include "areas/dropped_areas.h"

namespace vantrim {

struct AreasContext;
class LineFileReader;

// The warnings of a pass, line by line: the table's being full is told once, at the first
// area that it leaves for the next run.
class PassWarnings {
 public:
  // The warning for a line planned as `action`, or "" for none.
  std::string For(LineAction action, std::string_view line, const DroppedArea& area);

 private:
  bool toldTableFull_ = false;
};

// What a read of the areas file tells, line by line.
class AreasPassVisitor {
 public:
  virtual ~AreasPassVisitor() = default;
  // A line that stays in the new file, trimmed, with its warning ("" for none).
  virtual void Kept(std::string_view line, const std::string& warning) = 0;
  // A line whose area is dropped; it stays out of the new file.
  virtual void Dropped(const DroppedArea& area) = 0;
};

// Reads every line of `reader`, plans it against the run's forward queue and tells `visitor`.
// Two reads of the same bytes make the same decisions. Faults as reading does.
void StreamAreasFile(AreasContext& ctx, LineFileReader& reader, AreasPassVisitor& visitor);

}  // namespace vantrim
