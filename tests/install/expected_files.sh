#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The files an installation of vantrim holds, one a line, sorted: both programs, their
# compressed manual pages, the package documents and the example node.
# Usage: expected_files.sh PREFIX SOURCE-DIRECTORY   (PREFIX: /usr for the package)
set -euo pipefail
prefix=$1
source_dir=$2
doc=$prefix/share/doc/vantrim
{
  echo "$prefix/bin/vantrim
$prefix/bin/vantrim-msgdump
$doc/README.md.gz
$doc/changelog.gz
$doc/copyright
$doc/departures.md.gz
$doc/examples/crontab
$doc/reliability.md.gz
$prefix/share/man/man1/vantrim-msgdump.1.gz
$prefix/share/man/man1/vantrim.1.gz"
  (cd "$source_dir/sample/node" && find . -type f | sed "s|^\\.|$doc/examples/node|")
} | LC_ALL=C sort
