// SPDX-License-Identifier: GPL-2.0-or-later
// The handle-level file routines and the directory search with its accessors, on real
// scratch directories.
#include "util/dos_file_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host_wrapper.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using std::string_literals::operator""s;
using vantrim::testing::MakeSystemEntry;
using vantrim::testing::MarkHidden;
using vantrim::testing::ScratchDirectory;

// The machine's own host, noting how files are opened and how many stay open.
class RecordingHost final : public HostWrapper {
 public:
  RecordingHost() : HostWrapper(MakeNativeHost()) {}

  // Holds every mode asked for, failed opens included, until a test clears it.
  std::vector<HostOpenMode> opens;
  // Successful opens less successful closes, so 0 after a routine means it left nothing open.
  int openCount = 0;

  DosError Open(const HostPath& path, HostOpenMode mode, HostHandle& handle) override {
    // Noted before the call is passed on, so an empty list proves that a refusal came before the
    // host was asked.
    opens.push_back(mode);
    const DosError error = target().Open(path, mode, handle);
    if (error == kDosOk) ++openCount;
    return error;
  }
  DosError Close(HostHandle handle) override {
    const DosError error = target().Close(handle);
    if (error == kDosOk) --openCount;
    return error;
  }
};

class DosFileRoutinesTest : public ::testing::Test {
 protected:
  DosFileRoutinesTest() : dos_(host_), files_(dos_) {}

  // The DOS name of `relative` inside the scratch directory, with the NUL callers append.
  Text Name(const std::string& relative) const { return scratch_.path() + "\\" + relative + '\0'; }

  void SetModified(const std::string& relative, int year, int month, int day, int hour, int minute,
                   int second) const {
    // std::tm counts years from 1900 and months from 0, so December 1989 goes in as 89 and 11. The
    // -1 leaves it to mktime to work out whether daylight saving time applies. The moment is local
    // time, which is also what the tests expect FoundTime to report.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const auto moment = std::chrono::system_clock::from_time_t(std::mktime(&local));
    // File times run on their own clock, so the system clock moment has to be converted first.
    std::filesystem::last_write_time(scratch_.At(relative),
                                     std::chrono::file_clock::from_sys(moment));
  }

  // Every name a search with `attribute` reports, as FoundName gives it into 12 blanks.
  std::vector<std::string> Search(const Text& pattern, int16_t attribute) {
    std::vector<std::string> names;
    int16_t result = 0;
    // Any result but 0 ends the loop, an error as well as the plain end of the search. An empty
    // list therefore does not say why it is empty, and tests that care call FindFirst themselves.
    for (files_.FindFirst(pattern, attribute, result); result == 0; files_.FindNext(result)) {
      // A fresh target of 12 blanks for each entry keeps FoundName from refusing it, so count is
      // not negative when it is cast below.
      Text name(12, ' ');
      int16_t count = 0;
      files_.FoundName(name, count);
      names.push_back(name.substr(0, static_cast<std::size_t>(count)));
    }
    return names;
  }

  // The order of these members matters: dos_ is built on host_ and files_ on dos_, and members are
  // built in the order declared and destroyed in reverse.
  ScratchDirectory scratch_;
  RecordingHost host_;
  DosMachine dos_;
  DosFileRoutines files_;
};

TEST_F(DosFileRoutinesTest, FileExistsMeansOpenableForReading) {
  scratch_.WriteFile("plain.txt", "x");
  scratch_.WriteFile("locked.txt", "x");
  // Mode 0444 takes away writing but leaves reading, so this file must still be found.
  ASSERT_EQ(::chmod(scratch_.At("locked.txt").c_str(), 0444), 0);
  scratch_.MakeDirectory("sub");
  MakeSystemEntry(scratch_.At("pipe"));
  struct Case {
    const char* name;
    int16_t found;
  };
  // The directory SUB exists and yet gives 0, since it cannot be opened as a file. The missing
  // directory in NODIR\X gives the same plain 0 as a missing file.
  const Case cases[] = {
      {"PLAIN.TXT", -1},  {"locked.txt", -1}, {"SUB", 0},
      {"MISSING.TXT", 0}, {"NODIR\\X", 0},    {"PIPE", -1},  // opened without waiting for a writer
  };
  for (const Case& c : cases) {
    // Starts at a value the routine never gives, so a call that failed to set found would show.
    int16_t found = 99;
    files_.FileExists(Name(c.name), found);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(host_.openCount, 0) << c.name << " left a file open";
  }
  // Only the bytes before the NUL count.
  int16_t found = 0;
  // The text passed is "PLAIN.TXT", a NUL and "junk"; were the tail taken as part of the name,
  // nothing would be found.
  files_.FileExists(Name("PLAIN.TXT") + "junk", found);
  EXPECT_EQ(found, -1);
}

