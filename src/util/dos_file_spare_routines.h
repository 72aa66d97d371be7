// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the handle-level file routines and of the found-entry accessors of
// dos_file_routines.h, kept to the same conventions: no fault, every outcome in out-arguments,
// names up to their first NUL. No code of the run calls them. The accessors read the entry
// that this object's own FindFirst and FindNext found.
#pragma once

#include <cstdint>

#include "util/dos_file_routines.h"

namespace vantrim {

class DosFileSpareRoutines : public DosFileRoutines {
 public:
  using DosFileRoutines::DosFileRoutines;

  // Opens with the mode byte ((share AND 7) << 4) OR (access AND 3).
  void FileOpen(const Text& name, const int16_t& access, const int16_t& share, int16_t& handle,
                int16_t& error);
  void FileRead(const int16_t& handle, uint8_t* buffer, const uint16_t& count, uint16_t& done,
                int16_t& error);
  int32_t FileLength(const int16_t& handle);
  // Moves to (recordNumber - 1) * recordLength, both read as unsigned 16-bit values.
  int32_t FileSeekRecord(const int16_t& handle, const int16_t& recordLength,
                         const int16_t& recordNumber);

  void FoundAttribute(int16_t& attribute);
  void FoundSize(int16_t& low, int16_t& high);
  void FoundTime(int16_t& hour, int16_t& minute, int16_t& second);
  void FoundDate(int16_t& month, int16_t& day, int16_t& year);
};

}  // namespace vantrim
