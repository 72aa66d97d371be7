#include "settings/forward_queue.h"

namespace vantrim {

void ReadForwardQueue(RunContext&) {}

}  // namespace vantrim
