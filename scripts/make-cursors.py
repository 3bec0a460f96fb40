#!/usr/bin/env python3
"""Draws the program's cursors into resources/native/CURSOR as Windows cursor files (".cur").

Every cursor is 32 x 32, 32-bit with alpha and an AND mask, one image per file, its hot spot in the
directory entry. Tool cursors are a cross hair whose centre is the hot spot with the tool's sign beside
it (a small "+" or "-" for the adding and removing variants); pointer cursors are an arrow with its tip
at (0, 0) and a sign; the size cursors are double arrows about their centre. Shapes are drawn black with
a white rim so that they show on any picture, antialiased by 4 x 4 supersampling. Run from the
repository root; the files are checked in, so the build never runs this. Only the standard library is
used.
"""
import math
import os
import struct

OUT = os.path.join("resources", "native", "CURSOR")
SIZE = 32
SUB = 4

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (205, 30, 30)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def inside_polygon(px, py, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# Primitives: each answers whether a point lies in it, grown by `grow` pixels (the white rim).
def line(a, b, width=1.5):
    return lambda x, y, grow: seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2 + grow


def polyline(points, width=1.5, closed=False):
    segments = list(zip(points, points[1:] + (points[:1] if closed else [])))
    return lambda x, y, grow: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2 + grow for a, b in segments)


def ring(c, r, width=1.5):
    return lambda x, y, grow: abs(math.hypot(x - c[0], y - c[1]) - r) <= width / 2 + grow


def disc(c, r):
    return lambda x, y, grow: math.hypot(x - c[0], y - c[1]) <= r + grow


def polygon(points):
    outline = polyline(points, 0.0, True)
    return lambda x, y, grow: inside_polygon(x, y, points) or (grow > 0 and outline(x, y, grow))


def arc(c, r, start, end, width=1.5):
    """Degrees, counter-clockwise on screen (y down), from start to end."""

    def test(x, y, grow):
        dx, dy = x - c[0], c[1] - y
        angle = math.degrees(math.atan2(dy, dx)) % 360
        span = (end - start) % 360
        if (angle - start) % 360 <= span:
            return abs(math.hypot(dx, dy) - r) <= width / 2 + grow
        ends = [(c[0] + r * math.cos(math.radians(a)), c[1] - r * math.sin(math.radians(a))) for a in (start, end)]
        return any(math.hypot(x - ex, y - ey) <= width / 2 + grow for ex, ey in ends)

    return test


def arrow_head(tip, direction, size=3.5):
    """A filled triangle pointing along direction (degrees, y down)."""
    a = math.radians(direction)
    back = (tip[0] - size * math.cos(a), tip[1] - size * math.sin(a))
    n = (-math.sin(a) * size * 0.75, math.cos(a) * size * 0.75)
    return polygon([tip, (back[0] + n[0], back[1] + n[1]), (back[0] - n[0], back[1] - n[1])])


def double_arrow(a, b, width=1.5, head=4.0):
    direction = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    return [line(a, b, width), arrow_head(b, direction, head), arrow_head(a, direction + 180, head)]


class Canvas:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0.0)] * SIZE for _ in range(SIZE)]

    def coverage(self, shapes, grow):
        out = [[0.0] * SIZE for _ in range(SIZE)]
        for y in range(SIZE):
            for x in range(SIZE):
                hits = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        px, py = x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB
                        if any(shape(px, py, grow) for shape in shapes):
                            hits += 1
                out[y][x] = hits / (SUB * SUB)
        return out

    def paint(self, shapes, color=BLACK, rim=True):
        """The shapes in colour, over a white rim one pixel wide around them."""
        if rim:
            self.composite(self.coverage(shapes, 1.0), WHITE)
        self.composite(self.coverage(shapes, 0.0), color)

    def composite(self, mask, color):
        for y in range(SIZE):
            for x in range(SIZE):
                a = mask[y][x]
                if a <= 0:
                    continue
                r, g, b, da = self.pixels[y][x]
                oa = a + da * (1 - a)
                mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
                self.pixels[y][x] = (mix(color[0], r), mix(color[1], g), mix(color[2], b), oa)


