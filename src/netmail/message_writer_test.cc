// SPDX-License-Identifier: GPL-2.0-or-later
// Stored-message files on disk: numbering, names, the date stamp, the text layout, exclusive
// creation, and what a message that cannot be written whole leaves behind.
#include "netmail/message_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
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
using testing::MakeSystemEntry;
using testing::MessageName;
using testing::ScratchDirectory;
using testing::TestHost;

// The tests run the writer against real files in a scratch directory, with a TestHost supplying
// the clock, the console and injected failures. A typical test scans the directory for the next
// number, composes a message, writes it under a temporary name and puts it in place, then compares
// names and bytes with an ExpectedMessage. ScanMessageNumbers has to come before the first
// BeginMessage, which takes its number from ctx.nextMessageNumber. The file-name and date tests
// need no host and call their functions directly.
LocalDateTime Moment(int year, int month, int day, int hour, int minute, int second,
                     int hundredths = 0) {
  return LocalDateTime{year, month, day, hour, minute, second, hundredths};
}

// A run context over `host` whose netmail directory is `netmailDir`.
struct Writer {
  Writer(TestHost& host, const std::string& netmailDir) : dos(host), ctx(dos) {
    InitMessageHeader(ctx);
    ctx.versionString = kVersionString;
    ctx.settings.netmailDir = netmailDir;
  }
  // `dos` is declared before `ctx` because members are built in declaration order and `ctx` is
  // constructed from it.
  DosMachine dos;
  RunContext ctx;
};

// One message to "Sysop" with the lines A and B, as the writers put one together.
void WriteSampleMessage(RunContext& ctx) {
  // Subject and attribute go into the template first, since BeginMessage puts the header into the
  // plan as it stands.
  SetHeaderText(ctx.messageHeader.subject, "Hello");
  ctx.messageHeader.attribute = kReportAttribute;
  BeginMessage(ctx, "Sysop");
  WriteBodyText(ctx, "A");
  WriteBodyText(ctx, "B");
  EndMessage(ctx);
  WriteComposedMessages(ctx);
  PutMessagesInPlace(ctx);
}

ExpectedMessage SampleMessage() {
  ExpectedMessage message;
  message.to = "Sysop";
  message.subject = "Hello";
  // Matches the clock the fixture sets; a test that moves the clock has to replace this text.
  message.dateTime = "01 Jan 00  09:05:07";
  message.attribute = kReportAttribute;
  message.lines = {"A", "B"};
  return message;
}

// Each test of this fixture gets its own directory, host and run context. The member order
// matters: writer_ is built from host_ and scratch_, and ctx_ refers into writer_.
class MessageWriterTest : public ::testing::Test {
 protected:
  MessageWriterTest() : writer_(host_, scratch_.At("netmail")), ctx_(writer_.ctx) {
    host_.SetNow(Moment(2000, 1, 1, 9, 5, 7));
  }

  // The names in the netmail directory, in byte order.
  std::vector<std::string> NetmailNames() const {
    std::vector<std::string> names;
    for (const std::string& path : scratch_.Tree()) {
      // The directory's own entry is left out, and substr(8) drops the 8 characters of "netmail/",
      // so "netmail/2.msg" becomes "2.msg".
      if (path.rfind("netmail/", 0) == 0 && path != "netmail/") names.push_back(path.substr(8));
    }
    return names;
  }

  // The name the run's temporary message `index` stands under.
  std::string TemporaryName(int index) const {
    return TemporaryMessageName(ctx_.temporaryTag, index, host_.NamesAreCaseSensitive());
  }

  void RenewNetmailDirectory() {
    // remove_all accepts a path that does not exist, so this also works before the directory was
    // first made.
    std::filesystem::remove_all(scratch_.At("netmail"));
    scratch_.MakeDirectory("netmail");
  }

  ScratchDirectory scratch_;
  TestHost host_;
  Writer writer_;
  RunContext& ctx_;
};

