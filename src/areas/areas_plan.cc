// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_plan.h"

#include <algorithm>
#include <utility>

#include "settings/numbers.h"
#include "util/byte_scan.h"
#include "util/console.h"
#include "util/fault.h"

namespace vantrim {

bool SplitPassthroughLine(std::string_view line, PassthroughFields& fields) {
  const AreaLine record = PassthroughLineForm().Parse(line);
  if (record.kind != AreaLineKind::kPassthrough) return false;
  fields.directory = record.directory;
  fields.areaTag = record.tag;
  fields.nodeList = record.links;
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

LineAction AreasPlanner::Decide(const AreaLine& line, DroppedArea& area) {
  if (line.kind == AreaLineKind::kMalformed) return LineAction::kKeepMalformed;
  if (line.kind != AreaLineKind::kPassthrough) return LineAction::kCopy;
  // Another link keeps the area; so does a place in the forward queue.
  if (FirstSpaceIn(line.links) != std::string_view::npos) return LineAction::kCopy;
  if (IsQueued(line.tag)) {
    if (!queueInDoubt_) return LineAction::kCopy;
    area = {Text(line.directory), Text(line.tag), Text(line.links)};
    return LineAction::kKeepQueueInDoubt;
  }
  if (HoldsControlByte(line.directory) || HoldsControlByte(line.tag)) {
    // A TAB where a space was meant moves every field: the tag that the sysop sees is the
    // second word at spaces and TABs alike.
    area = {Text(line.directory), Text(SecondWord(line.bytes)), Text(line.links)};
    return LineAction::kKeepControlByte;
  }
  area = {Text(line.directory), Text(line.tag), Text(line.links)};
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
