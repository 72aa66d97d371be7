// SPDX-License-Identifier: GPL-2.0-or-later
// MessageOutput: where a composed message goes. The writer composes each message the same way
// and hands its parts here: `WritingMessageOutput()` (the default) writes them to a new file
// of the netmail directory, and the dry run's describing output (run/dry_run_effects.h) tells
// on the console the message that would be written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrim {

struct NetmailContext;

class MessageOutput {
 public:
  virtual ~MessageOutput() = default;
  // The open message begins: its number taken, its header stamped (ctx.messageHeader).
  virtual void Begin(NetmailContext& ctx) const = 0;
  // One line of its text.
  virtual void Line(NetmailContext& ctx, std::string_view line) const = 0;
  // Its text is complete.
  virtual void End(NetmailContext& ctx) const = 0;

  // A complete message that a stopped run left under its temporary name `name` is owed: it
  // takes the number `number` with this run's messages (PutMessagesInPlace).
  virtual void Owed(NetmailContext& ctx, std::string_view name, int64_t number) const = 0;
};

// The output that writes each message to its file: the header, each line with a CR, the empty
// line, the tear line and one NUL, brought onto the disk (message_store.h).
const MessageOutput& WritingMessageOutput();

}  // namespace vantrim
