// SPDX-License-Identifier: GPL-2.0-or-later
#include <sys/stat.h>

#include <stdexcept>

#include "testing/host_fixtures.h"

namespace vantrim::testing {

// Makes a named pipe or confirms that an entry exists, throwing std::runtime_error when the system
// call fails.
void MakeSystemEntry(const std::string& path) {
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("cannot make pipe " + path);
}

void MarkHidden(const std::string& path) {
  struct stat info {};
  // lstat does not follow symbolic links, so a dangling link still counts as an entry.
  if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("no entry " + path);
}

}  // namespace vantrim::testing