TEST_F(DosFileRoutinesTest, FileCreateEmptiesOrRefuses) {
  scratch_.WriteFile("old.txt", "old contents");
  int16_t handle = 0;
  int16_t error = 99;
  files_.FileCreate(Name("OLD.TXT"), 0, handle, error);
  ASSERT_EQ(error, 0);
  ASSERT_NE(handle, 0);
  // The old contents are gone as soon as the file is created, before anything is written.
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
  // 3 is DOS for a path not found and 5 for access denied.
  const Case refusals[] = {{"NODIR\\NEW.TXT", 3}, {"LOCKED.TXT", 5}};
  for (const Case& c : refusals) {
    // Set to 99 before each call, so the 0 expected below shows that a refusal clears the handle.
    handle = 99;
    files_.FileCreate(Name(c.name), 0, handle, error);
    EXPECT_EQ(handle, 0) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // A refused create must not have emptied the file on its way to the error.
  EXPECT_EQ(scratch_.ReadFile("locked.txt"), "keep");
}

TEST_F(DosFileRoutinesTest, FileOpenBuildsTheModeByteFromTheLowBits) {
  scratch_.WriteFile("file.txt", "x");
  struct Case {
    int16_t access;
    int16_t share;
    std::optional<HostOpenMode> opened;  // none: refused with error 12
  };
  // Each value is cut to its low bits before it counts. Access 4 and share 8 both become 0, and
  // access 5 with share 12 gives 0x41. Access -1 becomes 3, which is refused just as a plain 3 is,
  // and share 13 becomes 5, refused like the plain 5 in the row above it.
  const Case cases[] = {
      {0, 0, HostOpenMode::kRead},
      {1, 0, HostOpenMode::kWrite},
      {2, 4, HostOpenMode::kReadWrite},  // mode byte 0x42
      {6, 9, HostOpenMode::kReadWrite},  // mode byte 0x12
      {4, 8, HostOpenMode::kRead},
      {5, 12, HostOpenMode::kWrite},
      {3, 0, std::nullopt},
      {-1, 0, std::nullopt},
      {2, 5, std::nullopt},
      {2, 13, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "access " << c.access << " share " << c.share);
    // Emptied for each case, so the comparison below proves exactly one open, in the expected
    // mode.
    host_.opens.clear();
    int16_t handle = 99;
    int16_t error = 99;
    files_.FileOpen(Name("FILE.TXT"), c.access, c.share, handle, error);
    if (c.opened) {
      EXPECT_EQ(error, 0);
      EXPECT_NE(handle, 0);
      EXPECT_EQ(host_.opens, std::vector<HostOpenMode>{*c.opened});
      files_.FileClose(handle);
    } else {
      EXPECT_EQ(error, 12);
      EXPECT_EQ(handle, 0);
      // Error 12 has to come from the mode byte alone, without the host seeing an open.
      EXPECT_TRUE(host_.opens.empty());
    }
  }
  int16_t handle = 99;
  int16_t error = 0;
  // Access 2 asks for reading and writing, the mode in which a file created by mistake would be
  // most likely; error 2 is DOS for a file not found.
  files_.FileOpen(Name("MISSING.TXT"), 2, 0, handle, error);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(error, 2);
  EXPECT_FALSE(scratch_.Exists("MISSING.TXT")) << "open never creates";
}

TEST_F(DosFileRoutinesTest, TransferOutcomes) {
  scratch_.WriteFile("abc.txt", "abc");
  int16_t handle = 0;
  int16_t error = 0;
  files_.FileOpen(Name("ABC.TXT"), 2, 0, handle, error);
  ASSERT_EQ(error, 0);
  uint8_t buffer[8] = {};
  uint16_t done = 99;
  // Zero bytes asked and zero moved is a success. The reads that follow still find all three
  // bytes, so the empty write does not cut the file at its start.
  files_.FileWrite(handle, buffer, 0, done, error);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, 0);
  // Takes "ab" and leaves the position at 2, so the next read asks for 5 bytes and gets only "c".
  files_.FileRead(handle, buffer, 2, done, error);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(error, 0);
  files_.FileRead(handle, buffer, 5, done, error);  // meets the end
  EXPECT_EQ(done, 1);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(buffer[0], 'c');
  files_.FileRead(handle, buffer, 1, done, error);  // at the end
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, -1);
  files_.FileClose(handle);

  files_.FileRead(handle, buffer, 1, done, error);  // closed: a bad handle
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, 6);
  files_.FileWrite(handle, buffer, 1, done, error);
  EXPECT_EQ(error, 6);
  files_.FileClose(handle);  // ignored

  files_.FileOpen(Name("ABC.TXT"), 0, 0, handle, error);
  // The handle is good but was opened with access 0, so the write gives 5, access denied, rather
  // than 6, a bad handle.
  files_.FileWrite(handle, buffer, 1, done, error);  // opened for reading
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, 5);
  files_.FileClose(handle);
  // None of the writes above, empty or refused, may have changed the file.
  EXPECT_EQ(scratch_.ReadFile("abc.txt"), "abc");
}

