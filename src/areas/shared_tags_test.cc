// SPDX-License-Identifier: GPL-2.0-or-later
// The filter of tags seen: a tag that stood on a line before a dropped area, in any letter case,
// is never missed, bytes other than the letters a to z keep their case, and the false alarms
// stay where they are.
#include "areas/shared_tags.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

// Whether an area of tag `dropped`, added after a line of tag `seen`, may share its tag.
bool MayShareAfter(const std::string& seen, const std::string& dropped) {
  SharedTags tags;
  const std::string line = "#echo\\seen " + seen + " 2:250/5 2:250/7";
  tags.NoteLine(PassthroughLineForm().Parse(line));
  tags.AddArea(dropped);
  return tags.MayBeShared(0);
}

TEST(SharedTagsTest, FilterFindsATagSeenInAnyCase) {
  // Short and long tags, with the bytes beside the letters that a faulty fold would take.
  const char* const tags[] = {
      "a",       "Ab1", "AREA0001", "area00012", "Os2.Prog", "r.a.m.b.l", "Fido_Net-Adv.Help_Desk",
      "ab@[`{z~"};
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    std::string upper(tag);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_TRUE(MayShareAfter(tag, upper));
    EXPECT_TRUE(MayShareAfter(upper, tag));
    EXPECT_TRUE(MayShareAfter(tag, tag));
  }
}

// Each line's tag is hashed on from the bytes it shares with the tag before: whatever the
// neighbours, every tag noted is found again, as a tag hashed on its own would be.
TEST(SharedTagsTest, FilterFindsEveryTagWhateverTheTagBeforeIt) {
  const std::string long64(64, 'L');
  const std::string tags[] = {"AREA1",      "AREA2",
                              "AREA10",     "AREA1",
                              "area1",      "aREA2",
                              "aREA3",      "B",
                              "AREA12345",  long64 + "X",
                              long64 + "Y", long64,
                              long64 + "X", long64.substr(0, 63) + "Z",
                              "AREA",       "ARE",
                              "AREA99"};
  for (const std::string& dropped : tags) {
    SCOPED_TRACE(dropped);
    SharedTags filter;
    for (const std::string& seen : tags) {
      filter.NoteLine(PassthroughLineForm().Parse("#echo\\seen " + seen + " 2:250/5 2:250/7"));
    }
    filter.AddArea(dropped);
    EXPECT_TRUE(filter.MayBeShared(0));
  }
  // Checked tag by tag: a tag noted after another must set its own positions, not its
  // neighbour's.
  for (std::size_t i = 1; i < std::size(tags); ++i) {
    SCOPED_TRACE(tags[i - 1] + " then " + tags[i]);
    SharedTags filter;
    filter.NoteLine(PassthroughLineForm().Parse("#e\\a " + tags[i - 1] + " 2:250/5 2:250/7"));
    filter.NoteLine(PassthroughLineForm().Parse("#e\\b " + tags[i] + " 2:250/5 2:250/7"));
    filter.AddArea(tags[i]);
    EXPECT_TRUE(filter.MayBeShared(0));
  }
}

TEST(SharedTagsTest, FilterTellsApartTagsThatDifferBeyondLetterCase) {
  // A few tags in a filter of many bits: these pairs have no position in common.
  struct Case {
    const char* seen;
    const char* dropped;
  };
  const Case cases[] = {
      {"A@B", "A`B"},            // '@' and '`' are no letters
      {"X[Y", "X{Y"},            // nor are '[' and '{'
      {"CAF\xC9", "CAF\xE9"},    // nor bytes of 128 and over
      {"AREA0001", "AREA0002"},  // a last byte
      {"AREA00012", "AREA00013"},
      {"LONG.TAG.NAME.1", "LONG.TAG.NAME.2"},
      {"AREA", "AREA1"},  // a tag that begins another
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seen) + " / " + c.dropped);
    EXPECT_FALSE(MayShareAfter(c.seen, c.dropped));
  }
}

// The filter's false alarms decide when a waiting cleanup is planned, and with it where its
// lines stand among the others: another hash, or other positions, would move them. These are
// FNV-1a's over the upper-case tag, two positions in 2^17 bits.
TEST(SharedTagsTest, FilterKeepsItsFalseAlarms) {
  SharedTags tags;
  for (int n = 1; n <= 20000; ++n) {
    const std::string line = "#echo\\a AREA" + std::to_string(n) + " 2:250/5 2:250/7";
    tags.NoteLine(PassthroughLineForm().Parse(line));
  }
  const char* const dropped[] = {"GONE1", "GONE70", "GONE80", "gone128", "GONE2"};
  for (const char* tag : dropped) tags.AddArea(tag);
  EXPECT_FALSE(tags.MayBeShared(0));
  EXPECT_TRUE(tags.MayBeShared(1));
  EXPECT_TRUE(tags.MayBeShared(2));
  EXPECT_TRUE(tags.MayBeShared(3));
  EXPECT_FALSE(tags.MayBeShared(4));
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(tags.IsShared(i));
}

}  // namespace
}  // namespace vantrim
