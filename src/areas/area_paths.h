// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS-name helpers that the areas pass, the cleanup and the commit share.
#pragma once

#include <string_view>

#include "dos/dos_machine.h"
#include "util/text.h"

namespace vantrim {

// The directory part of a DOS name, with its last separator ("" when there is none).
Text DirectoryPart(std::string_view name);

// The directory that holds a DOS name, as a name of its own ("." for the working directory).
Text ContainingDirectory(std::string_view name);

// Whether a DOS name names an existing file or directory.
bool NameExists(DosMachine& dos, std::string_view name);

// Whether a DOS name names an existing directory (a symbolic link is none, whatever it leads
// to).
bool IsDirectory(DosMachine& dos, std::string_view name);

// Whether a DOS name names an existing directory or a symbolic link that leads to one: for a
// directory that the run writes in (the netmail directory, the areas file's, the backup's),
// which it uses as the directory the link names.
bool LeadsToDirectory(DosMachine& dos, std::string_view name);

}  // namespace vantrim
