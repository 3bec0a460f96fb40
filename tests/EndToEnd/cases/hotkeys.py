"""Hotkeys pressed on the canvas as a person presses them: tool keys change what a drag does (X symmetry,
M selection with Delete clearing it), Ctrl+Z and Ctrl+Y walk strokes back and forth, held keys (the space
bar, V, I, Alt alone) make their tool temporary and hand the brush back on release, and a customised
hotkeys file in the data folder moves Undo to Q at the start. The saved documents are read with Pillow
and tiffinfo."""
import os
import time

from quillstead_e2e import E2EError, SLOW, Session, saved_picture as save, wait_until


def dark_box(shot, rect):
    """The box of the ink (the factory pencil draws grey) inside rect, in screen coordinates, or None; the
    white paper and the flat grey 128 around it are no ink."""
    crop = shot.crop((rect.x, rect.y, rect.x + rect.w, rect.y + rect.h)).convert("L")
    box = crop.point(lambda v: 255 if v < 200 and abs(v - 128) > 3 else 0).getbbox()
    return None if box is None else (box[0] + rect.x, box[1] + rect.y, box[2] + rect.x, box[3] + rect.y)


# Below this grey a saved pixel holds the pencil's ink. The pencil's darkness follows the pace at which the
# program took in the drag: on a loaded machine a whole stroke came out lighter than grey 200, so the cases
# look for ink, not for dark ink.
INK = 240


