#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the README and the manual page show of the sample node is what the node holds and what
# the program makes of it. On a copy of sample/node:
# - each "$ cat FILE" of the README shows FILE of the node (line ends aside);
# - the manual page's "$ vantrim --dry-run" is what the dry run prints;
# - the README's "$ vantrim" is what the run then prints, and the manual page's "$ cat
#   vantrim.log" the log that this run writes with --log, the date and the times aside;
# - the README's cron line is the one of sample/crontab.
# Usage: check_sample_run.sh path/to/vantrim SOURCE-DIRECTORY
# Exit status: 0 passed, 1 failed (with the difference on stderr).
set -euo pipefail

vantrim=$(realpath -e -- "$1")
source_dir=$2
readme=$source_dir/README.md
page=$source_dir/man/vantrim.1
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrim-sample.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp -r "$source_dir/sample/node" "$work/node"
failed=0
compare() {  # what-is-shown shown actual
  if [ -z "$2" ] || [ "$2" != "$3" ]; then
    echo "FAIL: $1 is not what it should be (shown, then actual):" >&2
    diff <(echo "$2") <(echo "$3") >&2 || true
    failed=1
  fi
}
# The lines of the README after the line "$ COMMAND", up to the next "$ " line or the end of
# the block.
readme_block() {
  awk -v command="\$ $1" '
    in_block && (/^\$ / || /^```$/) { exit }
    in_block { print }
    $0 == command { in_block = 1 }' "$readme"
}
# The lines of the manual page after the line "$ COMMAND" up to .fi, in the words a reader
# sees ("\-" is "-", "\e" is "\").
manual_block() {
  local command
  command=$(printf '%s' "$1" | sed 's/-/\\-/g')
  awk -v command="\$ $command" '
    in_block && /^\.fi$/ { exit }
    in_block { print }
    $0 == command { in_block = 1 }' "$page" | sed 's/\\e/\\/g; s/\\-/-/g'
}

files=$(sed -n 's/^\$ cat \([^ ]*\)$/\1/p' "$readme")
if [ -z "$files" ]; then
  echo "FAIL: the README shows no file of the sample node" >&2
  failed=1
fi
for file in $files; do
  compare "the README's $file of the sample node" "$(readme_block "cat $file")" \
    "$(tr -d '\r' <"$work/node/$file")"
done

status=0
actual=$(cd "$work/node" && "$vantrim" --dry-run | tr -d '\r') || status=$?
[ "$status" = 0 ] || { echo "FAIL: the dry run of the sample node ended with $status" >&2; exit 1; }
compare "the dry run in vantrim.1" "$(manual_block "vantrim --dry-run")" "$actual"

actual=$(cd "$work/node" && "$vantrim" --log "$work/vantrim.log" | tr -d '\r') || status=$?
[ "$status" = 0 ] || { echo "FAIL: the run of the sample node ended with $status" >&2; exit 1; }
compare "the run in the README" "$(readme_block vantrim)" "$actual"
actual_log=$(sed -E 's/^(----------  )[A-Z][a-z]{2} [0-9]{2} [A-Z][a-z]{2} [0-9]{4}/\1Fri 25 Dec 2026/;
  s/^(.) [0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \[[0-9]+\] /\1 25 Dec 04:30:01 [1234] /' \
  "$work/vantrim.log")
compare "the log in vantrim.1" "$(manual_block "cat vantrim.log")" "$actual_log"

compare "the README's cron line" "$(grep -E '^[0-9*]+ [0-9*]+ \* \* \* ' "$readme")" \
  "$(grep -v '^#' "$source_dir/sample/crontab")"

[ "$failed" = 0 ] && echo "the README's sample node and run, and the manual page's dry run and log, are what vantrim makes"
exit "$failed"
