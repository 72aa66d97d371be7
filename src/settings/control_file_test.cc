// SPDX-License-Identifier: GPL-2.0-or-later
// The control-file reader over a real AREAFIX.CTL in a scratch node: the keyword and value
// rules, the password table and its early stop, the line rule, and how a bad file ends a run.
#include "settings/control_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"
#include "util/fault.h"

namespace vantrim {
namespace {

using std::string_literals::operator""s;

// RunNode compares the start of each run's output with this text byte for byte and cuts it off, so
// the consoles expected below begin after the empty line that ends it. A changed banner has to be
// changed here too.
const std::string kBanner = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";

// What a read left in the settings: only the fields that differ from their start values.
std::string Describe(const RunContext& ctx) {
  // The items come out in a fixed order, not the file's: "SYSOP a", then "NETMAIL b" gives
  // "netmail=[b] sysop=[a]". Zones, passwordsInDoubt and queueInDoubtLine are not shown, so a case
  // that depends on them needs a check of its own.
  const ControlSettings& s = ctx.settings;
  std::string shown;
  // The blank goes in front of every item but the first, so settings left at their start values
  // give "", which cases expect where no line counts.
  auto add = [&shown](const std::string& item) {
    if (!shown.empty()) shown += ' ';
    shown += item;
  };
  // One part other than 0 is enough: "address /5" shows as "address=0/5". An address of 0/0 looks
  // the same as none.
  if (s.ownNet != 0 || s.ownNode != 0) {
    add("address=" + std::to_string(s.ownNet) + "/" + std::to_string(s.ownNode));
  }
  // The brackets make blanks at either end of a value visible, so a missed trim shows up as a
  // difference.
  if (!s.netmailDir.empty()) add("netmail=[" + s.netmailDir + "]");
  if (!s.areasFile.empty()) add("areas=[" + s.areasFile + "]");
  if (!s.sysopName.empty()) add("sysop=[" + s.sysopName + "]");
  if (!s.forwardQueueFile.empty()) add("queue=[" + s.forwardQueueFile + "]");
  if (ctx.passwordTable.count() > 0) {
    std::string passwords = "passwords=";
    // The table counts from 1, so the last entry is at(count()). Entries follow one another
    // without a blank between them, in the order they were appended.
    for (int i = 1; i <= ctx.passwordTable.count(); ++i) {
      const PasswordEntry& entry = ctx.passwordTable.at(i);
      passwords += "[" + std::to_string(entry.netNumber) + "/" + std::to_string(entry.nodeNumber) +
                   " " + entry.password + "]";
    }
    add(passwords);
  }
  return shown;
}

// A node directory that is the working directory while the test runs.
class ControlFileTest : public ::testing::Test {
 protected:
  // previous_ is set in the initializer list, before the body changes the working directory; taken
  // later it would hold the scratch directory.
  ControlFileTest() : previous_(std::filesystem::current_path()), dos_(host_) {
    std::filesystem::current_path(node_.path());
  }
  // The working directory belongs to the whole process, so it is put back for the next test. This
  // body runs before the members are destroyed, so the process has left node_'s directory by the
  // time node_ goes.
  ~ControlFileTest() override { std::filesystem::current_path(previous_); }

  // The settings that reading `content` as the control file gives, or "fault N".
  std::string ReadAs(const std::string& content, const std::string& name = "AREAFIX.CTL") {
    // Cases in a loop share one node, so each one writes its file over the last one's.
    node_.WriteFile(name, content);
    // A fresh context for each call: no setting or password of one case can reach the next.
    RunContext ctx(dos_);
    try {
      // "missing" stands for any read that returns false, not just for an absent file: an LF alone
      // in a file with CRs gives it too, because that warning ends the run.
      if (!ReadControlFile(ctx)) return "missing";
    } catch (const RunFault& fault) {
      return "fault " + std::to_string(fault.number);
    }
    return Describe(ctx);
  }

