// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of the dates that the program writes, in the log and in the messages: the
// months' three-letter names and numbers in two digits.
#pragma once

#include <string>
#include <string_view>

namespace vantrim {

// The twelve month names as one list text, each after a blank and before a comma (none after
// the last): what the messages' month table is split from.
inline constexpr char kMonthList[] = " Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec";

// "Jan" to "Dec" for the months 1 to 12, taken from kMonthList; "Jan" for any other number.
std::string_view MonthName(int month);

// The last two decimal digits of a number from 0 on, with a leading zero: "05", "94".
std::string TwoDigits(int value);

}  // namespace vantrim