def cur_bytes(canvas, hot_x, hot_y):
    rows = []
    mask_rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        row = bytearray()
        bits = 0
        mask = bytearray()
        for x in range(SIZE):
            r, g, b, a = canvas.pixels[y][x]
            alpha = int(round(a * 255))
            row += bytes((int(round(b)) if alpha else 0, int(round(g)) if alpha else 0,
                          int(round(r)) if alpha else 0, alpha))
            bits = (bits << 1) | (1 if alpha == 0 else 0)
            if x % 8 == 7:
                mask.append(bits)
                bits = 0
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))  # 32 pixels: 4 bytes, already a whole 32-bit row
    image = b"".join(rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(image), 0, 0, 0, 0)
    data = header + image
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot_x, hot_y, len(data), 6 + 16)
    return directory + entry + data


# ---- the signs ------------------------------------------------------------------------------------------

CROSS_CENTRE = (10.5, 10.5)


def cross_hair():
    cx, cy = CROSS_CENTRE
    return [line((cx, cy - 8), (cx, cy - 2)), line((cx, cy + 2), (cx, cy + 8)),
            line((cx - 8, cy), (cx - 2, cy)), line((cx + 2, cy), (cx + 8, cy))]


ARROW = [(0.3, 0.3), (0.3, 17), (4.3, 13.2), (7.2, 19.8), (10.2, 18.5), (7.4, 12.2), (12.6, 12.2)]


def pointer(canvas):
    canvas.paint([polygon(ARROW)], BLACK)
    canvas.composite(canvas.coverage([polygon([(1.8, 3.2), (1.8, 13.4), (4.8, 10.6), (7.8, 17.3),
                                               (8.6, 16.9), (5.8, 10.6), (9.4, 10.6)])], 0.0), WHITE)


def plus(canvas):
    canvas.paint([line((25, 2), (25, 10)), line((21, 6), (29, 6))])


def minus(canvas):
    canvas.paint([line((21, 6), (29, 6))])


def forbidden(canvas, c=(24, 24), r=6.0):
    d = r / math.sqrt(2)
    canvas.paint([ring(c, r, 2.0), line((c[0] - d, c[1] - d), (c[0] + d, c[1] + d), 2.0)], RED)


def badge(kind):
    """The tool's sign in the lower right quarter."""
    if kind == "select":
        return [polyline([(18, 18), (30, 18), (30, 29), (18, 29)], 1.2, True)]
    if kind == "lasso":
        return [ring((24, 21), 5.5, 1.3), polyline([(21, 26), (20, 29), (22, 31)], 1.3)]
    if kind == "polygon":
        return [polyline([(18, 27), (21, 17), (30, 20), (27, 29)], 1.3, True)]
    if kind == "wand":
        star = [(24 + (4.5 if i % 2 == 0 else 2) * math.cos(math.radians(90 + 36 * i)),
                 20 - (4.5 if i % 2 == 0 else 2) * math.sin(math.radians(90 + 36 * i))) for i in range(10)]
        return [polygon(star), line((22, 24), (17, 30), 2.0)]
    if kind == "zoom":
        return [ring((23, 22), 5, 1.6), line((26.5, 25.5), (30.5, 29.5), 2.4)]
    if kind == "crop":
        return [polyline([(20, 16), (20, 27), (31, 27)], 1.6), polyline([(17, 20), (27, 20), (27, 31)], 1.6)]
    if kind == "bucket":
        return [polygon([(18, 22), (24, 16), (30, 22), (24, 28)]), line((24, 16), (21, 13), 1.2),
                disc((30, 27), 1.6)]
    if kind == "solid":
        return [polygon([(18, 18), (30, 18), (30, 30), (18, 30)])]
    raise ValueError(kind)


def tool(sign, extra=None):
    def draw(canvas):
        canvas.paint(cross_hair())
        canvas.paint(badge(sign))
        if extra:
            extra(canvas)

    return draw, (10, 10)


def four_way(c=(15.5, 15.5), reach=11):
    cx, cy = c
    return (double_arrow((cx - reach, cy), (cx + reach, cy)) + double_arrow((cx, cy - reach), (cx, cy + reach)))


def centred(shapes_of):
    def draw(canvas):
        canvas.paint(shapes_of())

    return draw, (15, 15)


