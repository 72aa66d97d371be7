// SPDX-License-Identifier: GPL-2.0-or-later
// A table of fixed capacity whose entries stand at positions 1..count; slot 0 is never used.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "util/fault.h"

namespace vantrim {

template <typename Entry, int Capacity>
class FixedTable {
 public:
  static constexpr int kCapacity = Capacity;

  int16_t count() const { return count_; }
  void Clear() { count_ = 0; }
  bool IsFull() const { return count_ >= Capacity; }

  // Fault 9 for a position beyond the capacity (or below 0).
  Entry& at(int position) {
    if (position < 0 || position > Capacity) RaiseTableFull(Capacity);
    return slots_[position];
  }
  const Entry& at(int position) const {
    if (position < 0 || position > Capacity) RaiseTableFull(Capacity);
    return slots_[position];
  }

  // Stores at count + 1 and then raises count: a full table faults and keeps its count.
  void Append(Entry entry) {
    at(count_ + 1) = std::move(entry);
    ++count_;
  }

 private:
  std::array<Entry, Capacity + 1> slots_{};
  int16_t count_ = 0;
};

}  // namespace vantrim
