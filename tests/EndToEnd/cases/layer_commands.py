"""Layer commands pressed as a person presses them: Ctrl+L adds a layer through the layer pane's controller,
Ctrl+Z takes it away again in one step, and the saved PSD read with psd-tools shows the layers."""
from quillstead_e2e import SLOW, Session, wait_until


def _layer_names(path):
    from psd_tools import PSDImage

    return [layer.name for layer in PSDImage.open(path).descendants()]


def test_add_layer_by_key_reaches_the_saved_file_and_undoes_in_one_step():
    with Session() as s:
        s.start()
        before = s.out("before.psd")
        s.save_as(before)
        start = _layer_names(before)
        s.focus(s.main_window())
        s.key("ctrl+l", "ctrl+l")
        added = s.out("added.psd")
        s.save_as(added)
        s.screenshot("two layers added")
        names = _layer_names(added)
        assert len(names) == len(start) + 2, (start, names)
        assert "Layer1" in names and "Layer2" in names, names
        s.key("ctrl+z")
        undone = s.out("undone.psd")
        s.save_as(undone)
        assert len(_layer_names(undone)) == len(start) + 1, _layer_names(undone)


def test_add_text_layer_opens_the_text_editor_and_its_ok_adds_a_text_layer():
    import os

    with Session() as s:
        # Add Text Layer has no key of its own by default: the hotkeys file gives it T.
        os.makedirs(s.data_folder, exist_ok=True)
        with open(os.path.join(s.data_folder, "customizedHotkeys.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    '<hotkeys version="1.0">\n  <command cmdId="602" key="84"/>\n</hotkeys>\n')
        s.start()
        before = s.out("before.psd")
        s.save_as(before)
        start = _layer_names(before)
        s.focus(s.main_window())
        s.key("t")
        editor = s.wait_window("Edit Text Layer")
        s.focus(editor)
        s.type("Hello")
        s.settle(2 * SLOW)
        s.screenshot("text editor open")
        s.answer("Edit Text Layer", "OK")
        s.wait_no_window("Edit Text Layer")
        s.settle(2 * SLOW)
        s.screenshot("text layer added")
        added = s.out("added.psd")
        s.save_as(added)
        names = _layer_names(added)
        assert len(names) == len(start) + 1, (start, names)
        from psd_tools import PSDImage

        new = [layer for layer in PSDImage.open(added).descendants() if layer.name not in start]
        assert new and new[0].bbox[2] > new[0].bbox[0], [(layer.name, layer.bbox) for layer in new]
        # The text has the colour the program paints with (the puck's dark blue on a first start), not the
        # colour editor's white before that editor was ever shown.
        ink = [p for p in new[0].topil().convert("RGBA").getdata() if p[3] > 200]
        assert ink, "the text layer has no opaque pixels"
        lightest = max(sum(p[:3]) / 3 for p in ink)
        assert lightest < 128, f"the text came out light ({lightest:.0f} of 255): not the painting colour"


TEXT_KEY = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<hotkeys version="1.0">\n  <command cmdId="602" key="84"/>\n</hotkeys>\n')


def _with_text_key(s):
    """Add Text Layer has no key of its own by default: the hotkeys file gives it T."""
    import os

    os.makedirs(s.data_folder, exist_ok=True)
    with open(os.path.join(s.data_folder, "customizedHotkeys.xml"), "w") as f:
        f.write(TEXT_KEY)


def _add_text_layer(s, text):
    s.focus(s.main_window())
    s.key("t")
    # The editor's first showing reads the fonts: seconds on a loaded machine, which the wait allows
    # while the program is at work.
    editor = s.wait_window("Edit Text Layer")
    s.focus(editor)
    s.type(text)
    s.answer("Edit Text Layer", "OK")
    s.wait_no_window("Edit Text Layer")
    s.focus(s.main_window())


def test_a_replayed_text_layer_has_the_name_it_was_recorded_with():
    with Session(env={"QSP_ACTION": "1"}) as s:
        _with_text_key(s)
        s.start()
        s.menu("Action", "Start Recording")
        _add_text_layer(s, "Hello")
        s.menu("Action", "Stop Recording/Playback")
        recorded = s.out("recorded.psd")
        s.save_as(recorded)
        # The same recording played into a new document gives the same layers under the same names.
        s.menu("File", "New")
        s.focus(s.main_window())
        s.menu("Action", "Start Playback")
        # Playback keeps the recorded pace, as long as the recording took (longer on a loaded machine),
        # and answers no input meanwhile: it ends when the program falls quiet.
        s.settle(60 * SLOW)
        replayed = s.out("replayed.psd")
        s.save_as(replayed)
        # The new document's own first layer is numbered by the run; the text layer, added last, is named
        # by the document.
        recorded_names, replayed_names = _layer_names(recorded), _layer_names(replayed)
        assert len(replayed_names) == len(recorded_names), (recorded_names, replayed_names)
        assert replayed_names[-1] == recorded_names[-1], (recorded_names, replayed_names)


def _layer_attributes(path):
    """Each layer page's attribute text (tag 50784) of a saved layered TIFF, read with tifffile."""
    import tifffile

    found = []
    with tifffile.TiffFile(path) as tif:
        pages = list(tif.pages)
        for page in list(pages):
            pages += list(getattr(page, "pages", []) or [])
        for page in pages:
            tag = page.tags.get(50784)
            if tag is not None:
                found.append(str(tag.value))
    return found


def test_a_text_layer_inside_a_group_is_saved_as_no_ordinary_layer():
    with Session() as s:
        _with_text_key(s)
        s.start()
        s.key("ctrl+g")  # a new group, open, takes the next layer
        _add_text_layer(s, "Grouped")
        path = s.out("grouped.tif")
        s.save_as(path)
        attributes = [[field.strip() for field in text.split(",")] for text in _layer_attributes(path)]
        # Fields 6, 7 and 11: group, flag word and the 1-based position of the layer's group.
        text_layers = [a for a in attributes if int(a[6]) & 0x4]
        assert text_layers and all(int(a[10]) > 0 for a in text_layers), f"no text layer inside a group: {attributes}"
        assert all(int(a[6]) & 0x1 == 0 for a in text_layers), f"a text layer carries the ordinary layer's bit: {attributes}"


def test_tool_keys_over_the_window_leave_an_open_text_editor_and_its_text_alone():
    """Keys typed over the main window while the text editor is open do nothing: a tool key would change
    the tool, which closes the editor and drops what was typed."""
    with Session() as s:
        _with_text_key(s)
        s.start()
        main = s.main_window()
        s.focus(main)
        s.key("t")
        editor = s.wait_window("Edit Text Layer")
        s.focus(editor)
        s.type("Kept")
        s.focus(main)
        s.wait_keyboard(main)
        s.key("m")  # the selection tool's key
        s.settle(2 * SLOW)
        s.screenshot("tool key over the window with the editor open")
        assert s.window("Edit Text Layer") is not None, "a tool key closed the text editor"
        s.focus(s.window("Edit Text Layer"))
        s.answer("Edit Text Layer", "OK")
        s.wait_no_window("Edit Text Layer")
        path = s.out("kept.tif")
        s.save_as(path)
        attributes = [[field.strip() for field in text.split(",")] for text in _layer_attributes(path)]
        assert any(int(a[6]) & 0x4 for a in attributes), f"the typed text made no text layer: {attributes}"


def test_undoing_a_pivot_rotation_gives_the_layer_back_exactly():
    import os
    import shutil

    from quillstead_e2e import read_image

    with Session(env={"QSP_ACTION": "1"}) as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 3, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 240, y0 + 90), steps=25))
        before = s.out("before.tif")
        s.save_as(before)
        recording = s.out("rotate-pivot.xml")
        shutil.copy(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "recordings",
                                 "rotate-pivot.xml"), recording)
        # Loaded through its file dialog by typing the whole path.
        import re

        s.menu("Action", "Load Recording...")
        dialog = s.wait_window(re.compile(r"(Open|Load).*"))
        s.focus(dialog)
        field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type(recording)
        s.key("Return")
        s.wait_no_window(dialog.title)
        s.focus(s.main_window())
        s.menu("Action", "Start Playback")
        # Playback answers no input until it ends: it has ended when the program falls quiet.
        s.settle(60 * SLOW)
        turned = s.out("turned.tif")
        s.save_as(turned)
        assert read_image(turned).tobytes() != read_image(before).tobytes(), "the playback turned nothing"
        s.key("ctrl+z")
        undone = s.out("undone.tif")
        s.save_as(undone)
        assert read_image(undone).tobytes() == read_image(before).tobytes(), "the undone turn left the layer changed"


