#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# EditorCtrlC.sh RUN TOOL PLUGIN: vsttool.exe editor under Wine, ended by
# Ctrl-C (Wine turns the SIGINT its process gets into the console's Ctrl-C).
# Once the plug-in's DLL is mapped, the tool's signal guard is in place: it
# must close the editor, print the values it leaves and exit 130.
set -uo pipefail
run=$1 tool=$2 plugin=$3
output=$(mktemp)
trap 'rm -f "$output"' EXIT

"$run" "$tool" editor "$plugin" --set Phase=0.25 >"$output" 2>&1 &
pid=$!
for _ in $(seq 1000); do
  grep -qi "${plugin##*/}" "/proc/$pid/maps" 2>/dev/null && break
  sleep 0.01
done
kill -INT "$pid"
for _ in $(seq 1000); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -KILL "$pid" 2>/dev/null
wait "$pid"
status=$?

wanted=("  Phase = 90° (normalised 0.25)" "IN.wav OUT.wav --set Phase=0.25")
failed=0
[[ $status == 130 ]] || { echo "exit $status, not 130"; failed=1; }
for line in "${wanted[@]}"; do
  grep -qF -- "$line" "$output" || { echo "no line '$line'"; failed=1; }
done
((failed == 0)) || cat "$output"
exit $failed
