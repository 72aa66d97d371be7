// SPDX-License-Identifier: GPL-2.0-or-later
// Reading numbers and node addresses, as tables of texts and what they give.
#include "settings/numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "util/fault.h"

namespace vantrim {
namespace {

using std::string_literals::operator""s;

// The fault number that `parse` raises, or 0.
template <typename Parse>
int FaultOf(Parse parse) {
  // The parser comes in as a callable so that it runs inside this try; if its result were passed
  // instead, the fault would be raised before the function was entered.
  try {
    parse();
  } catch (const RunFault& fault) {
    return fault.number;
  }
  return 0;
}

TEST(ParseIntegerTest, ReadsDecimalNumbersAsWritten) {
  struct Case {
    // A std::string, so that a text can hold a NUL. That row is written in two pieces because
    // "\07" would be one octal escape.
    std::string text;
    int16_t value;
  };
  // "1 . 5 E 1" gives the digits 15, one fraction digit and exponent 1, hence scale 0 and the
  // value 15. "+-5" gives 0 because one sign is taken and the "-" left over is no digit.
  // "12345678901234567890E-16" has 20 digits and scale -16, so 1234 stands before the point; the
  // next digit is 5 with nonzero digits after it, which rounds up to 1235.
  const Case cases[] = {
      {"250", 250},
      {"+17", 17},
      {"-17", -17},
      {"0042", 42},
      {" \t\r\n42", 42},
      {"5 7", 57},
      {"- 1\t2\r\n3", -123},
      {"1 . 5 E 1", 15},
      {"12abc", 12},
      {"12/34", 12},
      {"1.2.9", 1},  // a second point ends the number
      {"5-3", 5},
      {"+-5", 0},
      {"", 0},
      {"abc", 0},
      {"+", 0},
      {".", 0},
      {"\x01"
       "5",
       0},  // only space, TAB, CR and LF are skipped
      {"5\0"
       "7"s,
       5},
      {"&H10", 0},  // no radix prefixes: "&" cannot begin a number
      {"&O17", 0},
      // exponents
      {"1E2", 100},
      {"1e2", 100},
      {"1D2", 100},
      {"1d+2", 100},
      {"15E-1", 2},
      {"25e-1", 2},
      {"35D-1", 4},
      {".5E1", 5},
      {"5E", 5},
      {"5E+", 5},
      {"5EX", 5},
      {"0E99999999999999", 0},
      {"1E-99999999999999", 0},
      {"12345678901234567890E-16", 1235},
  };
  for (const Case& c : cases) {
    // The brackets make leading blanks and an empty text visible in a failure message.
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(ParseInteger(c.text), c.value);
  }
}

TEST(ParseIntegerTest, RoundsHalfToEvenExactly) {
  struct Case {
    const char* text;
    int16_t value;
  };
  // A tie needs a 5 followed by nothing but zeros: "2.500000" is one and goes to the even 2, while
  // "2.50000001" goes up to 3. The last two rows need the decimal digits themselves: as doubles
  // they would become 7.5 and 6.5 and round to 8 and 6. "0.05" has its first significant digit
  // beyond the first decimal place, so that 5 must not count as a half.
  const Case cases[] = {
      {"2.5", 2},
      {"3.5", 4},
      {"5.1", 5},
      {"0.5", 0},
      {"1.5", 2},
      {"-0.5", 0},
      {"-1.5", -2},
      {"-2.5", -2},
      {"2.4999", 2},
      {"2.50000001", 3},
      {"2.500000", 2},
      {"0.05", 0},
      {"0.9", 1},
      {"-0.9", -1},
      {"7.49999999999999999999", 7},
      {"6.50000000000000000001", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInteger(c.text), c.value);
  }
}

TEST(ParseIntegerTest, FaultsOutsideTheSixteenBitRangeOnceRounded) {
  struct Case {
    const char* text;
    int16_t value;
    int fault;
  };
  // The range is checked after rounding, so the two ends differ: "32767.5" ties to the even 32768
  // and faults, while "-32768.5" ties to -32768 and fits.
  const Case cases[] = {
      {"32767", 32767, 0},     {"32767.4999", 32767, 0}, {"32767.5", 0, 6},
      {"32768", 0, 6},         {"3.27675E4", 0, 6},      {"-32768", -32768, 0},
      {"-32768.5", -32768, 0}, {"-32768.50001", 0, 6},   {"-32769", 0, 6},
      {"1E5", 0, 6},           {"-1E99999999999", 0, 6}, {"99999999999999999999999", 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int16_t value = 0;
    EXPECT_EQ(FaultOf([&] { value = ParseInteger(c.text); }), c.fault);
    // After a fault nothing was assigned to value, so it is compared just for the rows that expect
    // none.
    if (c.fault == 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ParseWholeNumberTest, KeepsLargeValuesExactAndSaturates) {
  constexpr int64_t kBound = int64_t{1} << 62;
  struct Case {
    const char* text;
    int64_t value;
  };
  // "4611686018427387903.5" has an odd whole part, so the tie goes up and lands on the bound; with
  // ...902.5 the whole part is even and stays. "9223372036854775807" has 19 digits and passes the
  // length check, but the loop stops at the bound before its last multiplication could overflow.
  const Case cases[] = {
      {"40000", 40000},
      {"123456789012345678", 123456789012345678},
      {"4611686018427387903", kBound - 1},
      {"4611686018427387902.5", kBound - 2},
      {"4611686018427387903.5", kBound},
      {"4611686018427387904", kBound},
      {"9223372036854775807", kBound},
      {"99999999999999999999999999", kBound},
      {"-99999999999999999999999999", -kBound},
      {"1E30", kBound},
      {"-1D30", -kBound},
      {"1.5E18", 1500000000000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWholeNumber(c.text), c.value);
  }
}

TEST(ParseNodeAddressTest, ReadsNetAndNode) {
  struct Case {
    const char* text;
    int16_t net;
    int16_t node;
  };
  // "1:2:250/5" shows that the net begins after the last colon. In "250/5/7" the node text is
  // "5/7", and number reading stops at the second slash.
  const Case cases[] = {
      {"250/5", 250, 5},
      {" 250/5", 250, 5},
      {"250 / 5", 250, 5},
      {"250/5 7", 250, 57},
      {"/5", 0, 5},
      {"250/", 250, 0},
      {"/", 0, 0},
      {"1:250/5", 250, 5},
      {"2:250/5.5", 250, 5},
      {"250/5.1", 250, 5},
      {"250/5@fidonet", 250, 5},
      {"2:250/5.3@fidonet", 250, 5},
      {"1:2:250/5", 250, 5},
      {"250/5/7", 250, 5},
      {"-1/-2", -1, -2},
      {"250.5/5", 250, 5},  // a net written with a fraction is still rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NodeAddress address = ParseNodeAddress(c.text);
    EXPECT_EQ(address.net, c.net);
    EXPECT_EQ(address.node, c.node);
  }
}

TEST(ParseNodeAddressTest, FaultsWithoutSlashOrOutOfRange) {
  struct Case {
    const char* text;
    int fault;
  };
  // The slash is looked for before any number is read, so a text without one gives 5. In
  // "1:40000/5" the zone is skipped and the net overflows, giving 6.
  const Case cases[] = {
      {"250", 5},     {"", 5},          {"1:250", 5},     {"250\\5", 5},
      {"40000/5", 6}, {"250/40000", 6}, {"1:40000/5", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FaultOf([&] { ParseNodeAddress(c.text); }), c.fault);
  }
}

TEST(NodeAddressTest, RecognisesNodeAddressesAndTheirZones) {
  for (const char* good : {"250/5", "2:250/5", "2:250/5.1", "2:250/5@fidonet", "250/5.0", "0/0",
                           "32767/32767", "1:250/5.3@fido.net"}) {
    EXPECT_TRUE(IsNodeAddress(good)) << good;
  }
  // Stricter than ParseNodeAddress, which reads "/5", "250/" and "-1/5": here every part needs
  // digits of its own, with no sign or blank. In "250/5\t250/6" a valid address comes first, but
  // the whole text has to match.
  for (const char* bad : {"250/5\t250/6", "250", "/5", "250/", "250/5x", "2:/5", "250/5.", "250/5@",
                          "32768/1", "1/40000", "250 /5", "-1/5", "+250/5", ""}) {
    EXPECT_FALSE(IsNodeAddress(bad)) << bad;
  }
  struct Case {
    const char* text;
    int16_t zone;
  };
  // "3:250/5x" has a readable zone, but the address as a whole is rejected, so the zone is 0.
  for (const Case& c : {Case{"3:250/5", 3}, Case{"3:250/5.1@fidonet", 3}, Case{"250/5", 0},
                        Case{"3:250/5x", 0}, Case{"3: 250/5", 0}, Case{"x:250/5", 0}}) {
    EXPECT_EQ(AddressZone(c.text), c.zone) << c.text;
  }
}

}  // namespace
}  // namespace vantrim
