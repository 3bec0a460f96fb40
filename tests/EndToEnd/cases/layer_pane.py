"""The layer pane as a person uses it: opened from the Window menu, its footer's Add Layer button adds layers,
a row's eye hides its layer, its mover handle drags a layer below another, and Undo steps back one change at
a time; what was saved is read with psd-tools at each step."""
import time

from quillstead_e2e import Session

ROW = 67          # a row and the gap below it
FIRST_ROW = 21    # the top row's top edge, below the title


def _pane(s):
    for w in s.windows():
        r = w.rect
        if w.title == "PanelWindow" and 150 <= r.w <= 500 and r.h >= 150:
            return r
    raise AssertionError([(w.title, w.rect) for w in s.windows()])


def _layers(path):
    from psd_tools import PSDImage

    return [(layer.name, layer.visible) for layer in PSDImage.open(path)]


def _saved(s, name):
    path = s.out(name + ".psd")
    s.save_as(path)
    return _layers(path)


def test_footer_add_eye_and_row_drag_change_the_saved_layers_and_undo_one_at_a_time():
    with Session() as s:
        s.start()
        s.menu("Window", "Layer Editor")
        time.sleep(0.8)
        pane = _pane(s)
        s.screenshot("pane open")
        start = _saved(s, "start")
        assert [n for n, _ in start] == ["Layer1"], start

        add = (pane.x + 20, pane.y + pane.h - 13 - 67 + 17)
        s.click(*add)
        s.click(*add)
        time.sleep(0.5)
        s.screenshot("two layers added")
        added = _saved(s, "added")
        assert len(added) == 3 and added[:2] == [("Layer1", True), ("Layer2", True)], added
        top = added[2][0]

        # The top row is Layer3, the current layer: its eye hides it.
        s.click(pane.x + 16, pane.y + FIRST_ROW + 11)
        time.sleep(0.4)
        hidden = _saved(s, "hidden")
        assert dict(hidden)[top] is False and dict(hidden)["Layer2"] is True, hidden

        # Its mover handle (top right of the selected row) drags it onto the lower part of Layer1's row.
        mover = (pane.x + pane.w - 34, pane.y + FIRST_ROW + 12)
        target = (pane.x + 90, pane.y + FIRST_ROW + 2 * ROW + 58)
        s.drag(s.line(mover, (target[0], target[1] - 30), 12) + s.line((target[0], target[1] - 30), target, 6),
               hold=0.2)
        time.sleep(0.6)
        s.screenshot("row dragged below")
        moved = _saved(s, "moved")
        assert [n for n, _ in moved] == [top, "Layer1", "Layer2"], moved

        s.focus(s.main_window())
        s.key("ctrl+z")
        time.sleep(0.4)
        assert [n for n, _ in _saved(s, "undo1")] == ["Layer1", "Layer2", top]
        s.key("ctrl+z")
        time.sleep(0.4)
        assert dict(_saved(s, "undo2"))[top] is True
        s.screenshot("after two undos")
