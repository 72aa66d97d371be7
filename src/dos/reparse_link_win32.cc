// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the text of a Windows link from its reparse data.
#include "dos/reparse_link_win32.h"

#include <algorithm>
#include <cstring>

#include "dos/windows_api_win32.h"

namespace vantrim {

DosError LinkTextOfReparseData(const uint8_t* data, std::size_t length, std::string& target) {
  constexpr DWORD kHeader = 8;  // tag, length of the data, reserved
  target.clear();
  auto field = [&](DWORD offset) {
    return static_cast<DWORD>(data[offset] | (data[offset + 1] << 8));
  };
  if (length < kHeader + 8) return kDosInvalidParameter;
  DWORD tag = 0;
  std::memcpy(&tag, data, sizeof tag);
  DWORD names = kHeader + 8;  // where the names begin, after their offsets and lengths
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    names += 4;  // the flags
  } else if (tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return kDosInvalidParameter;  // a reparse point that is no link
  }
  const DWORD substituteOffset = field(kHeader), substituteLength = field(kHeader + 2);
  const DWORD printOffset = field(kHeader + 4), printLength = field(kHeader + 6);
  const bool printed = printLength != 0;
  const DWORD offset = names + (printed ? printOffset : substituteOffset);
  const DWORD bytes = printed ? printLength : substituteLength;
  if (offset + bytes > length || bytes % 2 != 0) return kDosGeneralFailure;
  std::wstring wide(bytes / 2, L'\0');
  std::memcpy(wide.data(), data + offset, bytes);
  if (!printed && wide.rfind(L"\\??\\", 0) == 0) wide.erase(0, 4);
  if (wide.empty()) return kDosGeneralFailure;
  // A name that the ANSI code page cannot spell leads nowhere this program could follow.
  BOOL lossy = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return kDosGeneralFailure;
  target.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        target.data(), size, nullptr, nullptr);
  std::replace(target.begin(), target.end(), '\\', '/');
  return kDosOk;
}

}  // namespace vantrim
