// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for stored messages: the bytes a message should have, and a comparison that
// allows for the date and time at which it was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrim::testing {

struct ExpectedMessage {
  std::string from = "Vantrim";
  std::string to;
  std::string subject;
  std::string dateTime = "01 Jan 00  00:00:00";  // 19 bytes
  int16_t destNode = 0;
  int16_t origNode = 0;
  int16_t origNet = 0;
  int16_t destNet = 0;
  int16_t attribute = 0;
  std::vector<std::string> lines;  // the body lines, without their CR

  // Header, lines each with CR, an empty line, the tear line and the closing NUL.
  std::string Bytes() const;
};

// Checks that `actual` is `expected` but for its date field, which must have the form
// "DD Mon YY  HH:MM:SS" and NUL and lie within two minutes of the local time now.
void ExpectMessageWrittenNow(const std::string& actual, const ExpectedMessage& expected);

}  // namespace vantrim::testing
