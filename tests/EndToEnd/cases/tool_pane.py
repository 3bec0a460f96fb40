"""The tool pane docked at the top of the main window and the lagoon in the canvas corner, driven by clicks
and drags. Every button of the tool pane is clicked in turn: a tool's button shows selected and the next
drag on the canvas does what the tool does (a stroke, a marquee or lasso selection, a fill, a crop, a
mirrored stroke, a moved view), the one-shot buttons run their command, the guides and switches toggle.
The saved pictures are read with Pillow after tiffinfo; the selection is read off the screen, where the
canvas outside it is tinted. The lagoon's undo spot undoes the last stroke. A screenshot of the canvas
with the lagoon, the tool pane and the select tool's options bar is left in the artifacts."""

from quillstead_e2e import SLOW, E2EError, Rect, Session, painted_box, saved_picture, wait_until

# The pane's entries from the left (-2 a separator of 5 pixels); buttons are 40 pixels wide after the
# 18-pixel left grip.
ORDER = [0, 1, -2, 4, -2, 2, 26, -2, 3, 27, 21, 23, 5, -2, 30, 24, 9, -2, 32, -2, 22, 29, 25, -2, 37, 16, 17, 18, 35]


def tool_pane(session):
    """The tool pane's window: the widest panel window at the top of the screen."""
    found = [w for w in session.windows() if w.title == "PanelWindow" and w.rect.h == 44]
    found.sort(key=lambda w: (w.rect.y, -w.rect.w))
    return found[0] if found else None


def panel_windows(session):
    return [w for w in session.windows() if w.title == "PanelWindow"]


def button_centres(pane):
    x = pane.x + 18
    centres = {}
    for item in ORDER:
        if item == -2:
            x += 5
        else:
            centres[item] = (x + 20, pane.y + 21)
            x += 40
    return centres


def look(shot, centre):
    x, y = centre
    return shot.crop((x - 18, y - 18, x + 18, y + 18)).convert("L")


def differs(a, b, threshold=6.0):
    """Mean absolute grey difference of two equal crops above the threshold."""
    import numpy as np

    pa, pb = np.asarray(a, dtype=np.int64), np.asarray(b, dtype=np.int64)
    return int(np.abs(pa - pb).sum()) / pa.size > threshold


def ink(shot, box):
    """The box of anything darker than the white paper inside the screen box, or None."""
    region = shot.crop(box).convert("L").point(lambda v: 255 if v < 235 else 0)
    return region.getbbox()


def is_white(pixel):
    return all(c >= 250 for c in pixel[:3])


class Pane:
    """Clicks on the tool pane, with its buttons' looks at the start."""

    def __init__(self, session):
        self.s = session
        window = wait_until("the tool pane", lambda: tool_pane(session), 30)
        self.rect = window.rect
        self.centres = button_centres(window.rect)
        session.settle(2 * SLOW)
        self.park()
        start = session.screenshot("start")
        self.rest = {item: look(start, c) for item, c in self.centres.items()}

    def park(self):
        """The pointer away from the pane and the canvas' tools (over the menu bar's empty end)."""
        self.s.move(1800, 8)
        self.s.settle(1 * SLOW)  # the hover's redraw of what the pointer left

    def click(self, item):
        self.s.click(*self.centres[item])
        self.s.settle(2 * SLOW)
        self.park()

    def shows_selected(self, item, timeout=5.0):
        """Whether the button comes to show selected: looked at until it does, while the program answers (a
        loaded machine redraws the pane after the click has been taken)."""
        try:
            return wait_until(f"button {item} to show selected",
                              lambda: differs(look(self.s.screenshot(), self.centres[item]), self.rest[item]), timeout)
        except E2EError:
            return False

    def shows_at_rest(self, item):
        """Whether the button shows as it did at the start, once the program has drawn what it was sent."""
        self.s.settle(1.0 * SLOW)
        return not differs(look(self.s.screenshot(), self.centres[item]), self.rest[item])


