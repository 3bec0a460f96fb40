#!/usr/bin/env python3
"""Draws the pane reps' notice backgrounds into resources/native/DATA, at 1x and "-2x".

"bk_noticed_normal.png" and "bk_noticed_library_toggle.png" are soft rounded highlights that the pane
reps lay under an item's own picture to mark it as new. Run from the repository root; the PNGs are
checked in, so the build never runs this. Only the standard library is used.
"""
import os
import struct
import zlib

OUT = os.path.join("resources", "native", "DATA")


def write_png(path, width, height, rows):
    """rows: height lists of width (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded_highlight(width, height, radius, colour, edge, ss=4):
    """A filled rounded rectangle with a one-unit darker edge, supersampled ss x ss per pixel."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            inside = 0
            border = 0
            for sy in range(ss):
                for sx in range(ss):
                    px = x + (sx + 0.5) / ss
                    py = y + (sy + 0.5) / ss
                    # distance outside the rounded rectangle's inner core
                    dx = max(radius - px, 0, px - (width - radius))
                    dy = max(radius - py, 0, py - (height - radius))
                    d = (dx * dx + dy * dy) ** 0.5
                    if d <= radius:
                        inside += 1
                        if d > radius - edge:
                            border += 1
            a = inside / (ss * ss)
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            t = border / inside
            r, g, b = (round(colour[i] * (1 - t) + colour[i] * 0.75 * t) for i in range(3))
            alpha = round(colour[3] * a)
            row.append((r, g, b, alpha))
        rows.append(row)
    return rows


IMAGES = {
    "bk_noticed_normal": ((255, 196, 92, 150), 24, 24),
    "bk_noticed_library_toggle": ((255, 170, 60, 170), 28, 20),
}

for name, (colour, w, h) in IMAGES.items():
    for scale, suffix in ((1, ""), (2, "-2x")):
        rows = rounded_highlight(w * scale, h * scale, 4 * scale, colour, scale)
        write_png(os.path.join(OUT, name + suffix + ".png"), w * scale, h * scale, rows)
