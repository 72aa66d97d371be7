// SPDX-License-Identifier: GPL-2.0-or-later
// Planning the pass over the areas file: which lines stay, which areas go, and why.
#include "areas/areas_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/control_settings.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

// Cases include the edges of the split: an empty directory is accepted, runs of spaces between
// fields count as one separator, and spaces inside the node list are kept. In "#DIR\tTAG 250/5"
// the TAB belongs to the directory, so 250/5 becomes the tag and no space follows it: the split
// fails.
TEST(AreasPlanTest, SplitsPassthroughLinesAtSpacesOnly) {
  struct Case {
    const char* line;
    bool ok;
    const char* directory;
    const char* tag;
    const char* nodes;
  };
  const Case cases[] = {
      {"#C:\\PASS\\A1 AREA1 250/5", true, "C:\\PASS\\A1", "AREA1", "250/5"},
      {"#DIR   TAG    250/5   250/6", true, "DIR", "TAG", "250/5   250/6"},
      {"#DIR TAG 250/5\t250/6", true, "DIR", "TAG", "250/5\t250/6"},
      {"# TAG 250/5", true, "", "TAG", "250/5"},
      {"#DIR\tTAG 250/5", false, "", "", ""},
      {"#DIR TAG", false, "", "", ""},
      {"#DIR", false, "", "", ""},
      {"#", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PassthroughFields fields;
    ASSERT_EQ(SplitPassthroughLine(c.line, fields), c.ok);
    // After a failed split the contents of the fields are not checked, so the empty strings in
    // those cases are mere fillers.
    if (!c.ok) continue;
    EXPECT_EQ(fields.directory, c.directory);
    EXPECT_EQ(fields.areaTag, c.tag);
    EXPECT_EQ(fields.nodeList, c.nodes);
  }
}

// Each line of `content` trimmed and decided in turn, as the pass does.
struct PlannedLine {
  Text text;
  LineAction action;
  DroppedArea area;
};

// The planner is the caller's, because its drop count runs on from line to line and is read after
// the pass.
std::vector<PlannedLine> Plan(std::string_view content, AreasPlanner& planner) {
  std::vector<PlannedLine> lines;
  LineReader reader(content);
  while (!reader.AtEnd()) {
    // Each line starts with an empty area: Decide leaves it untouched for a plain copy, so a
    // reused one would still show the fields of an earlier line.
    PlannedLine line{Trimmed(reader.NextLine()), LineAction::kCopy, {}};
    line.action = planner.Decide(line.text, line.area);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<LineAction> Actions(const std::vector<PlannedLine>& lines) {
  std::vector<LineAction> actions;
  for (const PlannedLine& line : lines) actions.push_back(line.action);
  return actions;
}

TEST(AreasPlanTest, DecidesEachLine) {
  const std::string content =
      "; comment, with \"quotes\"   \r\n"
      "   \r\n"
      "LOCAL C:\\MSG\\LOCAL 250/5\r\n"
      "  #P\\A AREA_A 250/5  \r\n"     // single link: dropped
      "#P\\Q QUEUED 250/5\r\n"         // waits in the queue
      "#P\\q queued 250/5\r\n"         // so does its tag in another letter case
      "#P\\B AREA_B 250/5 250/6\r\n"   // two links
      "#P\\T AREA_T 250/5\t250/6\r\n"  // a TAB does not separate: no node address
      "#P\\M MALFORMED\r\n";
  AreasPlanner planner(std::vector<Text>{"OTHER", "QUEUED"});
  const std::vector<PlannedLine> lines = Plan(content, planner);
  EXPECT_EQ(Actions(lines),
            (std::vector<LineAction>{LineAction::kCopy, LineAction::kCopy, LineAction::kCopy,
                                     LineAction::kDrop, LineAction::kCopy, LineAction::kCopy,
                                     LineAction::kCopy, LineAction::kKeepBadNode,
                                     LineAction::kKeepMalformed}));
  // Of the nine lines only AREA_A counts; the lines kept with a warning do not add to the count.
  EXPECT_EQ(planner.dropCount(), 1);
  EXPECT_EQ(lines[0].text, "; comment, with \"quotes\"");
  EXPECT_EQ(lines[1].text, "");
  EXPECT_EQ(lines[3].text, "#P\\A AREA_A 250/5");
  EXPECT_EQ(lines[3].area.directory, "P\\A");
  EXPECT_EQ(lines[3].area.areaTag, "AREA_A");
  EXPECT_EQ(lines[3].area.node, "250/5");
  // A line kept for its bad node still has its area filled in, with the whole node list, TAB
  // included, as the node.
  EXPECT_EQ(lines[7].area.node, "250/5\t250/6");
}

// A node whose password stands on a control-file line not taken keeps its areas; a zone on
// either side that the other lacks does not tell them apart. An area kept only by a queue that
// a near miss named is kept in doubt.
TEST(AreasPlanTest, KeepsTheAreasOfDoubt) {
  // The first entry has zone 0, so it matches both 250/5 and 3:250/5. The second has zone 3:
  // 2:250/7 names another zone and is dropped, while 250/7.1 names none and is kept, its point
  // making no difference.
  const std::vector<PasswordInDoubt> doubts = {{0, 250, 5, 8}, {3, 250, 7, 9}};
  AreasPlanner planner(std::vector<Text>{"QUEUED", "TWO"});
  // The planner stores a pointer to this vector, so the vector must outlive the planner's
  // decisions.
  planner.SetPasswordsInDoubt(doubts);
  // This changes the answer only where the queue alone keeps the area: QUEUED has one link and is
  // kept in doubt, while TWO has two links and is copied as usual.
  planner.SetQueueInDoubt(true);
  const std::vector<PlannedLine> lines = Plan(
      "#P\\A A 250/5\r\n#P\\B B 3:250/5\r\n#P\\C C 2:250/7\r\n#P\\D D 250/7.1\r\n"
      "#P\\E E 250/6\r\n#P\\Q QUEUED 250/6\r\n#P\\T TWO 250/6 250/8\r\n",
      planner);
  EXPECT_EQ(Actions(lines),
            (std::vector<LineAction>{LineAction::kKeepPasswordInDoubt,
                                     LineAction::kKeepPasswordInDoubt, LineAction::kDrop,
                                     LineAction::kKeepPasswordInDoubt, LineAction::kDrop,
                                     LineAction::kKeepQueueInDoubt, LineAction::kCopy}));
  EXPECT_EQ(lines[5].area.areaTag, "QUEUED");
  EXPECT_TRUE(FailsRun(LineAction::kKeepPasswordInDoubt));
  EXPECT_TRUE(FailsRun(LineAction::kKeepQueueInDoubt));
}

TEST(AreasPlanTest, DropsNoMoreThanTheTableHolds) {
  std::string content;
  for (int i = 1; i <= 5; ++i)
    content += "#D" + std::to_string(i) + " T" + std::to_string(i) + " 1/1\r\n";
  // A capacity of 3 replaces the default, so T1 to T3 are dropped and T4 and T5, equally
  // droppable, are kept.
  AreasPlanner planner(std::vector<Text>{}, 3);
  EXPECT_EQ(Actions(Plan(content, planner)),
            (std::vector<LineAction>{LineAction::kDrop, LineAction::kDrop, LineAction::kDrop,
                                     LineAction::kKeepTableFull, LineAction::kKeepTableFull}));
  // The count stops at the capacity; areas refused for want of room are not added.
  EXPECT_EQ(planner.dropCount(), 3);
}

TEST(AreasPlanTest, UnixFileKeepsItsLineEnds) {
  AreasPlanner planner(std::vector<Text>{});
  EXPECT_EQ(LineEndOf("A\n#D T 1/1\nB\n"), LineEnd::kLf);
  // The final line feed ends the third line and starts no fourth, hence three actions.
  EXPECT_EQ(Actions(Plan("A\n#D T 1/1\nB\n", planner)),
            (std::vector<LineAction>{LineAction::kCopy, LineAction::kDrop, LineAction::kCopy}));
}

TEST(AreasPlanTest, FullForwardQueueIsLookedUpByTag) {
  ForwardQueueList queue;
  // Fills the table to its last entry, which the planner must also take over. The literal tags
  // below rely on that capacity being 255: TAG255 is queued and TAG256 is not.
  for (int i = 1; i <= ForwardQueueList::kCapacity; ++i) queue.Append("TAG" + std::to_string(i));
  AreasPlanner planner(queue);
  DroppedArea area;
  EXPECT_EQ(planner.Decide("#P\\1 TAG1 1/1", area), LineAction::kCopy);
  EXPECT_EQ(planner.Decide("#P\\255 TAG255 1/1", area), LineAction::kCopy);
  EXPECT_EQ(planner.Decide("#P\\256 TAG256 1/1", area), LineAction::kDrop);
  // TAG is the beginning of every queued tag but equal to none, so a lookup by prefix would
  // wrongly keep this area.
  EXPECT_EQ(planner.Decide("#P\\T TAG 1/1", area), LineAction::kDrop);
}

}  // namespace
}  // namespace vantrim
