// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the handle-level file routines and of the found-entry accessors (no caller in the
// run), on real scratch directories.
#include "util/dos_file_spare_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/dos_file_fixture.h"

namespace vantrim {
namespace {

// The tests open, read, write and measure scratch files by handle, then check the attribute, size,
// time and date of found entries. The fixture's host_ records the mode of each open, which shows
// what a mode byte led to, and SetModified gives a file a known time for the accessors to unpack.
// The accessors read the state that a search left in files_, so each check of them follows a
// FindFirst on the same object.
class DosFileSpareRoutinesTest : public vantrim::testing::DosFileFixture {
 protected:
  DosFileSpareRoutinesTest() : files_(dos_) {}

  void SetModified(const std::string& relative, int year, int month, int day, int hour, int minute,
                   int second) const {
    std::tm local{};
    // A std::tm counts years from 1900 and months from 0, so December 1989 goes in as 89 and 11.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether summer time applied at that date; a fixed 0 or
    // 1 could move the hour.
    local.tm_isdst = -1;
    // mktime reads the fields as local time, so the times these tests expect from FoundTime are
    // local too.
    const auto moment = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time(scratch_.At(relative),
                                     std::chrono::file_clock::from_sys(moment));
  }

  DosFileSpareRoutines files_;
};

TEST_F(DosFileSpareRoutinesTest, FileOpenBuildsTheModeByteFromTheLowBits) {
  scratch_.WriteFile("file.txt", "x");
  struct Case {
    int16_t access;
    int16_t share;
    std::optional<HostOpenMode> opened;  // none: refused with error 12
  };
  // Only access bits 0 to 1 and share bits 0 to 2 count, so 5 and 12 act as 1 and 4. The refused
  // rows end in access 3 (-1 has both low bits set) or in share 5 (13 AND 7).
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
    // Cleared for each case, so that the list holds the opens of this case alone.
    host_.opens.clear();
    int16_t handle = 99;
    int16_t error = 99;
    files_.FileOpen(Name("FILE.TXT"), c.access, c.share, handle, error);
    if (c.opened) {
      EXPECT_EQ(error, 0);
      EXPECT_NE(handle, 0);
      // Comparing the whole list also proves that the file was opened just once, with no trial in
      // another mode.
      EXPECT_EQ(host_.opens, std::vector<HostOpenMode>{*c.opened});
      files_.FileClose(handle);
    } else {
      EXPECT_EQ(error, 12);
      EXPECT_EQ(handle, 0);
      // A bad mode is turned down before the host is asked to open anything.
      EXPECT_TRUE(host_.opens.empty());
    }
  }
  int16_t handle = 99;
  int16_t error = 0;
  files_.FileOpen(Name("MISSING.TXT"), 2, 0, handle, error);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(error, 2);
  EXPECT_FALSE(scratch_.Exists("MISSING.TXT")) << "open never creates";
}

// One handle is followed through full, short and empty transfers, then used after its close, and a
// second one is opened for reading only.
TEST_F(DosFileSpareRoutinesTest, TransferOutcomes) {
  scratch_.WriteFile("abc.txt", "abc");
  int16_t handle = 0;
  int16_t error = 0;
  files_.FileOpen(Name("ABC.TXT"), 2, 0, handle, error);
  ASSERT_EQ(error, 0);
  uint8_t buffer[8] = {};
  uint16_t done = 99;
  // Zero bytes asked and zero moved is a success. It must neither move the pointer nor cut the
  // file, as the reads below still get all three bytes.
  files_.FileWrite(handle, buffer, 0, done, error);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, 0);
  files_.FileRead(handle, buffer, 2, done, error);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(error, 0);
  // Two of the three bytes are already read, so only the "c" is left for the five asked.
  files_.FileRead(handle, buffer, 5, done, error);  // meets the end
  EXPECT_EQ(done, 1);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(buffer[0], 'c');
  // The end of the file is no DOS error: nothing moves and the outcome is the -1 of a short
  // transfer.
  files_.FileRead(handle, buffer, 1, done, error);  // at the end
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, -1);
  files_.FileClose(handle);

  files_.FileRead(handle, buffer, 1, done, error);  // closed: a bad handle
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, 6);
  files_.FileWrite(handle, buffer, 1, done, error);
  EXPECT_EQ(error, 6);
  // A second close of the same handle has no outcome to report and must do no harm.
  files_.FileClose(handle);  // ignored

  files_.FileOpen(Name("ABC.TXT"), 0, 0, handle, error);
  files_.FileWrite(handle, buffer, 1, done, error);  // opened for reading
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, 5);
  files_.FileClose(handle);
  // Neither the refused writes nor the write of no bytes changed the file.
  EXPECT_EQ(scratch_.ReadFile("abc.txt"), "abc");
}

