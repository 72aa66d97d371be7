#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Overlapping runs: pairs of runs on one node with a large areas file, the second started
# OFFSET ms after the first, for offsets from 0 to 200 ms: every STEP_MS up to 40 ms, where
# a run on this file is still working, then every 25 ms. After each pair: one report, one
# request per feeding node, the backup a file of its own; one run did the job (status 0) and
# the other either found the lock taken (status 1, nothing touched) or, started after the first
# was over, had nothing to drop; and a third run has nothing to drop.
# Standard output and standard error are kept apart: the lock notice is the last line on
# standard output, and its explaining line goes to standard error.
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
notice="Another Vantrim run is working in this directory"
banner_lines=2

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
  if [ "$first" = 0 ] && [ "$second" = 1 ]; then
    locked=$((locked + 1))
    [ "$(tail -c ${#notice} "$work/second")" = "$notice" ] &&
      [ "$(wc -l <"$work/second")" -eq "$banner_lines" ] &&
      grep -q "lock" "$work/second.err" || problems+=("status 1 but not the lock")
  elif [ "$first" = 1 ] && [ "$second" = 0 ]; then
    locked=$((locked + 1))  # the second took the lock first
    [ "$(tail -c ${#notice} "$work/first")" = "$notice" ] &&
      grep -q "lock" "$work/first.err" || problems+=("status 1 but not the lock")
  elif [ "$first" = 0 ] && [ "$second" = 0 ]; then
    after=$((after + 1))
    ! grep -q Deleting "$work/second" || problems+=("both runs dropped areas")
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
echo "overlapping pairs $pairs (areas file of $((lines + 8)) lines): second run locked out" \
  "$locked, started after the first $after, violations $violations"
[ "$violations" -eq 0 ]
