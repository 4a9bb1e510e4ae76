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
  xvfb xauth x11-utils xdotool imagemagick
  libfreetype-dev fonts-dejavu-core
  lv2-dev sordi lilv-utils liblilv-dev jalv jackd2
  # a third-party VST 2.4 plug-in for the tool's tests
  dragonfly-reverb-vst
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
