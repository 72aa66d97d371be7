// SPDX-License-Identifier: GPL-2.0-or-later
// DOS name rules: the wildcard match of the directory search, the names a search reports, and
// DOS path names taken apart and their trailing separators dropped.
#include "dos/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrim {
namespace {

using std::string_literals::operator""s;

TEST(DosNamesTest, PatternMatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      // "*.*" matches every name, also one without extension; "*" only names without one.
      {"*.*", "AREAS.BBS", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "README", true},
      {"*", "AREAS.BBS", false},
      {"*.", "README", true},
      {"*.", "AREAS.BBS", false},
      // "*" stands for the rest of its part only.
      {"*.MSG", "12.MSG", true},
      {"*.MSG", "12.MSGX", false},
      {"*.MSG", "12", false},
      {"A*.MSG", "ABC.MSG", true},
      {"A*.MSG", "BA.MSG", false},
      {"A*X.MSG", "ABC.MSG", true},  // what follows "*" in a part is never looked at
      {"12.M*", "12.MSG", true},
      {"12.M*", "12.BAK", false},
      {"12.*", "12", true},
      // "?" is any one character, or none at the end of the name or extension part.
      {"12?.MSG", "123.MSG", true},
      {"12?.MSG", "12.MSG", true},
      {"12?.MSG", "1234.MSG", false},
      {"1?3.MSG", "13.MSG", false},
      {"1?3.MSG", "1X3.MSG", true},
      {"????????.???", "A.B", true},
      {"????????.???", "ABC", true},
      {"12.M??", "12.M", true},
      {"12.M??", "12.MSGX", false},
      {"12.?", "12", true},
      {"?", "", true},
      // Letters compare without regard to case; other bytes as they are.
      {"*.MSG", "12.msg", true},
      {"areas.bbs", "AREAS.BBS", true},
      {"AREAS.BBS", "Areas.Bbs", true},
      {"AREAS.BBS", "AREAS.BB", false},
      {"\xe4.TXT", "\xc4.TXT", false},
      // Host names that are not 8.3 names split at their last "." and match by the same rules.
      {"*.HTML", "index.html", true},
      {"LONGFILE*.TXT", "longfilename.txt", true},
      {"LONGFILE.TXT", "longfilename.txt", false},
      {"A.B.*", "a.b.c", true},
      {"*.C", "a.b.c", true},
      {"*.*", ".profile", true},
      {"*", ".profile", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches)
        << "pattern [" << c.pattern << "] name [" << c.name << "]";
  }
}

TEST(DosNamesTest, FoundNameIsUpperCaseAndAtMostTwelveBytes) {
  EXPECT_EQ(FoundNameFor("12.msg"), "12.MSG");
  EXPECT_EQ(FoundNameFor("Areas.Bbs"), "AREAS.BBS");
  EXPECT_EQ(FoundNameFor("readme"), "README");
  EXPECT_EQ(FoundNameFor("\xe4x.txt"), "\xe4X.TXT");  // only ASCII letters change
  EXPECT_EQ(FoundNameFor("12345678.abc"), "12345678.ABC");
  // Longer host names are cut at 12 bytes, whatever their shape.
  EXPECT_EQ(FoundNameFor("longfilename.txt"), "LONGFILENAME");
  EXPECT_EQ(FoundNameFor("000000012.msg"), "000000012.MS");
  EXPECT_EQ(FoundNameFor("a.b.c"), "A.B.C");
}

TEST(DosNamesTest, SplitDosPath) {
  struct Case {
    std::string name;
    bool absolute;
    std::vector<std::string> components;
  };
  const Case cases[] = {
      {"AREAS.BBS", false, {"AREAS.BBS"}},
      {"FD\\ECHO\\AREA", false, {"FD", "ECHO", "AREA"}},
      {"FD/ECHO\\AREA", false, {"FD", "ECHO", "AREA"}},
      {"\\FD\\AREAS.BBS", true, {"FD", "AREAS.BBS"}},
      {"/FD/AREAS.BBS", true, {"FD", "AREAS.BBS"}},
      // A drive prefix is dropped; what follows it decides whether the name is absolute.
      {"C:\\FD\\AREAS.BBS", true, {"FD", "AREAS.BBS"}},
      {"c:AREAS.BBS", false, {"AREAS.BBS"}},
      {"C:", false, {}},
      {"1:AREAS", false, {"1:AREAS"}},
      // Doubled and trailing separators make no empty parts; "." and ".." stay.
      {"FD\\\\ECHO\\", false, {"FD", "ECHO"}},
      {"..\\FD\\.\\X", false, {"..", "FD", ".", "X"}},
      {"\\", true, {}},
      {"", false, {}},
      // The name ends at its first NUL.
      {"FD\\X\0\\Y"s, false, {"FD", "X"}},
  };
  for (const Case& c : cases) {
    const DosPath path = SplitDosPath(c.name);
    EXPECT_EQ(path.absolute, c.absolute) << c.name;
    EXPECT_EQ(path.components, c.components) << c.name;
  }
}

TEST(DosNamesTest, SplitLastComponent) {
  struct Case {
    std::string name;
    std::string directory;
    std::string last;
  };
  const Case cases[] = {
      {"FD\\*.MSG", "FD\\", "*.MSG"},
      {"FD/NET\\*.MSG", "FD/NET\\", "*.MSG"},
      {"FD\\NET/*.MSG", "FD\\NET/", "*.MSG"},
      {"*.*", "", "*.*"},
      {"FD\\", "FD\\", ""},
      {"\\X", "\\", "X"},
      {"C:\\NET\\1.MSG", "C:\\NET\\", "1.MSG"},
      {"C:*.MSG", "C:", "*.MSG"},
      {"*.MSG\0junk"s, "", "*.MSG"},
  };
  for (const Case& c : cases) {
    std::string_view directory, last;
    SplitLastComponent(c.name, directory, last);
    EXPECT_EQ(directory, c.directory) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST(DosNamesTest, DropTrailingSeparatorKeepsARoot) {
  struct Case {
    std::string name;
    bool dropped;
    std::string after;
  };
  const Case cases[] = {
      {"NETMAIL\\", true, "NETMAIL"},
      {"NETMAIL/", true, "NETMAIL"},
      {"FD\\NET\\\\", true, "FD\\NET\\"},  // one a call
      {"NETMAIL", false, "NETMAIL"},
      {"\\", false, "\\"},
      {"C:\\", false, "C:\\"},
      {"C:", false, "C:"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(DropTrailingSeparator(name), c.dropped) << c.name;
    EXPECT_EQ(name, c.after) << c.name;
  }
}

}  // namespace
}  // namespace vantrim
