// SPDX-License-Identifier: GPL-2.0-or-later
// The report to the sysop, byte for byte, with the clock fixed.
#include "netmail/deletion_report.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_machine.h"
#include "netmail/message_writer.h"
#include "run/run_context.h"
#include "testing/scratch_directory.h"
#include "testing/stored_message.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using testing::ExpectedMessage;
using testing::ScratchDirectory;
using testing::TestHost;

TEST(DeletionReportTest, ListsEveryDroppedAreaToTheSysopAtTheNodesOwnAddress) {
  // Names that fit with their NUL, fill the field exactly, or are cut.
  const std::string sysopNames[] = {"Sam Sysop", "", std::string(35, 'n'), std::string(36, 'n'),
                                    std::string(40, 'n')};
  for (const std::string& sysop : sysopNames) {
    SCOPED_TRACE(sysop);
    ScratchDirectory scratch;
    // The report follows the messages already stored.
    for (int number = 1; number <= 7; ++number) {
      scratch.WriteFile("netmail/" + std::to_string(number) + ".MSG", "stored");
    }
    TestHost host;
    host.SetNow(LocalDateTime{2000, 1, 1, 9, 5, 7, 0});
    DosMachine dos(host);
    RunContext ctx(dos);
    InitMessageHeader(ctx);
    ctx.versionString = kVersionString;
    ctx.settings.netmailDir = scratch.At("netmail");
    ctx.settings.sysopName = sysop;
    ctx.settings.ownNet = 250;
    ctx.settings.ownNode = 1;
    // Tags and node texts go into the lines as they are.
    ctx.droppedAreaTable.Append({"echo\\a", "OLD_STUFF", "250/5"});
    ctx.droppedAreaTable.Append({"echo\\b", "mixed.Case", "250/5"});
    ctx.droppedAreaTable.Append({"", "RETRO", "2:250/7.0"});

    WriteDeletionReport(ctx);
    WriteComposedMessages(ctx);
    PutMessagesInPlace(ctx);

    ExpectedMessage report;
    report.to = sysop;
    report.subject = "Passthrough Deletions";
    report.dateTime = "01 Jan 00  09:05:07";
    report.destNet = report.origNet = 250;
    report.destNode = report.origNode = 1;
    report.attribute = 265;
    report.lines = {" Area OLD_STUFF deleted from node 250/5",
                    " Area mixed.Case deleted from node 250/5",
                    " Area RETRO deleted from node 2:250/7.0"};
    EXPECT_EQ(scratch.ReadFile("netmail/8.msg"), report.Bytes());
    EXPECT_EQ(ctx.nextMessageNumber, 9);
    // A report to no name still goes out, told, and the run fails.
    EXPECT_EQ(host.console(), sysop.empty() ? "No SYSOP in AREAFIX.CTL: the report is addressed "
                                              "to no name; add a SYSOP line with your name\r\n"
                                            : "");
    EXPECT_EQ(ctx.outcome.failed(), sysop.empty());
  }
}

}  // namespace
}  // namespace vantrim
