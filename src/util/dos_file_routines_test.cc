// SPDX-License-Identifier: GPL-2.0-or-later
// The handle-level file routines and the directory search with the found entry's name, on real
// scratch directories.
#include "util/dos_file_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/dos_file_fixture.h"
#include "testing/host_fixtures.h"

namespace vantrim {
namespace {

using std::string_literals::operator""s;
using vantrim::testing::MakeSystemEntry;
using vantrim::testing::MarkHidden;

// The tests drive the routines against files made in the fixture's scratch_ directory, and check
// both the out-arguments and what is left on disk. Names go in through the fixture's Name, which
// ends them with a NUL, and host_ counts the open files so that a leaked handle shows.
// Out-arguments often start at 99, a value no outcome here uses, to prove that the routine wrote
// them.
class DosFileRoutinesTest : public vantrim::testing::DosFileFixture {
 protected:
  DosFileRoutinesTest() : files_(dos_) {}

  // Every name a search with `attribute` reports, as FoundName gives it into 12 blanks.
  std::vector<std::string> Search(const Text& pattern, int16_t attribute) {
    std::vector<std::string> names;
    int16_t result = 0;
    // Each pass needs result 0; the loop ends at the first other code, so a search that fails at
    // once gives an empty list.
    for (files_.FindFirst(pattern, attribute, result); result == 0; files_.FindNext(result)) {
      Text name(12, ' ');
      int16_t count = 0;
      files_.FoundName(name, count);
      // The count trims the blanks: "2.MSG" fills 5 of the 12 places.
      names.push_back(name.substr(0, static_cast<std::size_t>(count)));
    }
    return names;
  }

