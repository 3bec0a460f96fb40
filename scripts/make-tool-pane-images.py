#!/usr/bin/env python3
"""Draws the tool pane's and the tool options bar's pictures into resources/native/DATA, at 1x and as
"-2x" variants: every button icon of the tool-item table (read from UI/Panes/ToolPane/ToolItemDefinitions.cpp)
that the resources lack, the pen-only switch's "tool_pen_down.png", the button grounds "bk_tool_over.png",
"bk_tool_press.png", "bk_tool_active.png" and "bk_tool_options_press.png", and the regulator's number boxes
"Tolerance_InputBox_normal.png" and "Tolerance_InputBox_active.png".

Run from the repository root with the system Python (python3-pil); the PNGs are checked in, so the build
never runs this. Icons already present (shared with the marking menus) are left as they are; new icons
are discs with a glyph of their item, in the 32-pixel size of the shared ones.
"""
import os
import re

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join("resources", "native", "DATA")
TABLE = os.path.join("UI", "Panes", "ToolPane", "ToolItemDefinitions.cpp")
SIZE = 32
SS = 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(size):
    return ImageFont.truetype(FONT, size) if os.path.exists(FONT) else ImageFont.load_default()


def initials(text):
    text = re.sub(r"\s*\(.*$", "", text)
    words = [w for w in re.split(r"[\s/]+", text) if w and w[0].isalnum()]
    if not words:
        return "?"
    if len(words) == 1:
        return words[0][:2].capitalize()
    return "".join(w[0].upper() for w in words[:2])


def save(image, name, scale):
    base, ext = os.path.splitext(name)
    image.save(os.path.join(OUT, name if scale == 1 else base + "-2x" + ext), optimize=True)


def exists(name):
    return os.path.exists(os.path.join(OUT, name))


def draw_scaled(w, h, scale, paint):
    k = scale * SS
    image = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    paint(ImageDraw.Draw(image), k)
    return image.resize((w * scale, h * scale), Image.LANCZOS)


def icon(label, colour, scale):
    def paint(draw, k):
        draw.ellipse((2 * k, 2 * k, (SIZE - 2) * k, (SIZE - 2) * k), fill=colour + (255,))
        text = initials(label)
        f = font((12 if len(text) <= 2 else 10) * k)
        box = draw.textbbox((0, 0), text, font=f)
        draw.text(((SIZE * k - (box[2] - box[0])) / 2 - box[0], (SIZE * k - (box[3] - box[1])) / 2 - box[1]), text,
                  font=f, fill=(255, 255, 255, 255))
    return draw_scaled(SIZE, SIZE, scale, paint)


def ground(fill, edge, scale):
    def paint(draw, k):
        draw.rounded_rectangle((1 * k, 1 * k, (SIZE - 1) * k, (SIZE - 1) * k), radius=6 * k, fill=fill, outline=edge,
                               width=1 * k)
    return draw_scaled(SIZE, SIZE, scale, paint)


def input_box(active, scale):
    def paint(draw, k):
        draw.rounded_rectangle((0, 0, 29 * k - 1, 21 * k - 1), radius=4 * k, fill=(255, 255, 255, 255),
                               outline=(70, 130, 200, 255) if active else (150, 156, 162, 255), width=1 * k)
    return draw_scaled(29, 21, scale, paint)


def table_rows():
    """(name key, icon base name, flags) of each row of the built-in definitions."""
    text = open(TABLE, encoding="utf-8").read()
    return re.findall(r'\{\s*-?\d+,\s*u?"([^"]*)",\s*-?\d+,\s*"([^"]+)",\s*(\d+)\s*\}', text)


def colour_of(flags):
    flags = int(flags)
    if flags & 0x20:
        return (60, 140, 90)
    if flags & 0x40:
        return (40, 110, 180)
    if flags & 0x10:
        return (200, 110, 40)
    if flags & 0x01:
        return (90, 100, 115)
    return (120, 90, 160)


def main():
    rows = table_rows()
    if not rows:
        raise SystemExit("no rows read from " + TABLE)
    # Only icons the resources lack are drawn; the shared ones stay as the marking menus have them.
    missing = [(key, base, flags) for key, base, flags in rows if not exists(base + ".png")]
    if not exists("tool_pen_down.png"):
        missing.append(("Pen Down", "tool_pen_down", "0"))
    for scale in (1, 2):
        for key, base, flags in missing:
            save(icon(key, colour_of(flags), scale), base + ".png", scale)
        save(ground((255, 255, 255, 60), (255, 255, 255, 120), scale), "bk_tool_over.png", scale)
        save(ground((20, 30, 40, 110), (20, 30, 40, 160), scale), "bk_tool_press.png", scale)
        save(ground((70, 130, 200, 150), (90, 160, 230, 220), scale), "bk_tool_active.png", scale)
        save(ground((70, 130, 200, 110), (90, 160, 230, 200), scale), "bk_tool_options_press.png", scale)
        save(input_box(False, scale), "Tolerance_InputBox_normal.png", scale)
        save(input_box(True, scale), "Tolerance_InputBox_active.png", scale)


if __name__ == "__main__":
    main()