TEST_F(MessageWriterTest, NumbersFollowTheGreatestStoredMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int64_t next;
  };
  // The next number is one past the greatest stored number and at least 2. Files 3, 12 and 9 give
  // 13, where comparing names as text would pick 9 and give 10. The last case needs more than 32
  // bits: 1000000000000 gives 1000000000001.
  const Case cases[] = {
      {"empty directory: 1.MSG is left to the tosser", {}, 2},
      {"numbers, not texts", {"3.MSG", "12.MSG", "9.msg", "README.MSG"}, 13},
      {"leading zeros", {"0012.MSG"}, 13},
      {"either case, other extensions passed over", {"5.Msg", "50.txt", "60.msg.bak"}, 6},
      {"zero and negative numbers change nothing", {"0.msg", "-4.msg"}, 2},
      {"a tosser's 1.MSG counts", {"1.MSG"}, 2},
      {"past the 16-bit range", {"99999.MSG"}, 100000},
      {"past twelve digits", {"1000000000000.msg", "5.msg"}, 1000000000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenewNetmailDirectory();
    for (const std::string& file : c.files) scratch_.WriteFile("netmail/" + file, "x");
    ScanMessageNumbers(ctx_);
    EXPECT_EQ(ctx_.nextMessageNumber, c.next);
  }
}

TEST_F(MessageWriterTest, ScanCountsOrdinaryFilesOnly) {
  // Attribute 0 lists read-only files, but neither directories nor system files (a pipe).
  scratch_.WriteFile("netmail/5.msg", "x");
  // The read-only 8.msg has to count, giving 9; the directory 40.MSG would give 41 and the system
  // entry 30.msg would give 31 if they counted.
  scratch_.WriteFile("netmail/8.msg", "x");
  ASSERT_EQ(::chmod(scratch_.At("netmail/8.msg").c_str(), 0444), 0);
  scratch_.MakeDirectory("netmail/40.MSG");
  MakeSystemEntry(scratch_.At("netmail/30.msg"));
  ScanMessageNumbers(ctx_);
  EXPECT_EQ(ctx_.nextMessageNumber, 9);

  std::filesystem::permissions(scratch_.At("netmail/8.msg"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  std::filesystem::remove_all(scratch_.At("netmail"));
  // The earlier scan left 9 behind, so a result of 2 shows that the number is set afresh even
  // without a directory.
  ScanMessageNumbers(ctx_);
  EXPECT_EQ(ctx_.nextMessageNumber, 2) << "a missing directory";
}

TEST(MessageFileNameTest, JoinsTheDirectoryWithOneSeparator) {
  struct Case {
    const char* directory;
    int64_t number;
    bool caseSensitive;
    const char* expected;
  };
  // A directory written with slashes gets a slash, the others a backslash; one that already ends
  // in a separator, or in a drive's colon, gets nothing added. The flag picks the extension: "msg"
  // when case counts, "MSG" when it does not.
  const Case cases[] = {
      {"netmail", 12, true, "netmail\\12.msg"},
      {"netmail\\", 12, true, "netmail\\12.msg"},
      {"C:\\FD\\NET", 1, false, "C:\\FD\\NET\\1.MSG"},
      {"fido/net", 7, true, "fido/net/7.msg"},
      {"fido/net/", 7, true, "fido/net/7.msg"},
      {"/", 5, true, "/5.msg"},
      {"C:", 3, true, "C:3.msg"},
      {"C:\\", 3, true, "C:\\3.msg"},
      {"net", 32768, true, "net\\32768.msg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageFileName(c.directory, c.number, c.caseSensitive), c.expected)
        << c.directory << " " << c.number;
  }
}

TEST(MessageDateTextTest, RoundsTheSecondsWithTheirCarry) {
  std::array<Text, 13> months;
  const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int month = 1; month <= 12; ++month) months[month] = names[month - 1];
  struct Case {
    LocalDateTime moment;
    const char* expected;
  };
  // Hundredths of 49 leave second 33 alone and 50 make it 34. The later rows push the carry
  // through minute, day, month and year, and the February rows tell the leap years 2000 and 2024
  // from 2100, where 28 February is followed by 1 March.
  const Case cases[] = {
      {Moment(2000, 1, 1, 9, 5, 7), "01 Jan 00  09:05:07"},
      {Moment(1994, 3, 5, 14, 7, 33, 49), "05 Mar 94  14:07:33"},
      {Moment(1994, 3, 5, 14, 7, 33, 50), "05 Mar 94  14:07:34"},
      {Moment(2026, 12, 22, 12, 34, 59, 99), "22 Dec 26  12:35:00"},
      {Moment(2026, 6, 30, 23, 59, 59, 50), "01 Jul 26  00:00:00"},
      {Moment(1999, 12, 31, 23, 59, 59, 50), "01 Jan 00  00:00:00"},
      {Moment(2000, 2, 28, 23, 59, 59, 50), "29 Feb 00  00:00:00"},
      {Moment(2100, 2, 28, 23, 59, 59, 50), "01 Mar 00  00:00:00"},
      {Moment(2024, 2, 29, 23, 59, 59, 50), "01 Mar 24  00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageDateText(c.moment, months), c.expected);
}

TEST_F(MessageWriterTest, WritesHeaderLinesEmptyLineTearLineAndNul) {
  scratch_.MakeDirectory("netmail");
  ScanMessageNumbers(ctx_);
  WriteSampleMessage(ctx_);
  // The template keeps what the first message left in it; only the date is stamped anew.
  host_.SetNow(Moment(1999, 12, 31, 23, 59, 59, 50));
  BeginMessage(ctx_, "AreaFix");
  EndMessage(ctx_);
  WriteComposedMessages(ctx_);
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{MessageName(2), TemporaryName(0)}))
      << "a message waits under its temporary name until the run numbers it";
  PutMessagesInPlace(ctx_);

  EXPECT_EQ(scratch_.ReadFile("netmail/2.msg"), SampleMessage().Bytes());
  ExpectedMessage second = SampleMessage();
  second.to = "AreaFix";
  second.dateTime = "01 Jan 00  00:00:00";
  second.lines.clear();
  EXPECT_EQ(scratch_.ReadFile("netmail/3.msg"), second.Bytes());
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{MessageName(2), MessageName(3)}))
      << "no temporary file stays behind";
  EXPECT_EQ(host_.console(), "");
  EXPECT_FALSE(ctx_.outcome.failed());
}

