// SPDX-License-Identifier: GPL-2.0-or-later
// Fixtures whose making differs from host to host: an entry that the DOS layer counts as a
// system file, a file or directory that the host hides, and the names that messages get.
#pragma once

#include <cstdint>
#include <string>

namespace vantrim::testing {

// Makes `path` an entry that is no ordinary file to the DOS services: a pipe on a POSIX host,
// a file with the system attribute on Windows.
void MakeSystemEntry(const std::string& path);
// Hides an existing `path` as the host hides names. On a POSIX host the leading "." of its
// name already does; Windows sets the hidden attribute.
void MarkHidden(const std::string& path);
// The name that the run gives message `number` on this machine: "12.msg" where names tell
// letter case apart, "12.MSG" where they do not.
std::string MessageName(int64_t number);
// A host path as the program's own lines show it: with "\\" between directories on Windows.
inline std::string HostSpelling(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

}  // namespace vantrim::testing
