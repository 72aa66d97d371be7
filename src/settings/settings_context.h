// SPDX-License-Identifier: GPL-2.0-or-later
// SettingsContext: a run's context as far as the settings files fill it.
#pragma once

#include "settings/control_settings.h"
#include "util/phase_context.h"

namespace vantrim {

struct SettingsContext : PhaseContext {
  using PhaseContext::PhaseContext;

  ControlSettings settings;
  PasswordTable passwordTable;
  ForwardQueueList forwardQueueList;
};

}  // namespace vantrim
