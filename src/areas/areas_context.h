// AreasContext: a run's context as far as the areas pass uses it: the settings, and what the
// pass leaves for the netmail and the commit.
#pragma once

#include "areas/dropped_areas.h"
#include "areas/pending_areas_file.h"
#include "settings/settings_context.h"

namespace vantrim {

struct AreasContext : SettingsContext {
  using SettingsContext::SettingsContext;

  DroppedAreaTable droppedAreaTable;
  PendingAreasFile pendingAreas;
};

}  // namespace vantrim
