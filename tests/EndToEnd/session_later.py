"""The later half of the whole painting session, run by cases/session.py over its running program: a
flipbook drawn in the timeline, played and exported as GIF and video; two preferences and a hotkey changed
and held across a restart; a crash after an auto-save, restored; the Image menu's dialogs over an opened
picture, each checked on the file saved after it. Only X input drives the program (quillstead_e2e.py);
shot(name) leaves each step's screenshot in the session's folder."""
import json
import os
import re
import time

from quillstead_e2e import SLOW, read_image, run_tool, wait_until

from cases import brush_windows, hotkeys_page, image_dialogs, preferences, recovery, timeline

# The preferences a person changes: new canvases of a fixed size, and names typed without an extension
# saved as PSD; the Rectangle selection moved from M to J on the Hotkeys page.
CANVAS = (800, 600)
RECTANGLE, KEY_J = 688, 0x4A


def run(s, shot):
    _flipbook(s, shot)
    _preferences(s, shot)
    _crash_and_restore(s, shot)
    _image_dialogs(s, shot)


# Questions and files.
def _not_saved(s, asked):
    """Answers No when the step before asked whether to save the changed document (the box carries the
    program's bare name); asked() tells when the step has gone on without a question."""
    def next_thing():
        if asked():
            return "done"
        box = s.window("Quillstead")
        if box is not None and box.title == "Quillstead":
            app = s.app()
            no = app.find("push button", label="No") if app else None
            if no is not None and box.rect.contains(*no.rect.center):
                return no
        return None

    found = wait_until("the step to go on or the save question", next_thing, 20.0)
    if found != "done":
        s.click(*found.rect.center)


def _exit(s):
    s.menu("File", "Exit")
    _not_saved(s, lambda: not s.running())
    assert s.wait_exit(30.0) == 0, "the program did not end cleanly"


