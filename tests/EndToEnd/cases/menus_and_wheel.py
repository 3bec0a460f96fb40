"""What the menus and the wheel reach: Image > Adjust with its Invert, Help > About, the wheel's zoom, the
scroll bars, Toggle UI offered once the program has its panes, and each View item showing its own key."""
import re

from quillstead_e2e import Session, wait_until


def crop(shot, rect):
    return shot.crop((rect.x, rect.y, rect.x + rect.w, rect.y + rect.h))


def ink_box(session, canvas):
    shot = crop(session.without_widgets(session.screenshot()), canvas).convert("L")
    return shot.point(lambda v: 255 if v < 200 and abs(v - 128) > 3 else 0).getbbox()


def ink_width(session, canvas):
    box = ink_box(session, canvas)
    return box[2] - box[0] if box else 0


def test_adjust_about_and_the_wheel_zoom():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        assert s.menu_item("View", "Zoom 100%").shortcut == "", "Zoom 100% shows Fit to View's key"
        assert s.menu_item("View", "Fit to View").shortcut == "Ctrl+0"
        x0, y0 = canvas.x + canvas.w // 3, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 80), steps=20))
        wait_until("the stroke on the screen", lambda: ink_box(s, canvas) is not None)
        width = ink_width(s, canvas)

        # The wheel zooms about the pointer, with and without Ctrl.
        s.click(x0 + 100, y0 + 40, button=4)
        wait_until("the wheel to zoom in", lambda: ink_width(s, canvas) > width + 10)
        s.click(x0 + 100, y0 + 40, button=5, count=2)
        wait_until("the wheel to zoom out", lambda: 0 < ink_width(s, canvas) < width - 10)
        zoomed_out = ink_width(s, canvas)
        s.click(x0 + 100, y0 + 40, button=4, modifiers=("ctrl",))
        wait_until("Ctrl+wheel to zoom in", lambda: ink_width(s, canvas) > zoomed_out + 10)

        # Invert turns the black stroke white on the white paper.
        assert s.menu_item("Image", "Adjust").enabled, "Image > Adjust is greyed with a stroke on the layer"
        s.menu("Image", "Adjust", "Invert")
        wait_until("Invert to turn the stroke white", lambda: ink_box(s, canvas) is None)
        s.screenshot("inverted")

        s.menu("Help", "About Quillstead Pro")
        about = s.wait_window(re.compile(r".*About.*"))
        s.screenshot("about")
        s.answer(about.title, "OK")
        s.wait_no_window(about.title)


def bar_pixels(session, canvas):
    """The pixels that are not paper white along the canvas window's right and bottom edges."""
    shot = session.screenshot().convert("L")
    right = shot.crop((canvas.x + canvas.w - 16, canvas.y + canvas.h // 4, canvas.x + canvas.w, canvas.y + canvas.h // 2))
    bottom = shot.crop((canvas.x + canvas.w // 4, canvas.y + canvas.h - 16, canvas.x + canvas.w // 2, canvas.y + canvas.h))
    return sum(1 for v in list(right.getdata()) + list(bottom.getdata()) if v < 252)


def test_scroll_bars_show_on_a_zoomed_canvas_and_toggle_ui_hides_the_tool_pane():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        # Toggle UI hides the panels (the tool pane among them) and shows them again.
        panes = lambda: [w for w in s.windows() if w.title == "PanelWindow"]
        wait_until("the tool pane", lambda: panes(), 30)
        assert s.menu_item("View", "Toggle UI").enabled
        s.menu("View", "Toggle UI")
        wait_until("the panels to hide", lambda: not panes(), 10)
        s.menu("View", "Toggle UI")
        wait_until("the panels back", lambda: panes(), 10)
        assert not s.menu_item("View", "Scroll Bars").checked
        s.focus(s.main_window())
        for _ in range(4):
            s.key("ctrl+plus")
        wait_until("the paper to fill the window", lambda: bar_pixels(s, canvas) == 0)
        s.menu("View", "Scroll Bars")
        wait_until("the scroll bars on the zoomed canvas", lambda: bar_pixels(s, canvas) > 1000)
        s.screenshot("scroll bars shown")
        assert s.menu_item("View", "Scroll Bars").checked
        s.menu("View", "Scroll Bars")
        wait_until("the scroll bars to go", lambda: bar_pixels(s, canvas) == 0)
        assert not s.menu_item("View", "Scroll Bars").checked


def test_a_zoomed_out_canvas_has_no_dark_line_along_its_edges():
    """Zoomed out far enough that the canvas's last view row is only partly covered, that row was left empty
    and the OpenGL canvas drew it black along the document's top edge."""
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        s.click(canvas.x + 50, canvas.y + 50)
        for _ in range(4):
            s.key("ctrl+minus")

        def document_box():
            shot = s.without_widgets(s.screenshot().convert("RGB"), fill=(128, 128, 128))
            x, y = canvas.x + canvas.w // 2, canvas.y + canvas.h // 2
            if shot.getpixel((x, y)) != (255, 255, 255):
                return None
            column = [shot.getpixel((x, v)) for v in range(canvas.y, canvas.y + canvas.h)]
            row = [shot.getpixel((u, y)) for u in range(canvas.x, canvas.x + canvas.w)]
            lit = [v for v, p in enumerate(column) if p != (128, 128, 128)]
            across = [u for u, p in enumerate(row) if p != (128, 128, 128)]
            # Far enough out: the document is a small patch in the middle of the grey view.
            if not lit or lit[-1] - lit[0] > canvas.h // 4:
                return None
            return shot, canvas.y + lit[0], canvas.y + lit[-1], canvas.x + across[0], canvas.x + across[-1]

        shot, top, bottom, left, right = wait_until("the zoomed-out document", document_box, 15.0)
        s.screenshot("zoomed-out")
        edges = [shot.getpixel((u, v)) for v in (top, bottom) for u in range(left, right + 1)]
        edges += [shot.getpixel((u, v)) for u in (left, right) for v in range(top, bottom + 1)]
        dark = [p for p in edges if max(p) < 200]
        assert not dark, f"{len(dark)} dark pixels along the document's edges, e.g. {dark[:3]}"
