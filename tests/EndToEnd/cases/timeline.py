"""The flipbook timeline in the real program: a new flipbook docks the timeline to the main window; its
scroll bar's body dragged to the right moves the view (and Go to beginning brings it back); the number of
frames is typed into its box; three key frames are added with its Add keyframe button, each painted with
a mark of its own and left with Next frame; File > Export Flipbook... opens the export settings, whose
format list is set to Animated GIF; the file written is read by gifsicle. Geometry comes from the X
window tree, looks from screenshots left in the artifacts folder."""
import os
import re

from quillstead_e2e import SLOW, E2EError, Session, run_tool, wait_until

# Panel layout in its own pixels (scale 1): grip 18, left palette 84, then the middle section.
GRIP, LEFT, RIGHT = 18, 84, 205
BODY = (88, 102, 122)


_last_seen = {}


def timeline(session):
    """The timeline's window once it is docked in its place, else None. It shows where it is made, at the
    screen's left edge, and moves into its place later (a loaded machine takes a second or more), so it is
    taken once it has left that edge, sits on the main window's bottom edge and stays put between two looks."""
    found = [w for w in session.windows() if w.title == "PanelWindow" and w.rect.h == 126]
    main = session.main_window()
    if not found or main is None:
        return None
    r = found[0].rect
    place = (r.x, r.y, r.w, r.h)
    previous = _last_seen.get(id(session))
    _last_seen[id(session)] = place
    docked = r.x > main.rect.x and r.y + r.h == main.rect.y + main.rect.h
    return found[0] if docked and previous == place else None


def near(pixel, expected, slack=10):
    return all(abs(p - e) <= slack for p, e in zip(pixel, expected))


def body_left(shot, panel):
    """The x of the scroll bar body's first pixel (the bar is 16 high at the bottom of the middle)."""
    y = panel.rect.y + panel.rect.h - 1 - 8
    x0 = panel.rect.x + GRIP + LEFT
    for x in range(x0, x0 + panel.rect.w - GRIP * 2 - LEFT - RIGHT):
        if near(shot.getpixel((x, y))[:3], BODY, 14):
            return x
    return None


CURRENT = (19, 119, 213)


def current_cell(shot, panel):
    """(left, right) of the number strip's filled cell, the current frame's, or None when it is not in view:
    the longest run of its blue on a row above the numbers (another cell may be outlined in that blue)."""
    y = panel.rect.y + 4
    best, run = None, None
    for x in range(panel.rect.x + GRIP + LEFT, panel.rect.x + panel.rect.w - GRIP - RIGHT):
        if near(shot.getpixel((x, y))[:3], CURRENT, 20):
            run = (run[0], x) if run else (x, x)
            if best is None or run[1] - run[0] > best[1] - best[0]:
                best = run
        else:
            run = None
    return best if best is not None and best[1] - best[0] >= 8 else None


