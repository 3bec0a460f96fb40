#!/usr/bin/env python3
"""Draws the guides' handle images and the French-curve pictures into resources/native/DATA.

Run from the repository root; the PNGs are checked in, so the build never runs this. Only the standard
library is used. The pictures are filled outlines of the curve shapes at each shape's picture scale,
centred on the curve's origin, so the renderer can lay them under the painted outline.
"""
import math
import os
import re
import struct
import sys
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


# ---- handles -------------------------------------------------------------------------------------------

SIZE = 28
SS = 4  # supersampling per axis


def handle(glyph, over):
    """A round handle: a light disc with a dark rim and a dark glyph; the hover image is blue."""
    fill = (70, 140, 230) if over else (245, 245, 245)
    ink = (255, 255, 255) if over else (40, 40, 40)
    n = SIZE * SS
    c = n / 2.0
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    px = x * SS + sx + 0.5
                    py = y * SS + sy + 0.5
                    # glyph coordinates in -1..1, y up
                    u = (px - c) / (c - SS)
                    v = (c - py) / (c - SS)
                    r = math.hypot(u, v)
                    if r > 1.0:
                        continue
                    colour = (30, 30, 30) if r > 0.86 else (ink if glyph(u, v) else fill)
                    for k in range(3):
                        acc[k] += colour[k]
                    acc[3] += 1
            a = acc[3] / (SS * SS)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(acc[k] / acc[3] + 0.5) for k in range(3)) + (int(a * 255 + 0.5),))
        rows.append(row)
    return rows


def seg(u, v, x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - (x0 + t * dx), v - (y0 + t * dy)) < w


def tri(u, v, a, b, c):
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    s1, s2, s3 = side(a, b, (u, v)), side(b, c, (u, v)), side(c, a, (u, v))
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


W = 0.09


def arrows_both(u, v, x0, y0, x1, y1):
    L = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / L, (y1 - y0) / L
    nx, ny = -uy, ux
    h = 0.22
    heads = tri(u, v, (x1, y1), (x1 - h * ux + h * 0.8 * nx, y1 - h * uy + h * 0.8 * ny),
                (x1 - h * ux - h * 0.8 * nx, y1 - h * uy - h * 0.8 * ny))
    heads |= tri(u, v, (x0, y0), (x0 + h * ux + h * 0.8 * nx, y0 + h * uy + h * 0.8 * ny),
                 (x0 + h * ux - h * 0.8 * nx, y0 + h * uy - h * 0.8 * ny))
    return heads or seg(u, v, x0 + 0.1 * ux, y0 + 0.1 * uy, x1 - 0.1 * ux, y1 - 0.1 * uy, W)


def move_glyph(u, v):
    return arrows_both(u, v, -0.62, 0, 0.62, 0) or arrows_both(u, v, 0, -0.62, 0, 0.62)


def rotate_glyph(u, v):
    r = math.hypot(u, v)
    angle = math.atan2(v, u)
    ring = abs(r - 0.45) < W and -2.3 < angle < 2.6
    end = (0.45 * math.cos(2.6), 0.45 * math.sin(2.6))
    head = tri(u, v, (end[0] - 0.2, end[1]), (end[0] + 0.2, end[1]), (end[0] + 0.02, end[1] - 0.28))
    return ring or head


def scale_glyph(u, v):
    return arrows_both(u, v, -0.5, -0.5, 0.5, 0.5)


def proportion_glyph(u, v):
    return arrows_both(u, v, 0, -0.62, 0, 0.62)


def close_glyph(u, v):
    return seg(u, v, -0.42, -0.42, 0.42, 0.42, W * 1.2) or seg(u, v, -0.42, 0.42, 0.42, -0.42, W * 1.2)


def flip_glyph(u, v):
    left = tri(u, v, (-0.12, 0.45), (-0.12, -0.45), (-0.62, 0))
    right = tri(u, v, (0.12, 0.45), (0.12, -0.45), (0.62, 0))
    return left or right or seg(u, v, 0, -0.62, 0, 0.62, W * 0.5)


