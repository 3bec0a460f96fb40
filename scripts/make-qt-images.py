#!/usr/bin/env python3
"""Draws the pictures of the Qt resource trees: the widget and QML images under resources/Images (each
at 1x and "@2x", but the plain check-box pictures of Images/widget), the three colour-source pictures
with their descriptions under resources/ImageSets and the What's New banner under resources/WhatsNew.

Run from anywhere with /usr/bin/python3 (Pillow and NumPy); the files are checked in, so the build never
runs this. The text editor's buttons come from make-text-editor-icons.py. Output is the same on every run.
"""
import colorsys
import json
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")
SS = 4  # supersampling per axis
FONTS = "/usr/share/fonts/truetype/dejavu/"

INK = (70, 70, 70, 255)
LIGHT = (235, 235, 235, 255)
HOVER = (255, 255, 255, 255)
ACCENT = (232, 128, 32, 255)
PRESSED = (40, 40, 40, 255)


def save(image, folder, name):
    os.makedirs(folder, exist_ok=True)
    image.save(os.path.join(folder, name), optimize=True)


def picture(folder, name, size, draw, scales=(1, 2)):
    """draw(d, u) paints a size[0] x size[1] design-unit picture where one unit is u pixels."""
    for scale in scales:
        w, h = size[0] * scale, size[1] * scale
        big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        draw(ImageDraw.Draw(big), scale * SS)
        small = big.resize((w, h), Image.BOX)
        suffix = "" if scale == 1 else f"@{scale}x"
        save(small, os.path.join(RES, "Images", folder), f"{name}{suffix}.png")


def poly(d, u, points, fill):
    d.polygon([(x * u, y * u) for x, y in points], fill=fill)


def box(d, u, x0, y0, x1, y1, fill=None, outline=None, width=0.0, radius=0.0):
    d.rounded_rectangle((x0 * u, y0 * u, x1 * u - 1, y1 * u - 1), radius=radius * u, fill=fill, outline=outline,
                        width=max(1, round(width * u)) if outline else 0)


def disc(d, u, cx, cy, r, fill=None, outline=None, width=0.0):
    d.ellipse(((cx - r) * u, (cy - r) * u, (cx + r) * u, (cy + r) * u), fill=fill, outline=outline,
              width=max(1, round(width * u)) if outline else 0)


def line(d, u, points, fill, width):
    d.line([(x * u, y * u) for x, y in points], fill=fill, width=max(1, round(width * u)), joint="curve")


# ---- Images/Pane: the tool-window grips ------------------------------------------------------------------

def pane_images():
    picture("Pane", "window_collapse", (13, 13), lambda d, u: poly(d, u, [(2.5, 8.5), (10.5, 8.5), (6.5, 4)], INK))
    picture("Pane", "window_expand", (13, 13), lambda d, u: poly(d, u, [(2.5, 4.5), (10.5, 4.5), (6.5, 9)], INK))

    def resize(d, u):
        for y in (4, 6.5, 9):
            box(d, u, 2, y - 0.5, 11, y + 0.5, fill=INK)

    def resize_hv(d, u):
        for i in range(3):
            for j in range(i + 1):
                disc(d, u, 11 - j * 3.2, 11 - (i - j) * 3.2, 0.9, fill=INK)

    picture("Pane", "window_resize", (13, 13), resize)
    picture("Pane", "window_resize_hv", (13, 13), resize_hv)


# ---- Images/Menu: the mark of the current row ----------------------------------------------------------

def menu_images():
    picture("Menu", "menu_selected_blank", (5, 5), lambda d, u: None)
    picture("Menu", "menu_selected_normal", (5, 5), lambda d, u: disc(d, u, 2.5, 2.5, 2.2, fill=LIGHT))
    picture("Menu", "menu_selected_hover", (5, 5), lambda d, u: disc(d, u, 2.5, 2.5, 2.2, fill=ACCENT))


# ---- Images/BrushProperty: the parameter rows' arrows ----------------------------------------------------

