#include "netmail/message_writer.h"

namespace vantrim {

void InitMessageHeader(RunContext&) {}
void ScanMessageNumbers(RunContext&) {}
void BeginMessage(RunContext&, std::string_view) {}
void WriteBodyText(RunContext&, std::string_view) {}
void EndMessage(RunContext&) {}

}  // namespace vantrim
