#!/usr/bin/env python3
"""Draws the pictures of the colour palette pane and of the colour puck into resources/native/DATA, each at
1x and as its "-2x" variant.

The pane's colour wheel (150 x 175, centre (75, 87) counted from the bottom): its ground, the hue ring
(radii 37 to 56, hues placed by the wheel's thirteen breakpoints) with the shading of the saturation and
lightness diamond, the masks of the centre disc, its two halves and the diamond, the transparency
checkers, the hue marker, the library switch, the picker button, the opacity regulator's ring and the
transparent-colour toggle. The colour libraries: their ground and the chips' bases, masks, highlights and
shadows. The puck (95 x 95): its empty canvas, frame, hover frame and random-mode overlay, and the colour
indicator's ground and masks (disc of radius 25 at (47, 47), halves left/right and lower/upper).

Every picture is computed from a function of a point in logical units with y counted upward, as the
program counts, sampled 4 x 4 times a pixel. Run from the repository root with the system Python
(python3-pil); the PNGs are checked in, so the build never runs this.
"""
import colorsys
import math
import os

from PIL import Image

OUT = os.path.join("resources", "native", "DATA")
SAMPLES = 4

HUE_BREAKS = (0, 23, 34, 47, 60, 78, 117, 191, 208, 235, 277, 323, 360)


def angle_to_hue(a):
    """The wheel's own map from a counter-clockwise angle (radians from +x) to a hue in degrees."""
    step = math.pi / 6
    for k in range(12):
        lo, hi = k * step, (k + 1) * step if k < 11 else 2 * math.pi
        if lo <= a < hi:
            return HUE_BREAKS[k] + (HUE_BREAKS[k + 1] - HUE_BREAKS[k]) / step * (a - lo)
    return a * 180 / math.pi


def render(name, w, h, fn, scale):
    """fn(x, y) -> (r, g, b, a) straight, floats 0..1, at a logical point (y up) or None for clear."""
    pw, ph = w * scale, h * scale
    image = Image.new("RGBA", (pw, ph))
    pixels = image.load()
    n = SAMPLES
    for py in range(ph):
        for px in range(pw):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / scale
                    y = h - (py + (sy + 0.5) / n) / scale
                    c = fn(x, y)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (n * n)
            if a <= 0:
                pixels[px, py] = (0, 0, 0, 0)
            else:
                pixels[px, py] = tuple(int(min(1.0, v / acc[3]) * 255 + 0.5) for v in acc[:3]) + (int(a * 255 + 0.5),)
    base, ext = os.path.splitext(name)
    image.save(os.path.join(OUT, name if scale == 1 else base + "-2x" + ext), optimize=True)


def both(name, w, h, fn):
    for scale in (1, 2):
        render(name, w, h, fn, scale)


