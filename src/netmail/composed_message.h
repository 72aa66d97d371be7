// SPDX-License-Identifier: GPL-2.0-or-later
// A message of the run's plan, composed in memory: its header as stamped, the number it is meant
// to get, where it goes and its text. The plan makes no file; WriteComposedMessages
// (message_writer.h) writes each one to the netmail directory once the run carries the plan out.
#pragma once

#include <cstdint>
#include <vector>

#include "netmail/message_header.h"
#include "util/text.h"

namespace vantrim {

struct ComposedMessage {
  int64_t number = 0;
  MessageHeader header{};
  // Where it goes, for its description: the zone (0 when unknown; the header has no zone
  // field), and whether its subject is a password, which is never shown.
  int16_t zone = 0;
  bool subjectIsPassword = false;
  std::vector<Text> lines;  // its text, each line without its CR
};

}  // namespace vantrim
