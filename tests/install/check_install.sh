#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# cmake --install with DESTDIR puts both programs, their compressed manual pages, the package
# documents, the README, two pages of docs/ and the example node (examples/) under
# DESTDIR/PREFIX, and nothing else; the installed vantrim runs, also on the installed example
# node (check_example_node.sh).
# Usage: check_install.sh BUILD-DIRECTORY
# Exit status: 0 passed, 1 failed (with the reason on stderr).
set -euo pipefail

build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/vantrim-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /opt/vantrim >/dev/null
doc=/opt/vantrim/share/doc/vantrim
expected=$("$source_dir/tests/install/expected_files.sh" /opt/vantrim "$source_dir")
actual=$(cd "$stage" && find . -type f | sed 's|^\.||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: cmake --install put other files under DESTDIR than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
for page in vantrim vantrim-msgdump; do
  # sed reads the whole page, so that gzip never writes into a closed pipe.
  if ! gzip -dc "$stage/opt/vantrim/share/man/man1/$page.1.gz" | sed -n 1p | grep -q '^\.TH '; then
    echo "FAIL: $page.1.gz is no compressed manual page" >&2
    exit 1
  fi
done
version=$("$stage/opt/vantrim/bin/vantrim" --version)
if [ "$version" != "$("$build/vantrim" --version)" ]; then
  echo "FAIL: the installed vantrim --version says '$version'" >&2
  exit 1
fi
bash "$source_dir/tests/install/check_example_node.sh" "$stage/opt/vantrim/bin/vantrim" \
  "$stage$doc" "$source_dir"
echo "cmake --install: as expected"
