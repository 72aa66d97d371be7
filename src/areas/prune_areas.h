// SPDX-License-Identifier: GPL-2.0-or-later
// The central job, planned: the areas file rewritten without the passthrough areas that only
// their feeding node still links, and the cleanup of those areas' directories.
#pragma once

#include <string_view>

#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

class DosMachine;
struct AreasContext;

// The host path the new areas file is written under until it is put in place: beside
// `areasTarget` (the file that the areas path leads to through its links,
// DosMachine::ResolveLinks), its name with ".vantrim-new" after it ("areas.bbs.vantrim-new"),
// so that it belongs to that one areas file. While it exists, the run that wrote it has not
// changed the areas file.
HostPath TemporaryAreasFileName(DosMachine& dos, const HostPath& areasTarget);
// "VANTRIM.$$$" beside `areasTarget`: where older versions wrote the new file of any areas file
// of the directory. One found there cannot be told to be this areas file's.
HostPath OldTemporaryAreasFileName(DosMachine& dos, const HostPath& areasTarget);

// Plans the run's work on the areas file, changing nothing the node holds: checks what the
// commit needs, reads the file to find the areas to drop, and where there are any reads it
// once more to write the new file under its temporary name, tell each dropped area (its
// console line, in the order of the file, with the warnings between) and plan its cleanup.
// A file with nothing to drop is read no more than to tell its warnings, and nothing is
// written. Nothing is planned while the cleanup that a stopped run left is unfinished. False
// after a notice that ends the run with nothing changed.
bool PruneAreasFile(AreasContext& ctx);

}  // namespace vantrim
