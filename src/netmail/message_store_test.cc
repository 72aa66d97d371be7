// SPDX-License-Identifier: GPL-2.0-or-later
// The message store's temporary names and what it makes of a stopped run's leftovers: numbered
// only with the areas file they were written with in place, removed when they already have a
// number, and never touched when another node wrote them.
#include "netmail/message_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "netmail/message_writer.h"
#include "run/dry_run_effects.h"
#include "run/run_context.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"
#include "util/fault.h"

namespace vantrim {
namespace {

using testing::HostCall;
using testing::HostSpelling;
using testing::MessageName;
using testing::ScratchDirectory;
using testing::TestHost;
namespace fs = std::filesystem;

TEST(TemporaryMessageNameTest, CarriesItsTagAndIsNeverAMessageName) {
  const TemporaryMessageTag tag{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
  const Text lower = TemporaryMessageName(tag, 7, true);
  EXPECT_EQ(lower, "vt-0123456789abcdef-fedcba9876543210-007.tmp");
  EXPECT_EQ(TemporaryMessageName(tag, 999, false), "VT-0123456789ABCDEF-FEDCBA9876543210-999.TMP");
  TemporaryMessageTag read;
  ASSERT_TRUE(ParseTemporaryMessageName(lower, read));
  EXPECT_EQ(read, tag);
  ASSERT_TRUE(ParseTemporaryMessageName("Vt-0123456789abcdef-FEDCBA9876543210-000.Tmp", read));
  EXPECT_EQ(read, tag);
  for (const char* other : {"vtmsg000.tmp", "vt-0123456789abcdef-fedcba9876543210-007.msg",
                            "vt-0123456789abcdeg-fedcba9876543210-007.tmp",
                            "vt-0123456789abcdef-fedcba9876543210-07a.tmp",
                            "vt-0123456789abcdef_fedcba9876543210-007.tmp",
                            "vt-0123456789abcdef-fedcba9876543210-0007.tmp"}) {
    EXPECT_FALSE(ParseTemporaryMessageName(other, read)) << other;
  }
}

class MessageStoreTest : public ::testing::Test {
 protected:
  MessageStoreTest() : dos_(host_), ctx_(dos_) {
    InitMessageHeader(ctx_);
    ctx_.versionString = kVersionString;
    ctx_.settings.netmailDir = scratch_.At("netmail");
    ctx_.settings.areasFile = scratch_.At("areas.bbs");
    scratch_.MakeDirectory("netmail");
    scratch_.WriteFile("areas.bbs", "old areas\r\n");
  }

  // Writes `count` complete messages as a run whose new areas file is `newAreas` does, and
  // stops before they have numbers. Gives their names.
  std::vector<std::string> WriteLeftovers(const std::string& newAreas, int count) {
    scratch_.WriteFile(newAreas, "new areas " + newAreas + "\r\n");
    ctx_.pendingAreas.temporaryName = HostPath(scratch_.At(newAreas));
    ctx_.temporaryTag = {};
    ScanMessageNumbers(ctx_);
    for (int i = 0; i < count; ++i) {
      BeginMessage(ctx_, "Sysop");
      WriteBodyText(ctx_, "line " + std::to_string(i));
      EndMessage(ctx_);
      WriteComposedMessages(ctx_);
    }
    std::vector<std::string> names;
    for (const WrittenMessage& message : ctx_.writtenMessages) {
      names.push_back(fs::path(message.temporaryName).filename().string());
    }
    ctx_.writtenMessages.clear();
    return names;
  }

  // The file that the areas path leads to now, as a run takes it once at its start.
  HostPath AreasTarget() { return dos_.ResolveLinks(ctx_.settings.areasFile); }

  std::vector<std::string> NetmailNames() const {
    std::vector<std::string> names;
    for (const std::string& path : scratch_.Tree()) {
      if (path.starts_with("netmail/") && path != "netmail/") names.push_back(path.substr(8));
    }
    return names;
  }

  ScratchDirectory scratch_;
  TestHost host_;
  DosMachine dos_;
  RunContext ctx_;
};

TEST_F(MessageStoreTest, ALeftoverIsNumberedOnlyWithItsAreasFileInPlace) {
  struct Case {
    const char* name;
    // After a run wrote two messages with the areas file "areas.bbs.vantrim-new" and stopped.
    std::function<void(const ScratchDirectory&)> then;
    bool numbered;  // else removed
  };
  std::vector<Case> cases = {
      {"its areas file went in",
       [](const ScratchDirectory& node) {
         fs::rename(node.At("areas.bbs.vantrim-new"), node.At("areas.bbs"));
       },
       true},
      {"stopped before its areas file went in", [](const ScratchDirectory&) {}, false},
      // The temporary areas file is gone but was never put in place: its messages are not owed.
      {"its areas file was removed instead",
       [](const ScratchDirectory& node) { fs::remove(node.At("areas.bbs.vantrim-new")); }, false},
      {"its areas file went in and was changed in place since",
       [](const ScratchDirectory& node) {
         fs::rename(node.At("areas.bbs.vantrim-new"), node.At("areas.bbs"));
         std::ofstream(node.At("areas.bbs"), std::ios::binary | std::ios::app) << "NEW\r\n";
       },
       true},
      {"its areas file went in and was replaced by another since",
       [](const ScratchDirectory& node) {
         fs::rename(node.At("areas.bbs.vantrim-new"), node.At("areas.bbs"));
         node.WriteFile("other.bbs", "new areas areas.bbs.vantrim-new\r\n");
         fs::rename(node.At("other.bbs"), node.At("areas.bbs"));
       },
       false},
  };
#ifndef _WIN32
  cases.push_back({"its areas file went in through a link",
                   [](const ScratchDirectory& node) {
                     fs::rename(node.At("areas.bbs.vantrim-new"), node.At("real.bbs"));
                     fs::remove(node.At("areas.bbs"));
                     fs::create_symlink("real.bbs", node.At("areas.bbs"));
                   },
                   true});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(scratch_.At("netmail"));
    scratch_.MakeDirectory("netmail");
    fs::remove(scratch_.At("areas.bbs"));
    scratch_.WriteFile("areas.bbs", "old areas\r\n");
    scratch_.WriteFile("netmail/4.msg", "theirs");
    const std::vector<std::string> leftovers = WriteLeftovers("areas.bbs.vantrim-new", 2);
    ASSERT_EQ(leftovers.size(), 2u);
    const std::string written = scratch_.ReadFile("netmail/" + leftovers[1]);
    c.then(scratch_);

    ReclaimTemporaryMessages(ctx_, AreasTarget());
    if (c.numbered) {
      EXPECT_EQ(NetmailNames(),
                (std::vector<std::string>{"4.msg", MessageName(5), MessageName(6)}));
      EXPECT_EQ(scratch_.ReadFile("netmail/" + MessageName(6)), written);
    } else {
      EXPECT_EQ(NetmailNames(), std::vector<std::string>{"4.msg"});
    }
    EXPECT_EQ(host_.console(), "");
    fs::remove(scratch_.At("areas.bbs.vantrim-new"));
    fs::remove(scratch_.At("real.bbs"));
  }
}

TEST_F(MessageStoreTest, ALeftoverWithANumberIsRemovedAndOthersAreLeftAlone) {
  const std::vector<std::string> leftovers = WriteLeftovers("areas.bbs.vantrim-new", 3);
  fs::rename(scratch_.At("areas.bbs.vantrim-new"), scratch_.At("areas.bbs"));
  const std::string netmail = HostSpelling(scratch_.At("netmail") + "/");
#ifdef _WIN32
  // A rename here is one step, never a second name: the first simply has its number.
  fs::rename(scratch_.At("netmail/" + leftovers[0]), scratch_.At("netmail/1.msg"));
  const std::string secondNameTold;
#else
  // The first was numbered with a rename made as a link and an unlink, stopped between them.
  fs::create_hard_link(scratch_.At("netmail/" + leftovers[0]), scratch_.At("netmail/1.msg"));
  const std::string secondNameTold = "Would remove " + netmail + leftovers[0] +
                                     ": a stopped run left it as a second name of a numbered "
                                     "message\r\n";
#endif
  // The third was cut off mid-write.
  fs::resize_file(scratch_.At("netmail/" + leftovers[2]), 200);
  // Another node that shares the directory has leftovers of its own with the same areas file.
  TemporaryMessageTag other;
  ASSERT_TRUE(ParseTemporaryMessageName(leftovers[1], other));
  other.node ^= 1;
  const std::string theirs = TemporaryMessageName(other, 0, host_.NamesAreCaseSensitive());
  scratch_.WriteFile("netmail/" + theirs, "another node's");
  const std::string legacy = "vtmsg000.tmp";
  scratch_.WriteFile("netmail/" + legacy, "not ours to judge");

  // A dry run tells each step and takes none.
  DescribeTheRun(ctx_);
  const std::vector<std::string> before = NetmailNames();
  ReclaimTemporaryMessages(ctx_, AreasTarget());
  EXPECT_EQ(NetmailNames(), before);
  EXPECT_EQ(host_.console(), secondNameTold + "Would number message " + netmail + leftovers[1] +
                                 " as " + netmail + MessageName(2) +
                                 ": a stopped run left it\r\nWould remove " + netmail +
                                 leftovers[2] + ": a stopped run left it\r\n");
  EXPECT_EQ(ctx_.messagesOwedBeforePlan, 1);

  ctx_.effects = &ApplyingEffects();
  ctx_.owedMessages = &NumberingOwedMessages();
  ctx_.messagesOwedBeforePlan = 0;
  ReclaimTemporaryMessages(ctx_, AreasTarget());
  std::vector<std::string> expected{"1.msg", MessageName(2), legacy, theirs};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NetmailNames(), expected);
  EXPECT_EQ(scratch_.ReadFile("netmail/" + theirs), "another node's");
}

// A leftover that stays could pass for owed once a later run's areas file takes the identity
// its name carries, so one that cannot be removed stops the run before it makes anything.
// The owed ones are numbered first.
TEST_F(MessageStoreTest, ALeftoverThatCannotBeRemovedIsAFault) {
  const std::vector<std::string> stale = WriteLeftovers("STALE.$$$", 1);
  const std::vector<std::string> owed = WriteLeftovers("areas.bbs.vantrim-new", 1);
  fs::rename(scratch_.At("areas.bbs.vantrim-new"), scratch_.At("areas.bbs"));
  host_.FailCall(HostCall::kUnlink, stale[0], kDosAccessDenied);
  try {
    ReclaimTemporaryMessages(ctx_, AreasTarget());
    ADD_FAILURE() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 75);
  }
  std::vector<std::string> expected{MessageName(2), stale[0]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NetmailNames(), expected);
}

