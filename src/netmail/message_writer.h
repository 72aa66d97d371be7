// Numbering, creating, stamping and filling the stored-message files of the netmail
// directory. A message is written under a temporary name and gets its number only once it is
// complete and on disk, so a tosser that scans the directory meanwhile never sees part of one.
// The run numbers its messages only after its new areas file is in place: until then they can
// still go (a run that cannot finish takes its netmail back, and the next one writes it anew),
// and from then on they are owed, so a run stopped in between has them numbered by the next.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos/host.h"
#include "util/text.h"

namespace vantrim {

struct NetmailContext;

// A complete message under its temporary name, waiting for PutMessagesInPlace.
struct WrittenMessage {
  Text temporaryName;
  int64_t number = 0;  // the number it is meant to get
};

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
// Ends the text (an empty line, the tear line, one NUL), brings it onto the disk and adds it to
// the run's written messages. A message that cannot be created or written whole is removed and
// named on the console, and the run is marked failed and its netmail incomplete.
void EndMessage(NetmailContext& ctx);
// Gives each written message its number, the next free one if that is taken by now. One that
// cannot be numbered stays under its temporary name for the next run, and the run is failed.
void PutMessagesInPlace(NetmailContext& ctx);
// Removes every written message that has no number yet.
void DiscardWrittenMessages(NetmailContext& ctx);
// The temporary message files that a stopped run left in the netmail directory. With
// `owed`, each complete one gets its number (its run had put its areas file in place);
// every other one goes. Runs under the run lock, so none of them is being written.
void ReclaimTemporaryMessages(NetmailContext& ctx, bool owed);

// "DD Mon YY  HH:MM:SS" for the moment, its seconds rounded to the nearest (with the carry
// into minutes, hours and the date).
Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames);
// The DOS name of message `number` in `netmailDir`: "N.msg" where the host tells names apart
// by case (the tossers there look for lower case), else "N.MSG".
Text MessageFileName(std::string_view netmailDir, int64_t number, bool namesAreCaseSensitive);

}  // namespace vantrim
