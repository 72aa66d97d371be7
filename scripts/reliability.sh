#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The reliability passes over a built vantrim: fault injection at every file-system call of a
# clean run (with strace), and overlapping runs on one node.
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
