// SPDX-License-Identifier: GPL-2.0-or-later
// The text of symbolic links and junctions read from reparse data as Windows lays it out.
#include "dos/reparse_link_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vantrim {
namespace {

// ReparseData lays out the bytes of a link by hand, and one table of cases feeds them to
// LinkTextOfReparseData and compares both the code and the text that come back. The tags are plain
// numbers here, so the test needs no Windows header. The symbolic link's tag also decides whether
// the builder adds the flags.
constexpr uint32_t kSymbolicLink = 0xA000000C;
constexpr uint32_t kJunction = 0xA0000003;
constexpr uint32_t kCloudFile = 0x9000001A;

// Reparse data: the tag, the length of what follows, the offsets and lengths of the two
// names (substitute, then print), the flags of a symbolic link, then the names in UTF-16.
std::vector<uint8_t> ReparseData(uint32_t tag, const std::u16string& substitute,
                                 const std::u16string& print) {
  std::vector<uint8_t> data;
  // Low byte first; a value above 65535 would lose its upper bits.
  auto put16 = [&](std::size_t value) {
    data.push_back(static_cast<uint8_t>(value));
    data.push_back(static_cast<uint8_t>(value >> 8));
  };
  auto put32 = [&](uint32_t value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
  };
  // Lengths count bytes, not characters, and no terminator is added: "..\x" is 4 units and 8
  // bytes.
  const std::size_t substituteBytes = substitute.size() * 2;
  const std::size_t printBytes = print.size() * 2;
  put32(tag);
  // 8 covers the four offset and length fields, 12 those and the flags. With "..\x" as both names
  // of a symbolic link this gives 12 + 8 + 8 = 28.
  put16((tag == kSymbolicLink ? 12 : 8) + substituteBytes + printBytes);
  put16(0);
  // The substitute name starts at 0, so the print name's offset, two lines down, equals the
  // substitute's length.
  put16(0);
  put16(substituteBytes);
  put16(substituteBytes);
  put16(printBytes);
  // A name without a colon is marked relative. The reader steps over these four bytes without
  // looking at them.
  if (tag == kSymbolicLink) put32(substitute.find(u':') == std::u16string::npos ? 1 : 0);
  for (const std::u16string* name : {&substitute, &print}) {
    for (char16_t unit : *name) put16(unit);
  }
  return data;
}

TEST(ReparseLinkTest, TextOfEachKindOfLink) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    DosError expected;
    const char* target;
  };
  std::vector<uint8_t> cut = ReparseData(kSymbolicLink, u"..\\x", u"..\\x");
  // The print name still claims bytes 28 to 36, but only 34 are left, so the reader must refuse
  // it.
  cut.resize(cut.size() - 2);
  // The junction without a shown name falls back on the substitute name and loses the four
  // characters of its prefix. The six bytes of "no header" are turned down for their length before
  // the tag is read.
  const Case cases[] = {
      {"relative link", ReparseData(kSymbolicLink, u"..\\echo\\AREAS.BBS", u"..\\echo\\AREAS.BBS"),
       kDosOk, "../echo/AREAS.BBS"},
      {"absolute link",
       ReparseData(kSymbolicLink, u"\\??\\C:\\FIDO\\AREAS.BBS", u"C:\\FIDO\\AREAS.BBS"), kDosOk,
       "C:/FIDO/AREAS.BBS"},
      {"link of a root-relative name", ReparseData(kSymbolicLink, u"\\FIDO", u"\\FIDO"), kDosOk,
       "/FIDO"},
      {"junction", ReparseData(kJunction, u"\\??\\D:\\ECHO", u"D:\\ECHO"), kDosOk, "D:/ECHO"},
      {"junction without a shown name", ReparseData(kJunction, u"\\??\\D:\\ECHO", u""), kDosOk,
       "D:/ECHO"},
      {"no link", ReparseData(kCloudFile, u"x", u"x"), kDosInvalidParameter, ""},
      {"cut short", cut, kDosGeneralFailure, ""},
      {"no header", std::vector<uint8_t>(6, 0), kDosInvalidParameter, ""},
      {"unspellable", ReparseData(kSymbolicLink, u"\u4e2d", u"\u4e2d"), kDosGeneralFailure, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand, so the failing cases prove that the text is cleared and not just left
    // alone.
    std::string target = "stale";
    EXPECT_EQ(LinkTextOfReparseData(c.data.data(), c.data.size(), target), c.expected);
    EXPECT_EQ(target, c.target);
  }
}

}  // namespace
}  // namespace vantrim
