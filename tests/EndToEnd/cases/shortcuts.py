"""The shortcuts the menus show, pressed with the canvas focused: each runs its item's command. What each
did is seen on the screen (the stroke, the paper's size), in the menus' states and in the windows that
open."""
import re

from quillstead_e2e import Session, wait_until


def crop(shot, rect):
    return shot.crop((rect.x, rect.y, rect.x + rect.w, rect.y + rect.h))


def ink_box(session, canvas):
    """The box on the screen of the ink on the canvas: the first factory brush, a hard pencil, draws a thin grey
    line; the paper is white and the flat grey 128 around it is no ink."""
    shot = crop(session.without_widgets(session.screenshot()), canvas).convert("L")
    return shot.point(lambda v: 255 if v < 200 and abs(v - 128) > 3 else 0).getbbox()


def dark_pixels(session, canvas):
    shot = crop(session.without_widgets(session.screenshot()), canvas).convert("L")
    shot = shot.point(lambda v: 1 if v < 200 and abs(v - 128) > 3 else 0)
    return sum(shot.getdata())


def stroke_width(session, canvas):
    box = ink_box(session, canvas)
    return box[2] - box[0] if box else 0


def stroke_shown(session, canvas):
    return ink_box(session, canvas) is not None


def test_the_shortcuts_the_menus_show_run_their_commands_from_the_canvas():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        # The menus show the keys this case presses.
        shown = {("Edit", "Undo"): "Ctrl+Z", ("Edit", "Redo"): "Ctrl+Y", ("Edit", "Select All"): "Ctrl+A",
                 ("File", "Open..."): "Ctrl+O", ("File", "Save"): "Ctrl+S", ("View", "Zoom In"): "Ctrl++",
                 ("View", "Zoom Out"): "Ctrl+-", ("View", "Fit to View"): "Ctrl+0"}
        for path, key in shown.items():
            assert s.menu_item(*path).shortcut == key, (path, s.menu_item(*path).shortcut)
        s.focus(s.main_window())

        x0, y0 = canvas.x + canvas.w // 3, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 80), steps=20))
        wait_until("the stroke on the screen", lambda: stroke_shown(s, canvas))
        s.key("ctrl+z")
        wait_until("Ctrl+Z to undo the stroke", lambda: not stroke_shown(s, canvas))
        s.key("ctrl+y")
        wait_until("Ctrl+Y to redo the stroke", lambda: stroke_shown(s, canvas))
        s.screenshot("stroke redone")

        fitted = stroke_width(s, canvas)
        s.key("ctrl+plus")
        wait_until("Ctrl++ to zoom in", lambda: stroke_width(s, canvas) > fitted + 10)
        s.key("ctrl+minus", "ctrl+minus")
        wait_until("Ctrl+- to zoom out", lambda: 0 < stroke_width(s, canvas) < fitted - 10)
        s.key("ctrl+0")
        wait_until("Ctrl+0 to fit the canvas again", lambda: abs(stroke_width(s, canvas) - fitted) <= 3)

        # The selection's outline shows as dark dashes around the paper.
        before = dark_pixels(s, canvas)
        s.key("ctrl+a")
        wait_until("Ctrl+A to select all", lambda: dark_pixels(s, canvas) > before + 500)
        s.screenshot("all selected")
        # The selection that shows can be dropped or inverted from the Edit menu.
        for item in ("Deselect", "Invert Selection"):
            assert s.menu_item("Edit", item).enabled, item
        s.focus(s.main_window())

        s.key("ctrl+s")
        saving = s.wait_window(re.compile(r"Save.*"))
        s.focus(saving)
        s.key("Escape")
        s.wait_no_window(saving.title)
        s.focus(s.main_window())
        # Opening another file first offers to save the changed picture.
        s.key("ctrl+o")
        s.answer(re.compile(r"Quillstead( Pro)?"), "Cancel")
        s.focus(s.main_window())
        # Exit asks the same question; No ends the program.
        s.key("ctrl+q")
        s.answer(re.compile(r"Quillstead( Pro)?"), "No")
        assert s.wait_exit() == 0
