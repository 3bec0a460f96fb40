#!/usr/bin/env python3
"""Draws the panes' pictures into resources/native/DATA, at 1x and "-2x".

"bk_noticed_normal.png" and "bk_noticed_library_toggle.png" are soft rounded highlights that the pane
reps lay under an item's own picture to mark it as new. The pane frames follow: the scroll bar's arrows
and thumb pieces, the horizontal bars' grips and backgrounds for each docking look, the close button,
the tall panes' nine-slice backgrounds and resize mark, and the pane widgets' pictures (check box, number field, popup menu, drop list, value regulator and its drag
cursor, tolerance slider, progress bar), and the layer pane rows' pictures (backgrounds, overlays, the
label badges' digits and words). Run from the repository root; the PNGs are
checked in, so the build never runs this. Only the standard library is used.
"""
import os
import struct
import zlib

OUT = os.path.join("resources", "native", "DATA")


def write_png(path, width, height, rows):
    """rows: height lists of width (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded_highlight(width, height, radius, colour, edge, ss=4):
    """A filled rounded rectangle with a one-unit darker edge, supersampled ss x ss per pixel."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            inside = 0
            border = 0
            for sy in range(ss):
                for sx in range(ss):
                    px = x + (sx + 0.5) / ss
                    py = y + (sy + 0.5) / ss
                    # distance outside the rounded rectangle's inner core
                    dx = max(radius - px, 0, px - (width - radius))
                    dy = max(radius - py, 0, py - (height - radius))
                    d = (dx * dx + dy * dy) ** 0.5
                    if d <= radius:
                        inside += 1
                        if d > radius - edge:
                            border += 1
            a = inside / (ss * ss)
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            t = border / inside
            r, g, b = (round(colour[i] * (1 - t) + colour[i] * 0.75 * t) for i in range(3))
            alpha = round(colour[3] * a)
            row.append((r, g, b, alpha))
        rows.append(row)
    return rows


IMAGES = {
    "bk_noticed_normal": ((255, 196, 92, 150), 24, 24),
    "bk_noticed_library_toggle": ((255, 170, 60, 170), 28, 20),
}

for name, (colour, w, h) in IMAGES.items():
    for scale, suffix in ((1, ""), (2, "-2x")):
        rows = rounded_highlight(w * scale, h * scale, 4 * scale, colour, scale)
        write_png(os.path.join(OUT, name + suffix + ".png"), w * scale, h * scale, rows)


# ---- pane frames --------------------------------------------------------------------------------------------


def paint(width, height, shade, ss=4):
    """rows of a picture whose pixel colour is the average of shade(u, v) over ss x ss samples; u, v run
    0..1 across the picture, v from the top."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    u = (x + (sx + 0.5) / ss) / width
                    v = (y + (sy + 0.5) / ss) / height
                    r, g, b, a = shade(u, v)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = ss * ss
            a = acc[3] / n
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)))
        rows.append(row)
    return rows


def mix(c1, c2, t):
    return tuple(c1[i] * (1 - t) + c2[i] * t for i in range(4))


def in_triangle(u, v, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1 = side((u, v), a, b)
    d2 = side((u, v), b, c)
    d3 = side((u, v), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


FACE = {"": (226, 226, 226, 255), "_over": (206, 220, 238, 255), "_pressed": (176, 196, 224, 255),
        "_disabled": (236, 236, 236, 255)}
INK = {"": (90, 90, 90, 255), "_over": (40, 70, 120, 255), "_pressed": (20, 40, 90, 255),
       "_disabled": (170, 170, 170, 255)}

ARROWS = {  # triangle corners in (u, v), v from the top
    "up": ((0.5, 0.3), (0.25, 0.68), (0.75, 0.68)),
    "down": ((0.5, 0.7), (0.25, 0.32), (0.75, 0.32)),
    "left": ((0.3, 0.5), (0.68, 0.25), (0.68, 0.75)),
    "right": ((0.7, 0.5), (0.32, 0.25), (0.32, 0.75)),
}


def arrow(direction, state):
    tri = ARROWS[direction]

    def shade(u, v):
        if in_triangle(u, v, *tri):
            return INK[state]
        return FACE[state]
    return shade


def thumb_piece(kind, vertical, state):
    """The thumb's end caps round off across the bar; the middle is one line that tiles."""
    face, edge = FACE[state], INK[state]

    def shade(u, v):
        across, along = (u, v) if vertical else (v, u)
        if across < 0.12 or across > 0.88:
            return (0, 0, 0, 0)
        if kind == "start" and along < 0.5 and ((across - 0.5) ** 2 / 0.38 ** 2 + (along - 1.0) ** 2) > 1.0:
            return (0, 0, 0, 0)
        if kind == "end" and along > 0.5 and ((across - 0.5) ** 2 / 0.38 ** 2 + along ** 2) > 1.0:
            return (0, 0, 0, 0)
        return mix(face, edge, 0.35) if across < 0.2 or across > 0.8 else face
    return shade


