#!/usr/bin/env python3
"""Draws the flipbook timeline's pictures into resources/native/DATA, at 1x and "-2x".

The panel's 40 x 40 buttons (add, insert, duplicate, clear and remove frames, the transport, the ghost
toggles) with their chip highlights, the 40 x 22 auto-keyframe and loop toggles, the ghost-count list's
box, the grips for each docking look, the content background and the middle section's edge shadows,
the background row's eye, the ghost colour swatches and the scroll bar's track, handles and body.

Run from the repository root; the PNGs are checked in, so the build never runs this. The marking menus
show the buttons' own pictures for the commands the two share.
"""
import os

from PIL import Image, ImageDraw

OUT = os.path.join("resources", "native", "DATA")
INK = (72, 76, 82, 255)
BLUE = (19, 120, 215, 255)
GREY = (150, 152, 156, 255)


def save(name, draw, width, height):
    for scale, suffix in ((1, ""), (2, "-2x")):
        ss = 4 * scale
        image = Image.new("RGBA", (width * ss, height * ss), (0, 0, 0, 0))
        draw(ImageDraw.Draw(image), ss, image)
        image = image.resize((width * scale, height * scale), Image.LANCZOS)
        image.save(os.path.join(OUT, name + suffix + ".png"))


def box(d, s, x0, y0, x1, y1, fill=None, outline=None, width=1.0, radius=0):
    d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=radius * s, fill=fill, outline=outline,
                        width=max(1, int(width * s)))


def poly(d, s, points, fill):
    d.polygon([(x * s, y * s) for x, y in points], fill=fill)


def plus(d, s, cx, cy, r, colour):
    box(d, s, cx - r, cy - 1, cx + r, cy + 1, fill=colour)
    box(d, s, cx - 1, cy - r, cx + 1, cy + r, fill=colour)


# ---- buttons --------------------------------------------------------------------------------------------

def add_keyframe(d, s, _):
    d.ellipse([12 * s, 12 * s, 28 * s, 28 * s], fill=INK)
    plus(d, s, 29, 11, 5, BLUE)


def add_empty(d, s, _):
    box(d, s, 12, 12, 28, 28, outline=INK, width=2)
    plus(d, s, 29, 11, 5, BLUE)


def duplicate(d, s, _):
    box(d, s, 15, 15, 29, 29, outline=INK, width=2)
    box(d, s, 11, 11, 25, 25, fill=INK)


def delete(d, s, _):
    box(d, s, 12, 12, 28, 28, outline=INK, width=2)
    box(d, s, 15, 19, 25, 21, fill=(200, 50, 50, 255))


def clear_frame(d, s, _):
    d.ellipse([12 * s, 12 * s, 28 * s, 28 * s], outline=INK, width=2 * s)
    d.line([15 * s, 15 * s, 25 * s, 25 * s], fill=(200, 50, 50, 255), width=2 * s)
    d.line([25 * s, 15 * s, 15 * s, 25 * s], fill=(200, 50, 50, 255), width=2 * s)


def back_to_beginning(d, s, _):
    box(d, s, 12, 13, 14, 27, fill=INK)
    poly(d, s, [(27, 13), (27, 27), (15, 20)], INK)


def previous_frame(d, s, _):
    poly(d, s, [(24, 13), (24, 27), (13, 20)], INK)
    box(d, s, 26, 13, 28, 27, fill=INK)


def next_frame(d, s, _):
    box(d, s, 12, 13, 14, 27, fill=INK)
    poly(d, s, [(16, 13), (16, 27), (27, 20)], INK)


def play(d, s, _):
    poly(d, s, [(15, 12), (15, 28), (28, 20)], INK)


def stop(d, s, _):
    box(d, s, 14, 14, 26, 26, fill=BLUE)


def play_all(d, s, _):
    poly(d, s, [(11, 13), (11, 27), (20, 20)], INK)
    poly(d, s, [(20, 13), (20, 27), (29, 20)], INK)


