"""The brush palette and the brush library in the running program: the palette opens docked at the main
window's left edge with the pinned set's brushes; clicking three different brush buttons and painting one
stroke after each leaves three different strokes in the saved TIFF; the palette's library button opens the
brush library beside it, which lists every factory set by name.

The tool windows stay above the main window that owns them, also without a window manager and after the
main window took the focus: the case checks the stacking order before it looks at or clicks into them."""
import json
import os
import subprocess

from quillstead_e2e import SLOW, Session, read_image, wait_until

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "brushes",
                      "factory-brushes.json")
CELL = 40
# The palette's window title bar and title strip above its grid, in pixels at scale 1.
GRID_TOP = 20 + 41


def tool_window(s, title):
    """The program's tool window of that title once it stands above the main window (nothing raises it but
    the program); or None, to be asked again."""
    windows = s.windows()
    main = [i for i, w in enumerate(windows) if w.title.startswith("Quillstead")]
    for i, w in enumerate(windows):
        if w.title == title:
            return w if main and i > main[-1] else None
    return None


def bands_of(image):
    """The runs of rows holding ink, top to bottom, each with its darkness and ink count."""
    import numpy as np
    from PIL import Image

    grey = Image.alpha_composite(Image.new("RGBA", image.size, (255, 255, 255, 255)), image).convert("L")
    pixels = np.asarray(grey)
    rows = [row[row < 245].tolist() for row in pixels]
    bands, start = [], None
    for y, ink in enumerate(rows + [[]]):
        if len(ink) > 10 and start is None:
            start = y
        elif len(ink) <= 10 and start is not None:
            bands.append((start, y))
            start = None
    out = []
    for top, bottom in bands:
        ink = [v for y in range(top, bottom) for v in rows[y]]
        out.append({"rows": (top, bottom), "count": len(ink), "darkest": min(ink), "mean": sum(ink) / len(ink)})
    return out


