#!/usr/bin/env python3
"""Writes the example game's sounds (16-bit mono WAV, 22050 Hz), synthesized from the tone
descriptions below, so the repository needs no recorded audio:

    python3 examples/make_sounds.py

The files are small and committed; run this again after changing a description."""

import math
import os
import struct

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
SOUND = os.path.join(HERE, "game", "Assets", "BundleResources", "sound")


def note(freq, seconds, amplitude=0.3, attack=0.01, release=0.05):
    """A sine with a short attack and release, so notes join without clicks."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack, (seconds - t) / release)
        out.append(amplitude * max(env, 0.0) * math.sin(2 * math.pi * freq * t))
    return out


def write(name, samples):
    path = os.path.join(SOUND, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


# Music: a two-second loop of four notes (A minor arpeggio), quiet enough to sit under effects.
theme = []
for freq in (220.0, 261.63, 329.63, 261.63):
    theme += note(freq, 0.5, amplitude=0.2)
write("music/theme.wav", theme)
# Effects: a short high click for a button, a falling two-note chime for a reward.
write("sfx/click.wav", note(1320.0, 0.08, amplitude=0.5, attack=0.002, release=0.03))
write("sfx/reward.wav", note(880.0, 0.15, amplitude=0.4) + note(660.0, 0.25, amplitude=0.4))