def over(top, bottom):
    """Straight-alpha source-over of two colours (either may be None)."""
    if top is None:
        return bottom
    if bottom is None:
        return top
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return None
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def checker(x, y, size=5):
    return (1.0, 1.0, 1.0, 1.0) if (int(x // size) + int(y // size)) % 2 == 0 else (0.78, 0.78, 0.78, 1.0)


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Inside a rectangle with rounded corners."""
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


PANEL = (0.17, 0.18, 0.19, 0.96)
EDGE = (0.36, 0.38, 0.40, 1.0)
LIGHT = (0.92, 0.93, 0.94, 1.0)
OPAQUE = 1.0

# ---- the wheel ---------------------------------------------------------------------------------------------
WW, WH, CX, CY = 150, 175, 75, 87


def wheel_distance(x, y):
    return math.hypot(x - CX, y - CY)


def wheel_ground(x, y):
    if not rounded_box(x, y, 1, 1, WW - 1, WH - 1, 14):
        return None
    inner = rounded_box(x, y, 2.5, 2.5, WW - 2.5, WH - 2.5, 12.5)
    colour = PANEL if inner else EDGE
    d = wheel_distance(x, y)
    if 56 <= d <= 59:
        colour = over((0, 0, 0, 0.45), colour)
    return colour


def disc_mask(radius, half=None):
    def fn(x, y):
        if wheel_distance(x, y) > radius:
            return None
        if half == "left" and x >= CX:
            return None
        if half == "right" and x < CX:
            return None
        return (1, 1, 1, 1)
    return fn


def diamond_mask(x, y):
    return (1, 1, 1, 1) if abs(x - CX) + abs(y - CY) <= 34 else None


def hue_ring(x, y):
    """The ring's hues, its edges, and over the diamond the grey and white-or-black shading that turns the
    diamond's pure hue into the HSL colour of each point."""
    d = wheel_distance(x, y)
    if 37 <= d <= 56:
        a = math.atan2(y - CY, x - CX)
        if a < 0:
            a += 2 * math.pi
        r, g, b = colorsys.hls_to_rgb(angle_to_hue(a) / 360.0 % 1.0, 0.5, 1.0)
        colour = (r, g, b, 1.0)
        if d < 38 or d > 55:
            colour = over((0, 0, 0, 0.35), colour)
        return colour
    dx, dy = x - CX, y - CY
    if abs(dx) + abs(dy) <= 34:
        lightness = dy / 68 + 0.5
        width = (0.5 - abs(lightness - 0.5)) * 136
        saturation = dx / width + 0.5 if width > 0 else 0.5
        saturation = min(max(saturation, 0.0), 1.0)
        grey = (0.5, 0.5, 0.5, 1 - saturation)
        t = abs(2 * lightness - 1)
        shade = (1.0, 1.0, 1.0, t) if lightness > 0.5 else (0.0, 0.0, 0.0, t)
        return over(shade, grey)
    return None


def marker(x, y):
    d = math.hypot(x - 6, y - 6)
    if d <= 5.5:
        if d >= 4:
            return (0.05, 0.05, 0.05, 1)
        if d >= 2.5:
            return (1, 1, 1, 1)
    return None


def opacity_checker(x, y):
    return checker(x, y, 6) if wheel_distance(x, y) <= 37 else None


def library_switch(lit):
    def fn(x, y):
        if not rounded_box(x, y, 1, 1, 23, 23, 5):
            return None
        colour = (0.30, 0.32, 0.34, 1) if not lit else (0.45, 0.55, 0.60, 1)
        for i in range(3):
            for j in range(3):
                x0, y0 = 5 + i * 5, 5 + j * 5
                if x0 <= x <= x0 + 4 and y0 <= y <= y0 + 4:
                    hue = (i * 3 + j) / 9.0
                    r, g, b = colorsys.hls_to_rgb(hue, 0.55, 0.7)
                    return (r, g, b, 1)
        return colour
    return fn


def picker(lit):
    def fn(x, y):
        # A pipette from the lower left to the upper right of 25 x 33.
        u, v = (x - 4) / 17.0, (y - 5) / 23.0
        t = (u + v) / 2
        off = (u - v) * 17
        colour = LIGHT if lit else (0.75, 0.77, 0.79, 1)
        if 0 <= t <= 1:
            if t > 0.72 and abs(off) <= 4:
                return (0.35, 0.37, 0.40, 1) if not lit else (0.55, 0.70, 0.80, 1)
            if abs(off) <= 1.6 + t * 1.4:
                return colour
        return None
    return fn


def regulator_ring(lit):
    def fn(x, y):
        d = math.hypot(x - 12, y - 12)
        if d <= 11.5:
            if d >= 9.5:
                return (0.55, 0.70, 0.80, 1) if lit else EDGE
            return (0.22, 0.23, 0.25, 1)
        return None
    return fn


def toggle_mask(x, y):
    return (1, 1, 1, 1) if math.hypot(x - 12, y - 12) <= 9 else None


def toggle_ground(x, y):
    d = math.hypot(x - 12, y - 12)
    if d > 11.5:
        return None
    if d >= 9.5:
        return EDGE
    colour = checker(x, y, 3)
    if abs((x - 12) + (y - 12)) <= 1.0:
        colour = (0.85, 0.15, 0.15, 1)
    return colour


# ---- the libraries -----------------------------------------------------------------------------------------
LW, LH = 119, 152


def library_ground(x, y):
    if not rounded_box(x, y, 1, 1, LW - 1, LH - 1, 10):
        return None
    return PANEL if rounded_box(x, y, 2.5, 2.5, LW - 2.5, LH - 2.5, 8.5) else EDGE


def chip(w, h, inset, radius, part):
    def fn(x, y):
        inside = rounded_box(x, y, inset, inset, w - inset, h - inset, radius)
        ring = inside and not rounded_box(x, y, inset + 1.5, inset + 1.5, w - inset - 1.5, h - inset - 1.5,
                                           max(radius - 1.5, 0))
        if part == "mask":
            return (1, 1, 1, 1) if inside else None
        if part == "base":
            return checker(x, y, 4) if inside else None
        if part == "shadow":
            return (0, 0, 0, 0.45) if ring else None
        if part == "highlight":
            outer = rounded_box(x, y, inset - 2, inset - 2, w - inset + 2, h - inset + 2, radius + 2)
            return (1, 1, 1, 1) if outer and not rounded_box(x, y, inset + 1, inset + 1, w - inset - 1,
                                                              h - inset - 1, max(radius - 1, 0)) else None
        return None
    return fn


# ---- the puck ----------------------------------------------------------------------------------------------
PS = 95
PCX, PCY = 46, 49      # the body
ICX, ICY, IR = 47, 47, 25   # the indicator


def puck_frame(lit_close):
    def fn(x, y):
        colour = None
        d = math.hypot(x - PCX, y - PCY)
        if 25.5 <= d <= 46.5:
            colour = (0.20, 0.22, 0.23, 0.94)
            if d <= 27 or d >= 45:
                colour = EDGE
        # The corner handle behind the close button.
        if x < 92 and y < 94 and (92 - x) + (94 - y) <= 34 and d > 25.5:
            colour = over(colour, (0.24, 0.26, 0.27, 0.94))
        c = math.hypot(x - 82, y - 84)
        if c <= 10:
            face = (0.75, 0.20, 0.20, 1) if lit_close else (0.33, 0.35, 0.37, 1)
            colour = face if c < 9 else EDGE
            u, v = x - 82, y - 84
            if abs(abs(u) - abs(v)) <= 1.1 and abs(u) <= 4.5:
                colour = LIGHT
        return colour
    return fn


def puck_random(x, y):
    d = math.hypot(x - ICX, y - ICY)
    if 21 <= d <= 25:
        a = math.atan2(y - ICY, x - ICX)
        r, g, b = colorsys.hls_to_rgb((a / (2 * math.pi)) % 1.0, 0.55, 0.9)
        return (r, g, b, 0.9)
    return None


def indicator(part):
    def fn(x, y):
        d = math.hypot(x - ICX, y - ICY)
        if d > IR:
            return None
        if part == "mask":
            return (1, 1, 1, 1)
        if part == "bkg":
            return checker(x, y, 5)
        if part == "last":
            return (1, 1, 1, 1) if x < ICX else None
        if part == "current":
            return (1, 1, 1, 1) if x >= ICX else None
        if part == "up":
            return (1, 1, 1, 1) if y >= ICY else None
        if part == "down":
            return (1, 1, 1, 1) if y < ICY else None
        return None
    return fn


def main():
    os.makedirs(OUT, exist_ok=True)
    both("color_palette_new.png", WW, WH, wheel_ground)
    both("color_palette_mask_new.png", WW, WH, disc_mask(37))
    both("color_palette_bkg_last_mask_new.png", WW, WH, disc_mask(37, "left"))
    both("color_palette_bkg_current_mask_new.png", WW, WH, disc_mask(37, "right"))
    both("color_palette_diamond_mask_new.png", WW, WH, diamond_mask)
    both("color_palette_hue_new.png", WW, WH, hue_ring)
    both("color_palette_hue_indicator_new.png", 12, 12, marker)
    both("color_palette_bkg_opacity_mask.png", WW, WH, opacity_checker)
    both("colorLib.png", 24, 24, library_switch(False))
    both("colorLib_over.png", 24, 24, library_switch(True))
    both("color_palette_picker_new.png", 25, 33, picker(False))
    both("color_palette_picker_over_new.png", 25, 33, picker(True))
    both("color_palette_Regulator_opacity_bkg_normal.png", 24, 24, regulator_ring(False))
    both("color_palette_Regulator_opacity_bkg_active.png", 24, 24, regulator_ring(True))
    both("Regulator_transparency_colorToggle_mask.png", 24, 24, toggle_mask)
    both("Regulator_transparency_bkg.png", 24, 24, toggle_ground)

    both("color_palette_colors_bkg.png", LW, LH, library_ground)
    for part, name in (("base", "bkg_transparent"), ("mask", "normal_mask"), ("highlight", "normal_highlight"),
                       ("shadow", "normal_shadow")):
        both(f"colorChip_{name}.png", 35, 35, chip(35, 35, 3, 4, part))
    for part, name in (("base", "active_bkg_transparent"), ("mask", "active_mask"), ("highlight", "active_highlight"),
                       ("shadow", "active_shadow")):
        both(f"colorChip_{name}.png", 105, 28, chip(105, 28, 3, 5, part))
    both("colorChip_selected_mask.png", 35, 35, chip(35, 35, 3, 4, "mask"))
    both("colorChip_selected_highlight.png", 35, 35, chip(35, 35, 3, 4, "highlight"))

    both("color_puck_base.png", PS, PS, lambda x, y: None)
    both("color_puck.png", PS, PS, puck_frame(False))
    both("color_puck_over.png", PS, PS, puck_frame(True))
    both("color_puck_random.png", PS, PS, puck_random)
    for part, name in (("mask", "indicator_mask"), ("bkg", "indicator_bkg"), ("last", "last_mask"),
                       ("current", "current_mask"), ("up", "up_mask"), ("down", "down_mask")):
        both(f"color_puck_{name}.png", PS, PS, indicator(part))


if __name__ == "__main__":
    main()
