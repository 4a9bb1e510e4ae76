#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The LV2 UI in a real host: jalv.gtk3 on a virtual X server of its own,
over a JACK server with the dummy driver. The dial shows inside jalv's
window, pixel for pixel as the VST editor shows the same angle (the angle
reaching the UI as a port event), and a drag on it turns the phase port:
the plug-in then turns a 1 kHz tone by the angle the dial shows.
JalvEditor.py LV2_PATH VSTTOOL STEREO.so (the programs are found on PATH)"""
import cmath
import math
import os
import subprocess
import sys
import tempfile
import time
import wave
import struct

URI = "urn:qor-audio-project:rotaphon:stereo"
CLIENT = "rotaphon_test"
START_ANGLE = 90.0
# The drag: 50 pixels up at 0.8 degree per pixel.
DRAG_PIXELS = 50
DRAGGED_ANGLE = START_ANGLE + 0.8 * DRAG_PIXELS
# The FIR holds the angle within a degree at 1 kHz; the tone is measured in
# whole periods (441 samples at 44.1 kHz) of its steady part.
TOLERANCE_DEGREES = 1.0
RATE = 44100
TONE = 1000
PERIODS = 441
REPORTED_DELAY = 1152
SETTLED = 1500
TIMEOUT = 20.0


def wait_for(what, probe):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(0.2)
    raise SystemExit(f"timed out waiting for {what}")


def start_xvfb(processes):
    read, write = os.pipe()
    processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24",
                                       "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL))
    os.close(write)
    with os.fdopen(read) as pipe:
        return ":" + pipe.readline().strip()


def form_window(environment):
    """The dial's own window, the 302 x 256 one named after the effect, and its place on the screen."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=environment, capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if '"Rotaphon": ()' in line and "302x256" in line:
            fields = line.split()
            left, top = (int(value) for value in fields[-1].lstrip("+").split("+"))
            return fields[0], left, top
    return None


def differing_pixels(environment, window, picture, folder):
    """How many pixels of the window differ from the picture once it shows it, or by the timeout."""
    shot = os.path.join(folder, "jalv.png")

    def differing():
        subprocess.run(["import", "-window", window, shot], env=environment, check=True)
        result = subprocess.run(["compare", "-metric", "AE", shot, picture, os.devnull], env=environment,
                                capture_output=True, text=True)
        return int(float(result.stderr.split()[0]))

    # The host idles the UI at its own pace: the picture follows a port event or an expose by then.
    deadline = time.monotonic() + TIMEOUT
    count = differing()
    while count and time.monotonic() < deadline:
        time.sleep(0.2)
        count = differing()
    return count


def vst_picture(vsttool, plugin, degrees, folder, environment):
    picture = os.path.join(folder, f"vst{degrees:g}.png")
    subprocess.run([vsttool, "editor", plugin, "--set-text", f"Phase={degrees:g}", "--screenshot", picture],
                   env=environment, check=True, stdout=subprocess.DEVNULL)
    return picture


def played_angle(environment, folder):
    """The angle by which the plug-in turns its input at the tone's frequency, its delay taken off."""
    recording = os.path.join(folder, "recording.wav")
    subprocess.run(["jack_rec", "-f", recording, "-d", "1", "-b", "16", "metro:300_bpm", f"{CLIENT}:out_1"],
                   env=environment, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(recording) as file:
        frames = file.getnframes()
        samples = struct.unpack(f"<{frames * 2}h", file.readframes(frames))
    tone, output = samples[0::2], samples[1::2]
    quiet = 200
    onset = next(index for index in range(quiet, frames) if tone[index] and not any(tone[index - quiet:index]))

    def phasor(signal, start):
        return sum(signal[start + k] * cmath.exp(-2j * math.pi * TONE * k / RATE) for k in range(PERIODS))

    start = onset + SETTLED
    return math.degrees(cmath.phase(phasor(output, start + REPORTED_DELAY) / phasor(tone, start))) % 360.0


def main(lv2_path, vsttool, plugin):
    processes = []
    failures = []
    try:
        with tempfile.TemporaryDirectory() as folder:
            display = start_xvfb(processes)
            environment = dict(os.environ, DISPLAY=display, LV2_PATH=lv2_path, HOME=folder,
                               JACK_DEFAULT_SERVER=f"rotaphon{os.getpid()}", JACK_NO_AUDIO_RESERVATION="1")
            processes.append(subprocess.Popen(["jackd", "--no-realtime", "-n", environment["JACK_DEFAULT_SERVER"], "-d", "dummy",
                                               "-r", str(RATE), "-p", "256"], env=environment,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_for("the JACK server", lambda: subprocess.run(["jack_lsp"], env=environment,
                                                               capture_output=True).returncode == 0)
            processes.append(subprocess.Popen(["jalv.gtk3", "--jack-name", CLIENT, "-x", "-c",
                                               f"phase={START_ANGLE:g}", URI], env=environment,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            window, left, top = wait_for("the dial in jalv's window", lambda: form_window(environment))
            shown = differing_pixels(environment, window, vst_picture(vsttool, plugin, START_ANGLE, folder,
                                                                      environment), folder)
            if shown:
                failures.append(f"the dial at {START_ANGLE:g} differs from the VST editor in {shown} pixels")
            processes.append(subprocess.Popen(["jack_metro", "-n", "metro", "-b", "300", "-f", str(TONE), "-D",
                                               "100", "-A", "0.5"], env=environment, stdout=subprocess.DEVNULL))
            wait_for("the tone", lambda: subprocess.run(["jack_connect", "metro:300_bpm", f"{CLIENT}:in_1"],
                                                        env=environment, capture_output=True).returncode == 0)
            before = played_angle(environment, folder)
            x, y = left + 150, top + 150
            subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                            "mousemove", str(x), str(y - DRAG_PIXELS), "sleep", "0.2", "mouseup", "1"],
                           env=environment, check=True)
            time.sleep(0.5)
            after = played_angle(environment, folder)
            dragged = differing_pixels(environment, window, vst_picture(vsttool, plugin, DRAGGED_ANGLE, folder,
                                                                        environment), folder)
            print(f"played {before:.2f} degrees before the drag, {after:.2f} after; "
                  f"the dial differs from the VST editor's in {shown} and {dragged} pixels")
            for name, angle, expected in (("before", before, START_ANGLE), ("after", after, DRAGGED_ANGLE)):
                if abs(angle - expected) > TOLERANCE_DEGREES:
                    failures.append(f"played {angle:.2f} degrees {name} the drag, not {expected:g}")
            if dragged:
                failures.append(f"the dragged dial differs from the VST editor at {DRAGGED_ANGLE:g} in {dragged} pixels")
    finally:
        for process in reversed(processes):
            process.terminate()
            process.wait()
    print(*failures, sep="\n")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