  // A whole run in the node: what the console showed after the banner, and the exit status.
  std::string RunNode(int& exitStatus) {
    // The host's console grows over all runs of a test, and some tests call this more than once.
    // The size taken before the run marks where its own output starts.
    const std::size_t before = host_.console().size();
    exitStatus = vantrim::Run(dos_);
    const std::string shown = host_.console().substr(before);
    EXPECT_EQ(shown.substr(0, kBanner.size()), kBanner);
    // The smaller size keeps substr within the text: if a run showed only 10 bytes, substr(10)
    // gives "", while a start past the end would throw std::out_of_range and hide the failed
    // banner check.
    return shown.substr(std::min(shown.size(), kBanner.size()));
  }

  // Members are built in this order and destroyed in reverse. dos_ is constructed from host_, so
  // host_ has to stand before it.
  testing::ScratchDirectory node_;
  std::filesystem::path previous_;
  testing::TestHost host_;
  DosMachine dos_;
};

// content is a std::string so that it can hold NUL bytes. Such a literal needs the s suffix:
// without it "NET\0MAIL b" would end at the NUL and leave "NET". settings is written in the form
// that Describe gives.
struct ReadCase {
  const char* name;
  std::string content;
  std::string settings;
};

TEST_F(ControlFileTest, KeywordAndValueRules) {
  // Only a space ends a word here. In "PASSWORD  2:250/7.1 \t Se\tcret  more words" the address
  // ends at the first space after it, the blanks up to "Se" are skipped, and the password runs to
  // the next space, with its TAB kept: "Se\tcret". In new cases, mind that a \x escape takes in
  // every hex digit after it, so the next character must not be 0 to 9 or a to f.
  const ReadCase cases[] = {
      {"empty file", "", ""},
      {"keyword folded, value keeps its case", "netmail C:\\Mail\r\n", "netmail=[C:\\Mail]"},
      {"mixed-case keyword", "AreasFile Areas.Bbs\r\n", "areas=[Areas.Bbs]"},
      {"only a to z are folded", "NETMA\xFDL x\r\nnetma\xFDl y\r\n", ""},
      {"a TAB alone does not separate", "SYSOP\tSam\r\n", ""},
      {"a TAB before the space is trimmed off the keyword", "SYSOP\t Sam\r\n", "sysop=[Sam]"},
      {"blanks inside a value stay", "SYSOP   Sam \t Sysop \t \r\n", "sysop=[Sam \t Sysop]"},
      {"indented keyword line", " \t NETMAIL N\r\n", "netmail=[N]"},
      {"unknown keywords", "NETMAIL: N\r\nNET MAIL\r\nFORWARD_QUEUE\r\n", ""},
      {"a near miss of FORWARD_QUE names the queue while no FORWARD_QUE line does",
       "FORWARD_QUEUE Q\r\n", "queue=[Q]"},
      {"but a FORWARD_QUE line wins", "FORWARD_QUE Q\r\nFWD_QUE R\r\n", "queue=[Q]"},
      {"comment", "%NETMAIL N\r\n", ""},
      {"an indented % makes no comment but an unknown keyword", " %NETMAIL N\r\n", ""},
      {"a line without a space after trimming", "FORWARD_QUE\r\nSYSOP \t \r\n", ""},
      {"an empty value keeps the earlier one", "NETMAIL N\r\nNETMAIL   \r\n", "netmail=[N]"},
      {"a later line replaces an earlier one", "NETMAIL A\r\nNETMAIL B\r\n", "netmail=[B]"},
      {"all four texts", "NETMAIL N\r\nAREASFILE A\r\nSYSOP S\r\nFORWARD_QUE Q\r\n",
       "netmail=[N] areas=[A] sysop=[S] queue=[Q]"},
      // ADDRESS
      {"two-part address", "ADDRESS 250/1\r\n", "address=250/1"},
      {"zone skipped", "ADDRESS 1:250/5\r\n", "address=250/5"},
      {"zone and point", "ADDRESS 2:250/5.5\r\n", "address=250/5"},
      {"domain", "ADDRESS 2:250/5@fidonet\r\n", "address=250/5"},
      {"only the first word", "ADDRESS 250/5 7\r\n", "address=250/5"},
      {"byte-order mark", "\xEF\xBB\xBFSYSOP Sam\r\n", "sysop=[Sam]"},
      {"empty net", "address /5\r\n", "address=0/5"},
      // PASSWORD
      {"password and remark", "PASSWORD 250/5 SECRET uplink\r\n", "passwords=[250/5 SECRET]"},
      {"password as the last word", "PASSWORD 250/5 SECRET\r\n", "passwords=[250/5 SECRET]"},
      {"first word after the address", "PASSWORD  2:250/7.1 \t Se\tcret  more words  \r\n",
       "passwords=[250/7 Se\tcret]"},
      {"entries in file order, never merged",
       "PASSWORD 250/5 A x\r\nNETMAIL N\r\nPASSWORD 250/5 B x\r\npassword 250/6 c x\r\n",
       "netmail=[N] passwords=[250/5 A][250/5 B][250/6 c]"},
      // the line rule
      {"CR alone ends a line", "SYSOP a\rNETMAIL b", "netmail=[b] sysop=[a]"},
      {"a last line without a line end", "SYSOP a\r\nNETMAIL b", "netmail=[b] sysop=[a]"},
      {"Unix file", "SYSOP a\nNETMAIL b\nPASSWORD 250/5 P x\n",
       "netmail=[b] sysop=[a] passwords=[250/5 P]"},
      {"an LF alone in a file with CRs ends the run", "SYSOP a\nNETMAIL b\r\n", "missing"},
      {"NUL bytes are dropped", "NET\0MAIL b\0c\r\n"s, "netmail=[bc]"},
      {"byte 26 ends the file", "SYSOP a\r\n\x1aNETMAIL b\r\n", "sysop=[a]"},
      {"a CR after byte 26 does not count", "SYSOP a\nNETMAIL b\n\x1a\r\n",
       "netmail=[b] sysop=[a]"},
  };
  for (const ReadCase& c : cases) {
    // The trace puts the case's name into a failure message, and EXPECT_EQ lets the remaining
    // cases run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAs(c.content), c.settings);
  }
}

TEST_F(ControlFileTest, StopsOnceEverythingIsSetAndThePasswordsAreBehind) {
  // Four of the five settings that the early stop waits for. FORWARD_QUE is kept apart so that a
  // case can leave it out and show that the file is then read to its end.
  const std::string all = "ADDRESS 250/1\r\nNETMAIL N\r\nAREASFILE A\r\nSYSOP S\r\n";
  const std::string queue = "FORWARD_QUE Q\r\n";
  // Stops short of the sysop, since many cases change that name: "sysop=[T]" proves that the line
  // ending the password block was still taken.
  const std::string settings = "address=250/1 netmail=[N] areas=[A] ";
  // In the first case both passwords are read, SYSOP T is taken and ends the reading, and 250/7 is
  // never reached. An ADDRESS of 0/1 counts as not set because its net is 0, so there the later
  // password is read. Settings placed after the stop must repeat the values already read, as
  // "ADDRESS 250/1 2:250/1" does; another value would end the run and give "missing".
  const ReadCase cases[] = {
      {"the third password follows a SYSOP line",
       all + queue +
           "PASSWORD 250/5 P5 x\r\nPASSWORD 250/6 P6 x\r\nSYSOP T\r\nPASSWORD 250/7 P7 x\r\n",
       settings + "sysop=[T] queue=[Q] passwords=[250/5 P5][250/6 P6]"},
      {"without FORWARD_QUE the file is read to its end",
       all + "PASSWORD 250/5 P5 x\r\nPASSWORD 250/6 P6 x\r\nSYSOP T\r\nPASSWORD 250/7 P7 x\r\n",
       settings + "sysop=[T] passwords=[250/5 P5][250/6 P6][250/7 P7]"},
      {"a net of 0 never stops",
       "ADDRESS 0/1\r\nNETMAIL N\r\nAREASFILE A\r\nSYSOP S\r\n" + queue +
           "PASSWORD 250/5 P5 x\r\nSYSOP T\r\nPASSWORD 250/6 P6 x\r\n",
       "address=0/1 netmail=[N] areas=[A] sysop=[T] queue=[Q] passwords=[250/5 P5][250/6 P6]"},
      {"the rest of the file is not read",
       all + queue + "PASSWORD 250/5 P5 x\r\nSYSOP T\r\nADDRESS 250/1 2:250/1\r\nNETMAIL N\r\n",
       settings + "sysop=[T] queue=[Q] passwords=[250/5 P5]"},
      {"an unknown keyword ends the block",
       all + queue + "PASSWORD 250/5 P5 x\r\nFORWARD_QUEUE R\r\nPASSWORD 250/6 P6 x\r\n",
       settings + "sysop=[S] queue=[Q] passwords=[250/5 P5]"},
      {"an indented % ends the block",
       all + queue + "PASSWORD 250/5 P5 x\r\n  % note\r\nPASSWORD 250/6 P6 x\r\n",
       settings + "sysop=[S] queue=[Q] passwords=[250/5 P5]"},
      {"a comment and a line without a space do not",
       all + queue + "PASSWORD 250/5 P5 x\r\n% note\r\nJUNK\r\nPASSWORD 250/6 P6 x\r\n",
       settings + "sysop=[S] queue=[Q] passwords=[250/5 P5][250/6 P6]"},
      {"the line that ends the block still counts",
       all + queue + "PASSWORD 250/5 P5 x\r\nNETMAIL M\r\nPASSWORD 250/6 P6 x\r\n",
       "address=250/1 netmail=[M] areas=[A] sysop=[S] queue=[Q] passwords=[250/5 P5]"},
      {"passwords first: the stop waits for the last setting",
       "PASSWORD 250/5 P5 x\r\n" + all + queue + "PASSWORD 250/6 P6 x\r\n",
       settings + "sysop=[S] queue=[Q] passwords=[250/5 P5]"},
      {"Unix file",
       "ADDRESS 250/1\nNETMAIL N\nAREASFILE A\nSYSOP S\nFORWARD_QUE Q\n"
       "PASSWORD 250/5 P5 x\nSYSOP T\nPASSWORD 250/6 P6 x\n",
       settings + "sysop=[T] queue=[Q] passwords=[250/5 P5]"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A PASSWORD line left unread fails the run's exit status but does not end the reading, so
    // these cases still give settings and not "missing".
    EXPECT_EQ(ReadAs(c.content), c.settings);
  }
}

// Lines that set nothing, or less than the sysop meant, are told with their line number; the
// settings are what the rules above give all the same.
TEST(ControlFileWarningTest, TellsTheLinesThatLookLikeMistakes) {
  const std::string all =
      "ADDRESS 250/1\r\nNETMAIL N\r\nAREASFILE A\r\nSYSOP S\r\nFORWARD_QUE Q\r\n";
  const struct {
    const char* name;
    std::string content;
    // "!" in front: the warning fails the run; "X": the run ends there
    std::vector<std::string> warnings;
  } cases[] = {
      {"TAB between keyword and value",
       "% note\r\nADDRESS\t2:250/1\r\n",
       {"AREAFIX.CTL line 2 sets nothing: a TAB, not a space, follows ADDRESS"}},
      {"colon after the keyword, any case",
       "netmail: C:\\Mail\r\nSYSOP:Sam\r\n",
       {"AREAFIX.CTL line 1 sets nothing: a colon follows NETMAIL (a space must)",
        "AREAFIX.CTL line 2 sets nothing: a colon follows SYSOP (a space must)"}},
      {"misspellings",
       "FORWARD_QUEUE Q\r\nAdress 2:250/1\r\nPASWORD 250/5 P x\r\nAREAFILE A\r\nSYSOPS S\r\n",
       {"AREAFIX.CTL line 1 sets nothing: is FORWARD_QUEUE meant to be FORWARD_QUE?",
        "AREAFIX.CTL line 2 sets nothing: is Adress meant to be ADDRESS?",
        "AREAFIX.CTL line 3 sets nothing: is PASWORD meant to be PASSWORD?",
        "AREAFIX.CTL line 4 sets nothing: is AREAFILE meant to be AREASFILE?",
        "AREAFIX.CTL line 5 sets nothing: is SYSOPS meant to be SYSOP?"}},
      {"the queue keyword in the spellings of other tools",
       "FORWARD QUE q\r\nFORWARDQUEUE q\r\nFWD_QUE q\r\nfwd_queue q\r\nForward-Que q\r\n",
       {"AREAFIX.CTL line 1 sets nothing: is FORWARD QUE meant to be FORWARD_QUE?",
        "AREAFIX.CTL line 2 sets nothing: is FORWARDQUEUE meant to be FORWARD_QUE?",
        "AREAFIX.CTL line 3 sets nothing: is FWD_QUE meant to be FORWARD_QUE?",
        "AREAFIX.CTL line 4 sets nothing: is fwd_queue meant to be FORWARD_QUE?",
        "AREAFIX.CTL line 5 sets nothing: is Forward-Que meant to be FORWARD_QUE?"}},
      {"PASS WORD and PASSWD",
       "PASS WORD 250/5 P x\r\nPASSWD 250/5 P x\r\n",
       {"AREAFIX.CTL line 1 sets nothing: is PASS WORD meant to be PASSWORD?",
        "AREAFIX.CTL line 2 sets nothing: is PASSWD meant to be PASSWORD?"}},
      {"an ADDRESS with a control byte in its first word",
       "ADDRESS 2:250/1.3@fidonet\x01 x\r\n",
       {"AREAFIX.CTL line 1: ADDRESS 2:250/1.3@fidonet\x01 holds a control byte; taking no "
        "address"}},
      {"lines after the early stop that would set another value end the run",
       all + "PASSWORD 250/5 P5 x\r\nSYSOP S\r\nSYSOP S\r\nADDRESS 250/1 more\r\n"
             "AREASFILE B\r\nNETMAIL M\r\n",
       {"XAREAFIX.CTL line 10 is not read, but would set AREASFILE to B, not A"}},
      {"an LF alone in a file of CR LF lines ends the run before the first line",
       "PASSWORD 250/5\r\n% inserted\nFORWARD_QUE Q\r\n",
       {"XAREAFIX.CTL line 2 holds an LF without a CR: it reads as two lines joined"}},
      {"further off, or nothing to set: no warning",
       "ADDRESSBOOK x\r\nSYSTEM x\r\nSYS x\r\nADRESS\r\nNETMAIL:\r\nECHOAREA x y\r\n"
       "  %NETMAIL old\r\n",
       {}},
      {"ADDRESS of several words",
       "ADDRESS 2:250/1 2:250/2\r\n",
       {"AREAFIX.CTL line 1: ADDRESS holds more than one word; taking 2:250/1"}},
      {"PASSWORD lines the early stop leaves unread",
       all + "PASSWORD 250/5 P5 x\r\nSYSOP T\r\nPASSWORD 250/6 P6 x\r\n%PASSWORD 250/7 P7 x\r\n"
             "  password 250/8 P8 x\r\n",
       {"!AREAFIX.CTL line 8 is not read: reading stops once the settings are there and the "
        "PASSWORD lines are behind; move it up to the other PASSWORD lines",
        "!AREAFIX.CTL line 10 is not read: reading stops once the settings are there and the "
        "PASSWORD lines are behind; move it up to the other PASSWORD lines"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlSettings settings;
    PasswordTable passwords;
    std::vector<ControlFileWarning> warnings;
    // Works on the bytes alone, without a node or a console. The file name is left at its default,
    // which is why the texts say AREAFIX.CTL.
    ReadControlLines(c.content, settings, passwords, &warnings);
    std::vector<std::string> shown;
    for (const ControlFileWarning& warning : warnings) {
      // The explanation is looked at first: a warning that has one ends the run, so it shows as
      // "X" whatever failsRun says.
      shown.push_back((!warning.explanation.empty() ? "X"
                       : warning.failsRun           ? "!"
                                                    : "") +
                      warning.text);
    }
    // Comparing whole vectors checks the order and the number as well, so a warning too many fails
    // a case, also where none is expected.
    EXPECT_EQ(shown, c.warnings);
  }
}

TEST_F(ControlFileTest, HoldsTwoHundredFiftyFivePasswords) {
  std::string content;
  for (int i = 1; i <= 255; ++i) content += "PASSWORD 250/" + std::to_string(i) + " P x\r\n";
  node_.WriteFile("AREAFIX.CTL", content);
  RunContext ctx(dos_);
  // An entry from before the read, which the reader has to clear. If it stayed, the 255th line
  // would be the 256th entry and raise fault 9.
  ctx.passwordTable.Append(PasswordEntry{"EARLIER", 1, 1});
  ASSERT_TRUE(ReadControlFile(ctx));
  // ASSERT, not EXPECT: at(255) below needs a full table.
  ASSERT_EQ(ctx.passwordTable.count(), 255);
  EXPECT_EQ(ctx.passwordTable.at(1).nodeNumber, 1);
  EXPECT_EQ(ctx.passwordTable.at(255).nodeNumber, 255);
}

TEST_F(ControlFileTest, FindsTheFileWhateverTheCaseOfItsName) {
  // Each test has a node of its own, so the lower-case name is the only control file there.
  EXPECT_EQ(ReadAs("SYSOP Sam\r\n", "areafix.ctl"), "sysop=[Sam]");
}

TEST_F(ControlFileTest, MissingOrUnreadableFileEndsTheRunWithANotice) {
  // The name is one letter short, so this file must not be taken for the control file. It stays in
  // the node for the run below, which has to end with the notice.
  EXPECT_EQ(ReadAs("SYSOP Sam\r\n", "AREAFIX.CT"), "missing");
  int exitStatus = 0;
  EXPECT_EQ(RunNode(exitStatus), "Could not find AreaFix.Ctl\r\nExiting...");
  EXPECT_EQ(exitStatus, kExitFailure);

  // A directory of that name cannot be read as a file.
  node_.MakeDirectory("AREAFIX.CTL");
  EXPECT_EQ(RunNode(exitStatus), "Could not find AreaFix.Ctl\r\nExiting...");
  EXPECT_EQ(exitStatus, kExitFailure);
}

// A file that stands there but may not be read (another user's, mode 600) keeps the notice of
// a missing one, and standard error gives the true reason.
TEST_F(ControlFileTest, AnUnreadableFileIsToldWithItsReason) {
  // Both files are well formed, so only the failure set for a case can end its run.
  node_.WriteFile("AREAFIX.CTL", "ADDRESS 250/1\r\nNETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\n");
  node_.WriteFile("AREAS.BBS", "#PASS\\ONE ONE 250/5\r\n");
  // The first reason is just the start of the message, as more follows it; the second is the
  // message up to its line end.
  const struct {
    const char* file;
    std::string console;
    std::string reason;
  } cases[] = {
      {"AREAFIX.CTL", "Could not find AreaFix.Ctl\r\nExiting...",
       "vantrim: cannot read AREAFIX.CTL in the working directory "},
      {"AREAS.BBS", "Could not find Areas file AREAS.BBS\r\nExiting...",
       "vantrim: cannot read the areas file AREAS.BBS (access denied): run vantrim as a user who "
       "may read it, or give that user the right to\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this the refused AREAFIX.CTL of the first case would end the second run before it
    // came to AREAS.BBS.
    host_.ClearFailures();
    // The host refuses the open itself, so the test does not depend on file modes, which would not
    // keep root from reading.
    host_.FailCall(testing::HostCall::kOpen, c.file, kDosAccessDenied);
    const std::size_t before = host_.errors().size();
    int exitStatus = 0;
    EXPECT_EQ(RunNode(exitStatus), c.console);
    EXPECT_EQ(exitStatus, kExitFailure);
    const std::string explained = host_.errors().substr(before);
    EXPECT_TRUE(explained.starts_with(c.reason)) << explained;
    // Needed for the control file, whose expected start ends before the words that give the cause.
    EXPECT_NE(explained.find("(access denied)"), std::string::npos) << explained;
  }
}

TEST_F(ControlFileTest, AFaultEndsTheRunWithItsReport) {
  std::string passwords;
  // One line more than kPasswordCapacity, so the last one raises fault 9.
  for (int i = 1; i <= 256; ++i) passwords += "PASSWORD 250/" + std::to_string(i) + " P x\r\n";
  // 32768 is one more than an int16_t holds, hence fault 6, also for the node in front of a point.
  // In "250/5\tSECRET" the TAB separates nothing, so the address is the only word and the password
  // is missing: fault 5.
  const struct {
    const char* name;
    std::string content;
    int fault;
  } cases[] = {
      {"address without a slash", "ADDRESS 250\r\n", 5},
      {"address out of range", "ADDRESS 2:32768/1\r\n", 6},
      {"password without a password", "PASSWORD 250/5\r\n", 5},
      {"password split by a TAB", "PASSWORD 250/5\tSECRET\r\n", 5},
      {"password address without a slash", "PASSWORD 250.5 SECRET x\r\n", 5},
      {"password node out of range", "PASSWORD 250/32768.1 SECRET x\r\n", 6},
      {"a 256th password", passwords, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node_.WriteFile("AREAFIX.CTL", c.content);
    int exitStatus = 0;
    EXPECT_EQ(RunNode(exitStatus),
              "Error  " + std::to_string(c.fault) + " Encountered.\r\nPlease Report");
    EXPECT_EQ(exitStatus, kExitFailure);
  }
}

TEST_F(ControlFileTest, AMissingForwardQueueEndsTheRunBeforeTheAreasFile) {
  // The file is complete and FWDQUE.TXT is never written, so the missing queue is what ends the
  // run. ReadForwardQueue adds a remedy to the fault and throws it on with its number unchanged,
  // so the console shows 53.
  node_.WriteFile("AREAFIX.CTL",
                  "ADDRESS 250/1\r\nNETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n"
                  "FORWARD_QUE FWDQUE.TXT\r\nPASSWORD 250/5 SECRET x\r\n");
  node_.WriteFile("AREAS.BBS", "#PASS\\ONE ONE 250/5\r\n");
  node_.WriteFile("PASS/ONE/1.MSG", "x");
  node_.MakeDirectory("NETMAIL");
  // Taken after the whole node is set up, so that any file or directory the run adds or removes
  // shows as a difference.
  const auto before = node_.Tree();
  int exitStatus = 0;
  EXPECT_EQ(RunNode(exitStatus), "Error  53 Encountered.\r\nPlease Report");
  EXPECT_EQ(exitStatus, kExitFailure);
  EXPECT_EQ(node_.Tree(), before);
  // The areas file is compared by its bytes as well: the run must end without rewriting it.
  EXPECT_EQ(node_.ReadFile("AREAS.BBS"), "#PASS\\ONE ONE 250/5\r\n");
}

}  // namespace
}  // namespace vantrim
