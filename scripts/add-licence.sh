#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Adds the line "SPDX-License-Identifier: GPL-2.0-or-later" to every source file that
# scripts/check-licence.sh finds without it: as the first line of a C++ file ("// "), of a
# CMake file or of a sourced script ("# "), and right after the "#!" line of a script ("# "). A file of another kind
# is named and left alone. Usage: scripts/add-licence.sh [file ...]   (default: every file
# that lacks the line)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly line='SPDX-License-Identifier: GPL-2.0-or-later'
if [ $# -eq 0 ]; then
  mapfile -t files < <(scripts/check-licence.sh --list)
else
  files=("$@")
fi

status=0
for file in ${files[@]+"${files[@]}"}; do
  if head -n 5 -- "$file" | grep -q "$line"; then continue; fi
  case $file in
    *.cc | *.h) comment='//' ;;
    *.cmake | CMakeLists.txt | */CMakeLists.txt) comment='#' ;;
    *)
      if head -n 1 -- "$file" | grep -q '^#!'; then
        comment='#!'
      elif [[ $file == *.sh ]]; then
        comment='#'  # a script that is sourced, without a "#!" line
      else
        echo "add-licence: $file: no comment style known, left alone" >&2
        status=1
        continue
      fi
      ;;
  esac
  temporary=$(mktemp "$file.XXXXXX")
  if [ "$comment" = '#!' ]; then
    { head -n 1 -- "$file"; echo "# $line"; tail -n +2 -- "$file"; } >"$temporary"
  else
    { echo "$comment $line"; cat -- "$file"; } >"$temporary"
  fi
  chmod --reference="$file" "$temporary"
  mv -- "$temporary" "$file"
  echo "add-licence: $file"
done
exit "$status"
