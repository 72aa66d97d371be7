// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/text.h"

#include <algorithm>

namespace vantrim {
namespace {

// Changes case, trims, classifies and compares byte strings by ASCII values alone, so no locale
// has a say and bytes from 128 up keep their case. Each byte falls into exactly one class bit,
// which FirstOfClass tests against the caller's mask. The routines share no state.
int16_t ClassOf(uint8_t byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) return kClassLetter;
  if (byte >= '0' && byte <= '9') return kClassDigit;
  if (byte == ' ') return kClassSpace;
  if (byte < 32 || byte == 127) return kClassControl;
  if (byte >= 128) return kClassHigh;
  return kClassOtherPrintable;
}

}  // namespace

void UpperCaseInPlace(Text& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

void LowerCaseInPlace(Text& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

void TrimBlanks(Text& text, const int16_t& mode, std::size_t& newLength) {
  const uint8_t bits = LowByte(mode);
  const bool leading = (bits & kTrimLeading) != 0;
  const bool trailing = (bits & kTrimTrailing) != 0;
  std::size_t end = text.size();
  if (end == 0 || (!leading && !trailing)) {
    newLength = end;
    return;
  }
  // Trailing blanks go first, so a text of blanks alone ends here with length 0. With both ends
  // trimmed, "  ab " gives end 4 and start 2; the bytes become "abab " and newLength 2.
  if (trailing) {
    while (end > 0 && IsBlank(static_cast<uint8_t>(text[end - 1]))) --end;
    if (end == 0) {
      newLength = 0;
      return;
    }
  }
  std::size_t start = 0;
  if (leading) {
    while (start < end && IsBlank(static_cast<uint8_t>(text[start]))) ++start;
    // Copying forward is right for this overlap, since the target lies before the source.
    if (start > 0) std::copy(text.begin() + start, text.begin() + end, text.begin());
  }
  newLength = end - start;
}

void FirstOfClass(const Text& text, const int16_t& mask, std::size_t& position) {
  const int16_t bits = LowByte(mask);
  position = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((ClassOf(static_cast<uint8_t>(text[i])) & bits) != 0) {
      position = i + 1;
      return;
    }
  }
}

int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Where char is signed, bytes from 128 up would otherwise sort before the ASCII ones.
    const uint8_t x = static_cast<uint8_t>(a[i]);
    const uint8_t y = static_cast<uint8_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace vantrim
