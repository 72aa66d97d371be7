// SPDX-License-Identifier: GPL-2.0-or-later
// The handle-level file routines and the directory search with the found entry's name; the
// rest of the family is in dos_file_spare_routines.h. They never raise a fault: every outcome
// comes back in out-arguments, 0 for success, a DOS error code, or -1 for a transfer that moved
// fewer bytes than asked. Names end at their first NUL byte (the callers append one); the
// search state is this object's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_machine.h"
#include "util/text.h"

namespace vantrim {

class DosFileRoutines {
 public:
  explicit DosFileRoutines(DosMachine& dos) : dos_(dos) {}

  // found is -1 when the file can be opened for reading, else 0.
  void FileExists(const Text& name, int16_t& found);
  void FileCreate(const Text& name, const int16_t& attribute, int16_t& handle, int16_t& error);
  void FileWrite(const int16_t& handle, const uint8_t* buffer, const uint16_t& count,
                 uint16_t& done, int16_t& error);
  void FileClose(const int16_t& handle);

  // result is 0 when an entry was found, -1 for an empty pattern, else the DOS error code.
  void FindFirst(const Text& pattern, const int16_t& attribute, int16_t& result);
  void FindNext(int16_t& result);
  // Copies NAME.EXT to the start of target; count -1 when target is shorter than 12 bytes.
  void FoundName(Text& target, int16_t& count);
  // Beyond DOS: the entry's whole name as it stands on disk, which FoundName cuts to 12 bytes.
  // Empty when the search is over.
  void FoundHostName(Text& name);

 protected:
  // The conventions that the rest of the family (DosFileSpareRoutines) shares.
  // A name as the caller passes it: its bytes up to the first NUL.
  static std::string_view UpToNul(const Text& name);
  // done and error of a transfer: 0 and the code when it failed, else the bytes moved and 0,
  // or -1 when fewer bytes moved than asked.
  static void TransferOutcome(DosError failure, std::size_t moved, uint16_t count, uint16_t& done,
                              int16_t& error);

  DosMachine& dos_;
  FindBlock findState_;
};

}  // namespace vantrim
