// SPDX-License-Identifier: GPL-2.0-or-later
// The searches eight bytes a step find what a search byte by byte finds, wherever the byte
// stands in a step, whatever the bytes beside it (those a bit away from a space or a TAB, a
// borrow from a zero byte below) and from any starting point.
#include "util/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

TEST(ByteScanTest, FindsWhatABytewiseSearchFinds) {
  // Bytes one bit from a space or a TAB, a zero byte, and bytes of 128 and over.
  const std::string filler[] = {
      std::string("x"),    std::string("\x21"),  std::string("\xA0"),       std::string("\x08"),
      std::string("\x89"), std::string(1, '\0'), std::string("\x01")};
  for (const std::string& fill : filler) {
    for (std::size_t length = 0; length <= 20; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (const char blank : {' ', '\t'}) {
          std::string text;
          while (text.size() < length) text += fill;
          text.resize(length);
          if (at < length) text[at] = blank;
          if (at + 3 < length) text[at + 3] = blank == ' ' ? '\t' : ' ';
          const std::string_view view(text);
          for (std::size_t from = 0; from <= length; ++from) {
            SCOPED_TRACE(std::to_string(length) + " bytes, a blank at " + std::to_string(at) +
                         ", from " + std::to_string(from));
            EXPECT_EQ(FirstBlankIn(view, from), view.find_first_of(" \t", from));
            EXPECT_EQ(FirstSpaceIn(view, from), view.find(' ', from));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantrim
