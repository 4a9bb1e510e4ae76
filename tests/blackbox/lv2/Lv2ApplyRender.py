#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""lv2apply (which runs blocks of one frame and passes no host feature)
renders a file through each LV2 plug-in exactly as vsttool renders it
through the VST build without delay compensation, for the input's length.
Lv2ApplyRender.py LV2APPLY LV2_PATH VSTTOOL STEREO.so MONO.so"""
import os
import random
import struct
import subprocess
import sys
import tempfile

FRAMES = 20000
RATE = 44100
FLOAT_FORMAT = 3
# (build, channels, lv2apply controls, the same as vsttool settings)
CASES = [
    ("stereo", 2, ["-c", "phase", "90"], ["--set-text", "Phase=90"]),
    ("stereo", 2, ["-c", "phase", "123.5", "-c", "suppress_ringing", "1"],
     ["--set-text", "Phase=123.5", "--set", "Suppress Ringing=1"]),
    ("mono", 1, ["-c", "phase", "270"], ["--set-text", "Phase=270"]),
    ("mono", 1, ["-c", "phase", "30", "-c", "low_end", "1"], ["--set-text", "Phase=30", "--set", "Low End=1"]),
]


def host_environment(environment):
    """A third-party host's environment: the sanitizer runtime the build names preloaded for our plug-in."""
    runtime = environment.get("QOR_HOST_PRELOAD")
    if not runtime:
        return environment
    return dict(environment, LD_PRELOAD=runtime,
                ASAN_OPTIONS=":".join(filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"])))


def write_float_wav(path, channels):
    generator = random.Random(22)
    samples = [generator.uniform(-0.5, 0.5) for _ in range(FRAMES * channels)]
    data = struct.pack(f"<{len(samples)}f", *samples)
    fmt = struct.pack("<HHIIHHH", FLOAT_FORMAT, channels, RATE, RATE * channels * 4, channels * 4, 32, 0)
    fact = struct.pack("<I", FRAMES)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", len(fact)) + fact
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as file:
        file.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def float_samples(path):
    """The data chunk's samples, whatever chunks come before it."""
    with open(path, "rb") as file:
        content = file.read()
    position = 12
    while position + 8 <= len(content):
        name, size = content[position:position + 4], struct.unpack("<I", content[position + 4:position + 8])[0]
        if name == b"data":
            return struct.unpack(f"<{size // 4}f", content[position + 8:position + 8 + size])
        position += 8 + size + (size & 1)
    raise SystemExit(f"{path}: no data chunk")


def main(lv2apply, lv2_path, vsttool, stereo, mono):
    libraries = {"stereo": stereo, "mono": mono}
    failures = 0
    environment = dict(os.environ, LV2_PATH=lv2_path)
    with tempfile.TemporaryDirectory() as folder:
        for number, (build, channels, controls, settings) in enumerate(CASES):
            source = os.path.join(folder, f"in{channels}.wav")
            write_float_wav(source, channels)
            ours = os.path.join(folder, f"vst{number}.wav")
            theirs = os.path.join(folder, f"lv2{number}.wav")
            subprocess.run([lv2apply, "-i", source, "-o", theirs, *controls,
                            f"urn:qor-audio-project:rotaphon:{build}"], check=True, env=host_environment(environment))
            subprocess.run([vsttool, "render", libraries[build], source, ours, *settings,
                            "--no-delay-compensation"], check=True, stdout=subprocess.DEVNULL)
            rendered = float_samples(theirs)
            # lv2apply stops at the input's end; vsttool also flushes the delayed end out after it.
            expected = float_samples(ours)[:len(rendered)]
            differing = sum(1 for left, right in zip(expected, rendered) if left != right)
            if len(expected) != len(rendered) or differing or not any(expected):
                print(f"{build} {' '.join(controls)}: {differing} of {len(expected)} samples differ"
                      f" ({len(rendered)} rendered)")
                failures += 1
            else:
                print(f"{build} {' '.join(controls)}: {len(expected)} samples identical")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
