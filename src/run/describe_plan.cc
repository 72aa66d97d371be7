// SPDX-License-Identifier: GPL-2.0-or-later
#include "run/describe_plan.h"

namespace vantrim {

// Replays the kept texts after MakePlan's console diversion has ended; during it, they would land
// in `plan.told` again.
void Describe(DosMachine& dos, Plan& plan) {
  for (const ToldText& told : plan.told) {
    if (told.stream == ConsoleStream::kError) {
      dos.ErrorOutput(told.text, told.level);
    } else {
      dos.ConsoleOutput(told.text, told.level);
    }
  }
  // Without this, a second call would show every text again.
  plan.told.clear();
}

}  // namespace vantrim
