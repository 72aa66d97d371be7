#include "areas/areas_pass.h"

#include "areas/areas_context.h"
#include "util/text_file.h"

namespace vantrim {

std::string PassWarnings::For(LineAction action, std::string_view line, const DroppedArea& area) {
  switch (action) {
    case LineAction::kKeepMalformed:
      return "Keeping malformed line " + std::string(line);
    case LineAction::kKeepBadNode:
      return "Keeping " + area.areaTag + ": " + area.node + " is not a node address";
    case LineAction::kKeepTableFull:
      if (toldTableFull_) return "";
      toldTableFull_ = true;
      return "More areas to drop remain for the next run";
    case LineAction::kCopy:
    case LineAction::kDrop:
      break;
  }
  return "";
}

void StreamAreasFile(AreasContext& ctx, LineFileReader& reader, AreasPassVisitor& visitor) {
  AreasPlanner planner(ctx.forwardQueueList);
  PassWarnings warnings;
  const std::string noWarning;
  std::string_view line;
  DroppedArea area;
  while (reader.NextLine(line)) {
    const std::string_view trimmed = TrimmedView(line);
    const LineAction action = planner.Decide(trimmed, area);
    if (action == LineAction::kDrop) {
      visitor.Dropped(area);
    } else if (action == LineAction::kCopy) {
      visitor.Kept(trimmed, noWarning);
    } else {
      visitor.Kept(trimmed, warnings.For(action, trimmed, area));
    }
  }
}

}  // namespace vantrim
