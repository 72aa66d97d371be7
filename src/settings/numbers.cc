// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/numbers.h"

#include <cstddef>
#include <string>

#include "util/console.h"
#include "util/fault.h"
#include "util/text.h"

namespace vantrim {
namespace {

constexpr int64_t kWholeNumberBound = int64_t{1} << 62;
// Beyond this an exponent can only give 0 or the bound; capping it keeps the sums in range.
constexpr int64_t kExponentCap = 1'000'000'000;

bool IsNumberBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as read: its value is (negative ? -1 : 1) * digits * 10^scale.
struct DecimalNumber {
  bool negative = false;
  std::string digits;  // the significant digits, leading zeros removed
  int64_t scale = 0;
};

// Walks the text as the number reader does, skipping blanks between any two characters.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  // The next byte that is not a blank, without taking it; 0 at the end of the text.
  char Peek() {
    while (position_ < text_.size() && IsNumberBlank(text_[position_])) ++position_;
    return position_ < text_.size() ? text_[position_] : '\0';
  }
  void Take() { ++position_; }
  bool TakeIf(char wanted) {
    if (Peek() != wanted) return false;
    Take();
    return true;
  }
  bool TakeSign() {  // true for "-"; "+" and no sign give false
    if (TakeIf('-')) return true;
    TakeIf('+');
    return false;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The exponent after "E" or "D": an optional sign and digits, none giving 0.
int64_t ScanExponent(NumberScanner& scanner) {
  const bool negative = scanner.TakeSign();
  int64_t exponent = 0;
  while (IsDigit(scanner.Peek())) {
    if (exponent < kExponentCap) exponent = exponent * 10 + (scanner.Peek() - '0');
    scanner.Take();
  }
  return negative ? -exponent : exponent;
}

DecimalNumber ScanDecimalNumber(std::string_view text) {
  NumberScanner scanner(text);
  DecimalNumber number;
  number.negative = scanner.TakeSign();
  bool seenPoint = false;
  int64_t fractionDigits = 0;
  for (;;) {
    const char c = scanner.Peek();
    if (IsDigit(c)) {
      if (!number.digits.empty() || c != '0') number.digits += c;
      if (seenPoint && fractionDigits < kExponentCap) ++fractionDigits;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    scanner.Take();
  }
  int64_t exponent = 0;
  const char marker = scanner.Peek();
  if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
    scanner.Take();
    exponent = ScanExponent(scanner);
  }
  number.scale = exponent - fractionDigits;
  return number;
}

// The magnitude rounded to the nearest whole number, halves to even, held at the bound.
int64_t RoundedMagnitude(const DecimalNumber& number) {
  const int64_t count = static_cast<int64_t>(number.digits.size());
  if (count == 0) return 0;
  const int64_t wholeDigits = count + number.scale;  // digits before the decimal point
  if (wholeDigits > 19) return kWholeNumberBound;
  int64_t whole = 0;
  for (int64_t i = 0; i < wholeDigits; ++i) {
    const int digit = i < count ? number.digits[static_cast<std::size_t>(i)] - '0' : 0;
    if (whole > kWholeNumberBound / 10) return kWholeNumberBound;
    whole = whole * 10 + digit;
    if (whole >= kWholeNumberBound) return kWholeNumberBound;
  }
  // The fraction's first digit decides, and the digits after it break a tie.
  if (wholeDigits < 0 || wholeDigits >= count) return whole;
  const std::size_t first = static_cast<std::size_t>(wholeDigits);
  const char leading = number.digits[first];
  bool roundUp = leading > '5';
  if (leading == '5') {
    const bool exactHalf = number.digits.find_first_not_of('0', first + 1) == std::string::npos;
    roundUp = !exactHalf || whole % 2 != 0;
  }
  return roundUp ? whole + 1 : whole;
}

// A run of digits at `position` whose value is at most 32767; moves past it.
bool ReadAddressNumber(std::string_view text, std::size_t& position) {
  const std::size_t start = position;
  long value = 0;
  while (position < text.size() && IsDigit(text[position])) {
    value = value * 10 + (text[position] - '0');
    if (value > 32767) return false;
    ++position;
  }
  return position > start;
}

}  // namespace

int64_t ParseWholeNumber(std::string_view text) {
  const DecimalNumber number = ScanDecimalNumber(text);
  const int64_t magnitude = RoundedMagnitude(number);
  return number.negative ? -magnitude : magnitude;
}

int16_t ParseInteger(std::string_view text) {
  const int64_t value = ParseWholeNumber(text);
  if (value < INT16_MIN || value > INT16_MAX) {
    RaiseFault(kFaultOverflow, {.what = "the number " + EscapeControlBytes(Trimmed(text)) +
                                        " lies outside -32768..32767",
                                .remedy = "correct the number"});
  }
  return static_cast<int16_t>(value);
}

NodeAddress ParseNodeAddress(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    RaiseFault(kFaultBadArgument,
               {.what = "the address " + EscapeControlBytes(Trimmed(text)) + " has no \"/\"",
                .remedy = "write it as net/node (zone:net/node.point where there is more)"});
  }
  std::string_view netText = text.substr(0, slash);
  const std::size_t zoneEnd = netText.rfind(':');
  if (zoneEnd != std::string_view::npos) netText.remove_prefix(zoneEnd + 1);
  std::string_view nodeText = text.substr(slash + 1);
  nodeText = nodeText.substr(0, nodeText.find_first_of(".@"));
  NodeAddress address;
  address.net = ParseInteger(netText);
  address.node = ParseInteger(nodeText);
  return address;
}

bool IsNodeAddress(std::string_view node) {
  std::size_t position = 0;
  if (!ReadAddressNumber(node, position)) return false;
  if (position < node.size() && node[position] == ':') {
    ++position;
    if (!ReadAddressNumber(node, position)) return false;
  }
  if (position >= node.size() || node[position] != '/') return false;
  ++position;
  if (!ReadAddressNumber(node, position)) return false;
  if (position < node.size() && node[position] == '.') {
    ++position;
    if (!ReadAddressNumber(node, position)) return false;
  }
  if (position < node.size() && node[position] == '@') {
    ++position;
    if (position == node.size()) return false;
    for (; position < node.size(); ++position) {
      const unsigned char c = static_cast<unsigned char>(node[position]);
      if (IsBlank(c) || c == '@' || c == ':' || c == '/') return false;
    }
  }
  return position == node.size();
}

int16_t AddressZone(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || !IsNodeAddress(text)) return 0;
  return ParseInteger(text.substr(0, colon));
}

}  // namespace vantrim
