"""The layer pane as a person uses it: opened from the Window menu, its footer's Add Layer button adds layers,
a row's eye hides its layer, its mover handle drags a layer below another, the footer sets opacity and blend
mode, a double click on a row's name renames it, and Undo steps back one change at a time; what was saved is
read with psd-tools, or as a layered TIFF with tiffinfo and tifffile, at each step."""
import re
import subprocess
import time

from quillstead_e2e import E2EError, SLOW, Session, run_tool, wait_until

ROW = 67          # a row and the gap below it
FIRST_ROW = 21    # the top row's top edge, below the title
FOOTER = 67 + 13  # the footer's top edge above the pane's bottom, grip included


def _pane(s):
    for w in s.windows():
        r = w.rect
        if w.title == "PanelWindow" and 150 <= r.w <= 500 and r.h >= 150:
            return r
    raise AssertionError([(w.title, w.rect) for w in s.windows()])


def _open_pane(s):
    """Starts the program and opens the layer pane from the Window menu; its frame on the screen."""
    s.start()
    return open_layer_pane(s)


def open_layer_pane(s):
    """Opens the layer pane from the Window menu of the running program; its frame once docked."""
    s.menu("Window", "Layer Editor")
    last = []

    def settled():
        # The pane shows where it was made, rests there a moment (longer on a loaded machine), then docks at
        # the main window's right edge: its frame is read once it is docked and stays put.
        try:
            r = _pane(s)
        except AssertionError:
            return None
        main = s.main_window()
        docked = main is not None and r.x + r.w == main.rect.x + main.rect.w
        same = bool(last) and (last[-1].x, last[-1].y, last[-1].w, last[-1].h) == (r.x, r.y, r.w, r.h)
        last.append(r)
        return r if docked and same else None

    return wait_until("the layer pane docked in its place", settled, 20.0, 0.2)


def _layers(path):
    from psd_tools import PSDImage

    return [(layer.name, layer.visible) for layer in PSDImage.open(path)]


def _saved(s, name):
    return _layers(_save_psd(s, name))


def test_footer_adds_a_row_drag_the_eye_and_the_menus_delete_change_the_saved_layers_and_undo_one_at_a_time():
    with Session() as s:
        pane = _open_pane(s)
        s.screenshot("pane open")
        start = _saved(s, "start")
        assert [n for n, _ in start] == ["Layer1"], start

        # Three footer Add Layer clicks: Layer2, Layer3 and Layer4 above, numbered one after another.
        add = _footer(pane)["add"]
        for _ in range(3):
            s.click(*add)
            s.settle(2 * SLOW)
        s.screenshot("three layers added")
        added = _saved(s, "added")
        assert added == [("Layer1", True), ("Layer2", True), ("Layer3", True), ("Layer4", True)], added

        # The top row, Layer4's, is the current one: its mover handle drags it onto the lower part of
        # Layer1's row, the fourth, and it goes below Layer1.
        target = _row(pane, 3)
        s.drag(s.line(_row(pane, 0)["mover"], (pane.x + 90, target["top"] + 30), 16)
               + s.line((pane.x + 90, target["top"] + 30), (pane.x + 90, target["top"] + 56), 6), hold=0.2)
        s.settle(2 * SLOW)
        s.screenshot("row dragged below")
        moved = _saved(s, "moved")
        assert [n for n, _ in moved] == ["Layer4", "Layer1", "Layer2", "Layer3"], moved

        # Its eye, on the bottom row now, hides it.
        s.click(*_row(pane, 3)["eye"])
        s.settle(2 * SLOW)
        hidden = _saved(s, "hidden")
        assert dict(hidden)["Layer4"] is False and dict(hidden)["Layer1"] is True, hidden

        # The footer's layer menu: Delete (its twelfth line from the top) takes the selected layer away.
        known = [(w.title, w.rect) for w in s.windows()]
        s.click(*_footer(pane)["menu"])
        s.settle(2 * SLOW)
        menu = _popup(s, known)
        s.screenshot("layer menu open")
        s.click(menu.x + 40, menu.y + 209)
        s.settle(2 * SLOW)
        deleted = _saved(s, "deleted")
        assert [n for n, _ in deleted] == ["Layer1", "Layer2", "Layer3"], deleted

        # Undo steps back one change at a time: the delete, the eye, the move, the last add.
        s.focus(s.main_window())
        steps = [
            [("Layer4", False), ("Layer1", True), ("Layer2", True), ("Layer3", True)],
            [("Layer4", True), ("Layer1", True), ("Layer2", True), ("Layer3", True)],
            [("Layer1", True), ("Layer2", True), ("Layer3", True), ("Layer4", True)],
            [("Layer1", True), ("Layer2", True), ("Layer3", True)],
        ]
        for number, expected in enumerate(steps, 1):
            s.key("ctrl+z")
            s.settle(2 * SLOW)
            undone = _saved(s, f"undo{number}")
            assert undone == expected, (number, undone)
            s.focus(s.main_window())
        s.screenshot("after four undos")


