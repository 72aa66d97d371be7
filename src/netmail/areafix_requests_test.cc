// SPDX-License-Identifier: GPL-2.0-or-later
// The unsubscribe requests after the report: one per run of equal node texts, the password
// looked up by number, and the console line for a node without one.
#include "netmail/areafix_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "netmail/deletion_report.h"
#include "netmail/message_writer.h"
#include "run/run_context.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/stored_message.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using testing::ExpectedMessage;
using testing::HostCall;
using testing::HostSpelling;
using testing::MessageName;
using testing::ScratchDirectory;
using testing::TestHost;

// Runs the request writer on small tables of dropped areas and passwords and compares the stored
// messages byte for byte. Each test builds a fresh Node, fills its tables, then numbers, composes,
// writes and places the messages in that order. The numbering comes from WriteDeletionReport,
// which also stamps the origin address, or from a bare ScanMessageNumbers where no report is
// wanted. Expected builds the message to compare with, and the host's console text shows the
// warnings.
struct Area {
  const char* tag;
  const char* node;
};

// The address is what the header must hold after parsing, so "250/05" is expected as 250 and 5.
// The lines are bare area tags; Expected puts the " -" before each.
struct Request {
  int16_t net;
  int16_t node;
  std::string subject;
  std::vector<std::string> lines;
};

// Node 250/1 with an empty netmail directory and the clock at 1 January 2000 09:05:07.
struct Node {
  Node() : dos(host), ctx(dos) {
    host.SetNow(LocalDateTime{2000, 1, 1, 9, 5, 7, 0});
    InitMessageHeader(ctx);
    ctx.versionString = kVersionString;
    ctx.settings.netmailDir = scratch.At("netmail");
    ctx.settings.sysopName = "Sam Sysop";
    ctx.settings.ownNet = 250;
    ctx.settings.ownNode = 1;
    scratch.MakeDirectory("netmail");
  }

  // Keeps the order given. The writer groups only neighbouring entries, so areas of one node must
  // be listed side by side to share a request.
  void Drop(const std::vector<Area>& areas) {
    for (const Area& area : areas) ctx.droppedAreaTable.Append({"", area.tag, area.node});
  }

  std::vector<std::string> NetmailNames() const {
    std::vector<std::string> names;
    for (const std::string& path : scratch.Tree()) {
      // The directory's own entry is skipped, and 8 is the length of "netmail/", which leaves the
      // bare file name.
      if (path.rfind("netmail/", 0) == 0 && path != "netmail/") names.push_back(path.substr(8));
    }
    return names;
  }

  // The order of these members matters: dos is built on host and ctx on dos, and members are
  // constructed in the order they are declared.
  ScratchDirectory scratch;
  TestHost host;
  DosMachine dos;
  RunContext ctx;
};

// The request as it must stand on disk: from the node's own address, which the report put
// into the header.
ExpectedMessage Expected(const Request& request) {
  ExpectedMessage message;
  message.to = "AreaFix";
  message.subject = request.subject;
  message.dateTime = "01 Jan 00  09:05:07";
  message.origNet = 250;
  message.origNode = 1;
  message.destNet = request.net;
  message.destNode = request.node;
  // Written as a number and not as kRequestAttribute, so that a change to the constant shows up
  // here as a difference in the file.
  message.attribute = 385;
  for (const std::string& tag : request.lines) message.lines.push_back(" -" + tag);
  return message;
}

