#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures, with `vsttool response`, the band in which the stereo build keeps
# its magnitude within 0.1 dB of unity and its phase within 1 degree of the
# angle set, at every rate and both "Low End" settings, and prints it as the
# Markdown table the README shows; then the delay each reports, as the
# README's latency table.
# Usage: scripts/response-band.sh [BUILD_DIR] [ANGLE...]   (default: build, 90 and 180)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
angles=("$@")
[ ${#angles[@]} -gt 0 ] || angles=(90 180)
tool=$build/tools/vsttool
plugin=$build/plugins/SorvantaPhaseStereo.so
magnitude_db=0.1
phase_degrees=1
rates=(44100 48000 88200 96000 176400 192000)
low_ends=(Standard Extended)

echo "| angle | Low End | sample rate | within $magnitude_db dB and $phase_degrees° from | up to |"
echo "|---|---|---|---|---|"
for angle in "${angles[@]}"; do
  for low_end in "${low_ends[@]}"; do
    for rate in "${rates[@]}"; do
      # The table on standard output: frequency, magnitude, phase, group delay.
      "$tool" response "$plugin" --set-text "Phase=$angle" --set-text "Low End=$low_end" --rate "$rate" 2>/dev/null |
        awk -F, -v angle="$angle" -v low_end="$low_end" -v rate="$rate" -v mag="$magnitude_db" -v ph="$phase_degrees" '
          function abs(x) { return x < 0 ? -x : x }
          # The phase error wrapped into a half turn either way.
          function off(p) { d = (p - angle) % 360; if (d > 180) d -= 360; if (d < -180) d += 360; return abs(d) }
          NR > 1 {
            within = abs($2) <= mag && off($3) <= ph
            # The band is the run of frequencies within both limits that holds 1 kHz.
            if (within && !running) { start = $1; running = 1 }
            if (!within && running) { if (start <= 1000 && last >= 1000) { low = start; high = last } running = 0 }
            last = $1
          }
          END {
            # A band that runs to the last frequency of the table may reach further.
            reaches_end = running && start <= 1000
            if (reaches_end) { low = start; high = last }
            printf "| %s° | %s | %g kHz | %.0f Hz | %.0f Hz%s |\n", angle, low_end, rate / 1000, low, high,
                   reaches_end ? " (the highest measured)" : ""
          }'
    done
  done
done

# The summary that comes with a written table: "Reported delay:  N samples (M ms at R Hz)".
table=$(mktemp)
trap 'rm -f "$table"' EXIT
echo
echo "| sample rate | ${low_ends[0]} | ${low_ends[1]} |"
echo "|---|---|---|"
for rate in "${rates[@]}"; do
  row="| $(awk -v rate="$rate" 'BEGIN { printf "%g kHz", rate / 1000 }') |"
  for low_end in "${low_ends[@]}"; do
    delay=$("$tool" response "$plugin" --set-text "Low End=$low_end" --rate "$rate" --csv "$table" 2>/dev/null |
      awk '/^Reported delay:/ { sub(/^\(/, "", $5); printf "%d samples (%.1f ms)", $3, $5 }')
    row="$row $delay |"
  done
  echo "$row"
done
