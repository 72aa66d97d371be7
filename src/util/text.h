// SPDX-License-Identifier: GPL-2.0-or-later
// The in-place text routines. A Text is a counted string of 8-bit bytes that may hold NUL.
// The routines change the caller's bytes in place and never its stored length; the shortening
// ones hand back the new length, and the caller cuts the text to it (CutTo). The rest of the
// family, which the run does not use, is in text_spare.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrim {

using Text = std::string;

// Trim modes: the low bit trims leading blanks, the next one trailing blanks.
inline constexpr int16_t kTrimLeading = 1;
inline constexpr int16_t kTrimTrailing = 2;
inline constexpr int16_t kTrimBoth = 3;

// Character classes of FirstOfClass, one bit each.
inline constexpr int16_t kClassLetter = 1;
inline constexpr int16_t kClassDigit = 2;
inline constexpr int16_t kClassOtherPrintable = 4;
inline constexpr int16_t kClassControl = 8;
inline constexpr int16_t kClassHigh = 16;
inline constexpr int16_t kClassSpace = 32;

// A blank is any byte of value 32 or less.
inline bool IsBlank(unsigned char byte) { return byte <= 32; }

// How a mode, mask or bound is read: the low byte of its integer; the rest is ignored.
inline uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(value & 0xFF); }

void UpperCaseInPlace(Text& text);  // a-z become A-Z, nothing else changes
void LowerCaseInPlace(Text& text);  // A-Z become a-z, nothing else changes

// Removes blanks at the ends that the low byte of `mode` names.
void TrimBlanks(Text& text, const int16_t& mode, std::size_t& newLength);
// Position (from 1) of the first byte whose class bit is in the low byte of `mask`, or 0.
void FirstOfClass(const Text& text, const int16_t& mask, std::size_t& position);

// Keeps the first `length` bytes, as the callers of the shortening routines do.
inline void CutTo(Text& text, std::size_t length) { text.resize(length); }

// TrimBlanks with both ends, then the cut: how the run trims every line, field and value.
inline void TrimBoth(Text& text) {
  std::size_t length = 0;
  TrimBlanks(text, kTrimBoth, length);
  CutTo(text, length);
}
inline Text Trimmed(std::string_view text) {
  Text copy(text);
  TrimBoth(copy);
  return copy;
}
// The same trim as a view into `text`, for a pass that copies nothing it need not.
inline std::string_view TrimmedView(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  std::size_t start = 0;
  while (start < end && IsBlank(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start, end - start);
}

// Byte order as unsigned values; a text that begins another is the smaller.
int CompareBytes(std::string_view a, std::string_view b);

}  // namespace vantrim
