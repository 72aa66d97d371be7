// SPDX-License-Identifier: GPL-2.0-or-later
// What this build's POSIX host was built to do, for tests that check a call only some systems
// have. A build with VANTRIM_LINUX_FEATURES=OFF takes the portable calls only: it reads no
// immutable or append-only marks, and its reads set access times (no O_NOATIME).
#pragma once

namespace vantrim::testing {

#if VANTRIM_PORTABLE_HOST
inline constexpr bool kPosixHostReadsMarks = false;
inline constexpr bool kPosixHostReadsWithoutAccessTimes = false;
#else
inline constexpr bool kPosixHostReadsMarks = true;
inline constexpr bool kPosixHostReadsWithoutAccessTimes = true;
#endif

}  // namespace vantrim::testing
