// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_plan.h"

#include <algorithm>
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

AreasPlanner::AreasPlanner(const std::vector<Text>& queuedTags, int capacity)
    : capacity_(capacity) {
  queued_.reserve(queuedTags.size());
  for (Text tag : queuedTags) {
    UpperCaseInPlace(tag);
    queued_.insert(std::move(tag));
  }
}

bool AreasPlanner::HoldsControlByte(std::string_view field) {
  return std::any_of(field.begin(), field.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::string_view AreasPlanner::SecondWord(std::string_view line) {
  constexpr std::string_view kSeparators = " \t";
  const std::size_t first = line.find_first_of(kSeparators);
  if (first == std::string_view::npos) return {};
  line = line.substr(first);
  line.remove_prefix(std::min(line.find_first_not_of(kSeparators), line.size()));
  return line.substr(0, line.find_first_of(kSeparators));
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
  if (IsQueued(fields.areaTag)) {
    if (!queueInDoubt_) return LineAction::kCopy;
    area = {Text(fields.directory), Text(fields.areaTag), Text(fields.nodeList)};
    return LineAction::kKeepQueueInDoubt;
  }
  if (HoldsControlByte(fields.directory) || HoldsControlByte(fields.areaTag)) {
    // A TAB where a space was meant moves every field: the tag that the sysop sees is the
    // second word at spaces and TABs alike.
    area = {Text(fields.directory), Text(SecondWord(line)), Text(fields.nodeList)};
    return LineAction::kKeepControlByte;
  }
  area = {Text(fields.directory), Text(fields.areaTag), Text(fields.nodeList)};
  if (!IsNodeAddress(area.node)) return LineAction::kKeepBadNode;
  // Without a zone of our own, a request to a node of a named zone could not be addressed.
  if (!ownZoneKnown_ && AddressZone(area.node) != 0) return LineAction::kKeepZoneUnknown;
  if (passwordDoubts_ != nullptr && !passwordDoubts_->empty()) {
    const NodeAddress node = ParseNodeAddress(area.node);
    const int16_t zone = AddressZone(area.node);
    for (const PasswordInDoubt& doubt : *passwordDoubts_) {
      if (doubt.net == node.net && doubt.node == node.node &&
          (doubt.zone == 0 || zone == 0 || doubt.zone == zone)) {
        doubtLine_ = doubt.lineNumber;
        return LineAction::kKeepPasswordInDoubt;
      }
    }
  }
  if (dropCount_ >= capacity_) return LineAction::kKeepTableFull;
  ++dropCount_;
  return LineAction::kDrop;
}

}  // namespace vantrim
