#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The run of the sample node that the README and the manual page show is the one the program
# makes: runs vantrim on a copy of sample/node and compares its console output, line by line,
# with the README's dry run and with the manual page's examples (the dry run and the run); and
# the log that the real run writes with --log with the manual page's, the dates, the times and
# the process numbers aside.
# Usage: check_sample_run.sh path/to/vantrim SOURCE-DIRECTORY
# Exit status: 0 passed, 1 failed (with the difference on stderr).
set -euo pipefail

vantrim=$(realpath -e -- "$1")
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrim-sample.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp -r "$source_dir/sample/node" "$work/node"
failed=0
# The dry run first, on the same node, since it changes nothing; then the real run.
for arguments in "--dry-run" ""; do
  command="vantrim${arguments:+ $arguments}"
  status=0
  # The real run also writes a log, which leaves its console output as it is.
  log=()
  [ -z "$arguments" ] && log=(--log "$work/vantrim.log")
  # shellcheck disable=SC2086 # no argument, or one without blanks
  actual=$(cd "$work/node" && "$vantrim" $arguments "${log[@]}" | tr -d '\r') || status=$?
  if [ "$status" != 0 ]; then
    echo "FAIL: $command on the sample node ended with status $status" >&2
    exit 1
  fi
  # The lines after "$ COMMAND" up to the end of the block ("$ echo $?" or ```) in the README,
  # which shows the dry run, and up to .fi in the manual page (where a "-" is written "\-").
  readme=$(sed -n '/^\$ '"$command"'$/,/^\(\$ echo \$?\|```\)$/p' "$source_dir/README.md" |
    sed '1d;$d')
  manual_command=$(printf '%s' "$command" | sed 's/-/\\\\-/g')
  manual=$(sed -n '/^\$ '"$manual_command"'$/,/^\.fi$/p' "$source_dir/man/vantrim.1" |
    sed '1d;$d' | sed 's/\\e/\\/g; s/\\-/-/g')
  shown_in=(vantrim.1:"$manual")
  [ -n "$arguments" ] && shown_in+=(README:"$readme")
  for shown in "${shown_in[@]}"; do
    name=${shown%%:*}
    text=${shown#*:}
    if [ "$text" != "$actual" ]; then
      echo "FAIL: the sample run of '$command' in $name is not what vantrim prints:" >&2
      diff <(echo "$text") <(echo "$actual") >&2 || true
      failed=1
    fi
  done
done

# The log block of the manual page (after "$ cat vantrim.log"), with the header's date and the
# dates, times and process numbers of the lines as the program wrote them.
manual_log=$(sed -n '/^\$ cat vantrim\.log$/,/^\.fi$/p' "$source_dir/man/vantrim.1" |
  sed '1d;$d' | sed 's/\\-/-/g')
actual_log=$(sed -E 's/^(----------  )[A-Z][a-z]{2} [0-9]{2} [A-Z][a-z]{2} [0-9]{4}/\1Fri 25 Dec 2026/;
  s/^(.) [0-9]{2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \[[0-9]+\] /\1 25 Dec 04:30:01 [1234] /' \
  "$work/vantrim.log")
if [ -z "$manual_log" ] || [ "$manual_log" != "$actual_log" ]; then
  echo "FAIL: the log of the sample run in vantrim.1 is not what vantrim writes:" >&2
  diff <(echo "$manual_log") <(echo "$actual_log") >&2 || true
  failed=1
fi
[ "$failed" = 0 ] && echo "the sample runs in README.md and vantrim.1, and the log, are what vantrim prints"
exit "$failed"
