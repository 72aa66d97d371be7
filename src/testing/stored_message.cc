#include "testing/stored_message.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// Seconds since the epoch of a "DD Mon YY  HH:MM:SS" text read as local time, or -1.
long long LocalSeconds(const std::string& text) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {};
  if (text.size() != 19 || std::sscanf(text.c_str(), "%2d %3s %2d  %2d:%2d:%2d", &day, month,
                                       &year, &hour, &minute, &second) != 6) {
    return -1;
  }
  struct tm local {};
  local.tm_mon = -1;
  for (int i = 0; i < 12; ++i) {
    if (std::string(month) == kMonths[i]) local.tm_mon = i;
  }
  if (local.tm_mon < 0 || hour > 23 || minute > 59 || second > 59) return -1;
  local.tm_mday = day;
  local.tm_year = 100 + year;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local));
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
