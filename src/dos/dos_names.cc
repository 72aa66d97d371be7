// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/dos_names.h"

namespace vantrim {
namespace {

// Matches one part (name or extension) of a pattern against the same part of a name.
bool MatchesPart(std::string_view pattern, std::string_view part) {
  // The index outlives the loop because the final test needs it: the pattern "12?" against "1234"
  // leaves it at 3, and 3 is not 4, so the part is too long to match.
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    const char p = pattern[i];
    // Tested before the length of the part, so "12*X" matches "12": the star is reached at index 2
    // and the X behind it plays no role.
    if (p == '*') return true;
    if (i >= part.size()) {
      // The name part is used up: only "?" (and "*") may follow, each matching nothing.
      return pattern.substr(i).find_first_not_of("?*") == std::string_view::npos;
    }
    if (p != '?' && AsciiUpper(p) != AsciiUpper(part[i])) return false;
  }
  return i == part.size();
}

void SplitAtLastDot(std::string_view name, std::string_view& base, std::string_view& extension) {
  // Only the last dot counts: "a.b.c" gives "a.b" and "c", ".profile" an empty base and "profile".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = name;
    extension = {};
  } else {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
}

}  // namespace

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

bool DropTrailingSeparator(std::string& name) {
  // The size test comes first: it keeps back() off an empty string and the index size() - 2 from
  // wrapping round.
  if (name.size() < 2 || !IsDosSeparator(name.back()) || name[name.size() - 2] == ':') {
    return false;
  }
  name.pop_back();
  return true;
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string_view DrivePrefix(std::string_view name) {
  // Without a NUL, find gives npos and substr then keeps the whole name.
  name = name.substr(0, name.find('\0'));
  const bool letter =
      !name.empty() && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return letter && name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : std::string_view{};
}

std::string_view StripDrive(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  name.remove_prefix(DrivePrefix(name).size());
  return name;
}

DosPath SplitDosPath(std::string_view name) {
  name = StripDrive(name);
  DosPath path;
  path.absolute = !name.empty() && IsDosSeparator(name[0]);
  std::size_t start = 0;
  // An end at name.size() sets start one past it, which ends the loop. "FD\X" (size 4) gives "FD"
  // for 0 to 2, then "X" for 3 to 4, and start becomes 5.
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    if (end > start) path.components.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

// Both results are views into the characters of `name`, so they are valid only as long as the
// caller's buffer is.
void SplitLastComponent(std::string_view name, std::string_view& directory,
                        std::string_view& last) {
  name = name.substr(0, name.find('\0'));
  const std::size_t drive = DrivePrefix(name).size();
  std::size_t separator = name.find_last_of("\\/");
  if (separator == std::string_view::npos || separator < drive) {
    directory = name.substr(0, drive);
    last = name.substr(drive);
  } else {
    // In "C:\NET\1.MSG" the last separator is at 6, so the directory is the first seven
    // characters.
    directory = name.substr(0, separator + 1);
    last = name.substr(separator + 1);
  }
}

// Plain range tests keep the result independent of the C locale, and bytes that are negative as
// char pass through unchanged.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string AsciiUpperCase(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Equal sizes are what make b[i] valid in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  std::string_view patternBase, patternExtension, nameBase, nameExtension;
  SplitAtLastDot(pattern, patternBase, patternExtension);
  SplitAtLastDot(name, nameBase, nameExtension);
  // The pattern "*" has an empty extension, which matches only an empty one, so "AREAS.BBS" fails
  // here on its second part.
  return MatchesPart(patternBase, nameBase) && MatchesPart(patternExtension, nameExtension);
}

std::string FoundNameFor(std::string_view hostName) {
  return AsciiUpperCase(hostName.substr(0, kFoundNameLength));
}

}  // namespace vantrim
