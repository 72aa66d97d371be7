#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package of vantrim and leaves it in dist/, checked by lintian.
# Usage: scripts/package.sh [--check]
# With --check it also compares the package's file list with the expected one and, as root,
# installs it with dpkg -i, runs the installed vantrim --version, finds the README and the
# example node and gives a copy of that node to the installed vantrim's dry run
# (tests/install/check_example_node.sh), and removes the package with dpkg -r, making sure
# nothing of it is left behind. Not as root, that part is skipped with a notice.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case ${1:-} in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

scripts/ensure-deps.sh --no-tests dpkg-dev file lintian
build=build-package
# Debian's own hardening flags for the packaged binaries: all of them (stack protector,
# fortify, relro, and the immediate binding of "-z now", which is not on by default).
# The package's maintainer is a setting: VANTRIM_MAINTAINER="Name <address>" sets it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
maintainer=()
if [ -n "${VANTRIM_MAINTAINER:-}" ]; then
  maintainer=(-DVANTRIM_PACKAGE_MAINTAINER="$VANTRIM_MAINTAINER")
fi
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTRIM_TESTS=OFF ${maintainer[@]+"${maintainer[@]}"} \
  >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -rf "$build/cpack" dist
(cd "$build" && cpack -G DEB -B cpack >/dev/null)
mkdir -p dist
cp "$build"/cpack/*.deb dist/
deb=$(ls dist/*.deb)
echo "==> $deb"
dpkg-deb --field "$deb"

echo "==> lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "lintian found errors" >&2; exit 1; }
echo "lintian: no errors"
# Its informational tags too: none may say that a hardening flag is missing.
hardening=$(lintian -I --tag-display-limit 0 "$deb" | grep -E 'hardening' || true)
if [ -n "$hardening" ]; then
  echo "lintian finds hardening missing:" >&2
  echo "$hardening" >&2
  exit 1
fi
echo "lintian -I: no hardening tags"
[ "$check" = 1 ] || exit 0

echo "==> file list"
doc=/usr/share/doc/vantrim
expected=$(tests/install/expected_files.sh /usr "$PWD")
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the package holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "as expected"

echo "==> dpkg -i, vantrim --version, the example node, dpkg -r"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing the package needs root (CI runs this as root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' vantrim 2>/dev/null | grep -q 'install ok installed'; then
  echo "SKIPPED: a vantrim package is installed already; it is left as it is"
  exit 0
fi
# dpkg does not wait: while another installation holds its lock, try again.
with_dpkg_lock() {
  local attempt output
  for attempt in $(seq 60); do
    if output=$("$@" 2>&1); then return 0; fi
    grep -qi 'lock' <<<"$output" || break
    sleep 5
  done
  echo "$output" >&2
  return 1
}
with_dpkg_lock dpkg -i "$deb"
version=$(/usr/bin/vantrim --version)
manual=""
if command -v man >/dev/null; then manual=$(man -w vantrim 2>/dev/null || true); fi
example=0
bash tests/install/check_example_node.sh /usr/bin/vantrim "$doc" . || example=$?
with_dpkg_lock dpkg -r vantrim
[ "$example" = 0 ] || exit 1
if [ "$version" != "Vantrim v$(dpkg-deb -f "$deb" Version)" ]; then
  echo "the installed vantrim says '$version'" >&2
  exit 1
fi
echo "installed vantrim --version: $version"
if command -v man >/dev/null; then
  if [ "$manual" != /usr/share/man/man1/vantrim.1.gz ]; then
    echo "man did not find the installed manual page (man -w vantrim: '$manual')" >&2
    exit 1
  fi
  echo "man -w vantrim: $manual"
fi
leftovers=""
while read -r file; do
  if [ -e "$file" ]; then leftovers+=" $file"; fi
done <<<"$expected
/usr/share/doc/vantrim"
status=$(dpkg-query -W -f='${db:Status-Status}' vantrim 2>/dev/null || true)
if [ -n "$leftovers" ] || { [ -n "$status" ] && [ "$status" != not-installed ]; }; then
  echo "dpkg -r left something behind:${leftovers} (package status '${status}')" >&2
  exit 1
fi
echo "removed without leftovers"
