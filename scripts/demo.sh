#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds vantrim, copies the sample node to demo-node/ and runs vantrim there, then shows what
# the run did: its console output, the change to the areas file, the directories it removed and
# the netmail it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh --no-tests
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DVANTRIM_TESTS=OFF >/dev/null
cmake --build build-demo -j "$(nproc)" >/dev/null
bin=$PWD/build-demo

rm -rf demo-node
cp -r sample/node demo-node
cd demo-node
find . -type d | sort >../build-demo/dirs-before.txt
ls netmail | sort >../build-demo/netmail-before.txt

echo "==> vantrim, run in demo-node/"
status=0
"$bin/vantrim" || status=$?
echo
echo "==> exit status $status"

echo
echo "==> config/areas.bbs: the old file is now config/areas.bak (diff old new)"
diff -u --label 'areas.bak (before)' --label 'areas.bbs (after)' config/areas.bak config/areas.bbs || true

echo
echo "==> directories removed"
find . -type d | sort | comm -23 ../build-demo/dirs-before.txt - | sed 's/^/  /'

echo
echo "==> netmail written"
for message in $(ls netmail | sort | comm -13 ../build-demo/netmail-before.txt -); do
  "$bin/vantrim-msgdump" "netmail/$message"
  echo
done
echo "The node is left in demo-node/ to look at; run the demo again to start afresh."