def brush_property_images():
    picture("BrushProperty", "BrushProperty_dropdown_arrow", (7, 4),
            lambda d, u: poly(d, u, [(0.5, 0.5), (6.5, 0.5), (3.5, 3.75)], INK))
    picture("BrushProperty", "BrushProperty_icon_corner", (10, 10),
            lambda d, u: poly(d, u, [(10, 3), (10, 10), (3, 10)], ACCENT))
    backs = {"": (88, 88, 88, 255), "_hover": (112, 112, 112, 255), "_pressed": (56, 56, 56, 255)}
    for state, back in backs.items():
        def up(d, u, back=back):
            box(d, u, 0, 0, 16, 11, fill=back, radius=2)
            poly(d, u, [(4.5, 7.5), (11.5, 7.5), (8, 3.5)], LIGHT)

        def down(d, u, back=back):
            box(d, u, 0, 0, 16, 11, fill=back, radius=2)
            poly(d, u, [(4.5, 3.5), (11.5, 3.5), (8, 7.5)], LIGHT)

        picture("BrushProperty", f"BrushProperty_indexup{state}", (16, 11), up)
        picture("BrushProperty", f"BrushProperty_indexdown{state}", (16, 11), down)


# ---- Images/BrushPalette: the randomize toggle -----------------------------------------------------------

def brush_palette_images():
    def die(d, u, face, pips):
        box(d, u, 3, 3, 21, 21, fill=face, outline=INK, width=1.2, radius=4)
        for x, y in ((7.5, 7.5), (12, 12), (16.5, 16.5), (16.5, 7.5), (7.5, 16.5)):
            disc(d, u, x, y, 1.6, fill=pips)

    picture("BrushPalette", "brushset_randomize", (24, 24), lambda d, u: die(d, u, LIGHT, INK))
    picture("BrushPalette", "brushset_randomize_active", (24, 24), lambda d, u: die(d, u, ACCENT, HOVER))


# ---- Images/ButtonBackground: the image-size dialog's proportion lock ------------------------------------

def button_background_images():
    def bracket(d, u, locked):
        # Two brackets joining the width and height fields, closed by a link when locked.
        line(d, u, [(8, 6), (20, 6), (20, 15)], INK, 1.5)
        line(d, u, [(20, 25), (20, 34), (8, 34)], INK, 1.5)
        if locked:
            box(d, u, 15, 17, 25, 25, fill=INK, radius=1.5)
            d.arc((16.5 * u, 12 * u, 23.5 * u, 20 * u), 180, 360, fill=INK, width=round(1.5 * u))
            line(d, u, [(16.5, 16), (16.5, 17.5)], INK, 1.5)
            line(d, u, [(23.5, 16), (23.5, 17.5)], INK, 1.5)
        else:
            box(d, u, 15, 19, 25, 27, fill=INK, radius=1.5)
            d.arc((16.5 * u, 11 * u, 23.5 * u, 19 * u), 180, 330, fill=INK, width=round(1.5 * u))
            line(d, u, [(16.5, 15), (16.5, 19.5)], INK, 1.5)

    picture("ButtonBackground", "bk_tool_proportion_free", (40, 40), lambda d, u: bracket(d, u, False))
    picture("ButtonBackground", "bk_tool_proportion_lock", (40, 40), lambda d, u: bracket(d, u, True))


# ---- Images/Preferences ------------------------------------------------------------------------------------

def preference_images():
    def warning(d, u):
        poly(d, u, [(8, 1), (15.5, 14.5), (0.5, 14.5)], (230, 170, 30, 255))
        box(d, u, 7.2, 5, 8.8, 10.5, fill=(30, 30, 30, 255), radius=0.6)
        disc(d, u, 8, 12.4, 0.9, fill=(30, 30, 30, 255))

    picture("Preferences", "preference_warning", (16, 16), warning)


# ---- Images/widget: check boxes and check marks, 1x only ---------------------------------------------------

def widget_images():
    for small, size in (("", 16), ("_small", 12)):
        for state, edge, mark in (("", (150, 150, 150, 255), LIGHT), ("_hover", ACCENT, ACCENT)):
            picture("widget", f"checkbox{small}{state}", (size, size),
                    lambda d, u, s=size, e=edge: box(d, u, 0.5, 0.5, s - 0.5, s - 0.5, fill=(50, 50, 50, 255),
                                                      outline=e, width=1, radius=2), scales=(1,))
            picture("widget", f"checkmark{small}{state}", (size, size),
                    lambda d, u, s=size, m=mark: line(d, u, [(s * 0.2, s * 0.52), (s * 0.42, s * 0.74),
                                                             (s * 0.8, s * 0.28)], m, s / 8), scales=(1,))


# ---- Images/ColorPalette: colour chips and the palette wheel ---------------------------------------------

