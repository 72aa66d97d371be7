// SPDX-License-Identifier: GPL-2.0-or-later
// What goes into a stored message: the header stamped with sender, recipient and date, the
// text lines, the empty line, the tear line and the final NUL; and, in a dry run, the console
// lines that describe the message a run would write. Where and under which name the bytes go
// is the store's (message_store.h).
#pragma once

#include <array>
#include <string_view>

#include "dos/host.h"
#include "util/text.h"

namespace vantrim {

struct NetmailContext;

// Sets the header template to its start values and fills the month names.
void InitMessageHeader(NetmailContext& ctx);
// Takes the next number, stamps sender, recipient and date, and hands the message to the
// run's message output (ctx.messageOutput), which writes the header to a new temporary file
// in the netmail directory or, in a dry run, describes the message.
void BeginMessage(NetmailContext& ctx, std::string_view recipientName);
// Appends the line and one CR to the open message.
void WriteBodyText(NetmailContext& ctx, std::string_view line);
// Ends the text (an empty line, the tear line, one NUL), brings it onto the disk and adds it to
// the run's written messages. A message that cannot be created or written whole is removed and
// named on the console, and the run is marked failed and its netmail incomplete.
void EndMessage(NetmailContext& ctx);

// "DD Mon YY  HH:MM:SS" for the moment, its seconds rounded to the nearest (with the carry
// into minutes, hours and the date).
Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames);

// What a dry run shows in place of the open message that a run would create: its name,
// recipient, address and subject; a password stays "(password)". The name joins the run's
// messages named.
void DescribeMessage(NetmailContext& ctx);

}  // namespace vantrim
