// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/deletion_report.h"

#include "netmail/message_store.h"
#include "netmail/message_writer.h"
#include "netmail/netmail_context.h"

namespace vantrim {

// Writes one message to the sysop, addressed from the node to itself, with one body line for each
// dropped area. The scan comes first because it sets the next message number past the greatest one
// stored. An empty table still begins and ends a message, only without area lines.
void WriteDeletionReport(NetmailContext& ctx) {
  ScanMessageNumbers(ctx);

  MessageHeader& header = ctx.messageHeader;
  SetHeaderText(header.subject, "Passthrough Deletions");
  header.attribute = kReportAttribute;
  // The report sets the origin once; every later message of the run carries it unchanged.
  header.destNode = ctx.settings.ownNode;
  header.origNode = ctx.settings.ownNode;
  header.origNet = ctx.settings.ownNet;
  header.destNet = ctx.settings.ownNet;

  ctx.destinationZone = ctx.settings.ownZone;
  ctx.subjectIsPassword = false;
  BeginMessage(ctx, ctx.settings.sysopName);
  const DroppedAreaTable& table = ctx.droppedAreaTable;
  // Positions in the table run from 1 through count().
  for (int position = 1; position <= table.count(); ++position) {
    const DroppedArea& area = table.at(position);
    WriteBodyText(ctx, " Area " + area.areaTag + " deleted from node " + area.node);
  }
  EndMessage(ctx);
}

}  // namespace vantrim
