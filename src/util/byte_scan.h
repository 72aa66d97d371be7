// SPDX-License-Identifier: GPL-2.0-or-later
// Searches for the blanks that end the fields of a line, eight bytes a step: the fields of an
// areas line are short, so that a call of memchr for each would cost more than its search, and
// every line of a large file is searched several times.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vantrim {
namespace byte_scan {

// The high bit of each byte of `word` that is zero: the lowest bit set marks the first zero
// byte (those above it may be false alarms, from the borrow).
constexpr uint64_t ZeroBytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  return (word - kOnes) & ~word & (kOnes << 7);
}

constexpr uint64_t Repeated(char c) {
  return 0x0101010101010101ULL * static_cast<unsigned char>(c);
}

// The first position from `from` on where `found(word)` marks a byte (as ZeroBytes does), or
// where `isWanted` holds for the byte itself past the last whole step; npos for none.
template <typename Marks, typename IsWanted>
std::size_t FirstWhere(std::string_view text, std::size_t from, Marks marks, IsWanted isWanted) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      const uint64_t found = marks(word);
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; i < text.size(); ++i) {
    if (isWanted(text[i])) return i;
  }
  return std::string_view::npos;
}

}  // namespace byte_scan

// The first space or TAB in `text` from `from` on, npos for none.
inline std::size_t FirstBlankIn(std::string_view text, std::size_t from = 0) {
  using byte_scan::Repeated;
  using byte_scan::ZeroBytes;
  return byte_scan::FirstWhere(
      text, from,
      [](uint64_t word) {
        return ZeroBytes(word ^ Repeated(' ')) | ZeroBytes(word ^ Repeated('\t'));
      },
      [](char c) { return c == ' ' || c == '\t'; });
}

// The first space (not a TAB) in `text` from `from` on, npos for none.
inline std::size_t FirstSpaceIn(std::string_view text, std::size_t from = 0) {
  using byte_scan::Repeated;
  using byte_scan::ZeroBytes;
  return byte_scan::FirstWhere(
      text, from, [](uint64_t word) { return ZeroBytes(word ^ Repeated(' ')); },
      [](char c) { return c == ' '; });
}

}  // namespace vantrim
