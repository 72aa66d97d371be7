// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/deletion_report.h"

#include "netmail/message_store.h"
#include "netmail/message_writer.h"
#include "netmail/netmail_context.h"
#include "settings/control_file.h"
#include "util/console.h"

namespace vantrim {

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

  if (ctx.settings.sysopName.empty()) {
    // The report still goes out, to no one by name: the tosser may pass it over.
    ConsoleWarn(ctx.dos, "No SYSOP in " + ShownControlFileName(ctx.dos) +
                             ": the report is addressed to no name; add a SYSOP line with your "
                             "name");
    ctx.outcome.Fail();
  }
  BeginMessage(ctx, ctx.settings.sysopName, ctx.settings.ownZone);
  const DroppedAreaTable& table = ctx.droppedAreaTable;
  for (int position = 1; position <= table.count(); ++position) {
    const DroppedArea& area = table.at(position);
    WriteBodyText(ctx, " Area " + area.areaTag + " deleted from node " + area.node);
  }
  EndMessage(ctx);
}

}  // namespace vantrim
