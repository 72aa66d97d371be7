// SPDX-License-Identifier: GPL-2.0-or-later
// The helpers for DOS names and host paths that the areas pass, the cleanup and the commit share.
#pragma once

#include <string_view>

#include "dos/dos_machine.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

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

// The host path beside the file `path` whose name is that file's own name, as it stands in
// `path`, followed by `suffix`: "config/areas.bbs" and ".vantrim-new" give
// "config/areas.bbs.vantrim-new".
HostPath BesideWithSuffix(DosMachine& dos, const HostPath& path, std::string_view suffix);

// Brings the names in the directory that holds `path` onto the disk, before the areas file
// changes: until they are there, nothing may change, so a failure is a fault (the run then
// takes back what it made).
void SyncBeforeCommit(DosMachine& dos, const HostPath& path);

// The same once a change is made that the run cannot take back (the areas file in place, a
// leftover removed): a failure is told ("Could not sync the directory of NAME (reason); a
// power cut could undo `undone`") and sets exit status 1, and the run goes on. While a failed
// run takes back what it made (ctx.takingBack) it is not told: the run has failed with its
// fault already, and what a power cut brought back the next run removes as a leftover.
void SyncAfterChange(AreasContext& ctx, const HostPath& path, std::string_view undone);

}  // namespace vantrim
