// SPDX-License-Identifier: GPL-2.0-or-later
// A file open by handle on a DosMachine, owned: whoever opens a file holds one of these, and the
// file is closed when it goes, also when a fault unwinds past it. Where the outcome of the
// close matters (a file written: a failed close is a failed write), Close says it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_error.h"
#include "dos/dos_machine.h"
#include "dos/host_path.h"

namespace vantrim {

class DosFile {
 public:
  // No file, and no machine to open one on: only to be moved into (it opens nothing, with
  // kDosInvalidHandle).
  DosFile() = default;
  explicit DosFile(DosMachine& dos) : dos_(&dos) {}
  ~DosFile() { (void)Close(); }
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // DosMachine::OpenFile, CreateFile and CreateNewFile into this object, with their rules and
  // results; a file it held before is closed first. Nothing is open after a failure.
  [[nodiscard]] DosError Open(std::string_view name, uint8_t mode);
  [[nodiscard]] DosError Open(const HostPath& path, uint8_t mode);
  [[nodiscard]] DosError Create(std::string_view name, uint8_t attribute);
  [[nodiscard]] DosError Create(const HostPath& path, uint8_t attribute);
  [[nodiscard]] DosError CreateNew(std::string_view name, uint8_t attribute);
  [[nodiscard]] DosError CreateNew(const HostPath& path, uint8_t attribute);

  // The DosMachine calls on the open file; kDosInvalidHandle when none is open.
  [[nodiscard]] DosError Read(uint8_t* buffer, std::size_t count, std::size_t& done);
  [[nodiscard]] DosError Write(const uint8_t* buffer, std::size_t count, std::size_t& done);
  [[nodiscard]] DosError Seek(uint8_t origin, int64_t offset, int64_t& position);
  [[nodiscard]] DosError Commit();

  // Closes the file: the result of DosMachine::CloseFile, kDosOk when none is open. The file
  // is no longer open afterwards, whatever the result.
  [[nodiscard]] DosError Close();

  bool isOpen() const { return handle_ != 0; }
  // The DOS handle while the file is open (0 when none is), for a call on the open file; the
  // file stays this object's.
  int16_t handle() const { return handle_; }

 private:
  DosMachine* dos_ = nullptr;
  int16_t handle_ = 0;
};

}  // namespace vantrim
