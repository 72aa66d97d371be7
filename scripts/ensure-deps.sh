#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs, from Debian's packages, what building and testing vantrim needs, when it is missing.
# Usage: scripts/ensure-deps.sh [--no-tests] [package ...] [--optional package ...]
# The build packages (cmake, g++, make, and libgtest-dev unless --no-tests says that the build
# has no tests) are always wanted. Packages named after
# --optional are installed when possible; without them only the tests that need them are
# skipped, so their absence is a warning, not a failure.
set -euo pipefail

required=(cmake g++ make libgtest-dev)
if [ "${1:-}" = --no-tests ]; then
  required=(cmake g++ make)
  shift
fi
optional=()
for argument in "$@"; do
  case $argument in
    --optional) shift; optional+=("$@"); break ;;
    *) required+=("$argument"); shift ;;
  esac
done

missing_of() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$package"
    fi
  done
}

mapfile -t missing < <(missing_of "${required[@]}" ${optional[@]+"${optional[@]}"})
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  else
    echo "vantrim wants these Debian packages: ${missing[*]}" >&2
    echo "Install them as root with:  apt-get install -y ${missing[*]}" >&2
    mapfile -t still < <(missing_of "${required[@]}")
    [ ${#still[@]} -eq 0 ] && exit 0  # only optional ones are missing
    exit 1
  fi
fi

install() {
  [ $# -eq 0 ] && return 0
  echo "Installing $* ..."
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "$@" >/dev/null && return 0
  "${as_root[@]}" apt-get update >/dev/null || true
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "$@" >/dev/null
}
mapfile -t wanted < <(missing_of "${required[@]}")
if ! install "${wanted[@]}"; then
  echo "Could not install ${wanted[*]}" >&2
  exit 1
fi
mapfile -t wanted < <(missing_of ${optional[@]+"${optional[@]}"})
if ! install "${wanted[@]}" 2>/dev/null; then
  echo "Could not install ${wanted[*]}; the tests that need it are skipped" >&2
fi
exit 0
