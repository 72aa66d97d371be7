// Numbering, creating, stamping and filling the stored-message files of the netmail
// directory. A message is written under a temporary name and gets its number only once it is
// complete and on disk, so a tosser that scans the directory meanwhile never sees part of one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos/host.h"
#include "util/text.h"

namespace vantrim {

struct NetmailContext;

// The message between BeginMessage and EndMessage.
struct OpenMessage {
  bool open = false;
  int16_t handle = 0;  // 0 once the message has failed (or before it was created)
  int64_t number = 0;  // the number it is meant to get
  Text temporaryName;  // DOS name it is written under
};

// Sets the header template to its start values and fills the month names.
void InitMessageHeader(NetmailContext& ctx);
// Sets nextMessageNumber to one more than the greatest message number in the netmail
// directory, or to 1. Names of either case count; hidden files do not.
void ScanMessageNumbers(NetmailContext& ctx);
// Takes the next number, stamps sender, recipient and date, and writes the header to a new
// temporary file in the netmail directory.
void BeginMessage(NetmailContext& ctx, std::string_view recipientName);
// Appends the line and one CR to the open message.
void WriteBodyText(NetmailContext& ctx, std::string_view line);
// Ends the text (an empty line, the tear line, one NUL), brings it onto the disk and gives it
// its number, the next free one if that is taken by now. A message that cannot be created or
// written whole is removed and named on the console, and the run is marked failed.
void EndMessage(NetmailContext& ctx);

// "DD Mon YY  HH:MM:SS" for the moment, its seconds rounded to the nearest (with the carry
// into minutes, hours and the date).
Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames);
// The DOS name of message `number` in `netmailDir`: "N.msg" where the host tells names apart
// by case (the tossers there look for lower case), else "N.MSG".
Text MessageFileName(std::string_view netmailDir, int64_t number, bool namesAreCaseSensitive);

}  // namespace vantrim
