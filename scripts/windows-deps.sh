#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the Windows cross builds and their Wine test
# runs need: mingw-w64 (posix thread model), Wine for x64 and x86, zlib for
# mingw, and what building FFTW, libsndfile, libebur128, libpng and Google
# Benchmark from Debian's sources needs (their Linux packages fix the
# versions to build).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 wine32:i386 libz-mingw-w64-dev
  dpkg-dev make pkg-config
  libfftw3-dev libsndfile1-dev libebur128-dev libpng-dev libbenchmark-dev
)
exec ./install-packages.sh "${packages[@]}"
