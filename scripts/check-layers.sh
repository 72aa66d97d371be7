#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a lower layer of the program includes a higher one. The layers, lowest first:
#   dos  util  settings  areas  netmail  run  (main.cc, tools/)
# A file may include its own layer and those below. src/testing/ (the test helpers) sits on
# dos and util; only tests include it. Tests (*_test.cc, tests/) may include any layer, as they
# drive a layer from above. See docs/architecture.md.
set -euo pipefail
cd "$(dirname "$0")/.."

rank_of_folder() {
  case $1 in
    dos) echo 0 ;; util) echo 1 ;; settings) echo 2 ;; areas) echo 3 ;; netmail) echo 4 ;;
    run) echo 5 ;; testing) echo 1 ;; *) echo "" ;;
  esac
}

failures=0
fail() {
  echo "check-layers: $*" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  case $file in
    *_test.cc | tests/*) continue ;;
    src/main.cc | tools/*) own=6 own_folder=top ;;
    src/*/*)
      own_folder=${file#src/}
      own_folder=${own_folder%%/*}
      own=$(rank_of_folder "$own_folder")
      [ -n "$own" ] || { fail "$file: folder src/$own_folder/ is not a known layer"; continue; }
      ;;
    *) continue ;;
  esac
  while IFS= read -r included; do
    folder=${included%%/*}
    rank=$(rank_of_folder "$folder")
    if [ -z "$rank" ]; then
      fail "$file includes \"$included\": src/$folder/ is not a known layer"
    elif [ "$folder" = testing ] && [ "$own_folder" != testing ]; then
      fail "$file includes \"$included\": only tests may use src/testing/"
    elif [ "$own_folder" = testing ] && [ "$rank" -gt 1 ] && [ "$folder" != testing ]; then
      fail "$file includes \"$included\": src/testing/ may use only dos/ and util/"
    elif [ "$rank" -gt "$own" ]; then
      fail "$file includes \"$included\": src/$own_folder/ lies below src/$folder/"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src tools -type f \( -name '*.h' -o -name '*.cc' \) | sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) point the wrong way" >&2
  exit 1
fi
echo "check-layers: every include points down"
