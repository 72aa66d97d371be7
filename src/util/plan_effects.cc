// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/plan_effects.h"

#include "util/console.h"

namespace vantrim {
namespace {

// Holds no state, so one shared object can serve every caller.
class Applying final : public PlanEffects {
 public:
  void TellChange(DosMachine& dos, std::string_view line) const override {
    ConsoleLine(dos, line, ConsoleLevel::kChange);
  }
  // The callable is dropped without being called, so the disk lookups it may make cost a real run
  // nothing.
  void TellPlanned(DosMachine&, const std::function<std::string()>&) const override {}
  LeftoverRemoval RemoveLeftover(DosMachine& dos, const HostPath& path,
                                 std::string_view) const override {
    const DosError error = dos.DeleteOwnFile(path);
    // `told` keeps its default false, so a caller can tell a failed removal from one that was only
    // described.
    return {.removed = error == kDosOk, .error = error};
  }
  LeftoverRemoval RemoveLeftover(DosMachine& dos, std::string_view name,
                                 std::string_view) const override {
    const DosError error = dos.DeleteOwnFile(name);
    return {.removed = error == kDosOk, .error = error};
  }
};

}  // namespace

const PlanEffects& ApplyingEffects() {
  // Built on the first call and kept until the program ends, so PhaseContext may hold its address.
  static const Applying applying;
  return applying;
}

}  // namespace vantrim
