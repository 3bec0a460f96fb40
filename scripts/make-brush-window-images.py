#!/usr/bin/env python3
"""Draws the brush palette's and the brush library's pictures into resources/native/DATA, at 1x and "-2x":
the palette title's two toggles (brush properties: three sliders; brush library: a row of books) in their
normal, over and pressed looks, the set's randomize toggle (a die, off and on) and the badges a dragged brush
shows outside every set (a bin, enabled and greyed).
The set's move handle is the layer rows' mover, drawn by make-pane-images.py.

Run from anywhere with /usr/bin/python3 (Pillow); the PNGs are checked in, so the build never runs this.
Output is the same on every run.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "native", "DATA")
SS = 4

INK = (70, 70, 70, 255)
LIGHT = (235, 235, 235, 255)
WHITE = (255, 255, 255, 255)
ACCENT = (232, 128, 32, 255)
GREY = (150, 150, 150, 255)
RED = (200, 60, 50, 255)
BACKS = {"": None, "_over": (210, 214, 220, 255), "_pressed": (170, 175, 184, 255)}


def picture(name, size, draw):
    for scale, suffix in ((1, ""), (2, "-2x")):
        w, h = size[0] * scale, size[1] * scale
        big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        draw(ImageDraw.Draw(big), scale * SS)
        os.makedirs(OUT, exist_ok=True)
        big.resize((w, h), Image.BOX).save(os.path.join(OUT, f"{name}{suffix}.png"), optimize=True)


def box(d, u, x0, y0, x1, y1, fill=None, outline=None, width=0.0, radius=0.0):
    d.rounded_rectangle((x0 * u, y0 * u, x1 * u - 1, y1 * u - 1), radius=radius * u, fill=fill, outline=outline,
                        width=max(1, round(width * u)) if outline else 0)


def disc(d, u, cx, cy, r, fill):
    d.ellipse(((cx - r) * u, (cy - r) * u, (cx + r) * u, (cy + r) * u), fill=fill)


def line(d, u, points, fill, width):
    d.line([(x * u, y * u) for x, y in points], fill=fill, width=max(1, round(width * u)))


def toggles():
    for state, back in BACKS.items():
        def sliders(d, u, back=back):
            if back:
                box(d, u, 0, 0, 30, 21, fill=back, radius=3)
            for y, knob in ((6, 11), (10.5, 19), (15, 14)):
                line(d, u, [(8, y), (22, y)], INK, 1.2)
                disc(d, u, knob, y, 1.8, ACCENT if state == "_pressed" else INK)

        def books(d, u, back=back):
            if back:
                box(d, u, 0, 0, 30, 21, fill=back, radius=3)
            for x, top, colour in ((8, 5, INK), (12, 4, ACCENT), (16, 6, INK), (20, 5, GREY)):
                box(d, u, x, top, x + 3, 17, fill=colour, radius=0.5)
            line(d, u, [(7, 17.5), (24, 17.5)], INK, 1)

        picture(f"palette_property_toggle{state}", (30, 21), sliders)
        picture(f"palette_library_toggle{state}", (30, 21), books)


def randomize():
    for name, face, pips in (("brushset_randomize", LIGHT, INK), ("brushset_randomize_active", ACCENT, WHITE)):
        def die(d, u, face=face, pips=pips):
            box(d, u, 3, 3, 22, 22, fill=face, outline=INK, width=1.2, radius=4)
            for x, y in ((8, 8), (12.5, 12.5), (17, 17), (17, 8), (8, 17)):
                disc(d, u, x, y, 1.6, pips)

        picture(name, (25, 25), die)


def delete_badges():
    for name, colour in (("brush_op_delete_bg", RED), ("brush_op_delete_disable", GREY)):
        def bin_(d, u, colour=colour):
            disc(d, u, 20, 20, 19, (255, 255, 255, 230))
            box(d, u, 12, 10, 28, 13, fill=colour, radius=1)
            box(d, u, 17, 7, 23, 10, fill=colour, radius=1)
            box(d, u, 13.5, 14, 26.5, 31, fill=colour, radius=2)
            for x in (17, 20, 23):
                line(d, u, [(x, 17), (x, 28)], WHITE, 1.2)

        picture(name, (40, 40), bin_)


if __name__ == "__main__":
    toggles()
    randomize()
    delete_badges()
