// SPDX-License-Identifier: GPL-2.0-or-later
// The dry run's effects: the same plan, described instead of made. `DescribeTheRun` hands a run
// context the describing PlanEffects and OwedMessages, so that the plan carries the lines that
// describe it and the repairs are told instead of made.
#pragma once

#include "run/run_context.h"

namespace vantrim {

// Makes `ctx` describe the changes its phases plan instead of making them.
void DescribeTheRun(RunContext& ctx);

}  // namespace vantrim
