#!/usr/bin/python3
"""Draws the eyedropper's frame pictures and the custom colours window's icons under
resources/Images/QColorEditor: the round magnifier frame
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


INK = (70, 70, 70, 255)
BLUE = (24, 141, 251, 255)


def icon(name, size, draw):
    """draw(d, u, ink) paints a size-unit square icon; one unit is u pixels."""
    for scale in (1, 2):
        n = size * scale
        big = Image.new("RGBA", (n * SS, n * SS), (0, 0, 0, 0))
        draw(ImageDraw.Draw(big), scale * SS)
        suffix = "" if scale == 1 else "@2x"
        big.resize((n, n), Image.BOX).save(os.path.join(OUT, f"{name}{suffix}.png"), optimize=True)


def rect(d, u, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
    d.rectangle((x0 * u, y0 * u, x1 * u - 1, y1 * u - 1), fill=fill, outline=outline,
                width=max(1, round(width * u)) if outline else 0)


def lines(d, u, points, fill, width=1.4):
    d.line([(x * u, y * u) for x, y in points], fill=fill, width=max(1, round(width * u)), joint="curve")


def tool_icons():
    def sets(ink):
        return lambda d, u: [rect(d, u, 2 + i * 5, 2 + j * 5, 6 + i * 5, 6 + j * 5, fill=ink)
                             for i in range(3) for j in range(3)]
    icon("color_sets", 18, sets(INK))
    icon("color_sets_active", 18, sets(BLUE))

    def from_image(ink):
        def draw(d, u):
            rect(d, u, 2, 3, 16, 15, outline=ink, width=1.3)
            d.polygon([(4 * u, 13 * u), (8 * u, 8 * u), (11 * u, 11 * u), (13 * u, 9 * u), (15 * u, 13 * u)], fill=ink)
            d.ellipse((11 * u, 4.5 * u, 14 * u, 7.5 * u), fill=ink)
        return draw
    icon("color_from_image", 18, from_image(INK))
    icon("color_from_image_active", 18, from_image(BLUE))

    def trash(ink):
        def draw(d, u):
            rect(d, u, 3, 4, 13, 5.4, fill=ink)
            rect(d, u, 6, 2, 10, 4, outline=ink, width=1)
            d.polygon([(4 * u, 6 * u), (12 * u, 6 * u), (11 * u, 15 * u), (5 * u, 15 * u)], outline=ink,
                      width=max(1, round(1.2 * u)))
        return draw
    icon("delete_color", 16, trash(INK))
    icon("delete_color_active", 16, trash(BLUE))
    icon("delete_image", 16, trash(INK))
    icon("palette_library_toggle", 18, lambda d, u: [rect(d, u, 3, 3 + i * 4.5, 15, 5.6 + i * 4.5, fill=INK)
                                                      for i in range(3)])
    icon("forward", 12, lambda d, u: lines(d, u, [(4, 2), (9, 7), (4, 12)], INK, 1.5))
    icon("color_library_back_to_palette", 18, lambda d, u: lines(d, u, [(11, 3), (5, 9), (11, 15)], INK, 1.6))

    def add(d, u):
        rect(d, u, 0.5, 0.5, 29.5, 29.5, outline=(194, 196, 197, 255), width=1)
        lines(d, u, [(15, 9), (15, 21)], INK, 1.6)
        lines(d, u, [(9, 15), (21, 15)], INK, 1.6)
    icon("colorswatch_add", 30, add)

    def import_image(d, u):
        from_image(INK)(d, u)
        rect(d, u, 11, 11, 18, 18, fill=(255, 255, 255, 255))
        lines(d, u, [(14.5, 12), (14.5, 17.5)], BLUE, 1.6)
        lines(d, u, [(12, 14.5), (17.5, 14.5)], BLUE, 1.6)
    icon("import_image", 18, import_image)

    def clipboard(d, u):
        rect(d, u, 3, 3, 15, 16, outline=INK, width=1.2)
        rect(d, u, 6, 1.5, 12, 4.5, fill=INK)
        for y in (7, 10, 13):
            lines(d, u, [(6, y), (12, y)], INK, 1)
    icon("import_clipboard", 18, clipboard)

    def extract(d, u):
        for i, c in enumerate(((232, 128, 32, 255), (24, 141, 251, 255), (90, 180, 80, 255))):
            rect(d, u, 2 + i * 5, 10, 6 + i * 5, 15, fill=c)
        lines(d, u, [(9, 2), (9, 8)], INK, 1.4)
        lines(d, u, [(6, 5.5), (9, 8.5), (12, 5.5)], INK, 1.4)
    icon("color_set_extract", 18, extract)

    def open_set(d, u):
        d.polygon([(2 * u, 5 * u), (7 * u, 5 * u), (8.5 * u, 7 * u), (16 * u, 7 * u), (16 * u, 15 * u), (2 * u, 15 * u)],
                  outline=INK, width=max(1, round(1.2 * u)))
    icon("color_library_open_set", 18, open_set)

    def create_set(d, u):
        rect(d, u, 2, 2, 16, 16, outline=INK, width=1.2)
        lines(d, u, [(9, 5), (9, 13)], INK, 1.5)
        lines(d, u, [(5, 9), (13, 9)], INK, 1.5)
    icon("color_library_create_set", 18, create_set)
    icon("burger_menu", 16, lambda d, u: [rect(d, u, 3, 4 + i * 3.5, 13, 5.3 + i * 3.5, fill=INK) for i in range(3)])
    icon("color_set_move", 16, lambda d, u: [d.ellipse(((5 + i * 5) * u, (4 + j * 4) * u, (6.6 + i * 5) * u,
                                                         (5.6 + j * 4) * u), fill=INK)
                                              for i in range(2) for j in range(3)])


def main():
    os.makedirs(OUT, exist_ok=True)
    picture("color_picker_magnifier", magnifier)
    picture("color_picker_touch", touch)
    tool_icons()


if __name__ == "__main__":
    main()
