// SPDX-License-Identifier: GPL-2.0-or-later
// What the settings files give a run: the control file's settings and the passwords of the
// linked nodes, and the forward queue's waiting area tags.
#pragma once

#include <cstdint>

#include "util/fixed_table.h"
#include "util/text.h"

namespace vantrim {

struct ControlSettings {
  int16_t ownZone = 0;  // 0 when ADDRESS names no zone
  int16_t ownNet = 0;
  int16_t ownNode = 0;
  bool addressTaken = false;  // an ADDRESS line was read: the address is the node's, not 0/0
  Text netmailDir;
  Text areasFile;
  Text sysopName;
  Text forwardQueueFile;
};

struct PasswordEntry {
  Text password;
  int16_t netNumber = 0;
  int16_t nodeNumber = 0;
  int16_t zoneNumber = 0;  // 0 when the line's address names no zone
};

inline constexpr int kPasswordCapacity = 255;
inline constexpr int kForwardQueueCapacity = 255;
using PasswordTable = FixedTable<PasswordEntry, kPasswordCapacity>;
using ForwardQueueList = FixedTable<Text, kForwardQueueCapacity>;

}  // namespace vantrim
