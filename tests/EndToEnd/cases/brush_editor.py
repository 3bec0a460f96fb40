"""The brush editor in the running program: the palette's Brush Properties toggle opens "Brush Properties" on
the current brush; a size and an opacity typed into its Basic tab make the next stroke wider and lighter
than the one before (read back from the saved TIFF with Pillow); its Advanced tab shows the four sections;
Export writes a brush package, whose members Python's zipfile lists and whose brush XML xmllint reads; the
package, handed to a second start of the program as a file opened from outside, comes back as a brush of
its own under another name in a new set, with the edited size and opacity (read with Python's sqlite3 from
the user library after the program quit). The open editor follows a brush picked in the palette, and the
palette's right click on a brush opens the closed editor on it.

Without a window manager nothing keeps the tool windows above the main window that owns them, so the case
raises them as a window manager would (xdotool windowraise) before it looks at or clicks into them."""
import glob
import json
import os
import sqlite3
import subprocess
import zipfile

from quillstead_e2e import SLOW, Session, saved_picture as save, start_with_brush, stroke_band, wait_until

BRUSH = "Round Brush"
COMMAND = 20100
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "brushes",
                      "factory-brushes.json")


def _listed(s, title):
    return next((w for w in s.windows() if w.title == title), None)


def tool_window(s, title):
    """The program's tool window of that title, raised, once it keeps its place while the program falls
    quiet (a window is listed before it has its size and place); or None, to be asked again."""
    first = _listed(s, title)
    if first is None:
        return None
    s.xdotool("windowraise", first.id)
    s.settle(0.5 * SLOW)
    again = _listed(s, title)
    place = lambda w: (w.rect.x, w.rect.y, w.rect.w, w.rect.h)  # noqa: E731
    return again if again is not None and place(again) == place(first) else None


def controls(s, window, role):
    """The accessible controls of a role inside the window's rectangle, top to bottom."""
    found = []
    for n in s.app().walk(limit=400):
        if n.role != role:
            continue
        try:
            r = n.rect
        except NotImplementedError:
            continue
        if r.w > 0 and window.rect.contains(r.x, r.y):
            found.append(n)
    return sorted(found, key=lambda n: (n.rect.y, n.rect.x))


def type_into(s, field, text):
    s.click(*field.rect.center)
    s.key("ctrl+a")
    s.type(text)
    s.key("Return")
    s.settle(2 * SLOW)


