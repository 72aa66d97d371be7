// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/dry_run_effects.h"

#include <string>

#include "netmail/message_store.h"
#include "netmail/netmail_context.h"
#include "util/console.h"

namespace vantrim {
namespace {

// Tells each change as information, and makes no file.
class DescribingEffects final : public PlanEffects {
 public:
  void TellChange(DosMachine& dos, std::string_view line) const override {
    ConsoleInform(dos, line);
  }
  void TellPlanned(DosMachine& dos, const std::function<std::string()>& line) const override {
    ConsoleInform(dos, line());
  }
  LeftoverRemoval RemoveLeftover(DosMachine& dos, const HostPath& path,
                                 std::string_view why) const override {
    ConsoleInform(dos, "Would remove " + ShownName(path) + ": " + std::string(why));
    return {.told = true};
  }
  LeftoverRemoval RemoveLeftover(DosMachine& dos, std::string_view name,
                                 std::string_view why) const override {
    ConsoleInform(dos, "Would remove " + ShownName(dos, name) + ": " + std::string(why));
    return {.told = true};
  }
};

// Tells the number an owed message would take; the numbers of this run's own messages are
// counted on past it.
class DescribingOwedMessages final : public OwedMessages {
 public:
  void Owed(NetmailContext& ctx, std::string_view name, int64_t number) const override {
    ConsoleInform(ctx.dos, "Would number message " + ShownName(ctx.dos, name) + " as " +
                               ShownName(ctx.dos, OwnMessageFileName(ctx, number)) +
                               ": a stopped run left it");
    ++ctx.messagesOwedBeforePlan;
  }
};

}  // namespace

void DescribeTheRun(RunContext& ctx) {
  static const DescribingEffects effects;
  static const DescribingOwedMessages owed;
  ctx.effects = &effects;
  ctx.owedMessages = &owed;
}

}  // namespace vantrim
