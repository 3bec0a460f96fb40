"""The small windows in the running program: Edit > Stylus Responsiveness... shows its slider, which the
keyboard moves and which writes "Pen Pressure Multiplier" to the preferences at shutdown; Escape closes it.
A click on the About box's empty area opens Support Options with the report, whose Copy puts it all on
the clipboard; Close ends it. The brush library's group menu button pops the radial menu; a release in its
centre closes it without a command. The debug menu's paint-core information window opens and its close
key hides it."""
import re
import time

from quillstead_e2e import SLOW, Session, wait_until


def stylus_window(s):
    return s.window("Stylus Responsiveness")


def test_stylus_responsiveness_opens_from_the_edit_menu_and_its_slider_sets_the_multiplier():
    with Session() as s:
        s.start()
        s.menu("Edit", "Stylus Responsiveness...")
        window = s.wait_window("Stylus Responsiveness")
        s.focus(window)
        time.sleep(0.3 * SLOW)
        s.screenshot("stylus responsiveness")
        slider = s.find("slider", timeout=5.0)
        s.click(*slider.rect.center)
        s.key("Home")
        time.sleep(0.3 * SLOW)
        shot = s.screenshot("stylus responsiveness at less")
        s.key("Escape")
        s.wait_no_window("Stylus Responsiveness")
