#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The stereo plug-in's CPU per sample and channel at 48 kHz with host blocks
# of 128, through the effect record: the Linux build beside the Windows x64
# and x86 builds under Wine, in one run (Wine adds next to nothing to pure
# computation). Uses the release builds of scripts/test.sh and
# scripts/windows.sh (build/, build-windows-x64/, build-windows-x86/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-prefix.sh

filter='^BM_Process/build:0/block:128/redesign:0/'
repetitions=5
declare -A programs=(
  [linux]="build/bench/effect/bench_effect"
  [windows-x64]="cmake/wine-run.sh build-windows-x64/bench/effect/bench_effect.exe"
  [windows-x86]="cmake/wine-run.sh build-windows-x86/bench/effect/bench_effect.exe"
)

wine_prefix_start
results=$(mktemp -d)
for build in linux windows-x64 windows-x86; do
  ${programs[$build]} --benchmark_filter="$filter" --benchmark_repetitions=$repetitions \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$results/$build.json"
done

python3 - "$results" <<'PYTHON'
import json, pathlib, sys

def median_ns(path):
    report = json.loads(pathlib.Path(path).read_text())
    median = next(run for run in report["benchmarks"] if run.get("aggregate_name") == "median")
    return median["per_sample_channel"] * 1e9, report["context"]

linux, context = median_ns(f"{sys.argv[1]}/linux.json")
print(f"stereo plug-in, 48 kHz, block 128, median of 5; {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz")
print("| build | ns per sample and channel | against Linux | processor features the kernels are bound by |")
print("|---|---|---|---|")
for build in ("linux", "windows-x64", "windows-x86"):
    value, own = median_ns(f"{sys.argv[1]}/{build}.json")
    print(f"| {build} | {value:.2f} | {value / linux:.2f} x | {int(own['processor_features']):#06x} |")
PYTHON
rm -rf "$results"
