"""One painting session through the real interface, as a person works: the first start's layout, a brush from
the palette and a colour typed into the colour editor, three strokes; the layer pane's add, paint, opacity,
blend mode, eye, drag and merge; Undo and Redo by their keys back and forth through those states; a marking
menu on the canvas and the lagoon choosing tools; the ruler, a selection moved, a fill, a text layer typed and
edited; Save As layered TIFF and PSD, both opened again and read by outside tools. The later steps live in
session_later.py. Every step leaves a screenshot in the artifacts folder "session"."""
import colorsys
import os
import sys
import time

import numpy as np

from quillstead_e2e import SLOW, E2EError, Session, painted_box, read_image, run_tool, wait_until

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The layouts of the panes and windows, shared with their own cases.
from brush_windows import CELL, GRID_TOP, tool_window  # noqa: E402
from color_editor import CLOSE, FIELDS, choose_tab, open_editor, type_into  # noqa: E402
from layer_pane import _footer, _popup, _row, open_layer_pane  # noqa: E402
from tool_pane import Pane  # noqa: E402

import session_later  # noqa: E402  (steps 7-10)


# The colour typed into the editor's HSV fields, and the palette's brush: Soft Pencil, the third of the
# pinned Pencils set (first column, second row).
HUE, SATURATION, VALUE = 200, 80, 70
COLOUR = tuple(round(c * 255) for c in colorsys.hsv_to_rgb(HUE / 360, SATURATION / 100, VALUE / 100))
BRUSH_CELL = (0, 1)
# The three strokes of the first layer (rows of the screen) and the band the second layer paints across them.
STROKE_ROWS = (330, 400, 470)
STROKE_X = (520, 980)
BAND_X = (700, 760)
BAND_Y = (280, 520)


def near(a, b, tolerance):
    return max(abs(x - y) for x, y in zip(a[:3], b[:3])) <= tolerance


def luminance(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]


def mean(shot, box):
    """The mean colour of a screen box."""
    pixels = np.asarray(shot.crop(box), dtype=np.int64)[..., :3].reshape(-1, 3)
    return tuple(int(total) / len(pixels) for total in pixels.sum(axis=0))


def differs(a, b, box, threshold=1.0):
    pa = np.asarray(a.crop(box).convert("L"), dtype=np.int64)
    pb = np.asarray(b.crop(box).convert("L"), dtype=np.int64)
    return int(np.abs(pa - pb).sum()) / pa.size > threshold


def off_colour(a, b, tolerance):
    """Where the pixels of a (n x 3 or more) lie farther than tolerance from b in some channel, as near()
    tells of one pixel."""
    return np.abs(np.asarray(a, dtype=np.int64)[..., :3] - np.asarray(b, dtype=np.int64)[..., :3]).max(axis=-1) > tolerance


class Run:
    """The running session's places: the canvas, the panes, and a screenshot for each step."""

    def __init__(self, s):
        self.s = s

    def shot(self, name):
        self.s.move(1800, 8)
        time.sleep(0.25 * SLOW)
        return self.s.screenshot(name)

    def look(self):
        """The screen with the pointer parked, kept nowhere: for polls."""
        self.s.move(1800, 8)
        time.sleep(0.2 * SLOW)
        return self.s.look()

    def canvas_focus(self):
        self.s.focus(self.s.main_window())


def first_start(r):
    """The window fills the screen; the tool pane stands at the canvas's top, the brush palette at its left
    edge and the colour puck on the canvas. The layer pane is closed at a first start (its stored visibility
    is off until a person opens it): the Window menu opens it."""
    s = r.s
    wait_until("the window to fill the screen", lambda: (lambda w: w and (w.rect.w, w.rect.h) == (1920, 1080))(
        s.main_window()), 20.0)
    r.pane = Pane(s)
    r.canvas = s.canvas_rect()
    assert r.canvas.w >= 1600 and r.canvas.h >= 900, f"the canvas is small: {r.canvas}"
    assert r.pane.rect.y <= r.canvas.y + 1, f"the tool pane is not at the canvas's top: {r.pane.rect}"
    r.palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
    assert r.palette.rect.x == s.main_window().rect.x, f"the palette is not at the left edge: {r.palette.rect}"
    picture = r.shot("01-first-start")
    c = r.canvas
    puck = picture.crop((c.x + 192, c.y, c.x + 288, c.y + 96))
    assert len(set(puck.getdata())) > 20, "no colour puck on the canvas"
    r.layers = open_layer_pane(s)
    r.shot("01-layer-pane-opened")