TEST_F(DosFileRoutinesTest, FileLengthAndSeekRecord) {
  scratch_.WriteFile("empty.txt", "");
  int16_t handle = 0;
  int16_t error = 0;
  files_.FileOpen(Name("EMPTY.TXT"), 2, 0, handle, error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(files_.FileLength(handle), 0);
  uint16_t done = 0;
  files_.FileWrite(handle, reinterpret_cast<const uint8_t*>("abc"), 3, done, error);
  EXPECT_EQ(files_.FileLength(handle), 3);
  files_.FileWrite(handle, reinterpret_cast<const uint8_t*>("d"), 1, done, error);  // appends
  EXPECT_EQ(files_.FileLength(handle), 4);
  files_.FileClose(handle);
  EXPECT_EQ(scratch_.ReadFile("empty.txt"), "abcd");

  // The X stands at offset 256, the first byte of record 3 when records are 128 bytes long.
  scratch_.WriteFile("records.dat", std::string(256, 'a') + "X");
  files_.FileOpen(Name("RECORDS.DAT"), 0, 0, handle, error);
  ASSERT_EQ(error, 0);
  struct Case {
    int16_t length;
    int16_t record;
    int32_t position;
  };
  // The last two positions lie far beyond the 257 bytes of the file: a seek may go past the end,
  // and the position is still reported.
  const Case cases[] = {
      {128, 1, 0},
      {128, 3, 256},
      {-1, 2, 65535},   // the length read as unsigned
      {10, 0, 655350},  // record 0 is record 65536
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.FileSeekRecord(handle, c.length, c.record), c.position)
        << c.length << " x " << c.record;
  }
  // The loop left the position at 655350, so the seek is made again before the read that proves
  // where it lands.
  EXPECT_EQ(files_.FileSeekRecord(handle, 128, 3), 256);
  uint8_t byte = 0;
  files_.FileRead(handle, &byte, 1, done, error);
  EXPECT_EQ(byte, 'X');
  files_.FileClose(handle);
}

TEST_F(DosFileRoutinesTest, SearchFindsOrdinaryAndReadOnlyFiles) {
  // The names on disk mix upper and lower case, while the patterns below are in either case and
  // the names reported in upper case.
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
  // Results come in byte order, not by number: "12.MSG" stands before "2.MSG" because '1' sorts
  // before '2'. The hidden file and the directory match the pattern but are left out with
  // attribute 0.
  EXPECT_EQ(Search(Name("NET\\*.MSG"), 0),
            (std::vector<std::string>{"12.MSG", "2.MSG", "LOCKED.MSG"}));
  EXPECT_EQ(Search(Name("net\\*.*"), 0),
            (std::vector<std::string>{"12.MSG", "2.MSG", "LOCKED.MSG", "NOTES.TXT"}));
  // 2 asks for hidden entries and 16 for directories. They come in addition to the ordinary files,
  // not in their place.
  EXPECT_EQ(Search(Name("NET\\*.MSG"), 2 | 16),
            (std::vector<std::string>{".HIDDEN.MSG", "12.MSG", "2.MSG", "LOCKED.MSG", "SUB.MSG"}));
  EXPECT_TRUE(Search(Name("DIRS\\*.*"), 0).empty());

  int16_t result = 0;
  // Asked directly because Search drops the code: 18, no more files, when the directory exists but
  // nothing in it qualifies, and 3 when the directory itself is missing.
  files_.FindFirst(Name("DIRS\\*.*"), 0, result);
  EXPECT_EQ(result, 18);
  files_.FindFirst(Name("MISSING\\*.*"), 0, result);
  EXPECT_EQ(result, 3);
  files_.FindFirst(Name("NET\\LOCKED.MSG"), 0, result);
  ASSERT_EQ(result, 0);
  int16_t attribute = 0;
  files_.FoundAttribute(attribute);
  // 1 is the read-only bit, which here comes from the file's mode 0444.
  EXPECT_EQ(attribute, 1);
  files_.FindNext(result);
  EXPECT_EQ(result, 18);
}