def _footer(pane):
    """The footer's controls: the Add Layer button, the blend-mode list and the opacity regulator."""
    top = pane.y + pane.h - FOOTER
    return {"add": (pane.x + 20, top + 17), "group": (pane.x + 60, top + 17), "menu": (pane.x + 180, top + 17),
            "blend": (pane.x + 84, top + 45), "opacity": (pane.x + 179, top + 45)}


def _row(pane, n):
    """Points of the n-th row from the top: its eye, its name and its mover handle."""
    top = pane.y + FIRST_ROW + n * ROW
    return {"eye": (pane.x + 16, top + 11), "name": (pane.x + 70, top + 12), "mover": (pane.x + pane.w - 34, top + 12),
            "top": top}


def _tiff_layers(path):
    """The layers of a layered TIFF from the bottom: name, opacity, shown, blend mode and the page's size."""
    import tifffile

    layers = []
    with tifffile.TiffFile(path) as tif:
        for number, offset in enumerate(tif.pages[0].subifds or ()):
            tif.filehandle.seek(offset)
            page = tifffile.TiffPage(tif, index=number)
            # Beside the layers the file holds a thumbnail and the layers' label badges, without attributes.
            if "Model" not in page.tags:
                continue
            name = page.tags["PageName"].value if "PageName" in page.tags else ""
            fields = [f.strip() for f in page.tags["Model"].value.split(",")]
            # opacity, fill, shown, locked, label page, group, flags, blend mode, ...
            layers.append({"name": name, "opacity": float(fields[0]), "shown": fields[2] == "1",
                           "blend": int(fields[7]), "size": page.shape[:2]})
    return layers


def _saved_tiff(s, name):
    path = s.out(name + ".tif")
    s.save_as(path)
    info = run_tool("tiffinfo", path)
    assert "Image Width" in info, info
    return _tiff_layers(path)


def _popup(s, known):
    """The pane's popup list that opened since the windows known were listed, once it stays put between two
    looks (a window may be mapped before it is moved to its place)."""
    seen = []

    def look():
        for w in s.windows():
            if w.title == "PanelWindow" and (w.title, w.rect) not in known and w.rect.w < 200:
                seen.append(repr(w.rect))
                return w.rect if seen[-2:] == [repr(w.rect)] * 2 else None
        return None

    return s.wait_answer("the pane's popup list", look)


def _children(s):
    """The screen's top-level windows, mapped or not, by id: their titles."""
    out = subprocess.run(["xwininfo", "-root", "-children", "-display", s.display], capture_output=True,
                         text=True).stdout
    return {int(m[1], 16): m[2] for m in re.finditer(r'^\s+(0x[0-9a-f]+) "?(.*?)"?: \(', out, re.M)}