TEST(AreaFixRequestsTest, OneRequestPerRunOfEqualNodeTexts) {
  // The subject field is 72 bytes wide: 71 characters leave room for the NUL, 72 fill it without
  // one, and the 75 of long72 + "xyz" are cut to 72.
  const std::string long71(71, 'p');
  const std::string long72(72, 'q');
  struct Case {
    const char* name;
    std::vector<Area> areas;  // as sorted
    std::vector<PasswordEntry> passwords;
    std::vector<Request> requests;
    std::string console;
  };
  // In the second case "250/05" and "250/5" differ as texts and so make two requests, yet both
  // parse to node 5 and find the password FIVE. In the third the entries name no zone, so both
  // match and the earlier one wins.
  const Case cases[] = {
      {"two nodes",
       {{"A", "250/5"}, {"B", "250/5"}, {"C", "250/7"}},
       {{"FIVE", 250, 5}, {"SEVEN", 250, 7}},
       {{250, 5, "FIVE", {"A", "B"}}, {250, 7, "SEVEN", {"C"}}},
       ""},
      {"texts group, numbers find the password",
       {{"A", "250/05"}, {"B", "250/5"}},
       {{"SEVEN", 250, 7}, {"FIVE", 250, 5}},
       {{250, 5, "FIVE", {"A"}}, {250, 5, "FIVE", {"B"}}},
       ""},
      {"the first of two matching entries",
       {{"A", "2:250/5.1"}},
       {{"FIRST", 250, 5}, {"SECOND", 250, 5}},
       {{250, 5, "FIRST", {"A"}}},
       ""},
      {"no password table",
       {{"A", "250/5"}, {"C", "250/7"}},
       {},
       {{250, 5, "No Password on file", {"A"}}, {250, 7, "No Password on file", {"C"}}},
       "No Password for 250/5\r\nNo Password for 250/7\r\n"},
      {"no entry for one node",
       {{"A", "250/5"}, {"C", "250/7"}},
       {{"NINE", 250, 9}, {"SEVEN", 250, 7}},
       {{250, 5, "No Password on file", {"A"}}, {250, 7, "SEVEN", {"C"}}},
       "No Password for 250/5\r\n"},
      {"passwords that fill the subject or are cut",
       {{"A", "250/5"}, {"C", "250/7"}},
       {{long71, 250, 5}, {long72 + "xyz", 250, 7}},
       {{250, 5, long71, {"A"}}, {250, 7, long72, {"C"}}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    // The stored message 4 makes the numbering go on from there: the report gets 5 and the
    // requests start at 6.
    node.scratch.WriteFile("netmail/4.msg", "stored");
    node.Drop(c.areas);
    for (const PasswordEntry& entry : c.passwords) node.ctx.passwordTable.Append(entry);

    WriteDeletionReport(node.ctx);  // 5.msg
    WriteAreaFixRequests(node.ctx);
    // Composing makes no file, so the messages must be written and put in place before they can be
    // read back.
    WriteComposedMessages(node.ctx);
    PutMessagesInPlace(node.ctx);

    int number = 6;
    for (const Request& request : c.requests) {
      EXPECT_EQ(node.scratch.ReadFile("netmail/" + std::to_string(number) + ".msg"),
                Expected(request).Bytes())
          << "request " << number;
      ++number;
    }
    // The loop leaves the number one past the last expected request, so an extra request would
    // show here.
    EXPECT_EQ(node.ctx.nextMessageNumber, number);
    EXPECT_EQ(node.host.console(), c.console);
    // A missing password is only warned of; the request still goes out and the run does not fail.
    EXPECT_FALSE(node.ctx.outcome.failed());
  }
}

// A node of another zone: the INTL kludge routes the request there, and a password line of a
// zone gives its password only to a node of that zone.
TEST(AreaFixRequestsTest, OtherZonesGetTheKludgeAndOnlyTheirOwnPasswords) {
  struct Case {
    const char* node;
    int16_t ownZone;
    std::vector<PasswordEntry> passwords;
    std::string subject;
    std::string kludge;  // the first line of the text, "" for none
    std::string console;
  };
  // Destination first, then this node's own address, without the point or domain of the node text.
  // The escape ends at the "I", which is no hex digit.
  const std::string intl = "\x01INTL 3:250/5 2:250/1";
  // In the first case zone 2 of TWO differs from the node's 3, so the search goes on to THREE. In
  // the third ANY has zone 0, which serves any node, and wins by standing first, though THREE
  // matches exactly. In the last our own zone is unknown, so there is no kludge, but the node's
  // zone 3 still selects the password.
  const Case cases[] = {
      {"3:250/5", 2, {{"TWO", 250, 5, 2}, {"THREE", 250, 5, 3}}, "THREE", intl, ""},
      {"3:250/05.1@fidonet", 2, {{"THREE", 250, 5, 3}}, "THREE", intl, ""},
      {"3:250/5", 2, {{"ANY", 250, 5, 0}, {"THREE", 250, 5, 3}}, "ANY", intl, ""},
      {"3:250/5",
       2,
       {{"TWO", 250, 5, 2}},
       "No Password on file",
       intl,
       "No Password for 3:250/5\r\n"},
      {"2:250/5", 2, {{"THREE", 250, 5, 3}, {"TWO", 250, 5, 2}}, "TWO", "", ""},
      // A node text without a zone is a node of ours, never of zone 3.
      {"250/5", 2, {{"THREE", 250, 5, 3}}, "No Password on file", "", "No Password for 250/5\r\n"},
      {"250/5", 2, {{"THREE", 250, 5, 3}, {"TWO", 250, 5, 2}}, "TWO", "", ""},
      {"3:250/5", 0, {{"THREE", 250, 5, 3}}, "THREE", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " from zone " + std::to_string(c.ownZone));
    Node node;
    node.ctx.settings.ownZone = c.ownZone;
    node.Drop({{"A", c.node}});
    for (const PasswordEntry& entry : c.passwords) node.ctx.passwordTable.Append(entry);
    WriteDeletionReport(node.ctx);
    WriteAreaFixRequests(node.ctx);
    WriteComposedMessages(node.ctx);
    PutMessagesInPlace(node.ctx);
    ExpectedMessage expected = Expected({250, 5, c.subject, {"A"}});
    if (!c.kludge.empty()) expected.lines.insert(expected.lines.begin(), c.kludge);
    // In an empty directory the numbering starts at 2, which the report takes, so the request is
    // 3.
    EXPECT_EQ(node.scratch.ReadFile("netmail/3.msg"), expected.Bytes());
    EXPECT_EQ(node.host.console(), c.console);
  }
}

TEST(AreaFixRequestsTest, TellsOfTheMissingPasswordBeforeTheFileIsCreated) {
  Node node;
  node.host.FailCall(HostCall::kOpen, "netmail", kDosAccessDenied);
  node.Drop({{"A", "250/5"}});
  ScanMessageNumbers(node.ctx);
  // The password warning comes from this call, which only composes; the refused open is met in the
  // next one, hence the order of the two console lines.
  WriteAreaFixRequests(node.ctx);
  WriteComposedMessages(node.ctx);
  EXPECT_EQ(node.host.console(),
            "No Password for 250/5\r\nCould not write message " +
                HostSpelling(node.scratch.At("netmail") + "/" + MessageName(2)) +
                " (access denied)\r\n");
  EXPECT_TRUE(node.ctx.outcome.failed());
}

TEST(AreaFixRequestsTest, NodeTextWithoutSlashEndsTheRunAfterTheEarlierRequests) {
  Node node;
  // The second text has no slash and cannot be parsed. Parsing comes before BeginMessage, so the
  // bad group leaves no half-composed message behind the first one.
  node.Drop({{"A", "250/5"}, {"B", "2505"}});
  node.ctx.passwordTable.Append({"FIVE", 250, 5});
  ScanMessageNumbers(node.ctx);
  try {
    WriteAreaFixRequests(node.ctx);
    ADD_FAILURE() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, kFaultBadArgument);
  }
  WriteComposedMessages(node.ctx);
  PutMessagesInPlace(node.ctx);  // what was written before the fault is whole
  ExpectedMessage first = Expected({250, 5, "FIVE", {"A"}});
  first.origNet = first.origNode = 0;  // no report ran
  EXPECT_EQ(node.scratch.ReadFile("netmail/2.msg"), first.Bytes());
  EXPECT_EQ(node.NetmailNames(), std::vector<std::string>{MessageName(2)});
}

// The last group runs up to the table's capacity, so the writer must test the position against the
// count before it reads the next entry.
TEST(AreaFixRequestsTest, LastGroupOfAFullTableEndsAtItsLastEntry) {
  Node node;
  std::vector<std::string> tags;
  node.ctx.droppedAreaTable.Append({"", "FIRST", "250/5"});
  // Starts at 2 because FIRST already holds position 1; the table is then exactly full, and tags
  // lists the second group's areas in the order its request must.
  for (int i = 2; i <= kDroppedAreaCapacity; ++i) {
    tags.push_back("T" + std::to_string(i));
    node.ctx.droppedAreaTable.Append({"", tags.back(), "250/7"});
  }
  node.ctx.passwordTable.Append({"FIVE", 250, 5});
  node.ctx.passwordTable.Append({"SEVEN", 250, 7});
  WriteDeletionReport(node.ctx);
  WriteAreaFixRequests(node.ctx);
  WriteComposedMessages(node.ctx);
  PutMessagesInPlace(node.ctx);
  EXPECT_EQ(node.scratch.ReadFile("netmail/3.msg"), Expected({250, 5, "FIVE", {"FIRST"}}).Bytes());
  EXPECT_EQ(node.scratch.ReadFile("netmail/4.msg"), Expected({250, 7, "SEVEN", tags}).Bytes());
  EXPECT_EQ(node.NetmailNames(),
            (std::vector<std::string>{MessageName(2), MessageName(3), MessageName(4)}));
}

}  // namespace
}  // namespace vantrim
