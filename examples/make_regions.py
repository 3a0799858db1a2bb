#!/usr/bin/env python3
"""Writes the example game's two world-map region textures (1500 x 1500 RGBA PNG), colour-keyed
by their red value, from the shape descriptions below, so the repository needs no drawn images:

    python3 examples/make_regions.py

Red 80 is in both textures: the map reads it as one continent made of cells of both. The faint
square in the south texture (alpha 60, under the map's 0.3) is left out by the scan. The files
are small (flat colour compresses well) and committed; run this again after changing a shape."""

import os
import struct
import zlib

SIZE = 1500
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "game", "Assets", "BundleResources", "mapregions")

# Shapes in map cells, y up from the bottom row as the engine addresses pixels:
# ("disc", red, alpha, cx, cy, r) or ("rect", red, alpha, x0, y0, x1, y1) (ends excluded).
TEXTURES = {
    "regions_north.png": [
        ("disc", 40, 255, 400, 1100, 250),
        ("rect", 80, 255, 700, 900, 1300, 1400),
        ("disc", 120, 255, 1200, 500, 150),
    ],
    "regions_south.png": [
        ("rect", 80, 255, 100, 100, 600, 500),
        ("rect", 200, 255, 200, 700, 500, 800),
        ("disc", 160, 255, 900, 300, 200),
        ("rect", 240, 60, 1300, 1300, 1450, 1450),
    ],
}


def pixel(shapes, x, y):
    for shape in shapes:
        kind, red, alpha = shape[0], shape[1], shape[2]
        if kind == "disc":
            cx, cy, r = shape[3:]
            inside = (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        else:
            x0, y0, x1, y1 = shape[3:]
            inside = x0 <= x < x1 and y0 <= y < y1
        if inside:
            return bytes((red, 0, 0, alpha))
    return b"\0\0\0\0"


def png(shapes):
    rows = []
    for row in range(SIZE):
        y = SIZE - 1 - row  # the file's first row is the map's top
        rows.append(b"\0" + b"".join(pixel(shapes, x, y) for x in range(SIZE)))
    raw = b"".join(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shapes in TEXTURES.items():
        data = png(shapes)
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
