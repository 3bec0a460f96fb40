"""What the menus and the wheel reach: Image > Adjust with its Invert, Help > About, the wheel's zoom, and
each View item showing its own key."""
import re

from quillstead_e2e import Session, wait_until


def crop(shot, rect):
    return shot.crop((rect.x, rect.y, rect.x + rect.w, rect.y + rect.h))


def ink_box(session, canvas):
    shot = crop(session.screenshot(), canvas).convert("L").point(lambda v: 255 if v < 200 and abs(v - 128) > 3 else 0)
    return shot.getbbox()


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
