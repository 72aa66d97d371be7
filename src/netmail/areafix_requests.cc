// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/areafix_requests.h"

#include <string>

#include "netmail/message_writer.h"
#include "netmail/netmail_context.h"
#include "settings/numbers.h"
#include "util/console.h"

namespace vantrim {
namespace {

constexpr char kAreaFixName[] = "AreaFix";
constexpr char kNoPassword[] = "No Password on file";

// The first password on file for the address, compared by number: an entry for 250/05 serves
// the node text 250/5. Where both the entry and the node name a zone, the zones must agree, so
// a node of another zone never gets the password of ours; an entry without a zone serves any.
// `zone` is the node's zone, ours for a node text without one; 0 when neither names one.
const PasswordEntry* FindPassword(const PasswordTable& passwords, const NodeAddress& address,
                                  int16_t zone) {
  for (int position = 1; position <= passwords.count(); ++position) {
    const PasswordEntry& entry = passwords.at(position);
    if (entry.netNumber != address.net || entry.nodeNumber != address.node) continue;
    if (entry.zoneNumber == 0 || zone == 0 || entry.zoneNumber == zone) return &entry;
  }
  return nullptr;
}

Text ZoneAddressText(int16_t zone, int16_t net, int16_t node) {
  return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
}

// A stored message has no zone fields, so a tosser sends it within its own zone. A request to
// a node of another zone carries the FTS-4001 INTL kludge (destination, then origin) as the
// first line of its text, which routes it there.
void WriteZoneKludge(NetmailContext& ctx, const NodeAddress& address, int16_t zone) {
  const ControlSettings& own = ctx.settings;
  if (zone == 0 || own.ownZone == 0 || zone == own.ownZone) return;
  WriteBodyText(ctx, "\x01INTL " + ZoneAddressText(zone, address.net, address.node) + " " +
                         ZoneAddressText(own.ownZone, own.ownNet, own.ownNode));
}

}  // namespace

void WriteAreaFixRequests(NetmailContext& ctx) {
  const DroppedAreaTable& table = ctx.droppedAreaTable;
  MessageHeader& header = ctx.messageHeader;
  int position = 1;
  while (position <= table.count()) {
    // A group is a run of entries whose node texts are equal byte for byte.
    const Text& node = table.at(position).node;
    const NodeAddress address = ParseNodeAddress(node);
    const int16_t zone = AddressZone(node);
    header.destNode = address.node;
    header.destNet = address.net;
    header.attribute = kRequestAttribute;
    const int16_t destinationZone = zone != 0 ? zone : ctx.settings.ownZone;
    // A node text without a zone is a node of our own zone: the password of 1:250/5 is not
    // that of 250/5 when we are in zone 2.
    const PasswordEntry* entry = FindPassword(ctx.passwordTable, address, destinationZone);
    if (entry != nullptr) {
      SetHeaderText(header.subject, entry->password);
    } else {
      SetHeaderText(header.subject, kNoPassword);
      ConsoleWarn(ctx.dos, "No Password for " + node);
    }

    BeginMessage(ctx, kAreaFixName, destinationZone, entry != nullptr);
    WriteZoneKludge(ctx, address, zone);
    do {
      WriteBodyText(ctx, " -" + table.at(position).areaTag);
      ++position;
    } while (position <= table.count() && table.at(position).node == node);
    EndMessage(ctx);
  }
}

}  // namespace vantrim
