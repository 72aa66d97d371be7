// SPDX-License-Identifier: GPL-2.0-or-later
// The record of an areas line, made once, as every rule of the pass reads it.
#include "areas/area_line.h"

#include <gtest/gtest.h>

namespace vantrim {
namespace {

TEST(AreaLineTest, PassthroughFormReadsEachKindOfLine) {
  struct Case {
    const char* line;
    AreaLineKind kind;
    const char* directory;
    const char* tag;
    const char* links;
    const char* path;
  };
  using K = AreaLineKind;
  const Case cases[] = {
      {"", K::kEmpty, "", "", "", ""},
      {"; echo\\old OLD", K::kComment, "", "", "", ";"},
      {"#echo\\a1 AREA1 250/5", K::kPassthrough, "echo\\a1", "AREA1", "250/5", "echo\\a1"},
      {"#DIR   TAG    250/5   250/6", K::kPassthrough, "DIR", "TAG", "250/5   250/6", "DIR"},
      {"# TAG 250/5", K::kPassthrough, "", "TAG", "250/5", ""},
      // A TAB is a byte of a field, but it ends the path that the directory users compare.
      {"#DIR\tX TAG 250/5", K::kPassthrough, "DIR\tX", "TAG", "250/5", "DIR"},
      // A path in quotes holds its spaces for the directory users; the fields split at them.
      {"#\"my dir\" TAG 250/5", K::kPassthrough, "\"my", "dir\"", "TAG 250/5", "my dir"},
      {"#DIR TAG", K::kMalformed, "", "", "", "DIR"},
      {"#", K::kMalformed, "", "", "", ""},
      {"echo\\local LOCAL 250/5", K::kOther, "", "LOCAL", "", "echo\\local"},
      {"$msgbase\\squish\tSQUISH", K::kOther, "", "SQUISH", "", "msgbase\\squish"},
      {"!jam\\base JAM", K::kOther, "", "JAM", "", "jam\\base"},
      {"oneword", K::kOther, "", "", "", "oneword"},
      // Long fields, read eight bytes a step: the blank in each place of a step, and bytes
      // that differ from a space or a TAB in one bit only.
      {"#echo\\abcdefg TAG 250/5", K::kPassthrough, "echo\\abcdefg", "TAG", "250/5",
       "echo\\abcdefg"},
      {"#echo\\abcdef TAG 250/5", K::kPassthrough, "echo\\abcdef", "TAG", "250/5", "echo\\abcdef"},
      {"#\xA0\x89\x28\x08\x29\x01\xFF!echo\\x\tQ TAG 250/5", K::kPassthrough,
       "\xA0\x89\x28\x08\x29\x01\xFF!echo\\x\tQ", "TAG", "250/5",
       "\xA0\x89\x28\x08\x29\x01\xFF!echo\\x"},
      {"msgbase\\local.area.name\tLONG.LOCAL.TAG.NAME rest", K::kOther, "", "LONG.LOCAL.TAG.NAME",
       "", "msgbase\\local.area.name"},
      {"averyveryverylongsingleword", K::kOther, "", "", "", "averyveryverylongsingleword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const AreaLine line = PassthroughLineForm().Parse(c.line);
    EXPECT_EQ(line.bytes, c.line);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.directory, c.directory);
    EXPECT_EQ(line.tag, c.tag);
    EXPECT_EQ(line.links, c.links);
    EXPECT_EQ(line.path, c.path);
  }
}

}  // namespace
}  // namespace vantrim
