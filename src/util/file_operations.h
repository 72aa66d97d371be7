// SPDX-License-Identifier: GPL-2.0-or-later
// The file operations that raise a numbered fault when they fail: delete by pattern, rename,
// remove directory and a byte copy. The first three have a Try form that hands back the fault
// number they would raise (0 for success), for callers that carry on past a failure.
#pragma once

#include <string_view>

#include "dos/dos_machine.h"

namespace vantrim {

// Deletes, one after another, every file that a search with attribute 0 finds for `pattern`:
// ordinary and read-only files, never hidden or system files or directories. Fault 53 when
// nothing matches, 75 for a read-only file, else what the refusal says (fault.h).
[[nodiscard]] int TryDeleteByPattern(DosMachine& dos, std::string_view pattern);
void DeleteByPattern(DosMachine& dos, std::string_view pattern);

// Fault 53 for a missing file, 76 for a missing path, 58 when the new name is taken, 74 for
// another drive, else what the refusal says (75 for refused access, 61 a full disk, ...).
[[nodiscard]] int TryRenameFile(DosMachine& dos, std::string_view from, std::string_view to);
void RenameFile(DosMachine& dos, std::string_view from, std::string_view to);

// Fault 75 when the directory is not empty or is the current directory, 76 when it is
// missing, else what the refusal says.
[[nodiscard]] int TryRemoveDirectory(DosMachine& dos, std::string_view name);
void RemoveDirectory(DosMachine& dos, std::string_view name);

// A byte-for-byte copy of `from` under the new name `to`, for hosts where a file cannot have a
// second name. Raises the fault of the first operation that fails (58 when `to` exists).
void CopyFile(DosMachine& dos, const HostPath& from, const HostPath& to);

}  // namespace vantrim