// A listing of the netmail directory that fails part way shows only some leftovers: none is
// settled from it, and the run ends with the fault before it makes anything.
TEST_F(MessageStoreTest, ALeftoverListingThatFailsIsAFault) {
  const std::vector<std::string> owed = WriteLeftovers("areas.bbs.vantrim-new", 2);
  fs::rename(scratch_.At("areas.bbs.vantrim-new"), scratch_.At("areas.bbs"));
  host_.FailCall(HostCall::kList, "netmail", kDosReadFault);
  try {
    ReclaimTemporaryMessages(ctx_, AreasTarget());
    ADD_FAILURE() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.number, 57);
  }
  host_.ClearFailures();
  std::vector<std::string> expected = owed;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NetmailNames(), expected);
}

// Owed is a leftover whose areas file is in place, the very file and not a later one given its
// number (another birth time), and a second name outside the netmail directory (a snapshot of
// the node made with hard links) makes no leftover numbered.
TEST_F(MessageStoreTest, ALeftoverIsOwedByItsOwnAreasFileAloneWhateverItsOtherNames) {
  struct Case {
    const char* name;
    bool bornAgain;  // the areas file in place is a later file on the same number
    bool snapshot;
    bool owed;
  };
  for (const Case& c : {Case{"its own areas file in place", false, false, true},
                        Case{"a later file on the same number", true, false, false},
                        Case{"a second name in a snapshot", false, true, true}}) {
    SCOPED_TRACE(c.name);
    ScratchDirectory snapshot;
    fs::remove_all(scratch_.At("netmail"));
    scratch_.MakeDirectory("netmail");
    host_.SetBirthTime(1000);
    const std::vector<std::string> leftovers = WriteLeftovers("areas.bbs.vantrim-new", 2);
    fs::rename(scratch_.At("areas.bbs.vantrim-new"), scratch_.At("areas.bbs"));
    if (c.bornAgain) host_.SetBirthTime(2000);
    if (c.snapshot) {
      for (const std::string& name : leftovers) {
        fs::create_hard_link(scratch_.At("netmail/" + name), snapshot.At(name));
      }
    }
    ReclaimTemporaryMessages(ctx_, AreasTarget());
    const std::vector<std::string> owed = {MessageName(2), MessageName(3)};
    EXPECT_EQ(NetmailNames(), c.owed ? owed : std::vector<std::string>{});
  }
}

