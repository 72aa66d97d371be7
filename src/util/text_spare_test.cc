// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the in-place text routines (no caller in the run): the ones that remove bytes.
#include "util/text_spare.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

TEST(TextSpareTest, StripCharAndStripRange) {
  Text text = "a,,b,";
  std::size_t length = 0;
  StripChar(text, ",", length);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(text.substr(0, length), "ab");
  EXPECT_EQ(text.size(), 5u);

  text = "a,,b,";
  StripChar(text, ",xyz", length);  // only the first byte of the character text counts
  EXPECT_EQ(text.substr(0, length), "ab");

  text = "a1b22";
  StripRange(text, 48, 57, length);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(text.substr(0, length), "ab");

  text = "a1b22";
  StripRange(text, 57, 48, length);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(text, "a1b22");

  text = "\x80x\xff";
  StripRange(text, 0x180, 0xff, length);  // low byte 0x80: every high byte goes
  EXPECT_EQ(text.substr(0, length), "x");

  text = "";
  StripChar(text, ",", length);
  EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace vantrim
