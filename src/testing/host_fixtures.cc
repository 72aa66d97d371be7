// SPDX-License-Identifier: GPL-2.0-or-later
#include "testing/host_fixtures.h"

#include "dos/host.h"

namespace vantrim::testing {

// Joins the number to an extension whose letter case follows what the native host reports about
// names.
std::string MessageName(int64_t number) {
  const bool caseSensitive = MakeNativeHost()->NamesAreCaseSensitive();
  return std::to_string(number) + (caseSensitive ? ".msg" : ".MSG");
}

}  // namespace vantrim::testing