def mirrored_share(image):
    """The share of the inked pixels of the lower half whose mirror image across the middle row is inked too."""
    import numpy as np
    from PIL import Image, ImageFilter, ImageOps

    plain = Image.new("RGBA", image.size, (255, 255, 255, 255))
    dark = Image.alpha_composite(plain, image).convert("L").point(lambda v: 255 if v < INK else 0)
    mirror = ImageOps.flip(dark).filter(ImageFilter.MaxFilter(7))
    h = image.size[1]
    lower = np.asarray(dark)[h // 2 + 4:] != 0
    if not lower.any():
        return 0.0
    return int((np.asarray(mirror)[h // 2 + 4:][lower] != 0).sum()) / int(lower.sum())


def _grey_over_white(image):
    """The saved image over white paper in grey levels, made once per image: a case asks many columns."""
    import numpy as np
    from PIL import Image

    grey = getattr(image, "_grey_over_white", None)
    if grey is None:
        plain = Image.new("RGBA", image.size, (255, 255, 255, 255))
        grey = image._grey_over_white = np.asarray(Image.alpha_composite(plain, image).convert("L"))
    return grey


def inked_rows(image, x, rows):
    """The rows among those given where the column x (or a neighbour) of the saved image holds ink."""
    grey = _grey_over_white(image)
    return [y for y in rows if (grey[y, [x - 1, x, x + 1]] < INK).any()]


def test_tool_keys_undo_redo_and_the_held_space_bar_drive_the_canvas():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 8, canvas.y + canvas.h // 4
        s.drag(s.line((x0, y0), (x0 + 120, y0 + 60), steps=20))

        # X: the symmetry across the middle row; a stroke below it is painted above it too.
        s.key("x")
        s.drag(s.line((x0, y0 + 200), (x0 + 120, y0 + 260), steps=20))
        s.screenshot("symmetry stroke")
        image, box = save(s, "mirrored.tif")
        assert box is not None, "nothing painted"
        share = mirrored_share(image)
        assert share > 0.9, f"the lower stroke has no mirror image above the middle ({share:.2f}), paint at {box}"
        s.key("x")  # and off again

        # Ctrl+Z twice takes both strokes back; Ctrl+Y brings the first one again.
        s.key("ctrl+z", "ctrl+z")
        image, box = save(s, "undone.tif")
        assert box is None, f"undo left paint at {box}"
        s.key("ctrl+y")
        image, box = save(s, "redone.tif")
        assert box is not None and box[3] < image.height // 2, f"redo did not bring the first stroke back: {box}"

        # The space bar held: the drag navigates the view (the stroke moves on the screen) and paints
        # nothing; once the key is up the brush paints again.
        redone = box
        before = dark_box(s.without_widgets(s.screenshot("before pan")), canvas)
        assert before is not None, "the stroke is not on the screen"
        mx, my = canvas.x + canvas.w * 3 // 5, canvas.y + canvas.h * 3 // 5
        s.move(mx, my)
        s.key_down("space")
        time.sleep(0.3)  # the key held a moment before the drag, as a person holds it
        s.drag(s.line((mx, my), (mx + 150, my + 90), steps=20))
        s.key_up("space")
        after = dark_box(s.without_widgets(s.awaited(
            "after pan", "the view to move",
            lambda shot: dark_box(s.without_widgets(shot), canvas) not in (None, before))), canvas)
        assert after is not None and after != before, f"the view did not move: {before} -> {after}"
        image, box = save(s, "panned.tif")
        assert box == redone, f"the held space bar's drag painted: {redone} -> {box}"
        s.drag(s.line((canvas.x + 40, my + 100), (canvas.x + 140, my + 100), steps=20))
        s.screenshot("brush after pan")
        image, box = save(s, "after pan.tif")
        # The first stroke and the new one: the paint now reaches below the first stroke's rows.
        assert box is not None and box[3] - box[1] > 120, f"the brush did not come back after the pan: {box}"


def test_a_held_layer_move_key_and_the_selection_keys_with_clear():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0), steps=25))
        image, full = save(s, "stroke.tif")
        assert full is not None, "nothing painted"

        # V held: the layer transform is the tool while the key is down, so the drag paints nothing;
        # after it the brush paints again.
        cx, cy = canvas.x + canvas.w // 2, canvas.y + canvas.h // 2
        s.move(cx, cy)
        s.key_down("v")
        time.sleep(0.3)  # the key held a moment before the drag
        s.drag(s.line((cx, cy), (cx, cy + 60), steps=15), step=0.04, hold=0.3)
        s.screenshot("dragged with v down")
        s.key_up("v")
        s.settle(2 * SLOW)
        s.key("Return")
        image, box = save(s, "moved.tif")
        dx, dy = canvas.x, canvas.y
        assert not inked_rows(image, cx - dx, range(cy - dy + 5, cy - dy + 56)), "the drag with V held painted"
        s.drag(s.line((x0, y0 + 200), (x0 + 100, y0 + 200), steps=15))
        image, box = save(s, "painted after move.tif")
        assert inked_rows(image, x0 + 50 - dx, range(y0 - dy + 190, y0 - dy + 211)), \
            "the brush did not come back after V"

        # M: the rectangle selection; Delete clears what it holds, here the first stroke's left half.
        s.key("m")
        s.drag(s.line((x0 - 30, y0 - 40), (x0 + 100, y0 + 40), steps=15))
        s.key("Delete")
        s.screenshot("cleared")
        image, box = save(s, "cleared.tif")
        band = range(y0 - dy - 10, y0 - dy + 11)
        assert all(not inked_rows(image, x - dx, band) for x in range(x0 + 10, x0 + 90, 10)), \
            "paint is left inside the cleared selection"
        assert inked_rows(image, x0 + 150 - dx, band), "the clear reached beyond the selection"


def test_a_drag_with_v_held_past_the_key_repeat_moves_the_layer_by_the_drag():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 30), steps=25))
        image, before = save(s, "before move.tif")
        assert before is not None, "nothing painted"

        # The pointer rests away from the middle of the view, where the puck's move zone reaches it; V
        # is held long enough for the keyboard to repeat it before and during the drag.
        mx, my = canvas.x + canvas.w * 3 // 4, canvas.y + canvas.h * 3 // 4
        s.move(mx, my)
        time.sleep(0.3)  # the pointer at rest before the key
        s.key_down("v")
        time.sleep(1.0)  # held past the keyboard's repeat delay
        s.drag(s.line((mx, my), (mx + 120, my + 80), steps=30), step=0.04, hold=0.3)
        s.screenshot("moved with v held")
        s.key_up("v")
        s.settle(2 * SLOW)
        image, after = save(s, "after move.tif")
        assert after is not None, "the stroke is gone"
        moved = (after[0] - before[0], after[1] - before[1], after[2] - before[2], after[3] - before[3])
        assert all(abs(d - e) <= 2 for d, e in zip(moved, (120, 80, 120, 80))), \
            f"the layer moved by {moved} for a drag of (120, 80): {before} -> {after}"


def test_the_colour_picker_held_by_i_and_by_alt_alone():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 5, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 300, y0), steps=30))

        # I held, then Alt held alone past its 20 ms: the colour picker is the tool, so a drag from the
        # paper paints nothing; once the keys are up the brush paints again. Each is held past the
        # keyboard's repeat delay, so repeated presses reach the picker while it runs.
        for key, x in (("i", x0 + 100), ("alt", x0 + 260)):
            s.move(x, y0 + 120)
            s.key_down(key)
            time.sleep(0.8)  # held past the keyboard's repeat delay
            # From the paper up onto the first stroke: the picked colour is its ink, which the brush
            # paints with afterwards.
            s.drag(s.line((x, y0 + 120), (x, y0), steps=15))
            s.key_up(key)
            s.settle(2 * SLOW)
        s.drag(s.line((x0 + 150, y0 + 120), (x0 + 210, y0 + 120), steps=15))
        s.screenshot("picked colours")
        image, box = save(s, "picked.tif")

        dx, dy = canvas.x, canvas.y
        row = y0 - dy
        assert inked_rows(image, x0 + 180 - dx, range(row + 110, row + 131)), "no brush after the held keys"
        for x in (x0 + 100, x0 + 260):
            assert not inked_rows(image, x - dx, range(row + 110, row + 131)), \
                f"the drag with the key held at {x} painted"