def grip(side, look, state):
    """A column of dots on the bar's end; docked looks shade toward the main window's edge."""
    top = (238, 238, 238, 255) if look != "_bottom" else (214, 214, 214, 255)
    bottom = (214, 214, 214, 255) if look != "_bottom" else (238, 238, 238, 255)
    dot = (150, 150, 150, 255) if state == "" else (70, 110, 170, 255)

    def shade(u, v):
        c = mix(top, bottom, v)
        if state:
            c = mix(c, (206, 220, 238, 255), 0.5)
        du = (u - 0.5) * 18
        dv = (v * 44) % 5 - 2.5
        if 0.2 < v < 0.8 and du * du + dv * dv < 1.6:
            return dot
        edge_u = u if side == "L" else 1 - u
        if edge_u < 0.06:
            return mix(c, (120, 120, 120, 255), 0.6)
        return c
    return shade


def bar_background(look):
    top, bottom = (240, 240, 240, 255), (220, 220, 220, 255)
    if look == "_bottom":
        top, bottom = bottom, top

    def shade(u, v):
        return mix(top, bottom, v)
    return shade


def close_button(state):
    face = (0, 0, 0, 0) if state == "" else (230, 120, 110, 255)
    ink = (110, 110, 110, 255) if state == "" else (255, 255, 255, 255)

    def shade(u, v):
        du, dv = u - 0.5, v - 0.5
        if state and du * du + dv * dv > 0.24:
            return (0, 0, 0, 0)
        if 0.25 < u < 0.75 and 0.25 < v < 0.75 and (abs(du - dv) < 0.07 or abs(du + dv) < 0.07):
            return ink
        return face
    return shade


def floating_window(state, width, height, title, bottom):
    """The tall pane's frame: a title band, the body and a bottom band inside a one-pixel border."""
    border = (150, 150, 150, 255) if state == "" else (100, 130, 180, 255)
    band = (214, 214, 214, 255) if state == "" else (200, 214, 234, 255)
    body = (236, 236, 236, 255)

    def shade(u, v):
        x, y = u * width, v * height
        if x < 1 or x > width - 1 or y < 1 or y > height - 1:
            return border
        if y < title:
            return mix(band, (236, 236, 236, 255), y / title * 0.5)
        if y > height - bottom:
            return band
        return body
    return shade


def resize_mark(u, v):
    # three short diagonal strokes in the bottom-right corner
    s = u + v
    for k in (1.1, 1.4, 1.7):
        if abs(s - k) < 0.07 and u > 0.15 and v > 0.15:
            return (130, 130, 130, 255)
    return (0, 0, 0, 0)


def check_box(checked):
    """A rounded square box in the middle of a 40 x 40 cell, with a tick while checked."""
    border = (120, 120, 120, 255)
    face = (250, 250, 250, 255)
    tick = (60, 120, 200, 255)

    def shade(u, v):
        x, y = u * 40, v * 40
        if not (11 <= x <= 29 and 11 <= y <= 29):
            return (0, 0, 0, 0)
        if checked:
            # two strokes: down-right from (15, 20) to (19, 25), up-right from there to (26, 14)
            def near(ax, ay, bx, by):
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
                ex, ey = ax + t * dx - x, ay + t * dy - y
                return ex * ex + ey * ey < 2.2
            if near(15, 20, 19, 25) or near(19, 25, 26, 14):
                return tick
        if x < 12 or x > 28 or y < 12 or y > 28:
            return border
        return face
    return shade


def input_box(active):
    """The number field's background: a white rounded field with a grey edge, blue while typing."""
    edge = (70, 130, 210, 255) if active else (160, 160, 160, 255)
    face = (255, 255, 255, 255)
    w, h, r = 30, 20, 4.0

    def shade(u, v):
        x, y = u * w, v * h
        dx = max(r - x, 0, x - (w - r))
        dy = max(r - y, 0, y - (h - r))
        d = (dx * dx + dy * dy) ** 0.5
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 1 or x < 1 or x > w - 1 or y < 1 or y > h - 1:
            return edge
        return face
    return shade


