// SPDX-License-Identifier: GPL-2.0-or-later
// The number and address parsers on any text: ParseInteger agrees with ParseWholeNumber inside
// the 16-bit range and faults 6 outside it; ParseNodeAddress faults 5 exactly when there is no
// "/", and otherwise only 6.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "settings/numbers.h"
#include "util/fault.h"

using namespace vantrim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int64_t whole = ParseWholeNumber(text);
  const bool inRange = whole >= INT16_MIN && whole <= INT16_MAX;
  try {
    const int16_t value = ParseInteger(text);
    fuzzing::Check(inRange && value == whole, "ParseInteger is ParseWholeNumber in range");
  } catch (const RunFault& fault) {
    fuzzing::Check(!inRange && fault.number == 6, "fault 6 exactly out of range");
  }
  try {
    (void)ParseNodeAddress(text);
    fuzzing::Check(text.find('/') != std::string_view::npos, "an address has a slash");
  } catch (const RunFault& fault) {
    const bool slash = text.find('/') != std::string_view::npos;
    fuzzing::Check(slash ? fault.number == 6 : fault.number == 5, "address faults 5 or 6");
  }
  return 0;
}
