"""The colour editor in the program: Window > Color Editor opens it; a hue, saturation and value typed
into its HSV fields become the brush's colour, the editor closes, and the stroke painted next has that
colour in the saved picture. Keys typed into its hex field reach the field and fire no hotkey; the hue
ring and the saturation/lightness diamond show the colours of their formulas; harmony and gradient rows
pin and, with the Random tab, survive a restart; in Random mode each stroke gets a colour of its own.
Every page is screenshotted."""
import colorsys
import math
import os

from quillstead_e2e import SLOW, Session, read_image, run_tool, saved_picture, wait_until

# Places in the editor window (design pixels at scale 1, from the window's top left, title bar
# included): the tabs, the spin fields of the HSV and Random panels, the hex field, the buttons that
# open the harmony and gradients pages and the pages' Back button, the close button of the title bar.
TABS = {"HSL": (30, 367), "HSV": (66, 367), "RGB": (101, 367), "Random": (137, 367), "Gradients": (171, 367)}
FIELDS = {"H": (165, 404), "S": (165, 450), "V": (165, 496)}
RANDOM_FIELDS = {"H": (163, 436), "S": (163, 482), "L": (163, 528)}
HEX = (101, 323)
HARMONY_BUTTON = (183, 44)
GRADIENTS_BUTTON = (183, 73)
BACK = (30, 40)
CLOSE = (190, 10)
# The top of the hue ring, and the Random panel's combo box.
RING_TOP = (101, 110)
RANDOM_COMBO = (60, 396)
# The colour strips: the main page's harmony row and pinned gradient row, and the rows of the harmony
# and gradients pages, each as (left, right, y).
MAIN_HARMONY_ROW = (69, 170, 49)
MAIN_GRADIENT_ROW = (69, 170, 78)
HARMONY_ROWS = {"Complementary": 106, "Split Complementary": 141, "Analogous": 176, "Triadic": 211, "Tetradic": 246}
GRADIENT_ROWS = {"Hue": 98, "Saturation": 129, "Lightness": 160, "Complementary": 191, "Grayscale": 222}
PAGE_ROW_X = (12, 171)

# The hue wheel's anchors: the shader's ring and the editor's own mapping differ at 210 degrees.
RING_STOPS = [0, 23, 34, 47, 60, 78, 117, 180, 208, 235, 277, 323, 360]
WHEEL_STOPS = [0, 23, 34, 47, 60, 78, 117, 191, 208, 235, 277, 323, 360]


def open_editor(s):
    s.menu("Window", "Color Editor")
    s.wait_window("Color Editor")
    editor = wait_until("the editor painted above the main window", lambda: editor_ready(s), 20)
    return editor, (lambda p: (editor.x + p[0], editor.y + p[1]))


def editor_ready(s):
    """The editor's place once it stands above the main window, the menus are closed and its page is
    painted (the top of the hue ring is strongly coloured); None before. Clicks and keys sent before then
    reach the canvas as hotkeys, and a window just mapped may still be moved to its place."""
    windows = s.windows()
    titles = [w.title for w in windows]
    if "Color Editor" not in titles:
        return None
    editor = windows[titles.index("Color Editor")]
    main = [i for i, title in enumerate(titles) if title.startswith("Quillstead")]
    if main and titles.index("Color Editor") < max(main):
        s.xdotool("windowraise", editor.id)
        return None
    bar = s.menubar()
    if bar is not None and any(s._popup_open(item) for item in bar.children()):
        return None
    r, g, b = s.screenshot().getpixel((editor.rect.x + RING_TOP[0], editor.rect.y + RING_TOP[1]))[:3]
    return editor.rect if max(r, g, b) - min(r, g, b) > 90 else None


def choose_tab(s, at, name):
    s.click(*at(TABS[name]))
    if name == "Random":
        # Its panel's combo box shows where the other panels' first row is.
        wait_until("the Random panel", lambda: near(s.screenshot().getpixel(at(RANDOM_COMBO))[:3], (246, 246, 246), 6), 10)
    else:
        s.settle(2 * SLOW)


def type_into(s, at, field, text):
    s.click(*at(field))
    # Keys sent before the editor has the keyboard reach the main window as hotkeys.
    s.wait_keyboard(s.window("Color Editor"))
    s.key("ctrl+a")
    s.type(text)
    s.key("Return")
    s.settle(2 * SLOW)


def close_editor(s, at):
    s.click(*at(CLOSE))
    wait_until("the editor to close", lambda: s.window("Color Editor") is None)