def test_brush_properties_make_the_stroke_wider_and_lighter_and_the_exported_brush_comes_back():
    with Session() as s:
        start_with_brush(s, COMMAND, BRUSH)
        s.start()
        palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
        canvas = s.canvas_rect()
        left, right = max(canvas.x, palette.rect.x + palette.rect.w) + 100, canvas.x + canvas.w // 3
        rows = [canvas.y + canvas.h // 4, canvas.y + canvas.h * 5 // 8]
        middle = (left + right) // 2
        s.focus(s.main_window())
        s.drag(s.line((left, rows[0]), (right, rows[0]), steps=30))

        # The palette's Brush Properties toggle, the left button of its title strip.
        tool_window(s, "Brush Palette")
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 20 + 20)
        editor = wait_until("Brush Properties", lambda: tool_window(s, "Brush Properties"), 20.0)
        s.settle(2 * SLOW)
        assert editor.rect.w == 304, f"the window is 304 pixels wide at 96 DPI: {editor.rect}"
        names = [n.text for n in controls(s, editor, "text")]
        assert BRUSH in names, f"the editor shows {names}, not the current brush"
        spins = controls(s, editor, "spin button")
        assert len(spins) == 2, f"the Basic tab of a round brush shows Size and Opacity: {[n.text for n in spins]}"
        size, opacity = spins
        type_into(s, size, "60")
        tool_window(s, "Brush Properties")
        type_into(s, opacity, "40")
        tool_window(s, "Brush Properties")
        s.settle(2 * SLOW)
        values = [n.text for n in controls(s, editor, "spin button")]
        assert values[0].startswith("60") and values[1].startswith("40"), f"the rows show {values}"
        s.screenshot("basic tab")

        tabs = {n.name: n for n in controls(s, editor, "page tab")}
        s.click(*tabs["Advanced"].rect.center)
        s.settle(2 * SLOW)
        tool_window(s, "Brush Properties")
        sections = [n.name for n in controls(s, editor, "label")]
        for title in ("Pressure", "Stamp"):
            assert title in sections, f"the Advanced tab shows {sections}"
        s.screenshot("advanced tab")
        s.click(*tabs["Basic"].rect.center)

        s.focus(s.main_window())
        s.drag(s.line((left, rows[1]), (right, rows[1]), steps=30))
        # The toggle closes the window again (its text fields would otherwise meet the save question's).
        tool_window(s, "Brush Palette")
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 20 + 20)
        wait_until("Brush Properties to close", lambda: s.window("Brush Properties") is None, 10.0)
        image, box = save(s, "before and after.tif")
        assert box is not None, "nothing painted"
        (before_rows, before_dark), (after_rows, after_dark) = [
            stroke_band(image, middle - canvas.x, row - canvas.y, 80, 245) for row in rows]
        assert before_rows > 20, f"the first stroke is missing or a hairline: {before_rows} rows"
        assert after_rows > before_rows * 1.8, f"size 60 is not wider than 24: {before_rows} -> {after_rows} rows"
        assert after_dark > before_dark + 60, f"opacity 40 % is not lighter: {before_dark} -> {after_dark}"

        # Export: the save question, answered by typing the whole path.
        package = s.out("Round Brush.qelbrushes")
        tool_window(s, "Brush Palette")
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 20 + 20)
        editor = wait_until("Brush Properties", lambda: tool_window(s, "Brush Properties"), 20.0)
        s.settle(2 * SLOW)
        buttons = {n.name: n for n in controls(s, editor, "push button")}
        s.click(*buttons["Export"].rect.center)
        question = s.wait_window("Save As", 20.0)
        s.focus(question)
        field = wait_until("the file name field", lambda: next(iter(controls(s, question, "text")), None), 10.0)
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type(package)
        s.key("Return")
        wait_until("the package", lambda: os.path.exists(package) and s.window("Save As") is None, 30.0)
        with zipfile.ZipFile(package) as z:
            assert z.testzip() is None
            members = sorted(z.namelist())
            xml = z.read("Round Brush.xml")
        assert "Round Brush.xml" in members and any(m.endswith(".png") for m in members), members
        assert all("/" not in m for m in members), members
        xml_path = s.out("Round Brush.xml")
        with open(xml_path, "wb") as f:
            f.write(xml)
        root = subprocess.run(["xmllint", "--xpath", "concat(name(/*), ' ', /*/@version)", xml_path],
                              capture_output=True, text=True, timeout=30)
        assert root.returncode == 0 and root.stdout.strip() == "brushPresets 2.0", root

        # The editor follows the brush picked in the palette (its pinned set, the pencils); closed, the
        # palette's right click on a brush opens it on that brush.
        def cell(column, row):
            return palette.rect.x + 1 + column * 40 + 20, palette.rect.y + 20 + 41 + row * 40 + 20

        def shows(name):
            return name in [n.text for n in controls(s, editor, "text")]

        tool_window(s, "Brush Palette")
        s.click(*cell(0, 0))
        wait_until("the editor on the picked brush", lambda: shows("Hard Pencil"), 10.0)
        tool_window(s, "Brush Palette")
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 20 + 20)
        wait_until("Brush Properties to close", lambda: s.window("Brush Properties") is None, 10.0)
        tool_window(s, "Brush Palette")
        s.click(*cell(1, 0), button=3)
        editor = wait_until("Brush Properties", lambda: tool_window(s, "Brush Properties"), 20.0)
        wait_until("the editor on the right-clicked brush", lambda: shows("HB Pencil"), 10.0)
        s.screenshot("edit brush")

        # Back in: opened from outside, as a file manager hands it to a second start. The library takes it
        # as a new brush of its own, beside the edited factory brush, in a new set.
        second = subprocess.run([os.environ["QS_EXECUTABLE"], package], env=s.environment(),
                                cwd=s.folder("home"), capture_output=True, timeout=60 * SLOW)
        assert second.returncode == 0, second
        wait_until("the brush library", lambda: tool_window(s, "Brush Library"), 30.0)
        s.settle(4 * SLOW)
        tool_window(s, "Brush Library")
        fields = [n.text for n in s.app().walk(limit=80) if n.role == "text"]
        with open(SOURCE) as f:
            factory_sets = [st["name"] for st in json.load(f)["sets"]]
        new_sets = [t for t in fields if t and t not in factory_sets and t != BRUSH]
        assert new_sets, f"no new set in the library: {fields}"
        s.screenshot("imported set")

        s.menu("File", "Exit")
        assert s.wait_exit() == 0
        libraries = glob.glob(os.path.join(s.data_folder, "UserBrushes_v*.sqlite3"))
        assert len(libraries) == 1, libraries
        with sqlite3.connect(f"file:{libraries[0]}?mode=ro", uri=True) as db:
            rows = db.execute(
                "SELECT s.name, b.id, b.personalizedName, b.maximumRadius, b.maximumStrokeOpacity FROM BrushSet s "
                "JOIN Brush_BrushSet_Map m ON m.setUUID = s.uuid JOIN CustomBrush b ON b.id = m.brushUUID "
                "WHERE s.name = ?", (new_sets[0],)).fetchall()
        assert len(rows) == 1, f"the new set {new_sets[0]} holds {rows}"
        _, brush_id, name, radius, strength = rows[0]
        assert brush_id != BRUSH and name != BRUSH, f"the imported brush is not a brush of its own: {rows}"
        assert abs(radius - 60) < 0.01 and abs(strength - 0.4) < 0.01, f"the edited values did not come back: {rows}"
