// SPDX-License-Identifier: GPL-2.0-or-later
// The passthrough areas that one run removes, and their order by feeding node.
#pragma once

#include "util/fixed_table.h"
#include "util/text.h"

namespace vantrim {

struct DroppedArea {
  Text directory;  // as written between "#" and the first space of its line
  Text areaTag;
  Text node;  // the one node that still linked it, as written
};

inline constexpr int kDroppedAreaCapacity = 64;
using DroppedAreaTable = FixedTable<DroppedArea, kDroppedAreaCapacity>;

// Orders entries 1..count by the bytes of `node`, ascending and stable: an exchange sort of
// neighbours whose passes end at the previous pass's last exchange.
void SortDroppedAreas(DroppedAreaTable& table);

}  // namespace vantrim
