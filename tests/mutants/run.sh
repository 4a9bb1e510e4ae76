#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Mutation check of the hot paths: applies each patch of this folder (or
# those named on the command line) to a scratch copy of the tree, builds it
# (release), runs the tests the patch names on its "Caught by:" line (a
# ctest regular expression) and reports the mutants that survive. Those
# tests must pass on the unchanged copy first. Exits 1 when a mutant
# survives or cannot be applied or built.
#
# A patch is a "What:" line, a "Caught by:" line and a diff with one line of
# context (git diff -U1), so that changes nearby rarely stop it applying; one
# that no longer applies is reported as broken, to be made again.
#
#   tests/mutants/run.sh                          # every mutant
#   tests/mutants/run.sh tests/mutants/png-*.patch
set -euo pipefail
cd "$(dirname "$0")/../.."
source_root=$PWD
jobs=${QOR_JOBS:-4}
mutants=("$@")
[[ ${#mutants[@]} -gt 0 ]] || mutants=(tests/mutants/*.patch)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rotaphon-mutants.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The working tree as it is, uncommitted changes included, without builds.
git ls-files -z --cached --others --exclude-standard | tar -C "$source_root" --null -T - -cf - | tar -C "$scratch" -xf -
cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_BENCHMARKS=OFF >/dev/null

build() { cmake --build "$scratch/build" -j "$jobs" >"$scratch/build.log" 2>&1; }
run_tests() {
  ctest --test-dir "$scratch/build" -j "$jobs" --no-tests=error --timeout 300 -R "$1" >"$scratch/ctest.log" 2>&1
}
caught_by() { sed -n 's/^Caught by: //p' "$1" | head -n 1; }

echo "building the unchanged copy in $scratch"
build || { cat "$scratch/build.log"; exit 1; }
for mutant in "${mutants[@]}"; do
  tests=$(caught_by "$mutant")
  if [[ -z "$tests" ]] || ! run_tests "$tests"; then
    echo "the tests of $mutant do not pass unchanged (Caught by: ${tests:-nothing})"
    cat "$scratch/ctest.log"
    exit 1
  fi
done

survivors=0
broken=0
started=$SECONDS
for mutant in "${mutants[@]}"; do
  name=$(basename "$mutant" .patch)
  tests=$(caught_by "$mutant")
  if ! git -C "$scratch" apply "$source_root/$mutant" 2>"$scratch/apply.log"; then
    echo "broken    $name: does not apply: $(head -n 1 "$scratch/apply.log")"
    broken=$((broken + 1))
    continue
  fi
  if ! build; then
    echo "broken    $name: does not build (see a run of the patch by hand)"
    broken=$((broken + 1))
  elif run_tests "$tests"; then
    echo "SURVIVED  $name: $(sed -n 's/^What: //p' "$mutant")"
    survivors=$((survivors + 1))
  else
    failed=$(grep -c '(Failed)\|(Subprocess aborted)\|(SEGFAULT)\|(Timeout)' "$scratch/ctest.log" || true)
    echo "killed    $name: $failed of the tests /$tests/ fail"
  fi
  git -C "$scratch" apply -R "$source_root/$mutant"
done
echo "${#mutants[@]} mutants: $((${#mutants[@]} - survivors - broken)) killed, $survivors survived, $broken broken" \
  "($((SECONDS - started)) s after the first build)"
[[ $survivors -eq 0 && $broken -eq 0 ]]
