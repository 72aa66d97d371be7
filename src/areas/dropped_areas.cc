#include "areas/dropped_areas.h"

namespace vantrim {

void SortDroppedAreas(DroppedAreaTable&) {}

}  // namespace vantrim
