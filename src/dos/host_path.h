// SPDX-License-Identifier: GPL-2.0-or-later
// A path as the host takes it, apart from a DOS name. A DOS name has a drive, backslashes and
// wildcards and is found on disk without regard to case; a host path is the text the system
// calls take, each component as it stands on disk. On a POSIX host "?", "*" and "\" are
// ordinary characters of a host path, so one is never read as a DOS name (a pattern, or a name
// with separators): the two kinds are two types, and only DosMachine converts between them.
#pragma once

#include <compare>
#include <string>
#include <utility>

namespace vantrim {

struct HostPath {
  HostPath() = default;
  explicit HostPath(std::string path) : text(std::move(path)) {}
  bool empty() const { return text.empty(); }
  void clear() { text.clear(); }
  friend bool operator==(const HostPath&, const HostPath&) = default;
  friend auto operator<=>(const HostPath&, const HostPath&) = default;

  std::string text;  // components separated by "/" (see host.h)
};

}  // namespace vantrim
