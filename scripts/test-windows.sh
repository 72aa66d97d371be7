#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Windows programs with their unit tests and runs, under Wine, the unit tests and the
# whole-run tests of the Linux build against vantrim.exe.
# Usage: scripts/test-windows.sh [linux-build-directory [windows-build-directory]]
# The Linux build (build/ unless named) is made first when it holds no whole-run tests. Without
# Wine the Windows tests are reported as skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

linux=${1:-build}
windows=${2:-build-windows}
scripts/ensure-deps.sh g++-mingw-w64-x86-64-posix googletest --optional wine wine64
wine=$(command -v wine || true)
if [ -z "$wine" ]; then
  echo "Windows tests skipped: wine is not installed"
  exit 0
fi

cmake --no-warn-unused-cli -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVANTRIM_TESTS=ON >/dev/null
cmake --build "$windows" -j "$(nproc)"
# The whole-run tests of the Linux build, with tests on whatever that build was configured with
# before (a build without tests, or one whose tests are out of date).
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake -S . -B "$linux" -DVANTRIM_TESTS=ON >/dev/null
cmake --build "$linux" -j "$(nproc)" --target vantrim_run_tests

# A Wine prefix of the build's own, made once; Wine needs no display for console programs.
export WINEPREFIX=$PWD/$windows/wine-prefix WINEDEBUG=-all
if [ ! -d "$WINEPREFIX" ]; then
  echo "Making a Wine prefix in $WINEPREFIX ..."
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
# One Wine server for the whole script: started afresh for every program, it costs a second a
# start, and the whole-run tests start the program some hundreds of times. Its services are
# started here, on no terminal and no pipe, so that they hold no test's output open.
wineserver=$(command -v wineserver || true)
if [ -n "$wineserver" ]; then
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true  # one may be running already
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
  "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

echo "==> Windows unit tests under Wine"
ctest --test-dir "$windows" --output-on-failure
echo "==> Whole-run tests of vantrim.exe under Wine"
run_tests() {
  VANTRIM_PROGRAM=$PWD/$windows/vantrim.exe VANTRIM_PROGRAM_RUNNER=$wine \
    "$linux/vantrim_run_tests" --gtest_brief=1 "$@"
}
# The kill test takes most of the time; it runs beside the others, its report after theirs.
run_tests --gtest_filter='KillTest.*' >"$windows/kill-test.log" 2>&1 &
kill_test=$!
status=0
run_tests --gtest_filter='-KillTest.*' || status=1
wait "$kill_test" || status=1
cat "$windows/kill-test.log"
exit "$status"
