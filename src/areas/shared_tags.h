// SPDX-License-Identifier: GPL-2.0-or-later
// Which dropped areas have a tag that stands on another line of the areas file too, compared
// without regard to letter case: another passthrough line, or a local area line (whose second
// word is its tag). Such an area is kept: an unsubscribe for its tag would stop the feed of the
// other line's area as well. Holds the tags of the dropped areas only, whatever the size of the
// file; the lines are shown to it as the areas file is read, as records (AreaLine), as to
// DirectoryUsers.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "areas/area_line.h"
#include "util/fnv1a.h"

namespace vantrim {

class SharedTags {
 public:
  // Adds the next dropped area's tag (its index is the count before); a tag that an earlier
  // dropped area has too marks both.
  void AddArea(std::string_view tag);
  // A line that stays: marks each dropped area from index `firstArea` on whose tag it names
  // (AreaLine::tag: another passthrough area's, or a local area's).
  void CheckLine(const AreaLine& line, std::size_t firstArea = 0);
  bool IsShared(std::size_t index) const { return shared_.at(index); }

  // For the first read, which sees every line before each dropped one: `line`'s tag is noted
  // in a fixed-size filter, and each added area learns whether its tag may have stood on a line
  // before it (never a miss; at times a false alarm, more often the larger the file).
  void NoteLine(const AreaLine& line);
  // After the first read: whether the area may yet be found to share its tag (IsShared once
  // the second read has reached its line).
  bool MayBeShared(std::size_t index) const {
    return shared_.at(index) || mayStandBefore_.at(index);
  }

 private:
  static constexpr std::size_t kFilterBits = std::size_t{1} << 17;
  // The bytes of a noted tag whose hash states are kept, so that the next line's tag hashes
  // only the bytes after those it shares with this one.
  static constexpr std::size_t kResumeBytes = 64;
  // Two positions in the filter for a tag, without regard to letter case (NoteLine finds
  // the same, from the hash of the tag before).
  static void Positions(std::string_view tag, std::size_t& first, std::size_t& second);

  std::unordered_map<std::string, std::vector<std::size_t>> areasByTag_;  // upper-case tags
  std::vector<bool> shared_;
  std::vector<bool> mayStandBefore_;
  std::bitset<kFilterBits> seen_;
  // The first bytes of the tag noted last, as they stand, and the hash after each of them
  // (prefixStates_[n]: after n bytes).
  std::array<char, kResumeBytes> lastTag_{};
  std::size_t lastLength_ = 0;
  std::array<Fnv1a, kResumeBytes + 1> prefixStates_{};
};

}  // namespace vantrim