def on_keyframe(shot, panel):
    """Whether the current frame's cell of the track shows a key frame (white; a frame without one is grey)."""
    cell = current_cell(shot, panel)
    return cell is not None and min(shot.getpixel(((cell[0] + cell[1]) // 2, panel.rect.y + 50))[:3]) > 245


def drawn(s, panel):
    """Waits until the docked timeline has drawn its number strip with the current frame marked and the
    program has fallen quiet."""
    s.wait_answer("the timeline's number strip", lambda: current_cell(s.look(), panel))
    s.settle(2 * SLOW)


def step_frame(s, panel, press, direction):
    """Goes one frame on (direction 1) or back (-1) with press(), and waits until the strip marks the new
    current frame."""
    before = current_cell(s.look(), panel)
    press()

    def moved():
        now = current_cell(s.look(), panel)
        return now is not None and before is not None and (now[0] - before[0]) * direction > 0

    s.wait_answer("the current frame to " + ("the next" if direction > 0 else "the previous"), moved)


def button(panel, column, row):
    """The centre of a left palette button: columns 0 and 1, row 0 the upper (add) row."""
    x = panel.rect.x + GRIP + 2 + 20 + 40 * column
    y = panel.rect.y + 1 + 22 + 11 + 20 + 40 * row
    return x, y


def transport(panel, index):
    """The centre of the right palette's transport button by index: 0 beginning, 1 previous, 2 play,
    3 next, 4 play all."""
    right = panel.rect.x + panel.rect.w - GRIP - RIGHT
    return right + 20 + 40 * index, panel.rect.y + panel.rect.h - 1 - 20


def test_a_flipbook_made_with_the_timeline_exports_its_three_frames_as_a_gif():
    with Session() as s:
        s.start()
        s.menu("File", "New Flipbook", "New Empty Flipbook...")
        s.answer("Flipbook Properties", "OK")
        panel = wait_until("the timeline docked", lambda: timeline(s), timeout=20)
        main = s.main_window()
        assert panel.rect.y + panel.rect.h == main.rect.y + main.rect.h, (panel, main)
        drawn(s, panel)
        shot = s.screenshot("docked")
        start = body_left(shot, panel)
        assert start is not None, "the scroll bar's body is drawn"

        # The body dragged to the right: the view follows, and the current frame with it.
        y = panel.rect.y + panel.rect.h - 1 - 8
        s.drag(s.line((start + 30, y), (start + 330, y), 30))
        try:
            s.wait_answer("the view to follow the body", lambda: (body_left(s.look(), panel) or 0) > start + 200)
        finally:
            moved = body_left(s.screenshot("scrolled"), panel)
        assert moved is not None and moved > start + 200, (start, moved)
        s.click(*transport(panel, 0))
        try:
            s.wait_answer("the view back at the beginning", lambda: body_left(s.look(), panel) == start)
        finally:
            s.screenshot("back")

        # Three frames: typed into the number-of-frames box (right palette, top row, second box).
        box = (panel.rect.x + panel.rect.w - GRIP - RIGHT + 10 + 40 + 20, panel.rect.y + 1 + 11)
        s.double_click(*box)
        # The box's editor takes the keyboard once the program has handled the double click.
        s.settle(2 * SLOW)
        s.key("ctrl+a")
        s.type("3")
        s.key("Return")
        # Three frames fill the strip: the current frame's cell widens from a 24th of it to a third.
        s.wait_answer("the strip to hold three frames",
                      lambda: (lambda c: c is not None and c[1] - c[0] > 100)(current_cell(s.look(), panel)))

        canvas = s.canvas_rect()
        marks = [(canvas.x + canvas.w // 4, canvas.y + canvas.h // 4),
                 (canvas.x + canvas.w // 2, canvas.y + canvas.h // 3),
                 (canvas.x + 3 * canvas.w // 4, canvas.y + canvas.h // 5)]
        for n, (x, my) in enumerate(marks):
            s.click(*button(panel, 0, 0))  # Add keyframe at the current frame
            # The key frame is made in the program's turn after the click: painting starts on it.
            s.wait_answer(f"a key frame on frame {n + 1}", lambda: on_keyframe(s.look(), panel))
            s.settle(2 * SLOW)
            stroke = s.line((x, my), (x + 120, my + 60 + 30 * n), 20)
            s.drag(stroke)
            s.wait_answer(f"the mark on frame {n + 1} to show", lambda: marked_along(s.look(), stroke))
            if n < 2:
                step_frame(s, panel, lambda: s.click(*transport(panel, 3)), 1)  # Next frame
        s.settle(2 * SLOW)
        s.screenshot("three-frames")

        s.menu("File", "Export Flipbook...")
        dialog = s.wait_window("Export Flipbook", timeout=15)
        s.focus(dialog)
        formats = s.find("combo box", timeout=5.0)
        s.click(*formats.rect.center)
        gif = s.find("list item", name="Animated GIF", timeout=5.0)
        s.click(*gif.rect.center)
        s.settle(2 * SLOW)
        s.screenshot("export-settings")
        s.answer("Export Flipbook", "Export")

        path = s.out("frames.gif")
        save = s.wait_window(re.compile(r"(Export|Save).*"), timeout=15)
        s.focus(save)
        field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type(path)
        s.key("Return")
        wait_until("the GIF written", lambda: os.path.exists(path), timeout=60)
        # The export writes the file in the program's turn: it is whole once the program falls quiet.
        s.settle(5 * SLOW)
        info = run_tool("gifsicle", "--info", path)
        # Three frames of the flipbook's size (the Flipbook Properties dialog offers 1280 x 720).
        assert re.search(r"\b3 images\b", info), info
        assert "logical screen 1280x720" in info, info
        assert len(re.findall(r"\+ image #\d+ 1280x720", info)) == 3, info
        # Each frame carries its own mark: no two frames are the same picture.
        from PIL import Image, ImageChops, ImageSequence
        frames = [f.convert("RGB") for f in ImageSequence.Iterator(Image.open(path))]
        assert len(frames) == 3
        for a in range(3):
            for b in range(a + 1, 3):
                assert ImageChops.difference(frames[a], frames[b]).getbbox() is not None, (a, b)
        s.screenshot("exported")


def ghost_toggle(panel, index):
    """The centre of a ghost toggle on the right palette's middle row: 0 previous, 1 next."""
    right = panel.rect.x + panel.rect.w - GRIP - RIGHT
    return right + 20 + 42 + 20 + 40 * index, panel.rect.y + 1 + 22 + 11 + 20


def test_the_timeline_of_a_new_flipbook_shows_its_numbers_and_ghost_controls():
    with Session() as s:
        s.start()
        s.menu("File", "New Flipbook", "New Empty Flipbook...")
        s.answer("Flipbook Properties", "OK")
        panel = wait_until("the timeline docked", lambda: timeline(s), timeout=20)
        drawn(s, panel)
        before = s.screenshot("ghosts-off")
        for index in (0, 1):
            s.click(*ghost_toggle(panel, index))
        s.move(panel.rect.x + 400, panel.rect.y - 200)

        # The toggles changed their look; the number strip holds 24 cells with dark numbers on light
        # strips (black is not keyed out of the pane).
        x, y = ghost_toggle(panel, 0)

        def changed(shot):
            return sum(1 for dx in range(-10, 10) for dy in range(-6, 6)
                       if before.getpixel((x + dx, y + dy)) != shot.getpixel((x + dx, y + dy)))

        try:
            s.wait_answer("the toggle to change its look", lambda: changed(s.look()) > 20)
            s.settle(2 * SLOW)  # the second toggle drawn and the pointer's hover gone from the panel
        finally:
            shot = s.screenshot("ghosts-on")
        assert changed(shot) > 20, changed(shot)
        strip_y = range(panel.rect.y + 6, panel.rect.y + 20)
        middle = panel.rect.w - 2 * GRIP - LEFT - RIGHT
        left = panel.rect.x + GRIP + LEFT
        cell = middle / 24
        dark_cells = 0
        for n in range(1, 24):
            x0 = int(left + n * cell)
            pixels = [shot.getpixel((x, yy))[:3] for x in range(x0 + 4, int(x0 + cell) - 4) for yy in strip_y]
            if any(max(p) < 90 for p in pixels) and sum(1 for p in pixels if min(p) > 230) > len(pixels) // 2:
                dark_cells += 1
        assert dark_cells == 23, dark_cells


def marked(shot, x, y, r=6):
    """Whether the thin stroke passes near (x, y): some pixel around it is clearly darker than white."""
    return any(sum(shot.getpixel((x + dx, y + dy))[:3]) < 600 for dx in range(-r, r + 1) for dy in range(-r, r + 1))


def around(points, r):
    return {(x + dx, y + dy) for x, y in points for dx in range(-r, r + 1) for dy in range(-r, r + 1)}


def marked_along(shot, points):
    """Whether some part of the stroke drawn through the points shows. A stroke's ink darkens over its
    first events, and on a loaded machine those come in bursts that stretch that ramp along the line, so
    no single point of it is sure to be dark: its light start (a grey of 210 and more) counts too. A few
    pixels make a stroke; a lone one is not."""
    return sum(1 for p in around(points, 3) if sum(shot.getpixel(p)[:3]) < 690) >= 8


def ink_along(shot, points, away_from):
    """The pixels within 3 of the line through the points that are not the white paper (not even a faint
    grey), leaving out those within 6 of the other line."""
    return sorted(p for p in around(points, 3) - around(away_from, 6) if sum(shot.getpixel(p)[:3]) < 750)


def test_each_frame_of_a_flipbook_holds_its_own_stroke_and_the_canvas_shows_the_current_frame():
    with Session() as s:
        s.start()
        s.menu("File", "New Flipbook", "New Empty Flipbook...")
        s.answer("Flipbook Properties", "OK")
        panel = wait_until("the timeline docked", lambda: timeline(s), timeout=20)
        drawn(s, panel)
        canvas = s.canvas_rect()
        first = (canvas.x + canvas.w // 4, canvas.y + canvas.h // 4)
        second = (canvas.x + canvas.w // 2, canvas.y + canvas.h // 2)
        strokes = [s.line(p, (p[0] + 200, p[1] + 100), 20) for p in (first, second)]

        # A stroke on frame 1 (which has no key frame yet) shows while it is painted, not only later. Each
        # picture is awaited on the screen with no further input: a loaded machine draws it late.
        # A frame that does not show frame 1's stroke holds no pixel of it at all, not even a lone one.
        def shows(name, what, first_marked, second_marked=None):
            left = []

            def looked():
                shot = s.look()
                left[:] = [] if first_marked else ink_along(shot, strokes[0], strokes[1])
                first = marked_along(shot, strokes[0]) if first_marked else not left
                return first and (second_marked is None or marked_along(shot, strokes[1]) == second_marked)
            try:
                wait_until(what, looked, 10)
            except E2EError as failure:
                raise E2EError(f"{failure}; pixels of frame 1's stroke left: {left[:10]}") from None
            finally:
                s.screenshot(name)

        s.drag(strokes[0])
        shows("frame-1-painted", "the stroke on frame 1 to show at once", True)
        s.key("period")  # next frame
        # Frame 2 has no key frame of its own: frame 1's picture goes on showing there.
        shows("frame-2-before", "frame 1's stroke to go on showing on frame 2", True)
        s.drag(strokes[1])
        shows("frame-2-painted", "frame 2 to show its own key frame alone", False, True)

        s.key("comma")  # previous frame
        shows("back-to-frame-1", "frame 1 to show its stroke alone", True, False)
        s.key("period")
        shows("on-to-frame-2", "frame 2 to show its stroke alone", False, True)


def test_a_short_first_stroke_on_a_new_flipbook_shows_at_once():
    with Session() as s:
        s.start()
        s.menu("File", "New Flipbook", "New Empty Flipbook...")
        s.answer("Flipbook Properties", "OK")
        drawn(s, wait_until("the timeline docked", lambda: timeline(s), timeout=20))
        canvas = s.canvas_rect()
        # Short and high on the paper: the stroke ends before the stroke timer's first redraw.
        start = (canvas.x + canvas.w // 5, canvas.y + canvas.h // 4)
        stroke = s.line(start, (start[0] + 120, start[1] + 60), 20)
        s.drag(stroke)
        try:
            wait_until("the short stroke to show without another redraw",
                       lambda: marked_along(s.look(), stroke), 10)
        finally:
            s.screenshot("short-stroke")


def red_centre(shot, below):
    """The centre of the red pixels of the screen above y = below (the canvas, not the timeline's cells)."""
    import numpy as np

    pixels = np.asarray(shot)[0:below:2, 0::2, :3].astype(np.int64)
    ys, xs = np.nonzero((pixels[..., 0] > 150) & (pixels[..., 1] < 70) & (pixels[..., 2] < 70))
    return (int(xs.sum()) * 2 / len(xs), int(ys.sum()) * 2 / len(ys)) if len(xs) else None


def test_a_flipbook_from_an_image_sequence_shows_each_frames_own_picture():
    with Session() as s:
        from PIL import Image, ImageDraw
        # Three pictures, each with its square in a place of its own.
        for i in range(3):
            picture = Image.new("RGBA", (640, 360), (255, 255, 255, 255))
            ImageDraw.Draw(picture).rectangle((40 + 200 * i, 40 + 100 * i, 120 + 200 * i, 120 + 100 * i),
                                              fill=(200, 0, 0, 255))
            picture.save(s.out(f"img_{i + 1:04d}.png"))
        s.start()
        s.menu("File", "New Flipbook", "New Flipbook from Image Sequence...")
        dialog = s.wait_window("Open", timeout=15)
        s.focus(dialog)
        field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
        s.click(*field.rect.center)
        s.type(s.out("img_0001.png"))
        s.key("Return")
        panel = wait_until("the timeline docked", lambda: timeline(s), timeout=30)
        drawn(s, panel)
        # Without a window manager the keys go to the window given the focus once the file dialog is gone.
        s.focus(s.main_window())
        centres = {}
        # The import leaves the last frame current; "," steps back to the first. Each step is awaited
        # until the strip marks the frame and the canvas shows a picture other than the last one.
        for frame, key in ((3, None), (2, "comma"), (1, "comma")):
            if key:
                step_frame(s, panel, lambda: s.key(key), -1)
                last = centres[frame + 1]
                with_picture = lambda: (lambda c: c is not None and c != last)(red_centre(s.look(), panel.rect.y))
            else:
                with_picture = lambda: red_centre(s.look(), panel.rect.y) is not None
            try:
                s.wait_answer(f"the picture of frame {frame}", with_picture)
                s.settle(2 * SLOW)
            finally:
                shot = s.screenshot(f"frame-{frame}")
            centres[frame] = red_centre(shot, panel.rect.y)
            assert centres[frame] is not None, f"the canvas shows no picture on frame {frame}"
        # Each frame shows its own square: 200 picture pixels right and 100 down from one frame to the next.
        (x1, y1), (x2, y2), (x3, y3) = centres[1], centres[2], centres[3]
        assert x2 - x1 > 50 and y2 - y1 > 25, centres
        assert abs((x3 - x2) - (x2 - x1)) < 6 and abs((y3 - y2) - (y2 - y1)) < 6, centres
        assert abs((x2 - x1) - 2 * (y2 - y1)) < 8, centres