def gradient(canvas, radial):
    """A square (linear) or disc (radial) shading from black to white, outlined."""
    for y in range(18, 31):
        for x in range(18, 31):
            if radial:
                t = min(1.0, math.hypot(x + 0.5 - 24.5, y + 0.5 - 24.5) / 6.5)
                if t >= 1.0:
                    continue
            else:
                t = (x - 18) / 12
            v = 255 * t
            canvas.pixels[y][x] = (v, v, v, 1.0)
    if radial:
        canvas.paint([ring((24.5, 24.5), 6.5, 1.2)])
    else:
        canvas.paint([polyline([(18, 18), (31, 18), (31, 31), (18, 31)], 1.2, True)])


def pipette():
    return [line((3, 28), (20, 11), 3.0), polygon([(17, 8), (23, 14), (28, 9), (22, 3)])]


def rotate_sign():
    return [arc((15.5, 15.5), 9, 30, 300, 1.8), arrow_head((15.5 + 9 * math.cos(math.radians(30)),
                                                            15.5 - 9 * math.sin(math.radians(30)) + 0.5), 110, 5)]


CURSORS = {}


def define(name, draw_and_hot):
    CURSORS[name] = draw_and_hot


def with_pointer(extra):
    def draw(canvas):
        pointer(canvas)
        extra(canvas)

    return draw, (0, 0)


define("empty.cur", (lambda canvas: None, (0, 0)))
define("brush.cur", ((lambda c: (c.paint([ring((15.5, 15.5), 4, 1.2)]), c.paint([disc((15.5, 15.5), 0.8)]))),
                     (15, 15)))
for base, sign in (("select", "select"), ("lasso", "lasso"), ("polygonalLasso", "polygon"),
                   ("magicWand", "wand")):
    define(base + ".cur", tool(sign))
    define(base + "_add.cur", tool(sign, plus))
    define(base + "_remove.cur", tool(sign, minus))
define("polygonalLasso_end.cur", tool("polygon", lambda c: c.paint([disc((18, 27), 2.2)])))
define("zoom.cur", tool("zoom"))
define("crop.cur", tool("crop"))
define("floodfill.cur", tool("bucket"))
define("fillAdd.cur", tool("bucket", plus))
define("fillSolid.cur", tool("solid"))
define("fillLinear.cur", (lambda c: (c.paint(cross_hair()), gradient(c, False)), (10, 10)))
define("fillRadial.cur", (lambda c: (c.paint(cross_hair()), gradient(c, True)), (10, 10)))
define("pan.cur", centred(lambda: four_way() + [ring((15.5, 15.5), 3, 1.4)]))
define("move.cur", centred(four_way))
define("fillMove.cur", centred(lambda: four_way(reach=9) + [polyline([(12, 12), (19, 12), (19, 19), (12, 19)],
                                                                    1.2, True)]))
define("rotate.cur", centred(rotate_sign))
define("scale.cur", centred(lambda: double_arrow((5, 26), (26, 5)) + [polyline([(5, 12), (5, 26), (19, 26)], 1.2)]))
define("resize.cur", centred(lambda: double_arrow((5, 5), (26, 26))))
define("scaleCursor_diagonal_L.cur", centred(lambda: double_arrow((6, 6), (25, 25))))
define("scaleCursor_diagonal_R.cur", centred(lambda: double_arrow((6, 25), (25, 6))))
define("scaleCursor_horizontal.cur", centred(lambda: double_arrow((3, 15.5), (28, 15.5))))
define("scaleCursor_vertical.cur", centred(lambda: double_arrow((15.5, 3), (15.5, 28))))
define("eyedropper.cur", ((lambda c: c.paint(pipette())), (3, 28)))
define("eyedropper_unavailable.cur", ((lambda c: (c.paint(pipette()), forbidden(c, (9, 9), 6.0))), (3, 28)))
define("dont.cur", with_pointer(forbidden))
define("manipSelectCursor.cur", with_pointer(lambda c: c.paint(four_way((24, 24), 6))))
define("drag.cur", with_pointer(lambda c: c.paint([polyline([(17, 19), (30, 19), (30, 29), (17, 29)], 1.3, True),
                                                   line((19, 22.5), (28, 22.5), 1.0),
                                                   line((19, 25.5), (28, 25.5), 1.0)])))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (draw, (hx, hy)) in sorted(CURSORS.items()):
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(cur_bytes(canvas, hx, hy))


if __name__ == "__main__":
    main()
