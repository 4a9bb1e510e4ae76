#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds both plug-ins, renders a demo signal (drum-like hits over a sweep)
# through the stereo build at 90 degrees, plots its response and prints the
# measured delay and phase shift. Everything lands in out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target SorvantaPhaseStereo SorvantaPhaseMono vsttool

tool=build/tools/vsttool
stereo=build/plugins/SorvantaPhaseStereo.so
demo=out/demo
mkdir -p "$demo"

for plugin in "$stereo" build/plugins/SorvantaPhaseMono.so; do
  "$tool" info "$plugin" | head -n 16
  echo
done

# Six seconds at 48 kHz, 24-bit stereo: a kick on every beat and a snare on
# every other, over a logarithmic sweep from 20 Hz to 20 kHz.
python3 - "$demo/demo-input.wav" <<'EOF'
import math, random, struct, sys, wave

rate, seconds, beat = 48000, 6.0, 0.5
frames = int(rate * seconds)
random.seed(7)
sweep_start, sweep_end = 20.0, 20000.0
growth = math.log(sweep_end / sweep_start)
samples = []
for n in range(frames):
    t = n / rate
    sweep = 0.18 * math.sin(2 * math.pi * sweep_start * seconds / growth * (math.exp(growth * t / seconds) - 1))
    hit = t % beat
    kick = 0.45 * math.exp(-hit * 18) * math.sin(2 * math.pi * (45 * hit + 110 / 30 * (1 - math.exp(-30 * hit))))
    snare = 0.0
    if int(t / beat) % 2 == 1:
        snare = 0.22 * math.exp(-hit * 35) * (random.uniform(-1, 1) + 0.5 * math.sin(2 * math.pi * 190 * hit))
    left = sweep + kick + snare
    right = sweep + kick - 0.6 * snare
    samples.append((left, right))

full_scale = 2 ** 23 - 1
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(3)
    out.setframerate(rate)
    data = bytearray()
    for left, right in samples:
        for value in (left, right):
            data += struct.pack("<i", int(max(-1.0, min(1.0, value)) * full_scale))[:3]
    out.writeframes(bytes(data))
EOF

"$tool" render "$stereo" "$demo/demo-input.wav" "$demo/demo-phase90.wav" --set-text Phase=90
echo
echo "Response of $stereo at 90 degrees:"
"$tool" response "$stereo" --set-text Phase=90 --rate 48000 \
  --csv "$demo/response-phase90.csv" --png "$demo/response-phase90.png"
echo
echo "Written: $demo/demo-input.wav, $demo/demo-phase90.wav, $demo/response-phase90.csv, $demo/response-phase90.png"
