#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed documentation is complete and its example node runs: DOC-DIRECTORY holds the
# README, examples/crontab and the example node examples/node, whose files are those of
# sample/node; a copy of the node, given to the installed vantrim's dry run, plans a run that
# drops areas (status 0, the "Would" lines, the areas file to replace) and is left as it was.
# Usage: check_example_node.sh INSTALLED-VANTRIM DOC-DIRECTORY SOURCE-DIRECTORY
# Exit status: 0 passed, 1 failed (with the reason on stderr).
set -euo pipefail

vantrim=$1
doc=$2
source_dir=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

readme=$(ls "$doc"/README.md "$doc"/README.md.gz 2>/dev/null | head -n 1 || true)
[ -n "$readme" ] || fail "no README in $doc"
# zcat -f reads the README compressed or not; grep reads it whole.
zcat -f "$readme" | grep '^## A first run on your own node$' >/dev/null || fail "$readme is not the README"
grep -q '^[0-9*].* vantrim ' "$doc/examples/crontab" || fail "no cron line in $doc/examples/crontab"
expected=$(cd "$source_dir/sample/node" && find . -type f | LC_ALL=C sort)
actual=$(cd "$doc/examples/node" 2>/dev/null && find . -type f | LC_ALL=C sort) ||
  fail "no example node in $doc/examples/node"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the example node's files are not those of sample/node:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrim-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$doc/examples/node" "$work/node"
cp -r "$work/node" "$work/before"
status=0
output=$(cd "$work/node" && "$vantrim" --dry-run 2>&1 | tr -d '\r') || status=$?
[ "$status" = 0 ] || fail "the dry run of the example node ended with status $status: $output"
for line in "Dry run: nothing is changed" "Deleting OLD_STUFF from 2:250/5" \
  "Would remove directory echo/old_stuff with 3 files" \
  "Would replace areas file config/areas.bbs, keeping the old one as config/areas.bak"; do
  grep -qxF "$line" <<<"$output" || fail "the dry run of the example node does not say '$line'"
done
diff -r "$work/before" "$work/node" >/dev/null || fail "the dry run changed the example node"
echo "the README, the cron line and the example node are installed; its dry run plans the run"