def test_a_layer_added_painted_moved_blended_hidden_and_renamed_in_the_pane_reaches_the_saved_tiff():
    with Session() as s:
        pane = _open_pane(s)
        footer = _footer(pane)
        start = _saved_tiff(s, "start")
        assert len(start) == 1, start
        first = start[0]["name"]

        # The footer's Add Layer: a new layer on top, current.
        s.click(*footer["add"])
        s.settle(2 * SLOW)
        added = _saved_tiff(s, "added")
        assert [l["name"] for l in added][0] == first and len(added) == 2, added
        new = added[1]["name"]
        assert new.startswith("Layer") and new != first, added

        # Paint on it: its page takes the stroke.
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 3, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 160, y0 + 90), steps=25))
        painted = _saved_tiff(s, "painted")
        assert painted[1]["name"] == new and painted[1]["size"] != added[1]["size"], (added, painted)
        assert painted[0]["size"] == added[0]["size"], "the first layer took nothing"

        # Its mover handle drags its row onto the lower half of the first layer's row: it goes below.
        target = _row(pane, 1)
        s.drag(s.line(_row(pane, 0)["mover"], (pane.x + 90, target["top"] + 30), 12)
               + s.line((pane.x + 90, target["top"] + 30), (pane.x + 90, target["top"] + 56), 6), hold=0.2)
        s.settle(2 * SLOW)
        moved = _saved_tiff(s, "moved")
        assert [l["name"] for l in moved] == [new, first], moved

        # The footer's regulator dragged down 60 pixels: up to 20 points less opacity. The regulator takes a
        # step per 3 pixels of each motion event and drops the rest, so a loaded machine that merges the moves
        # into fewer events loses a step or two.
        s.drag(s.line(footer["opacity"], (footer["opacity"][0], footer["opacity"][1] + 60), 15), hold=0.2)
        s.settle(2 * SLOW)
        faded = _saved_tiff(s, "faded")
        assert 0.795 <= faded[0]["opacity"] <= 0.9 and faded[1]["opacity"] == 1.0, faded

        # The blend list opens its popup; Multiply is its seventh line from the top.
        known = [(w.title, w.rect) for w in s.windows()]
        s.click(*footer["blend"])
        s.settle(2 * SLOW)
        popup = _popup(s, known)
        s.screenshot("blend list open")
        s.click(popup.x + 40, popup.y + 104)
        s.settle(2 * SLOW)
        blended = _saved_tiff(s, "blended")
        assert blended[0]["blend"] == 1 and blended[1]["blend"] == 0, blended

        # The eye of its row, now the second, hides it.
        s.click(*_row(pane, 1)["eye"])
        s.settle(2 * SLOW)
        hidden = _saved_tiff(s, "hidden")
        assert not hidden[0]["shown"] and hidden[1]["shown"], hidden

        # A double click on its name, while the other layer is current, opens Rename Layer for it; the typed
        # name replaces the old one. The first press shows the row's marking menu until its release: the
        # second comes once that has gone, as a person's does when the menu is in the way.
        s.click(pane.x + 15, _row(pane, 0)["top"] + 33)
        s.settle(2 * SLOW)
        known = _children(s)
        s.move(*_row(pane, 1)["name"])
        time.sleep(0.1)  # the pointer comes to rest on the name before the double click, as a person's does

        def menu_gone():
            # The program counts the double click's time from the menu's end: this look must be quick, one
            # listing and a look at the windows made since, not at every window of the screen.
            return all(title.startswith("Rename Layer") or not s._viewable(wid)
                       for wid, title in _children(s).items() if wid not in known)

        def close_menu():
            try:
                wait_until("the marking menu to go", menu_gone, 1.5)
            except E2EError:
                # On a slow run the menu opens after the release it would have closed on: a click closes it.
                s.xdotool("click", 1)
                wait_until("the marking menu to go", menu_gone, 5.0)

        # A loaded machine can make the wait for the menu outlast the double-click time: the second click is
        # then a click of its own, and the double click is made again, as a person would. The second try is
        # a quick double click, whose second press reaches the row while a slow program has not yet shown
        # the menu.
        dialog = None
        for attempt in range(3):
            if attempt == 1:
                s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
            else:
                s.xdotool("click", 1)
                close_menu()
                dialog = s.window("Rename Layer")
                if dialog is not None:
                    break
                s.xdotool("click", 1)
            try:
                dialog = s.wait_window("Rename Layer", timeout=3.0)
                break
            except E2EError:
                close_menu()
        assert dialog is not None, "no Rename Layer after three double clicks"
        s.focus(dialog)
        s.key("ctrl+a")
        s.type("Ink")
        s.key("Return")
        s.wait_no_window("Rename Layer")
        s.settle(2 * SLOW)
        s.screenshot("renamed")
        renamed = _saved_tiff(s, "renamed")
        assert [l["name"] for l in renamed] == ["Ink", first], renamed
        assert not renamed[0]["shown"] and renamed[0]["blend"] == 1 and abs(renamed[0]["opacity"] - faded[0]["opacity"]) < 0.011


