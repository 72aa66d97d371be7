// Planning the pass over the areas file: which lines stay, which areas go, and why.
#include "areas/areas_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/fault.h"

namespace vantrim {
namespace {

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
    if (!c.ok) continue;
    EXPECT_EQ(fields.directory, c.directory);
    EXPECT_EQ(fields.areaTag, c.tag);
    EXPECT_EQ(fields.nodeList, c.nodes);
  }
}

TEST(AreasPlanTest, RecognisesNodeAddresses) {
  for (const char* good : {"250/5", "2:250/5", "2:250/5.1", "2:250/5@fidonet", "250/5.0", "0/0",
                           "32767/32767", "1:250/5.3@fido.net"}) {
    EXPECT_TRUE(IsNodeAddress(good)) << good;
  }
  for (const char* bad : {"250/5\t250/6", "250", "/5", "250/", "250/5x", "2:/5", "250/5.", "250/5@",
                          "32768/1", "1/40000", "250 /5", "-1/5", "+250/5", ""}) {
    EXPECT_FALSE(IsNodeAddress(bad)) << bad;
  }
}

TEST(AreasPlanTest, BackupNameCutsBeforeTheFirstDot) {
  EXPECT_EQ(BackupNameFor("C:\\FD\\AREAS.BBS"), "C:\\FD\\AREAS.BAK");
  EXPECT_EQ(BackupNameFor("C:\\FD.1\\AREAS.BBS"), "C:\\FD.BAK");
  EXPECT_EQ(BackupNameFor("AREAS.BBS.OLD"), "AREAS.BAK");
  // Relative and hidden path components hold no extension.
  EXPECT_EQ(BackupNameFor(".\\AREAS.BBS"), ".\\AREAS.BAK");
  EXPECT_EQ(BackupNameFor("../fido/areas.bbs"), "../fido/areas.BAK");
  EXPECT_EQ(BackupNameFor("/home/sysop/.fido/areas.bbs"), "/home/sysop/.fido/areas.BAK");
  EXPECT_EQ(BackupNameFor("C:..\\FD.1\\AREAS"), "C:..\\FD.BAK");
  try {
    BackupNameFor("C:\\FD\\AREAS");
    FAIL() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 5);
  }
}

std::vector<LineAction> Actions(const AreasPlan& plan) {
  std::vector<LineAction> actions;
  for (const PlannedLine& line : plan.lines) actions.push_back(line.action);
  return actions;
}

TEST(AreasPlanTest, DecidesEachLine) {
  const std::string content =
      "; comment, with \"quotes\"   \r\n"
      "   \r\n"
      "LOCAL C:\\MSG\\LOCAL 250/5\r\n"
      "  #P\\A AREA_A 250/5  \r\n"     // single link: dropped
      "#P\\Q QUEUED 250/5\r\n"         // waits in the queue
      "#P\\q queued 250/5\r\n"         // the queue is case-sensitive
      "#P\\B AREA_B 250/5 250/6\r\n"   // two links
      "#P\\T AREA_T 250/5\t250/6\r\n"  // a TAB does not separate: no node address
      "#P\\M MALFORMED\r\n";
  const AreasPlan plan = PlanAreasFile(content, std::vector<Text>{"QUEUED"});
  EXPECT_EQ(Actions(plan),
            (std::vector<LineAction>{LineAction::kCopy, LineAction::kCopy, LineAction::kCopy,
                                     LineAction::kDrop, LineAction::kCopy, LineAction::kDrop,
                                     LineAction::kCopy, LineAction::kKeepBadNode,
                                     LineAction::kKeepMalformed}));
  EXPECT_EQ(plan.dropCount, 2);
  EXPECT_EQ(plan.lines[0].text, "; comment, with \"quotes\"");
  EXPECT_EQ(plan.lines[1].text, "");
  EXPECT_EQ(plan.lines[3].text, "#P\\A AREA_A 250/5");
  EXPECT_EQ(plan.lines[3].area.directory, "P\\A");
  EXPECT_EQ(plan.lines[3].area.areaTag, "AREA_A");
  EXPECT_EQ(plan.lines[3].area.node, "250/5");
  EXPECT_EQ(plan.lineEnd, LineEnd::kCrLf);
}

TEST(AreasPlanTest, DropsNoMoreThanTheTableHolds) {
  std::string content;
  for (int i = 1; i <= 5; ++i)
    content += "#D" + std::to_string(i) + " T" + std::to_string(i) + " 1/1\r\n";
  const AreasPlan plan = PlanAreasFile(content, std::vector<Text>{}, 3);
  EXPECT_EQ(Actions(plan),
            (std::vector<LineAction>{LineAction::kDrop, LineAction::kDrop, LineAction::kDrop,
                                     LineAction::kKeepTableFull, LineAction::kKeepTableFull}));
  EXPECT_EQ(plan.dropCount, 3);
}

TEST(AreasPlanTest, UnixFileKeepsItsLineEnds) {
  const AreasPlan plan = PlanAreasFile("A\n#D T 1/1\nB\n", std::vector<Text>{});
  EXPECT_EQ(plan.lineEnd, LineEnd::kLf);
  EXPECT_EQ(Actions(plan),
            (std::vector<LineAction>{LineAction::kCopy, LineAction::kDrop, LineAction::kCopy}));
}

}  // namespace
}  // namespace vantrim