TEST_F(MessageWriterTest, NeverWritesOverAMessageThatAppearedMeanwhile) {
  scratch_.MakeDirectory("netmail");
  ScanMessageNumbers(ctx_);
  // Another program stores 2.MSG and 3.msg while the message is being written.
  SetHeaderText(ctx_.messageHeader.subject, "Hello");
  ctx_.messageHeader.attribute = kReportAttribute;
  BeginMessage(ctx_, "Sysop");
  // Stored after BeginMessage had taken number 2, so the scan could not have seen them. Putting
  // the message in place has to pass over 2 and 3, whatever the case of the extension, and ends at
  // 4, which moves the next number to 5.
  scratch_.WriteFile("netmail/2.MSG", "theirs");
  scratch_.WriteFile("netmail/3.msg", "theirs too");
  WriteBodyText(ctx_, "A");
  WriteBodyText(ctx_, "B");
  EndMessage(ctx_);
  WriteComposedMessages(ctx_);
  PutMessagesInPlace(ctx_);

  EXPECT_EQ(scratch_.ReadFile("netmail/2.MSG"), "theirs");
  EXPECT_EQ(scratch_.ReadFile("netmail/3.msg"), "theirs too");
  EXPECT_EQ(scratch_.ReadFile("netmail/4.msg"), SampleMessage().Bytes());
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{"2.MSG", "3.msg", MessageName(4)}));
  EXPECT_EQ(ctx_.nextMessageNumber, 5);
  EXPECT_FALSE(ctx_.outcome.failed());
}