def _tree(path):
    """The saved PSD's layers and groups from the bottom: (name, shown, is group, depth)."""
    from psd_tools import PSDImage

    out = []

    def walk(group, depth):
        for layer in group:
            out.append((layer.name, layer.visible, layer.is_group(), depth))
            if layer.is_group():
                walk(layer, depth + 1)

    walk(PSDImage.open(path), 0)
    return out


def test_a_group_a_hidden_layer_and_a_row_dragged_into_place_as_the_pane_shows_them():
    with Session() as s:
        pane = _open_pane(s)
        footer = _footer(pane)
        _saved(s, "start")
        for _ in range(2):
            s.click(*footer["add"])
            s.settle(2 * SLOW)
        # The footer's group button: a new group above the current layer.
        s.click(*footer["group"])
        s.settle(2 * SLOW)
        grouped = _tree(_save_psd(s, "grouped"))
        groups = [n for n, _, g, _ in grouped if g]
        assert len(groups) == 1 and groups[0].startswith("Group"), grouped
        # Layer2's row, the third from the top (Group1, Layer3, Layer2, Layer1), hides it with its eye.
        s.click(*_row(pane, 2)["eye"])
        s.settle(2 * SLOW)
        shown = {n: v for n, v, _, _ in _tree(_save_psd(s, "hidden"))}
        assert shown["Layer2"] is False and shown["Layer3"] is True, shown

        # Layer3's row is made current beside its eye, then its mover handle is held over the lower half of
        # Layer1's row: the drop mark is drawn where the layer will land, along that row's bottom edge.
        s.click(pane.x + 15, _row(pane, 1)["top"] + 33)
        s.settle(2 * SLOW)
        target = _row(pane, 3)
        s.move(*_row(pane, 1)["mover"])
        time.sleep(0.1)  # at rest before the press, as a person is
        s.xdotool("mousedown", 1)
        for x, y in s.line(_row(pane, 1)["mover"], (pane.x + 90, target["top"] + 50), 16):
            s.move(x, y)
            time.sleep(0.015)  # the drag's pace
        s.settle(2 * SLOW)
        s.screenshot("a group, a hidden layer and a row dragged")
        s.xdotool("mouseup", 1)
        s.settle(2 * SLOW)
        s.screenshot("row dropped below Layer1")
        order = [n for n, _, g, _ in _tree(_save_psd(s, "dropped")) if not g]
        assert order == ["Layer3", "Layer1", "Layer2"], order


def test_an_opacity_typed_into_the_footer_reaches_the_saved_tiff_and_undoes_in_one_step():
    with Session() as s:
        pane = _open_pane(s)
        footer = _footer(pane)
        s.click(*footer["add"])
        s.settle(2 * SLOW)
        # A click on the regulator without a drag opens its value for typing; Return commits it.
        s.click(*footer["opacity"])
        s.settle(4 * SLOW)
        s.key("ctrl+a")
        s.type("40")
        s.key("Return")
        s.settle(2 * SLOW)
        s.screenshot("opacity typed")
        typed = _saved_tiff(s, "typed")
        assert len(typed) == 2 and abs(typed[1]["opacity"] - 0.4) < 0.011 and typed[0]["opacity"] == 1.0, typed
        s.focus(s.main_window())
        s.key("ctrl+z")
        s.settle(2 * SLOW)
        undone = _saved_tiff(s, "undone")
        assert len(undone) == 2 and undone[1]["opacity"] == 1.0, undone


def _save_psd(s, name):
    path = s.out(name + ".psd")
    s.save_as(path)
    return path