def chip_shape(d, u, size, kind, inset=0.0):
    r = size * 0.22
    if kind == "mask":
        box(d, u, inset, inset, size - inset, size - inset, fill=(255, 255, 255, 255), radius=r)
    elif kind == "shadow":
        for i in range(4):
            a = 40 + i * 20
            box(d, u, inset + i * 0.5, inset + i * 0.5 + 0.5, size - inset - i * 0.5, size - inset - i * 0.5 + 0.5,
                fill=(0, 0, 0, a), radius=r)
    elif kind == "highlight":
        box(d, u, inset, inset, size - inset, size - inset, outline=(255, 255, 255, 200), width=1, radius=r)
        box(d, u, inset + 1.5, inset + 1.5, size - inset - 1.5, size * 0.45, fill=(255, 255, 255, 50), radius=r * 0.6)


def color_palette_images():
    chips = [("", 28, 3), ("_active", 28, 1), ("_small", 18, 2), ("_large", 40, 3)]
    for variant, size, inset in chips:
        for kind in ("mask", "shadow", "highlight"):
            picture("ColorPalette", f"colorChip{variant}_{kind}", (size, size),
                    lambda d, u, s=size, k=kind, i=inset: chip_shape(d, u, s, k, i))
    picture("ColorPalette", "colorChip_selected_mask", (28, 28),
            lambda d, u: box(d, u, 0, 0, 28, 28, outline=(255, 255, 255, 255), width=2, radius=6))
    picture("ColorPalette", "colorChip_selected_highlight", (28, 28),
            lambda d, u: box(d, u, 0, 0, 28, 28, outline=ACCENT, width=2, radius=6))
    picture("ColorPalette", "colorChip_hover_highlight", (28, 28),
            lambda d, u: box(d, u, 1, 1, 27, 27, outline=(255, 255, 255, 140), width=1.5, radius=6))

    size = 160
    c = size / 2

    def hue_ring(d, u, saturation=1.0, lift=0.0):
        steps = 360
        for i in range(steps):
            r, g, b = colorsys.hsv_to_rgb(i / steps, saturation, 1.0 - lift)
            d.pieslice((0, 0, size * u - 1, size * u - 1), i - 90, i - 88.5,
                       fill=(round(r * 255), round(g * 255), round(b * 255), 255))
        disc(d, u, c, c, c - 16, fill=(0, 0, 0, 0))

    picture("ColorPalette", "color_palette_hue", (size, size), hue_ring)
    picture("ColorPalette", "color_palette_hue_new", (size, size), lambda d, u: hue_ring(d, u, 0.85, 0.05))
    picture("ColorPalette", "color_palette_hue_mask", (size, size),
            lambda d, u: (disc(d, u, c, c, c, fill=(255, 255, 255, 255)), disc(d, u, c, c, c - 16, fill=(0, 0, 0, 0))))
    picture("ColorPalette", "color_palette_hue_shadow", (size, size),
            lambda d, u: [disc(d, u, c, c + 1, c - i, outline=(0, 0, 0, 30 + 15 * i), width=1) for i in range(3)])
    picture("ColorPalette", "color_palette_sv_mask", (size, size),
            lambda d, u: box(d, u, c - 46, c - 46, c + 46, c + 46, fill=(255, 255, 255, 255), radius=4))
    picture("ColorPalette", "color_palette_sv_shadow", (size, size),
            lambda d, u: [box(d, u, c - 47 - i, c - 46 - i, c + 47 + i, c + 48 + i, outline=(0, 0, 0, 70 - 20 * i),
                              width=1, radius=5) for i in range(3)])
    picture("ColorPalette", "color_palette_center_mask", (size, size),
            lambda d, u: disc(d, u, c, c, 24, fill=(255, 255, 255, 255)))
    picture("ColorPalette", "color_palette_center_shadow", (size, size),
            lambda d, u: [disc(d, u, c, c + 1, 24 + i, outline=(0, 0, 0, 80 - 25 * i), width=1) for i in range(3)])
    picture("ColorPalette", "color_palette_marker", (14, 14),
            lambda d, u: (disc(d, u, 7, 7, 6, outline=(0, 0, 0, 255), width=1.5),
                          disc(d, u, 7, 7, 4.5, outline=(255, 255, 255, 255), width=1.5)))
    picture("ColorPalette", "color_palette_marker_active", (14, 14),
            lambda d, u: (disc(d, u, 7, 7, 6, outline=(0, 0, 0, 255), width=1.5),
                          disc(d, u, 7, 7, 4.5, outline=ACCENT, width=1.5)))
    picture("ColorPalette", "color_palette_ring_highlight", (size, size),
            lambda d, u: (disc(d, u, c, c, c - 0.5, outline=(255, 255, 255, 110), width=1),
                          disc(d, u, c, c, c - 15.5, outline=(255, 255, 255, 110), width=1)))
    picture("ColorPalette", "color_palette_background", (size, size),
            lambda d, u: disc(d, u, c, c, c, fill=(46, 46, 46, 255)))


