// The report to the sysop that lists every area the run removed.
#pragma once

namespace vantrim {

struct RunContext;

void WriteDeletionReport(RunContext& ctx);

}  // namespace vantrim
