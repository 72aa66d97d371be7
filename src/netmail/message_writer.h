// Numbering, creating, stamping and filling the stored-message files of the netmail
// directory.
#pragma once

#include <string_view>

#include "util/text.h"

namespace vantrim {

struct RunContext;

// Sets the header template to its start values and fills the month names.
void InitMessageHeader(RunContext& ctx);
// Sets nextMessageNumber to one more than the greatest message number in the netmail
// directory, or to 1.
void ScanMessageNumbers(RunContext& ctx);
// Creates the next numbered message, stamps sender, recipient and date, writes the header.
void BeginMessage(RunContext& ctx, std::string_view recipientName);
// Appends the line and one CR to the open message.
void WriteBodyText(RunContext& ctx, std::string_view line);
// Ends the text (an empty line, the tear line, one NUL) and puts the message in place.
void EndMessage(RunContext& ctx);

}  // namespace vantrim
