#!/usr/bin/env python3
"""Draws the gallery's thumbnail frames into resources/native/DATA: for each of the sets "normal",
"highlight" and "selected" the eight pieces top, bottom, left, right, bottom_left, bottom_right, top_left
and top_right ("normal_top.png", "selected_bottom_left.png", ...), edges 128 x 12 (top, bottom) and
12 x 128 (left, right), corners 12 x 12, each with a "-2x" variant of twice the size.

A frame is a soft shadow with a thin rim around the thumbnail: grey when normal, blue under the pointer,
a thicker orange rim when selected. The pieces are cut from one drawn frame, so they join without seams.

Run from the repository root; the PNGs are checked in, so the build never runs this. Only the standard
library is used.
"""
import math
import os
import struct
import zlib

OUT = os.path.join("resources", "native", "DATA")
EDGE = 12
LENGTH = 128

# Rim colour (RGB), rim width and glow strength in frame pixels at scale 1.
SETS = {
    "normal": ((150, 150, 150), 1.0, 0.35),
    "highlight": ((60, 140, 230), 2.0, 0.6),
    "selected": ((240, 140, 30), 3.0, 0.8),
}


def write_png(path, width, height, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def frame(kind, scale):
    """The whole frame around a LENGTH x LENGTH thumbnail, as rows of RGBA, top row first."""
    colour, rim, glow = SETS[kind]
    b = EDGE * scale
    n = LENGTH * scale
    size = n + 2 * b
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # Distance outside the thumbnail's square (0 inside it).
            dx = max(b - (x + 0.5), (x + 0.5) - (b + n), 0.0)
            dy = max(b - (y + 0.5), (y + 0.5) - (b + n), 0.0)
            d = math.hypot(dx, dy) / scale
            if d <= 0.0:
                row.append((0, 0, 0, 0))
            elif d <= rim:
                row.append(colour + (255,))
            else:
                fade = max(0.0, 1.0 - (d - rim) / (EDGE - rim))
                alpha = int(round(255 * glow * fade * fade))
                row.append(colour + (alpha,))
        rows.append(row)
    return rows


def cut(rows, x, y, w, h):
    return [row[x:x + w] for row in rows[y:y + h]]


def main():
    os.makedirs(OUT, exist_ok=True)
    for kind in SETS:
        for scale, suffix in ((1, ""), (2, "-2x")):
            rows = frame(kind, scale)
            b, n = EDGE * scale, LENGTH * scale
            pieces = {
                "top": (b, 0, n, b), "bottom": (b, b + n, n, b),
                "left": (0, b, b, n), "right": (b + n, b, b, n),
                "top_left": (0, 0, b, b), "top_right": (b + n, 0, b, b),
                "bottom_left": (0, b + n, b, b), "bottom_right": (b + n, b + n, b, b),
            }
            for name, (x, y, w, h) in pieces.items():
                write_png(os.path.join(OUT, f"{kind}_{name}{suffix}.png"), w, h, cut(rows, x, y, w, h))


if __name__ == "__main__":
    main()
