// SPDX-License-Identifier: GPL-2.0-or-later
// NetmailContext: a run's context as far as the netmail writers use it: the settings and the
// dropped areas, and the state of the messages being written.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "areas/areas_context.h"
#include "netmail/composed_message.h"
#include "netmail/message_header.h"
#include "netmail/message_store.h"
#include "netmail/owed_messages.h"
#include "util/text.h"

namespace vantrim {

struct NetmailContext : AreasContext {
  using AreasContext::AreasContext;

  Text versionString;  // for the tear line
  MessageHeader messageHeader{};
  std::array<Text, 13> monthNames;  // 1..12; slot 0 unused
  int64_t nextMessageNumber = 0;    // goes on past 32767

  // The messages of the plan, in the order composed; what becomes of a stopped run's owed
  // message: numbered, unless the run chooses to describe it.
  std::vector<ComposedMessage> composedMessages;
  const OwedMessages* owedMessages = &NumberingOwedMessages();
  // The message being composed (BeginMessage to EndMessage) or written (WriteComposedMessages),
  // and the complete ones that wait for their numbers.
  OpenMessage openMessage;
  std::vector<WrittenMessage> writtenMessages;
  // The names of the messages this run put in place under their numbers (a dry run: would
  // write), for the run's summary.
  std::vector<Text> messagesNamed;
  // What names this run's temporary messages, found when the first is created.
  TemporaryMessageTag temporaryTag;

  // How many messages of a stopped run a dry run found owed: a run would number them first.
  int64_t messagesOwedBeforePlan = 0;
};

}  // namespace vantrim
