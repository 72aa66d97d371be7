// SPDX-License-Identifier: GPL-2.0-or-later
// The forward-queue reader on any bytes: records split and tags collected; every tag is one
// non-empty word, and the reader stops only with fault 5 or 9.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "settings/control_settings.h"
#include "settings/forward_queue.h"
#include "util/fault.h"

using namespace vantrim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  for (const Text& record : SplitForwardQueueRecords(content)) {
    fuzzing::Check(record.find('\0') == Text::npos, "no NUL in a record");
  }
  ForwardQueueList list;
  try {
    CollectForwardQueueTags(content, list);
  } catch (const RunFault& fault) {
    fuzzing::Check(fault.number == 5 || fault.number == 9, "forward queue faults are 5 or 9");
  }
  fuzzing::Check(list.count() >= 0 && list.count() <= kForwardQueueCapacity,
                 "tag count within capacity");
  for (int i = 1; i <= list.count(); ++i) {
    const Text& tag = list.at(i);
    fuzzing::Check(!tag.empty() && tag.find(' ') == Text::npos, "a tag is one word");
  }
  return 0;
}
