#!/usr/bin/env python3
"""Draws the lagoon's pictures into resources/native/DATA, each at 1x and as its "-2x" variant: the
lagoon ring "PindleLagoon.png" (251 x 200, the ring around the lower-left corner) and its mirror
"PindleLagoon_L.png", the collapsed forms "Nub.png" and "Nub_L.png", the seven marking-menu spots
(ToolsMM, BrushesMM, ColoursMM, EditMM, FileMM, NubMM, NubMMRight with "_over" and "_pressed"), the undo
and redo buttons in their four states, the save indicator, the colour swatch's frames and mask, the
current tool's rolled-over ground and the mode indicators.

Run from the repository root with the system Python (python3-pil); the PNGs are checked in, so the
build never runs this. Spot positions are those of the lagoon's built-in layouts.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join("resources", "native", "DATA")
W, H = 251, 200
SS = 4

# Spots of the right-handed layout: name -> (x, y, r), y counted from the bottom.
SPOTS = {
    "MM0": (55, 135, 22), "MM1": (96, 118, 22), "MM2": (133, 90, 22), "MM3": (162, 58, 22), "MM4": (178, 24, 22),
    "MM5": (15, 142, 22), "CurColor": (15, 60, 15), "CurTool": (15, 87, 15), "SaveIndicator": (16, 16, 15),
    "UndoButton": (94, 16, 15), "RedoButton": (128, 16, 15),
}
RING = (34, 52, 48)   # the ring's face
EDGE = (90, 112, 104)
GLYPH_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def save(image, name, scale):
    base, ext = os.path.splitext(name)
    path = os.path.join(OUT, name if scale == 1 else base + "-2x" + ext)
    image.save(path, optimize=True)


def canvas(w, h, scale):
    return Image.new("RGBA", (w * scale * SS, h * scale * SS), (0, 0, 0, 0))


def finish(image, w, h, scale):
    return image.resize((w * scale, h * scale), Image.LANCZOS)


def lagoon_shape(scale, nub):
    """The right-handed lagoon (or nub) as a picture, drawn with y from the top of the image."""
    k = scale * SS
    image = canvas(W, H, scale)
    draw = ImageDraw.Draw(image)

    def disc(x, y, r, fill):
        cy = H - y
        draw.ellipse(((x - r) * k, (cy - r) * k, (x + r) * k, (cy + r) * k), fill=fill)

    if not nub:
        # The quarter ring through the five menu spots, centred outside the lower-left corner.
        cx, cy = -12, H + 12
        for radius, colour in ((205, EDGE), (202, RING + (235,))):
            draw.ellipse(((cx - radius) * k, (cy - radius) * k, (cx + radius) * k, (cy + radius) * k),
                         fill=colour if len(colour) == 4 else colour + (235,))
        for radius, colour in ((142, EDGE + (235,)), (139, (0, 0, 0, 0))):
            draw.ellipse(((cx - radius) * k, (cy - radius) * k, (cx + radius) * k, (cy + radius) * k), fill=colour)
        # The column of small spots and the row of buttons along the edges.
        draw.rounded_rectangle((0, (H - 165) * k, 33 * k, H * k), radius=10 * k, fill=RING + (235,),
                               outline=EDGE + (235,), width=2 * k)
        draw.rounded_rectangle((0, (H - 33) * k, 146 * k, H * k), radius=10 * k, fill=RING + (235,),
                               outline=EDGE + (235,), width=2 * k)
        for name in ("CurColor", "CurTool", "SaveIndicator"):
            x, y, r = SPOTS[name]
            disc(x, y, r - 1, (56, 78, 72, 255))
        x, y, r = SPOTS["MM5"]
        disc(x, y, r + 3, EDGE + (235,))
        disc(x, y, r + 1, RING + (235,))
    else:
        x, y, r = (15, 143, 22)
        disc(x, y, r + 3, EDGE + (235,))
        disc(x, y, r + 1, RING + (235,))
        draw.rounded_rectangle((70 * k, (H - 33) * k, 146 * k, H * k), radius=10 * k, fill=RING + (235,),
                               outline=EDGE + (235,), width=2 * k)
    return finish(image, W, H, scale)


def glyph_font(size):
    if os.path.exists(GLYPH_FONT):
        return ImageFont.truetype(GLYPH_FONT, size)
    return ImageFont.load_default()


def spot(letter, colour, state, scale):
    """A round marking-menu spot, 44 x 44 at 1x: normal, over (lighter rim) or pressed (darker face)."""
    side = 44
    k = scale * SS
    image = canvas(side, side, scale)
    draw = ImageDraw.Draw(image)
    face = colour
    rim = (200, 220, 210)
    if state == "over":
        face = tuple(min(255, c + 35) for c in colour)
        rim = (255, 255, 255)
    elif state == "pressed":
        face = tuple(max(0, c - 40) for c in colour)
    draw.ellipse((2 * k, 2 * k, (side - 2) * k, (side - 2) * k), fill=face + (255,), outline=rim + (255,), width=2 * k)
    f = glyph_font(18 * k)
    box = draw.textbbox((0, 0), letter, font=f)
    draw.text(((side * k - (box[2] - box[0])) / 2 - box[0], (side * k - (box[3] - box[1])) / 2 - box[1]), letter,
              font=f, fill=(255, 255, 255, 255))
    return finish(image, side, side, scale)


def arrow_button(redo, state, scale):
    """The undo (or redo) button, 30 x 30 at 1x: a curved arrow on a disc."""
    side = 30
    k = scale * SS
    image = canvas(side, side, scale)
    draw = ImageDraw.Draw(image)
    face = {"normal": (70, 120, 170), "dim": (70, 80, 84), "over": (100, 155, 205), "press": (45, 85, 130)}[state]
    ink = (255, 255, 255, 255) if state != "dim" else (140, 146, 150, 255)
    draw.ellipse((1 * k, 1 * k, (side - 1) * k, (side - 1) * k), fill=face + (255,))
    box = (8 * k, 9 * k, 22 * k, 23 * k)
    draw.arc(box, 200 if not redo else -20, 340 if not redo else 160 + 180, fill=ink, width=3 * k)
    # The arrow head at the arc's start.
    if not redo:
        tip = (8 * k, 14 * k)
        draw.polygon([tip, (tip[0] + 6 * k, tip[1] - 5 * k), (tip[0] + 6 * k, tip[1] + 4 * k)], fill=ink)
    else:
        tip = (22 * k, 14 * k)
        draw.polygon([tip, (tip[0] - 6 * k, tip[1] - 5 * k), (tip[0] - 6 * k, tip[1] + 4 * k)], fill=ink)
    return finish(image, side, side, scale)


def small_picture(side, scale, painter):
    k = scale * SS
    image = canvas(side, side, scale)
    painter(ImageDraw.Draw(image), k, side)
    return finish(image, side, side, scale)


def main():
    os.makedirs(OUT, exist_ok=True)
    for scale in (1, 2):
        right = lagoon_shape(scale, False)
        save(right, "PindleLagoon.png", scale)
        save(right.transpose(Image.FLIP_LEFT_RIGHT), "PindleLagoon_L.png", scale)
        nub = lagoon_shape(scale, True)
        save(nub, "Nub.png", scale)
        save(nub.transpose(Image.FLIP_LEFT_RIGHT), "Nub_L.png", scale)

        menus = [("ToolsMM", "T", (60, 140, 90)), ("BrushesMM", "B", (200, 110, 40)),
                 ("ColoursMM", "C", (120, 90, 160)), ("EditMM", "E", (40, 110, 180)), ("FileMM", "F", (70, 80, 95)),
                 ("NubMM", "I", (150, 70, 70)), ("NubMMRight", "I", (150, 70, 70))]
        for base, letter, colour in menus:
            save(spot(letter, colour, "normal", scale), base + ".png", scale)
            save(spot(letter, colour, "over", scale), base + "_over.png", scale)
            save(spot(letter, colour, "pressed", scale), base + "_pressed.png", scale)

        for redo, base in ((False, "undo_button"), (True, "redo_button")):
            save(arrow_button(redo, "normal", scale), base + ".png", scale)
            save(arrow_button(redo, "dim", scale), base + "_dim.png", scale)
            save(arrow_button(redo, "over", scale), base + "_over.png", scale)
            save(arrow_button(redo, "press", scale), base + "_press.png", scale)

        def saving(draw, k, side):
            draw.rectangle((8 * k, 7 * k, 22 * k, 23 * k), fill=(230, 230, 230, 255))
            draw.rectangle((11 * k, 7 * k, 19 * k, 12 * k), fill=(70, 120, 170, 255))

        def ground(draw, k, side):
            draw.ellipse((1 * k, 1 * k, (side - 1) * k, (side - 1) * k), fill=(255, 255, 255, 70))

        save(small_picture(30, scale, saving), "Saving.png", scale)
        save(small_picture(30, scale, ground), "Saving_over.png", scale)
        save(small_picture(30, scale, ground), "currentTool_over.png", scale)

        # The swatch: a 26-pixel disc mask, a ring frame, and the transparent colour's checker disc.
        def mask(draw, k, side):
            draw.ellipse((2 * k, 2 * k, (side - 2) * k, (side - 2) * k), fill=(255, 255, 255, 255))

        def frame(colour):
            def paint(draw, k, side):
                draw.ellipse((1 * k, 1 * k, (side - 1) * k, (side - 1) * k), outline=colour, width=3 * k)
            return paint

        def checker(colour):
            def paint(draw, k, side):
                for y in range(0, side, 5):
                    for x in range(0, side, 5):
                        shade = (255, 255, 255, 255) if (x // 5 + y // 5) % 2 == 0 else (190, 190, 190, 255)
                        draw.rectangle((x * k, y * k, (x + 5) * k, (y + 5) * k), fill=shade)
                cut = Image.new("L", (side * k, side * k), 0)
                ImageDraw.Draw(cut).ellipse((2 * k, 2 * k, (side - 2) * k, (side - 2) * k), fill=255)
                draw._image.putalpha(cut)
                draw.ellipse((1 * k, 1 * k, (side - 1) * k, (side - 1) * k), outline=colour, width=3 * k)
                draw.line((7 * k, (side - 7) * k, (side - 7) * k, 7 * k), fill=(220, 40, 40, 255), width=2 * k)
            return paint

        save(small_picture(30, scale, mask), "CurrentColourMask.png", scale)
        save(small_picture(30, scale, frame((230, 230, 230, 255))), "CurrentColour.png", scale)
        save(small_picture(30, scale, frame((255, 255, 255, 255))), "CurrentColour_over.png", scale)
        save(small_picture(30, scale, checker((230, 230, 230, 255))), "CurrentColourTransparency.png", scale)
        save(small_picture(30, scale, checker((255, 255, 255, 255))), "CurrentColourTransparency_over.png", scale)

        # The mode indicators: a pencil, and the outline ring other tools' icons are put on.
        def pencil(draw, k, side):
            draw.polygon([(5 * k, 19 * k), (16 * k, 8 * k), (19 * k, 11 * k), (8 * k, 22 * k)], fill=(240, 200, 80, 255))
            draw.polygon([(5 * k, 19 * k), (8 * k, 22 * k), (3 * k, 24 * k)], fill=(60, 60, 60, 255))
            draw.polygon([(16 * k, 8 * k), (18 * k, 6 * k), (21 * k, 9 * k), (19 * k, 11 * k)], fill=(230, 120, 130, 255))

        def outline(draw, k, side):
            draw.ellipse((1 * k, 1 * k, (side - 1) * k, (side - 1) * k), outline=(220, 230, 225, 255), width=2 * k)

        save(small_picture(26, scale, pencil), "modeIndicator_pencil.png", scale)
        save(small_picture(26, scale, outline), "modeIndicator_outline.png", scale)


if __name__ == "__main__":
    main()
