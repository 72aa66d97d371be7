#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fault injection over the built binary, with strace's fault injection, at every file-system call
# that a clean run of the fixture node makes (or at its first CALLS of each kind, when told):
# one run in which that call fails or the process is killed there, then a clean run.
#
# Round "plain" fails each call with the errors that its kind meets in practice. A kill leaves
# the disk as it stood after the calls before, so a kill before a call that changes nothing
# (a status, a read, a listing) leaves what a kill before the next changing call leaves: kills
# go to the changing calls only. The calls that change nothing, the most numerous by far, are
# given one error each, in turn from their kind's list.
# Round "norename" refuses every renameat2 (EINVAL, as NFS, CIFS and older kernels do), so that
# each rename is made as a link and an unlink, and kills the run at, or fails, each of those.
#
# After each injected run: the areas path holds the complete old or new file, a backup holds
# the old content and (unless the run was killed) is a file of its own, no *.msg is partial, a
# run that failed said so and ended with status 1, one that ended before its areas file was
# renamed left every area directory whole, and one that ended with status 0 did the whole job
# (new areas file, every dropped directory gone, the report and each request, no temporary
# file). Then a clean run ends with status 0 and the whole job done (after a killed run, every
# dropped directory gone too: the cleanup it left undone finished), the report and each
# request exactly once.
# Prints a table and fails on any violation.
# Usage: tests/reliability/fault_injection.sh VANTRIM [CALLS] [JOBS]   (CALLS: a number or all)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/node_fixture.sh"

kinds=(openat read write fsync rename renameat2 link unlink unlinkat rmdir mkdir getdents64
  newfstatat statx fstat flock fchown fchmod close readlink)

# The actions for call `when` of a kind: every one listed for a changing call, one in turn for
# the others.
actions_for() {
  local kind=$1 when=$2 list
  case $kind in
    openat | rename | renameat2 | link | unlink | unlinkat | rmdir | mkdir)
      echo ENOSPC EIO EACCES EROFS KILL
      return
      ;;
    write) echo ENOSPC EIO KILL && return ;;
    fsync) echo EIO ENOSPC KILL && return ;;
    fchown | fchmod) echo EPERM EIO KILL && return ;;
    flock) echo EAGAIN ENOLCK EIO && return ;;
    newfstatat | statx | fstat | readlink) list=(EIO EACCES) ;;
    *) list=(EIO) ;;
  esac
  echo "${list[when % ${#list[@]}]}"
}

if [ "${1:-}" = --case ]; then
  # One injected run and its clean follower: --case VANTRIM WORK ROUND KIND WHEN ACTION
  vantrim=$2 work=$3 round=$4 kind=$5 when=$6 action=$7
  dir=$(mktemp -d "$work/case.XXXXXX")
  cp -a "$work/template/." "$dir"
  # Stopping the run only at the traced calls (seccomp-bpf) makes a case many times cheaper,
  # but strace then injects no signal: a kill is traced the slow way.
  if [ "$action" = KILL ]; then
    inject="signal=KILL" extra=()
  else
    inject="error=$action" extra=(--seccomp-bpf)
  fi
  trace=$kind
  if [ "$round" = norename ]; then
    trace=$kind,renameat2
    extra+=(-e inject=renameat2:error=EINVAL)
  fi
  status=0
  (cd "$dir" && exec strace -f -qq -o /dev/null -e trace="$trace" ${extra[@]+"${extra[@]}"} \
    -e inject="$kind:$inject:when=$when" "$vantrim" >"$dir.out" 2>&1) || status=$?
  problems=$(perl "$here/node_check.pl" "$dir" "$work" injected "$status" "$action")
  outcome=ok
  [ "$status" = 0 ] || outcome=failed
  [ "$status" = 137 ] && outcome=killed
  second=0
  (cd "$dir" && exec "$vantrim" >"$dir.second" 2>&1) || second=$?
  # A cleanup that failed was told, and its directory may stay (the area is dropped all the
  # same); one that a killed run left undone, the next run finishes.
  finished=1
  [ "$status" = 1 ] && finished=0
  next_problems=$(perl "$here/node_check.pl" "$dir" "$work" next "$second" - "$finished")
  [ -n "$problems" ] && [ -n "$next_problems" ] && problems+=$'\n'
  problems+=$next_problems
  if [ -z "$problems" ]; then
    echo "$round $kind $when $action $outcome -"
  else
    echo "$round $kind $when $action $outcome VIOLATION: ${problems//$'\n'/;}"
    { echo "--- $round $kind $when $action (status $status)"; cat "$dir.out"; echo; } >&2
  fi
  rm -rf "$dir" "$dir.out" "$dir.second"
  exit 0
