// SPDX-License-Identifier: GPL-2.0-or-later
#include <fstream>
#include <stdexcept>

#include "dos/windows_api_win32.h"
#include "testing/host_fixtures.h"

namespace vantrim::testing {
namespace {

// Sets Windows attribute bits on files: both fixtures go through AddAttribute, which adds one bit
// to those already there and throws when they cannot be read or written.
void AddAttribute(const std::string& path, DWORD attribute) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is cleared before another bit joins.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !::SetFileAttributesA(path.c_str(),
                            (attributes & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | attribute)) {
    throw std::runtime_error("cannot set the attributes of " + path);
  }
}

}  // namespace

void MakeSystemEntry(const std::string& path) {
  // The temporary stream closes the file at the end of this statement, before its attributes
  // change.
  std::ofstream(path, std::ios::binary).put('s');
  AddAttribute(path, FILE_ATTRIBUTE_SYSTEM);
}

void MarkHidden(const std::string& path) { AddAttribute(path, FILE_ATTRIBUTE_HIDDEN); }

}  // namespace vantrim::testing
