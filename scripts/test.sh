#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds vantrim and runs every test. Usage: scripts/test.sh [build-directory [cmake-option ...]]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
scripts/ensure-deps.sh --optional crashmail groff-base man-db e2fsprogs
# Tests on, whatever an earlier configure left in the cache; and no tests found is a failure,
# never a pass.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" -DVANTRIM_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
