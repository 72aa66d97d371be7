// SPDX-License-Identifier: GPL-2.0-or-later
// What goes into a stored message: the header stamped with sender, recipient and date, the
// text lines, the empty line, the tear line and the final NUL. A message is composed in the
// run's plan (ctx.composedMessages), with the console lines that describe it where the plan is
// described (a dry run), and written to its file once the plan is carried out. Where and under
// which name the bytes go is the store's (message_store.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos/host.h"
#include "netmail/composed_message.h"
#include "util/text.h"

namespace vantrim {

struct NetmailContext;

// Sets the header template to its start values and fills the month names.
void InitMessageHeader(NetmailContext& ctx);
// Takes the next number, stamps sender, recipient and date, and begins a message of the plan
// (ctx.composedMessages) with that header, going to `zone` (0 when unknown; the header has no
// zone field), its subject a password when `subjectIsPassword`; the run's effects are handed
// its description.
void BeginMessage(NetmailContext& ctx, std::string_view recipientName, int16_t zone = 0,
                  bool subjectIsPassword = false);
// Appends the line to the open message's text.
void WriteBodyText(NetmailContext& ctx, std::string_view line);
// Ends the open message.
void EndMessage(NetmailContext& ctx);

// Writes each composed message to a new file of the netmail directory under its temporary
// name: the header, each line with one CR, an empty line, the tear line and one NUL, brought
// onto the disk and added to the run's written messages. A message that cannot be created or
// written whole is removed and named on the console, and the run is marked failed; the others
// are written all the same. Each is written once: the list is empty afterwards. Whether every
// one of them was written.
bool WriteComposedMessages(NetmailContext& ctx);

// "DD Mon YY  HH:MM:SS" for the moment, its seconds rounded to the nearest (with the carry
// into minutes, hours and the date).
Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames);

// The line that describes `message` where the plan is only described: its name, recipient,
// address and subject; a password stays "(password)".
Text DescribeMessage(NetmailContext& ctx, const ComposedMessage& message);

}  // namespace vantrim
