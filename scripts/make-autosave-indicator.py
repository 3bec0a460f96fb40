#!/usr/bin/env python3
"""Draws the auto-save indicator into resources/native/DATA: "indicator_autosaving.png" at 40 x 40 and
"indicator_autosaving-2x.png" at 80 x 80, a dark rounded tile with a white circular arrow round a small
page, shown over the canvas's lower right corner while an auto-save runs.

Run from the repository root; the PNGs are checked in, so the build never runs this. Only the standard
library is used.
"""
import math
import os
import struct
import zlib

OUT = os.path.join("resources", "native", "DATA")
SAMPLES = 4  # per side, for the edges' coverage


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


def inside_tile(u, v):
    """The rounded square of side 1 with corners of radius 0.22."""
    r = 0.22
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    return (u - cx) ** 2 + (v - cy) ** 2 <= r * r and 0 <= u <= 1 and 0 <= v <= 1


def on_arrow(u, v):
    """A ring round the centre, open at the upper right, with an arrow head at its upper end."""
    dx, dy = u - 0.5, v - 0.5
    d = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(-dy, dx)) % 360  # counter-clockwise from the right, y up
    if 0.27 <= d <= 0.34 and not 20 <= angle <= 75:
        return True
    # The head: a triangle at the ring's end at 75 degrees, pointing along the turn.
    ex, ey = 0.5 + 0.305 * math.cos(math.radians(75)), 0.5 - 0.305 * math.sin(math.radians(75))
    tx, ty = -math.sin(math.radians(75)), -math.cos(math.radians(75))  # clockwise tangent, screen y down
    nx, ny = math.cos(math.radians(75)), -math.sin(math.radians(75))
    px, py = u - ex, v - ey
    along = px * -tx + py * -ty
    across = px * nx + py * ny
    return 0 <= along <= 0.14 and abs(across) <= 0.12 * (1 - along / 0.14)


def on_page(u, v):
    """A small page in the middle."""
    return 0.40 <= u <= 0.60 and 0.37 <= v <= 0.63


def pixel_for(size):
    def pixel(x, y):
        tile = ink = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                u = (x + (sx + 0.5) / SAMPLES) / size
                v = (y + (sy + 0.5) / SAMPLES) / size
                if inside_tile(u, v):
                    tile += 1
                    if on_arrow(u, v) or on_page(u, v):
                        ink += 1
        n = SAMPLES * SAMPLES
        if tile == 0:
            return (0, 0, 0, 0)
        # White ink over a tile of 30 % grey at 80 % opacity; the colour is not premultiplied (PNG).
        a_tile = 0.8 * tile / n
        a_ink = ink / n
        alpha = a_ink + a_tile * (1 - a_ink)
        grey = (255 * a_ink + 77 * a_tile * (1 - a_ink)) / alpha
        g = int(round(grey))
        return (g, g, g, int(round(alpha * 255)))

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, size in (("indicator_autosaving.png", 40), ("indicator_autosaving-2x.png", 80)):
        write_png(os.path.join(OUT, name), size, pixel_for(size))


if __name__ == "__main__":
    main()
