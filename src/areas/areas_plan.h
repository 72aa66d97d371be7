// The plan of one pass over the areas file: every line trimmed, and for each passthrough line
// whether it stays or its area is dropped. Pure: the pass acts on the plan afterwards, so that
// everything it needs can be checked before anything changes on disk.
#pragma once

#include <string_view>
#include <vector>

#include "areas/dropped_areas.h"
#include "util/fixed_table.h"
#include "util/text.h"
#include "util/text_file.h"

namespace vantrim {

// The fields of a passthrough line: "#", the directory, spaces, the tag, spaces, the node list.
struct PassthroughFields {
  Text directory;
  Text areaTag;
  Text nodeList;
};

// Splits a trimmed line that begins with "#". False when no space follows the directory or the
// tag. Only the space separates; a TAB is a byte of a field.
bool SplitPassthroughLine(std::string_view line, PassthroughFields& fields);

// Whether a node text is a node address: [zone:]net/node[.point][@domain], digits only,
// numbers up to 32767, nothing blank inside.
bool IsNodeAddress(std::string_view node);

// The areas path up to its first "." (wherever it stands, a directory name included) followed
// by ".BAK"; fault 5 when the path holds no such ".". The dots of the path components "." and
// ".." and the leading dot of a hidden name (".fido") do not count: "..\FD\AREAS.BBS" gives
// "..\FD\AREAS.BAK".
Text BackupNameFor(std::string_view areasPath);

enum class LineAction {
  kCopy,           // not a passthrough area to drop: written back as it is
  kDrop,           // the area is dropped
  kKeepMalformed,  // a passthrough line without its fields: kept, with a warning
  kKeepBadNode,    // its single link is no node address: kept, with a warning
  kKeepTableFull,  // would be dropped, but the run has dropped as many as it can
};

struct PlannedLine {
  Text text;  // the trimmed line
  LineAction action = LineAction::kCopy;
  DroppedArea area;  // for kDrop and kKeepBadNode
};

struct AreasPlan {
  std::vector<PlannedLine> lines;
  LineEnd lineEnd = LineEnd::kCrLf;
  int dropCount = 0;
};

// Plans the pass over the areas file's bytes (up to its byte 26). An area whose tag stands in
// `queuedTags` stays; at most `capacity` areas are dropped.
template <int QueueCapacity>
AreasPlan PlanAreasFile(std::string_view content, const FixedTable<Text, QueueCapacity>& queue,
                        int capacity = kDroppedAreaCapacity);

AreasPlan PlanAreasFile(std::string_view content, const std::vector<Text>& queuedTags,
                        int capacity = kDroppedAreaCapacity);

template <int QueueCapacity>
AreasPlan PlanAreasFile(std::string_view content, const FixedTable<Text, QueueCapacity>& queue,
                        int capacity) {
  std::vector<Text> tags;
  for (int i = 1; i <= queue.count(); ++i) tags.push_back(queue.at(i));
  return PlanAreasFile(content, tags, capacity);
}

}  // namespace vantrim
