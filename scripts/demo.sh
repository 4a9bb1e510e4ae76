#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds both plug-ins, renders a demo signal (drum-like hits over a sweep)
# through the stereo build at 90 degrees, plots its response and prints the
# measured delay and phase shift; then finds the time offset and the angle
# that line the signal up with a second, turned "microphone" of it.
# Everything lands in out/demo/.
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
# every other, over a logarithmic sweep from 20 Hz to 20 kHz. Beside it a
# second "microphone" on the same source: half a metre further away (1.5 ms
# later), every component turned by 123.5 degrees, 4 dB quieter, over a noise
# floor of its own.
python3 - "$demo/demo-input.wav" "$demo/demo-microphone.wav" <<'EOF'
import math, random, struct, sys, wave

rate, seconds, beat = 48000, 6.0, 0.5
frames = int(rate * seconds)
random.seed(7)
sweep_start, sweep_end = 20.0, 20000.0
growth = math.log(sweep_end / sweep_start)
# The snare's noise as partials, so that each can be turned like the rest.
partials = [(random.uniform(300, 9000), random.uniform(0, 2 * math.pi)) for _ in range(24)]
turn, level, floor, later = math.radians(123.5), 10 ** (-4 / 20), 10 ** (-50 / 20), 0.0015


def source(t, angle):
    sweep = 0.18 * math.sin(2 * math.pi * sweep_start * seconds / growth * (math.exp(growth * t / seconds) - 1) + angle)
    hit = t % beat
    kick = 0.45 * math.exp(-hit * 18) * math.sin(2 * math.pi * (45 * hit + 110 / 30 * (1 - math.exp(-30 * hit))) + angle)
    snare = 0.0
    if int(t / beat) % 2 == 1:
        rattle = sum(math.sin(2 * math.pi * f * hit + p + angle) for f, p in partials) / 5
        snare = 0.22 * math.exp(-hit * 35) * (rattle + 0.5 * math.sin(2 * math.pi * 190 * hit + angle))
    return sweep + kick + snare, sweep + kick - 0.6 * snare


def write(path, samples):
    full_scale = 2 ** 23 - 1
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(rate)
        data = bytearray()
        for pair in samples:
            for value in pair:
                data += struct.pack("<i", int(max(-1.0, min(1.0, value)) * full_scale))[:3]
        out.writeframes(bytes(data))


direct = [source(n / rate, 0.0) for n in range(frames)]
turned = [source(n / rate - later, turn) for n in range(frames)]
write(sys.argv[1], direct)
write(sys.argv[2], [tuple(level * v + random.gauss(0, floor) for v in pair) for pair in turned])
EOF

"$tool" render "$stereo" "$demo/demo-input.wav" "$demo/demo-phase90.wav" --set-text Phase=90
echo
echo "Response of $stereo at 90 degrees:"
"$tool" response "$stereo" --set-text Phase=90 --rate 48000 \
  --csv "$demo/response-phase90.csv" --png "$demo/response-phase90.png"
echo
echo "Lining the microphone up with the input:"
"$tool" tune "$stereo" "$demo/demo-input.wav" --param Phase --align-to "$demo/demo-microphone.wav" \
  --render "$demo/demo-aligned.wav" | tee "$demo/tune.txt"
tuned=$(sed -n 's/.*(normalised \([0-9.e-]*\)).*/\1/p' "$demo/tune.txt")
"$tool" response "$stereo" --set "Phase=$tuned" --rate 48000 --png "$demo/response-aligned.png" > /dev/null
echo
echo "Written: $demo/demo-input.wav, $demo/demo-phase90.wav, $demo/response-phase90.csv, $demo/response-phase90.png,"
echo "  $demo/demo-microphone.wav, $demo/demo-aligned.wav, $demo/response-aligned.png"
