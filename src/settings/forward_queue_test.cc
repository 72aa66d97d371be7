// SPDX-License-Identifier: GPL-2.0-or-later
// The forward-queue reader: the record rule, the tags it takes, and the file it reads.
#include "settings/forward_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_directory.h"
#include "testing/test_host.h"
#include "util/fault.h"

namespace vantrim {
namespace {

using std::string_literals::operator""s;

// Checks the splitting of bytes into records, the tags taken from those records and the reading of
// a file by name. Expected and actual lists are compared as one bracketed string, so {"a", ""}
// becomes "[a][]" and blank or empty elements stay visible. Collect and ReadNamed turn a raised
// fault into its number, with 0 for none. The tags gathered up to that point remain available,
// through an output argument in the one and through ctx_ in the other.
std::string Show(const std::vector<Text>& texts) {
  std::string shown;
  for (const Text& text : texts) shown += "[" + text + "]";
  return shown;
}

std::vector<Text> TagsOf(const ForwardQueueList& list) {
  std::vector<Text> tags;
  // The list counts from 1, so the loop includes count() itself; an empty list gives no pass.
  for (int i = 1; i <= list.count(); ++i) tags.push_back(list.at(i));
  return tags;
}

// The fault number that collecting the tags of `content` raises, or 0; the tags in `tags`.
int Collect(const std::string& content, std::vector<Text>& tags) {
  ForwardQueueList list;
  int fault = 0;
  try {
    CollectForwardQueueTags(content, list);
  } catch (const RunFault& raised) {
    fault = raised.number;
  }
  // Copied after the try block, so that a fault does not lose the tags appended before it.
  tags = TagsOf(list);
  return fault;
}

TEST(ForwardQueueRecordTest, SplitsByTheRecordRule) {
  struct Case {
    const char* name;
    // A std::string, because some contents hold NUL bytes: as a plain C string, "a\0b" would end
    // after the "a".
    std::string content;
    std::vector<Text> records;
  };
  // In "a,b\r\n,\r\n" the second line holds one comma, which ends one empty record, and its line
  // end ends another; nothing follows, so there are four records. In "a\n\rb\r\nc" the CR after
  // the LF is dropped, yet the file has a CR and so its LFs end no lines. Where a hex escape comes
  // before a letter or digit that could extend it, the literal is split: "\x1a" followed directly
  // by "cd" would be read as one longer escape.
  const Case cases[] = {
      {"empty file", "", {}},
      {"one line", "1 2 ABC D", {"1 2 ABC D"}},
      {"comma-separated", "1 2 ABC D,3 4 XYZ W", {"1 2 ABC D", "3 4 XYZ W"}},
      {"lines", "1 2 A X\r\n3 4 B Y\r\n", {"1 2 A X", "3 4 B Y"}},
      {"CR alone ends a line", "a\rb", {"a", "b"}},
      {"empty records", "a,b\r\n,\r\n", {"a", "b", "", ""}},
      {"spaces around", "  lead ,  x  ", {"lead", "x"}},
      {"TAB in front is not skipped first but trimmed", "\tx\t ,y", {"x\t", "y"}},
      {"quoted over a comma and a line end", "\"1 2, X\r\nY\" ,next", {"1 2, X\r\nY", "next"}},
      {"quoted keeps its blanks", "\"  a\t \"\r\nb", {"  a\t ", "b"}},
      {"byte after the quote begins a record", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"quote inside an unquoted record", "ab\"cd\",e", {"ab\"cd\"", "e"}},
      {"unclosed quote runs to the end", "\"abc\r\ndef", {"abc\r\ndef"}},
      {"empty quotes", "\"\",x", {"", "x"}},
      {"stray LF is dropped", "a\nb\r\nc", {"ab", "c"}},
      {"LF CR ends nothing", "a\n\rb\r\nc", {"ab", "c"}},
      {"LF-only file", "1 2 A B\n3 4 C D\n", {"1 2 A B", "3 4 C D"}},
      {"LF-only quoted over lines", "\"x\ny\"\nz", {"x\ny", "z"}},
      {"NUL dropped everywhere", "a\0b,\"c\0d\",\0"s, {"ab", "cd"}},
      {"NUL between LF and CR", "a\n\0\rb\r\nc"s, {"ab", "c"}},
      {"byte 26 ends the file", "a,b\x1a,c", {"a", "b"}},
      {"byte 26 inside quotes",
       "\"ab\x1a"
       "cd\"",
       {"ab"}},
      {"byte 26 makes an LF-only file", "a\nb\x1a\r\n", {"a", "b"}},
      {"only spaces", "   ", {}},
      {"spaces after a comma", "a,   ", {"a"}},
      {"spaces after a line end", "a\r\n   ", {"a"}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; EXPECT_EQ lets the later rows run all the same.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(SplitForwardQueueRecords(c.content)), Show(c.records));
  }
}

TEST(ForwardQueueTagTest, TakesTheThirdWordOfRecordsThatBeginWithADigit) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<Text> tags;
  };
  // "1 2 A X\n1 2 B X\r\n" contains a CR, so its lone LF is dropped and the text becomes the
  // single record "1 2 A X1 2 B X", which gives just A. With no CR in the file, the same LF would
  // end a line and B would be taken too.
  const Case cases[] = {
      {"two records on a line", "1 2 ABC D,3 4 XYZ W", {"ABC", "XYZ"}},
      {"TAB-led line", "\t1 2 TAG X\r\n", {"TAG"}},
      {"letter-led and blank records passed over", "AREA 1 2 X\r\n\r\n1 2 T X\r\n", {"T"}},
      {"quoted", "\"1 2 Q X\"\r\n", {"Q"}},
      {"quoted over two lines", "\"1 2 \r\nQ X\"", {"Q"}},
      {"exactly three words", "1 2 LAST", {"LAST"}},
      {"several spaces between words", "1  2   TAG   X  ", {"TAG"}},
      {"a TAB splits words as a space does", "1 2 A\tB C", {"A"}},
      {"TABs between all words", "20261220\t2:250/12\tRETRO\twaiting", {"RETRO"}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "1 2 RETRO X\r\n",
       {"RETRO"}},
      {"case kept, duplicates kept", "1 2 abc X,1 2 ABC X,1 2 abc X", {"abc", "ABC", "abc"}},
      {"first word only begins with a digit", "1a b c d", {"c"}},
      {"a point is not a digit", ".5 2 X Y", {}},
      {"LF-only file", "1 2 A X\n1 2 B X\n", {"A", "B"}},
      {"stray LFs join lines", "1 2 A X\n1 2 B X\r\n", {"A"}},
      {"byte 26 ends the file",
       "1 2 A X\r\n\x1a"
       "1 2 B X\r\n",
       {"A"}},
      {"empty file", "", {}},
      {"trailing spaces", "1 2 A X\r\n   ", {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> tags;
    EXPECT_EQ(Collect(c.content, tags), 0);
    EXPECT_EQ(Show(tags), Show(c.tags));
  }
}

TEST(ForwardQueueTagTest, FaultsForShortRecordsAndAFullList) {
  struct Case {
    const char* name;
    std::string content;
    int fault;
    int tagsKept;
  };
  std::string full;
  // Builds records with the tags T1 to T255, which fill the list exactly; the last row adds one
  // more to cross the limit.
  for (int i = 1; i <= 255; ++i) full += "1 2 T" + std::to_string(i) + " X\r\n";
  // tagsKept counts what was appended before the fault: in "1 2 A X\r\n1\r\n" the first record has
  // already given A when the one-word record raises 5, so 1 tag is left.
  const Case cases[] = {
      {"one word", "1 2 A X\r\n1\r\n", 5, 1},       {"two words", "1 2", 5, 0},
      {"two words split by a TAB", "1\t2", 5, 0},   {"255 tags fit", full, 0, 255},
      {"a 256th tag", full + "1 2 LAST X", 9, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> tags;
    EXPECT_EQ(Collect(c.content, tags), c.fault);
    EXPECT_EQ(tags.size(), static_cast<std::size_t>(c.tagsKept));
  }
}

// The reader over a real file, named as the control file names it.
class ReadForwardQueueTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, not of this list: host_ has to stay
  // declared before dos_, and dos_ before ctx_, since each is handed to the next.
  ReadForwardQueueTest() : dos_(host_), ctx_(dos_) {}

  int ReadNamed(const std::string& name) {
    ctx_.settings.forwardQueueFile = name;
    try {
      ReadForwardQueue(ctx_);
    } catch (const RunFault& fault) {
      return fault.number;
    }
    // 0 says that no fault was raised, not that the reader returned true.
    return 0;
  }

  testing::ScratchDirectory node_;
  testing::TestHost host_;
  DosMachine dos_;
  SettingsContext ctx_;
};

TEST_F(ReadForwardQueueTest, ReadsTheNamedFileAfresh) {
  node_.WriteFile("QUEUE/FWDQUE.LST", "1 2 FIRST X\r\n% 1 2 NOT X\r\n1 2 SECOND X\r\n");
  // Stands for the result of an earlier read. It is absent from the expected list, so the reader
  // has to empty the list before it fills it.
  ctx_.forwardQueueList.Append("EARLIER");
  EXPECT_EQ(ReadNamed(node_.At("QUEUE/FWDQUE.LST")), 0);
  EXPECT_EQ(Show(TagsOf(ctx_.forwardQueueList)), "[FIRST][SECOND]");
}

TEST_F(ReadForwardQueueTest, FaultsForAMissingFileOrDirectory) {
  // With the directory in place, the first name lacks just its file; the second lacks the
  // directory too, which has a fault number of its own.
  node_.MakeDirectory("QUEUE");
  EXPECT_EQ(ReadNamed(node_.At("QUEUE/FWDQUE.LST")), kFaultFileNotFound);
  EXPECT_EQ(ReadNamed(node_.At("NOWHERE/FWDQUE.LST")), kFaultPathNotFound);
  EXPECT_EQ(ctx_.forwardQueueList.count(), 0);
}

TEST_F(ReadForwardQueueTest, FaultsForRefusedAccess) {
  // A directory under the wanted name: the name exists, so the fault must be refused access and
  // not a missing file.
  node_.MakeDirectory("QUEUE/FWDQUE.DIR");
  EXPECT_EQ(ReadNamed(node_.At("QUEUE/FWDQUE.DIR")), kFaultAccessError);
  // The file has to exist, so that the failure set up for each row is the one reason for its
  // fault.
  node_.WriteFile("QUEUE/FWDQUE.LST", "1 2 TAG X\r\n");
  const struct {
    DosError error;
    int fault;
  } cases[] = {
      {kDosSharingViolation, kFaultPermissionDenied},
      {kDosLockViolation, kFaultPermissionDenied},
      {kDosAccessDenied, kFaultAccessError},
      {kDosTooManyOpenFiles, kFaultTooManyFiles},  // never "not found" for a file that is there
      {kDosGeneralFailure, kFaultDeviceIo},
      {kDosDiskFull, kFaultDiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Removes the failure of the previous row, so that each row meets its own error alone.
    host_.ClearFailures();
    host_.FailCall(testing::HostCall::kOpen, "FWDQUE.LST", c.error);
    EXPECT_EQ(ReadNamed(node_.At("QUEUE/FWDQUE.LST")), c.fault);
  }
}

}  // namespace
}  // namespace vantrim