// Both routines work by moving the file pointer, so the test also checks where the next transfer
// takes place.
TEST_F(DosFileSpareRoutinesTest, FileLengthAndSeekRecord) {
  scratch_.WriteFile("empty.txt", "");
  int16_t handle = 0;
  int16_t error = 0;
  files_.FileOpen(Name("EMPTY.TXT"), 2, 0, handle, error);
  ASSERT_EQ(error, 0);
  // An empty file has length 0, which must stay distinct from the -1 that position starts with.
  EXPECT_EQ(files_.FileLength(handle), 0);
  uint16_t done = 0;
  files_.FileWrite(handle, reinterpret_cast<const uint8_t*>("abc"), 3, done, error);
  EXPECT_EQ(files_.FileLength(handle), 3);
  files_.FileWrite(handle, reinterpret_cast<const uint8_t*>("d"), 1, done, error);  // appends
  EXPECT_EQ(files_.FileLength(handle), 4);
  files_.FileClose(handle);
  EXPECT_EQ(scratch_.ReadFile("empty.txt"), "abcd");

  // The X stands at offset 256, right after two records of 128 bytes, so it is the first byte of
  // record 3.
  scratch_.WriteFile("records.dat", std::string(256, 'a') + "X");
  files_.FileOpen(Name("RECORDS.DAT"), 0, 0, handle, error);
  ASSERT_EQ(error, 0);
  struct Case {
    int16_t length;
    int16_t record;
    int32_t position;
  };
  // Positions are (record - 1) * length. The last two rows lie far past the end of this 257-byte
  // file, and the seek still reports them.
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
  // The loop left the pointer at 655350, so it has to come back before the read.
  EXPECT_EQ(files_.FileSeekRecord(handle, 128, 3), 256);
  uint8_t byte = 0;
  files_.FileRead(handle, &byte, 1, done, error);
  // The returned position alone would not show that the pointer moved; reading the X does.
  EXPECT_EQ(byte, 'X');
  files_.FileClose(handle);
}

// A file without write permission shows the DOS read-only bit, 1, and no other bit.
TEST_F(DosFileSpareRoutinesTest, FoundAttributeOfAReadOnlyFile) {
  scratch_.WriteFile("net/locked.msg", "");
  ASSERT_EQ(::chmod(scratch_.At("net/locked.msg").c_str(), 0444), 0);
  int16_t result = 0;
  files_.FindFirst(Name("NET\\LOCKED.MSG"), 0, result);
  ASSERT_EQ(result, 0);
  int16_t attribute = 0;
  files_.FoundAttribute(attribute);
  EXPECT_EQ(attribute, 1);
  files_.FindNext(result);
  // A pattern without wildcards matches one entry, so the next step ends the search with 18, no
  // more files.
  EXPECT_EQ(result, 18);
}

// The size is fetched only when FoundSize asks, so this shows that the kept state can still be
// completed after the refused search.
TEST_F(DosFileSpareRoutinesTest, EmptyPatternLeavesTheFoundEntrysSize) {
  scratch_.WriteFile("12.msg", "twelve");
  int16_t result = 99;
  files_.FindFirst(Name("12.MSG"), 0, result);
  ASSERT_EQ(result, 0);
  files_.FindFirst(Text(), 0, result);
  EXPECT_EQ(result, -1);
  int16_t low = 0;
  int16_t high = 9;
  files_.FoundSize(low, high);
  // "twelve" has six bytes; high starts at 9 to show that the 0 is written.
  EXPECT_EQ(low, 6);
  EXPECT_EQ(high, 0);
}

// The two files cover both halves of the size: 70000 needs the high word, while 40000 fits the low
// word but passes 32767. Their dates lie on either side of 2000.
TEST_F(DosFileSpareRoutinesTest, FoundTimeDateAndSize) {
  scratch_.WriteFile("a.dat", "");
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
  // The odd second 31 is stored as 15 steps of two and comes back as 30.
  EXPECT_EQ(std::vector<int>({hour, minute, second}), std::vector<int>({13, 45, 30}));
  EXPECT_EQ(std::vector<int>({month, day, year}), std::vector<int>({12, 31, 1989}));
  // 70000 is 1 * 65536 + 4464, so the low word holds 4464.
  EXPECT_EQ(low, 70000 - 65536);
  EXPECT_EQ(high, 1);

  // The second search takes over the same state, so the accessors must now give the values of
  // b.dat and nothing kept from a.dat.
  files_.FindFirst(Name("B.DAT"), 0, result);
  ASSERT_EQ(result, 0);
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
