// The forward queue: the tags of areas that a downlink has asked for and that wait for the
// uplink. Such an area stays in the areas file even with a single link.
#pragma once

namespace vantrim {

struct RunContext;

// Fills ctx.forwardQueueList from the file named by forwardQueueFile.
void ReadForwardQueue(RunContext& ctx);

}  // namespace vantrim
