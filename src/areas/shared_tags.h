// SPDX-License-Identifier: GPL-2.0-or-later
// Which dropped areas have a tag that stands on another line of the areas file too, compared
// without regard to letter case: another passthrough line, or a local area line (whose second
// word is its tag). Such an area is kept: an unsubscribe for its tag would stop the feed of the
// other line's area as well. Holds the tags of the dropped areas only, whatever the size of the
// file; the lines are shown to it as the areas file is read, as to DirectoryUsers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrim {

// The tag that a trimmed line of the areas file names: a passthrough line's tag field, the
// second word of any other line (words end at a space or a TAB); "" for an empty line, a
// comment (a line that begins with ";"), a malformed passthrough line or a single word.
std::string_view TagOfLine(std::string_view line);

class SharedTags {
 public:
  // Adds the next dropped area's tag (its index is the count before); a tag that an earlier
  // dropped area has too marks both.
  void AddArea(std::string_view tag);
  // A line that stays: marks each dropped area from index `firstArea` on whose tag it names.
  void CheckLine(std::string_view line, std::size_t firstArea = 0);
  bool IsShared(std::size_t index) const { return shared_.at(index); }

 private:
  std::unordered_map<std::string, std::vector<std::size_t>> areasByTag_;  // upper-case tags
  std::vector<bool> shared_;
};

}  // namespace vantrim
