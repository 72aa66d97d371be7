// SPDX-License-Identifier: GPL-2.0-or-later
// For tests only: a directory listing that fails halfway, as on a disk whose read of a
// directory fails. Every listing of the machine's own host (List, ListTypes, ListDirectory)
// reads its entries one by one through the host's one reading call (readdir, FindNextFile);
// this makes that call fail with the system's I/O error once.
#pragma once

namespace vantrim {

// The next reading call after `reads` more successful ones fails (0: the very next one); the
// calls after it succeed again. Not thread-safe, as the tests that use it need no threads.
void FailListingReadAfter(int reads);

}  // namespace vantrim
