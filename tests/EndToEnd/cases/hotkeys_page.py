"""The Hotkeys and Lagoon pages of the preferences dialog in the program, driven by clicks and keys.

Keys given on the Hotkeys page hold after a restart: Undo takes Redo's Ctrl+Y after the clash question,
Redo then takes Ctrl+U and the Edit menu shows both at once; the Rectangle selection moves from M to J;
customizedHotkeys.xml (read with xmllint) holds the keys, and after the restart J makes a drag select, M
leaves the brush painting and Ctrl+Y undoes. On the Lagoon page a marking-menu item gets another command
by clicks in the lagoon picture, the ring and the command tree; after OK LagoonMMDefinition.xml holds it.
Screenshots of both pages are left for people to look at."""
import os
import re

from quillstead_e2e import E2EError, SLOW, Session, run_tool, wait_until

RECTANGLE, UNDO, REDO = 688, 532, 533
CTRL = 0x04000000
KEY_J = 0x4A
KEY_M = 0x4D


def _open_page(s, name):
    s.menu("Edit", "Preferences...")
    s.focus(s.wait_window("Preferences", 20.0))
    tab = s.find("page tab", name=name)
    s.click(*tab.rect.center)
    s.settle(4 * SLOW)


def _key_row(s, name):
    """The name cell of the Hotkeys page's row of that name (the page's cells span the tree's width)."""
    for n in s.app().walk(limit=20):
        try:
            if n.role == "table cell" and n.name == name and n.rect.w > 300 and n.rect.h > 0:
                return n
        except Exception:  # a cell that scrolled away while it was read
            continue
    raise E2EError(f"no row {name!r} on the Hotkeys page")


def _cell_shown(s, name):
    for n in s.app().walk(limit=20):
        try:
            if n.role == "table cell" and n.name == name and n.rect.w > 0:
                return True
        except Exception:
            continue
    return False


def _hotkey_cell(s, name):
    """The centre of the hotkey cell of a row: the 150-pixel column right of the name."""
    row = _key_row(s, name)
    return row.rect.x + row.rect.w + 75, row.rect.y + row.rect.h // 2


def _stored_key(s, command):
    path = os.path.join(s.data_folder, "customizedHotkeys.xml")
    if not os.path.exists(path):
        return None
    text = run_tool("xmllint", "--xpath", f"string(//command[@cmdId='{command}']/@key)", path).strip()
    return int(text) if text else None


def _is_white(pixel):
    return all(c >= 250 for c in pixel[:3])


def _ink(shot, box):
    """The box of anything darker than the white paper inside the screen box, or None."""
    return shot.crop(box).convert("L").point(lambda v: 255 if v < 235 else 0).getbbox()


def test_a_tools_new_hotkey_holds_after_a_restart_and_the_old_one_is_gone():
    with Session() as s:
        s.start()
        _open_page(s, "Hotkeys")
        s.screenshot("hotkeys page")
        # Undo given Redo's key: the question names Redo, OK moves the key and the editor opens on Redo,
        # which takes Ctrl+U.
        s.click(*_key_row(s, "File").rect.center)  # one click on a category title folds it
        s.settle(2 * SLOW)
        s.click(*_hotkey_cell(s, "Undo"))
        s.settle(2 * SLOW)
        s.key("ctrl+y")
        s.key("Return")
        question = s.wait_window("Quillstead", 10.0)
        s.focus(question)
        assert s.find("label", name=re.compile(r'.*"Redo".*Replace\?'), timeout=5.0) is not None
        s.screenshot("the clash question")
        # The question's own OK, not the dialog's behind it.
        ok = next(n for n in s.app().walk(limit=20) if n.role == "push button" and n.label == "OK"
                  and n.rect.w > 0 and question.rect.contains(*n.rect.center))
        s.click(*ok.rect.center)
        # Undo's row shows the key it took (Ctrl+Z is gone), and Redo's editor opens.
        wait_until("Undo's new key in its row", lambda: not _cell_shown(s, "Ctrl+Z"), 5.0)
        s.settle(2 * SLOW)
        s.key("ctrl+u")
        s.key("Return")
        wait_until("Undo on Ctrl+Y and Redo on Ctrl+U",
                   lambda: _cell_shown(s, "Ctrl+Y") and _cell_shown(s, "Ctrl+U"), 5.0)
        s.screenshot("undo and redo given new keys")
        s.click(*_key_row(s, "Edit").rect.center)
        s.settle(2 * SLOW)
        assert _key_row(s, "Rectangle").rect.y < _key_row(s, "Lasso").rect.y
        cell = _hotkey_cell(s, "Rectangle")
        wait_until("Rectangle's key M", lambda: s.find("table cell", name="M") is not None, 5.0)
        s.click(*cell)
        s.settle(2 * SLOW)
        s.key("j")
        s.settle(2 * SLOW)
        s.screenshot("rectangle given J")
        # OK commits the open editor and writes the customised hotkeys.
        s.click(*s.find("push button", label="OK").rect.center)
        s.wait_no_window("Preferences")
        wait_until("J stored for Rectangle", lambda: _stored_key(s, RECTANGLE) == KEY_J, 10.0)
        assert (_stored_key(s, UNDO), _stored_key(s, REDO)) == (CTRL | 0x59, CTRL | 0x55)
        # The menus show the new keys at once.
        assert s.menu_item("Edit", "Undo").shortcut == "Ctrl+Y"
        assert s.menu_item("Edit", "Redo").shortcut == "Ctrl+U"

        s.menu("File", "Exit")
        assert s.wait_exit(30.0) == 0

        s.start()
        s.canvas_rect()
        s.settle(4 * SLOW)
        band = (700, 500, 1300, 800)
        outside, inside = (400, 900), (1000, 650)
        drag = s.line((800, 550), (1200, 750), steps=20)
        # M, the old key, no longer selects: the drag paints and nothing is tinted.
        s.key("m")
        s.settle(2 * SLOW)
        s.drag(drag)
        shot = wait_until("the stroke after M", lambda: (lambda sh: sh if _ink(sh, band) else None)(s.screenshot()),
                          10.0)
        assert _is_white(shot.getpixel(outside)), "M still selected after the restart"
        s.key("ctrl+y")  # Undo's new key
        wait_until("the stroke undone", lambda: _ink(s.screenshot(), band) is None, 10.0)
        # J, the new key, makes the rectangle selection current: the drag selects, the outside is tinted.
        s.key("j")
        s.settle(2 * SLOW)
        s.drag(drag)
        wait_until("the marquee after J", lambda: not _is_white(s.screenshot().getpixel(outside)), 10.0)
        shot = s.screenshot("selection after J")
        assert _is_white(shot.getpixel(inside)), "the inside of the marquee is tinted"
        assert _ink(shot, (1010, 560, 1190, 740)) is None, "the drag with J painted"
        assert _stored_key(s, RECTANGLE) == KEY_J



