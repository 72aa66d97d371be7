// SPDX-License-Identifier: GPL-2.0-or-later
// One unsubscribe request per feeding node, to its AreaFix robot, with its password.
#pragma once

namespace vantrim {

struct NetmailContext;

void WriteAreaFixRequests(NetmailContext& ctx);

}  // namespace vantrim
