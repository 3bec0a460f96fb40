#!/usr/bin/env python3
"""Draws the brush icons' pictures of the brush editor into resources/native/DATA.

"palette_customTexture_background.png" (40 x 40, and "-2x" at 80 x 80) is the tile a texture brush's icon
lies on: a light card with a soft edge. "palette_customTexture_mask.png" of the same sizes is the icon's
mask: its alpha is the rounded square inside the card where the texture's swatch shows.
"bk_brush_icon_mask@2x.png" (80 x 80) is the mask an imported brush icon is cut by: a rounded square.
Run from the repository root; the PNGs are checked in, so the build never runs this. Only the standard
library is used.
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


def coverage(px, py, x0, y0, x1, y1, radius):
    """1 inside the rounded rectangle (x0, y0)-(x1, y1) with corner radius, else 0, at the point."""
    dx = max(x0 + radius - px, 0, px - (x1 - radius))
    dy = max(y0 + radius - py, 0, py - (y1 - radius))
    inside_box = x0 <= px <= x1 and y0 <= py <= y1
    return 1.0 if inside_box and dx * dx + dy * dy <= radius * radius else 0.0


def rounded(side, inset, radius, ss=4):
    """The share of each pixel of a side x side picture inside a rounded square inset from the edges."""
    out = []
    for y in range(side):
        row = []
        for x in range(side):
            acc = 0.0
            for sy in range(ss):
                for sx in range(ss):
                    acc += coverage(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss, inset, inset, side - inset,
                                    side - inset, radius)
            row.append(acc / (ss * ss))
        out.append(row)
    return out


def background(side):
    """A light card with a one-unit grey edge on a transparent ground."""
    unit = side / 40.0
    outer = rounded(side, 0.5 * unit, 5 * unit)
    inner = rounded(side, 1.5 * unit, 4 * unit)
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            a, i = outer[y][x], inner[y][x]
            if a <= 0:
                row.append((0, 0, 0, 0))
                continue
            # The card's face inside, its edge between the two outlines.
            edge = (178, 180, 184)
            face = (246, 246, 247)
            t = i / a if a > 0 else 0
            colour = tuple(round(edge[k] * (1 - t) + face[k] * t) for k in range(3))
            row.append(colour + (round(255 * a),))
        rows.append(row)
    return rows


def mask(side, inset_units, radius_units, base):
    unit = side / base
    share = rounded(side, inset_units * unit, radius_units * unit)
    return [[(255, 255, 255, round(255 * s)) for s in row] for row in share]


for scale, suffix in ((1, ""), (2, "-2x")):
    side = 40 * scale
    write_png(os.path.join(OUT, "palette_customTexture_background" + suffix + ".png"), side, side, background(side))
    # The swatch is 80 % of the card, placed a tenth in: the mask rounds its corners.
    write_png(os.path.join(OUT, "palette_customTexture_mask" + suffix + ".png"), side, side, mask(side, 4, 4, 40))

write_png(os.path.join(OUT, "bk_brush_icon_mask@2x.png"), 80, 80, mask(80, 6, 10, 80))
