// SPDX-License-Identifier: GPL-2.0-or-later
// The report to the sysop that lists every area the run removed.
#pragma once

namespace vantrim {

struct NetmailContext;

void WriteDeletionReport(NetmailContext& ctx);

}  // namespace vantrim