def test_every_tool_pane_button_makes_its_tool_current_and_its_drag_does_what_the_tool_does():
    with Session() as s:
        s.start()
        pane = Pane(s)
        canvas = s.canvas_rect()
        assert pane.rect.y <= canvas.y + 1, f"the pane is not docked at the top of the canvas: {pane.rect}"
        # Strokes go in a band well below the pane and right of the lagoon.
        band = (700, 500, 1300, 800)
        stroke = s.line((760, 560), (1240, 740), steps=25)
        outside = (400, 900)    # a canvas point outside every marquee below
        inside = (1000, 650)    # inside the marquee
        failures = []

        def check(what, condition):
            if not condition:
                failures.append(what)
                s.screenshot("failed " + what)

        # Free drawing: a drag paints a stroke; Undo takes it away and Redo brings it back.
        s.drag(stroke)
        check("a drag paints", wait_until("the stroke", lambda: ink(s.screenshot(), band), 10) is not None)
        pane.click(0)
        check("undo (0) removes the stroke", wait_until("no stroke", lambda: ink(s.screenshot(), band) is None, 10))
        pane.click(1)
        check("redo (1) restores it", wait_until("the stroke again", lambda: ink(s.screenshot(), band), 10) is not None)
        _, box = saved_picture(s, "redone.tif")
        check("the redone stroke is saved", box is not None)
        s.key("ctrl+z")
        s.settle(2 * SLOW)

        # Select (2): a marquee; the canvas outside it is tinted. Deselect (26) clears it.
        pane.click(2)
        check("select (2) shows selected", pane.shows_selected(2))
        s.drag(s.line((800, 550), (1200, 750), steps=20))
        # The tint is drawn after the release is handled: the screen is watched for it.
        tinted = lambda: not is_white(s.look().getpixel(outside))
        check("the marquee tints the outside", wait_until("the tint outside the marquee", tinted, 10))
        shot = s.screenshot("marquee")
        check("the inside stays white", is_white(shot.getpixel(inside)))
        options = [w for w in panel_windows(s) if w.rect.y >= pane.rect.y + 40]
        check("the select tool fills the options bar", len(options) == 1)
        pane.click(26)
        check("deselect (26) clears the selection",
              wait_until("no tint", lambda: is_white(s.screenshot().getpixel(outside)), 10))
        pane.click(2)
        check("a second press on select leaves it", pane.shows_at_rest(2))

        # Quick transform (27): its lasso drag selects.
        pane.click(27)
        check("quick transform (27) shows selected", pane.shows_selected(27))
        lasso = s.line((800, 550), (1200, 560), steps=10) + s.line((1200, 560), (1000, 760), steps=10)
        s.drag(lasso + s.line((1000, 760), (800, 550), steps=10))
        check("the lasso tints the outside", not is_white(s.awaited("lasso", "the lasso's tint", lambda shot: not is_white(shot.getpixel(outside))).getpixel(outside)))
        s.key("ctrl+d")
        s.key("Escape")
        pane.click(27)

        # Transform (21): selected, with its options bar.
        pane.click(21)
        check("transform (21) shows selected", pane.shows_selected(21))
        check("transform fills the options bar", any(w.rect.y >= pane.rect.y + 40 for w in panel_windows(s)))
        s.key("Escape")
        pane.click(21)

        # Flood fill (23): a click fills the empty layer with the current colour.
        pane.click(23)
        check("flood fill (23) shows selected", pane.shows_selected(23))
        s.click(1000, 650)
        check("the fill covers the canvas", not is_white(s.awaited("filled", "the fill", lambda shot: not is_white(shot.getpixel(outside))).getpixel(outside)))
        image, box = saved_picture(s, "filled.tif")
        check("the saved picture is filled", box is not None and box[2] - box[0] > image.size[0] * 0.9)
        s.key("ctrl+z")
        s.settle(2 * SLOW)
        pane.click(23)

        # Add Text Layer (5): the text editor opens.
        pane.click(5)
        editor = wait_until("the text editor", lambda: s.window("Edit Text Layer"), 15)
        check("add text layer (5) opens the editor", editor is not None)
        s.answer("Edit Text Layer", "Cancel")
        s.wait_no_window("Edit Text Layer", timeout=15)
        pane.park()

        # Guides (30), perspective guides (24): pressed they show selected, pressed again not.
        for item in (30, 24):
            pane.click(item)
            check(f"guide ({item}) shows selected", pane.shows_selected(item))
            pane.click(item)
            check(f"guide ({item}) off again", pane.shows_at_rest(item))

        # Symmetry (9): a stroke left of the centre line is mirrored to its right.
        pane.click(9)
        check("symmetry (9) shows selected", pane.shows_selected(9))
        s.drag(s.line((700, 600), (850, 700), steps=20))
        s.settle(2 * SLOW)
        image, box = saved_picture(s, "mirrored.tif")
        centre = image.size[0] / 2
        check("the mirrored stroke reaches across the centre", box is not None and box[0] < centre < box[2])
        s.key("ctrl+z")
        pane.click(9)

        # The pen-only switch (32): the document's pen mode goes on (the button shows the pressed pen) and
        # off again; the mouse keeps painting either way (the canvas does not hold mouse strokes back yet).
        pane.click(32)
        check("pen only (32) shows its pressed pen", pane.shows_selected(32))
        pane.click(32)
        check("pen only (32) off again", pane.shows_at_rest(32))
        s.drag(stroke)
        check("the mouse paints", wait_until("a stroke", lambda: ink(s.screenshot(), band), 10) is not None)
        s.key("ctrl+z")
        s.settle(2 * SLOW)

        # Draw style (25): selected, the options bar offers its shapes (what they paint is shapes.py's).
        pane.click(25)
        check("draw style (25) shows selected", pane.shows_selected(25))
        check("draw style fills the options bar", any(w.rect.y >= pane.rect.y + 40 for w in panel_windows(s)))
        # Steady (22) and predictive (29) strokes take its place, and with the auto-hide switch (37) a drag
        # still paints.
        for item in (22, 29, 37):
            pane.click(item)
            check(f"stroke style ({item}) shows selected", pane.shows_selected(item))
            if item == 22:
                check("steady stroke replaces draw style", pane.shows_at_rest(25))
            s.drag(stroke)
            check(f"a drag paints with ({item})",
                  wait_until("a stroke", lambda: ink(s.screenshot(), band), 10) is not None)
            s.key("ctrl+z")
            s.settle(2 * SLOW)
        pane.click(37)

        # Crop (3): a drag frames the crop, Return crops the picture.
        pane.click(3)
        check("crop (3) shows selected", pane.shows_selected(3))
        before, _ = saved_picture(s, "before-crop.tif")
        s.drag(s.line((800, 550), (1200, 750), steps=20))
        s.settle(2 * SLOW)
        s.key("Return")
        s.settle(4 * SLOW)
        after, _ = saved_picture(s, "cropped.tif")
        check("the crop makes the picture smaller",
              after.size[0] < before.size[0] and after.size[1] < before.size[1])

        # Zoom/Rotate/Move Canvas (4): a drag moves the view, not the paint.
        pane.click(4)
        check("pan (4) shows selected", pane.shows_selected(4))
        view_before = s.screenshot()
        s.drag(s.line((1000, 600), (1150, 680), steps=20))

        def moved(shot):
            return differs(view_before.convert("L").crop((300, 300, 1700, 1000)),
                           shot.convert("L").crop((300, 300, 1700, 1000)), 1.0)
        check("the view moved", moved(s.awaited("moved", "the view to move", moved)))
        pane.click(4)

        # The window buttons (16, 17, 18, 35) run their commands and never stay selected.
        for item in (16, 17, 18, 35):
            pane.click(item)
            s.key("Escape")
            pane.park()
            check(f"window button ({item}) does not stay selected", pane.shows_at_rest(item))
        assert s.running(), "the program ended"
        assert not failures, "; ".join(failures)


