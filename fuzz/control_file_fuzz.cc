// SPDX-License-Identifier: GPL-2.0-or-later
// The control-file reader on any bytes: it fills at most the password table's capacity, and
// when it stops, it stops with fault 5, 6 or 9.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "settings/control_file.h"
#include "settings/control_settings.h"
#include "util/fault.h"

using namespace vantrim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  ControlSettings settings;
  PasswordTable passwords;
  try {
    ReadControlLines(content, settings, passwords);
  } catch (const RunFault& fault) {
    fuzzing::Check(fault.number == 5 || fault.number == 6 || fault.number == 9,
                   "control file faults are 5, 6 or 9");
  }
  fuzzing::Check(passwords.count() >= 0 && passwords.count() <= kPasswordCapacity,
                 "password count within capacity");
  for (int i = 1; i <= passwords.count(); ++i) {
    fuzzing::Check(!passwords.at(i).password.empty(), "every password has a text");
  }
  return 0;
}
