// SPDX-License-Identifier: GPL-2.0-or-later
// Shows a run's plan: what a run prints of it, in the order the plan was made, and, in a dry
// run, what would be done (the plan holds those lines where the run describes itself).
#pragma once

#include "run/plan.h"

namespace vantrim {

// Shows every text the plan told on the console and its other sinks, as the planner would
// have shown it, and empties the plan's list of them. Also for a plan that a fault cut short:
// what was told until then.
void Describe(DosMachine& dos, Plan& plan);

}  // namespace vantrim