  DosFileRoutines files_;
};

// A directory is not openable and so counts as missing, while a read-only file and a pipe count as
// found.
TEST_F(DosFileRoutinesTest, FileExistsMeansOpenableForReading) {
  scratch_.WriteFile("plain.txt", "x");
  scratch_.WriteFile("locked.txt", "x");
  ASSERT_EQ(::chmod(scratch_.At("locked.txt").c_str(), 0444), 0);
  scratch_.MakeDirectory("sub");
  MakeSystemEntry(scratch_.At("pipe"));
  struct Case {
    const char* name;
    int16_t found;
  };
  const Case cases[] = {
      {"PLAIN.TXT", -1},  {"locked.txt", -1}, {"SUB", 0},
      {"MISSING.TXT", 0}, {"NODIR\\X", 0},    {"PIPE", -1},  // opened without waiting for a writer
  };
  for (const Case& c : cases) {
    int16_t found = 99;
    files_.FileExists(Name(c.name), found);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(host_.openCount, 0) << c.name << " left a file open";
  }
  // Only the bytes before the NUL count.
  int16_t found = 0;
  // The trailing bytes follow the NUL that Name appended; had they been read, the name would be
  // PLAIN.TXT with junk after it and would not be found.
  files_.FileExists(Name("PLAIN.TXT") + "junk", found);
  EXPECT_EQ(found, -1);
}

// Creating over a file empties it; a missing directory or a read-only file refuses the call and
// leaves the disk as it was.
TEST_F(DosFileRoutinesTest, FileCreateEmptiesOrRefuses) {
  scratch_.WriteFile("old.txt", "old contents");
  int16_t handle = 0;
  int16_t error = 99;
  files_.FileCreate(Name("OLD.TXT"), 0, handle, error);
  ASSERT_EQ(error, 0);
  ASSERT_NE(handle, 0);
  // Read before anything is written, so this shows that the create itself dropped the old
  // contents.
  EXPECT_EQ(scratch_.ReadFile("old.txt"), "");
  uint16_t done = 0;
  files_.FileWrite(handle, reinterpret_cast<const uint8_t*>("new"), 3, done, error);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(error, 0);
  files_.FileClose(handle);
  EXPECT_EQ(scratch_.ReadFile("old.txt"), "new");
  EXPECT_EQ(host_.openCount, 0);

  scratch_.WriteFile("locked.txt", "keep");
  ASSERT_EQ(::chmod(scratch_.At("locked.txt").c_str(), 0444), 0);
  struct Case {
    const char* name;
    int16_t error;
  };
  // DOS code 3 is a missing path and 5 is access denied.
  const Case refusals[] = {{"NODIR\\NEW.TXT", 3}, {"LOCKED.TXT", 5}};
  for (const Case& c : refusals) {
    // Set anew for each case, so that the 0 expected below must come from the refused call and not
    // from the case before.
    handle = 99;
    files_.FileCreate(Name(c.name), 0, handle, error);
    EXPECT_EQ(handle, 0) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // The refusal must come before the file is emptied.
  EXPECT_EQ(scratch_.ReadFile("locked.txt"), "keep");
}

// With attribute 0 a search reports ordinary and read-only files, and leaves out hidden ones and
// directories. The expected lists also fix the order of the names and their upper case.
TEST_F(DosFileRoutinesTest, SearchFindsOrdinaryAndReadOnlyFiles) {
  scratch_.WriteFile("net/2.msg", "");
  scratch_.WriteFile("net/12.MSG", "");
  scratch_.WriteFile("net/notes.txt", "");
  scratch_.WriteFile("net/locked.msg", "");
  ASSERT_EQ(::chmod(scratch_.At("net/locked.msg").c_str(), 0444), 0);
  scratch_.WriteFile("net/.hidden.msg", "");
  MarkHidden(scratch_.At("net/.hidden.msg"));
  scratch_.MakeDirectory("net/sub.msg");
  scratch_.MakeDirectory("dirs/a");
  scratch_.MakeDirectory("dirs/b.c");
  EXPECT_EQ(Search(Name("NET\\*.MSG"), 0),
            (std::vector<std::string>{"12.MSG", "2.MSG", "LOCKED.MSG"}));
  EXPECT_EQ(Search(Name("net\\*.*"), 0),
            (std::vector<std::string>{"12.MSG", "2.MSG", "LOCKED.MSG", "NOTES.TXT"}));
  // Bit 2 adds hidden files and bit 16 adds directories; the ordinary files stay in the list.
  EXPECT_EQ(Search(Name("NET\\*.MSG"), 2 | 16),
            (std::vector<std::string>{".HIDDEN.MSG", "12.MSG", "2.MSG", "LOCKED.MSG", "SUB.MSG"}));
  EXPECT_TRUE(Search(Name("DIRS\\*.*"), 0).empty());

  int16_t result = 0;
  files_.FindFirst(Name("DIRS\\*.*"), 0, result);
  // Code 18 means that no entry matched in a directory that exists, unlike code 3 below, where the
  // directory itself is missing.
  EXPECT_EQ(result, 18);
  files_.FindFirst(Name("MISSING\\*.*"), 0, result);
  EXPECT_EQ(result, 3);
}

// Once an entry is found, a search with an empty pattern answers -1 and must not disturb that
// entry.
TEST_F(DosFileRoutinesTest, EmptyPatternLeavesTheFoundEntryAlone) {
  scratch_.WriteFile("12.msg", "twelve");
  int16_t result = 99;
  files_.FindFirst(Name("12.MSG"), 0, result);
  ASSERT_EQ(result, 0);
  files_.FindFirst(Text(), 0, result);
  EXPECT_EQ(result, -1);
  Text name(12, ' ');
  int16_t count = 0;
  files_.FoundName(name, count);
  // The six bytes of the name replace six of the twelve blanks, and the other six stay.
  EXPECT_EQ(name, "12.MSG      ");
  // A pattern of only its NUL is asked for, and finds nothing.
  files_.FindFirst("\0"s, 0, result);
  // Any DOS error will do here, but not -1, which is kept for the empty pattern.
  EXPECT_NE(result, 0);
  EXPECT_NE(result, -1);
}

// A target under 12 bytes is refused unchanged even when the found name would fit: "12.MSG" needs
// 6 bytes, yet 11 are too few.
TEST_F(DosFileRoutinesTest, FoundNameNeverCopiesPastTheTarget) {
  scratch_.WriteFile("12.msg", "");
  int16_t result = 0;
  files_.FindFirst(Name("*.MSG"), 0, result);
  ASSERT_EQ(result, 0);
  struct Case {
    Text target;
    int16_t count;
    Text after;
  };
  const Case cases[] = {
      {Text(12, ' '), 6, "12.MSG      "},
      {Text(11, ' '), -1, Text(11, ' ')},
      {Text(), -1, Text()},
      {Text(15, 'x'), 6, "12.MSGxxxxxxxxx"},
  };
  for (const Case& c : cases) {
    Text target = c.target;
    int16_t count = 99;
    files_.FoundName(target, count);
    EXPECT_EQ(count, c.count) << c.target.size();
    EXPECT_EQ(target, c.after);
  }

  scratch_.WriteFile("longfilename.message", "");
  files_.FindFirst(Name("LONG*.*"), 0, result);
  ASSERT_EQ(result, 0);
  Text target(12, ' ');
  int16_t count = 0;
  files_.FoundName(target, count);
  // The 20-byte name on disk is cut to its first 12 bytes, which here end just before the dot.
  EXPECT_EQ(count, 12);
  EXPECT_EQ(target, "LONGFILENAME");
}

}  // namespace
}  // namespace vantrim
