"""The brush pad in the running program: with B held a drag to the right makes the brush larger, with O held
a drag to the left makes it lighter, with "/" held a drag turns its slant, and "[" steps its size down. The
strokes painted after each change show it in the saved TIFF (read with Pillow, checked with tiffinfo),
and the brush library the program writes keeps the changed brush: its user copy, read with Python's
sqlite3 after the program quit, differs from the factory brush beside the program. Another key pressed
while B is held ends the pad's hold: a drag then paints with the brush as it was; so does B let go while the
save dialog is up. So does 1, a held view mode, let go while the save dialog is up: a drag after the dialog
paints, and opens no marking menu."""
import contextlib
import glob
import os
import re
import sqlite3
import time

from quillstead_e2e import EXECUTABLE, SLOW, Session, saved_picture as save, start_with_brush, stroke_band

# A broad flat brush: its strokes are wide enough to measure.
BRUSH = "Flat Brush"
COMMAND = 20100
COLUMNS = ("maximumRadius", "maximumStrokeOpacity", "angle")


def saved_row(s):
    """The brush's row in the user library as the program last saved it, or None."""
    try:
        libraries = glob.glob(os.path.join(s.data_folder, "UserBrushes_v*.sqlite3"))
        return library_row(libraries[0], COLUMNS) if len(libraries) == 1 else None
    except sqlite3.Error:
        return None


def held_drag(s, key, start, end):
    """Drags from start to end with the key held, as a person holds it before pressing and lets go after."""
    before = saved_row(s)
    s.move(*start)
    s.key_down(key)
    time.sleep(0.3 * SLOW)  # the key held a moment before the press, as a person holds it
    s.drag(s.line(start, end, steps=40), step=0.02)
    s.key_up(key)
    # The gesture's change reaches the brush in the program's turn after the release, and the library
    # saves it a moment later; the next stroke starts once that save is done and the program is quiet
    # (a save during the stroke makes it arrive in a few coalesced samples).
    s.wait_answer("the brush library to save the gesture's change", lambda: saved_row(s) not in (None, before))
    s.settle(5 * SLOW)


def library_row(path, columns):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        return db.execute(f"SELECT {', '.join(columns)} FROM Brush WHERE id = ?", (BRUSH,)).fetchone()


