#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the benchmarks need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git python3
  libfftw3-dev zlib1g-dev libx11-dev libxtst-dev libsndfile1-dev libebur128-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libzita-convolver-dev
  clang libclang-rt-14-dev
  xvfb xauth
  libfreetype-dev fonts-dejavu-core
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
