// One unsubscribe request per feeding node, to its AreaFix robot, with its password.
#pragma once

namespace vantrim {

struct RunContext;

void WriteAreaFixRequests(RunContext& ctx);

}  // namespace vantrim
