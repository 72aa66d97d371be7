#!/usr/bin/env bash
# Fault injection over the built binary: for every kind of file-system call that a clean run
# makes, and for each of its first calls (CALLS, 25 unless told), one run in which that call
# fails (ENOSPC, EIO, EACCES, EROFS) or the process is killed there, with strace's fault
# injection. After each: the areas path holds the complete old or new file, a backup holds
# the old content and (unless the run was killed) is a file of its own, no *.msg is partial,
# a run that failed said so and ended with status 1, one that succeeded did the job; then a
# clean run ends with status 0, the new areas file, and the report and each request once.
# Prints a table and fails on any violation.
# Usage: tests/reliability/fault_injection.sh VANTRIM [CALLS] [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/node_fixture.sh"

kinds=(openat read write fsync rename renameat2 link unlink rmdir getdents64 newfstatat fstat
  flock)
actions=(ENOSPC EIO EACCES EROFS KILL)

if [ "${1:-}" = --case ]; then
  # One injected run and its clean follower: --case VANTRIM WORK KIND WHEN ACTION
  vantrim=$2 work=$3 kind=$4 when=$5 action=$6
  dir=$(mktemp -d "$work/case.XXXXXX")
  make_node "$dir"
  old_areas=$(cat "$dir/config/areas.bbs")
  old_backup=$(cat "$dir/config/areas.BAK")
  if [ "$action" = KILL ]; then inject="signal=KILL"; else inject="error=$action"; fi
  status=0
  (cd "$dir" && exec strace -f -qq -o /dev/null -e trace="$kind" \
    -e inject="$kind:$inject:when=$when" "$vantrim" >"$dir.out" 2>&1) || status=$?
  problems=()
  areas=$(cat "$dir/config/areas.bbs" 2>/dev/null || echo MISSING)
  new_areas=$(cat "$work/new_areas")
  [ "$areas" = "$old_areas" ] || [ "$areas" = "$new_areas" ] || problems+=("areas file partial")
  if [ -e "$dir/config/areas.BAK" ]; then
    backup=$(cat "$dir/config/areas.BAK")
    [ "$backup" = "$old_backup" ] || [ "$backup" = "$old_areas" ] || problems+=("backup wrong")
    if [ "$action" != KILL ] &&
      [ "$(stat -c %i "$dir/config/areas.BAK")" = "$(stat -c %i "$dir/config/areas.bbs")" ]; then
      problems+=("backup is a second name of the areas file")
    fi
  fi
  mapfile -t partial < <(partial_messages "$dir")
  problems+=(${partial[@]+"${partial[@]}"})
  case $status in
    0) [ "$areas" = "$new_areas" ] || problems+=("status 0 but areas file unchanged") ;;
    1) [ "$(wc -l <"$dir.out")" -gt 2 ] || problems+=("status 1 without a word") ;;
    137) [ "$action" = KILL ] || problems+=("killed by itself") ;;
    *) problems+=("status $status") ;;
  esac
  outcome=ok
  [ "$status" = 0 ] || outcome=failed
  [ "$status" = 137 ] && outcome=killed
  second=0
  (cd "$dir" && exec "$vantrim" >"$dir.second" 2>&1) || second=$?
  [ "$second" = 0 ] || problems+=("next run status $second")
  [ "$(cat "$dir/config/areas.bbs")" = "$new_areas" ] || problems+=("next run: areas file not new")
  [ "$(cat "$dir/config/areas.BAK")" = "$old_areas" ] ||
    [ "$(cat "$dir/config/areas.BAK")" = "$new_areas" ] || problems+=("next run: backup wrong")
  [ "$(stat -c %i "$dir/config/areas.BAK")" != "$(stat -c %i "$dir/config/areas.bbs")" ] ||
    problems+=("next run: backup is a second name")
  mapfile -t faults < <(partial_messages "$dir"; netmail_faults "$dir")
  problems+=(${faults[@]+"${faults[@]}"})
  if [ ${#problems[@]} -eq 0 ]; then
    echo "$kind $when $action $outcome -"
  else
    echo "$kind $when $action $outcome VIOLATION: $(IFS=';'; echo "${problems[*]}")"
    { echo "--- $kind $when $action (status $status)"; cat "$dir.out"; echo; } >&2
  fi
  rm -rf "$dir" "$dir.out" "$dir.second"
  exit 0
fi

vantrim=$(realpath "$1")
calls=${2:-25}
jobs=${3:-8}
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A clean run, traced: how many calls of each kind come before the program's own first
# output (the loader's) and how many after (the run's).
make_node "$work/clean"
(cd "$work/clean" && strace -f -qq -o "$work/trace" -e trace="$(IFS=,; echo "${kinds[*]}")" \
  "$vantrim" >/dev/null)
cp "$work/clean/config/areas.bbs" "$work/new_areas"
[ -z "$(netmail_faults "$work/clean")" ] || { echo "the clean run is wrong" >&2; exit 1; }
start=$(grep -n 'write(1, "Vantrim' "$work/trace" | head -1 | cut -d: -f1)
cases=()
for kind in "${kinds[@]}"; do
  before=$(head -n $((start - 1)) "$work/trace" | grep -c "^[0-9]* *$kind(" || true)
  during=$(tail -n +"$start" "$work/trace" | grep -c "^[0-9]* *$kind(" || true)
  [ "$during" -gt "$calls" ] && during=$calls
  for ((i = 1; i <= during; i++)); do
    for action in "${actions[@]}"; do cases+=("$kind $((before + i)) $action"); done
  done
done

printf '%s\n' "${cases[@]}" |
  xargs -P "$jobs" -L 1 bash "$here/fault_injection.sh" --case "$vantrim" "$work" \
    >"$work/results" 2>"$work/violations"

printf '%-12s %8s %8s %6s %10s\n' call injected failures kills violations
sort "$work/results" | awk '
  function row(k) { printf "%-12s %8d %8d %6d %10d\n", k, per[k], fail[k], kill[k], bad[k] }
  { per[$1]++; injected++
    if ($4 == "failed") { fail[$1]++; failed++ }
    if ($4 == "killed") { kill[$1]++; killed++ }
    if ($5 != "-") { bad[$1]++; violations++ }
    if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    for (i = 1; i <= n; i++) row(order[i])
    printf "%-12s %8d %8d %6d %10d\n", "all", injected, failed, killed, violations
  }' 
if grep -q VIOLATION "$work/results"; then
  grep VIOLATION "$work/results" | head -20
  head -60 "$work/violations"
  exit 1
fi
