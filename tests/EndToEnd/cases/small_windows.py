"""The small windows in the running program: Edit > Stylus Responsiveness... shows its slider, which the
keyboard moves and which writes "Pen Pressure Multiplier" to the preferences at shutdown; Escape closes it.
A click on the About box's empty area opens Support Options with the report, whose Copy puts it all on
the clipboard; Close ends it. The brush library's group menu button pops the radial menu; a release in its
centre closes it without a command. The debug menu's paint-core information window opens and its close
key hides it."""
import os
import re
import subprocess
import time

from quillstead_e2e import SLOW, Session, run_tool, wait_until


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
        s.settle(2 * SLOW)
        s.screenshot("stylus responsiveness")
        slider = s.find("slider", timeout=5.0)
        s.click(*slider.rect.center)
        s.key("Home")
        s.settle(2 * SLOW)
        shot = s.screenshot("stylus responsiveness at less")
        s.key("Escape")
        s.wait_no_window("Stylus Responsiveness")
        # The Less end is the multiplier 2, kept with the preferences at exit.
        s.menu("File", "Exit")
        assert s.wait_exit() == 0
        prefs = os.path.join(s.data_folder, "userPreferences.xml")
        value = run_tool("xmllint", "--xpath", "string(//*[@name='Pen Pressure Multiplier']/@value)", prefs).strip()
        assert value and float(value) == 2.0, f"Pen Pressure Multiplier {value!r} in {open(prefs).read()[:400]}"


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
        s.settle(2 * SLOW)
        s.answer("DovezUdod Info", "Force Update")
        s.settle(2 * SLOW)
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


def tool_window(s, title):
    """The program's tool window of that title, raised as a window manager would; or None."""
    windows = s.windows()
    for i, w in enumerate(windows):
        if w.title == title:
            s.xdotool("windowraise", w.id)
            # Only once it stands above the main window: a click meant for it must not reach the canvas.
            main = [j for j, m in enumerate(windows) if m.title.startswith("Quillstead")]
            return w if not main or i > max(main) else None
    return None


def field_texts(s):
    """The texts of the program's text fields, the brush set groups' names among them; empty while the
    tree changes under the walk."""
    try:
        return [(n.text or "").strip() for n in s.app().walk(limit=60) if n.role == "text"]
    except Exception:  # an object went away while it was read
        return []


def menu_button(s, library, field):
    """The centre of the group's menu button, which shows once the group is chosen by a click beside its
    brushes: the blue dot in the button column there."""
    s.click(library.rect.x + library.rect.w - 40, field.rect.y + 2)
    left, right = field.rect.x + field.rect.w, library.rect.x + library.rect.w - 10

    def blue_dot(shot):
        px = shot.load()
        return [(x, y) for y in range(field.rect.y - 10, field.rect.y + 60) for x in range(left, right)
                if px[x, y][2] > 180 and px[x, y][0] < 90 and px[x, y][2] - px[x, y][1] > 40]

    spots = blue_dot(s.awaited("group chosen", "the group's menu button", blue_dot))
    assert spots, "no menu button beside the group"
    return (sum(x for x, _ in spots) // len(spots), sum(y for _, y in spots) // len(spots))


def test_the_brush_groups_menu_button_pops_the_radial_menu_and_a_flick_north_makes_a_set():
    with Session() as s:
        s.start()
        palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
        s.click(palette.rect.x + palette.rect.w * 3 // 4, palette.rect.y + 20 + 20)
        library = wait_until("the brush library", lambda: tool_window(s, "Brush Library"), 20.0)
        s.settle(2 * SLOW)
        tool_window(s, "Brush Library")
        before = field_texts(s)
        assert "Pencils" in before and "Set 01" not in before, before
        field = next(n for n in s.app().walk(limit=60) if n.role == "text" and (n.text or "").strip() == "Pencils")
        bx, by = menu_button(s, library, field)
        # Pressed and held still, the menu opens after its rest; a release in its centre chooses nothing.
        s.move(bx, by)
        s.xdotool("mousedown", 1)
        time.sleep(0.8 * SLOW)  # the press held until the marking menu opens, as a person holds it
        shot = s.screenshot("brush library marking menu")
        s.xdotool("mouseup", 1)
        s.settle(2 * SLOW)
        tool_window(s, "Brush Library")
        assert field_texts(s) == before, "a release in the centre changed the library"
        # The open menu drew around the button: far more non-background pixels than the library alone.
        px = shot.load()
        ring = [(bx + dx, by + dy) for dx, dy in ((0, -70), (70, 0), (-70, 0), (0, 70), (50, -50), (-50, 50))]
        assert any(px[x, y] != (255, 255, 255) for x, y in ring), "no menu items around the button"
        # A flick north: New Brush Set.
        s.move(bx, by)
        s.xdotool("mousedown", 1)
        for i in range(1, 9):
            s.move(bx, by - 10 * i)
            time.sleep(0.02)  # the drag's pace
        s.xdotool("mouseup", 1)
        # The new set reaches the accessibility tree in the program's own time and a walk of the whole tree
        # is slow on a loaded machine: only the program's idle time counts.
        s.wait_answer("the new set in the library", lambda: "Set 01" in field_texts(s), 10.0)
        tool_window(s, "Brush Library")
        s.screenshot("a new brush set")