def angle_to_hue(angle, stops):
    """Degrees counter-clockwise on the wheel to hue degrees, over one turn."""
    k = min(int(angle // 30), 11)
    return stops[k] + (stops[k + 1] - stops[k]) * (angle - 30 * k) / 30


def hue_to_angle(hue, stops):
    for k in range(12):
        if stops[k] <= hue < stops[k + 1]:
            return 30 * k + 30 * (hue - stops[k]) / (stops[k + 1] - stops[k])
    return hue


def shader_hsl(h, s, l):
    """The shaders' hsl2rgb, every argument 0..1, as 8-bit channels."""
    out = []
    for offset in (0, 4, 2):
        c = min(max(abs((6 * h + offset) % 6 - 3) - 1, 0), 1)
        out.append(round((l + (c - 0.5) * s * (1 - abs(2 * l - 1))) * 255))
    return tuple(out)


def hsl8(h, s, l):
    """A colour of hue h degrees, saturation and lightness 0..1, as 8-bit channels."""
    return tuple(round(c * 255) for c in colorsys.hls_to_rgb((h % 360) / 360, l, s))


def near(a, b, tolerance):
    return max(abs(x - y) for x, y in zip(a[:3], b[:3])) <= tolerance


def strip(shot, at, row, count):
    """The colours at the middle of each of count equal tiles of a strip (left, right, y)."""
    left, right, y = row
    width = (right - left) / count
    return [shot.getpixel(at((round(left + width * (i + 0.5)), y)))[:3] for i in range(count)]


def ring_geometry(shot, editor):
    """The hue ring's centre and outer radius on the screen, from its strongly coloured pixels."""
    xs, ys = [], []
    for y in range(editor.y + 90, editor.y + 320):
        for x in range(editor.x, editor.x + editor.w):
            r, g, b = shot.getpixel((x, y))[:3]
            if max(r, g, b) - min(r, g, b) > 90:
                xs.append(x)
                ys.append(y)
    left, right, top, bottom = min(xs), max(xs) + 1, min(ys), max(ys) + 1
    return (left + right) / 2, (top + bottom) / 2, (right - left + bottom - top) / 4


def test_typed_hsv_values_paint_the_stroke():
    hue, saturation, value = 200, 80, 70
    expected = tuple(round(c * 255) for c in colorsys.hsv_to_rgb(hue / 360, saturation / 100, value / 100))
    with Session() as s:
        s.start()
        editor, at = open_editor(s)
        s.screenshot("editor opened")
        choose_tab(s, at, "HSV")
        for name, typed in (("H", hue), ("S", saturation), ("V", value)):
            type_into(s, at, FIELDS[name], str(typed))
        # The editor's colour buffer shows the new colour at its right part.
        shot = s.awaited("hsv typed", "the editor to show the typed colour",
                       lambda shot: near(shot.getpixel((editor.x + 45, editor.y + 45)), expected, 3))
        swatch = shot.getpixel((editor.x + 45, editor.y + 45))[:3]
        assert max(abs(a - b) for a, b in zip(swatch, expected)) <= 3, f"the editor shows {swatch}, not {expected}"

        s.click(*at(CLOSE))
        wait_until("the editor to close", lambda: s.window("Color Editor") is None)
        canvas = s.canvas_rect()
        y = canvas.y + canvas.h // 2
        for dy in range(0, 12, 2):
            s.drag(s.line((canvas.x + 200, y + dy), (canvas.x + 600, y + dy), steps=25))
        s.settle(2 * SLOW)
        s.screenshot("stroke painted")

        image, box = saved_picture(s, "stroke.tif")
        assert box is not None, "nothing was painted"
        # The layer keeps the brush colour in its pixels; the brush's opacity only lowers their alpha.
        solid = [p[:3] for p in image.crop(box).getdata() if p[3] >= 128]
        assert len(solid) > 500, f"only {len(solid)} well covered pixels in the stroke {box}"
        off = [p for p in solid if max(abs(a - b) for a, b in zip(p, expected)) > 3]
        assert len(off) <= len(solid) // 50, f"{len(off)} of {len(solid)} stroke pixels are not {expected}: {off[:5]}"



def test_keys_typed_into_the_hex_field_reach_it_and_fire_no_hotkey():
    """0 turns the canvas and E switches on the ellipse guide; typed into the field they only make the
    colour, and the next stroke is straight, level and of that colour."""
    with Session() as s:
        s.start()
        editor, at = open_editor(s)
        type_into(s, at, HEX, "0e0e0e")
        shot = s.awaited("hex typed", "the editor to show the typed colour",
                       lambda shot: near(shot.getpixel(at((45, 45))), (14, 14, 14), 2))
        swatch = shot.getpixel(at((45, 45)))[:3]
        assert near(swatch, (14, 14, 14), 2), f"the editor shows {swatch}"
        close_editor(s, at)
        canvas = s.canvas_rect()
        y = canvas.y + canvas.h // 2
        s.drag(s.line((canvas.x + 200, y), (canvas.x + 600, y), steps=25))
        s.screenshot("stroke painted")
        image, box = saved_picture(s, "level.tif")
        assert box is not None, "nothing was painted"
        left, top, right, bottom = box
        assert right - left > 350 and bottom - top < 30, f"the stroke is not a level line: {box}"
        solid = [p[:3] for p in image.crop(box).getdata() if p[3] >= 128]
        assert solid and all(near(p, (14, 14, 14), 3) for p in solid), solid[:5]


def test_the_ring_and_the_diamond_show_the_colours_of_their_formulas():
    with Session() as s:
        s.start()
        editor, at = open_editor(s)
        # Hue 220, saturation 0.6, lightness 0.5: the hue marker sits at 253 degrees, the diamond's at
        # (0.6, 0.5) of its square.
        type_into(s, at, HEX, "3366CC")
        s.move(*at((100, 560)))
        s.settle(2 * SLOW)  # the pointer's hover gone from the page
        shot = s.screenshot("wheel").convert("RGB")
        cx, cy, radius = ring_geometry(shot, editor)
        assert 85 <= radius <= 96, f"the ring measures {radius} pixels"

        def pixel(x, y):
            return shot.getpixel((math.floor(x), math.floor(y)))

        # The ring, in the middle of its band, away from the hue marker.
        misses = []
        for angle in range(5, 360, 15):
            if 225 <= angle <= 285:
                continue
            r = radius * 0.85
            x, y = cx + r * math.cos(math.radians(angle)), cy - r * math.sin(math.radians(angle))
            # The pixel's centre is what the shader saw.
            px, py = math.floor(x) + 0.5, math.floor(y) + 0.5
            seen = math.degrees(math.atan2(cy - py, px - cx)) % 360
            expected = shader_hsl(angle_to_hue(seen, RING_STOPS) / 360, 1, 0.5)
            if not near(pixel(x, y), expected, 6):
                misses.append((angle, pixel(x, y), expected))
        assert not misses, f"ring pixels off their formula (angle, seen, expected): {misses}"
        # At 210 degrees the ring shows hue 180, not the editor's own 191.
        x, y = cx + radius * 0.85 * math.cos(math.radians(210)), cy - radius * 0.85 * math.sin(math.radians(210))
        assert not near(pixel(x, y), shader_hsl(191 / 360, 1, 0.5), 20)

        # The diamond: a square of side d turned 45 degrees in the middle, showing the active hue with
        # the saturation across and the lightness down the whole square.
        d = math.sqrt(2) * 0.4 * 2 * radius
        misses = []
        for u, v in ((0.5, 0.25), (0.5, 0.75), (0.3, 0.5), (0.4, 0.35), (0.4, 0.65), (0.55, 0.3), (0.55, 0.7),
                     (0.45, 0.5), (0.35, 0.45)):
            x, y = cx - d / 2 + u * d, cy - d / 2 + v * d
            tu, tv = (math.floor(x) + 0.5 - (cx - d / 2)) / d, (math.floor(y) + 0.5 - (cy - d / 2)) / d
            expected = shader_hsl(220 / 360, tu, 1 - tv)
            if not near(pixel(x, y), expected, 6):
                misses.append(((u, v), pixel(x, y), expected))
        assert not misses, f"diamond pixels off their formula (point, seen, expected): {misses}"
        # Outside the diamond's outline, inside the ring's hole: the white of the page.
        for u, v in ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9)):
            assert near(pixel(cx - d / 2 + u * d, cy - d / 2 + v * d), (255, 255, 255), 3), (u, v)


