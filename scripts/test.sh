#!/usr/bin/env bash
# Builds vantrim and runs every test. Usage: scripts/test.sh [build-directory [cmake-option ...]]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
scripts/ensure-deps.sh --optional crashmail groff-base man-db
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
