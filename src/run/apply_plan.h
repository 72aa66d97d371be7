// SPDX-License-Identifier: GPL-2.0-or-later
// Carries out a run's plan, in an order that leaves the node consistent wherever the run stops.
#pragma once

#include "run/plan.h"

namespace vantrim {

// Writes the new areas file and the messages under their temporary names and brings them onto
// the disk; then the new areas file goes in (every check made again, the list of directories
// to clean on the disk first), the messages take their numbers, and the directories go.
// False, with a console line, when the new areas file did not go in: the run then takes back
// what it wrote.
bool Apply(RunContext& ctx, const Plan& plan);

}  // namespace vantrim
