#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks that every source file of the tree says its licence near its top: the line
# "SPDX-License-Identifier: GPL-2.0-or-later" within its first five lines. Source files are the
# C++ sources and headers, the shell scripts, CMakeLists.txt and the .cmake files, and every
# file in scripts/, bench/, fuzz/, tools/ and tests/ that is text (sample data and fixtures
# that are not code are left out by name below).
# Usage: scripts/check-licence.sh [--list]   (--list: only print the files that lack the line)
# Exit status: 0 when every file has it, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

list_only=0
[ "${1:-}" = --list ] && list_only=1

missing=()
while IFS= read -r -d '' file; do
  if ! head -n 5 -- "$file" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later'; then
    missing+=("$file")
  fi
done < <(scripts/licence-files.sh)

if [ "$list_only" = 1 ]; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "check-licence: ${#missing[@]} source files lack 'SPDX-License-Identifier: GPL-2.0-or-later':" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "scripts/add-licence.sh adds the line." >&2
  exit 1
fi
echo "check-licence: every source file names its licence"
