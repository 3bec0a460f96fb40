#!/usr/bin/env python3
"""Draws the brush editor's pictures into resources/native/DATA, at 1x and "-2x".

The widgets' pictures, which the resource manager loads by name: the section titles' arrows (shown while a
section is expanded, and while it is collapsed) and the two-tab bar's halves (each side normal and under the
pointer, 155 x 31, and the 304-pixel bar with that side selected, the other side left clear).

The icon pictures: "palette_customTexture_background.png" (40 x 40, and "-2x" at 80 x 80) is the tile a
texture brush's icon lies on: a light card with a soft edge. "palette_customTexture_mask.png" of the same
sizes is the icon's mask: its alpha is the rounded square inside the card where the texture's swatch shows.
"bk_brush_icon_mask@2x.png" (80 x 80) is the mask an imported brush icon is cut by: a rounded square.

The advanced brush designer's "done_over.png" (24 x 24, one size: the designer does not scale it): a
white check mark on an accent-blue disc.

Run from anywhere with /usr/bin/python3 (Pillow); the files are checked in, so the build never runs this.
Output is the same on every run.
"""
import os
import struct
import sys
import zlib

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "native", "DATA")
SS = 4  # supersampling per axis

ARROW = (74, 77, 83, 255)
EDGE = (195, 196, 200, 255)
TAB = (226, 227, 230, 255)
TAB_OVER = (240, 241, 243, 255)
SELECTED = (255, 255, 255, 255)
ACCENT = (24, 141, 251, 255)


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


def rounded_share(side, inset, radius, ss=4):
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
    outer = rounded_share(side, 0.5 * unit, 5 * unit)
    inner = rounded_share(side, 1.5 * unit, 4 * unit)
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
    share = rounded_share(side, inset_units * unit, radius_units * unit)
    return [[(255, 255, 255, round(255 * s)) for s in row] for row in share]


def draw_icon_pictures():
    for scale, suffix in ((1, ""), (2, "-2x")):
        side = 40 * scale
        write_png(os.path.join(OUT, "palette_customTexture_background" + suffix + ".png"), side, side, background(side))
        # The swatch is 80 % of the card, placed a tenth in: the mask rounds its corners.
        write_png(os.path.join(OUT, "palette_customTexture_mask" + suffix + ".png"), side, side, mask(side, 4, 4, 40))

    write_png(os.path.join(OUT, "bk_brush_icon_mask@2x.png"), 80, 80, mask(80, 6, 10, 80))


def picture(name, size, draw):
    """draw(d, u) paints a size[0] x size[1] design-unit picture where one unit is u pixels."""
    for scale, suffix in ((1, ""), (2, "-2x")):
        w, h = size[0] * scale, size[1] * scale
        big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        draw(ImageDraw.Draw(big), scale * SS)
        big.resize((w, h), Image.BOX).save(os.path.join(OUT, f"{name}{suffix}.png"), optimize=True)


def poly(d, u, points, fill):
    d.polygon([(x * u, y * u) for x, y in points], fill=fill)


def rounded(d, box, r, fill, round_left, round_right):
    """A filled box with rounded corners on the sides asked for, square on the others."""
    d.rounded_rectangle(box, radius=r, fill=fill)
    middle = (box[0] + box[2]) / 2
    if not round_left:
        d.rectangle((box[0], box[1], middle, box[3]), fill=fill)
    if not round_right:
        d.rectangle((middle, box[1], box[2], box[3]), fill=fill)


def segment(d, u, x0, x1, height, fill, round_left, round_right):
    """One part of the segmented bar: a box with a one-unit edge, rounded on the sides asked for."""
    r = 4 * u
    box = (x0 * u, 0, x1 * u - 1, height * u - 1)
    rounded(d, box, r, EDGE, round_left, round_right)
    inner = (box[0] + u, box[1] + u, box[2] - u, box[3] - u)
    rounded(d, inner, r - u, fill, round_left, round_right)


def tab(side, fill):
    def draw(d, u):
        segment(d, u, 0, 155, 31, fill, side == "L", side == "R")
    return draw


def whole_bar(selected):
    """The 304-unit bar with only the selected half drawn: the other half stays clear, so the other
    tab's own picture and text show through (the right half starts 6 units before the left one ends)."""
    def draw(d, u):
        x0, x1 = (0, 155) if selected == "L" else (149, 304)
        segment(d, u, x0, x1, 31, SELECTED, selected == "L", selected == "R")
        d.rectangle(((x0 + 12) * u, 27 * u, (x1 - 12) * u - 1, 29 * u - 1), fill=ACCENT)
    return draw


def done_mark(d, u):
    d.ellipse((1 * u, 1 * u, 23 * u - 1, 23 * u - 1), fill=ACCENT)
    d.line([(6.5 * u, 12.5 * u), (10.5 * u, 16.5 * u), (17.5 * u, 8 * u)], fill=(255, 255, 255, 255),
           width=int(2.5 * u), joint="curve")


def main():
    # Expanded: the arrow points down; collapsed: it points right.
    picture("BrushProperty_expand_arrow", (7, 7), lambda d, u: poly(d, u, [(0.5, 1.5), (6.5, 1.5), (3.5, 5.5)], ARROW))
    picture("BrushProperty_collapse_arrow", (7, 7), lambda d, u: poly(d, u, [(1.5, 0.5), (1.5, 6.5), (5.5, 3.5)], ARROW))
    for side in ("L", "R"):
        picture(f"BrushProperty_tab{side}", (155, 31), tab(side, TAB))
        picture(f"BrushProperty_tab{side}_over", (155, 31), tab(side, TAB_OVER))
        picture(f"BrushProperty_tab{side}_pressed", (304, 31), whole_bar(side))
    draw_icon_pictures()
    big = Image.new("RGBA", (24 * SS, 24 * SS), (0, 0, 0, 0))
    done_mark(ImageDraw.Draw(big), SS)
    big.resize((24, 24), Image.BOX).save(os.path.join(OUT, "done_over.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
