#include "netmail/areafix_requests.h"

#include "netmail/message_writer.h"
#include "netmail/netmail_context.h"
#include "settings/numbers.h"
#include "util/console.h"

namespace vantrim {
namespace {

constexpr char kAreaFixName[] = "AreaFix";
constexpr char kNoPassword[] = "No Password on file";

// The first password on file for the address, compared by number: an entry for 250/05 serves
// the node text 250/5.
const PasswordEntry* FindPassword(const PasswordTable& passwords, const NodeAddress& address) {
  for (int position = 1; position <= passwords.count(); ++position) {
    const PasswordEntry& entry = passwords.at(position);
    if (entry.netNumber == address.net && entry.nodeNumber == address.node) return &entry;
  }
  return nullptr;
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
    header.destNode = address.node;
    header.destNet = address.net;
    header.attribute = kRequestAttribute;
    if (const PasswordEntry* entry = FindPassword(ctx.passwordTable, address)) {
      SetHeaderText(header.subject, entry->password);
    } else {
      SetHeaderText(header.subject, kNoPassword);
      ConsoleWrite(ctx.dos, "No Password for " + node + "\r\n");
    }

    BeginMessage(ctx, kAreaFixName);
    do {
      WriteBodyText(ctx, " -" + table.at(position).areaTag);
      ++position;
    } while (position <= table.count() && table.at(position).node == node);
    EndMessage(ctx);
  }
}

}  // namespace vantrim
