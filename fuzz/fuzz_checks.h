// SPDX-License-Identifier: GPL-2.0-or-later
// What every fuzz target checks beyond the absence of crashes: a fault that ends a run is one
// of the program's numbered faults, and a broken property stops the fuzzer with a message.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vantrim::fuzzing {

inline bool IsNumberedFault(int number) {
  for (int known : {5, 6, 7, 9, 14, 53, 57, 58, 61, 62, 67, 70, 71, 72, 74, 75, 76}) {
    if (number == known) return true;
  }
  return false;
}

// Stops the fuzzer when `holds` is false, naming the property.
inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace vantrim::fuzzing