TEST_F(DosFileRoutinesTest, EmptyPatternLeavesTheFoundEntryAlone) {
  scratch_.WriteFile("12.msg", "twelve");
  int16_t result = 99;
  files_.FindFirst(Name("12.MSG"), 0, result);
  ASSERT_EQ(result, 0);
  // This text has no bytes at all, not even the NUL that Name appends, so it takes the -1 path.
  files_.FindFirst(Text(), 0, result);
  EXPECT_EQ(result, -1);
  Text name(12, ' ');
  int16_t count = 0;
  files_.FoundName(name, count);
  EXPECT_EQ(name, "12.MSG      ");
  int16_t low = 0;
  // Starts at 9 so that the 0 expected below must have been written by FoundSize.
  int16_t high = 9;
  // The size is fetched only now, after the refused search, and must still be that of 12.MSG: the
  // six bytes of "twelve".
  files_.FoundSize(low, high);
  EXPECT_EQ(low, 6);
  EXPECT_EQ(high, 0);
  // A pattern of only its NUL is asked for, and finds nothing.
  files_.FindFirst("\0"s, 0, result);
  // Not being -1 shows that the pattern went past the check for an empty one; which DOS code comes
  // back is left open.
  EXPECT_NE(result, 0);
  EXPECT_NE(result, -1);
}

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
  // A target of 11 is refused although "12.MSG" needs only 6 bytes, as the rule goes by the size
  // of the target and not by the name. The target of 15 keeps its nine x's after the name.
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
  // The stem alone has 12 letters and fills the target to its last byte, so the extension is not
  // seen.
  EXPECT_EQ(count, 12);
  EXPECT_EQ(target, "LONGFILENAME");
}

TEST_F(DosFileRoutinesTest, FoundTimeDateAndSize) {
  scratch_.WriteFile("a.dat", "");
  // Sets the size without writing the data. The time is set afterwards, since resizing would move
  // it to the present.
  std::filesystem::resize_file(scratch_.At("a.dat"), 70000);
  SetModified("a.dat", 1989, 12, 31, 13, 45, 31);  // DOS keeps seconds in steps of two
  scratch_.WriteFile("b.dat", "");
  std::filesystem::resize_file(scratch_.At("b.dat"), 40000);
  SetModified("b.dat", 2026, 1, 2, 0, 0, 0);

  int16_t result = 0;
  files_.FindFirst(Name("A.DAT"), 0, result);
  ASSERT_EQ(result, 0);
  int16_t hour = 0, minute = 0, second = 0, month = 0, day = 0, year = 0, low = 0, high = 0;
  files_.FoundTime(hour, minute, second);
  files_.FoundDate(month, day, year);
  files_.FoundSize(low, high);
  // The 31 seconds are stored as 15 steps of two and come back as 30.
  EXPECT_EQ(std::vector<int>({hour, minute, second}), std::vector<int>({13, 45, 30}));
  EXPECT_EQ(std::vector<int>({month, day, year}), std::vector<int>({12, 31, 1989}));
  // 70000 is one whole 65536, the high word, and 4464 left over.
  EXPECT_EQ(low, 70000 - 65536);
  EXPECT_EQ(high, 1);

  files_.FindFirst(Name("B.DAT"), 0, result);
  ASSERT_EQ(result, 0);
  // The same variables are used again, so the zeros expected below also show that every value of
  // A.DAT was replaced.
  files_.FoundTime(hour, minute, second);
  files_.FoundDate(month, day, year);
  files_.FoundSize(low, high);
  EXPECT_EQ(std::vector<int>({hour, minute, second}), std::vector<int>({0, 0, 0}));
  EXPECT_EQ(std::vector<int>({month, day, year}), std::vector<int>({1, 2, 2026}));
  EXPECT_EQ(low, 40000 - 65536);  // a low word of 32768 or more reads as negative
  EXPECT_EQ(high, 0);
}

}  // namespace
}  // namespace vantrim
