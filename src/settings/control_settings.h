// SPDX-License-Identifier: GPL-2.0-or-later
// What the settings files give a run: the control file's settings and the passwords of the
// linked nodes, and the forward queue's waiting area tags.
#pragma once

#include <cstdint>
#include <vector>

#include "util/fixed_table.h"
#include "util/text.h"

namespace vantrim {

// A PASSWORD line that the run does not take (left unread by the early stop, or a near miss:
// a TAB, a colon, a misspelling) for a node that no line read gives a password: the areas of
// that node stay, since a request without the password would be refused upstream.
struct PasswordInDoubt {
  int16_t zone = 0;  // 0 when the line's address names no zone
  int16_t net = 0;
  int16_t node = 0;
  int lineNumber = 0;
};

struct ControlSettings {
  int16_t ownZone = 0;  // 0 when ADDRESS names no zone
  int16_t ownNet = 0;
  int16_t ownNode = 0;
  bool addressTaken = false;  // an ADDRESS line was read: the address is the node's, not 0/0
  Text netmailDir;
  Text areasFile;
  Text sysopName;
  Text forwardQueueFile;
  std::vector<PasswordInDoubt> passwordsInDoubt;
  // The control-file line of a near miss of FORWARD_QUE whose file is read as the forward
  // queue, no FORWARD_QUE line being read; 0 for none. The areas it keeps are kept in doubt.
  int queueInDoubtLine = 0;
  // The form of the areas file's lines, by the name a keyword gives it: "" for
  // "#directory TAG node" lines, the only form built (AreasFileForm, areas/area_line.h).
  Text areasFormat;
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
