// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/dos_file_routines.h"

#include <cstring>
#include <string_view>

#include "dos/dos_file.h"

namespace vantrim {
namespace {

// The routines hand each call to the DosMachine and turn its outcome into 16-bit out-arguments,
// cutting names at their first NUL on the way in. A search keeps its place in findState_:
// FindFirst fills it, FindNext moves it on, and FoundName and FoundHostName read the entry from
// it, so a successful search has to come first. Handles belong to the caller, who passes what
// FileCreate gave to FileWrite and at last to FileClose.
constexpr uint8_t kOpenForReading = 0;

}  // namespace

// The result points into name, so it must not outlive that text. "PLAIN.TXT", a NUL and "junk"
// give the nine bytes before the NUL.
std::string_view DosFileRoutines::UpToNul(const Text& name) {
  const std::size_t end = name.find('\0');
  return std::string_view(name).substr(0, end == Text::npos ? name.size() : end);
}

void DosFileRoutines::TransferOutcome(DosError failure, std::size_t moved, uint16_t count,
                                      uint16_t& done, int16_t& error) {
  if (failure != kDosOk) {
    done = 0;
    error = failure;
    return;
  }
  done = static_cast<uint16_t>(moved);
  // A short transfer is not a DOS error: 5 bytes asked and 1 moved give done 1 and error -1.
  error = moved == count ? 0 : -1;
}

void DosFileRoutines::FileExists(const Text& name, int16_t& found) {
  DosFile file(dos_);
  // The open is only a probe; the handle must not stay open after the answer.
  found = file.Open(UpToNul(name), kOpenForReading) == kDosOk ? -1 : 0;
}

void DosFileRoutines::FileCreate(const Text& name, const int16_t& attribute, int16_t& handle,
                                 int16_t& error) {
  handle = 0;
  error = dos_.CreateFile(UpToNul(name), static_cast<uint8_t>(attribute), handle);
  // A refused create reports handle 0, whatever the call left there.
  if (error != kDosOk) handle = 0;
}

void DosFileRoutines::FileWrite(const int16_t& handle, const uint8_t* buffer, const uint16_t& count,
                                uint16_t& done, int16_t& error) {
  std::size_t moved = 0;
  const DosError failure = dos_.WriteFile(handle, buffer, count, moved);
  TransferOutcome(failure, moved, count, done, error);
}

void DosFileRoutines::FileClose(const int16_t& handle) { (void)dos_.CloseFile(handle); }

void DosFileRoutines::FindFirst(const Text& pattern, const int16_t& attribute, int16_t& result) {
  // Returning before the search starts keeps the entry found earlier in findState_. A pattern of a
  // single NUL is not empty and does reach the search.
  if (pattern.empty()) {
    result = -1;
    return;
  }
  // The status of a found file is read only when an accessor asks for it: a scan for names
  // costs no status call per file.
  result = dos_.FindFirst(UpToNul(pattern), static_cast<uint8_t>(attribute), findState_,
                          FoundDetail::kTypeOnly);
}

void DosFileRoutines::FindNext(int16_t& result) { result = dos_.FindNext(findState_); }

void DosFileRoutines::FoundName(Text& target, int16_t& count) {
  // Twelve bytes hold the longest NAME.EXT: eight, a dot and three.
  if (target.size() < 12) {
    count = -1;
    return;
  }
  const auto* name = reinterpret_cast<const char*>(&findState_.bytes[FindBlock::kNameOffset]);
  // The bound leaves out the field's last byte, so a name without a NUL cannot run into what
  // follows.
  const std::size_t length = strnlen(name, FindBlock::kNameBytes - 1);
  // As many bytes go out as come in, so target keeps its size and its tail: "12.MSG" put into 15
  // x's leaves nine of them.
  target.replace(0, length, name, length);
  count = static_cast<int16_t>(length);
}

void DosFileRoutines::FoundHostName(Text& name) {
  if (dos_.FoundHostName(findState_, name) != kDosOk) name.clear();
}

}  // namespace vantrim
