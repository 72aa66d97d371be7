#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz and runs each, all at once,
# for SECONDS (300 unless told) from the seed corpus in fuzz/corpus. New inputs go to a scratch
# copy, never into the repository. Fails when any target finds a crash or a broken property;
# the input that did it is left in build-fuzz/findings.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
scripts/ensure-deps.sh clang libclang-rt-dev
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build build-fuzz -j "$(nproc)"

targets=(control_file_fuzz forward_queue_fuzz numbers_fuzz areas_plan_fuzz whole_run_fuzz)
build=$(pwd)/build-fuzz  # absolute: the whole-run target works in a scratch directory
findings=$build/findings
rm -rf "$findings" build-fuzz/corpus
mkdir -p "$findings"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  cp fuzz/corpus/"$target"/* "$build/corpus/$target/"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "$build/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$target.log" |
      grep -o '[0-9]*$' || echo '?')
    printf '%-20s %10s runs in %ss, no finding\n' "$target" "$runs" "$seconds"
  else
    failed=1
    echo "$target: FINDING (see build-fuzz/$target.log and $findings)"
    grep -E 'property broken|ERROR|SUMMARY' "build-fuzz/$target.log" | head -5
  fi
done
exit $failed
