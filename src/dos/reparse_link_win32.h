// SPDX-License-Identifier: GPL-2.0-or-later
// The text of a Windows link (a symbolic link or a junction) from its reparse data, as
// FSCTL_GET_REPARSE_POINT gives it, in the form the host's paths take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/dos_error.h"

namespace vantrim {

// Sets `target` to the link's text in the ANSI code page, "\" read as "/": the name the link
// was given (relative to the link's directory, or absolute with its drive), or for a junction
// that holds none the system's absolute path without its "\??\" prefix.
// kDosInvalidParameter for reparse data of no link, kDosGeneralFailure for data that is cut
// short or a text that the code page cannot spell (`target` then empty).
[[nodiscard]] DosError LinkTextOfReparseData(const uint8_t* data, std::size_t length,
                                             std::string& target);

}  // namespace vantrim