def _pick_brush(s):
    """Makes the brush tool current with a broad brush: the palette's first brush of its second row."""
    palette = s.wait_window("Brush Palette")
    s.click(palette.rect.x + 1 + brush_windows.CELL // 2,
            palette.rect.y + brush_windows.GRID_TOP + brush_windows.CELL + brush_windows.CELL // 2)
    time.sleep(0.3 * SLOW)
    s.focus(s.main_window())


# Step 7: a flipbook of three frames, played, exported as GIF and video.
def _mark_boxes(canvas):
    """Three strokes' start points, one per frame, each in a part of the canvas of its own."""
    return [(canvas.x + canvas.w // 5, canvas.y + canvas.h // 4),
            (canvas.x + canvas.w // 2 - 60, canvas.y + canvas.h // 2),
            (canvas.x + 2 * canvas.w // 3, canvas.y + 3 * canvas.h // 5)]


def _painted(shot, x, y, r=8):
    """Whether paint of any colour lies near (x, y): some pixel around it is clearly off the white paper."""
    return any(sum(shot.getpixel((x + dx, y + dy))[:3]) < 690 for dx in range(-r, r + 1) for dy in range(-r, r + 1))


def _frames_shown(shot, marks):
    """Which of the frames' strokes the screen shows: paint lies at the middle of each."""
    return tuple(_painted(shot, x + 100, y + 50) for x, y in marks)


def _export(s, format_name, path):
    s.menu("File", "Export Flipbook...")
    dialog = s.wait_window("Export Flipbook", timeout=15)
    s.focus(dialog)
    formats = s.find("combo box", timeout=5.0)
    s.click(*formats.rect.center)
    s.click(*s.find("list item", name=format_name, timeout=5.0).rect.center)
    time.sleep(0.3 * SLOW)
    s.answer("Export Flipbook", "Export")
    s.file_name(re.compile(r"(Export|Save).*"), path, timeout=15)
    # Written beside the target and renamed over it at the end: the name shows when the file is whole.
    wait_until(f"{os.path.basename(path)} written", lambda: os.path.exists(path), 60.0)
    wait_until("the export to end", lambda: s.window("Export Flipbook") is None, 30.0)
    s.focus(s.main_window())


def _flipbook(s, shot):
    s.menu("File", "New Flipbook", "New Empty Flipbook...")
    _not_saved(s, lambda: s.window("Flipbook Properties"))
    s.answer("Flipbook Properties", "OK")
    panel = wait_until("the timeline docked", lambda: timeline.timeline(s), 20.0)
    _pick_brush(s)
    time.sleep(0.5 * SLOW)
    # Three frames long: typed into the number-of-frames box of the right palette.
    box = (panel.rect.x + panel.rect.w - timeline.GRIP - timeline.RIGHT + 70, panel.rect.y + 12)
    s.double_click(*box)
    time.sleep(0.3 * SLOW)
    s.key("ctrl+a")
    s.type("3")
    s.key("Return")
    time.sleep(0.3 * SLOW)

    canvas = s.canvas_rect()
    marks = _mark_boxes(canvas)
    for n, (x, y) in enumerate(marks):
        s.click(*timeline.button(panel, 0, 0))  # Add keyframe at the current frame
        time.sleep(0.3 * SLOW)
        s.drag(s.line((x, y), (x + 200, y + 100), 20))
        want = tuple(i == n for i in range(3))
        wait_until(f"frame {n + 1} showing its stroke alone", lambda: _frames_shown(s.look(), marks) == want,
                   5.0)
        if n < 2:
            s.click(*timeline.transport(panel, 3))  # Next frame
    shot("07-flipbook-three-frames")

    # Played: the canvas shows each frame in turn, and the play button stops it again.
    s.click(*timeline.transport(panel, 2))
    seen = set()
    wait_until("the playback to show every frame",
               lambda: seen.add(_frames_shown(s.look(), marks)) or
               {(True, False, False), (False, True, False), (False, False, True)} <= seen, 15.0, 0.0)
    shot("07-flipbook-playing")
    s.click(*timeline.transport(panel, 2))
    time.sleep(0.3 * SLOW)

    gif = s.out("flipbook.gif")
    _export(s, "Animated GIF", gif)
    info = run_tool("gifsicle", "--info", gif)
    assert re.search(r"\b3 images\b", info), info
    from PIL import Image, ImageChops, ImageSequence
    frames = [f.convert("RGB") for f in ImageSequence.Iterator(Image.open(gif))]
    for a, b in ((0, 1), (1, 2), (0, 2)):
        assert ImageChops.difference(frames[a], frames[b]).getbbox() is not None, f"GIF frames {a} and {b} alike"

    video = s.out("flipbook.mp4")
    _export(s, "MP4", video)
    probe = json.loads(run_tool("ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                                "-of", "json", video))
    stream = probe["streams"][0]
    assert stream["codec_name"] == "h264", probe
    assert (stream["width"], stream["height"]) == (frames[0].width, frames[0].height), probe
    assert int(stream["nb_read_frames"]) == 3, probe
    shot("07-flipbook-exported")


# Step 8: two settings and a hotkey changed in the preferences, holding after a restart.
def _page(s, name, marker_role=None, marker=None):
    s.click(*s.find("page tab", name=name).rect.center)
    if marker is None:
        time.sleep(0.8 * SLOW)
    else:
        wait_until(f"the {name} page", lambda: s.find(marker_role, name=marker).rect.w > 0, 5.0)


def _preferences(s, shot):
    s.menu("Edit", "Preferences...")
    s.focus(s.wait_window("Preferences", 20.0))
    _page(s, "Canvas", "check box", "Use width and height of window")
    s.click(*s.find("check box", name="Use width and height of window").rect.center)
    wait_until("the size fields to open", lambda: preferences._canvas_fields(s)[0].enabled, 5.0)
    for field, value in zip(preferences._canvas_fields(s)[:2], CANVAS):
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type(str(value))
        s.key("Tab")
    wait_until("the typed size", lambda: [f.text for f in preferences._canvas_fields(s)[:2]] == list(map(str, CANVAS)),
               5.0)
    _page(s, "General", "check box", "Pen Mode")
    s.click(*s.find("radio button", name="PSD").rect.center)
    wait_until("PSD chosen", lambda: s.find("radio button", name="PSD").checked, 5.0)
    _page(s, "Hotkeys")
    s.click(*hotkeys_page._key_row(s, "File").rect.center)  # folded: the Edit rows come into view
    time.sleep(0.3 * SLOW)
    wait_until("Rectangle's key M", lambda: s.find("table cell", name="M") is not None, 5.0)
    s.click(*hotkeys_page._hotkey_cell(s, "Rectangle"))
    time.sleep(0.3 * SLOW)
    s.key("j")
    time.sleep(0.3 * SLOW)
    shot("08-preferences-hotkey")
    s.click(*s.find("push button", label="OK").rect.center)
    s.wait_no_window("Preferences")
    wait_until("J stored for Rectangle", lambda: hotkeys_page._stored_key(s, RECTANGLE) == KEY_J, 10.0)
    _exit(s)

    s.start()
    canvas = s.canvas_rect()
    wait_until("a new canvas of the set size",
               lambda: preferences._paper_size(s.look(), canvas) == CANVAS, 20.0)
    # J selects: a drag tints the outside of its rectangle and paints nothing.
    s.key("j")
    time.sleep(0.3 * SLOW)
    cx, cy = canvas.x + canvas.w // 2, canvas.y + canvas.h // 2
    outside = (cx - CANVAS[0] // 2 + 20, cy - CANVAS[1] // 2 + 20)
    s.drag(s.line((cx - 150, cy - 100), (cx + 150, cy + 100), 20))
    wait_until("the marquee after J", lambda: not hotkeys_page._is_white(s.look().getpixel(outside)), 10.0)
    shot("08-after-restart-J-selects")
    assert hotkeys_page._is_white(s.look().getpixel((cx, cy))), "the drag with J painted"
    # A name typed without an extension saves as PSD.
    target = s.out("default format")
    s.menu("File", "Save As...")
    s.file_name(re.compile(r"Save.*"), target)
    wait_until("the PSD written", lambda: os.path.exists(target + ".psd") and s.window(re.compile(r"Save.*")) is None,
               60.0)
    assert not os.path.exists(target + ".tif")
    from psd_tools import PSDImage
    assert PSDImage.open(target + ".psd").size == CANVAS
    s.focus(s.main_window())
    s.key("ctrl+d")  # the selection dropped before the next step paints


# Step 9: paint, an auto-save, SIGKILL; the next start offers the work back.
def _ink(s, box):
    """How many pixels darker than the paper the screen shows inside the box."""
    return sum(1 for v in s.look().crop(box).convert("L").getdata() if v < 245)


def _crash_and_restore(s, shot):
    canvas = s.canvas_rect()
    cx, cy = canvas.x + canvas.w // 2, canvas.y + canvas.h // 2
    box = (cx - 160, cy - 60, cx + 160, cy + 60)
    _pick_brush(s)  # back to painting after the selection
    before = recovery._stamp(s)
    s.drag(s.line((cx - 140, cy - 40), (cx + 140, cy + 40), 25))
    recovery._wait_for_autosave(s, before)
    expected = s.out("before the crash.tif")
    s.save_as(expected)
    s.kill()
    assert os.path.exists(os.path.join(s.data_folder, "UncleanShutdown"))
    restored = s.out("restored.tif")
    recovery._restore_and_save(s, restored)
    wait_until("the restored stroke on the screen", lambda: _ink(s, box) > 200, 5.0)
    shot("09-restored")
    recovery._same(expected, restored)
    s.extra_env["QSP_AUTORESTORE_OFF"] = "1"


# Step 10: the Image menu's dialogs over an opened picture, each checked on the file saved after it.
def _saved(s, name):
    path = s.out(name)
    s.save_as(path)
    return read_image(path)


def _image_dialogs(s, shot):
    picture = s.out("blocks.png")
    image_dialogs._blocks_png(picture)
    image_dialogs._open(s, picture)
    original = read_image(picture)

    image_dialogs._adjust(s, "Brightness/Contrast", [40, None])
    brighter = _saved(s, "brightness.tif")
    for x, y in ((60, 40), (180, 40), (60, 120), (180, 120)):
        old, new = original.getpixel((x, y))[:3], brighter.getpixel((x, y))[:3]
        assert all(n > o for n, o in zip(new, old)), f"brightness +40 made {old} {new}"
    image_dialogs._adjust(s, "Hue/Saturation", [120, None, None])
    turned = _saved(s, "hue.tif")
    r, g, b = turned.getpixel((60, 40))[:3]
    assert g > r and g > b, f"the red block turned by 120 degrees is {(r, g, b)}"
    image_dialogs._adjust(s, "Color Balance", [60, None, None])
    balanced = _saved(s, "balance.tif")
    # Towards red, away from cyan: no block loses red against the others, the picture as a whole gains it.
    def redness(image, x, y):
        r, g, b = image.getpixel((x, y))[:3]
        return r - (g + b) / 2

    gains = [redness(balanced, x, y) - redness(turned, x, y) for x, y in ((60, 40), (180, 40), (60, 120), (180, 120))]
    assert min(gains) >= 0 and sum(gains) > 100, f"the balance to red changed the redness by {gains}"
    shot("10-colour-dialogs")

    s.menu("Image", "Image Size...")
    s.focus(s.wait_window("Image Size"))
    s.key("ctrl+a")
    s.type("120")  # the width; the height follows under the lock
    s.key("Return")
    s.wait_no_window("Image Size")
    s.focus(s.main_window())
    half = _saved(s, "image size.tif")
    assert half.size == (120, 80), half.size

    s.menu("Image", "Canvas Size...")
    s.focus(s.wait_window("Canvas Size"))
    s.key("ctrl+a")
    s.type("200")
    s.key("Tab", "Tab", "ctrl+a")
    s.type("100")
    s.key("Return")
    s.wait_no_window("Canvas Size")
    s.focus(s.main_window())
    grown = _saved(s, "canvas size.tif")
    assert grown.size == (200, 100), grown.size
    # Anchored in the middle: the new margins are empty, the picture sits at the centre.
    assert grown.getpixel((5, 50))[3] == 0 and grown.getpixel((100, 5))[3] == 0
    assert grown.getpixel((100, 50)) == half.getpixel((60, 40)), (grown.getpixel((100, 50)), half.getpixel((60, 40)))
    shot("10-image-and-canvas-size")