def test_the_brush_pad_keys_change_size_opacity_and_slant_and_the_library_keeps_the_brush():
    columns = COLUMNS
    factory = library_row(os.path.join(os.path.dirname(EXECUTABLE), "Presets", "brushes_noCopic.sqlite3"), columns)
    assert factory is not None, "no factory round brush"
    factory_radii = library_row(os.path.join(os.path.dirname(EXECUTABLE), "Presets", "brushes_noCopic.sqlite3"),
                                ("minimumRadius", "maximumRadius"))
    with Session() as s:
        start_with_brush(s, COMMAND, BRUSH)
        s.start()
        canvas = s.canvas_rect()
        left, right = canvas.x + canvas.w // 6, canvas.x + canvas.w // 2
        rows = [canvas.y + canvas.h * k // 8 for k in (2, 4, 6)]
        middle = (left + right) // 2
        s.drag(s.line((left, rows[0]), (right, rows[0]), steps=30))

        # B held, a drag to the right: a larger brush paints the second stroke.
        cx, cy = canvas.x + canvas.w * 3 // 4, canvas.y + canvas.h // 2
        held_drag(s, "b", (cx - 150, cy), (cx + 150, cy))
        s.drag(s.line((left, rows[1]), (right, rows[1]), steps=30))
        s.screenshot("larger")

        # O held, a drag to the left: the third stroke is lighter.
        held_drag(s, "o", (cx + 150, cy), (cx - 150, cy))
        s.drag(s.line((left, rows[2]), (right, rows[2]), steps=30))
        s.screenshot("lighter")

        # "/" held, a drag to the right turns the slant; "[" steps the size down once.
        held_drag(s, "slash", (cx - 100, cy), (cx + 100, cy))
        s.move(cx, cy)
        s.key("bracketleft")
        s.screenshot("after the pad")

        image, box = save(s, "pad strokes.tif")
        assert box is not None, "nothing painted"
        dx, dy = canvas.x, canvas.y
        bands = [stroke_band(image, middle - dx, row - dy, 60, 235) for row in rows]
        (thin, dark1), (thick, dark2), (light_thick, dark3) = bands
        assert thin > 10, f"the first stroke is missing: {bands}"
        assert thick > thin * 1.25, f"B did not make the brush larger: {bands}"
        # A stroke's width moves between the brush's minimum and maximum radius with the pressure the
        # program makes of the mouse's pace, which a loaded machine changes: once the stroke after B came
        # out at the minimum all along. O changing the size would take it well outside that range.
        spread = factory_radii[1] / factory_radii[0]
        assert max(light_thick, thick) <= min(light_thick, thick) * spread + 4, f"O changed the size: {bands}"
        assert dark3 > dark2 + 25, f"O did not make the brush lighter: {bands}"

        s.menu("File", "Exit")
        assert s.wait_exit() == 0

        libraries = glob.glob(os.path.join(s.data_folder, "UserBrushes_v*.sqlite3"))
        assert len(libraries) == 1, libraries
        saved = library_row(libraries[0], columns)
        assert saved is not None, "the changed brush is not in the user library"
        radius, opacity, angle = saved
        assert radius > factory[0] * 1.25, f"size {radius} against the factory's {factory[0]}"
        assert opacity < factory[1] - 0.1, f"opacity {opacity} against the factory's {factory[1]}"
        assert angle > factory[2] + 5, f"slant {angle} against the factory's {factory[2]}"


def paint_first_stroke(s):
    """Starts the program with the brush and paints a stroke; gives the canvas, the stroke's ends and the
    rows of it and of the stroke to compare with it."""
    start_with_brush(s, COMMAND, BRUSH)
    s.start()
    canvas = s.canvas_rect()
    left, right = canvas.x + canvas.w // 6, canvas.x + canvas.w // 2
    rows = [canvas.y + canvas.h * k // 8 for k in (3, 5)]
    s.drag(s.line((left, rows[0]), (right, rows[0]), steps=30))
    return canvas, left, right, rows


@contextlib.contextmanager
def held(s, key, at):
    """The key held down at the place, a moment before and all through the block, as a person holds it."""
    s.move(*at)
    s.key_down(key)
    try:
        time.sleep(0.3 * SLOW)
        yield
    finally:
        s.key_up(key)


def assert_same_brush(s, canvas, left, right, rows, shot, picture, after):
    """The second stroke, painted after what is named, is as wide as the first."""
    s.settle(2 * SLOW)
    s.screenshot(shot)
    image, box = save(s, picture)
    assert box is not None, "nothing painted"
    middle = (left + right) // 2
    (first, _), (second, _) = [stroke_band(image, middle - canvas.x, row - canvas.y, 60, 235) for row in rows]
    assert first > 10, f"the first stroke is missing: {first} rows"
    assert abs(second - first) <= 3, f"the drag after {after} did not paint with the same brush: {first} -> {second}"


def test_a_key_pressed_while_b_is_held_ends_the_pads_key_drag():
    with Session() as s:
        canvas, left, right, rows = paint_first_stroke(s)

        # B held, X pressed and let go: the press only ends the hold, and the drag with B still down paints.
        with held(s, "b", (left, rows[1])):
            s.key("x")
            s.settle(2 * SLOW)
            s.drag(s.line((left, rows[1]), (right, rows[1]), steps=30))
        assert_same_brush(s, canvas, left, right, rows, "after the drag", "after the hold.tif", "the hold")


def let_go_while_the_save_dialog_is_up(s, key, left, right, row):
    """The key held over the canvas, Save As opened with the mouse, the key let go into the dialog, Escape;
    then the pointer across the canvas and a level drag there."""
    with held(s, key, (left, row)):
        s.menu("File", "Save As...")
        dialog = s.wait_window(re.compile(r"Save.*"))
        s.focus(dialog)
        s.wait_keyboard(dialog)
    s.settle(2 * SLOW)
    s.key("Escape")
    s.wait_no_window(dialog.title)
    s.settle(2 * SLOW)
    s.move(right, row)
    s.move(left, row)
    s.drag(s.line((left, row), (right, row), steps=30))


def test_b_let_go_while_the_save_dialog_is_up_ends_the_pads_key_drag():
    with Session() as s:
        canvas, left, right, rows = paint_first_stroke(s)
        let_go_while_the_save_dialog_is_up(s, "b", left, right, rows[1])
        assert_same_brush(s, canvas, left, right, rows, "after the dialog", "after the dialog.tif", "the dialog")


def test_c_1_let_go_while_the_save_dialog_is_up_ends_the_held_view_mode():
    with Session() as s:
        canvas, left, right, rows = paint_first_stroke(s)
        # A view mode left on makes the press of the drag open a marking menu, and nothing is painted. (The key
        # is a digit: a held letter repeats into the open File menu, where it may be an item's mnemonic.)
        let_go_while_the_save_dialog_is_up(s, "1", left, right, rows[1])
        assert_same_brush(s, canvas, left, right, rows, "after the view mode", "after the view mode.tif",
                          "the dialog")
