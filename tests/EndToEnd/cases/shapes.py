"""The shape tools as a painter meets them: the tool pane's Draw style button shows the shape group with the
line current, the options bar's buttons choose the rectangle, the oval and the polyline, and Shift squares
the rectangle. Each drag (the polyline: clicks, finished by a double click) is painted with the brush, read
back from the saved TIFF as the shape it should be, and one Ctrl+Z takes it away whole. A screenshot of the
four shapes painted together is left in the artifacts."""
import math
import os
import sys
import time

from quillstead_e2e import SLOW, Session, saved_picture, wait_until

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_pane import Pane, ink, panel_windows  # noqa: E402  (the tool pane's layout, shared with its case)

BAND = (700, 480, 1300, 820)


def options_bar(session, pane):
    bars = [w for w in panel_windows(session) if w.rect.y >= pane.rect.y + 40]
    return bars[0].rect if bars else None


def option_button(bar, index):
    """The centre of the options bar's button at the index (after its 18-pixel grip, 40 pixels each)."""
    return (bar.x + 18 + 40 * index + 20, bar.y + 21)


def painted(image):
    """The set of painted (darker than the paper) pixels of the saved composite."""
    import numpy as np

    grey = np.asarray(image.convert("LA"))
    ys, xs = np.nonzero((grey[..., 1] > 64) & (grey[..., 0] < 200))
    return set(zip(xs.tolist(), ys.tolist()))


def near(points, x, y, r):
    return any((px, py) in points for px in range(int(x - r), int(x + r) + 1) for py in range(int(y - r), int(y + r) + 1))


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def describe_failure(failures, what, condition):
    if not condition:
        failures.append(what)


def check_line(points, failures):
    """Every painted pixel lies near the diagonal of its box, and the diagonal is painted end to end."""
    x0, y0, x1, y1 = bounds(points)
    length = math.hypot(x1 - x0, y1 - y0)
    def distance(p):
        return abs((y1 - y0) * p[0] - (x1 - x0) * p[1] + x1 * y0 - y1 * x0) / length
    width = max(distance(p) for p in points)
    describe_failure(failures, f"the line is a straight band (widest {width:.1f})", width < 12)
    for t in (0.1, 0.5, 0.9):
        describe_failure(failures, f"the line is painted at {t}", near(points, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 3))


def check_rectangle(points, failures, square=False):
    """Four sides: the middle of each side is painted, the inside is not."""
    x0, y0, x1, y1 = bounds(points)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    for name, x, y in (("top", cx, y0 + 2), ("bottom", cx, y1 - 2), ("left", x0 + 2, cy), ("right", x1 - 2, cy),
                       ("top-left corner", x0 + 2, y0 + 2), ("bottom-right corner", x1 - 2, y1 - 2)):
        describe_failure(failures, f"the rectangle's {name} is painted", near(points, x, y, 3))
    describe_failure(failures, "the rectangle is hollow", not near(points, cx, cy, (min(x1 - x0, y1 - y0)) / 4))
    if square:
        describe_failure(failures, f"Shift makes a square ({x1 - x0} x {y1 - y0})", abs((x1 - x0) - (y1 - y0)) <= 3)


def check_oval(points, failures):
    """A closed curve: painted where the ellipse of its box passes all round, neither inside nor at the corners."""
    x0, y0, x1, y1 = bounds(points)
    cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    for degrees in range(0, 360, 30):
        a = math.radians(degrees)
        describe_failure(failures, f"the oval passes {degrees} degrees",
                         near(points, cx + (rx - 2) * math.cos(a), cy + (ry - 2) * math.sin(a), 4))
    describe_failure(failures, "the oval is hollow", not near(points, cx, cy, min(rx, ry) / 2))
    for corner in ((x0 + 3, y0 + 3), (x1 - 3, y0 + 3), (x0 + 3, y1 - 3), (x1 - 3, y1 - 3)):
        describe_failure(failures, f"the oval leaves the corner {corner}", not near(points, *corner, 2))


def check_polyline(points, failures):
    """Clicks top-left, top-right, bottom-right: the two segments, and no segment closing it."""
    x0, y0, x1, y1 = bounds(points)
    for t in (0.2, 0.5, 0.8):
        describe_failure(failures, f"the top segment at {t}", near(points, x0 + (x1 - x0) * t, y0 + 2, 3))
        describe_failure(failures, f"the right segment at {t}", near(points, x1 - 2, y0 + (y1 - y0) * t, 3))
    describe_failure(failures, "the polyline stays open", not near(points, (x0 + x1) / 2, (y0 + y1) / 2 + 10, 6))
    describe_failure(failures, "nothing at the bottom-left", not near(points, x0 + 6, y1 - 6, 4))


def test_each_shape_of_the_draw_style_group_paints_its_shape_and_undoes_in_one_step():
    with Session() as s:
        s.start()
        pane = Pane(s)
        failures = []

        def clean_band():
            return wait_until("the band clean", lambda: ink(s.screenshot(), BAND) is None, 10)

        def shape_and_undo(name, check, *extra):
            s.settle(2 * SLOW)
            image, box = saved_picture(s, name + ".tif")
            if box is None:
                failures.append(f"the {name} paints nothing")
                s.screenshot("nothing " + name)
            else:
                before = len(failures)
                check(painted(image), failures, *extra)
                if len(failures) > before:
                    s.screenshot("wrong " + name)
            s.key("ctrl+z")
            try:
                clean_band()
            except AssertionError:
                failures.append(f"one undo takes the {name} away")
                s.screenshot("undo " + name)

        # Draw style: the shape group with its current member, the line.
        pane.click(25)
        bar = wait_until("the options bar", lambda: options_bar(s, pane), 10)
        s.drag(s.line((760, 540), (1240, 760), steps=25))
        shape_and_undo("line", check_line)

        # The options bar chooses the others.
        s.click(*option_button(bar, 1))
        pane.park()
        s.drag(s.line((800, 560), (1200, 740), steps=20))
        shape_and_undo("rectangle", check_rectangle)

        # Shift held through the drag: a square.
        s.drag(s.line((800, 560), (1200, 700), steps=20), modifiers=("shift",))
        shape_and_undo("square", check_rectangle, True)

        s.click(*option_button(bar, 2))
        pane.park()
        s.drag(s.line((1000, 650), (1200, 750), steps=20))
        shape_and_undo("oval", check_oval)

        s.click(*option_button(bar, 3))
        pane.park()
        for point in ((800, 560), (1200, 560)):
            s.click(*point)
            time.sleep(0.6)  # a person's pause between the points
        s.click(1200, 760, count=2)
        shape_and_undo("polyline", check_polyline)

        # The picture to look at: all four shapes together.
        for index, strokes in ((0, [((720, 520), (900, 600))]), (1, [((950, 520), (1150, 620))]),
                               (2, [((820, 720), (900, 770))])):
            s.click(*option_button(bar, index))
            pane.park()
            for a, b in strokes:
                s.drag(s.line(a, b, steps=15))
        s.click(*option_button(bar, 3))
        pane.park()
        for point in ((1000, 680), (1250, 680)):
            s.click(*point)
            time.sleep(0.6)  # a person's pause between the points
        s.click(1250, 800, count=2)
        s.move(1800, 8)
        s.settle(2 * SLOW)
        s.screenshot("four shapes")
        assert s.running(), "the program ended"
        assert not failures, "; ".join(failures)
