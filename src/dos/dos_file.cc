// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/dos_file.h"

#include <utility>

namespace vantrim {

// Holds at most one DosMachine handle and passes each call on to that machine with it. Handle 0
// can mean "no file" because the machine numbers its files from 5 up. A move leaves 0 behind, so
// one handle is not closed by two owners; the source keeps its machine and can open again.
DosFile::DosFile(DosFile&& other) noexcept
    : dos_(other.dos_), handle_(std::exchange(other.handle_, int16_t{0})) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  // Without this test a self-move would close the file and leave the object empty.
  if (this != &other) {
    (void)Close();
    dos_ = other.dos_;
    handle_ = std::exchange(other.handle_, int16_t{0});
  }
  return *this;
}

DosError DosFile::Open(std::string_view name, uint8_t mode) {
  (void)Close();
  if (dos_ == nullptr) return kDosInvalidHandle;
  return dos_->OpenFile(name, mode, handle_);
}

DosError DosFile::Open(const HostPath& path, uint8_t mode) {
  (void)Close();
  if (dos_ == nullptr) return kDosInvalidHandle;
  return dos_->OpenFile(path, mode, handle_);
}

DosError DosFile::Create(std::string_view name, uint8_t attribute) {
  (void)Close();
  if (dos_ == nullptr) return kDosInvalidHandle;
  // Truncates a file already there, unless it is read-only: that gives kDosAccessDenied.
  return dos_->CreateFile(name, attribute, handle_);
}

DosError DosFile::Create(const HostPath& path, uint8_t attribute) {
  (void)Close();
  if (dos_ == nullptr) return kDosInvalidHandle;
  return dos_->CreateFile(path, attribute, handle_);
}

DosError DosFile::CreateNew(std::string_view name, uint8_t attribute) {
  (void)Close();
  if (dos_ == nullptr) return kDosInvalidHandle;
  return dos_->CreateNewFile(name, attribute, handle_);
}

DosError DosFile::CreateNew(const HostPath& path, uint8_t attribute) {
  (void)Close();
  if (dos_ == nullptr) return kDosInvalidHandle;
  return dos_->CreateNewFile(path, attribute, handle_);
}

DosError DosFile::Read(uint8_t* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  return isOpen() ? dos_->ReadFile(handle_, buffer, count, done) : kDosInvalidHandle;
}

DosError DosFile::Write(const uint8_t* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  return isOpen() ? dos_->WriteFile(handle_, buffer, count, done) : kDosInvalidHandle;
}

DosError DosFile::Seek(uint8_t origin, int64_t offset, int64_t& position) {
  // With no file open, `position` keeps its old value, unlike `done` in Read and Write.
  return isOpen() ? dos_->SeekFile(handle_, origin, offset, position) : kDosInvalidHandle;
}

DosError DosFile::Commit() { return isOpen() ? dos_->CommitFile(handle_) : kDosInvalidHandle; }

DosError DosFile::Close() {
  if (!isOpen()) return kDosOk;
  // Zeroed before the result is known: CloseFile gets 5, say, while handle_ is already 0, so a
  // failed close is not repeated by the destructor.
  return dos_->CloseFile(std::exchange(handle_, int16_t{0}));
}

}  // namespace vantrim
