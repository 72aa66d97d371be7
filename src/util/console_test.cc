// SPDX-License-Identifier: GPL-2.0-or-later
// Warnings stay one line each whatever bytes of the input they echo.
#include "util/console.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

TEST(EscapeControlBytesTest, ShowsControlBytesDeleteAndUtf8C1ControlsAsHex) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, 8-bit \x80\xFF too", "plain text, 8-bit \x80\xFF too"},
      {"two\nlines\r", "two\\x0Alines\\x0D"},
      {std::string("\x1B[2J\x7F\0end", 9), "\\x1B[2J\\x7F\\x00end"},
      {"tab\there", "tab\\x09here"},
      {"", ""},
      // C1 controls in UTF-8: CSI (C2 9B) starts a sequence as ESC [ does; the first and last.
      {"a\xC2\x9B"
       "2Jb",
       "a\\xC2\\x9B2Jb"},
      {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
      // UTF-8 letters around them stay, and so do code-page letters: CP866 Cyrillic, one
      // C2 before a byte that no C1 control follows, a C2 at the end.
      {"\xC2\xA0\xC3\xA9\xC2\x7F", "\xC2\xA0\xC3\xA9\xC2\\x7F"},
      {"\x8F\xE0\xA8\xA2\xA5\xE2 \x9B\x80\xC2", "\x8F\xE0\xA8\xA2\xA5\xE2 \x9B\x80\xC2"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace vantrim
