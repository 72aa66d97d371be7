#include "netmail/deletion_report.h"

namespace vantrim {

void WriteDeletionReport(RunContext&) {}

}  // namespace vantrim
