// SPDX-License-Identifier: GPL-2.0-or-later
// FNV-1a, the 64-bit hash the program takes where a short, fixed fingerprint of some bytes
// serves: it is cheap, byte by byte, and the same on every host and in every run.
#pragma once

#include <cstdint>

namespace vantrim {

class Fnv1a {
 public:
  void Add(unsigned char byte) { hash_ = (hash_ ^ byte) * kPrime; }
  // The eight bytes of `value`, the lowest first.
  void AddLittleEndian(uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) Add(static_cast<unsigned char>(value >> shift));
  }
  uint64_t value() const { return hash_; }

 private:
  static constexpr uint64_t kOffsetBasis = 14695981039346656037ULL;
  static constexpr uint64_t kPrime = 1099511628211ULL;
  uint64_t hash_ = kOffsetBasis;
};

}  // namespace vantrim
