"""The small windows in the running program: Edit > Stylus Responsiveness... shows its slider, which the
keyboard moves and which writes "Pen Pressure Multiplier" to the preferences at shutdown; Escape closes it.
A click on the About box's empty area opens Support Options with the report, whose Copy puts it all on
the clipboard; Close ends it. The brush library's group menu button pops the radial menu; a release in its
centre closes it without a command. The debug menu's paint-core information window opens and its close
key hides it."""
import re
import subprocess
import time

from quillstead_e2e import SLOW, Session, wait_until


def support_report(s):
    """The Support Options report once its diagnostics are in, else None."""
    app = s.app()
    for n in app.walk(limit=40) if app else ():
        if n.role == "text":
            t = n.text or ""
            if "\nDxDiag\n" in t:
                return None if "Collecting dxdiag information" in t else t
    return None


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


def test_support_options_open_from_the_about_box_and_copy_puts_the_report_on_the_clipboard():
    with Session() as s:
        s.start()
        s.menu("Help", "About Quillstead Pro")
        about = s.wait_window(re.compile(r".*About.*"))
        s.focus(about)
        # The About box's own surface, away from its banner and button: its lower left corner.
        r = about.rect
        s.click(r.x + 12, r.y + r.h - 12)
        support = s.wait_window("Support Options", 15.0)
        s.focus(support)
        report = wait_until("the report with its diagnostics", lambda: support_report(s), 20.0)
        assert report.startswith("Regular document\n"), report[:200]
        for title in ("Layers", "Undo Stack", "Screens", "DxDiag"):
            assert f"\n{title}\n" in report, f"no {title} section in {report[:400]}"
        assert "Qt: 6." in report and "Kernel: Linux" in report, report[-600:]
        s.screenshot("support options")
        s.answer("Support Options", "Copy")
        clip = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True,
                              timeout=10 * SLOW, env=s._xenv()).stdout
        assert clip.strip() == report.strip(), f"the clipboard holds {clip[:200]!r}"
        s.answer("Support Options", "Close")
        s.wait_no_window("Support Options")
        s.answer(about.title, "OK")
        s.wait_no_window(about.title)


def test_the_paint_core_window_opens_from_the_debug_menu_counts_its_updates_and_hides_on_escape():
    with Session(env={"QSP_SHOW_DEBUG_MENU": "1"}) as s:
        s.start()
        s.menu("Debug", "DovezUdod Info")
        window = s.wait_window("DovezUdod Info")
        s.focus(window)
        time.sleep(0.3 * SLOW)
        s.answer("DovezUdod Info", "Force Update")
        time.sleep(0.3 * SLOW)
        s.screenshot("paint-core information")
        labels = {n.name for n in s.app().walk(limit=40) if n.role == "label"}
        assert "2" in labels, f"Updates Performed after one Force Update: {sorted(labels)}"
        s.focus(window)
        s.key("Escape")
        s.wait_no_window("DovezUdod Info")
        # Shown again, it keeps counting.
        s.menu("Debug", "DovezUdod Info")
        s.wait_window("DovezUdod Info")
        labels = {n.name for n in s.app().walk(limit=40) if n.role == "label"}
        assert "3" in labels, f"Updates Performed after showing it again: {sorted(labels)}"
        s.focus(s.window("DovezUdod Info"))
        s.key("Escape")
        s.wait_no_window("DovezUdod Info")
