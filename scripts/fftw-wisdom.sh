#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fftw-wisdom.sh [TARGET...]: measures FFTW's plans for the sizes the system
# uses on each TARGET (linux-x86_64, windows-x64, windows-x86; all three by
# default; Windows's under Wine) and writes them into dsp/wisdom/, which the
# build embeds. Commit what it writes. The measurements are timings: run it
# on a quiet machine. Builds only the measuring program, in scratch folders.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(linux-x86_64 windows-x64 windows-x86)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
declare -A triplets=([windows-x64]=x86_64-w64-mingw32 [windows-x86]=i686-w64-mingw32)

for target in "${targets[@]}"; do
  build=$scratch/$target
  options=(-DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCHMARKS=OFF)
  run=()
  case $target in
    linux-x86_64) ;;
    windows-x64|windows-x86)
      scripts/windows-deps.sh
      if [[ -z "${WINEPREFIX:-}" ]]; then
        source scripts/wine-prefix.sh
        wine_prefix_start
      fi
      options+=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchain-$target.cmake"
                -DQOR_WINDOWS_PREFIXES="$(scripts/windows-libraries.sh "${triplets[$target]}")")
      run=(cmake/wine-run.sh) ;;
    *) echo "unknown target $target (linux-x86_64, windows-x64 or windows-x86)" >&2; exit 2 ;;
  esac
  echo "== measuring FFTW plans for $target"
  cmake -S . -B "$build" -G Ninja "${options[@]}" >"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
  cmake --build "$build" --target qor_fftw_wisdom_maker >>"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; exit 1; }
  maker=$(find "$build/dsp" -maxdepth 1 -name 'qor_fftw_wisdom_maker*' -type f -perm -u+x | head -n 1)
  "${run[@]}" "$maker" "$build/float.wisdom" "$build/double.wisdom"
  for precision in float double; do
    cp "$build/$precision.wisdom" "dsp/wisdom/$target-$precision.wisdom"
  done
done
git status --short dsp/wisdom
