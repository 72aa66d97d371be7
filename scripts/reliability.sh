#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The reliability passes over a built vantrim: fault injection at every file-system call of a
# clean run (with strace), overlapping runs on one node, and runs beside their neighbours: two
# nodes whose areas files share a directory, and an editor replacing the control file.
# Usage: scripts/reliability.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/ensure-deps.sh strace
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
echo "Fault injection:"
tests/reliability/fault_injection.sh "$build/vantrim" all "$jobs"
echo "Overlapping runs:"
tests/reliability/overlap.sh "$build/vantrim" 300000 2
echo "Neighbours:"
tests/reliability/neighbours.sh "$build/vantrim" 100000 5