def popup_background(u, v):
    """The popup menu's panel: a light rounded sheet with a grey edge, stretched nine-slice (7 each side)."""
    w = h = 30
    r = 5.0
    x, y = u * w, v * h
    dx = max(r - x, 0, x - (w - r))
    dy = max(r - y, 0, y - (h - r))
    d = (dx * dx + dy * dy) ** 0.5
    if d > r:
        return (0, 0, 0, 0)
    if d > r - 1 or x < 1 or x > w - 1 or y < 1 or y > h - 1:
        return (170, 170, 170, 255)
    return (245, 245, 245, 255)


def menu_mark(hover):
    """The selected row's mark: a small filled dot, white on the highlighted row."""
    ink = (255, 255, 255, 255) if hover else (40, 40, 40, 255)

    def shade(u, v):
        du, dv = u - 0.5, v - 0.5
        return ink if du * du + dv * dv <= 0.2 else (0, 0, 0, 0)
    return shade


def drop_list(over):
    """The drop list's frame: a rounded box with a small downward triangle at the right end."""
    w, h, r = 148, 23, 4.0
    edge = (70, 130, 210, 255) if over else (150, 150, 150, 255)
    face = (250, 250, 250, 255)

    def shade(u, v):
        x, y = u * w, v * h
        dx = max(r - x, 0, x - (w - r))
        dy = max(r - y, 0, y - (h - r))
        d = (dx * dx + dy * dy) ** 0.5
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 1 or x < 1 or x > w - 1 or y < 1 or y > h - 1:
            return edge
        # triangle: apex at (w - 12, 14.5), top edge y = 9.5 from w - 16 to w - 8
        if 9.5 <= y <= 14.5 and abs(x - (w - 12)) <= (14.5 - y) * 0.8:
            return (90, 90, 90, 255)
        return face
    return shade


def rounded_box(w, h, r, edge, face):
    """A w x h box with corners of radius r, a one-unit edge and a flat face."""
    def shade(u, v):
        x, y = u * w, v * h
        dx = max(r - x, 0, x - (w - r))
        dy = max(r - y, 0, y - (h - r))
        d = (dx * dx + dy * dy) ** 0.5
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 1 or x < 1 or x > w - 1 or y < 1 or y > h - 1:
            return edge
        return face
    return shade


def regulator_background(active):
    """The value regulator's field: a rounded square, its edge blue under the pointer."""
    edge = (70, 130, 210, 255) if active else (160, 160, 160, 255)
    return rounded_box(24, 24, 5.0, edge, (252, 252, 252, 255))


def regulator_cursor(u, v):
    """The drag cursor: a ring round the hot spot (4, 4) and an up-down arrow beside it."""
    x, y = u * 16, v * 16
    d = ((x - 4) ** 2 + (y - 4) ** 2) ** 0.5
    ink, halo = (20, 20, 20, 255), (255, 255, 255, 255)
    if 2.0 <= d <= 3.2:
        return ink
    if 1.2 <= d <= 4.0:
        return halo
    # the arrow: a shaft at x 11.5 from y 5 to 14 with triangular heads at both ends
    if abs(x - 11.5) <= 0.6 and 6.5 <= y <= 12.5:
        return ink
    if 4.5 <= y <= 7.0 and abs(x - 11.5) <= (y - 4.5) * 1.2:
        return ink
    if 12.0 <= y <= 14.5 and abs(x - 11.5) <= (14.5 - y) * 1.2:
        return ink
    return (0, 0, 0, 0)


def slider_track(filled):
    """The tolerance slider's track, a narrow rounded groove in a 15 x 40 cell; blue where filled."""
    face = (72, 156, 239, 255) if filled else (215, 215, 215, 255)
    edge = (50, 120, 200, 255) if filled else (170, 170, 170, 255)
    groove = rounded_box(5, 40, 2.5, edge, face)

    def shade(u, v):
        x = u * 15
        if not 5 <= x <= 10:
            return (0, 0, 0, 0)
        return groove((x - 5) / 5, v)
    return shade


PROGRESS_BLUE = (72, 156, 239, 255)


def progress_end(left):
    """One rounded end of the progress indicator (3 x 6), in the middle piece's blue."""
    def shade(u, v):
        x, y = u * 3, v * 6
        cx = 3.0 if left else 0.0
        inside = (x - cx) ** 2 / 9.0 + (y - 3.0) ** 2 / 9.0 <= 1.0
        return PROGRESS_BLUE if inside else (0, 0, 0, 0)
    return shade


FRAMES = []
STATES = ("", "_over", "_pressed", "_disabled")
for d in ARROWS:
    for st in STATES:
        FRAMES.append(("scrollbar_%s%s" % (d, st), 14, 14, arrow(d, st)))
