#include "settings/numbers.h"

namespace vantrim {

int64_t ParseWholeNumber(std::string_view) { return 0; }
int16_t ParseInteger(std::string_view) { return 0; }
NodeAddress ParseNodeAddress(std::string_view) { return {}; }

}  // namespace vantrim
