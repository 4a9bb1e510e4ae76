#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#   scripts/windows.sh                          builds x64 and x86, runs all their tests
#   scripts/windows.sh --test TARGET [OPTION...]  builds TARGET (x64 or x86) and reruns
#                                               its tests that ctest's OPTIONs choose,
#                                               e.g. --test x64 -R VersionResource
# Cross-builds both plug-ins, vsttool, the tests and the benchmarks for
# Windows with mingw-w64 (release builds in build-windows-x64/ and
# build-windows-x86/, plug-ins under plugins/ there) and runs the tests
# under Wine, in a throwaway headless prefix (ctest alone has none).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/windows-deps.sh
source scripts/wine-prefix.sh

jobs=${JOBS:-$(nproc)}
strict=-DQOR_WARNINGS_AS_ERRORS=${QOR_WARNINGS_AS_ERRORS:-OFF}
declare -A triplets=([x64]=x86_64-w64-mingw32 [x86]=i686-w64-mingw32)
# Rounds of reruns for tests whose program Wine failed to start.
max_reruns=3

targets=(x64 x86)
ctest_options=()
if [[ "${1:-}" == --test ]]; then
  [[ -n "${triplets[${2:-}]:-}" ]] || { echo "usage: $0 --test x64|x86 [ctest options]" >&2; exit 2; }
  targets=("$2")
  ctest_options=("${@:3}")
fi

# not_started BUILD: the numbers of the failed tests of the last ctest run
# whose program Wine did not start (cmake/wine-run.sh says so in their output).
not_started() {
  local temporary=$1/Testing/Temporary
  [[ -f "$temporary/LastTestsFailed.log" ]] || return 0
  local names
  names=$(awk '/^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2) }
               /^wine-run.sh: Wine did not start / { print name }' "$temporary/LastTest.log" | sort -u)
  while IFS=: read -r number name; do
    grep -qxF -- "$name" <<<"$names" && echo "$number"
  done <"$temporary/LastTestsFailed.log"
}

# take_reruns REPORT RERUNS: the JUnit report with the reruns' outcomes in
# place of the first ones, as scripts/test.sh adds the reports up.
take_reruns() {
  python3 - "$1" "$2" <<'PYTHON'
import sys
import xml.etree.ElementTree as ElementTree
report, reruns = ElementTree.parse(sys.argv[1]), ElementTree.parse(sys.argv[2])
again = {case.get("name"): case for case in reruns.getroot().iter("testcase")}
suite = report.getroot()
for index, case in enumerate(list(suite)):
    if case.tag == "testcase" and case.get("name") in again:
        suite.remove(case)
        suite.insert(index, again[case.get("name")])
suite.set("failures", str(sum(1 for case in suite.iter("testcase") if case.find("failure") is not None)))
report.write(sys.argv[1], encoding="utf-8", xml_declaration=True)
PYTHON
}

# run_tests BUILD CTEST_OPTION...: ctest (its log in BUILD/ctest.log, its
# report in BUILD/junit.xml), then reruns of the tests Wine did not start
# (and only of those), at most max_reruns rounds (logged in
# BUILD/ctest-reruns.log, their outcomes taken into the report).
run_tests() {
  local build=$1
  shift
  local status reruns=0 failed rerun own=0
  rm -f "$build/ctest-reruns.log"
  set +e
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --output-junit "$PWD/$build/junit.xml" "$@" \
    | tee "$build/ctest.log"
  status=${PIPESTATUS[0]}
  set -e
  while [[ $status -ne 0 && $reruns -lt $max_reruns ]]; do
    failed=$(wc -l <"$build/Testing/Temporary/LastTestsFailed.log")
    rerun=$(not_started "$build" | paste -sd, -)
    [[ -n "$rerun" ]] || break
    # Tests that ran and failed stay failed: the rerun is for the others.
    own=$((own + failed - $(tr ',' '\n' <<<"$rerun" | wc -l)))
    reruns=$((reruns + 1))
    echo "== Wine did not start tests $rerun; rerun round $reruns"
    set +e
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -I "0,0,0,$rerun" --output-junit "$PWD/$build/rerun.xml" \
      | tee -a "$build/ctest-reruns.log"
    status=${PIPESTATUS[0]}
    take_reruns "$build/junit.xml" "$build/rerun.xml"
    set -e
  done
  [[ $own -eq 0 ]] || status=1
  echo "== Windows $(basename "$build"): $reruns rerun rounds for programs Wine did not start"
  return "$status"
}

wine_prefix_start
status=0
for target in "${targets[@]}"; do
  echo "== Windows $target"
  prefixes=$(scripts/windows-libraries.sh "${triplets[$target]}")
  build=build-windows-$target
  # The paths of the libraries found stay in CMake's cache: when their
  # builds change (a new recipe or Debian version), start it afresh.
  # BUILD/libraries names the builds the cache was made with.
  if [[ "$(cat "$build/libraries" 2>/dev/null)" != "$prefixes" ]]; then
    rm -f "$build/CMakeCache.txt"
  fi
  cmake -S . -B "$build" -G Ninja "$strict" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-windows-$target.cmake" -DQOR_WINDOWS_PREFIXES="$prefixes"
  echo "$prefixes" >"$build/libraries"
  cmake --build "$build" -j "$jobs"
  run_tests "$build" "${ctest_options[@]}" || status=1
done
exit "$status"
