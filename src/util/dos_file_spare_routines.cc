// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the file routines' family, to the same conventions; no caller in the run.
#include "util/dos_file_spare_routines.h"

namespace vantrim {
namespace {

// Handles are opened, read and measured through the DosMachine, and the entry that the inherited
// search found is unpacked from the raw bytes of findState_. FindFirst asks for the entry's type
// only, so each accessor has the entry completed before it reads a field. Words are stored low
// byte first, which this helper puts together: bytes 0x34 0x12 give 0x1234. The time and date
// words are then split by shifts and masks.
uint16_t WordAt(const FindBlock& block, std::size_t offset) {
  return static_cast<uint16_t>(block.bytes[offset] | (block.bytes[offset + 1] << 8));
}

}  // namespace

void DosFileSpareRoutines::FileOpen(const Text& name, const int16_t& access, const int16_t& share,
                                    int16_t& handle, int16_t& error) {
  // Higher bits of both arguments are dropped: share 9 and access 6 become 1 and 2, which make
  // mode 0x12. Access -1 becomes 3.
  const auto mode = static_cast<uint8_t>(((share & 7) << 4) | (access & 3));
  handle = 0;
  error = dos_.OpenFile(UpToNul(name), mode, handle);
  if (error != kDosOk) handle = 0;
}

void DosFileSpareRoutines::FileRead(const int16_t& handle, uint8_t* buffer, const uint16_t& count,
                                    uint16_t& done, int16_t& error) {
  std::size_t moved = 0;
  const DosError failure = dos_.ReadFile(handle, buffer, count, moved);
  TransferOutcome(failure, moved, count, done, error);
}

int32_t DosFileSpareRoutines::FileLength(const int16_t& handle) {
  // The length is the position reached by seeking to the end. The file pointer stays there, so a
  // write that follows appends.
  int64_t position = -1;
  (void)dos_.SeekFile(handle, kSeekFromEnd, 0, position);
  return static_cast<int32_t>(position);
}

int32_t DosFileSpareRoutines::FileSeekRecord(const int16_t& handle, const int16_t& recordLength,
                                             const int16_t& recordNumber) {
  // The subtraction wraps in 16 bits, so record 0 counts as record 65536: with a length of 10 its
  // offset is 65535 * 10 = 655350.
  const uint32_t record = static_cast<uint16_t>(static_cast<uint16_t>(recordNumber) - 1);
  // The largest product, 65535 * 65535 = 4294836225, still fits the unsigned 32 bits.
  const uint32_t offset = record * static_cast<uint16_t>(recordLength);
  int64_t position = -1;
  (void)dos_.SeekFile(handle, kSeekFromStart, offset, position);
  // An offset of 2147483648 or more comes back as a negative number.
  return static_cast<int32_t>(position);
}

void DosFileSpareRoutines::FoundAttribute(int16_t& attribute) {
  (void)dos_.CompleteFoundEntry(findState_);
  attribute = findState_.bytes[FindBlock::kAttributeOffset];
}

void DosFileSpareRoutines::FoundSize(int16_t& low, int16_t& high) {
  (void)dos_.CompleteFoundEntry(findState_);
  // The size is split into two words: 70000 gives low 4464 and high 1. A low word from 32768 on
  // reads as negative, so a caller must take it as unsigned before joining the halves.
  low = static_cast<int16_t>(WordAt(findState_, FindBlock::kSizeOffset));
  high = static_cast<int16_t>(WordAt(findState_, FindBlock::kSizeOffset + 2));
}

void DosFileSpareRoutines::FoundTime(int16_t& hour, int16_t& minute, int16_t& second) {
  (void)dos_.CompleteFoundEntry(findState_);
  // Hours take the top 5 bits, minutes the next 6, and half the seconds the low 5: 28079 is 13 *
  // 2048 + 45 * 32 + 15, which is 13:45:30.
  const uint16_t packed = WordAt(findState_, FindBlock::kTimeOffset);
  hour = static_cast<int16_t>(packed >> 11);
  minute = static_cast<int16_t>((packed >> 5) & 0x3F);
  second = static_cast<int16_t>((packed & 0x1F) * 2);
}

void DosFileSpareRoutines::FoundDate(int16_t& month, int16_t& day, int16_t& year) {
  (void)dos_.CompleteFoundEntry(findState_);
  // Years since 1980 take the top 7 bits, the month 4 and the day 5: 5023 is 9 * 512 + 12 * 32 +
  // 31, which is 31 December 1989.
  const uint16_t packed = WordAt(findState_, FindBlock::kDateOffset);
  month = static_cast<int16_t>((packed >> 5) & 0x0F);
  day = static_cast<int16_t>(packed & 0x1F);
  year = static_cast<int16_t>(1980 + (packed >> 9));
}

}  // namespace vantrim
