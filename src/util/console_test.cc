// SPDX-License-Identifier: GPL-2.0-or-later
// Warnings stay one line each whatever bytes of the input they echo.
#include "util/console.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

TEST(EscapeControlBytesTest, ShowsControlBytesAndDeleteAsHex) {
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
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

TEST(ShellQuotedTest, QuotesWhatTheShellWouldReadOtherwise) {
  struct Case {
    std::string name;
    std::string posix;
    std::string windows;
  };
  const Case cases[] = {
      {"config/areas.bbs", "config/areas.bbs", "config/areas.bbs"},
      {"a-b_c.d,e:f@g%h+i=j", "a-b_c.d,e:f@g%h+i=j", "\"a-b_c.d,e:f@g%h+i=j\""},
      {"config/VANTRIM.$$$", "'config/VANTRIM.$$$'", "config/VANTRIM.$$$"},
      {"my base", "'my base'", "\"my base\""},
      {"echo/*.MSG", "'echo/*.MSG'", "echo/*.MSG"},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"", "''", "\"\""},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(ShellQuoted(c.name), c.windows) << c.name;
#else
    EXPECT_EQ(ShellQuoted(c.name), c.posix) << c.name;
#endif
  }
}

}  // namespace
}  // namespace vantrim
