// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/plan.h"

#include <string_view>

#include "areas/areas_commit.h"
#include "areas/dropped_areas.h"
#include "areas/prune_areas.h"
#include "netmail/areafix_requests.h"
#include "netmail/deletion_report.h"

namespace vantrim {
namespace {

// Keeps what the console is handed while the plan is made, and hands the console back when it
// ends, however it ends.
class PlanRecording final : public ConsoleSink {
 public:
  PlanRecording(DosMachine& dos, Plan& plan) : dos_(dos), plan_(plan) { dos_.DivertConsole(*this); }
  ~PlanRecording() override { dos_.EndDiversion(); }
  PlanRecording(const PlanRecording&) = delete;
  PlanRecording& operator=(const PlanRecording&) = delete;

  void Show(ConsoleStream stream, std::string_view text, char level) override {
    plan_.told.push_back(ToldText{stream, std::string(text), level});
  }

 private:
  DosMachine& dos_;
  Plan& plan_;
};

}  // namespace

bool MakePlan(RunContext& ctx, Plan& plan) {
  const PlanRecording recording(ctx.dos, plan);
  if (!PruneAreasFile(ctx)) return false;
  if (ctx.droppedAreaTable.count() == 0) return true;
  plan.changes = true;
  SortDroppedAreas(ctx.droppedAreaTable);
  WriteDeletionReport(ctx);
  WriteAreaFixRequests(ctx);
  ctx.effects->TellPlanned(ctx.dos, [&ctx] { return DescribeCommit(ctx); });
  return true;
}

}  // namespace vantrim
