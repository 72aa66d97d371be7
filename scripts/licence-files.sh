#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Lists, NUL-separated, the source files that must carry the licence line: what git tracks
# (or, outside a git work tree, what find sees), filtered to code and build files.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -type f -not -path './.git/*' -not -path './build*' -printf '%P\0'
fi | while IFS= read -r -d '' file; do
  case $file in
    *.cc | *.h | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt) ;;
    scripts/* | bench/* | fuzz/* | tools/* | tests/*)
      # Data, fixtures and documents beside the code carry no licence line.
      case $file in
        *.md | *.txt | *.json | *.csv | *.1 | *.dict | */corpus/* | */fixtures/* | */data/*)
          continue ;;
      esac
      grep -Iq . -- "$file" 2>/dev/null || continue  # binary or empty
      ;;
    *) continue ;;
  esac
  printf '%s\0' "$file"
done
