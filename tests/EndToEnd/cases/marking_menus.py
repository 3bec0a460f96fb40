"""Marking menus over the canvas: a right-button press opens the current menu under the pointer, resting
shows it, and releasing in the north direction runs "Zoom/Rotate/Move Canvas", so the next left drag
moves the canvas instead of painting on it. The menu's picture is left in a screenshot; the saved
composite, read with Pillow, holds no stroke."""
import os
import time

from quillstead_e2e import SLOW, Session, painted_box, read_image, wait_until


def _window_titled(session, title):
    for w in session.windows():
        if w.title == title:
            return w
    return None


def paper_box(shot, canvas):
    """The white paper inside the canvas area of a screenshot, in screen pixels."""
    region = shot.crop((canvas.x, canvas.y, canvas.x + canvas.w, canvas.y + canvas.h))
    box = painted_box(region.convert("L").point(lambda v: 255 if v > 250 else 0).convert("RGB"), background=(0, 0, 0))
    if box is None:
        return None
    return (box[0] + canvas.x, box[1] + canvas.y, box[2] + canvas.x, box[3] + canvas.y)


def test_a_flick_north_makes_the_canvas_move_tool_current():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        cx, cy = canvas.center
        before = s.screenshot("before")
        paper_before = paper_box(s.without_widgets(before, fill=(128, 128, 128)), canvas)
        assert paper_before is not None, "no paper on the canvas"

        s.move(cx, cy)
        time.sleep(0.1)  # at rest before the press, as a person is
        s.xdotool("mousedown", 3)
        menu = wait_until("the marking menu window", lambda: _window_titled(s, "Marking Menu"), 10.0)
        # Resting shows the whole menu around the pointer.
        time.sleep(0.4 * SLOW)  # resting, as a person does, until the whole menu shows
        s.move(cx + 2, cy - 30)
        time.sleep(0.05)  # the stroke's pace
        s.move(cx + 3, cy - 70)
        r = menu.rect

        # The menu's items stand around the centre: the ring holds coloured icons, not the plain paper.
        def ring_colours(shot):
            ring = shot.crop((r.x, r.y, r.x + r.w, r.y + r.h))
            return {ring.getpixel((x, y)) for x in range(0, r.w, 4) for y in range(0, r.h, 4)}

        shot = s.awaited("menu-open", "the menu's items", lambda shot: len(ring_colours(shot)) > 20)
        assert abs(r.x + r.w // 2 - cx) <= 2 and abs(r.y + r.h // 2 - cy) <= 2, (r, cx, cy)
        colours = ring_colours(shot)
        assert len(colours) > 20, f"the menu window shows no items ({len(colours)} colours)"
        s.xdotool("mouseup", 3)
        wait_until("the marking menu to close", lambda: _window_titled(s, "Marking Menu") is None, 10.0)
        # The tool pane above the canvas frames the canvas-move tool once it is current; a drag begun before
        # that would start the tool where the drag starts, which zooms instead of moving.
        strip = (canvas.x, canvas.y, canvas.x + canvas.w, canvas.y + 40)
        strip_before = before.crop(strip).tobytes()
        wait_until("the canvas-move tool to be current",
                   lambda: s.screenshot("tool-current").crop(strip).tobytes() != strip_before, 10.0)

        # With the canvas-move tool the drag moves the paper by the drag, and the canvas shows it.
        s.drag(s.line((cx, cy), (cx + 160, cy + 90), steps=25))
        moved = {}

        def paper_moved():
            after = s.screenshot("after-drag")
            box = paper_box(s.without_widgets(after, fill=(128, 128, 128)), canvas)
            moved["box"] = box
            if box is None:
                return False
            dx, dy = box[0] - paper_before[0], box[1] - paper_before[1]
            return 120 <= dx <= 200 and 60 <= dy <= 120

        try:
            wait_until("the canvas to show the moved paper", paper_moved, 10.0)
        except Exception:
            raise AssertionError(("the paper did not move by the drag", paper_before, moved.get("box")))

        path = s.out("nothing painted.tif")
        s.save_as(path)
        assert painted_box(read_image(path)) is None, "the drag painted a stroke"
