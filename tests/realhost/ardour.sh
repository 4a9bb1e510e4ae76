#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ardour 7 as the host: makes a session with one stereo track, a 3 s WAV
# region and the given VST plug-in first on it (each Name=value set through
# Ardour's automation controls), saves it, then reopens and exports it RUNS
# times, each in a new process. Counts the runs that crash or hang, and the
# runs that fail otherwise: no export, or a parameter that did not come back
# as it was set. Installs nothing; Ardour's configuration, caches and the
# session live in a scratch folder.
#   tests/realhost/ardour.sh [-n RUNS] [-k] [-p] [-r SHIM.so] PLUGIN.so|none [Name=value ...]
# "none" makes the same session without a plug-in, Ardour's own baseline.
# -k keeps the scratch folder. -p runs Ardour without its processor-specific
# routines (ARDOUR_FPU_FLAGS=0): Ardour 7.3's AVX-512 mixing writes past its
# buffers and crashes many runs, with any plug-in or none (docs/DEVELOPING.md).
# -r puts the recording stand-in (the build's tests/realhost/qor_recording_shim.so)
# in the plug-in's place: every run writes record-N.log into the scratch
# folder, which is kept. Exits 1 if any run crashed, hung or failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=10
keep=
shim=
# A run takes a few seconds; one that takes this long has hung.
run_limit=120
while getopts n:kpr: option; do
  case $option in
    n) runs=$OPTARG ;;
    k) keep=1 ;;
    p) export ARDOUR_FPU_FLAGS=0 ;;
    r) shim=$(realpath "$OPTARG"); keep=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 1 ]; then
  echo "usage: $0 [-n RUNS] [-k] [-p] [-r SHIM.so] PLUGIN.so|none [Name=value ...]" >&2
  exit 2
fi
plugin=$1; shift
settings=("$@")

scanner=/usr/lib/ardour7/ardour-vst-scanner
if ! command -v ardour7-lua >/dev/null || [ ! -x "$scanner" ]; then
  echo "needs Ardour 7: apt-get install --no-install-recommends ardour" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ardour-rig.XXXXXX")
if [ -n "$keep" ]; then
  echo "scratch folder: $scratch"
else
  trap 'rm -rf "$scratch"' EXIT
fi
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_CACHE_HOME=$scratch/home/.cache
export XDG_DATA_HOME=$scratch/home/.local/share LXVST_PATH=$scratch/vst
unset VST_PATH
mkdir -p "$HOME" "$LXVST_PATH"
session=$scratch/session

if [ "$plugin" = none ]; then
  name="no plug-in"
  plugin=
else
  plugin=$(realpath "$plugin")
  name=$(basename "$plugin")
  if [ -n "$shim" ]; then
    mkdir -p "$scratch/target"
    cp "$plugin" "$scratch/target/"
    export QOR_SHIM_TARGET=$scratch/target/$name QOR_SHIM_LOG=$scratch/record-scan.log
    cp "$shim" "$LXVST_PATH/$name"
  else
    cp "$plugin" "$LXVST_PATH/"
  fi
  plugin=$LXVST_PATH/$name
  # Ardour trusts a scan only when its cache is newer than the library, to
  # the second.
  touch -d "@$(($(date +%s) - 60))" "$plugin"
  # The scanner links Ardour's private libraries.
  LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$plugin" >"$scratch/scan.log" 2>&1 || {
    cat "$scratch/scan.log" >&2; echo "the scan failed" >&2; exit 1; }
  [ -z "$shim" ] || QOR_SHIM_LOG=$scratch/record-make.log
fi
ardour7-lua "$here/make-session.lua" "$session" rig "$plugin" "${settings[@]}" >"$scratch/make.log" 2>&1 || {
  cat "$scratch/make.log" >&2; echo "making the session failed" >&2; exit 1; }
grep '^made ' "$scratch/make.log"

# Each Name=value that does not come back within float precision.
unrestored() {
  local setting
  for setting in "${settings[@]}"; do
    grep -q "^restored ${setting%%=*}=" "$1" &&
      awk -v want="${setting#*=}" -F= '{ exit (($2 - want) ^ 2 < 1e-8) ? 0 : 1 }' \
        <(grep "^restored ${setting%%=*}=" "$1") || echo "$setting"
  done
}

# glibc's words when it finds its heap damaged.
heap_damage='double free|corrupt|invalid pointer|invalid size|unaligned'
crashed=0 hung=0 failed=0
for run in $(seq "$runs"); do
  log=$scratch/export-$run.log
  [ -z "$shim" ] || QOR_SHIM_LOG=$scratch/record-$run.log
  status=0
  timeout "$run_limit" ardour7-lua "$here/export-session.lua" "$session" rig >"$log" 2>&1 || status=$?
  damage=$(grep -m1 -E "$heap_damage" "$log" || true)
  lost=$(unrestored "$log" | tr '\n' ' ')
  if [ "$status" -eq 124 ]; then
    hung=$((hung + 1)); echo "run $run: hung (killed after ${run_limit} s)"
  elif [ "$status" -gt 128 ] || [ -n "$damage" ]; then
    crashed=$((crashed + 1)); echo "run $run: crashed (exit $status${damage:+: $damage})"
  elif [ "$status" -ne 0 ] || ! grep -q '^exported' "$log" || [ -n "$lost" ]; then
    failed=$((failed + 1)); echo "run $run: failed (exit $status${lost:+, not restored: $lost}), see $log"
  fi
done
[ "$runs" -eq 0 ] || grep '^restored ' "$scratch/export-$runs.log" || true
echo "$name: $crashed of $runs runs crashed, $hung hung, $failed failed otherwise"
[ $((crashed + hung + failed)) -eq 0 ]
