#include "netmail/areafix_requests.h"

namespace vantrim {

void WriteAreaFixRequests(RunContext&) {}

}  // namespace vantrim
