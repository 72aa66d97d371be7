// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/date_text.h"

namespace vantrim {

std::string_view MonthName(int month) {
  if (month < 1 || month > 12) month = 1;
  // Each name takes five places of the list: a blank, three letters, a comma.
  return std::string_view(kMonthList).substr(static_cast<std::size_t>(month - 1) * 5 + 1, 3);
}

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

}  // namespace vantrim
