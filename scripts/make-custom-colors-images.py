#!/usr/bin/python3
"""Draws the eyedropper's frame pictures under resources/Images/QColorEditor: the round magnifier frame
(a transparent hole of radius 60 in a 136-unit square, with a grey rim and a centre cross) and the touch
frame (a thin outline around the ring the eyedropper paints in the picked colour), each at 1x and "@2x".

Run with /usr/bin/python3 (Pillow); the files are checked in. Output is the same on every run.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "Images", "QColorEditor")
SS = 4
SIZE = 136


def picture(name, draw):
    for scale in (1, 2):
        n = SIZE * scale
        big = Image.new("RGBA", (n * SS, n * SS), (0, 0, 0, 0))
        draw(ImageDraw.Draw(big), scale * SS)
        small = big.resize((n, n), Image.BOX)
        suffix = "" if scale == 1 else "@2x"
        small.save(os.path.join(OUT, f"{name}{suffix}.png"), optimize=True)


def ring(d, u, r, width, colour):
    c = SIZE / 2
    d.ellipse(((c - r) * u, (c - r) * u, (c + r) * u, (c + r) * u), outline=colour, width=max(1, round(width * u)))


def magnifier(d, u):
    ring(d, u, 66, 6, (90, 90, 90, 255))
    ring(d, u, 67, 1.2, (40, 40, 40, 255))
    ring(d, u, 60.5, 1, (255, 255, 255, 220))
    c = SIZE / 2
    for (x0, y0, x1, y1) in ((c - 6, c - 0.5, c + 6, c + 0.5), (c - 0.5, c - 6, c + 0.5, c + 6)):
        d.rectangle((x0 * u, y0 * u, x1 * u - 1, y1 * u - 1), fill=(255, 255, 255, 230))
    d.rectangle(((c - 2) * u, (c - 2) * u, (c + 2) * u - 1, (c + 2) * u - 1), outline=(0, 0, 0, 200),
                width=max(1, u // 2))


def touch(d, u):
    ring(d, u, 61, 1.5, (40, 40, 40, 200))
    ring(d, u, 33, 1.5, (40, 40, 40, 200))


def main():
    os.makedirs(OUT, exist_ok=True)
    picture("color_picker_magnifier", magnifier)
    picture("color_picker_touch", touch)


if __name__ == "__main__":
    main()
