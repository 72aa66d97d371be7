// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/dos_file_routines.h"

#include <cstring>
#include <string_view>

#include "dos/dos_file.h"

namespace vantrim {
namespace {

// A name as the caller passes it: its bytes up to the first NUL.
std::string_view UpToNul(const Text& name) {
  const std::size_t end = name.find('\0');
  return std::string_view(name).substr(0, end == Text::npos ? name.size() : end);
}

uint16_t WordAt(const FindBlock& block, std::size_t offset) {
  return static_cast<uint16_t>(block.bytes[offset] | (block.bytes[offset + 1] << 8));
}

constexpr uint8_t kOpenForReading = 0;

// done and error of a transfer: 0 and the code when it failed, else the bytes moved and 0, or
// -1 when fewer bytes moved than asked.
void TransferOutcome(DosError failure, std::size_t moved, uint16_t count, uint16_t& done,
                     int16_t& error) {
  if (failure != kDosOk) {
    done = 0;
    error = failure;
    return;
  }
  done = static_cast<uint16_t>(moved);
  error = moved == count ? 0 : -1;
}

}  // namespace

void DosFileRoutines::FileExists(const Text& name, int16_t& found) {
  DosFile file(dos_);
  found = file.Open(UpToNul(name), kOpenForReading) == kDosOk ? -1 : 0;
}

void DosFileRoutines::FileCreate(const Text& name, const int16_t& attribute, int16_t& handle,
                                 int16_t& error) {
  handle = 0;
  error = dos_.CreateFile(UpToNul(name), static_cast<uint8_t>(attribute), handle);
  if (error != kDosOk) handle = 0;
}

void DosFileRoutines::FileOpen(const Text& name, const int16_t& access, const int16_t& share,
                               int16_t& handle, int16_t& error) {
  const auto mode = static_cast<uint8_t>(((share & 7) << 4) | (access & 3));
  handle = 0;
  error = dos_.OpenFile(UpToNul(name), mode, handle);
  if (error != kDosOk) handle = 0;
}

void DosFileRoutines::FileRead(const int16_t& handle, uint8_t* buffer, const uint16_t& count,
                               uint16_t& done, int16_t& error) {
  std::size_t moved = 0;
  const DosError failure = dos_.ReadFile(handle, buffer, count, moved);
  TransferOutcome(failure, moved, count, done, error);
}

void DosFileRoutines::FileWrite(const int16_t& handle, const uint8_t* buffer, const uint16_t& count,
                                uint16_t& done, int16_t& error) {
  std::size_t moved = 0;
  const DosError failure = dos_.WriteFile(handle, buffer, count, moved);
  TransferOutcome(failure, moved, count, done, error);
}

void DosFileRoutines::FileClose(const int16_t& handle) { (void)dos_.CloseFile(handle); }

int32_t DosFileRoutines::FileLength(const int16_t& handle) {
  int64_t position = -1;
  (void)dos_.SeekFile(handle, kSeekFromEnd, 0, position);
  return static_cast<int32_t>(position);
}

int32_t DosFileRoutines::FileSeekRecord(const int16_t& handle, const int16_t& recordLength,
                                        const int16_t& recordNumber) {
  const uint32_t record = static_cast<uint16_t>(static_cast<uint16_t>(recordNumber) - 1);
  const uint32_t offset = record * static_cast<uint16_t>(recordLength);
  int64_t position = -1;
  (void)dos_.SeekFile(handle, kSeekFromStart, offset, position);
  return static_cast<int32_t>(position);
}

void DosFileRoutines::FindFirst(const Text& pattern, const int16_t& attribute, int16_t& result) {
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

void DosFileRoutines::FoundAttribute(int16_t& attribute) {
  (void)dos_.CompleteFoundEntry(findState_);
  attribute = findState_.bytes[FindBlock::kAttributeOffset];
}

void DosFileRoutines::FoundName(Text& target, int16_t& count) {
  if (target.size() < 12) {
    count = -1;
    return;
  }
  const auto* name = reinterpret_cast<const char*>(&findState_.bytes[FindBlock::kNameOffset]);
  const std::size_t length = strnlen(name, FindBlock::kNameBytes - 1);
  target.replace(0, length, name, length);
  count = static_cast<int16_t>(length);
}

void DosFileRoutines::FoundSize(int16_t& low, int16_t& high) {
  (void)dos_.CompleteFoundEntry(findState_);
  low = static_cast<int16_t>(WordAt(findState_, FindBlock::kSizeOffset));
  high = static_cast<int16_t>(WordAt(findState_, FindBlock::kSizeOffset + 2));
}

void DosFileRoutines::FoundTime(int16_t& hour, int16_t& minute, int16_t& second) {
  (void)dos_.CompleteFoundEntry(findState_);
  const uint16_t packed = WordAt(findState_, FindBlock::kTimeOffset);
  hour = static_cast<int16_t>(packed >> 11);
  minute = static_cast<int16_t>((packed >> 5) & 0x3F);
  second = static_cast<int16_t>((packed & 0x1F) * 2);
}

void DosFileRoutines::FoundDate(int16_t& month, int16_t& day, int16_t& year) {
  (void)dos_.CompleteFoundEntry(findState_);
  const uint16_t packed = WordAt(findState_, FindBlock::kDateOffset);
  month = static_cast<int16_t>((packed >> 5) & 0x0F);
  day = static_cast<int16_t>(packed & 0x1F);
  year = static_cast<int16_t>(1980 + (packed >> 9));
}

void DosFileRoutines::FoundHostName(Text& name) {
  if (dos_.FoundHostName(findState_, name) != kDosOk) name.clear();
}

}  // namespace vantrim
