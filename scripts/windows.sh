#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds both plug-ins, vsttool, the tests and the benchmarks for
# Windows x64 and x86 with mingw-w64 (release builds in build-windows-x64/
# and build-windows-x86/, plug-ins under plugins/ there) and runs the tests
# under Wine, in a throwaway headless prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/windows-deps.sh
source scripts/wine-prefix.sh

jobs=${JOBS:-$(nproc)}
strict=-DQOR_WARNINGS_AS_ERRORS=${QOR_WARNINGS_AS_ERRORS:-OFF}
declare -A triplets=([x64]=x86_64-w64-mingw32 [x86]=i686-w64-mingw32)

# The build runs Wine too (FFTW's wisdom is measured on the target).
wine_prefix_start
for target in x64 x86; do
  echo "== Windows $target"
  prefixes=$(scripts/windows-libraries.sh "${triplets[$target]}")
  build=build-windows-$target
  cmake -S . -B "$build" -G Ninja "$strict" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-windows-$target.cmake" -DQOR_WINDOWS_PREFIXES="$prefixes"
  cmake --build "$build" -j "$jobs"
  # Under heavy load Wine now and then fails to start a program at all (seen
  # about once in a thousand starts): a failing test gets one more run, and
  # fails the stage only when it fails again.
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2 --output-junit "$PWD/$build/junit.xml" | tee "$build/ctest.log"
done
