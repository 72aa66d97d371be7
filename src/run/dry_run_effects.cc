// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/dry_run_effects.h"

#include <string>

#include "netmail/message_writer.h"
#include "util/console.h"

namespace vantrim {
namespace {

// Tells each change as information, and makes no file.
class DescribingEffects final : public PlanEffects {
 public:
  void TellChange(DosMachine& dos, std::string_view line) const override {
    ConsoleInform(dos, line);
  }
  void CreatePlannedFile(DosMachine&, const HostPath&, LineEnd,
                         std::optional<LineWriter>&) const override {}
  void DiscardPlannedFile(DosMachine&, const HostPath&) const override {}
};

// Names each message that a run would write, with its text indented below.
class DescribingMessageOutput final : public MessageOutput {
 public:
  void Begin(NetmailContext& ctx) const override { DescribeMessage(ctx); }
  void Line(NetmailContext& ctx, std::string_view line) const override {
    ConsoleInform(ctx.dos, "    " + std::string(line));
  }
  void End(NetmailContext&) const override {}
};

}  // namespace

void DescribeTheRun(RunContext& ctx) {
  static const DescribingEffects effects;
  static const DescribingMessageOutput messages;
  ctx.effects = &effects;
  ctx.messageOutput = &messages;
}

}  // namespace vantrim