# ---- ImageSets: the three built-in colour-source pictures ------------------------------------------------

LANGUAGES = ["de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh-Hans", "zh-Hant"]
IMAGE_SETS = [
    ("Sunsets", ["Sonnenuntergänge", "Sunsets", "Atardeceres", "Couchers de soleil", "Tramonti", "夕焼け", "일몰",
                 "Pores do sol", "Закаты", "日落", "日落"]),
    ("Pigments in Water", ["Pigmente im Wasser", "Pigments in Water", "Pigmentos en el agua", "Pigments dans l'eau",
                           "Pigmenti in acqua", "水中の顔料", "물속의 안료", "Pigmentos na água", "Пигменты в воде",
                           "水中颜料", "水中顏料"]),
    ("Sample Color Study", ["Farbstudie", "Sample Color Study", "Estudio de color", "Étude de couleurs",
                            "Studio del colore", "色彩スタディ", "색채 연구", "Estudo de cores", "Цветовой этюд",
                            "色彩习作", "色彩習作"]),
]


def to_png(rgb):
    return Image.fromarray(np.clip(np.rint(rgb * 255), 0, 255).astype(np.uint8), "RGB")


def lerp(a, b, t):
    return a + (b - a) * t[..., None]


def palette_ramp(t, stops):
    """Colours along t in 0..1 through (position, (r, g, b)) stops."""
    xs = np.array([p for p, _ in stops])
    out = np.empty(t.shape + (3,))
    for ch in range(3):
        out[..., ch] = np.interp(t, xs, [c[ch] / 255 for _, c in stops])
    return out


def sunsets(width=1024, height=2934):
    """Three sunsets stacked: sky, sun, hills and their reflection in still water."""
    skies = [
        [(0, (22, 30, 78)), (0.45, (122, 58, 120)), (0.75, (238, 118, 70)), (1, (255, 206, 112))],
        [(0, (40, 64, 120)), (0.5, (220, 120, 110)), (0.85, (250, 170, 80)), (1, (255, 230, 160))],
        [(0, (16, 16, 40)), (0.4, (88, 30, 70)), (0.8, (210, 60, 40)), (1, (250, 140, 40))],
    ]
    bands = [978, 978, height - 2 * 978]
    y_all, x_all = np.mgrid[0:height, 0:width].astype(float)
    out = np.zeros((height, width, 3))
    top = 0
    for index, (band, stops) in enumerate(zip(bands, skies)):
        y = y_all[top:top + band] - top
        x = x_all[top:top + band]
        horizon = band * 0.62
        sky = palette_ramp(np.clip(y / horizon, 0, 1), stops)
        sun_x, sun_y, sun_r = width * (0.3 + 0.2 * index), horizon - 60, 70
        d = np.hypot(x - sun_x, y - sun_y)
        glow = np.exp(-(d / 260) ** 2)[..., None] * 0.35
        sky = sky + glow * np.array([1, 0.7, 0.3])
        sky = np.where((d < sun_r)[..., None], np.array([1, 0.92, 0.7]), sky)
        # Water: the sky mirrored and darkened, rippled by rows.
        mirror_y = np.clip(2 * horizon - y + 6 * np.sin(y / 7.0 + x / 90.0), 0, horizon - 1)
        mirror = palette_ramp(mirror_y / horizon, stops) * 0.7
        md = np.hypot(x - sun_x, mirror_y - sun_y)
        mirror = mirror + (np.exp(-(md / 200) ** 2) * 0.25)[..., None] * np.array([1, 0.7, 0.3])
        img = np.where((y < horizon)[..., None], sky, mirror)
        # Hills: two silhouettes on the horizon.
        ridge1 = horizon - 40 - 30 * np.sin(x / 130.0 + index) - 18 * np.sin(x / 47.0)
        ridge2 = horizon - 12 - 16 * np.sin(x / 80.0 + 2 + index)
        img = np.where(((y > ridge1) & (y < horizon))[..., None], np.array(stops[1][1]) / 255 * 0.35, img)
        img = np.where(((y > ridge2) & (y < horizon))[..., None], np.array(stops[0][1]) / 255 * 0.5, img)
        out[top:top + band] = img
        top += band
    return to_png(out)