for st in STATES[:3]:
    FRAMES.append(("scrollbar_vdrg_top" + st, 14, 5, thumb_piece("start", True, st)))
    FRAMES.append(("scrollbar_vdrg_mid" + st, 14, 1, thumb_piece("middle", True, st)))
    FRAMES.append(("scrollbar_vdrg_btm" + st, 14, 5, thumb_piece("end", True, st)))
    FRAMES.append(("scrollbar_hdrg_left" + st, 5, 14, thumb_piece("start", False, st)))
    FRAMES.append(("scrollbar_hdrg_mid" + st, 1, 14, thumb_piece("middle", False, st)))
    FRAMES.append(("scrollbar_hdrg_right" + st, 5, 14, thumb_piece("end", False, st)))
for look in ("", "_top", "_bottom"):
    for side in ("L", "R"):
        for st in ("", "_over"):
            FRAMES.append(("toolbar_handle%s%s%s" % (side, look, st), 18, 44, grip(side, look, st)))
    FRAMES.append(("tool_pane_background" + look, 4, 44, bar_background(look)))
for st in ("", "_over"):
    FRAMES.append(("pane_close" + st, 14, 14, close_button(st)))
    FRAMES.append(("window_floating" + st, 40, 60, floating_window(st, 40, 60, 21, 13)))
FRAMES.append(("window_resize_hv", 13, 13, resize_mark))
FRAMES.append(("checkbox_off", 40, 40, check_box(False)))
FRAMES.append(("checkbox_on", 40, 40, check_box(True)))
FRAMES.append(("InputBox_normal", 30, 20, input_box(False)))
FRAMES.append(("InputBox_active", 30, 20, input_box(True)))
FRAMES.append(("layer_blendmodePopUp_bk", 30, 30, popup_background))
FRAMES.append(("menu_selected_normal", 5, 5, menu_mark(False)))
FRAMES.append(("menu_selected_hover", 5, 5, menu_mark(True)))
FRAMES.append(("drop_list_normal", 148, 23, drop_list(False)))
FRAMES.append(("drop_list_over", 148, 23, drop_list(True)))
FRAMES.append(("Regulator_opacity_bkg_normal", 24, 24, regulator_background(False)))
FRAMES.append(("Regulator_opacity_bkg_active", 24, 24, regulator_background(True)))
FRAMES.append(("fill_dragCursor", 16, 16, regulator_cursor))
FRAMES.append(("Tolerance_Slider_Bkg", 15, 40, slider_track(False)))
FRAMES.append(("Tolerance_Slider_Active", 15, 40, slider_track(True)))
FRAMES.append(("Tolerance_Slider_Handle", 15, 5, rounded_box(15, 5, 2.0, (60, 60, 60, 255), (110, 110, 110, 255))))
FRAMES.append(("progressbar_bg", 12, 8, rounded_box(12, 8, 3.0, (160, 160, 160, 255), (230, 230, 230, 255))))
FRAMES.append(("progressbar_left", 3, 6, progress_end(True)))
FRAMES.append(("progressbar_right", 3, 6, progress_end(False)))

for name, w, h, shade in FRAMES:
    for scale, suffix in ((1, ""), (2, "-2x")):
        write_png(os.path.join(OUT, name + suffix + ".png"), w * scale, h * scale, paint(w * scale, h * scale, shade))


# ---- layer pane rows ------------------------------------------------------------------------------------------
# The layer rows' backgrounds, selection, shadow, group mark, reorder grips and card, the overlays of 3D,
# text and locked layers, the current-row marker, and the label badges' digits and words (drawn with a
# small stroke font so that no font file is needed).

SELECT_BLUE = (24, 141, 251, 255)

