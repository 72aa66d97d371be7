#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Overlapping runs: pairs of runs on one node with a large areas file, the second started
# OFFSET ms after the first, for offsets from 0 to 200 ms: every STEP_MS up to 40 ms, where
# a run on this file is still working, then every 25 ms. After each pair: one report, one
# request per feeding node, the backup a file of its own; both runs ended with status 0, one
# did the job and the other, which found the lock taken and waited for it (its one line says
# so), or was started after the first was over, had nothing to drop; and a third run has
# nothing to drop.
# Usage: tests/reliability/overlap.sh VANTRIM [LINES] [STEP_MS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/node_fixture.sh"
vantrim=$(realpath "$1")
lines=${2:-300000}
step=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_node "$work/template" "$lines"
waiting="Waiting for another Vantrim run in this directory to finish (up to 60 seconds)"

pairs=0 locked=0 after=0 violations=0
offsets=()
for ((offset = 0; offset <= 40; offset += step)); do offsets+=("$offset"); done
for ((offset = 50; offset <= 200; offset += 25)); do offsets+=("$offset"); done
for offset in "${offsets[@]}"; do
  node="$work/node"
  rm -rf "$node"
  cp -a "$work/template" "$node"
  (cd "$node" && exec "$vantrim" >"$work/first" 2>"$work/first.err") &
  first_pid=$!
  sleep "$(printf '0.%03d' "$offset")"
  second=0
  (cd "$node" && exec "$vantrim" >"$work/second" 2>"$work/second.err") || second=$?
  first=0
  wait "$first_pid" || first=$?
  problems=()
  if [ "$first" = 0 ] && [ "$second" = 0 ]; then
    if grep -q "^$waiting" "$work/second" || grep -q "^$waiting" "$work/first"; then
      locked=$((locked + 1))
    else
      after=$((after + 1))
    fi
    [ "$(cat "$work/first" "$work/second" | grep -c '^Deleting')" -eq 5 ] ||
      problems+=("not one run dropped the areas")
  else
    problems+=("statuses $first and $second")
  fi
  mapfile -t faults < <(partial_messages "$node"; netmail_faults "$node")
  problems+=(${faults[@]+"${faults[@]}"})
  [ "$(stat -c %i "$node/config/areas.bak")" != "$(stat -c %i "$node/config/areas.bbs")" ] ||
    problems+=("backup is a second name of the areas file")
  third=0
  (cd "$node" && exec "$vantrim" >"$work/third" 2>"$work/third.err") || third=$?
  [ "$third" = 0 ] && ! grep -q Deleting "$work/third" || problems+=("third run had work to do")
  pairs=$((pairs + 1))
  if [ ${#problems[@]} -gt 0 ]; then
    violations=$((violations + 1))
    echo "offset ${offset} ms: $(IFS=';'; echo "${problems[*]}")"
  fi
done
echo "overlapping pairs $pairs (areas file of $((lines + 8)) lines): one run waited for the" \
  "other's lock $locked, started after the first $after, violations $violations"
[ "$violations" -eq 0 ]
