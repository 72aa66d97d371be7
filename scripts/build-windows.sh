#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-compiles vantrim for 64-bit Windows with Debian's mingw-w64 toolchain.
# Usage: scripts/build-windows.sh [build-directory [cmake-option ...]]
# Leaves vantrim.exe and vantrim-msgdump.exe in the build directory (build-windows/ unless
# named): statically linked, they need no DLL beyond those of Windows itself.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-windows}
shift || true
scripts/ensure-deps.sh --no-tests g++-mingw-w64-x86-64-posix
cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVANTRIM_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" --target vantrim vantrim-msgdump
echo "Built $build/vantrim.exe and $build/vantrim-msgdump.exe"