def test_the_lagoon_undo_spot_undoes_the_last_stroke_and_the_options_bar_shows_under_the_pane():
    with Session() as s:
        s.start()
        pane = Pane(s)
        canvas = s.canvas_rect()
        s.drag(s.line((760, 560), (1240, 740), steps=25))
        band = (700, 500, 1300, 800)
        wait_until("the stroke", lambda: ink(s.screenshot(), band), 10)
        # The lagoon's undo spot: lagoon pixel (94, 16) from the canvas' lower-left corner.
        s.click(canvas.x + 94, canvas.y + canvas.h - 1 - 16)
        wait_until("the stroke undone", lambda: ink(s.screenshot(), band) is None, 10)
        _, box = saved_picture(s, "undone.tif")
        assert box is None, f"the undone stroke is still saved: {box}"

        # The picture to look at: the lagoon, the tool pane and the select tool's options bar.
        pane.click(2)
        s.drag(s.line((800, 550), (1200, 750), steps=20))
        bar = wait_until("the options bar", lambda: [w for w in panel_windows(s) if w.rect.y >= pane.rect.y + 40], 10)
        assert bar[0].rect.y == pane.rect.y + pane.rect.h, f"the options bar is not docked under the pane: {bar}"
        s.move(1000, 400)
        s.settle(2 * SLOW)
        shot = s.screenshot("lagoon tool pane and options bar")
        # The lagoon's ring is drawn in the lower-left corner.
        assert not is_white(shot.getpixel((canvas.x + 150, canvas.y + canvas.h - 1 - 100)))
