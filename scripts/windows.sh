#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for Windows x64 and x86 with mingw-w64 and runs the tests
# under Wine, in a throwaway headless prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/windows-deps.sh
source scripts/wine-prefix.sh

jobs=${JOBS:-$(nproc)}
declare -A triplets=([x64]=x86_64-w64-mingw32 [x86]=i686-w64-mingw32)

wine_prefix_start
for target in x64 x86; do
  echo "== Windows $target"
  prefixes=$(scripts/windows-libraries.sh "${triplets[$target]}")
  build=build-windows-$target
  cmake -S tests/windows -B "$build/rig" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-windows-$target.cmake" \
    -DQOR_WINDOWS_PREFIXES="$prefixes"
  cmake --build "$build/rig" -j "$jobs"
  ctest --test-dir "$build/rig" --output-on-failure -j "$jobs"
done
