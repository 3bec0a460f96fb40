"""The brush palette and the brush library in the running program: the palette opens docked at the main
window's left edge with the pinned set's brushes; clicking three different brush buttons and painting one
stroke after each leaves three different strokes in the saved TIFF; the palette's library button opens the
brush library beside it, which lists every factory set by name.

Without a window manager nothing keeps the tool windows above the main window that owns them, so the case
raises them as a window manager would (xdotool windowraise) before it looks at or clicks into them."""
import json
import os
import time

from quillstead_e2e import SLOW, Session, read_image, wait_until

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "brushes",
                      "factory-brushes.json")
CELL = 40
# The palette's window title bar and title strip above its grid, in pixels at scale 1.
GRID_TOP = 20 + 41


def tool_window(s, title):
    """The program's tool window of that title, raised; or None."""
    for w in s.windows():
        if w.title == title:
            s.xdotool("windowraise", w.id)
            return w
    return None


def bands_of(image):
    """The runs of rows holding ink, top to bottom, each with its darkness and ink count."""
    from PIL import Image
    grey = Image.alpha_composite(Image.new("RGBA", image.size, (255, 255, 255, 255)), image).convert("L")
    width, height = grey.size
    px = grey.load()
    rows = [[px[x, y] for x in range(width) if px[x, y] < 245] for y in range(height)]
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
            time.sleep(0.3 * SLOW)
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
        time.sleep(0.5 * SLOW)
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
