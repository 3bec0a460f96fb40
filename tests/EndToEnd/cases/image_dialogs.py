"""The Image menu's dialogs as a person uses them: Image Size, Canvas Size, Brightness/Contrast,
Hue/Saturation and Color Balance chosen from the real menus over an opened picture, filled with the
keyboard and confirmed; the saved layered TIFF has the new size or colours, Edit > Undo brings the old
picture back, and the session's recording, played over the same picture, gives the same pixels
(same_composite.py). Rename Layer, by the layer pane's rename key, names the layer in the saved PSD."""
import os
import re
import time

from quillstead_e2e import SLOW, Session, Window, read_image, run_tool, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SAME = os.path.join(os.path.dirname(HERE), "same_composite.py")
BLOCKS = [(200, 40, 30), (40, 170, 60), (50, 60, 200), (220, 200, 60)]


def _blocks_png(path, width=240, height=160):
    """Four flat blocks of colour, opaque."""
    from PIL import Image

    image = Image.new("RGBA", (width, height))
    for i, colour in enumerate(BLOCKS):
        x, y = (i % 2) * width // 2, (i // 2) * height // 2
        image.paste(colour + (255,), (x, y, x + width // 2, y + height // 2))
    image.save(path)


def _file_dialog(s, menu, title, path):
    """Chooses the menu item and types the whole path into the file dialog it opens."""
    s.menu(*menu)
    dialog = s.wait_window(title)
    s.focus(dialog)
    field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
    s.click(*field.rect.center)
    s.key("ctrl+a")
    s.type(path)
    s.key("Return")
    s.wait_no_window(dialog.title, timeout=20.0)
    s.focus(s.main_window())


def _open(s, path):
    s.menu("File", "Open...")
    # A changed picture is offered for saving first: not saved. The question is told by its No button, not
    # by its title: other windows of the program may show under the program's name while the dialog opens.
    def asked():
        app = s.app()
        return s.window(re.compile(r"Open.*")) or (app.find("push button", label="No") if app else None)

    if not isinstance(s.wait_answer("the open dialog or the save question", asked, 10.0), Window):
        s.answer(re.compile(r"Quillstead( Pro)?"), "No")
    dialog = s.wait_window(re.compile(r"Open.*"))
    s.focus(dialog)
    field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
    s.click(*field.rect.center)
    s.key("ctrl+a")
    s.type(path)
    s.key("Return")
    name = os.path.splitext(os.path.basename(path))[0]
    wait_until(f"{name} to open", lambda: s.main_window() and name in s.main_window().title, 30.0)
    s.focus(s.main_window())


def _save(s, name):
    path = s.out(name)
    s.save_as(path)
    run_tool("tiffinfo", path)
    return path


def _same(a, b):
    run_tool("/usr/bin/python3", SAME, a, b)


def _fields(s, window):
    """The edit fields inside a window, top to bottom."""
    def look():
        app = s.app()
        found = [n for n in app.walk(limit=60)
                 if n.role in ("text", "spin button") and window.rect.contains(*n.rect.center)] if app else []
        return found or None

    return sorted(wait_until(f"the fields of {window.title!r}", look, 10.0), key=lambda n: (n.rect.y, n.rect.x))


def _play_recording(s, recording):
    """Loads the recording through the Action menu and plays it to its end."""
    _file_dialog(s, ("Action", "Load Recording..."), re.compile(r".*(Open|Load|Recording).*"), recording)
    duration = float(re.search(r"<duration>([0-9.]+)</duration>", open(recording).read())[1])
    s.menu("Action", "Start Playback")
    # Playback keeps the recording's own pace, then answers no input until it ends: it has ended when the
    # program falls quiet after that time.
    time.sleep(duration * SLOW)  # the recording's own pace
    s.settle(30 * SLOW)
    s.focus(s.main_window())


def _stop_and_save_recording(s, name):
    s.menu("Action", "Stop Recording/Playback")
    path = s.out(name)
    _file_dialog(s, ("Action", "Save Recording As..."), re.compile(r".*(Save|Recording).*"), path)
    wait_until(f"{path} to be written", lambda: os.path.exists(path), 10.0)
    return path


def _undo(s, times):
    for _ in range(times):
        s.menu("Edit", "Undo")
        s.settle(2 * SLOW)


def test_image_size_and_canvas_size_resize_undo_and_replay():
    with Session(env={"QSP_ACTION": "1"}) as s:
        picture = s.out("blocks.png")
        _blocks_png(picture)
        s.start()
        _open(s, picture)
        original = _save(s, "original.tif")
        s.menu("Action", "Start Recording")

        # Image Size: the width field has the keyboard; under the lock the height follows.
        s.menu("Image", "Image Size...")
        dialog = s.wait_window("Image Size")
        s.focus(dialog)
        s.key("ctrl+a")
        s.type("1")
        s.settle(2 * SLOW)
        s.screenshot("image size refusing a width of 1")
        s.type("20")
        s.settle(2 * SLOW)
        s.screenshot("image size at 120 pixels")
        s.key("Return")
        s.wait_no_window("Image Size")
        s.focus(s.main_window())

        # Canvas Size: 200 x 100 pixels, anchored south-east (ten tab stops after the height field).
        s.menu("Image", "Canvas Size...")
        dialog = s.wait_window("Canvas Size")
        s.focus(dialog)
        s.key("ctrl+a")
        s.type("200")
        s.key("Tab", "Tab", "ctrl+a")
        s.type("100")
        s.key(*(["Tab"] * 10), "space")
        s.settle(2 * SLOW)
        s.screenshot("canvas size anchored south-east")
        s.key("Return")
        s.wait_no_window("Canvas Size")
        s.focus(s.main_window())
        recording = _stop_and_save_recording(s, "resize.xml")

        resized = _save(s, "resized.tif")
        image = read_image(resized)
        assert image.size == (200, 100), image.size
        # The picture keeps the right and lower edges: the canvas grew to the left and up, the new columns and
        # rows are empty, the blocks at the lower right.
        assert image.getpixel((40, 60))[3] == 0, image.getpixel((40, 60))
        assert image.getpixel((110, 10))[3] == 0, image.getpixel((110, 10))
        assert image.getpixel((80 + 30, 20 + 20))[:3] == BLOCKS[0], image.getpixel((110, 40))
        assert image.getpixel((80 + 90, 20 + 60))[:3] == BLOCKS[3], image.getpixel((170, 80))

        _undo(s, 2)
        _same(original, _save(s, "undone.tif"))

        # The recording over the same picture makes the same pixels, with no dialog.
        _open(s, picture)
        _play_recording(s, recording)
        assert s.window("Image Size") is None and s.window("Canvas Size") is None
        _same(resized, _save(s, "replayed.tif"))


def _adjust(s, item, values, apply_first=None):
    """Opens the colour dialog of the Adjust menu item, types the values into its fields (leaving each
    with Tab), Apply first with the values of apply_first when given, then OK."""
    s.menu("Image", "Adjust", item)
    dialog = s.wait_window(item)
    s.focus(dialog)
    s.settle(2 * SLOW)
    for batch, last in ((apply_first, False), (values, True)):
        if batch is None:
            continue
        fields = _fields(s, dialog)
        for field, value in zip(fields, batch):
            if value is None:
                continue
            s.click(*field.rect.center)
            s.key("ctrl+a")
            if value < 0:
                s.key("minus")
            s.type(str(abs(value)))
            s.key("Tab")
        s.settle(2 * SLOW)
        if last:
            s.screenshot(f"{item.replace('/', ' and ')} previewing")
            s.answer(item, "OK")
        else:
            s.answer(item, "Apply")
            wait_until("the fields back at 0", lambda: all(f.text == "0" for f in _fields(s, dialog)), 5.0)
    s.wait_no_window(item)
    s.focus(s.main_window())


def test_colour_adjustments_preview_apply_undo_and_replay():
    with Session(env={"QSP_ACTION": "1"}) as s:
        picture = s.out("blocks.png")
        _blocks_png(picture)
        s.start()
        _open(s, picture)
        original = _save(s, "original.tif")
        s.menu("Action", "Start Recording")
        # Apply, then OK: two steps; each other dialog one.
        _adjust(s, "Brightness/Contrast", [-20, None], apply_first=[40, 30])
        _adjust(s, "Hue/Saturation", [90, None, None])
        _adjust(s, "Color Balance", [60, None, -40])
        recording = _stop_and_save_recording(s, "colours.xml")

        adjusted = _save(s, "adjusted.tif")
        before, after = read_image(original), read_image(adjusted)
        assert after.size == before.size
        for i, (x, y) in enumerate([(60, 40), (180, 40), (60, 120), (180, 120)]):
            assert after.getpixel((x, y))[:3] != before.getpixel((x, y))[:3], (i, after.getpixel((x, y)))
        # One undo takes the colour balance away: the hue turn of 90 degrees has made the red block green.
        _undo(s, 1)
        r, g, b = read_image(_save(s, "balance undone.tif")).getpixel((60, 40))[:3]
        assert g > r and g > b, (r, g, b)
        # Four steps in all: two more undos leave the first Apply, the fourth gives the picture back.
        _undo(s, 2)
        three = _save(s, "three undone.tif")
        assert read_image(three).getpixel((60, 40)) != before.getpixel((60, 40))
        _undo(s, 1)
        _same(original, _save(s, "undone.tif"))

        _open(s, picture)
        _play_recording(s, recording)
        _same(adjusted, _save(s, "replayed.tif"))


def test_rename_layer_names_the_layer_and_undo_gives_the_old_name_back():
    from psd_tools import PSDImage

    with Session() as s:
        # The layer pane's Rename Layer has no key of its own by default: the hotkeys file gives it Y.
        os.makedirs(s.data_folder, exist_ok=True)
        with open(os.path.join(s.data_folder, "customizedHotkeys.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    '<hotkeys version="1.0">\n  <command cmdId="591" key="89"/>\n</hotkeys>\n')
        s.start()
        before = s.out("before.psd")
        s.save_as(before)
        old = [layer.name for layer in PSDImage.open(before).descendants()]
        s.focus(s.main_window())
        s.key("y")
        dialog = s.wait_window("Rename Layer")
        s.focus(dialog)
        shown = s.find("text", timeout=5.0).text
        s.type("Sky")
        s.settle(2 * SLOW)
        s.screenshot("rename layer")
        s.key("Return")
        s.wait_no_window("Rename Layer")
        s.focus(s.main_window())
        renamed = s.out("renamed.psd")
        s.save_as(renamed)
        names = [layer.name for layer in PSDImage.open(renamed).descendants()]
        assert "Sky" in names and len(names) == len(old), (old, names)
        s.key("ctrl+z")
        undone = s.out("undone.psd")
        s.save_as(undone)
        # The pane may have given a default name its own form before the dialog showed it.
        assert [layer.name for layer in PSDImage.open(undone).descendants()] in (old, [shown]), shown
