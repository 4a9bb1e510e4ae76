#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test: a release build, the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the threading
# tests under ThreadSanitizer, a minute of fuzzing for each fuzz target, the
# Windows x64 and x86 builds with their tests under Wine, and the release
# plug-ins in Ardour 7 where it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=${QOR_JOBS:-$(nproc)}
# QOR_STAGES runs some of the stages only, in this order (QOR_STAGES=release).
stages=${QOR_STAGES:-release asan tsan fuzz windows ardour}
# CI turns warnings into errors (.ci/run); locally they stay warnings.
strict=-DQOR_WARNINGS_AS_ERRORS=${QOR_WARNINGS_AS_ERRORS:-OFF}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Each stage's test report, as STAGE=FILE for scripts/test-summary.py, which
# prints the summary line and the skips (and fails a CI run on a skip that
# scripts/expected-skips does not list).
reports=()
summary() { python3 scripts/test-summary.py "${reports[@]}"; }
# A failing stage ends the run, after the summary of what ran.
fail() {
  summary || true
  exit 1
}
wanted() { [[ " $stages " == *" $1 "* ]]; }

run_suite() {
  local stage=$1 dir=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$strict" "$@"
  cmake --build "$dir" -j "$jobs"
  rm -f "$dir/junit.xml"
  reports+=("$stage=$dir/junit.xml")
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$PWD/$dir/junit.xml" | tee "$dir/ctest.log" || fail
}

if wanted release; then
  echo "== release build"
  run_suite release build -DCMAKE_BUILD_TYPE=Release
fi
if wanted asan; then
  echo "== sanitizer build (address, undefined)"
  run_suite asan build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=address -DQOR_BENCHMARKS=OFF
fi
if wanted tsan; then
  echo "== thread sanitizer (host threads beside the audio thread)"
  cmake -S . -B build-tsan -G Ninja "$strict" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=thread -DQOR_BENCHMARKS=OFF
  tsan_tests=(test_blackbox_threads test_blackbox_fftw_host)
  cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]}"
  for test in "${tsan_tests[@]}"; do
    reports+=("tsan=build-tsan/$test.xml")
    TSAN_OPTIONS=halt_on_error=1:exitcode=66 build-tsan/tests/blackbox/effect/$test \
      --gtest_output="xml:build-tsan/$test.xml" || fail
  done
fi
if wanted fuzz; then
  echo "== fuzzing: the PNG reader, state images, dispatcher sequences (a minute each, clang with libFuzzer)"
  cmake -S tests/fuzz -B build-fuzz -G Ninja "$strict" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz -j "$jobs"
  fuzz() {
    local target=$1; shift
    mkdir -p "build-fuzz/corpus-$target" build-fuzz/artifacts
    "build-fuzz/${target}_fuzzer" -max_total_time=60 -rss_limit_mb=2048 -timeout=10 -artifact_prefix=build-fuzz/artifacts/ \
      "build-fuzz/corpus-$target" "$@" || fail
  }
  fuzz png tests/data/pngsuite tests/fuzz/fixtures
  fuzz state tests/fuzz/seeds/state
  fuzz dispatcher tests/fuzz/seeds/dispatcher
fi
if wanted windows; then
  echo "== Windows x64 and x86, release builds tested under Wine"
  for target in x64 x86; do
    rm -f "build-windows-$target/junit.xml"
    reports+=("windows-$target=build-windows-$target/junit.xml")
  done
  JOBS=$jobs scripts/windows.sh || fail
fi
if wanted ardour; then
  echo "== Ardour 7 as the host: a saved session reopened and exported (tests/realhost/ardour.sh)"
  if ! command -v ardour7-lua >/dev/null; then
    echo "skipped: Ardour 7 is not installed (apt-get install --no-install-recommends ardour)"
  elif [ ! -e build/plugins/SorvantaPhaseStereo.so ]; then
    echo "skipped: no release build in build/ (QOR_STAGES=\"release ardour\")"
  else
    # -p: without Ardour 7.3's AVX-512 routines, whose mixing damages its heap in many runs.
    for build in Stereo Mono; do
      tests/realhost/ardour.sh -p -n 3 "build/plugins/SorvantaPhase$build.so" "Phase=0.6" "Suppress Ringing=1" || fail
    done
  fi
fi

echo "== summary"
summary
