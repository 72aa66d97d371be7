#include "settings/control_file.h"

namespace vantrim {

// Not built yet.
bool ReadControlFile(RunContext&) { return true; }

}  // namespace vantrim