fi

vantrim=$(realpath "$1")
calls=${2:-all}
jobs=${3:-8}
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$SECONDS

# A clean run, traced: how many calls of each kind come before the program's own first output
# (the loader's) and how many after (the run's). $1: the round, $2 the traced kinds.
count_calls() {
  local round=$1 kinds_traced=$2 extra=()
  [ "$round" = norename ] && extra=(-e inject=renameat2:error=EINVAL)
  rm -rf "$work/clean"
  make_node "$work/clean"
  (cd "$work/clean" && strace -f -qq -o "$work/trace" -e trace="$kinds_traced" \
    ${extra[@]+"${extra[@]}"} "$vantrim" >/dev/null)
  local faults
  faults=$(perl "$here/node_check.pl" "$work/clean" "$work" next 0 -)
  [ -z "$faults" ] || { echo "the clean run ($round) is wrong: $faults" >&2; exit 1; }
}

# The node each case starts from, made once.
make_node "$work/template"
cp -a "$work/template" "$work/start"
cp "$work/start/config/areas.bbs" "$work/old_areas"
cp "$work/start/config/areas.bak" "$work/old_backup"
(cd "$work/start" && "$vantrim" >/dev/null)
cp "$work/start/config/areas.bbs" "$work/new_areas"

cases=()
add_cases() {
  local round=$1 kind before during start i action
  shift
  start=$(grep -n 'write(1, "Vantrim' "$work/trace" | head -1 | cut -d: -f1)
  for kind in "$@"; do
    before=$(head -n $((start - 1)) "$work/trace" | grep -c "^[0-9]* *$kind(" || true)
    during=$(tail -n +"$start" "$work/trace" | grep -c "^[0-9]* *$kind(" || true)
    [ "$calls" != all ] && [ "$during" -gt "$calls" ] && during=$calls
    for ((i = 1; i <= during; i++)); do
      if [ "$round" = norename ]; then
        for action in EIO KILL; do cases+=("$round $kind $((before + i)) $action"); done
      else
        for action in $(actions_for "$kind" "$i"); do cases+=("$round $kind $((before + i)) $action"); done
      fi
    done
  done
}
count_calls plain "$(IFS=,; echo "${kinds[*]}")"
add_cases plain "${kinds[@]}"
count_calls norename link,unlink,renameat2,write
add_cases norename link unlink

printf '%s\n' "${cases[@]}" |
  xargs -P "$jobs" -L 1 bash "$here/fault_injection.sh" --case "$vantrim" "$work" \
    >"$work/results" 2>"$work/violations"

printf '%-9s %-12s %8s %8s %6s %10s\n' round call injected failures kills violations
sort -k1,1r -s "$work/results" | awk '
  function row(k) { split(k, p, SUBSEP); printf "%-9s %-12s %8d %8d %6d %10d\n", p[1], p[2], per[k], fail[k], kill[k], bad[k] }
  { k = $1 SUBSEP $2; per[k]++; injected++
    if ($5 == "failed") { fail[k]++; failed++ }
    if ($5 == "killed") { kill[k]++; killed++ }
    if ($6 != "-") { bad[k]++; violations++ }
    if (!(k in seen)) { seen[k] = 1; order[++n] = k } }
  END {
    for (i = 1; i <= n; i++) row(order[i])
    printf "%-9s %-12s %8d %8d %6d %10d\n", "all", "", injected, failed, killed, violations
  }'
echo "$(wc -l <"$work/results") cases in $((SECONDS - started)) s with $jobs jobs"
# A kill that never landed tested nothing. A few may miss where a run makes fewer calls than
# the counted one did; none landing means the injection itself failed.
kills=$(grep -c ' KILL ' "$work/results" || true)
landed=$(grep -c ' KILL killed ' "$work/results" || true)
[ "$landed" -eq "$kills" ] || echo "$((kills - landed)) of $kills kills came after the run's end"
[ "$kills" -eq 0 ] || [ "$landed" -gt 0 ] || { echo "no kill landed" >&2; exit 1; }
if grep -q VIOLATION "$work/results"; then
  grep VIOLATION "$work/results" | head -20
  head -60 "$work/violations"
  exit 1
fi
