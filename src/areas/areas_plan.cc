#include "areas/areas_plan.h"

#include <utility>

#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"

namespace vantrim {

bool SplitPassthroughLine(std::string_view line, PassthroughFields& fields) {
  const std::string_view rest = line.substr(1);  // after the "#"
  const std::size_t afterDirectory = rest.find(' ');
  if (afterDirectory == std::string_view::npos) return false;
  const std::string_view tagAndNodes = TrimmedView(rest.substr(afterDirectory));
  const std::size_t afterTag = tagAndNodes.find(' ');
  if (afterTag == std::string_view::npos) return false;
  fields.directory = rest.substr(0, afterDirectory);
  fields.areaTag = tagAndNodes.substr(0, afterTag);
  fields.nodeList = TrimmedView(tagAndNodes.substr(afterTag));
  return true;
}

Text BackupNameFor(std::string_view areasPath) {
  // The first "." that begins an extension: not a path component "." or "..", and not the
  // leading "." of a name such as ".fido", which a Unix host uses for a hidden name.
  std::size_t dot = std::string_view::npos;
  std::size_t start = 0;
  while (start <= areasPath.size()) {
    std::size_t end = areasPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = areasPath.size();
    std::string_view component = areasPath.substr(start, end - start);
    if (component.size() >= 2 && component[1] == ':' && start == 0) {
      component.remove_prefix(2);  // a drive prefix
      start += 2;
    }
    const std::size_t found = component.find('.', 1);
    if (found != std::string_view::npos && component != "..") {
      dot = start + found;
      break;
    }
    start = end + 1;
  }
  if (dot == std::string_view::npos) {
    RaiseFault(kFaultBadArgument,
               {.what = "the areas file name " + EscapeControlBytes(areasPath) +
                        " has no \".\", so it has no backup name",
                .remedy = "give the areas file an extension (Areas.BBS) in the AREASFILE line"});
  }
  return Text(areasPath.substr(0, dot)) + ".BAK";
}

AreasPlanner::AreasPlanner(const std::vector<Text>& queuedTags, int capacity)
    : capacity_(capacity) {
  queued_.reserve(queuedTags.size());
  for (Text tag : queuedTags) {
    UpperCaseInPlace(tag);
    queued_.insert(std::move(tag));
  }
}

bool AreasPlanner::IsQueued(std::string_view tag) {
  folded_.assign(tag);
  UpperCaseInPlace(folded_);
  return queued_.contains(folded_);
}

LineAction AreasPlanner::Decide(std::string_view line, DroppedArea& area) {
  if (line.empty() || line[0] != '#') return LineAction::kCopy;
  PassthroughFields fields;
  if (!SplitPassthroughLine(line, fields)) return LineAction::kKeepMalformed;
  // Another link keeps the area; so does a place in the forward queue.
  if (fields.nodeList.find(' ') != std::string_view::npos) return LineAction::kCopy;
  if (IsQueued(fields.areaTag)) return LineAction::kCopy;
  area = {Text(fields.directory), Text(fields.areaTag), Text(fields.nodeList)};
  if (!IsNodeAddress(area.node)) return LineAction::kKeepBadNode;
  if (dropCount_ >= capacity_) return LineAction::kKeepTableFull;
  ++dropCount_;
  return LineAction::kDrop;
}

}  // namespace vantrim
