// SPDX-License-Identifier: GPL-2.0-or-later
// RunContext: every setting and table of one run, handed by reference to every phase. Each
// layer's context is a part of it: PhaseContext (util/), SettingsContext (settings/),
// AreasContext (areas/), NetmailContext (netmail/).
#pragma once

#include "netmail/netmail_context.h"

namespace vantrim {

inline constexpr char kVersionString[] = "v0.02";

struct RunContext : NetmailContext {
  using NetmailContext::NetmailContext;
};

}  // namespace vantrim