def test_a_customised_hotkeys_file_moves_undo_to_q_at_the_start():
    with Session() as s:
        os.makedirs(s.data_folder, exist_ok=True)
        with open(os.path.join(s.data_folder, "customizedHotkeys.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    '<hotkeys version="1.0">\n  <command cmdId="532" key="81"/>\n</hotkeys>\n')
        s.start()
        undo = s.menu_item("Edit", "Undo")
        assert undo.shortcut == "Q", f"the Edit menu shows {undo.name!r}"
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 80), steps=20))
        s.key("q")
        s.screenshot("undone by q")
        image, box = save(s, "undone.tif")
        assert box is None, f"Q did not undo the stroke: {box}"


def test_a_quick_transform_move_takes_the_selection_along():
    with Session() as s:
        # Quick Transform has no key of its own by default: the hotkeys file gives it Q.
        os.makedirs(s.data_folder, exist_ok=True)
        with open(os.path.join(s.data_folder, "customizedHotkeys.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    '<hotkeys version="1.0">\n  <command cmdId="749" key="81"/>\n</hotkeys>\n')
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 300, y0), steps=30))
        painted, stroke = save(s, "stroke.tif")
        assert stroke is not None, "nothing painted"

        # Q, then a lasso around the stroke's left half: the selected pixels are lifted for the move.
        s.key("q")
        loop = [(x0 - 30, y0 - 40), (x0 + 120, y0 - 40), (x0 + 120, y0 + 40), (x0 - 30, y0 + 40), (x0 - 30, y0 - 40)]
        points = []
        for a, b in zip(loop, loop[1:]):
            points += s.line(a, b, steps=10)
        s.drag(points)
        s.settle(2 * SLOW)
        # A drag well away from the middle of the view, on the puck's move zone, then Return commits.
        mx, my = canvas.x + canvas.w * 3 // 4, canvas.y + canvas.h * 3 // 4
        s.move(mx - 20, my - 20)
        time.sleep(0.2)  # the pointer comes into the move zone as a person's does
        s.move(mx, my)
        time.sleep(0.2)  # and rests there
        s.drag(s.line((mx, my), (mx + 100, my + 150), steps=25), step=0.03, hold=0.2)
        s.key("Return")
        image, moved = save(s, "moved.tif")
        # The stroke's columns inside the lasso whose ink left its place, in the saved picture's pixels, went
        # to a place 150 rows lower. They are read, not assumed: the program takes in the newest of the
        # drag's samples at each tick, so on a loaded machine the lasso cuts its corners short, and how far
        # the pencil's start taper runs follows the pace of the drag too.
        dx, dy = canvas.x, canvas.y
        old_rows, new_rows = range(y0 - dy - 6, y0 - dy + 7), range(y0 - dy + 144, y0 - dy + 157)
        inked = [x for x in range(x0 - dx, x0 + 120 - dx) if inked_rows(painted, x, old_rows)]
        lifted = [x for x in inked if not inked_rows(image, x, old_rows)]
        columns = [x + 100 for x in lifted]
        assert len(lifted) > 20 and all(inked_rows(image, x, new_rows) for x in columns), \
            f"the lifted half did not move by the drag: {stroke} -> {moved}"
        # On the screen the selection's tint follows it too: beside the middle lifted column the place the
        # pixels left is tinted like the rest of the unselected canvas, the place they went is clear. The
        # commit redraws the tint later than the key's handling on a loaded machine, so the screen is
        # watched for it.
        middle = lifted[len(lifted) // 2] + dx
        old_place = [(middle, y0 - 6), (middle, y0 + 6)]
        new_place = [(middle + 100, y0 + 144), (middle + 100, y0 + 156)]
        seen = []

        def tint_followed():
            shot = s.look()
            seen[:] = [[shot.getpixel(p) for p in old_place], [shot.getpixel(p) for p in new_place]]
            return all(c != (255, 255, 255) for c in seen[0]) and all(c == (255, 255, 255) for c in seen[1])
        try:
            wait_until("the tint to follow the moved selection", tint_followed, 10)
        except E2EError:
            raise AssertionError(f"the tint did not follow the moved selection: old place {seen[0]}, "
                                 f"new place {seen[1]}") from None
        s.screenshot("moved by the quick transform")

        # The selection went with its pixels: Delete (from the rectangle selection tool) clears the moved
        # half where it now lies.
        s.key("m")
        s.settle(2 * SLOW)
        s.key("Delete")
        s.settle(2 * SLOW)
        s.screenshot("selection cleared")
        image, left = save(s, "cleared.tif")
        assert all(not inked_rows(image, x, new_rows) for x in columns), \
            f"the moved half is still there, outside the selection: {left}"
        assert inked_rows(image, x0 + 250 - dx, old_rows), "the clear reached the half that was not selected"