def dots_glyph(count):
    def glyph(u, v):
        curve = abs(math.hypot(u + 0.1, v + 0.75) - 0.75) < W * 0.8 and v > -0.2
        xs = [(-0.3 + 0.3 * i) for i in range(count)] if count > 1 else [0.0]
        return curve or any(math.hypot(u - x, v + 0.42) < 0.12 for x in xs)

    return glyph


def dot_glyph(u, v):
    return math.hypot(u, v) < 0.3


HANDLES = {
    "tool_Ellipse_Drag_Handle": move_glyph,
    "tool_Ellipse_Rotate_Handle": rotate_glyph,
    "tool_rotate": rotate_glyph,
    "tool_Ellipse_Handle": scale_glyph,
    "tool_Ellipse_NP_Handle": proportion_glyph,
    "tool_CloseTool": close_glyph,
    "tool_French_Curve_Flip": flip_glyph,
    "tool_French_Curve_Handle1": dots_glyph(1),
    "tool_French_Curve_Handle2": dots_glyph(2),
    "tool_French_Curve_Handle3": dots_glyph(3),
    "tool_handle": dot_glyph,
}


# ---- French-curve pictures -----------------------------------------------------------------------------

def shapes_from(source):
    """The control points of the three shapes, read from the C++ tables."""
    text = open(source).read()
    shapes = []
    for n in (1, 2, 3):
        body = re.search(r"kShape%d\[[^]]*\] = \{(.*?)\};" % n, text, re.S).group(1)
        values = [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?", body)]
        shapes.append([(values[i], values[i + 1]) for i in range(0, len(values), 3)])
    return shapes


def bspline(points, samples_per_span=24):
    """The clamped uniform cubic B-spline of the points (all weights 1) as a polyline."""
    p = 3
    n = len(points) - p  # spans
    knots = [0] * p + list(range(n + 1)) + [n] * p
    out = []
    for span in range(n):
        for k in range(samples_per_span + (1 if span == n - 1 else 0)):
            t = span + k / samples_per_span
            i = min(span + p, len(knots) - p - 2)
            d = [list(points[j]) for j in range(i - p, i + 1)]
            for r in range(1, p + 1):
                for j in range(p, r - 1, -1):
                    lo, hi = knots[j + i - p], knots[j + 1 + i - r]
                    a = 0 if hi == lo else (t - lo) / (hi - lo)
                    d[j] = [(1 - a) * d[j - 1][0] + a * d[j][0], (1 - a) * d[j - 1][1] + a * d[j][1]]
            out.append(tuple(d[p]))
    return out


def picture(points, scale):
    poly = bspline(points)
    mx = max(abs(x) for x, _ in poly)
    my = max(abs(y) for _, y in poly)
    w = 2 * int(math.ceil(mx * scale)) + 8
    h = 2 * int(math.ceil(my * scale)) + 8
    # picture pixels, y down from the top, origin at the centre
    pts = [(w / 2 + x * scale, h / 2 - y * scale) for x, y in poly]
    edges = list(zip(pts, pts[1:] + pts[:1]))
    fill = (255, 214, 150)
    rows = []
    for row in range(h):
        cover = [0.0] * w
        for sub in range(4):
            yy = row + (sub + 0.5) / 4
            xs = []
            for (x0, y0), (x1, y1) in edges:
                if (y0 <= yy < y1) or (y1 <= yy < y0):
                    xs.append(x0 + (yy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                lo, hi = max(0.0, a), min(float(w), b)
                i = int(lo)
                while i < hi:
                    cover[i] += (min(hi, i + 1) - max(lo, i)) / 4
                    i += 1
        rows.append([fill + (int(min(1.0, c) * 110 + 0.5),) if c > 0 else (0, 0, 0, 0) for c in cover])
    return w, h, rows


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, glyph in HANDLES.items():
        for suffix, over in (("", False), ("_over", True)):
            write_png(os.path.join(OUT, name + suffix + ".png"), SIZE, SIZE, handle(glyph, over))
    scales = (30.55355, 18.0, 14.938154)
    for n, (points, scale) in enumerate(zip(shapes_from("Tools/Guides/CurveDefinition.cpp"), scales), 1):
        w, h, rows = picture(points, scale)
        write_png(os.path.join(OUT, "tool_french_curve_%d.png" % n), w, h, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
