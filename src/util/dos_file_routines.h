// SPDX-License-Identifier: GPL-2.0-or-later
// The handle-level file routines and the directory search with its found-entry accessors.
// They never raise a fault: every outcome comes back in out-arguments, 0 for success, a DOS
// error code, or -1 for a transfer that moved fewer bytes than asked. Names end at their first
// NUL byte (the callers append one); the search state is this object's own.
#pragma once

#include <cstdint>

#include "dos/dos_machine.h"
#include "util/text.h"

namespace vantrim {

class DosFileRoutines {
 public:
  explicit DosFileRoutines(DosMachine& dos) : dos_(dos) {}

  // found is -1 when the file can be opened for reading, else 0.
  void FileExists(const Text& name, int16_t& found);
  void FileCreate(const Text& name, const int16_t& attribute, int16_t& handle, int16_t& error);
  // Opens with the mode byte ((share AND 7) << 4) OR (access AND 3).
  void FileOpen(const Text& name, const int16_t& access, const int16_t& share, int16_t& handle,
                int16_t& error);
  void FileRead(const int16_t& handle, uint8_t* buffer, const uint16_t& count, uint16_t& done,
                int16_t& error);
  void FileWrite(const int16_t& handle, const uint8_t* buffer, const uint16_t& count,
                 uint16_t& done, int16_t& error);
  void FileClose(const int16_t& handle);
  int32_t FileLength(const int16_t& handle);
  // Moves to (recordNumber - 1) * recordLength, both read as unsigned 16-bit values.
  int32_t FileSeekRecord(const int16_t& handle, const int16_t& recordLength,
                         const int16_t& recordNumber);

  // result is 0 when an entry was found, -1 for an empty pattern, else the DOS error code.
  void FindFirst(const Text& pattern, const int16_t& attribute, int16_t& result);
  void FindNext(int16_t& result);
  void FoundAttribute(int16_t& attribute);
  // Copies NAME.EXT to the start of target; count -1 when target is shorter than 12 bytes.
  void FoundName(Text& target, int16_t& count);
  void FoundSize(int16_t& low, int16_t& high);
  void FoundTime(int16_t& hour, int16_t& minute, int16_t& second);
  void FoundDate(int16_t& month, int16_t& day, int16_t& year);
  // Beyond DOS: the entry's whole name as it stands on disk, which FoundName cuts to 12 bytes.
  // Empty when the search is over.
  void FoundHostName(Text& name);

 private:
  DosMachine& dos_;
  FindBlock findState_;
};

}  // namespace vantrim
