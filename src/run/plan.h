// SPDX-License-Identifier: GPL-2.0-or-later
// The run's plan: what the run would do to the node, made before anything is done. MakePlan
// reads the areas file and composes the netmail, and changes nothing the node holds; what it
// would tell is kept in the plan, in order, for Describe (describe_plan.h) to show, and Apply
// (apply_plan.h) carries the plan out.
#pragma once

#include <string>
#include <vector>

#include "dos/console_sink.h"
#include "run/run_context.h"

namespace vantrim {

// One text that the plan tells, as the console would have shown it.
struct ToldText {
  ConsoleStream stream = ConsoleStream::kOutput;
  std::string text;
  char level = ' ';
};

// The plan of a run, once made. Its parts that each layer keeps in its own context make the
// rest of it: the areas to drop (AreasContext::droppedAreaTable, in the order of the report),
// the new areas file and the backup step (AreasContext::pendingAreas: the lines it leaves out,
// its temporary name, the backup's names, the stamp of the file read), each directory to
// remove with its checks made (AreasContext::plannedCleanups) and the composed messages
// (NetmailContext::composedMessages).
struct Plan {
  // Every line that the planner told, in order: the dropped areas, the warnings in the order of
  // the file, a notice that ends the run, and, in a dry run, what would be done.
  std::vector<ToldText> told;
  // Something is to change: the areas file loses a line, and the netmail is to be written.
  bool changes = false;
};

// Makes the plan of the run in `plan`: the areas file read (at most twice) and each area to
// drop decided, told and its cleanup planned, then the report and the requests composed. Prints
// nothing and changes nothing: the console's lines go into plan.told until it returns, also
// when it faults. False after a notice that ends the run with nothing changed.
bool MakePlan(RunContext& ctx, Plan& plan);

}  // namespace vantrim
