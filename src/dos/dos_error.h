// SPDX-License-Identifier: GPL-2.0-or-later
// MS-DOS error codes, as the DOS services of this program report them. 0 is success.
#pragma once

#include <cstdint>
#include <string>

namespace vantrim {

using DosError = int16_t;

inline constexpr DosError kDosOk = 0;
inline constexpr DosError kDosInvalidFunction = 1;  // the device or file system cannot do it
inline constexpr DosError kDosFileNotFound = 2;
inline constexpr DosError kDosPathNotFound = 3;
inline constexpr DosError kDosTooManyOpenFiles = 4;
inline constexpr DosError kDosAccessDenied = 5;
inline constexpr DosError kDosInvalidHandle = 6;
inline constexpr DosError kDosOutOfMemory = 8;
inline constexpr DosError kDosInvalidAccessCode = 12;
inline constexpr DosError kDosCurrentDirectory = 16;  // attempt to remove the current directory
inline constexpr DosError kDosNotSameDevice = 17;
inline constexpr DosError kDosNoMoreFiles = 18;
inline constexpr DosError kDosWriteProtected = 19;
inline constexpr DosError kDosDriveNotReady = 21;
inline constexpr DosError kDosDataError = 23;
inline constexpr DosError kDosSeekError = 25;
inline constexpr DosError kDosSectorNotFound = 27;
inline constexpr DosError kDosWriteFault = 29;
inline constexpr DosError kDosReadFault = 30;
inline constexpr DosError kDosGeneralFailure = 31;
inline constexpr DosError kDosSharingViolation = 32;
inline constexpr DosError kDosLockViolation = 33;
inline constexpr DosError kDosDiskFull = 39;
inline constexpr DosError kDosFileExists = 80;
inline constexpr DosError kDosCannotMake = 82;
inline constexpr DosError kDosInvalidParameter = 87;
// A name, or a path, longer than the system allows (the code that OS/2 and Windows give it).
inline constexpr DosError kDosNameTooLong = 206;

// Plain words for a code ("access denied"), where no system's own words are at hand.
std::string DosErrorText(DosError error);

// The DOS file attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

}  // namespace vantrim