def test_pinned_rows_and_the_random_tab_survive_a_restart_and_every_page_is_shown():
    with Session() as s:
        s.start()
        editor, at = open_editor(s)
        s.screenshot("main page")
        type_into(s, at, HEX, "FF0000")
        # The triadic colours of red: the wheel's 120 and 240 degrees are hues 60 and 208.
        triadic = [hsl8(60, 1, 0.5), (255, 0, 0), hsl8(208, 1, 0.5)]
        s.click(*at(HARMONY_BUTTON))
        shot = s.awaited("harmony page", "the harmony page",
                       lambda shot: near(strip(shot, at, (*PAGE_ROW_X, HARMONY_ROWS["Triadic"]), 3)[0], triadic[0], 3))
        assert near(strip(shot, at, (*PAGE_ROW_X, HARMONY_ROWS["Triadic"]), 3)[0], triadic[0], 3)
        s.click(*at((60, HARMONY_ROWS["Triadic"])))
        shot = s.awaited("triadic pinned", "the main page's harmony row to show the triadic colours",
                       lambda shot: all(near(a, b, 3) for a, b in zip(strip(shot, at, MAIN_HARMONY_ROW, 3), triadic)))
        seen = strip(shot, at, MAIN_HARMONY_ROW, 3)
        assert all(near(a, b, 3) for a, b in zip(seen, triadic)), f"the main page's harmony row shows {seen}"

        # The saturation gradient of red: from red to grey in nine steps.
        saturation = [hsl8(0, 1 - 0.125 * i, 0.5) for i in range(9)]
        page = s.look().crop((editor.x, editor.y, editor.x + editor.w, editor.y + editor.h))
        s.click(*at(GRADIENTS_BUTTON))
        s.awaited("gradients page", "the gradients page",
                lambda shot: shot.crop((editor.x, editor.y, editor.x + editor.w, editor.y + editor.h)).tobytes()
                != page.tobytes())
        s.settle(2 * SLOW)
        s.click(*at((60, GRADIENT_ROWS["Saturation"])))
        shot = s.awaited("saturation pinned", "the main page's gradient row to show the saturation gradient",
                       lambda shot: all(near(a, b, 4) for a, b in zip(strip(shot, at, MAIN_GRADIENT_ROW, 9), saturation)))
        seen = strip(shot, at, MAIN_GRADIENT_ROW, 9)
        assert all(near(a, b, 4) for a, b in zip(seen, saturation)), f"the main page's gradient row shows {seen}"

        for name in ("HSL", "RGB", "Gradients", "Random"):
            choose_tab(s, at, name)
            s.screenshot(f"{name} tab")
        type_into(s, at, RANDOM_FIELDS["H"], "30")
        # Nothing was painted: the program ends without a question.
        s.menu("File", "Exit")
        assert s.wait_exit() == 0

        # The choices are in the preferences as names, the ranges as numbers.
        stored = {}
        for root, _, files in os.walk(s.folder("data")):
            for name in files:
                text = open(os.path.join(root, name), "rb").read().decode("utf-8", "replace")
                if "New Color Editor Harmony Mode" in text:
                    stored[name] = text
        assert stored, "no preferences file holds the editor's choices"
        text = next(iter(stored.values()))
        for value in ('"Triadic"', '"PinnedSaturation"', '"Random"', '"Initial JitterH" value="30'):
            assert value in text, f"{value} is not stored"

        # Open at the exit, the editor comes back with the program. Under Xvfb a tool window shown
        # during the start-up stays unpainted, so it is closed and opened again from the Window menu.
        s.start()
        s.wait_window("Color Editor")
        s.menu("Window", "Color Editor")
        s.wait_no_window("Color Editor")
        editor, at = open_editor(s)
        shot = s.screenshot("after restart").convert("RGB")
        # The Random tab is the active one: its panel's combo box shows where the HSL panel's H row was.
        combo = shot.getpixel(at(RANDOM_COMBO))[:3]
        assert near(combo, (246, 246, 246), 6), f"no Random panel after the restart: {combo}"
        type_into(s, at, HEX, "FF0000")
        shot = s.screenshot("red after restart").convert("RGB")
        seen = strip(shot, at, MAIN_HARMONY_ROW, 3)
        assert all(near(a, b, 3) for a, b in zip(seen, triadic)), f"the harmony row after the restart: {seen}"
        seen = strip(shot, at, MAIN_GRADIENT_ROW, 9)
        assert all(near(a, b, 4) for a, b in zip(seen, saturation)), f"the gradient row after the restart: {seen}"


