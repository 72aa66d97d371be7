#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The neighbours of a node, in pairs of runs that overlap, the second started OFFSET ms after the
# first for offsets from 0 to 40 ms:
# - shared: two nodes, each with its own working directory and AREAFIX.CTL, whose areas files
#   stand in one directory. Each node's areas file ends with its own areas (a line of its own
#   tells them apart), its backup holds its own old file, its netmail is whole, and nothing else
#   is left in the shared directory.
# - edited: one node whose AREAFIX.CTL an editor replaces (sed -i) while a run works, and a
#   second run started just after. The second waits for the first (its one line says so) or
#   comes after it; one of them drops the areas; a third run has nothing to drop.
# Usage: tests/reliability/neighbours.sh VANTRIM [LINES] [STEP_MS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/node_fixture.sh"
vantrim=$(realpath "$1")
lines=${2:-100000}
step=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_node "$work/template" "$lines"
waiting="Waiting for another Vantrim run in"

# Node NAME of the shared pair, its areas file and backup moved to $work/pair/shared.
make_shared_node() {
  local name=$1 node=$work/pair/$1
  cp -a "$work/template" "$node"
  printf 'LOCAL_%s\r\n' "$name" >>"$node/config/areas.bbs"
  mv "$node/config/areas.bbs" "$work/pair/shared/$name.bbs"
  mv "$node/config/areas.bak" "$work/pair/shared/$name.BAK"
  sed -i "s|^AREASFILE .*|AREASFILE ..\\\\shared\\\\$name.bbs\r|" "$node/AREAFIX.CTL"
}

# What each shared node's areas file holds after a run of its own.
mkdir -p "$work/pair/shared"
for name in a b; do
  make_shared_node "$name"
  (cd "$work/pair/$name" && exec "$vantrim" >/dev/null 2>&1)
  cp "$work/pair/shared/$name.bbs" "$work/expected-$name"
done

offsets=()
for ((offset = 0; offset <= 40; offset += step)); do offsets+=("$offset"); done
pairs=0 waited=0 violations=0

for offset in "${offsets[@]}"; do
  rm -rf "$work/pair"
  mkdir -p "$work/pair/shared"
  for name in a b; do
    make_shared_node "$name"
    cp "$work/pair/shared/$name.bbs" "$work/old-$name"
  done
  (cd "$work/pair/a" && exec "$vantrim" >"$work/a.out" 2>&1) &
  first_pid=$!
  sleep "$(printf '0.%03d' "$offset")"
  second=0
  (cd "$work/pair/b" && exec "$vantrim" >"$work/b.out" 2>&1) || second=$?
  first=0
  wait "$first_pid" || first=$?
  problems=()
  [ "$first" = 0 ] && [ "$second" = 0 ] || problems+=("statuses $first and $second")
  grep -q "^$waiting" "$work/a.out" "$work/b.out" && waited=$((waited + 1))
  for name in a b; do
    cmp -s "$work/pair/shared/$name.bbs" "$work/expected-$name" ||
      problems+=("$name.bbs does not hold its own new areas")
    cmp -s "$work/pair/shared/$name.BAK" "$work/old-$name" ||
      problems+=("$name.BAK is not its own old areas file")
    mapfile -t faults < <(partial_messages "$work/pair/$name"; netmail_faults "$work/pair/$name")
    for fault in ${faults[@]+"${faults[@]}"}; do problems+=("$name: $fault"); done
  done
  [ "$(cd "$work/pair/shared" && ls -A | tr '\n' ' ')" = "a.BAK a.bbs b.BAK b.bbs " ] ||
    problems+=("left in the shared directory: $(cd "$work/pair/shared" && ls -A | tr '\n' ' ')")
  pairs=$((pairs + 1))
  if [ ${#problems[@]} -gt 0 ]; then
    violations=$((violations + 1))
    echo "shared, offset ${offset} ms: $(IFS=';'; echo "${problems[*]}")"
  fi
done
echo "two nodes sharing the areas files' directory: pairs $pairs, one waited for the other" \
  "$waited, violations $violations"
shared_violations=$violations

pairs=0 waited=0 violations=0
for offset in "${offsets[@]}"; do
  node="$work/node"
  rm -rf "$node"
  cp -a "$work/template" "$node"
  (cd "$node" && exec "$vantrim" >"$work/first" 2>&1) &
  first_pid=$!
  sleep "$(printf '0.%03d' "$offset")"
  # An editor's save: a new file under the old name.
  sed -i 's/^% Fixture node/% Edited fixture node/' "$node/AREAFIX.CTL"
  second=0
  (cd "$node" && exec "$vantrim" >"$work/second" 2>&1) || second=$?
  first=0
  wait "$first_pid" || first=$?
  problems=()
  [ "$first" = 0 ] && [ "$second" = 0 ] || problems+=("statuses $first and $second")
  grep -q "^$waiting" "$work/second" && waited=$((waited + 1))
  [ "$(cat "$work/first" "$work/second" | grep -c '^Deleting')" -eq 5 ] ||
    problems+=("not one run dropped the areas")
  mapfile -t faults < <(partial_messages "$node"; netmail_faults "$node")
  problems+=(${faults[@]+"${faults[@]}"})
  [ -e "$node/config/areas.bak" ] && grep -q '^#echo' "$node/config/areas.bak" ||
    problems+=("no backup of the old areas file")
  third=0
  (cd "$node" && exec "$vantrim" >"$work/third" 2>&1) || third=$?
  [ "$third" = 0 ] && ! grep -q Deleting "$work/third" || problems+=("third run had work to do")
  pairs=$((pairs + 1))
  if [ ${#problems[@]} -gt 0 ]; then
    violations=$((violations + 1))
    echo "edited, offset ${offset} ms: $(IFS=';'; echo "${problems[*]}")"
  fi
done
echo "a run while AREAFIX.CTL is replaced, and a second run: pairs $pairs, the second waited" \
  "$waited, violations $violations"
[ "$shared_violations" -eq 0 ] && [ "$violations" -eq 0 ]