def test_a_text_layer_added_on_an_empty_flipbook_frame_makes_it_a_keyframe():
    """With the timeline's automatic keyframes on (as a new run has them), a text layer added while the current
    frame has no keyframe of its own first makes one there: the saved flipbook lists that frame."""
    import os
    import re
    import sys

    from quillstead_e2e import run_tool

    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from timeline import timeline, transport

    with Session() as s:
        _with_text_key(s)
        s.start()
        s.menu("File", "New Flipbook", "New Empty Flipbook...")
        s.answer("Flipbook Properties", "OK")
        panel = wait_until("the timeline docked", lambda: timeline(s), timeout=20)
        before = s.out("before.qsan")
        s.save_as(before)
        s.click(*transport(panel, 3))  # Next frame
        s.focus(s.main_window())
        s.key("t")
        editor = s.wait_window("Edit Text Layer")
        s.focus(editor)
        s.type("Frame")
        s.answer("Edit Text Layer", "OK")
        s.wait_no_window("Edit Text Layer")
        after = s.out("after.qsan")
        s.save_as(after)

        def frames(path):
            manifest = run_tool("unzip", "-p", path, "manifest.xml")
            return [int(n) for n in re.findall(r'<frame index="(\d+)"', manifest)]

        assert len(frames(after)) == len(frames(before)) + 1, (frames(before), frames(after))
