#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The manual page's section FAULTS lists exactly the faults the program can raise: every fault
# number that src/util/fault.h defines has an entry there, and the section has no entry for a
# number the program does not define.
# Usage: check_fault_list.sh FAULT-HEADER MANUAL-PAGE
# Exit status: 0 passed, 1 failed (the numbers that differ on stderr).
set -euo pipefail

header=$1
page=$2
# The constants read "inline constexpr int kFaultName = N;".
defined=$(sed -n 's/^inline constexpr int kFault[A-Za-z]* = \([0-9][0-9]*\);.*/\1/p' "$header" |
  sort)
# An entry of the section is a ".TP" line (with or without an indent) and then ".B N".
listed=$(awk '/^\.SH / { in_section = ($0 == ".SH FAULTS") }
              in_section && previous ~ /^\.TP( |$)/ && $1 == ".B" && $2 ~ /^[0-9]+$/ { print $2 }
              { previous = $0 }' "$page" | sort)
if [ -z "$defined" ]; then
  echo "FAIL: no fault constants found in $header" >&2
  exit 1
fi
missing=$(comm -23 <(echo "$defined") <(echo "$listed") | tr '\n' ' ')
extra=$(comm -13 <(echo "$defined") <(echo "$listed") | tr '\n' ' ')
failed=0
if [ -n "$missing" ]; then
  echo "FAIL: faults the program raises but $page does not list: $missing" >&2
  failed=1
fi
if [ -n "$extra" ]; then
  echo "FAIL: faults $page lists but the program does not define: $extra" >&2
  failed=1
fi
[ "$failed" = 0 ] && echo "the manual page lists the $(echo "$defined" | wc -l) faults of the program"
exit "$failed"
