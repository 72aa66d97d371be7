// SPDX-License-Identifier: GPL-2.0-or-later
// OwedMessages: what becomes of a complete message that a stopped run left under its temporary
// name, once the areas file it was written with is found in place. `NumberingOwedMessages()`
// (the default) queues it for its number; the dry run's (run/dry_run_effects.h) tells the
// number it would take.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrim {

struct NetmailContext;

class OwedMessages {
 public:
  virtual ~OwedMessages() = default;
  // The message under the temporary name `name` takes the number `number` with this run's
  // messages (PutMessagesInPlace).
  virtual void Owed(NetmailContext& ctx, std::string_view name, int64_t number) const = 0;
};

// Queues each owed message for its number.
const OwedMessages& NumberingOwedMessages();

}  // namespace vantrim
