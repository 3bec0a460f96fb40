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
