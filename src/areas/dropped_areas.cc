// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/dropped_areas.h"

#include <utility>

namespace vantrim {

void SortDroppedAreas(DroppedAreaTable& table) {
  int end = table.count();
  while (end != -1) {
    int lastExchange = -1;
    for (int i = 1; i <= end - 1; ++i) {
      // Only a strictly greater node is exchanged, so equal nodes keep their order.
      if (CompareBytes(table.at(i).node, table.at(i + 1).node) > 0) {
        std::swap(table.at(i), table.at(i + 1));
        lastExchange = i;
      }
    }
    // Still -1 after a pass without exchanges, which ends the loop; an empty table gets there at
    // once.
    end = lastExchange;
  }
}

}  // namespace vantrim