def ghost(previous, on):
    def draw(d, s, _):
        colour = BLUE if on else GREY
        faint = (colour[0], colour[1], colour[2], 110)
        if previous:
            d.ellipse([9 * s, 14 * s, 21 * s, 26 * s], fill=faint)
            d.ellipse([17 * s, 14 * s, 29 * s, 26 * s], fill=colour)
        else:
            d.ellipse([19 * s, 14 * s, 31 * s, 26 * s], fill=faint)
            d.ellipse([11 * s, 14 * s, 23 * s, 26 * s], fill=colour)
    return draw


def chip(colour):
    def draw(d, s, _):
        box(d, s, 3, 3, 37, 37, fill=colour, radius=5)
    return draw


def toggle_box(on):
    return (205, 228, 250, 255) if on else (226, 227, 229, 255)


def auto_keyframe(on):
    def draw(d, s, _):
        box(d, s, 2, 2, 38, 20, fill=toggle_box(on), outline=BLUE if on else GREY, radius=4)
        d.ellipse([9 * s, 7 * s, 17 * s, 15 * s], fill=BLUE if on else GREY)
        box(d, s, 19, 10, 31, 12, fill=BLUE if on else GREY)
    return draw


def loop(on):
    def draw(d, s, _):
        colour = BLUE if on else GREY
        box(d, s, 2, 2, 38, 20, fill=toggle_box(on), outline=colour, radius=4)
        d.arc([12 * s, 5 * s, 28 * s, 17 * s], 200, 520, fill=colour, width=2 * s)
        poly(d, s, [(26, 4), (31, 9), (24, 10)], colour)
    return draw


def ghost_popup(d, s, _):
    # The list's box sits 19 high at the bottom-left of its 42 x 40 item (y up), with an arrow.
    box(d, s, 1, 20, 25, 39, fill=(255, 255, 255, 255), outline=(174, 176, 178, 255), radius=2)
    poly(d, s, [(27, 27), (35, 27), (31, 32)], INK)


# ---- frame pieces -----------------------------------------------------------------------------------------

def grip(side, look, over):
    def draw(d, s, _):
        base = (214, 216, 219, 255) if not over else (196, 208, 222, 255)
        box(d, s, 0, 0, 18, 126, fill=base)
        edge = 0 if side == "R" else 17
        box(d, s, edge, 0, edge + 1, 126, fill=(174, 176, 178, 255))
        for y in range(50, 78, 5):
            box(d, s, 7, y, 11, y + 2, fill=(150, 152, 156, 255))
        if look == "top":
            box(d, s, 0, 124, 18, 126, fill=(174, 176, 178, 255))
        elif look == "bottom":
            box(d, s, 0, 0, 18, 2, fill=(174, 176, 178, 255))
    return draw


def palette_background(d, s, _):
    box(d, s, 0, 0, 8, 126, fill=(236, 236, 236, 255))


def shadow(left):
    def draw(d, s, image):
        w, h = image.size
        for x in range(w):
            t = x / max(w - 1, 1)
            a = int(70 * (1 - t if left else t))
            d.line([x, 0, x, h], fill=(0, 0, 0, a))
    return draw


def eye(visible, over):
    def draw(d, s, _):
        colour = BLUE if over else INK
        d.ellipse([3 * s, 6 * s, 17 * s, 14 * s], outline=colour, width=max(1, int(1.5 * s)))
        if visible:
            d.ellipse([7.5 * s, 7.5 * s, 12.5 * s, 12.5 * s], fill=colour)
        else:
            d.line([4 * s, 15 * s, 16 * s, 5 * s], fill=colour, width=max(1, int(1.5 * s)))
    return draw


SWATCHES = {
    "no_tint": None, "red": (255, 0, 0), "orange": (255, 127, 0), "yellow": (255, 255, 0),
    "green": (0, 255, 0), "blue": (0, 0, 255), "violet": (255, 0, 255), "gray": (0, 0, 0),
}


