"""The Qt tool windows' frame in the program: zooming with the pan-and-zoom puck shows the read-out over the
canvas near the main window's top, which goes when the zoom ends and never takes a click; Window > Collect
Windows runs. Every window, the main window and each tool window as it opens, is mapped at its place and
size from its first moment (the X server's map events, watched from the start)."""
import time

from PIL import ImageChops

from quillstead_e2e import SLOW, MapWatcher, Session, wait_until


def dark_box(shot, top, bottom, darker_than=70, before=None):
    """The bounding box of the pixels darker than the threshold between two screen rows (the read-out's
    box by default) that were not dark in the screenshot before, or None. The panes docked at the top
    (the tool pane, the options bar) are dark already and stay out of it that way."""
    def dark(image):
        return image.crop((0, top, image.width, bottom)).convert("L").point(lambda v: 255 if v < darker_than else 0)

    band = dark(shot)
    if before is not None:
        band = ImageChops.subtract(band, dark(before))
    box = band.getbbox()
    return None if box is None else (box[0], box[1] + top, box[2], box[3] + top)


def test_zooming_shows_the_read_out_near_the_top_and_a_stroke_reaches_the_canvas_under_it():
    with Session() as s:
        s.start()
        main = s.main_window().rect
        canvas = s.canvas_rect()
        band = (main.y + 20, canvas.y + 200)
        before = s.screenshot()

        # Space held brings the pan-and-zoom puck under the pointer; a drag from its centre zooms.
        cx, cy = canvas.x + canvas.w // 2, canvas.y + canvas.h // 2
        s.move(cx, cy)
        s.key_down("space")
        try:
            time.sleep(0.3)  # the key held a moment before the press
            s.xdotool("mousedown", 1)
            for i in range(1, 15):
                s.move(cx + 6 * i, cy - 6 * i)
            box = wait_until("the zoom read-out", lambda: dark_box(s.screenshot(), *band, before=before))
            shot = s.screenshot("zooming")
            s.xdotool("mouseup", 1)
        finally:
            s.key_up("space")
        left, top, right, bottom = box
        assert abs(top - (main.y + 60)) <= 1, f"the read-out's top at {top}, the main window's at {main.y}"
        assert abs((left + right) / 2 - (main.x + main.w / 2)) <= 2, f"the read-out {box} is not centred"
        assert 60 < right - left < 400 and 10 < bottom - top < 60, f"a read-out of one line: {box}"
        assert shot.getpixel(((left + right) // 2, bottom + 40)) != shot.getpixel((left + 2, top + 2))
        wait_until("the read-out to go when the zoom ends", lambda: dark_box(s.screenshot(), *band, before=before) is None)

        # The read-out's place is canvas again: a stroke across it paints.
        y = (top + bottom) // 2
        s.drag(s.line((left - 80, y), (right + 80, y), steps=25))
        # Read once it stops growing: a loaded machine shows the stroke while its dabs are still drawn.
        seen = []

        def drawn():
            s.settle(1.0 * SLOW)
            box = dark_box(s.screenshot(), *band, 200, before=before)
            seen.append(box)
            return box if box is not None and len(seen) > 1 and seen[-2] == box else None

        stroke = wait_until("the stroke where the read-out was", drawn)
        assert stroke[0] <= left - 30 and stroke[2] >= right + 30, f"the stroke {stroke} stops at the read-out {box}"
        s.screenshot("stroke under the read-out")

        s.menu("Window", "Collect Windows")
        assert s.running(), "Collect Windows ended the program"


def test_each_window_is_mapped_at_its_place_and_size_from_its_first_moment():
    with Session() as s, MapWatcher(s.display) as maps:
        s.start()
        for item in ("Layer Editor", "Color Editor", "Custom Colors", "Brush Library"):
            s.menu("Window", item)
            s.settle(2 * SLOW)
        # Brush Properties: the palette's toggle, the left button of its title strip.
        palette = wait_until("the brush palette", lambda: s.window("Brush Palette"))
        s.xdotool("windowraise", palette.id)
        s.settle(0.5 * SLOW)
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 40)
        wait_until("Brush Properties", lambda: s.window("Brush Properties"), 20.0)
        s.settle(3 * SLOW)
        s.screenshot("all open")

        windows = s.windows()
        titles = [w.title for w in windows]
        for title in ("Brush Palette", "Color Editor", "Custom Colors", "Brush Library", "Brush Properties"):
            assert title in titles, f"{title} is not open: {titles}"
        assert any(t.startswith("Quillstead") for t in titles), titles
        assert titles.count("PanelWindow") >= 2, f"the layer pane is not open: {titles}"
        moved = []
        for w in windows:
            now = (w.rect.x, w.rect.y, w.rect.w, w.rect.h)
            first = maps.first_map(w.id)
            if first != now:
                moved.append((w.title, first, now))
        assert not moved, f"mapped first elsewhere (title, first map, now): {moved}"
