// SPDX-License-Identifier: GPL-2.0-or-later
// Ordering of the dropped areas by the bytes of their node text.
#include "areas/dropped_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrim {
namespace {

struct Area {
  std::string tag;
  std::string node;
  bool operator==(const Area&) const = default;
};

// Sends the areas through a real table, whose entries count from 1, and brings back the tags with
// the nodes, since only the tags show whether equal nodes kept their order.
std::vector<Area> Sorted(const std::vector<Area>& areas) {
  DroppedAreaTable table;
  for (const Area& area : areas) table.Append({"DIR", area.tag, area.node});
  SortDroppedAreas(table);
  std::vector<Area> result;
  for (int i = 1; i <= table.count(); ++i)
    result.push_back({table.at(i).areaTag, table.at(i).node});
  return result;
}

TEST(SortDroppedAreasTest, OrdersByNodeBytesAndKeepsFileOrderWithinANode) {
  struct Case {
    const char* name;
    std::vector<Area> input;
    std::vector<Area> expected;
  };
  // "250/10" comes before "250/5" because the byte "1" is below "5". The case with \x80 needs
  // bytes compared as unsigned: as a signed char it would be negative and come first.
  const Case cases[] = {
      {"empty", {}, {}},
      {"one entry", {{"A", "250/5"}}, {{"A", "250/5"}}},
      {"already in order", {{"A", "1/1"}, {"B", "2/2"}}, {{"A", "1/1"}, {"B", "2/2"}}},
      {"bytes, not numbers",
       {{"A", "250/5"}, {"B", "250/10"}, {"C", "1/1"}},
       {{"C", "1/1"}, {"B", "250/10"}, {"A", "250/5"}}},
      {"stable",
       {{"A", "250/5"}, {"B", "1/1"}, {"C", "250/5"}},
       {{"B", "1/1"}, {"A", "250/5"}, {"C", "250/5"}}},
      {"prefix first", {{"A", "250/50"}, {"B", "250/5"}}, {{"B", "250/5"}, {"A", "250/50"}}},
      {"high bytes last",
       {{"A", "\x80/1"}, {"B", "\x7f/1"}, {"C", "1/1"}},
       {{"C", "1/1"}, {"B", "\x7f/1"}, {"A", "\x80/1"}}},
      {"case is not folded", {{"A", "a"}, {"B", "B"}}, {{"B", "B"}, {"A", "a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sorted(c.input), c.expected);
  }
}

TEST(SortDroppedAreasTest, FullTableInDescendingOrderComesOutAscending) {
  std::vector<Area> input;
  // Descending input makes every neighbouring pair an exchange on the first pass, which carries
  // "1/64" to the end. The two-digit format makes byte order match number order; unpadded, "1/10"
  // would come before "1/2".
  for (int i = 64; i >= 1; --i) {
    char node[16];
    std::snprintf(node, sizeof node, "1/%02d", i);
    input.push_back({"TAG" + std::to_string(i), node});
  }
  std::vector<Area> sorted = Sorted(input);
  // Stops the test on a wrong size, before the loop indexes up to sorted[63].
  ASSERT_EQ(sorted.size(), 64u);
  for (int i = 1; i <= 64; ++i) {
    char node[16];
    std::snprintf(node, sizeof node, "1/%02d", i);
    EXPECT_EQ(sorted[i - 1], (Area{"TAG" + std::to_string(i), node}));
  }
}

TEST(DroppedAreaTableTest, SixtyFifthEntryIsFault9) {
  DroppedAreaTable table;
  // Equal entries are accepted, so the table fills by number alone.
  for (int i = 0; i < 64; ++i) table.Append({"D", "T", "1/1"});
  try {
    table.Append({"D", "T", "1/1"});
    FAIL() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 9);
  }
  // The refused entry must leave the count as it was.
  EXPECT_EQ(table.count(), 64);
}

}  // namespace
}  // namespace vantrim
