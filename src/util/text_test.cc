// SPDX-License-Identifier: GPL-2.0-or-later
// The in-place text routines, as tables of cases.
#include "util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

using std::string_literals::operator""s;

// The bytes next to each letter range, ` and { around a-z, @ and [ around A-Z, catch a bound that
// is off by one. 0xE4 and 0xC4 would change under a Latin-1 case table, so they must come back as
// they were.
TEST(TextTest, CaseRoutinesChangeOnlyAsciiLetters) {
  Text upper = "`az{@AZ[\x80\xe4\xff"s;
  UpperCaseInPlace(upper);
  EXPECT_EQ(upper, "`AZ{@AZ[\x80\xe4\xff"s);
  Text lower = "`az{@AZ[\x80\xc4\xff"s;
  LowerCaseInPlace(lower);
  EXPECT_EQ(lower, "`az{@az[\x80\xc4\xff"s);
  Text empty;
  UpperCaseInPlace(empty);
  LowerCaseInPlace(empty);
  EXPECT_EQ(empty, "");
}

// Bit 1 of the mode trims the front and bit 2 the end. Space, tab, CR, LF and NUL count as blanks.
// With mode 1, "  ab\r" reports 3 and its first three bytes become "ab\r".
TEST(TextTest, TrimBlanksByMode) {
  struct Case {
    std::string text;
    int16_t mode;
    std::size_t length;
    std::string kept;  // the first `length` bytes afterwards
  };
  const Case cases[] = {
      {"  ab\r", 3, 2, "ab"},
      {"  ab\r", 2, 4, "  ab"},
      {"  ab\r", 1, 3, "ab\r"},
      {"  ab\r", 0, 5, "  ab\r"},
      {"  ab\r", 0x103, 2, "ab"},  // only the low byte counts
      {"  ab\r", 4, 5, "  ab\r"},  // other bits are ignored
      {"", 3, 0, ""},
      {" \t\r\n"s + '\0', 1, 0, ""},
      {" \t\r\n"s + '\0', 2, 0, ""},
      {" \t\r\n"s + '\0', 3, 0, ""},
      {" \t\r\n"s + '\0', 0, 5, " \t\r\n"s + '\0'},
      {"\t\0x\0\r"s, 3, 1, "x"},
      {"\xa0x\xff", 3, 3, "\xa0x\xff"},  // 0xA0 and 0xFF are not blanks
      {"a b", 3, 3, "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on [" << c.text << "]");
    Text text = c.text;
    // No case expects 99, so a call that leaves the length unset fails.
    std::size_t length = 99;
    TrimBlanks(text, c.mode, length);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(text.size(), c.text.size()) << "the stored length never changes";
    EXPECT_EQ(text.substr(0, length), c.kept);
  }
}

// The blanks stay in the text; only the reported length, 2 of 4 bytes, leaves them out.
TEST(TextTest, TrailingTrimMovesNothing) {
  Text text = "ab  ";
  std::size_t length = 0;
  TrimBlanks(text, kTrimTrailing, length);
  EXPECT_EQ(text, "ab  ");
  EXPECT_EQ(length, 2u);
}

// Positions count from 1, so "  7" gives 3, and 0 means that no byte matches.
TEST(TextTest, FirstOfClassFindsByMask) {
  struct Case {
    std::string text;
    int16_t mask;
    std::size_t position;
  };
  const Case cases[] = {
      {"1abc", kClassDigit, 1},
      {"  7", kClassDigit, 3},
      {"abc", kClassDigit, 0},
      {"", 63, 0},
      {"1abc", 0, 0},
      {"ab\x7f", kClassControl, 3},
      {"ab\x01", kClassControl, 3},
      {"a", 63, 1},
      {"\xff", 63, 1},
      {"ab ", kClassSpace, 3},
      {"a\x80", kClassHigh, 2},
      {"a!", kClassOtherPrintable, 2},
      {"9", 0x100 | kClassLetter, 0},  // only the low byte of the mask counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 0 would hide an unset result, since 0 is a valid answer here.
    std::size_t position = 99;
    FirstOfClass(c.text, c.mask, position);
    EXPECT_EQ(position, c.position);
  }
}

// The order is by byte, not by numeric value: "250/10" comes before "250/5" because '1' is below
// '5'. A signed comparison would put 0x80 before 0x7F.
TEST(TextTest, CompareBytesIsUnsignedWithPrefixesFirst) {
  EXPECT_LT(CompareBytes("250/10", "250/5"), 0);
  EXPECT_LT(CompareBytes("250/5", "250/50"), 0);
  EXPECT_GT(CompareBytes("\x80", "\x7f"), 0);
  EXPECT_EQ(CompareBytes("abc", "abc"), 0);
  EXPECT_LT(CompareBytes("", "a"), 0);
}

}  // namespace
}  // namespace vantrim