def _menu_commands(s, menu):
    """The command ids of a marking menu in the lagoon's definitions file, by position."""
    import xml.etree.ElementTree as ET

    path = os.path.join(s.data_folder, "LagoonMMDefinition.xml")
    run_tool("xmllint", "--noout", path)
    for mm in ET.parse(path).getroot().iter("MM"):
        if mm.get("name") == menu:
            return {int(c.get("name")): int(c.get("value")) for c in mm.iter("MMCmd")}
    raise E2EError(f"{menu} is not in {path}")


def _frame_of_size(s, w, h):
    def look():
        # A loaded accessibility registry can leave the program out of its list for a moment.
        app = s.app()
        for n in app.walk(limit=20) if app else ():
            try:
                if n.role == "frame" and n.rect.w == w and n.rect.h == h:
                    return n
            except Exception:
                continue
        return None

    return wait_until(f"a {w} x {h} frame on the Lagoon page", look, 5.0)


def test_a_marking_menu_item_given_a_command_on_the_lagoon_page_is_saved():
    with Session() as s:
        s.start()
        before = wait_until("the definitions file", lambda: _menu_commands(s, "MM2"), 10.0)
        _open_page(s, "Lagoon")
        s.screenshot("lagoon page")
        # MM2 (the colours' button) in the lagoon picture: (133, 90) counted from its bottom-left corner.
        picture = _frame_of_size(s, 215, 170)
        s.click(picture.rect.x + 133, picture.rect.y + 170 - 90)
        s.settle(2 * SLOW)
        ring = _frame_of_size(s, 160, 160)
        buttons = [c for c in ring.children() if c.role == "push button"]
        assert len(buttons) == 8, f"the ring shows {len(buttons)} items"
        s.click(*buttons[2].rect.center)
        s.settle(2 * SLOW)
        s.screenshot("MM2 item 2 picked")
        # The tree shows the item's command; the first command in view above it, not a heading (those end
        # with a colon), is one of another category.
        tree = next(n for n in s.app().walk(limit=20) if n.role == "tree" and n.rect.w > 300 and n.rect.h > 100)
        top, bottom = tree.rect.y + 30, tree.rect.y + tree.rect.h - 10
        cells = [c for c in tree.walk(limit=3) if c.role == "table cell" and c.name and not c.name.endswith(":")
                 and top <= c.rect.y and c.rect.y + c.rect.h <= bottom]
        assert len(cells) > 2, "no commands in view in the tree"
        s.click(*cells[0].rect.center)
        s.settle(2 * SLOW)
        s.screenshot("command chosen")
        s.click(*s.find("push button", label="OK").rect.center)
        s.wait_no_window("Preferences")
        after = wait_until("the changed definitions",
                           lambda: (lambda c: c if c != before else None)(_menu_commands(s, "MM2")), 10.0)
        changed = [p for p in before if before[p] != after.get(p)]
        assert len(changed) == 1, f"MM2 went from {before} to {after}"
        assert after[changed[0]] not in before.values(), f"{cells[0].name!r} was in MM2 already: {after}"
