#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test: a release build, the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the threading
# tests under ThreadSanitizer, a minute of fuzzing for each fuzz target, and
# the Windows x64 and x86 builds with their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=${QOR_JOBS:-$(nproc)}
passed=0
# CI turns warnings into errors (.ci/run); locally they stay warnings.
strict=-DQOR_WARNINGS_AS_ERRORS=${QOR_WARNINGS_AS_ERRORS:-OFF}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$strict" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" | tee "$dir/ctest.log"
  passed=$((passed + $(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$dir/ctest.log" | tail -n 1)))
}

echo "== release build"
run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build (address, undefined)"
run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=address -DQOR_BENCHMARKS=OFF
echo "== thread sanitizer (host threads beside the audio thread)"
cmake -S . -B build-tsan -G Ninja "$strict" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=thread -DQOR_BENCHMARKS=OFF
tsan_tests=(test_blackbox_threads test_blackbox_fftw_host)
cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]}"
for test in "${tsan_tests[@]}"; do
  TSAN_OPTIONS=halt_on_error=1:exitcode=66 build-tsan/tests/blackbox/effect/$test | tee build-tsan/gtest.log
  passed=$((passed + $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' build-tsan/gtest.log)))
done
echo "== fuzzing: the PNG reader, state images, dispatcher sequences (a minute each, clang with libFuzzer)"
cmake -S tests/fuzz -B build-fuzz -G Ninja "$strict" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs"
fuzz() {
  local target=$1; shift
  mkdir -p "build-fuzz/corpus-$target" build-fuzz/artifacts
  "build-fuzz/${target}_fuzzer" -max_total_time=60 -rss_limit_mb=2048 -timeout=10 -artifact_prefix=build-fuzz/artifacts/ \
    "build-fuzz/corpus-$target" "$@"
}
fuzz png tests/data/pngsuite tests/fuzz/fixtures
fuzz state tests/fuzz/seeds/state
fuzz dispatcher tests/fuzz/seeds/dispatcher

echo "== Windows x64 and x86, release builds tested under Wine"
JOBS=$jobs scripts/windows.sh
for target in x64 x86; do
  passed=$((passed + $(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "build-windows-$target/ctest.log" | tail -n 1)))
done

echo "== Ardour 7 as the host: a saved session reopened and exported (tests/realhost/ardour.sh)"
if command -v ardour7-lua >/dev/null; then
  # -p: without Ardour 7.3's AVX-512 routines, whose mixing damages its heap in many runs.
  for build in Stereo Mono; do
    tests/realhost/ardour.sh -p -n 3 "build/plugins/SorvantaPhase$build.so" "Phase=0.6" "Suppress Ringing=1"
  done
else
  echo "skipped: Ardour 7 is not installed (apt-get install --no-install-recommends ardour)"
fi

# Every stage above stops the script on its first failure.
echo "== summary"
echo "$passed passed, 0 failed"