def test_three_palette_brushes_paint_three_strokes_and_the_library_lists_the_sets():
    with open(SOURCE) as f:
        set_names = [st["name"] for st in json.load(f)["sets"]]
    with Session() as s:
        s.start()
        palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
        assert palette.rect.w == 82, f"the two-column palette is 2 x 40 + 2 pixels wide: {palette.rect}"
        main = s.main_window().rect
        assert palette.rect.x == main.x, f"the palette {palette.rect} is not at the main window's left edge"
        canvas = s.canvas_rect()
        left, right = max(canvas.x, palette.rect.x + palette.rect.w) + 150, canvas.x + canvas.w - 150
        cells = [(0, 0), (1, 0), (0, 1)]
        rows = []
        for i, (column, row) in enumerate(cells):
            tool_window(s, "Brush Palette")
            x = palette.rect.x + 1 + column * CELL + CELL // 2
            y = palette.rect.y + GRID_TOP + row * CELL + CELL // 2
            s.click(x, y)
            s.settle(2 * SLOW)
            stroke_y = canvas.y + canvas.h * (i + 1) // 4
            rows.append(stroke_y)
            s.focus(s.main_window())
            s.drag(s.line((left, stroke_y), (right, stroke_y), steps=30))
        tool_window(s, "Brush Palette")
        s.screenshot("three palette brushes")

        path = s.out("three brushes.tif")
        s.save_as(path)
        bands = bands_of(read_image(path))
        assert len(bands) == 3, f"{len(bands)} strokes in the saved picture: {bands}"
        looks = {(round(b["mean"] / 8), round(b["count"] / max(1, bands[0]["count"]) * 4), b["darkest"] // 16)
                 for b in bands}
        assert len(looks) == 3, f"the three strokes are not three different brushes: {bands}"

        # The library button of the palette's title strip opens the library beside it.
        tool_window(s, "Brush Palette")
        s.click(palette.rect.x + palette.rect.w * 3 // 4, palette.rect.y + 20 + 20)
        library = wait_until("the brush library", lambda: tool_window(s, "Brush Library"), 20.0)
        s.settle(2 * SLOW)
        tool_window(s, "Brush Palette")
        tool_window(s, "Brush Library")
        s.screenshot("palette and library beside the canvas")
        app = s.app()
        names = set()
        for n in app.walk(limit=60):
            if n.role == "text":
                names.add(n.text.strip())
        missing = [name for name in set_names if not any(t.startswith(name[:20]) for t in names)]
        assert not missing, f"the library does not list {missing}; its fields: {sorted(names)}"
        assert library.rect.x == main.x + 103 and library.rect.w == 384, f"the library at {library.rect}"


def _open_library(s, palette):
    tool_window(s, "Brush Palette")
    s.click(palette.rect.x + palette.rect.w * 3 // 4, palette.rect.y + 20 + 20)
    library = wait_until("the brush library", lambda: tool_window(s, "Brush Library"), 20.0)
    s.settle(2 * SLOW)
    return library


def _preview_labels(s, library):
    """The brush name and set name the library's preview shows, top to bottom."""
    labels = [n for n in s.app().walk(limit=60) if n.role == "label" and n.rect.w > 0
              and library.rect.contains(n.rect.x, n.rect.y) and n.name != "Brush Library"]
    labels.sort(key=lambda n: n.rect.y)
    return tuple(n.name for n in labels[:2])


def test_randomize_in_the_library_gives_each_stroke_a_brush_of_the_set():
    """The dice of a selected set in the library turns randomize on: every stroke of the brush tool ends
    with a brush of the current brush's set picked at random, which the next stroke paints with."""
    with Session() as s:
        s.start()
        palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
        library = _open_library(s, palette)
        assert _preview_labels(s, library) == ("Hard Pencil", "Pencils"), _preview_labels(s, library)
        # A set's buttons show on the selected set only: a click on the first set's free space selects it.
        group = min((n for n in s.app().walk(limit=60) if n.role == "frame" and n.rect.w == library.rect.w - 16),
                    key=lambda n: n.rect.y).rect
        s.click(group.x + group.w - 60, group.y + group.h - 10)

        def dice():
            column = [n for n in s.app().walk(limit=60) if n.role == "check box" and n.rect.w == 25
                      and group.contains(n.rect.x, n.rect.y) and n.rect.x > group.x + group.w - 60]
            return max(column, key=lambda n: n.rect.y) if column else None

        button = wait_until("the set's randomize button", dice, 5.0)
        s.click(*button.rect.center)
        wait_until("randomize on", lambda: dice().checked, 5.0)
        tool_window(s, "Brush Library")
        s.screenshot("randomize on")

        canvas = s.canvas_rect()
        left = max(canvas.x, library.rect.x + library.rect.w) + 100
        right = canvas.x + canvas.w - 100
        seen = []
        for i in range(5):
            y = canvas.y + canvas.h * (i + 1) // 7
            s.focus(s.main_window())
            s.drag(s.line((left, y), (right, y), steps=30))
            s.settle(2 * SLOW)
            tool_window(s, "Brush Library")
            seen.append(_preview_labels(s, library))
        s.screenshot("five strokes with randomize")
        assert all(set_name == "Pencils" for _, set_name in seen), f"a brush from another set: {seen}"
        assert len({name for name, _ in seen}) >= 2, f"five strokes ended with one brush: {seen}"

        path = s.out("random brushes.tif")
        s.save_as(path)
        bands = bands_of(read_image(path))
        assert len(bands) == 5, f"{len(bands)} strokes in the saved picture: {bands}"
        looks = {(round(b["mean"] / 8), b["darkest"] // 16, round(b["count"] / max(1, bands[0]["count"]) * 4))
                 for b in bands}
        assert len(looks) >= 2, f"the five strokes look alike: {bands}"


def test_the_single_column_preference_narrows_the_open_palette_at_once():
    """"Single column brush palette" ticked on the Brush page of Preferences gives the open palette one
    column of brushes as soon as OK is pressed, and unticked two again."""
    with Session() as s:
        s.start()
        palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
        assert palette.rect.w == 2 * CELL + 2, f"the palette starts with two columns: {palette.rect}"
        for single, width in ((True, CELL + 2), (False, 2 * CELL + 2)):
            s.menu("Edit", "Preferences...")
            s.focus(s.wait_window("Preferences", 20.0))
            tab = s.find("page tab", name="Brush")
            s.click(*tab.rect.center)
            box = wait_until("the Brush page", lambda: s.find("check box", name="Single column brush palette"), 5.0)
            assert box.checked != single, f"the box is {'ticked' if box.checked else 'clear'} before the click"
            s.click(*box.rect.center)
            wait_until("the click to land", lambda: s.find("check box", name="Single column brush palette").checked
                       == single, 5.0)
            s.click(*s.find("push button", label="OK").rect.center)
            narrowed = wait_until(f"a palette {width} pixels wide",
                                  lambda: (lambda w: w if w is not None and w.rect.w == width else None)(
                                      tool_window(s, "Brush Palette")), 10.0)
            assert narrowed.rect.x == palette.rect.x, f"the palette moved: {narrowed.rect} from {palette.rect}"
            s.settle(2 * SLOW)
            tool_window(s, "Brush Palette")
            s.screenshot("single column" if single else "two columns again")


def _fields(s, window):
    """The text fields inside the window's rectangle, top to bottom: the library's set names."""
    found = []
    for n in s.app().walk(limit=80):
        if n.role != "text":
            continue
        try:
            r = n.rect
        except NotImplementedError:
            continue
        if r.w > 0 and r.h > 0 and window.rect.contains(r.x, r.y):
            found.append(n)
    return sorted(found, key=lambda n: n.rect.y)


def test_a_set_opened_from_outside_with_the_library_open_is_scrolled_into_view():
    """A brush package exported from Brush Properties and handed to a second start while the library is
    open comes in as a new set at the end of the list, and the library scrolls down to it."""
    with Session() as s:
        s.start()
        palette = wait_until("the brush palette", lambda: tool_window(s, "Brush Palette"), 20.0)
        package = s.out("Outside Brush.qelbrushes")
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 20 + 20)
        editor = wait_until("Brush Properties", lambda: tool_window(s, "Brush Properties"), 20.0)
        s.settle(2 * SLOW)
        export = wait_until("the Export button", lambda: next(
            (n for n in s.app().walk(limit=400) if n.role == "push button" and n.name == "Export"), None), 10.0)
        s.click(*export.rect.center)
        question = s.wait_window("Save As", 20.0)
        s.focus(question)
        field = wait_until("the file name field", lambda: next(iter(_fields(s, question)), None), 10.0)
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type(package)
        s.key("Return")
        wait_until("the package", lambda: os.path.exists(package) and s.window("Save As") is None, 30.0)
        tool_window(s, "Brush Palette")
        s.click(palette.rect.x + palette.rect.w // 4, palette.rect.y + 20 + 20)
        wait_until("Brush Properties to close", lambda: s.window("Brush Properties") is None, 10.0)

        with open(SOURCE) as f:
            factory = {st["name"] for st in json.load(f)["sets"]}
        library = _open_library(s, palette)
        before = [n.text for n in _fields(s, library)]
        assert before and before[0] == "Pencils", f"the library does not start at its first set: {before}"
        second = subprocess.run([os.environ["QS_EXECUTABLE"], package], env=s.environment(),
                                cwd=s.folder("home"), capture_output=True, timeout=60 * SLOW)
        assert second.returncode == 0, second

        def scrolled():
            names = [n for n in _fields(s, library) if n.text not in factory]
            return names[0] if names else None

        wait_until("the new set in the library", scrolled, 30.0)
        s.settle(4 * SLOW)
        tool_window(s, "Brush Library")
        new = scrolled()
        fields = _fields(s, library)
        assert fields[-1].text == new.text, f"the new set is not the last: {[n.text for n in fields]}"
        bottom = library.rect.y + library.rect.h
        assert new.rect.y + new.rect.h <= bottom, f"the new set {new.rect} lies below the library {library.rect}"
        assert new.rect.y >= library.rect.y + 150, f"the new set {new.rect} is above the list {library.rect}"
        s.screenshot("set opened from outside")
