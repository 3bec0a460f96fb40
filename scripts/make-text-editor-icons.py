#!/usr/bin/env python3
"""Draws the text editor's button images (bold, italic, underline, strike-out, clear) in their normal,
over and down states at 1x, 2x and 3x into resources/Images/TextEditor. Run again after changing a picture."""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "Images", "TextEditor")
FONTS = "/usr/share/fonts/truetype/dejavu/"

STATES = {
    "": ((0, 0, 0, 0), (60, 60, 60, 255)),
    "_over": ((210, 222, 240, 255), (20, 20, 20, 255)),
    "_down": ((120, 150, 200, 255), (255, 255, 255, 255)),
}


def letter(draw, size, text, font_file, ink, underline=False, strike=False):
    font = ImageFont.truetype(os.path.join(FONTS, font_file), int(size * 0.7))
    box = draw.textbbox((0, 0), text, font=font)
    w, h = box[2] - box[0], box[3] - box[1]
    x, y = (size - w) / 2 - box[0], (size - h) / 2 - box[1]
    draw.text((x, y), text, font=font, fill=ink)
    line = max(1, size // 12)
    if underline:
        base = y + box[3] + line
        draw.rectangle((x, base, x + w, base + line - 1), fill=ink)
    if strike:
        mid = y + box[1] + h / 2
        draw.rectangle((x - line, mid - line / 2, x + w + line, mid + line / 2), fill=ink)


def cross(draw, size, ink):
    inset, width = size * 0.3, max(2, size // 10)
    draw.line((inset, inset, size - inset, size - inset), fill=ink, width=width)
    draw.line((inset, size - inset, size - inset, inset), fill=ink, width=width)


PICTURES = {
    "tool_boldtext": lambda d, s, ink: letter(d, s, "B", "DejaVuSans-Bold.ttf", ink),
    "tool_italictext": lambda d, s, ink: letter(d, s, "I", "DejaVuSerif-Italic.ttf", ink),
    "tool_underlinetext": lambda d, s, ink: letter(d, s, "U", "DejaVuSans.ttf", ink, underline=True),
    "tool_striketext": lambda d, s, ink: letter(d, s, "S", "DejaVuSans.ttf", ink, strike=True),
    "tool_deletetext": lambda d, s, ink: cross(d, s, ink),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw_picture in PICTURES.items():
        base = 28 if name == "tool_deletetext" else 24
        for state, (back, ink) in STATES.items():
            if name == "tool_deletetext" and state == "_down":
                continue
            for scale, suffix in ((1, ""), (2, "@2x"), (3, "@3x")):
                size = base * scale
                image = Image.new("RGBA", (size, size), back)
                draw_picture(ImageDraw.Draw(image), size, ink)
                image.save(os.path.join(OUT, f"{name}{state}{suffix}.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
