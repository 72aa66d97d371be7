// SPDX-License-Identifier: GPL-2.0-or-later
// The plan of the pass over the areas file, made line by line as the pass reads it: for each
// trimmed line whether it stays or its area is dropped. Pure: it holds the queued tags and a
// count, never the lines, so a file of any size is planned in the same memory.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "areas/area_line.h"
#include "areas/dropped_areas.h"
#include "settings/control_settings.h"
#include "util/fixed_table.h"
#include "util/text.h"

namespace vantrim {

// The fields of a passthrough line: "#", the directory, spaces, the tag, spaces, the node list.
// Views into the line that was split.
struct PassthroughFields {
  std::string_view directory;
  std::string_view areaTag;
  std::string_view nodeList;
};

// Splits a trimmed line that begins with "#", as PassthroughLineForm reads it. False when no
// space follows the directory or the tag. Only the space separates; a TAB is a byte of a field.
bool SplitPassthroughLine(std::string_view line, PassthroughFields& fields);

enum class LineAction {
  kCopy,           // not a passthrough area to drop: written back as it is
  kDrop,           // the area is dropped
  kKeepMalformed,  // a passthrough line without its fields: kept, with a warning
  kKeepBadNode,    // its single link is no node address: kept, with a warning
  kKeepTableFull,  // would be dropped, but the run has dropped as many as it can
  // Would be dropped, but the line is in doubt: kept, with a warning, and the run fails.
  kKeepControlByte,      // a TAB or another control byte in its directory or tag
  kKeepZoneUnknown,      // its node names a zone, and our own address has none
  kKeepPasswordInDoubt,  // the password of its node stands on a control-file line not taken
  kKeepQueueInDoubt,     // its tag stands in a queue that a near miss of FORWARD_QUE names
};

// Whether a line planned so leaves the run in doubt, so that its exit status shows it.
inline bool FailsRun(LineAction action) {
  return action == LineAction::kKeepControlByte || action == LineAction::kKeepZoneUnknown ||
         action == LineAction::kKeepPasswordInDoubt || action == LineAction::kKeepQueueInDoubt;
}

// Decides each line of one pass in turn. An area whose tag stands in the queue, in any letter
// case, stays (a hash lookup, whatever the length of the queue); at most `capacity` areas are
// dropped.
class AreasPlanner {
 public:
  explicit AreasPlanner(const std::vector<Text>& queuedTags, int capacity = kDroppedAreaCapacity);
  template <int QueueCapacity>
  explicit AreasPlanner(const FixedTable<Text, QueueCapacity>& queue,
                        int capacity = kDroppedAreaCapacity)
      : AreasPlanner(TagsOf(queue), capacity) {}
  AreasPlanner(const AreasPlanner&) = delete;
  AreasPlanner& operator=(const AreasPlanner&) = delete;

  // The action for the next line, read once by the file's form. `area` is set for kDrop and the
  // kKeep actions of a line with its fields, and left as it is otherwise. A line in doubt is
  // kept: a TAB or another control byte in its directory or tag, a node of a named zone while
  // our own address has none.
  LineAction Decide(const AreaLine& line, DroppedArea& area);
  // The same for a line of the passthrough form, parsed here.
  LineAction Decide(std::string_view line, DroppedArea& area) {
    return Decide(PassthroughLineForm().Parse(line), area);
  }
  int dropCount() const { return dropCount_; }
  // Whether ADDRESS names our zone; without one, an area fed by a node of a named zone stays.
  void SetOwnZoneKnown(bool known) { ownZoneKnown_ = known; }
  // The queue is one that the control file names only by a near miss: an area it keeps is
  // kept in doubt.
  void SetQueueInDoubt(bool inDoubt) { queueInDoubt_ = inDoubt; }
  // The nodes whose password stands on a control-file line that the run did not take: their
  // areas stay. Held by reference.
  void SetPasswordsInDoubt(const std::vector<PasswordInDoubt>& doubts) {
    passwordDoubts_ = &doubts;
  }
  // For kKeepPasswordInDoubt: the control-file line of that password.
  int doubtLine() const { return doubtLine_; }

 private:
  static bool HoldsControlByte(std::string_view field);
  // The second word of a line, words being separated by spaces and TABs.
  static std::string_view SecondWord(std::string_view line);
  template <int QueueCapacity>
  static std::vector<Text> TagsOf(const FixedTable<Text, QueueCapacity>& queue) {
    std::vector<Text> tags;
    for (int i = 1; i <= queue.count(); ++i) tags.push_back(queue.at(i));
    return tags;
  }

  // Whether the tag stands in the queue, compared without regard to letter case.
  bool IsQueued(std::string_view tag);

  std::unordered_set<Text> queued_;  // the queued tags in upper case
  Text folded_;                      // the tag being looked up, in upper case
  int capacity_;
  int dropCount_ = 0;
  bool ownZoneKnown_ = true;
  bool queueInDoubt_ = false;
  const std::vector<PasswordInDoubt>* passwordDoubts_ = nullptr;
  int doubtLine_ = 0;
};

}  // namespace vantrim
