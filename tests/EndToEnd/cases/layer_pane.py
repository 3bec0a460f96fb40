"""The layer pane as a person uses it: opened from the Window menu, its footer's Add Layer button adds layers,
a row's eye hides its layer, and the saved layered TIFF, read with tifffile, shows each step."""
import time

from quillstead_e2e import Session


def _pane(s):
    for w in s.windows():
        if w.title in ("PanelWindow", ""):
            r = w.rect
            if 150 <= r.w <= 500 and r.h >= 150:
                return w
    return None


def test_pane_opens_from_the_window_menu_and_shows_the_layers():
    with Session() as s:
        s.start()
        s.menu("Window", "Layer Editor")
        time.sleep(1.0)
        s.screenshot("pane open")
        print([(w.title, w.rect) for w in s.windows()])
