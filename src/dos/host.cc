// SPDX-License-Identifier: GPL-2.0-or-later
// What every host shares: the plain forms of the calls that a host may do faster, and the
// words for the user that a host may put better.
#include "dos/host.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vantrim {

// Gives fixed words that depend on the code alone, so it can be called at any time after a
// failure. The text is for reading only: several codes may share one, and it cannot be turned back
// into a code.
std::string DosErrorText(DosError error) {
  switch (error) {
    case kDosOk:
      return "no error";
    case kDosInvalidFunction:
      return "not supported here";
    case kDosFileNotFound:
      return "no such file";
    case kDosPathNotFound:
      return "no such directory";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "access denied";
    case kDosInvalidHandle:
      return "invalid handle";
    case kDosOutOfMemory:
      return "out of memory";
    case kDosInvalidAccessCode:
      return "invalid access code";
    case kDosCurrentDirectory:
      return "it is the current directory";
    case kDosNotSameDevice:
      return "not on the same disk";
    case kDosNoMoreFiles:
      return "no more files";
    case kDosWriteProtected:
      return "disk write-protected";
    case kDosDriveNotReady:
      return "drive not ready";
    case kDosDataError:
    case kDosSeekError:
    case kDosSectorNotFound:
      return "disk media error";
    case kDosWriteFault:
      return "write fault";
    case kDosReadFault:
      return "read fault";
    case kDosGeneralFailure:
      return "input/output error";
    case kDosSharingViolation:
      return "sharing violation";
    case kDosLockViolation:
      return "lock violation";
    case kDosDiskFull:
      return "disk full";
    case kDosFileExists:
      return "name already taken";
    case kDosCannotMake:
      return "cannot make the entry";
    case kDosInvalidParameter:
      return "invalid parameter";
    case kDosNameTooLong:
      return "name too long";
    // A code without words of its own still reaches the user, as its number.
    default:
      return "DOS error " + std::to_string(error);
  }
}

DosError Host::ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) {
  const DosError error = List(directory, entries);
  // Runs whatever List returned, so entries that a failed listing left behind are reduced in the
  // same way.
  for (HostEntry& entry : entries) {
    // Starting from a fresh entry resets every field not copied below, so a field added to
    // HostEntry is cleared here unless it is copied too.
    HostEntry typeOnly;
    // Moving the name out is harmless because the whole entry is overwritten at the end of the
    // pass.
    typeOnly.name = std::move(entry.name);
    typeOnly.isDirectory = entry.isDirectory;
    typeOnly.isSpecial = entry.isSpecial;
    typeOnly.isSymbolicLink = entry.isSymbolicLink;
    typeOnly.isHidden = entry.isHidden;
    typeOnly.isSystem = entry.isSystem;
    entry = std::move(typeOnly);
  }
  return error;
}

void Host::ErrorOut(const uint8_t* bytes, std::size_t count) {
  std::fwrite(bytes, 1, count, stderr);
  // Pushes the bytes out before returning, even if the stream has been given a buffer. The results
  // of both calls are ignored, so a failed write goes unreported.
  std::fflush(stderr);
}

bool Host::StandardStreamsShareFile() { return false; }

uint64_t Host::ProcessId() { return 0; }

DosError Host::ChangeDirectory(const HostPath&) { return kDosInvalidFunction; }

std::string Host::FailureReason(DosError error) { return DosErrorText(error); }

std::string Host::CurrentDirectory() {
  std::error_code failed;
  // The overload with an error code reports a failure through `failed` instead of throwing, which
  // lets the next line turn it into an empty string.
  const std::filesystem::path current = std::filesystem::current_path(failed);
  return failed ? std::string() : current.string();
}

}  // namespace vantrim
