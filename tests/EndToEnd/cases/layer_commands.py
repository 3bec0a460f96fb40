"""Layer commands pressed as a person presses them: Ctrl+L adds a layer through the layer pane's controller,
Ctrl+Z takes it away again in one step, and the saved PSD read with psd-tools shows the layers."""
from quillstead_e2e import Session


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
    import time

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
        time.sleep(0.3)
        s.screenshot("text editor open")
        s.answer("Edit Text Layer", "OK")
        s.wait_no_window("Edit Text Layer")
        time.sleep(0.5)
        s.screenshot("text layer added")
        added = s.out("added.psd")
        s.save_as(added)
        names = _layer_names(added)
        assert len(names) == len(start) + 1, (start, names)
        from psd_tools import PSDImage

        new = [layer for layer in PSDImage.open(added).descendants() if layer.name not in start]
        assert new and new[0].bbox[2] > new[0].bbox[0], [(layer.name, layer.bbox) for layer in new]
