#include "testing/host_fixtures.h"

#include "dos/host.h"

namespace vantrim::testing {

std::string MessageName(int64_t number) {
  const bool caseSensitive = MakeNativeHost()->NamesAreCaseSensitive();
  return std::to_string(number) + (caseSensitive ? ".msg" : ".MSG");
}

std::string TemporaryMessageName(int index) {
  const bool caseSensitive = MakeNativeHost()->NamesAreCaseSensitive();
  std::string digits = std::to_string(index);
  digits.insert(0, 3 - digits.size(), '0');
  return (caseSensitive ? "vtmsg" : "VTMSG") + digits + (caseSensitive ? ".tmp" : ".TMP");
}

}  // namespace vantrim::testing
