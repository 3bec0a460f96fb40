#!/usr/bin/env python3
"""Draws the logo of the detailed progress dialog (the brush migration) into resources/native/DATA:
"analyticsLogo.png" at 50 x 50 and "analyticsLogo-2x.png" at 100 x 100, a rounded tile with a brush
stroke.

Run from the repository root; the PNGs are checked in, so the build never runs this. Only the standard
library is used.
"""
import math
import os
import struct
import zlib

OUT = os.path.join("resources", "native", "DATA")


def write_png(path, size, pixel):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def logo(size):
    radius = size * 0.18

    def inside_tile(x, y):
        # Rounded square: distance from the inner rectangle.
        cx = min(max(x + 0.5, radius), size - radius)
        cy = min(max(y + 0.5, radius), size - radius)
        return math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius

    def stroke(x, y):
        # A curve from lower left to upper right, thinning towards its ends.
        u, v = (x + 0.5) / size, (y + 0.5) / size
        t = min(max(u, 0.15), 0.85)
        centre = 0.75 - 0.5 * t - 0.12 * math.sin(math.pi * (t - 0.15) / 0.7)
        width = 0.09 * math.sin(math.pi * (t - 0.15) / 0.7) + 0.01
        return 0.15 <= u <= 0.85 and abs(v - centre) <= width

    def pixel(x, y):
        if not inside_tile(x, y):
            return (0, 0, 0, 0)
        if stroke(x, y):
            return (250, 250, 250, 255)
        shade = int(60 + 80 * y / size)
        return (40, shade, 170, 255)

    return pixel


def main():
    write_png(os.path.join(OUT, "analyticsLogo.png"), 50, logo(50))
    write_png(os.path.join(OUT, "analyticsLogo-2x.png"), 100, logo(100))


if __name__ == "__main__":
    main()
