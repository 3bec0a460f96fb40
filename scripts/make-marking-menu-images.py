#!/usr/bin/env python3
"""Draws the marking-menu pictures into resources/native/DATA: one icon per image name of the command
item table (read from Canvas/MarkingMenus/CommandItems.cpp), the item backgrounds "bk_mm_normal.png"
and "bk_mm_over.png", the item shadow "mmItemShadow.png" and the fallback "palette_customBrush.png".

Run from the repository root; the PNGs are checked in, so the build never runs this. Icons are plain
discs in the colour of their command's group with the initials of its tooltip; the colour commands
show their colour.
"""
import os
import re

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join("resources", "native", "DATA")
TABLE = os.path.join("Canvas", "MarkingMenus", "CommandItems.cpp")
SIZE = 32

COLOURS = {
    "tool_black.png": (0, 0, 0), "tool_green.png": (0, 160, 0), "tool_red.png": (220, 0, 0),
    "tool_blue.png": (0, 60, 220), "tool_pink.png": (255, 120, 180), "tool_white.png": (255, 255, 255),
    "tool_yellow.png": (250, 220, 0), "tool_orange.png": (255, 140, 0),
}
for step in range(1, 10):
    v = round(255 * (1 - step / 10))
    COLOURS["tool_gray%d0.png" % step] = (v, v, v)


def group_colour(command_id):
    if 556 <= command_id <= 584:
        return (120, 90, 160)
    if 524 <= command_id <= 531 or command_id in (505, 513, 2510):
        return (200, 110, 40)
    if 532 <= command_id <= 555 or command_id in (589, 749, 887):
        return (40, 110, 180)
    if 590 <= command_id <= 746 or 2110 <= command_id <= 2140:
        return (60, 140, 90)
    return (70, 80, 95)


def initials(tooltip):
    text = re.sub(r"\s*\(.*$", "", tooltip)
    words = [w for w in re.split(r"[\s/]+", text) if w and w[0].isalnum()]
    if not words:
        return "?"
    if len(words) == 1:
        return words[0][:2].capitalize()
    return "".join(w[0].upper() for w in words[:3])


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                 "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def icon(name, command_id, tooltip):
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    if name in COLOURS:
        draw.ellipse((3, 3, SIZE - 4, SIZE - 4), fill=COLOURS[name] + (255,), outline=(60, 60, 60, 255), width=2)
        return image
    if name == "tool_erase.png":
        for y in range(4, SIZE - 4, 6):
            for x in range(4, SIZE - 4, 6):
                if (x // 6 + y // 6) % 2 == 0:
                    draw.rectangle((x, y, x + 5, y + 5), fill=(200, 200, 200, 255))
        draw.ellipse((3, 3, SIZE - 4, SIZE - 4), outline=(60, 60, 60, 255), width=2)
        return image
    draw.ellipse((1, 1, SIZE - 2, SIZE - 2), fill=group_colour(command_id) + (255,))
    label = initials(tooltip)
    f = font(13 if len(label) <= 2 else 10)
    box = draw.textbbox((0, 0), label, font=f)
    draw.text(((SIZE - (box[2] - box[0])) / 2 - box[0], (SIZE - (box[3] - box[1])) / 2 - box[1]), label,
              font=f, fill=(255, 255, 255, 255))
    return image


def background(ring, fill):
    image = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(image).ellipse((0, 0, 39, 39), fill=fill, outline=ring, width=2)
    return image


def shadow():
    image = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for r, a in ((20, 30), (18, 50), (16, 70)):
        draw.ellipse((20 - r, 20 - r, 19 + r, 19 + r), fill=(0, 0, 0, a))
    return image


TIMELINE_PICTURES = {
    "timeline_add_Keyframe.png", "timeline_add_EmptyFrame.png", "timeline_duplicate.png", "timeline_delete.png",
    "timeline_clear_Frame.png", "timeline_autoKeyframe_OFF.png",
}


def main():
    rows = re.findall(r'\{(\d+), (\d+), "([^"]*)", "([^"]*)"\}', open(TABLE, encoding="utf-8").read())
    written = set()
    for _key, command_id, name, tooltip in rows:
        # The timeline's buttons are drawn by make-timeline-images.py; the menus show those pictures.
        if not name or name in written or name in TIMELINE_PICTURES:
            continue
        written.add(name)
        icon(name, int(command_id), tooltip).save(os.path.join(OUT, name))
    background((150, 160, 170, 255), (246, 248, 250, 235)).save(os.path.join(OUT, "bk_mm_normal.png"))
    background((0, 90, 180, 255), (205, 228, 250, 245)).save(os.path.join(OUT, "bk_mm_over.png"))
    shadow().save(os.path.join(OUT, "mmItemShadow.png"))
    icon("palette_customBrush.png", 0, "Brush").save(os.path.join(OUT, "palette_customBrush.png"))
    print("%d pictures" % (len(written) + 4))


if __name__ == "__main__":
    main()
