"""The preferences dialog in the program: two settings changed on its pages hold after a restart and act. The
Canvas page's fixed new-canvas size makes the next start's canvas that size, and the General page's PSD
default makes a name typed without an extension save as PSD; psd-tools and xmllint read what was written.
A screenshot of each page is left for people to look at."""
import os
import re

from quillstead_e2e import E2EError, SLOW, Session, run_tool, wait_until

# Each page with a control that shows only while the page is current (the Hotkeys and Lagoon pages have
# cases of their own in hotkeys_page.py).
PAGES = (("General", "check box", "Pen Mode"), ("Brush", "radio button", "Wintab"),
         ("Canvas", "check box", "Use width and height of window"), ("Hotkeys", None, None),
         ("Lagoon", None, None), ("Factory Defaults", "push button", "Restore"))


def _dialog(s):
    return s.wait_window("Preferences", 20.0)


def _page(s, name):
    tab = s.find("page tab", name=name)
    s.click(*tab.rect.center)
    role, marker = next((r, m) for n, r, m in PAGES if n == name)
    if marker is None:
        s.settle(2 * SLOW)
        return
    wait_until(f"the {name} page", lambda: s.find(role, name=marker).rect.w > 0, 5.0)


def _canvas_fields(s):
    """The width, height and resolution fields of the Canvas page, top to bottom."""
    fields = [n for n in s.app().walk(limit=14) if n.role == "text" and n.rect.w > 0 and n.rect.h > 0
              and n.name.startswith("Default Canvas Size")]
    fields.sort(key=lambda n: n.rect.y)
    if len(fields) != 3:
        raise E2EError(f"the Canvas page shows {len(fields)} fields")
    return fields


def _paper_size(shot, rect):
    """The width and height of the white paper under the middle of a screen rectangle: the white runs
    through its centre along the row and the column."""
    image = shot.convert("RGB")
    cx, cy = rect.x + rect.w // 2, rect.y + rect.h // 2

    def run(dx, dy):
        x, y, n = cx, cy, 0
        while rect.contains(x, y) and image.getpixel((x, y)) == (255, 255, 255):
            x, y, n = x + dx, y + dy, n + 1
        return n

    return run(1, 0) + run(-1, 0) - 1, run(0, 1) + run(0, -1) - 1


def _preference(path, kind, key):
    return run_tool("xmllint", "--xpath", f"string(/userPreferences/{kind}[@name='{key}']/@value)", path).strip()


def test_two_settings_hold_after_a_restart_and_act():
    from psd_tools import PSDImage

    with Session() as s:
        s.start()
        s.menu("Edit", "Preferences...")
        dialog = _dialog(s)
        s.focus(dialog)
        for name, _, _ in PAGES:
            _page(s, name)
            s.screenshot("page " + name)

        # The Canvas page: a fixed size of 800 x 600 pixels instead of the window's.
        _page(s, "Canvas")
        box = s.find("check box", name="Use width and height of window")
        assert box.checked, "the window's size is not the default"
        s.click(*box.rect.center)
        wait_until("the size fields to open", lambda: _canvas_fields(s)[0].enabled, 5.0)
        width, height, _ = _canvas_fields(s)
        for field, value in ((width, "800"), (height, "600")):
            s.click(*field.rect.center)
            s.key("ctrl+a")
            s.type(value)
            s.key("Tab")
        wait_until("the typed sizes", lambda: [f.text for f in _canvas_fields(s)[:2]] == ["800", "600"], 5.0)
        s.screenshot("canvas page changed")

        # The General page: new files save as PSD.
        _page(s, "General")
        psd = s.find("radio button", name="PSD")
        s.click(*psd.rect.center)
        wait_until("PSD chosen", lambda: s.find("radio button", name="PSD").checked, 5.0)
        s.click(*s.find("push button", label="OK").rect.center)
        s.wait_no_window("Preferences")

        # OK writes the file before the next start: the dialog may close a moment before a loaded machine has
        # renamed the written file into place.
        prefs = os.path.join(s.data_folder, "userPreferences.xml")
        wait_until("the preferences file written", lambda: os.path.exists(prefs), 10.0)
        assert _preference(prefs, "bool", "New Canvas Size From Window") == "false"
        assert float(_preference(prefs, "float", "New Canvas Width")) == 800
        assert float(_preference(prefs, "float", "New Canvas Height")) == 600
        assert _preference(prefs, "bool", "Default save format is Tiff") == "false"

        s.menu("File", "Exit")
        assert s.wait_exit(30.0) == 0

        # The next start: the canvas has the new size, and a name without an extension saves as PSD.
        s.start()
        canvas = s.canvas_rect()
        # The canvas is the paper at the middle of the view, at 100 %.
        wait_until("an 800 x 600 canvas", lambda: _paper_size(s.screenshot(), canvas) == (800, 600), 20.0)
        s.settle(2 * SLOW)
        s.screenshot("canvas after restart")
        # Ctrl+, opens the dialog again with the stored values.
        s.key("ctrl+comma")
        s.focus(_dialog(s))
        _page(s, "Canvas")
        assert not s.find("check box", name="Use width and height of window").checked
        assert [f.text for f in _canvas_fields(s)[:2]] == ["800", "600"]
        s.click(*s.find("push button", label="Cancel").rect.center)
        s.wait_no_window("Preferences")

        target = s.out("after restart")
        s.menu("File", "Save As...")
        save = s.wait_window(re.compile(r"Save.*"))
        s.focus(save)
        field = s.find("text", label=None, name=re.compile(r"(File name:?|)"), timeout=5.0)
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type(target)
        s.key("Return")
        saved = target + ".psd"
        wait_until(f"{saved} to be written", lambda: os.path.exists(saved) and s.window(save.title) is None, 60.0)
        s.settle(2 * SLOW)
        psd_file = PSDImage.open(saved)
        assert psd_file.size == (800, 600), psd_file.size
        assert not os.path.exists(target + ".tif")
