// SPDX-License-Identifier: GPL-2.0-or-later
// Pure DOS name logic, shared by every host: splitting DOS path names, the wildcard rules of
// the directory search, and names compared and upper-cased as DOS does (ASCII letters only;
// bytes of 128 and more are left as they are).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrim {

// A DOS path name taken apart. "\" and "/" both separate; a drive prefix "X:" is dropped, so
// "C:\FD\AREAS.BBS" is absolute with the parts FD and AREAS.BBS, and "C:AREAS.BBS" is the
// relative AREAS.BBS. Empty parts (doubled or trailing separators) are left out; "." and ".."
// are kept as parts.
struct DosPath {
  bool absolute = false;
  std::vector<std::string> components;
};

// The drive prefix ("C:") that begins a name, or nothing.
std::string_view DrivePrefix(std::string_view name);
// The name up to its first NUL byte, without a drive prefix.
std::string_view StripDrive(std::string_view name);
DosPath SplitDosPath(std::string_view name);

// Splits a name before its last part: "FD\*.MSG" gives "FD\" and "*.MSG", "*.*" gives "" and
// "*.*", "FD\" gives "FD\" and "". The directory keeps its separator, so "\X" stays absolute,
// and its drive, so "C:*.MSG" gives "C:" and "*.MSG".
void SplitLastComponent(std::string_view name, std::string_view& directory, std::string_view& last);

bool IsDosSeparator(char c);
// Drops the separator that ends `name`, unless it is the whole name ("\", the root) or follows
// a colon ("C:\", the root of a drive). Whether it dropped one: a name that ends in several
// separators loses one a call.
bool DropTrailingSeparator(std::string& name);
bool HasWildcards(std::string_view name);

// a-z as A-Z; every other byte as it is.
char AsciiUpper(char c);
std::string AsciiUpperCase(std::string_view name);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Whether a name on disk matches the last part of a search pattern, as MS-DOS matches. Both
// are split at their last "." into a name part and an extension part (no dot: an empty
// extension). In each part "*" matches the rest of the part, "?" any one character or none at
// the end of the part, and other characters compare without regard to case. So "*.*" matches
// every name, also one without extension, "*" only names without extension, and "12?.MSG"
// matches "12.msg". Names longer than eight and three characters match by the same rules.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The name a directory search reports for a name on disk: upper-cased and cut to 12 bytes.
inline constexpr std::size_t kFoundNameLength = 12;
std::string FoundNameFor(std::string_view hostName);

}  // namespace vantrim
