// SPDX-License-Identifier: GPL-2.0-or-later
#include "testing/stored_message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vantrim::testing {
namespace {

void PutText(std::string& out, const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width);
  if (field.size() < width) field += '\0';
  field.resize(width, ' ');
  out += field;
}

void PutWord(std::string& out, int16_t value) {
  const uint16_t bits = static_cast<uint16_t>(value);
  out += static_cast<char>(bits & 0xFF);
  out += static_cast<char>(bits >> 8);
}

// Seconds since the epoch of a "DD Mon YY  HH:MM:SS" text read as local time, or -1 when the
// text does not have exactly that form (two digits each, the month's three letters, the blanks
// and colons in their places) or names a day or time that does not exist.
long long LocalSeconds(const std::string& text) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string form = "00 MMM 00  00:00:00";  // 0: a digit; M: a letter of the month
  if (text.size() != form.size()) return -1;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == '0' ? !digit : form[i] != 'M' && text[i] != form[i]) return -1;
  }
  const auto number = [&text](std::size_t at) {
    return (text[at] - '0') * 10 + text[at + 1] - '0';
  };
  struct tm local {};
  local.tm_mon = -1;
  for (int i = 0; i < 12; ++i) {
    if (text.compare(3, 3, kMonths[i]) == 0) local.tm_mon = i;
  }
  local.tm_mday = number(0);
  local.tm_year = 100 + number(7);
  local.tm_hour = number(11);
  local.tm_min = number(14);
  local.tm_sec = number(17);
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mday < 1 || local.tm_hour > 23 || local.tm_min > 59 ||
      local.tm_sec > 59) {
    return -1;
  }
  const struct tm asGiven = local;
  const long long seconds = static_cast<long long>(std::mktime(&local));
  // mktime carries a day beyond the month's end into the next month: 31 Feb is no date.
  if (local.tm_mday != asGiven.tm_mday || local.tm_mon != asGiven.tm_mon) return -1;
  return seconds;
}

}  // namespace

std::string ExpectedMessage::Bytes() const {
  std::string out;
  PutText(out, from, 36);
  PutText(out, to, 36);
  PutText(out, subject, 72);
  PutText(out, dateTime, 20);
  PutWord(out, 0);  // timesRead
  PutWord(out, destNode);
  PutWord(out, origNode);
  PutWord(out, 0);  // cost
  PutWord(out, origNet);
  PutWord(out, destNet);
  out += std::string(8, '\0');
  PutWord(out, 0);  // replyTo
  PutWord(out, attribute);
  PutWord(out, 0);  // nextReply
  for (const std::string& line : lines) out += line + '\r';
  out += "\r --- Vantrim v0.02\r";
  out += '\0';
  return out;
}

void ExpectMessageWrittenNow(const std::string& actual, const ExpectedMessage& expected) {
  ASSERT_GE(actual.size(), 190u);
  const std::string date = actual.substr(144, 19);
  EXPECT_EQ(actual[163], '\0') << "the date field ends with its NUL";
  const long long written = LocalSeconds(date);
  EXPECT_NE(written, -1) << "date field [" << date << "]";
  EXPECT_LE(std::llabs(written - static_cast<long long>(std::time(nullptr))), 120)
      << "date field [" << date << "] is not the time of the run";
  ExpectedMessage withDate = expected;
  withDate.dateTime = date;
  EXPECT_EQ(actual, withDate.Bytes());
}

}  // namespace vantrim::testing