def brush_colour_strokes(r):
    s = r.s
    column, row = BRUSH_CELL
    tool_window(s, "Brush Palette")
    s.click(r.palette.rect.x + 1 + column * CELL + CELL // 2, r.palette.rect.y + GRID_TOP + row * CELL + CELL // 2)
    time.sleep(0.3 * SLOW)
    editor, at = open_editor(s)
    choose_tab(s, at, "HSV")
    for name, typed in (("H", HUE), ("S", SATURATION), ("V", VALUE)):
        type_into(s, at, FIELDS[name], str(typed))
    picture = r.shot("02-colour-typed")
    swatch = picture.getpixel((editor.x + 45, editor.y + 45))
    assert near(swatch, COLOUR, 3), f"the editor shows {swatch}, not {COLOUR}"
    s.click(*at(CLOSE))
    wait_until("the editor to close", lambda: s.window("Color Editor") is None)
    r.canvas_focus()
    for y in STROKE_ROWS:
        s.drag(s.line((STROKE_X[0], y), (STROKE_X[1], y), steps=30))
    r.shot("02-three-strokes")
    path = s.out("strokes.tif")
    s.save_as(path)
    run_tool("tiffinfo", path)
    image = read_image(path)
    dx, dy = r.canvas.x, r.canvas.y
    for y in STROKE_ROWS:
        band = image.crop((STROKE_X[0] - dx + 20, y - dy - 20, STROKE_X[1] - dx - 20, y - dy + 21))
        box = painted_box(band)
        assert box is not None, f"no stroke at row {y}"
        # Soft Pencil is about six pixels across: the stroke is a level band that wide, along the whole drag.
        height = box[3] - box[1]
        assert 3 <= height <= 14 and box[2] - box[0] >= band.width - 2, f"the stroke at row {y} is {box}"
        pixels = np.asarray(band).reshape(-1, 4)
        solid = pixels[pixels[:, 3] >= 128, :3]
        assert len(solid) > 200, f"only {len(solid)} well covered pixels at row {y}"
        off = [tuple(int(c) for c in p) for p in solid[off_colour(solid, COLOUR, 3)]]
        assert len(off) <= len(solid) // 50, f"{len(off)} of {len(solid)} pixels at row {y} are not {COLOUR}: {off[:5]}"
    r.image_first = image



# Points of the first layer's strokes and the second layer's band, on the screen: A under one of the band's
# strokes only, B where that stroke crosses the middle stroke.
A = (720, 365)
B = (720, 400)


def spot(picture, at, reach=2):
    x, y = at
    return mean(picture, (x - reach, y - reach, x + reach + 1, y + reach + 1))


def row_count(r, picture):
    """The layer pane's rows drawn: a row's band differs from the pane's empty space below the last row."""
    pane = r.layers
    empty = picture.crop((pane.x + 30, pane.y + pane.h - 95, pane.x + pane.w - 30, pane.y + pane.h - 90))
    count = 0
    for n in range(6):
        top = _row(pane, n)["top"]
        if top + 40 > pane.y + pane.h - 95:
            break
        band = picture.crop((pane.x + 30, top + 30, pane.x + pane.w - 30, top + 35))
        if list(band.getdata()) == list(empty.getdata()):
            break
        count += 1
    return count


def canvas_box(r):
    """The canvas's screen box left of the layer pane, right of the palette, below the tool pane with the
    options bar it may show under it and the colour puck, and above the lagoon."""
    c = r.canvas
    return (r.palette.rect.x + r.palette.rect.w + 10, r.pane.rect.y + 2 * r.pane.rect.h + 20,
            r.layers.x - 10, c.y + c.h - 220)


def same_canvas(r, a, b, tolerance=0.6):
    return not differs(a, b, canvas_box(r), tolerance)


def shows(r, wanted, timeout=10.0):
    """The screen once wanted(screen) holds, or the last look after the timeout: the program redraws in its
    own time, longer under load; the caller's check then says what is wrong."""
    deadline = time.monotonic() + timeout
    while True:
        picture = r.look()
        if wanted(picture) or time.monotonic() > deadline:
            return picture


def steady(r, timeout=10.0):
    """The screen once two looks in a row are the same: what the program shows after its last change."""
    looks = [r.look()]

    def same_as_before(picture):
        same = picture.size == looks[-1].size and picture.tobytes() == looks[-1].tobytes()
        looks.append(picture)
        return same

    shows(r, same_as_before, timeout)


def row_menu(r, row, dx, dy):
    """A press on a row's name opens the row's marking menu; the drag out and release choose the item in
    that direction."""
    s = r.s
    x, y = _row(r.layers, row)["name"]
    s.drag([(x, y), (x + dx // 3, y + dy // 3), (x + 2 * dx // 3, y + 2 * dy // 3), (x + dx, y + dy)], step=0.08,
           hold=0.3)
    time.sleep(0.4 * SLOW)


def layer_steps(r):
    """Each step of the layer pane, with the picture of the state it leaves (for the undo walk)."""
    s = r.s
    footer = _footer(r.layers)
    states = [("three strokes", r.look())]
    s.click(*footer["add"])
    time.sleep(0.4 * SLOW)
    picture = r.shot("03-layer-added")
    assert row_count(r, picture) == 3, f"{row_count(r, picture)} rows after Add Layer"
    assert same_canvas(r, picture, states[0][1]), "the empty layer changed the picture"
    states.append(("added", picture))

    r.canvas_focus()
    for x in range(BAND_X[0], BAND_X[1] + 1, 20):
        s.drag(s.line((x, BAND_Y[0]), (x, BAND_Y[1]), steps=20))
    # The row's picture follows the paint once the canvas rests (the cached-image timer, about two seconds).
    row = (r.layers.x, _row(r.layers, 0)["top"], r.layers.x + r.layers.w, _row(r.layers, 0)["top"] + 60)
    wait_until("the new layer's row to show the paint", lambda: differs(r.look(), states[-1][1], row, 0.2), 10.0, 0.3)
    picture = r.shot("03-band-painted")
    assert luminance(spot(picture, A)) < 200, f"no paint under the band: {spot(picture, A)}"
    states.append(("painted", picture))

    s.drag(s.line(footer["opacity"], (footer["opacity"][0], footer["opacity"][1] + 60), 15), hold=0.2)
    time.sleep(0.4 * SLOW)
    picture = r.shot("03-opacity-lowered")
    assert luminance(spot(picture, A)) > luminance(spot(states[-1][1], A)) + 3, \
        f"the band is no lighter: {spot(states[-1][1], A)} -> {spot(picture, A)}"
    states.append(("faded", picture))

    known = [(w.title, w.rect) for w in s.windows()]
    s.click(*footer["blend"])
    time.sleep(0.6 * SLOW)
    popup = _popup(s, known)
    s.click(popup.x + 40, popup.y + 104)  # Multiply
    time.sleep(0.5 * SLOW)
    picture = r.shot("03-multiply")
    assert luminance(spot(picture, B)) < luminance(spot(states[-1][1], B)) - 3, \
        f"Multiply did not darken the crossing: {spot(states[-1][1], B)} -> {spot(picture, B)}"
    states.append(("multiply", picture))

    s.click(*_row(r.layers, 0)["eye"])
    time.sleep(0.4 * SLOW)
    picture = r.shot("03-hidden")
    assert near(spot(picture, A), (255, 255, 255), 4), f"the hidden band still shows: {spot(picture, A)}"
    states.append(("hidden", picture))
    s.click(*_row(r.layers, 0)["eye"])
    time.sleep(0.4 * SLOW)
    picture = r.shot("03-shown")
    assert same_canvas(r, picture, states[-2][1]), "shown again, the picture is not the one before"
    states.append(("shown", picture))

    target = _row(r.layers, 1)
    s.drag(s.line(_row(r.layers, 0)["mover"], (r.layers.x + 90, target["top"] + 30), 12)
           + s.line((r.layers.x + 90, target["top"] + 30), (r.layers.x + 90, target["top"] + 56), 6), hold=0.2)
    time.sleep(0.6 * SLOW)
    picture = r.shot("03-dragged-below")
    assert luminance(spot(picture, B)) > luminance(spot(states[-1][1], B)) + 3, \
        f"the crossing did not change with the order: {spot(states[-1][1], B)} -> {spot(picture, B)}"
    assert row_count(r, picture) == 3
    states.append(("below", picture))

    # The first layer, on top now, merges down through its row's marking menu (south).
    s.click(r.layers.x + 15, _row(r.layers, 0)["top"] + 33)
    time.sleep(0.3 * SLOW)
    row_menu(r, 0, 0, 70)
    picture = r.shot("03-merged")
    assert row_count(r, picture) == 2, f"{row_count(r, picture)} rows after Merge Down"
    assert same_canvas(r, picture, states[-1][1], 1.0), "the merge changed the picture"
    states.append(("merged", picture))
    return states


def undo_redo(r, states):
    """The Edit menu's keys: back through every state to the three strokes, and forward again."""
    s = r.s
    undo = s.menu_item("Edit", "Undo").shortcut
    redo = s.menu_item("Edit", "Redo").shortcut
    keys = {"Ctrl+Z": "ctrl+z", "Ctrl+Y": "ctrl+y", "Ctrl+Shift+Z": "ctrl+shift+z"}
    assert undo in keys and redo in keys, f"the Edit menu binds Undo to {undo!r} and Redo to {redo!r}"
    # The band's strokes are undone one by one.
    strokes = len(range(BAND_X[0], BAND_X[1] + 1, 20))
    back = {"painted": strokes}
    r.canvas_focus()
    for index in range(len(states) - 1, 0, -1):
        for _ in range(back.get(states[index][0], 1)):
            s.key(keys[undo])
        want = states[index - 1]
        picture = shows(r, lambda p: same_canvas(r, p, want[1]))
        assert same_canvas(r, picture, want[1]), f"Undo of {states[index][0]} does not give {want[0]} back"
    r.shot("04-all-undone")
    for index in range(1, len(states)):
        for _ in range(back.get(states[index][0], 1)):
            s.key(keys[redo])
        picture = shows(r, lambda p: same_canvas(r, p, states[index][1]))
        assert same_canvas(r, picture, states[index][1]), f"Redo does not give {states[index][0]} back"
    r.shot("04-all-redone")


def flick(r, start, button, dx, dy, name):
    """A press that opens a marking menu, a rest for the menu to show, and a release in the direction; the
    screenshot name is the open menu's."""
    s = r.s
    x, y = start
    s.move(x, y)
    time.sleep(0.1)
    s.xdotool("mousedown", button)
    wait_until("the marking menu", lambda: s.window("Marking Menu"), 10.0)
    time.sleep(0.4 * SLOW)
    s.move(x + dx // 2, y + dy // 2)
    time.sleep(0.05)
    s.move(x + dx, y + dy)
    time.sleep(0.3 * SLOW)
    picture = s.screenshot(name)
    s.xdotool("mouseup", button)
    wait_until("the marking menu to close", lambda: s.window("Marking Menu") is None, 10.0)
    time.sleep(0.3 * SLOW)
    return picture


def ink_points(before, after, box, threshold=40):
    """The screen points inside box that the last stroke darkened."""
    from PIL import ImageChops

    diff = ImageChops.difference(before.crop(box), after.crop(box)).convert("L")
    px = diff.load()
    return [(x + box[0], y + box[1]) for y in range(diff.height) for x in range(diff.width) if px[x, y] > threshold]


def straightness(points):
    """The largest distance of the points from their least-squares line."""
    n = len(points)
    mx = sum(p[0] for p in points) / n
    my = sum(p[1] for p in points) / n
    sxx = sum((p[0] - mx) ** 2 for p in points)
    syy = sum((p[1] - my) ** 2 for p in points)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in points)
    import math

    angle = 0.5 * math.atan2(2 * sxy, sxx - syy)
    nx, ny = -math.sin(angle), math.cos(angle)
    return max(abs((p[0] - mx) * nx + (p[1] - my) * ny) for p in points)


def tools_and_guides(r):
    """A marking menu on the canvas shows the ruler, whose snap straightens a wavy stroke; the lagoon's Edit
    menu picks the rectangle selection."""
    s = r.s
    r.canvas_focus()
    before = r.look()
    flick(r, (1100, 640), 3, 70, 0, "04-canvas-marking-menu")  # east: Ruler
    shows(r, lambda p: differs(before, p, canvas_box(r), 0.05))
    ruler = r.shot("04-ruler-from-the-marking-menu")
    assert differs(before, ruler, canvas_box(r), 0.05), "the marking menu showed no ruler"
    # A wavy drag across the canvas lays its paint along the ruler's line.
    wave = [(700 + 12 * i, 640 + (40 if i % 2 else -40)) for i in range(40)]
    s.drag(wave, step=0.02)
    # The stroke reaches the screen in the program's own time: under load a steady screen once showed only
    # its last stretch, so its ink is awaited while the program works (only idle time counts), then read
    # once the screen stops changing (the ruler was once seen without its body just after).
    box = (650, 520, 1250, 760)
    try:
        s.wait_answer("the stroke along the ruler", lambda: len(ink_points(ruler, r.look(), box)) > 200)
    except E2EError:
        pass  # the check below says what the screen shows
    steady(r)
    after = r.shot("05-stroke-on-the-ruler")
    points = ink_points(ruler, after, box)
    assert len(points) > 200, f"the stroke left only {len(points)} pixels"
    assert straightness(points) < 10, f"the stroke is not straight along the ruler: {straightness(points):.1f}"
    s.key("r")
    time.sleep(0.4 * SLOW)

    lagoon = (r.canvas.x + 162, r.canvas.y + r.canvas.h - 1 - 58)
    flick(r, lagoon, 1, 0, -70, "04-lagoon-marking-menu")  # north: Rectangle
    r.shot("04-lagoon-rectangle")
    assert r.pane.shows_selected(2), "the lagoon did not make the rectangle selection current"


# The selection: a marquee around the left ends of the three strokes, its outline moved down and right by
# the drag.
MARQUEE = ((540, 300), (640, 500))
MOVE = (420, 330)


def selection_fill_text(r):
    """A marquee around the strokes' left ends, dragged from inside: the outline moves and the paint stays; the
    flood fill fills the moved selection; a text layer is typed, then edited from its row's marking menu."""
    s = r.s
    r.canvas_focus()
    s.drag(s.line(*MARQUEE, steps=20))
    time.sleep(0.4 * SLOW)
    marquee = r.shot("05-marquee")
    assert not near(marquee.getpixel((400, 700)), (255, 255, 255), 2), "the marquee tints nothing outside it"
    (x0, y0), (x1, y1) = MARQUEE
    inside = ((x0 + x1) // 2, (y0 + y1) // 2)
    s.drag(s.line(inside, (inside[0] + MOVE[0], inside[1] + MOVE[1]), steps=25), step=0.03, hold=0.2)
    time.sleep(0.3 * SLOW)
    s.key("Return")
    time.sleep(0.5 * SLOW)
    steady(r)  # the commit redraws the tint and the paint in turns on a loaded machine
    moved = r.shot("05-selection-moved")
    # The outline went with the drag: the tint now lies over the old place and leaves the new one clear.
    old = (x0 + 20, y0 + 20)
    new = (old[0] + MOVE[0], old[1] + MOVE[1])
    assert not near(moved.getpixel(old), marquee.getpixel(old), 2) and near(moved.getpixel(new), (255, 255, 255), 2), \
        f"the selection did not move: {marquee.getpixel(old)} -> {moved.getpixel(old)}, {moved.getpixel(new)}"
    # The darkest spot of the middle stroke inside the old outline: its start tapers over its first samples,
    # which cover more of the row when the program coalesces a busy drag's motion.
    paint = min((spot(moved, (x, STROKE_ROWS[1]), 1) for x in range(x0 + 10, x1 - 10, 2)), key=luminance)
    paper = spot(moved, (x0 + 40, STROKE_ROWS[1] + 30))
    assert luminance(paint) < luminance(paper) - 30, f"moving the outline took the paint along: {paint}, {paper}"

    # The flood fill, from the tool pane, inside the moved selection: it fills the selection and no further.
    centre = ((x0 + x1) // 2 + MOVE[0], (y0 + y1) // 2 + MOVE[1] + 30)
    outside = (x1 + MOVE[0] + 30, centre[1])
    r.pane.click(23)
    s.click(*centre)
    time.sleep(0.6 * SLOW)
    filled = r.shot("05-filled")
    assert near(spot(filled, centre), COLOUR, 12), f"the fill did not paint: {spot(filled, centre)}"
    assert near(spot(filled, outside), spot(moved, outside), 3), "the fill reached outside the selection"
    r.pane.click(23)
    r.pane.click(26)

    # A text layer: the tool pane's Add Text Layer opens the editor; its row's menu opens it again.
    blank = r.look()
    r.pane.click(5)
    editor = s.wait_window("Edit Text Layer", 15.0)
    s.focus(editor)
    s.type("Quill")
    time.sleep(0.3 * SLOW)
    r.shot("05-text-typed")
    s.answer("Edit Text Layer", "OK")
    s.wait_no_window("Edit Text Layer", 15.0)
    typed = r.shot("05-text-layer")
    assert row_count(r, typed) == 3, f"{row_count(r, typed)} rows with the text layer"
    # The new text stands in the middle of the view, above the filled rectangle.
    text_box = (600, 440, 1300, 620)
    first = ink_points(blank, typed, text_box)
    assert len(first) > 50, "the text layer shows no text"
    row_menu(r, 0, 50, 50)
    editor = s.wait_window("Edit Text Layer", 15.0)
    s.focus(editor)
    s.key("ctrl+End")
    s.type("stead")
    s.answer("Edit Text Layer", "OK")
    s.wait_no_window("Edit Text Layer", 15.0)
    edited = r.shot("05-text-edited")
    second = ink_points(blank, edited, text_box)
    width = lambda points: max(p[0] for p in points) - min(p[0] for p in points)
    assert width(second) > width(first) * 1.4, f"the edited text is no longer: {width(first)} -> {width(second)}"



def screen_matches(r, picture, composite, what):
    """The saved composite over white paper against the canvas on the screen, over the canvas's free part."""
    from PIL import Image

    paper = Image.alpha_composite(Image.new("RGBA", composite.size, (255, 255, 255, 255)), composite).convert("RGB")
    box = canvas_box(r)
    dx, dy = r.canvas.x, r.canvas.y
    saved = paper.crop((box[0] - dx, box[1] - dy, box[2] - dx, box[3] - dy))
    seen = picture.crop(box)
    off = int(off_colour(saved, seen, 8).sum())
    assert off <= saved.width * saved.height // 500, f"{what}: {off} pixels differ from the screen"


def tiff_layers(path):
    import tifffile

    with tifffile.TiffFile(path) as tif:
        page = tif.pages[0]
        return page.shape, len(page.subifds or ())


def save_and_reopen(r):
    """Save As a layered TIFF and a PSD through the file dialog; both read by outside tools and opened again
    show what the screen showed."""
    from psd_tools import PSDImage
    from image_dialogs import _open

    s = r.s
    screen = r.shot("06-before-saving")
    tif, psd = s.out("session.tif"), s.out("session.psd")
    s.save_as(tif)
    info = run_tool("tiffinfo", tif)
    assert "Image Width" in info, info
    shape, layers = tiff_layers(tif)
    assert layers >= 2, f"the TIFF holds {layers} layers"
    screen_matches(r, screen, read_image(tif), "the TIFF's composite")
    s.save_as(psd)
    document = PSDImage.open(psd)
    assert len(list(document.descendants())) >= 2, [layer.name for layer in document.descendants()]
    screen_matches(r, screen, document.composite().convert("RGBA"), "the PSD's composite by psd-tools")
    screen_matches(r, screen, read_image(psd), "the PSD's merged image")
    for path in (tif, psd):
        _open(s, path)
        time.sleep(0.5 * SLOW)
        opened = r.shot(f"06-reopened-{os.path.splitext(path)[1][1:]}")
        assert same_canvas(r, opened, screen, 1.0), f"{os.path.basename(path)} opened again does not look the same"


def test_whole_session():
    with Session(case="session") as s:
        # The folder shows this run's steps only.
        for name in os.listdir(s.artifacts):
            if name.endswith(".png"):
                os.remove(os.path.join(s.artifacts, name))
        s.start()
        r = Run(s)
        first_start(r)
        brush_colour_strokes(r)
        states = layer_steps(r)
        undo_redo(r, states)
        tools_and_guides(r)
        selection_fill_text(r)
        save_and_reopen(r)
        session_later.run(s, r.shot)