def test_in_random_mode_each_stroke_gets_a_colour_of_its_own():
    with Session() as s:
        s.start()
        editor, at = open_editor(s)
        choose_tab(s, at, "Random")
        for name, value in (("H", "180"), ("S", "100"), ("L", "100")):
            type_into(s, at, RANDOM_FIELDS[name], value)
        s.screenshot("random ranges")
        close_editor(s, at)
        canvas = s.canvas_rect()
        rows = [canvas.y + 120 + 60 * i for i in range(5)]
        for y in rows:
            s.drag(s.line((canvas.x + 200, y), (canvas.x + 500, y), steps=20))
            s.settle(1 * SLOW)
        s.screenshot("random strokes")
        image, box = saved_picture(s, "random.tif")
        assert box is not None, "nothing was painted"
        # Each stroke's covered pixels, by its row of the canvas.
        top = box[1]
        colours = []
        for i in range(5):
            band = image.crop((box[0], top + 60 * i - 8, box[2], top + 60 * i + 16))
            solid = sorted(p[:3] for p in band.getdata() if p[3] >= 128)
            assert solid, f"stroke {i} has no covered pixels"
            colours.append(solid[len(solid) // 2])
        distinct = [c for i, c in enumerate(colours) if all(not near(c, o, 8) for o in colours[:i])]
        assert len(distinct) >= 4, f"the strokes' colours {colours} are too alike"