GLYPHS = {
    "0": [[(0.5, 0), (3.5, 0), (4, 0.8), (4, 5.2), (3.5, 6), (0.5, 6), (0, 5.2), (0, 0.8), (0.5, 0)]],
    "1": [[(1, 1.2), (2.2, 0), (2.2, 6)], [(1, 6), (3.4, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.2), (0, 6), (4, 6)]],
    "3": [[(0, 0), (4, 0), (2, 2.6), (3, 2.6), (4, 3.6), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "4": [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    "5": [[(4, 0), (0.3, 0), (0, 2.6), (3, 2.6), (4, 3.6), (4, 5), (3, 6), (0, 6)]],
    "6": [[(3.5, 0), (1, 0), (0, 1.5), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.6), (3, 2.6), (0, 2.6)]],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [[(1, 0), (3, 0), (4, 0.9), (4, 2), (3, 2.9), (1, 2.9), (0, 2), (0, 0.9), (1, 0)],
          [(1, 2.9), (0, 3.9), (0, 5.1), (1, 6), (3, 6), (4, 5.1), (4, 3.9), (3, 2.9)]],
    "9": [[(4, 3.4), (1, 3.4), (0, 2.4), (0, 1), (1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (0.5, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "a": [[(0.5, 2), (3, 2), (4, 3), (4, 6)], [(4, 4), (1, 4), (0, 5), (1, 6), (4, 6)]],
    "e": [[(0, 4), (4, 4), (4, 3), (3, 2), (1, 2), (0, 3), (0, 5), (1, 6), (3.5, 6)]],
    "r": [[(0, 2), (0, 6)], [(0, 3.5), (1.5, 2), (3.5, 2)]],
    "t": [[(1.5, 0.5), (1.5, 5), (2.5, 6), (3.5, 6)], [(0, 2), (3.5, 2)]],
    "x": [[(0, 2), (4, 6)], [(4, 2), (0, 6)]],
    "y": [[(0, 2), (2.2, 6)], [(4, 2), (1.5, 8)]],
}


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return (qx * qx + qy * qy) ** 0.5


def stroke_text(text, w, h, ink, stroke, kx, ky, x0, y0):
    """The text in the stroke font: glyph units scaled by (kx, ky) pixels from (x0, y0) (the top of the
    capitals), five units of advance per glyph and three per space; a round pen of the stroke's width."""
    segments = []
    pen = 0.0
    for ch in text:
        if ch == " ":
            pen += 3
            continue
        for line in GLYPHS[ch]:
            for (ax, ay), (bx, by) in zip(line, line[1:]):
                segments.append((x0 + (pen + ax) * kx, y0 + ay * ky, x0 + (pen + bx) * kx, y0 + by * ky))
        pen += 5

    def shade(u, v):
        x, y = u * w, v * h
        for ax, ay, bx, by in segments:
            if segment_distance(x, y, ax, ay, bx, by) <= stroke / 2:
                return ink
        return (0, 0, 0, 0)
    return shade


def text_width_units(text):
    return sum(3 if ch == " " else 5 for ch in text) - 1


def word_picture(text, w, h):
    """A label word centred in its picture, as tall as the picture allows."""
    ky = (h - 2) / 8.0
    kx = min(ky * 0.8, (w - 4) / text_width_units(text))
    x0 = (w - text_width_units(text) * kx) / 2
    # The pen follows the narrower of the two scales, so that squeezed words keep their counters open.
    return stroke_text(text, w, h, (60, 60, 60, 255), max(1.6, min(ky, kx * 1.5) * 0.7), kx, ky, x0, 1)


def digit_picture(digit):
    """A digit of the label badge: 32 x 64 with the glyph in the left half, since the badge puts the
    units 16 units right of the tens."""
    return stroke_text(str(digit), 32, 64, (60, 60, 60, 255), 3.2, 3.0, 7.6, 1.5, 9)


def row_background(u, v):
    """The plain row: a light face with a separator line along its bottom edge."""
    if v * 66 > 65:
        return (200, 200, 200, 255)
    return (246, 246, 246, 255)


def select_background(group):
    face = (206, 228, 252, 255) if group else (222, 237, 253, 255)

    def shade(u, v):
        if v * 66 > 65:
            return (170, 200, 235, 255)
        return face
    return shade


def left_shadow(u, v):
    return (0, 0, 0, round(90 * (1 - u) ** 2))


def group_mark(u, v):
    return (120, 150, 190, 255) if u * 6 < 3 else (0, 0, 0, 0)


def reorder_grip(group):
    ink = (110, 110, 110, 255) if not group else (80, 110, 160, 255)

    def shade(u, v):
        x, y = u * 12, v * 20
        for cy in (6, 10, 14):
            for cx in (4, 8):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 1.4 ** 2:
                    return ink
        return (0, 0, 0, 0)
    return shade


def reorder_card(u, v):
    """The card behind dragged rows: a rounded face with a blue edge, its corners 6 units."""
    return rounded_box(172, 71, 6.0, (120, 170, 230, 255), (250, 250, 252, 235))(u, v)


def disc_badge(ink, face, letter):
    """A 16 x 16 disc with one glyph in it."""
    glyph = stroke_text(letter, 16, 16, face, 1.6, 1.5, 1.4, 5, 3.8) if letter else None

    def shade(u, v):
        x, y = u * 16, v * 16
        if (x - 8) ** 2 + (y - 8) ** 2 > 7.5 ** 2:
            return (0, 0, 0, 0)
        if glyph is not None and glyph(u, v)[3] > 0:
            return face
        return ink
    return shade


THREE_D = stroke_text("3D", 16, 16, (255, 255, 255, 255), 1.3, 0.75, 1.3, 1.6, 4.2)


def three_d_badge(u, v):
    x, y = u * 16, v * 16
    if not (1 <= x <= 15 and 1 <= y <= 15):
        return (0, 0, 0, 0)
    glyph = THREE_D(u, v)
    return glyph if glyph[3] > 0 else (200, 110, 40, 255)


def padlock(body, shackle, small_mark):
    """A padlock of 14 x 14; small_mark adds the checkerboard of transparency locking at its lower left."""
    def shade(u, v):
        x, y = u * 14, v * 14
        if small_mark and x < 6 and y > 8:
            return (230, 230, 230, 255) if (int(x / 2) + int(y / 2)) % 2 else (150, 150, 150, 255)
        if 3 <= x <= 11 and 6 <= y <= 13:
            return body
        d = ((x - 7) ** 2 + (y - 6) ** 2) ** 0.5
        if y <= 6.5 and 2.2 <= d <= 3.6:
            return shackle
        return (0, 0, 0, 0)
    return shade


def transparency_lock(u, v):
    x, y = u * 14, v * 14
    if 2 <= x <= 12 and 2 <= y <= 12:
        return (230, 230, 230, 255) if (int((x - 2) / 2.5) + int((y - 2) / 2.5)) % 2 else (120, 120, 120, 255)
    return (0, 0, 0, 0)


def menu_marker(u, v):
    x, y = u * 16, v * 16
    d = ((x - 8) ** 2 + (y - 8) ** 2) ** 0.5
    if d <= 6.5:
        return SELECT_BLUE
    if d <= 7.5:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


ROWS = [
    ("layer_bg", 172, 66, row_background),
    ("layer_select_bg", 172, 66, select_background(False)),
    ("layer_group_select_bg", 172, 66, select_background(True)),
    ("layer_leftShadow", 5, 66, left_shadow),
    ("layer_groupMark", 6, 66, group_mark),
    ("layer_reoroder", 12, 20, reorder_grip(False)),
    ("layer_group_reorder", 12, 20, reorder_grip(True)),
    ("layer_reorder_bg", 172, 71, reorder_card),
    ("3DOverlayImage", 16, 16, three_d_badge),
    ("TextOverlayImage", 16, 16, disc_badge((40, 110, 180, 255), (255, 255, 255, 255), "T")),
    ("LockOverlayImage", 14, 14, padlock((90, 90, 90, 255), (90, 90, 90, 255), False)),
    ("LockOverlayImage_disable", 14, 14, padlock((180, 180, 180, 255), (180, 180, 180, 255), False)),
    ("LockTransparencyOverlayImage", 14, 14, transparency_lock),
    ("LockAndTransparencyOverlayImage", 14, 14, padlock((90, 90, 90, 255), (90, 90, 90, 255), True)),
    ("PrimeMMBlue", 16, 16, menu_marker),
    ("TextLayerImage", 78, 20, word_picture("Layer", 78, 20)),
    ("TextTextImage", 78, 20, word_picture("Text", 78, 20)),
    ("Text3DLayerImage", 120, 54, word_picture("3D Layer", 120, 54)),
]
for digit in range(10):
    ROWS.append(("Number%dImage" % digit, 32, 64, digit_picture(digit)))


for name, w, h, shade in ROWS:
    for scale, suffix in ((1, ""), (2, "-2x")):
        write_png(os.path.join(OUT, name + suffix + ".png"), w * scale, h * scale, paint(w * scale, h * scale, shade))


# ---- layer pane window ----------------------------------------------------------------------------------------
# The row icons (eye, colour labels, opacity slider, mover, locks, clipping mask, folders), the background
# row's colour well, the list's scroll track, the footer's bar and buttons, and the docked backgrounds.

CLEAR = (0, 0, 0, 0)
LABEL_COLOURS = {"nocolor": None, "red": (226, 70, 70, 255), "orange": (240, 150, 50, 255),
                 "yellow": (236, 212, 60, 255), "green": (90, 180, 80, 255), "blue": (70, 130, 220, 255),
                 "violet": (150, 95, 200, 255), "gray": (150, 150, 150, 255)}


def eye(opened, over):
    ink = (40, 70, 120, 255) if over else (80, 80, 80, 255)

    def shade(u, v):
        x, y = u * 20, v * 20
        # an almond outline with a pupil; closed: the lower lid with lashes
        top = 10 - 5.5 * (1 - ((x - 10) / 8) ** 2) if abs(x - 10) <= 8 else None
        bottom = 10 + 5.5 * (1 - ((x - 10) / 8) ** 2) if abs(x - 10) <= 8 else None
        if top is None:
            return CLEAR
        if opened:
            if abs(y - top) < 0.9 or abs(y - bottom) < 0.9:
                return ink
            if (x - 10) ** 2 + (y - 10) ** 2 <= 2.6 ** 2:
                return ink
            return CLEAR
        if abs(y - bottom) < 0.9:
            return ink
        for lx in (6, 10, 14):
            if abs(x - lx) < 0.7 and bottom < y < bottom + 3:
                return ink
        return CLEAR
    return shade


def colour_label(colour):
    def shade(u, v):
        x, y = u * 20, v * 20
        if colour is None:
            if 5 <= x <= 15 and 5 <= y <= 15 and (x < 6 or x > 14 or y < 6 or y > 14):
                return (170, 170, 170, 255)
            return CLEAR
        return rounded_box(12, 12, 3.0, (80, 80, 80, 255), colour)((x - 4) / 12, (y - 4) / 12) \
            if 4 <= x <= 16 and 4 <= y <= 16 else CLEAR
    return shade


def slider_bkg(disabled):
    edge = (190, 190, 190, 255) if disabled else (150, 150, 150, 255)
    face = (240, 240, 240, 255) if disabled else (228, 228, 228, 255)

    def shade(u, v):
        x = u * 15
        if 5 <= x <= 10:
            return edge if x < 6 or x > 9 else face
        return CLEAR
    return shade


def slider_mid(u, v):
    x = u * 15
    return (70, 150, 235, 255) if 6 <= x <= 9 else CLEAR


def pos_blue(u, v):
    return rounded_box(15, 5, 2.0, (20, 90, 190, 255), (24, 141, 251, 255))(u, v)


def mover(over):
    ink = (40, 90, 170, 255) if over else (120, 120, 120, 255)

    def shade(u, v):
        x, y = u * 25, v * 25
        for cy in (8, 12.5, 17):
            if abs(y - cy) < 0.9 and 6 <= x <= 19:
                return ink
        return CLEAR
    return shade


def big_lock(locked, over, transparency):
    ink = (40, 80, 150, 255) if over else (100, 100, 100, 255)

    def shade(u, v):
        x, y = u * 25, v * 25
        if transparency and 6 <= x <= 19 and 11 <= y <= 20:
            if 7 <= x <= 18 and 12 <= y <= 19:
                return (235, 235, 235, 255) if (int((x - 7) / 2.75) + int((y - 12) / 2.3)) % 2 else (150, 150, 150, 255)
            return ink
        if not transparency and 7 <= x <= 18 and 11 <= y <= 20:
            return ink
        cx = 12.5 if locked else 16.5
        d = ((x - cx) ** 2 + (y - 10.5) ** 2) ** 0.5
        if y <= 11 and 3.2 <= d <= 4.8:
            return ink
        return CLEAR
    return shade


def clipping(on):
    ink = (40, 110, 200, 255) if on else (175, 175, 175, 255)

    def shade(u, v):
        x, y = u * 25, v * 25
        if abs(x - 9) < 0.9 and 6 <= y <= 16:
            return ink
        if abs(y - 16) < 0.9 and 9 <= x <= 17:
            return ink
        if in_triangle(x, y, (14, 13), (14, 19), (19, 16)):
            return ink
        return CLEAR
    return shade


def folder(opened, over):
    edge = (60, 90, 150, 255) if over else (120, 110, 80, 255)
    face = (250, 214, 120, 255) if opened else (236, 196, 96, 255)

    def shade(u, v):
        x, y = u * 20, v * 20
        if 2 <= x <= 9 and 4 <= y <= 6:
            return edge
        if 2 <= x <= 18 and 6 <= y <= 16:
            if x < 3 or x > 17 or y < 7 or y > 15:
                return edge
            if opened and y < 9:
                return (255, 240, 190, 255)
            return face
        return CLEAR
    return shade


def well_mask(u, v):
    x, y = u * 42, v * 42
    return (255, 255, 255, 255) if (x - 21) ** 2 + (y - 21) ** 2 <= 17 ** 2 else CLEAR


def well_frame(u, v):
    x, y = u * 42, v * 42
    d = ((x - 21) ** 2 + (y - 21) ** 2) ** 0.5
    if 17 <= d <= 19:
        return (120, 120, 120, 255)
    if 19 < d <= 20:
        return (230, 230, 230, 255)
    return CLEAR


def link_indicator(u, v):
    x, y = u * 42, v * 42
    d = ((x - 21) ** 2 + (y - 21) ** 2) ** 0.5
    if 19 <= d <= 21:
        return (24, 141, 251, 255)
    return CLEAR


def scroll_track(u, v):
    x = u * 14
    return (226, 226, 226, 255) if 1 <= x <= 13 else (210, 210, 210, 255)


def icon_bar(u, v):
    y = v * 20
    return (214, 214, 214, 255) if y < 1 else (236, 236, 236, 255)


def footer_icon(kind, state):
    ink = INK[{"": "", "_over": "_over", "_down": "_pressed", "_disable": "_disabled"}[state]]

    def shade(u, v):
        x, y = u * 20, v * 20
        if kind == "add":
            if (abs(x - 10) < 1.1 and 4 <= y <= 16) or (abs(y - 10) < 1.1 and 4 <= x <= 16):
                return ink
        elif kind == "group":
            return folder(True, state == "_over")(u, v) if state != "_disable" else \
                (ink if folder(True, False)(u, v)[3] else CLEAR)
        elif kind == "import":
            if 3 <= x <= 17 and 5 <= y <= 15 and (x < 4 or x > 16 or y < 6 or y > 14):
                return ink
            if in_triangle(x, y, (5, 14), (9, 9), (12, 14)) or in_triangle(x, y, (10, 14), (13, 10), (16, 14)):
                return ink
        elif kind == "clear":
            if 5 <= x <= 15 and 6 <= y <= 17 and (x < 6 or x > 14 or y > 16):
                return ink
            if abs(y - 4.5) < 0.9 and 4 <= x <= 16:
                return ink
            if abs(x - 10) < 0.7 and 8 <= y <= 15:
                return ink
        elif kind == "menu":
            for cy in (6, 10, 14):
                if abs(y - cy) < 1.0 and 4 <= x <= 16:
                    return ink
        return CLEAR
    return shade


PANE = []
for st in ("", "_over"):
    PANE.append(("window_dock_right" + st, 40, 60, floating_window(st, 40, 60, 21, 13)))
    PANE.append(("window_dock_left" + st, 40, 60, floating_window(st, 40, 60, 21, 13)))
PANE += [
    ("LayerEye", 20, 20, eye(True, False)), ("LayerEyeOver", 20, 20, eye(True, True)),
    ("LayerEyeClose", 20, 20, eye(False, False)), ("LayerEyeCloseOver", 20, 20, eye(False, True)),
    ("SliderBkg", 15, 64, slider_bkg(False)), ("SliderBkg_disabled", 15, 64, slider_bkg(True)),
    ("SliderMid", 15, 64, slider_mid), ("PosBlue", 15, 5, pos_blue),
    ("LayerMove", 25, 25, mover(False)), ("LayerMoveOver", 25, 25, mover(True)),
    ("LayerLockTrans", 25, 25, big_lock(True, False, True)), ("LayerLockTransOver", 25, 25, big_lock(True, True, True)),
    ("LayerUnlockTrans", 25, 25, big_lock(False, False, True)),
    ("LayerUnlockTransOver", 25, 25, big_lock(False, True, True)),
    ("LayerLockOverlayImage", 25, 25, big_lock(True, False, False)),
    ("LayerUnlock", 20, 20, lambda u, v: big_lock(False, False, False)(u, v)),
    ("ClippingMaskOn", 25, 25, clipping(True)), ("ClippingMaskOff", 25, 25, clipping(False)),
    ("layergroup_close", 20, 20, folder(False, False)), ("layergroup_close_over", 20, 20, folder(False, True)),
    ("layergroup_open", 20, 20, folder(True, False)), ("layergroup_open_over", 20, 20, folder(True, True)),
    ("layer_colorWell", 42, 42, well_frame), ("layer_colorWell_mask", 42, 42, well_mask),
    ("color_wheel_normal_state_indicator", 42, 42, link_indicator),
    ("LayerEditor_scrollbar_v_bkg", 14, 14, scroll_track), ("LayerEditor_icon_bar_bg", 20, 20, icon_bar),
]
for name, colour in LABEL_COLOURS.items():
    PANE.append(("layer_mm_label_" + name, 20, 20, colour_label(colour)))
for base, kind in (("layer_control_addbutton", "add"), ("layer_control_importbutton", "import"),
                   ("layer_control_clearbutton", "clear")):
    for st in ("", "_over", "_down", "_disable"):
        PANE.append((base + st, 20, 20, footer_icon(kind, st)))
for base, kind in (("menu_group", "group"), ("menu_hum", "menu")):
    for st, suffix in (("", "_normal"), ("_over", "_over"), ("_down", "_down"), ("_disable", "_disable")):
        PANE.append((base + suffix, 20, 20, footer_icon(kind, st)))

for name, w, h, shade in PANE:
    for scale, suffix in ((1, ""), (2, "-2x")):
        write_png(os.path.join(OUT, name + suffix + ".png"), w * scale, h * scale, paint(w * scale, h * scale, shade))
