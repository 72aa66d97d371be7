// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/run_log.h"

#include <gtest/gtest.h>

namespace vantrim {
namespace {

TEST(RunLogTest, DateNamesTheWeekdayOfTheDay) {
  const struct {
    LocalDateTime moment;
    const char* shown;
  } cases[] = {
      {{2026, 12, 25}, "Fri 25 Dec 2026"}, {{1980, 1, 1}, "Tue 01 Jan 1980"},
      {{2000, 2, 29}, "Tue 29 Feb 2000"},  // a leap day of a century year
      {{2100, 3, 1}, "Mon 01 Mar 2100"},   // after a century year that is no leap year
      {{2024, 12, 31}, "Tue 31 Dec 2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogDate(c.moment), c.shown);
}

}  // namespace
}  // namespace vantrim