TEST_F(MessageStoreTest, NothingIsSettledWhileTheAreasFileCannotBeTold) {
  const std::vector<std::string> leftovers = WriteLeftovers("areas.bbs.vantrim-new", 1);
  fs::remove(scratch_.At("areas.bbs.vantrim-new"));
  fs::remove(scratch_.At("areas.bbs"));
  ReclaimTemporaryMessages(ctx_, AreasTarget());
  EXPECT_EQ(NetmailNames(), leftovers);
}

TEST_F(MessageStoreTest, AMessageThatCannotTakeItsNumberWaitsWhole) {
  WriteLeftovers("areas.bbs.vantrim-new", 0);
  host_.FailCall(HostCall::kRename, "netmail", kDosGeneralFailure);
  BeginMessage(ctx_, "Sysop");
  EndMessage(ctx_);
  WriteComposedMessages(ctx_);
  ASSERT_EQ(ctx_.writtenMessages.size(), 1u);
  const std::string waiting = fs::path(ctx_.writtenMessages[0].temporaryName).filename().string();
  PutMessagesInPlace(ctx_);
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{waiting});
  EXPECT_TRUE(ctx_.outcome.failed());
  EXPECT_NE(host_.console().find("Could not number message"), std::string::npos);

  // Written messages that are not owed are taken back.
  host_.ClearFailures();
  BeginMessage(ctx_, "Sysop");
  EndMessage(ctx_);
  WriteComposedMessages(ctx_);
  DiscardWrittenMessages(ctx_);
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{waiting});
}

}  // namespace
}  // namespace vantrim
