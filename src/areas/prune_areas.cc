#include "areas/prune_areas.h"

namespace vantrim {

bool PruneAreasFile(RunContext&) { return true; }
bool CommitAreasFile(RunContext&) { return true; }
void DiscardAreasFile(RunContext&) {}

}  // namespace vantrim
