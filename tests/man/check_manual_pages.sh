#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The manual pages must format without a single warning, both as groff reads them and as man
# shows them on an 80-column terminal.
# Usage: check_manual_pages.sh PAGE...
# Exit status: 0 clean, 1 warnings (shown on stderr), 77 skipped (groff is not installed).
set -uo pipefail

if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed (Debian package groff-base)"
  exit 77
fi
failed=0
complain() {
  echo "FAIL: $1:" >&2
  echo "$2" >&2
  failed=1
}
for page in "$@"; do
  [ -r "$page" ] || { complain "$page" "cannot be read"; continue; }
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || complain "groff -man -ww -z $page" "$warnings"
  warnings=$(groff -man -ww -z -Tutf8 -rLL=78n "$page" 2>&1)
  [ -z "$warnings" ] || complain "groff -man -ww -z -Tutf8 $page" "$warnings"
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || complain "man --warnings -l $page" "$warnings"
  fi
done
[ "$failed" = 0 ] && echo "manual pages: no warnings"
exit "$failed"