def swatch(colour):
    def draw(d, s, _):
        box(d, s, 2, 2, 18, 18, fill=(255, 255, 255, 255), outline=(120, 122, 126, 255), radius=3)
        if colour is None:
            d.line([4 * s, 16 * s, 16 * s, 4 * s], fill=(200, 50, 50, 255), width=2 * s)
        else:
            box(d, s, 5, 5, 15, 15, fill=colour + (255,), radius=2)
    return draw


def no_swatch(d, s, _):
    box(d, s, 2, 2, 18, 18, outline=(160, 162, 166, 255), radius=3)


def scroll_track(d, s, _):
    box(d, s, 0, 0, 8, 16, fill=(206, 208, 211, 255))


def scroll_piece(kind, pressed):
    def draw(d, s, _):
        colour = (88, 102, 122, 255) if not pressed else (19, 100, 185, 255)
        if kind == "mid":
            box(d, s, 0, 0, 8, 14, fill=colour)
        elif kind == "left":
            box(d, s, 0, 0, 14, 14, fill=colour, radius=4)
            box(d, s, 5, 4, 6, 10, fill=(230, 232, 235, 255))
        else:
            box(d, s, -2, 0, 12, 14, fill=colour, radius=4)
            box(d, s, 6, 4, 7, 10, fill=(230, 232, 235, 255))
    return draw


def main():
    buttons = {
        "timeline_add_Keyframe": add_keyframe, "timeline_add_EmptyFrame": add_empty,
        "timeline_duplicate": duplicate, "timeline_delete": delete, "timeline_clear_Frame": clear_frame,
        "timeline_backToBeginning": back_to_beginning, "timeline_previousFrame": previous_frame,
        "timeline_nextFrame": next_frame, "timeline_play": play, "timeline_stop": stop,
        "timeline_playAll": play_all,
        "timeline_previousGhost_ON": ghost(True, True), "timeline_previousGhost_OFF": ghost(True, False),
        "timeline_nextGhost_ON": ghost(False, True), "timeline_nextGhost_OFF": ghost(False, False),
        "bk_timeline_chip_over": chip((205, 222, 240, 255)), "bk_timeline_chip_down": chip((170, 198, 230, 255)),
    }
    count = 0
    for name, draw in buttons.items():
        save(name, draw, 40, 40)
        count += 1
    for name, draw in {"timeline_autoKeyframe_ON": auto_keyframe(True), "timeline_autoKeyframe_OFF": auto_keyframe(False),
                       "timeline_loop_ON": loop(True), "timeline_loop_OFF": loop(False)}.items():
        save(name, draw, 40, 22)
        count += 1
    save("timeline_ghostPopUp", ghost_popup, 42, 40)
    for side in ("L", "R"):
        for look, suffix in (("middle", ""), ("top", "_top"), ("bottom", "_bottom")):
            save("timeline_handle%s%s" % (side, suffix), grip(side, look, False), 18, 126)
            save("timeline_handle%s%s_over" % (side, suffix), grip(side, look, True), 18, 126)
            count += 2
    save("timeline_palette_bk", palette_background, 8, 126)
    save("timeline_palette_shadowL", shadow(True), 4, 126)
    save("timeline_palette_shadowR", shadow(False), 4, 126)
    for visible in (True, False):
        for over in (False, True):
            name = "timeline_bg_%s%s" % ("show" if visible else "hide", "_over" if over else "")
            save(name, eye(visible, over), 20, 20)
            count += 1
    for name, colour in SWATCHES.items():
        save("flipbook_colorghost_mm_" + name, swatch(colour), 20, 20)
        count += 1
    save("flipbook_colorghost_mm_nocolor", no_swatch, 20, 20)
    save("timeline_scrollbar_bkg", scroll_track, 8, 16)
    for kind, width in (("left", 12), ("right", 12), ("mid", 8)):
        save("timeline_scrollbar_drg_" + kind, scroll_piece(kind, False), width, 14)
        save("timeline_scrollbar_drg_%s_pressed" % kind, scroll_piece(kind, True), width, 14)
        count += 2
    print("%d pictures, each at 1x and 2x" % (count + 6))


if __name__ == "__main__":
    main()
