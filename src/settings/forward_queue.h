// SPDX-License-Identifier: GPL-2.0-or-later
// The forward queue: the tags of areas that a downlink has asked for and that wait for the
// uplink. Such an area stays in the areas file even with a single link.
//
// The file is a list of comma-separated records, not of lines. A record that begins with a
// digit names a waiting area by its third word ("1 2 TAG ..."), words being separated by
// spaces or TABs; every other record is passed over. A UTF-8 byte-order mark at the start of
// the file is skipped.
#pragma once

#include <string_view>
#include <vector>

#include "settings/settings_context.h"

namespace vantrim {

// Fills ctx.forwardQueueList from the file named by forwardQueueFile. False after a notice
// when the name is a device or a pipe: the run ends. Faults 53 for a missing file, 76 for a
// missing directory, 70 or 75 for refused access, and those of CollectForwardQueueTags.
bool ReadForwardQueue(SettingsContext& ctx);

// The records of a forward-queue file's bytes, in order:
// - spaces in front of a record are skipped (TABs are not);
// - a record that begins with a double quote runs to the next double quote, over commas and
//   line ends; after it, spaces and then one comma or line end are consumed;
// - any other record runs to the next comma or line end, which is consumed, and loses its
//   leading spaces, TABs and LFs and its trailing spaces;
// - a line ends at CR, taking an LF right after it along; an LF elsewhere is dropped, and so
//   is a CR right after it; a file with LF but no CR at all has its lines end at each LF;
// - NUL bytes are dropped, a byte 26 ends the file, and a byte-order mark at its start is
//   skipped.
std::vector<Text> SplitForwardQueueRecords(std::string_view content);

// Appends to `list` the third word of every record of `content` that begins with a digit once
// trimmed. Fault 5 for such a record of fewer than three words, fault 9 at a 256th tag.
void CollectForwardQueueTags(std::string_view content, ForwardQueueList& list);

}  // namespace vantrim