def pigments(width=1024, height=2056):
    """Clouds of pigment spreading in water: soft blobs of colour, bent by a slow swirl."""
    y, x = np.mgrid[0:height, 0:width].astype(float)
    u = x + 60 * np.sin(y / 150.0) + 30 * np.sin(y / 37.0 + x / 200.0)
    v = y + 60 * np.cos(x / 170.0) + 25 * np.sin(x / 41.0)
    water = np.array([0.95, 0.97, 0.98])
    out = np.ones((height, width, 3)) * water
    inks = [(20, 60, 160), (200, 30, 60), (250, 190, 20), (20, 140, 110), (120, 40, 150), (240, 110, 20),
            (30, 30, 60), (0, 150, 200)]
    rng = np.random.default_rng(7)
    for i in range(26):
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        r = rng.uniform(90, 260)
        ink = np.array(inks[i % len(inks)]) / 255
        density = np.exp(-((u - cx) ** 2 + (v - cy) ** 2) / (2 * r * r)) * rng.uniform(0.5, 0.9)
        # Subtractive mixing: each pigment absorbs what it does not reflect.
        out = out * (1 - density[..., None] * (1 - ink))
    return to_png(out)


def color_study(width=1024, height=2048):
    """A study sheet: hue rows in light and shade, grey steps and mixtures of complementary pairs."""
    out = np.ones((height, width, 3)) * 0.93
    cell, gap = 112, 16
    cols = 8
    margin = (width - cols * cell - (cols - 1) * gap) // 2
    rows = []
    for hue in range(0, 360, 30):
        rows.append([colorsys.hls_to_rgb(hue / 360, 0.2 + 0.6 * i / (cols - 1), 0.75) for i in range(cols)])
    rows.append([(g, g, g) for g in np.linspace(0.05, 0.95, cols)])
    for a, b in (((0.85, 0.2, 0.15), (0.1, 0.55, 0.5)), ((0.2, 0.3, 0.8), (0.95, 0.6, 0.1)),
                 ((0.55, 0.2, 0.7), (0.7, 0.8, 0.15))):
        rows.append([tuple(a[k] + (b[k] - a[k]) * i / (cols - 1) for k in range(3)) for i in range(cols)])
    for r, row in enumerate(rows):
        top = 40 + r * (cell + gap)
        if top + cell > height - 40:
            break
        for c, colour in enumerate(row):
            left = margin + c * (cell + gap)
            out[top:top + cell, left:left + cell] = colour
    return to_png(out)


def image_sets():
    folder = os.path.join(RES, "ImageSets")
    os.makedirs(folder, exist_ok=True)
    for slot, (painter, (name, names)) in enumerate(zip((sunsets, pigments, color_study), IMAGE_SETS)):
        image = f"image_{slot:02d}.png"
        painter().save(os.path.join(folder, image), optimize=True)
        description = {"image": image, "localizations": dict(zip(LANGUAGES, names)), "name": name, "slot": slot}
        with open(os.path.join(folder, f"image_{slot:02d}.json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(description, indent="\t", ensure_ascii=False, sort_keys=True) + "\n")


# ---- WhatsNew: the banner of the content pages -------------------------------------------------------------

def whats_new_banner(width=640, height=180):
    y, x = np.mgrid[0:height, 0:width].astype(float)
    base = palette_ramp(x / width, [(0, (34, 40, 70)), (0.6, (70, 40, 90)), (1, (200, 90, 50))])
    # Three broad strokes across the banner.
    for k, colour in enumerate(((0.95, 0.6, 0.2), (0.3, 0.7, 0.9), (0.9, 0.3, 0.5))):
        centre = height * (0.3 + 0.2 * k) + 18 * np.sin(x / (60 + 20 * k) + k)
        a = np.clip(1 - np.abs(y - centre) / (10 + 3 * k), 0, 1) * np.clip(x / width * 1.4 - 0.2 * k, 0, 0.8)
        base = lerp(base, np.array(colour) * np.ones_like(base), a)
    image = to_png(base)
    d = ImageDraw.Draw(image)
    font = ImageFont.truetype(os.path.join(FONTS, "DejaVuSans-Bold.ttf"), 46)
    d.text((36, height - 82), "Quillstead 9.0", font=font, fill=(255, 255, 255))
    save(image, os.path.join(RES, "WhatsNew"), "Whats_New_Banner_9.0.png")


def main():
    pane_images()
    menu_images()
    brush_property_images()
    brush_palette_images()
    button_background_images()
    preference_images()
    widget_images()
    color_palette_images()
    image_sets()
    whats_new_banner()
    return 0


if __name__ == "__main__":
    sys.exit(main())