TEST_F(MessageWriterTest, AMessageThatCannotBeWrittenWholeLeavesNothing) {
  const std::size_t whole = SampleMessage().Bytes().size();
  struct Case {
    const char* name;
    std::size_t diskSpace;  // 0: no limit
    HostCall call;
    const char* pathPart;  // nullptr: no injected failure
    DosError error;
    const char* reason;
  };
  // The disk limits stop the writing at different points: `whole - 1` leaves room for everything
  // but the final NUL. In rows with a null pathPart the call and error are placeholders, as
  // FailCall is skipped; a diskSpace of 0 skips FillDiskAfter.
  const Case cases[] = {
      {"disk full in the header", 100, HostCall::kOpen, nullptr, 0, "disk full"},
      {"disk full after the header", 190, HostCall::kOpen, nullptr, 0, "disk full"},
      {"disk full in a line", 192, HostCall::kOpen, nullptr, 0, "disk full"},
      {"disk full before the NUL", whole - 1, HostCall::kOpen, nullptr, 0, "disk full"},
      {"create refused", 0, HostCall::kOpen, "netmail", kDosAccessDenied, "access denied"},
      {"commit fails", 0, HostCall::kCommit, "netmail", kDosDiskFull, "disk full"},
      {"close fails", 0, HostCall::kClose, "netmail", kDosDiskFull, "disk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenewNetmailDirectory();
    // A fresh host and context for each case keep injected failures, console text and the failed
    // mark from reaching the next one.
    TestHost host;
    host.SetNow(Moment(2000, 1, 1, 9, 5, 7));
    if (c.diskSpace != 0) host.FillDiskAfter(c.diskSpace);
    if (c.pathPart != nullptr) host.FailCall(c.call, c.pathPart, c.error);
    Writer writer(host, scratch_.At("netmail"));
    ScanMessageNumbers(writer.ctx);
    WriteSampleMessage(writer.ctx);

    EXPECT_EQ(NetmailNames(), std::vector<std::string>{});
    EXPECT_EQ(host.console(), "Could not write message " +
                                  HostSpelling(scratch_.At("netmail") + "/" + MessageName(2)) +
                                  " (" + c.reason + ")\r\n");
    EXPECT_TRUE(writer.ctx.outcome.failed());

    // The run goes on with the next message, which has nothing of the lost one in it.
    host.ClearFailures();
    // Number 2 was used up by the lost message, so this one becomes 3; the run stays failed
    // although this message succeeds.
    WriteSampleMessage(writer.ctx);
    EXPECT_EQ(NetmailNames(), std::vector<std::string>{MessageName(3)});
    EXPECT_EQ(scratch_.ReadFile("netmail/3.msg"), SampleMessage().Bytes());
    EXPECT_TRUE(writer.ctx.outcome.failed());
  }
}

TEST_F(MessageWriterTest, AnUnlistableDirectoryIsAWarningAndNumbersNeverOverwrite) {
  scratch_.MakeDirectory("netmail");
  scratch_.WriteFile("netmail/1.msg", "theirs");
  host_.FailCall(HostCall::kList, "netmail", kDosAccessDenied);  // written, not listed
  ScanMessageNumbers(ctx_);
  WriteSampleMessage(ctx_);
  EXPECT_EQ(host_.console(), "Could not list netmail directory " +
                                 HostSpelling(scratch_.At("netmail")) +
                                 " (access denied): numbering from 2\r\n");
  // The failed listing marks the run as failed although the message itself is stored whole.
  EXPECT_TRUE(ctx_.outcome.failed());
  EXPECT_EQ(scratch_.ReadFile("netmail/1.msg"), "theirs");
  EXPECT_EQ(scratch_.ReadFile("netmail/2.msg"), SampleMessage().Bytes());
}

}  // namespace
}  // namespace vantrim
