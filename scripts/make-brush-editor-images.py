#!/usr/bin/env python3
"""Draws the brush editor widgets' pictures that the resource manager loads by name into
resources/native/DATA, at 1x and "-2x": the section titles' arrows (shown while a section is expanded,
and while it is collapsed) and the two-tab bar's halves (each side normal and under the pointer, 155 x 31,
and the 304-pixel bar with that side selected, the other side left clear); and the advanced brush
designer's "done_over.png" (24 x 24, one size: the designer does not scale it), a white check mark on an
accent-blue disc. The brush icons' card and masks are drawn by make-brush-icon-images.py.

Run from anywhere with /usr/bin/python3 (Pillow); the files are checked in, so the build never runs this.
Output is the same on every run.
"""
import os
import sys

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
    big = Image.new("RGBA", (24 * SS, 24 * SS), (0, 0, 0, 0))
    done_mark(ImageDraw.Draw(big), SS)
    big.resize((24, 24), Image.BOX).save(os.path.join(OUT, "done_over.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
