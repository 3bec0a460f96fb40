"""Auto-save and the restore after a crash: the program paints, pauses past the auto-save delay, is killed
(from outside mid-stroke, or by itself at a point of its background save), and the next start asks to
restore. The restored document, saved again, has the composite of the document at the last completed
auto-save: never a mixture, never nothing."""
import os
import re
import subprocess
import time

from quillstead_e2e import Session, E2EError, wait_until, run_tool

HERE = os.path.dirname(os.path.abspath(__file__))
SAME = os.path.join(os.path.dirname(HERE), "same_composite.py")
RECOVERY = "Open previous recovery"
RESTORE_ON = {"QSP_AUTORESTORE_OFF": None, "QT_LOGGING_RULES": "autosave.*=true"}


def _autosave(s):
    return os.path.join(s.data_folder, "Autosave")


def _stamp(s):
    """What identifies the last completed auto-save: the inode of its document index."""
    try:
        return os.stat(os.path.join(_autosave(s), "index")).st_ino
    except FileNotFoundError:
        return None


def _stroke_ends(s, row):
    canvas = s.canvas_rect()
    x0, y0 = canvas.x + canvas.w // 5, canvas.y + canvas.h // 5 + row * 90
    return (x0, y0), (x0 + 260, y0 + 40)


def _ink_on_screen(s, row, name):
    """How many pixels darker than the paper the screen shows where stroke row was drawn."""
    (x0, y0), (x1, y1) = _stroke_ends(s, row)
    margin = 12
    shot = s.screenshot(name).crop((x0 - margin, y0 - margin, x1 + margin, y1 + margin))
    return sum(shot.convert("L").histogram()[:250])


def _stroke(s, row, hold=False):
    points = s.line(*_stroke_ends(s, row), steps=25)
    if not hold:
        s.drag(points)
        return
    # A stroke still under way: the button stays down.
    s.move(*points[0])
    s.xdotool("mousedown", "1")
    for x, y in points[: len(points) // 2]:
        s.move(x, y)
        time.sleep(0.012)  # the stroke's pace


def _wait_for_autosave(s, before):
    wait_until("an auto-save to complete",
               lambda: _stamp(s) not in (None, before)
               and not os.path.exists(os.path.join(s.data_folder, "Autosave_temp")), 60.0)
    return _stamp(s)


def _restore_and_save(s, path, shown_row=None):
    """Starts again, answers Yes to the restore question and saves what came back; with shown_row, first
    waits for that stroke to be on the screen."""
    s.extra_env.update(RESTORE_ON)
    s.start(wait=False)
    # The question box carries the program's bare name, as the main window does before a document is in it
    # (and that window may be small while it is first placed): the box is the smallest such window holding
    # the Yes button.
    box = None

    def on_top():
        # The box is the topmost window and its Yes button is on the screen; the program keeps it above
        # the frame, and a raise stands in for the click on it that a window manager would pass on.
        nonlocal box
        app = s.app()
        yes = app.find("push button", label="Yes") if app else None
        if yes is None:
            return None
        windows = s.windows()
        holding = [w for w in windows if w.title == "Quillstead" and w.rect.contains(*yes.rect.center)]
        if not holding:
            return None
        box = min(holding, key=lambda w: w.rect.w * w.rect.h)
        if windows[-1].id != box.id:
            s.xdotool("windowraise", str(box.id))
            return None
        return yes

    wait_until("the restore question", on_top, 90.0)
    # A box that has just been mapped may not take the first click yet.
    for attempt in range(5):
        yes = wait_until("the restore question on top with its Yes button", on_top, 30.0)
        if attempt == 0:
            s.screenshot("restore-question")
        s.focus(box)
        s.click(*yes.rect.center)
        try:
            wait_until("the restore question to close", lambda: all(w.id != box.id for w in s.windows()), 3.0)
            break
        except E2EError:
            if attempt == 4:
                raise
    main = s.wait_main_window()
    s.focus(main)
    if shown_row is None:
        s.screenshot("restored")
    else:
        wait_until("the restored stroke to be drawn", lambda: _ink_on_screen(s, shown_row, "restored") > 20, 5.0)
    s.save_as(path)


def _same(a, b):
    r = subprocess.run(["/usr/bin/python3", SAME, a, b], capture_output=True, text=True)
    if r.returncode != 0:
        raise E2EError(f"{os.path.basename(a)} and {os.path.basename(b)} differ: {r.stdout}{r.stderr}")


def test_a_program_killed_mid_stroke_restores_the_last_auto_save():
    with Session(env=RESTORE_ON) as s:
        s.start()
        _stroke(s, 0)
        first = _wait_for_autosave(s, None)
        saved = s.out("saved.tif")
        s.save_as(saved)
        _stroke(s, 1)
        time.sleep(12)  # past the delay: a second save
        second = _wait_for_autosave(s, first)
        expected = s.out("expected.tif")
        s.save_as(expected)
        assert second != first
        _stroke(s, 2, hold=True)
        s.kill()
        assert os.path.exists(os.path.join(s.data_folder, "UncleanShutdown"))
        restored = s.out("restored.tif")
        _restore_and_save(s, restored, shown_row=1)
        _same(expected, restored)
        # The restored file is an ordinary layered TIFF of the program.
        info = run_tool("tiffinfo", restored)
        assert "Quillstead" in info or "Software" in info, info
        import tifffile

        with tifffile.TiffFile(restored) as tif:
            assert tif.pages[0].shape[-1] in (3, 4), tif.pages[0].shape


def _killed_at(point, survives):
    """The second auto-save kills the program at the point; the restore brings back the first save, or the
    second when the point lies after the new folder took the old one's place."""
    with Session(env=dict(RESTORE_ON, QSP_AUTOSAVE_KILL_AT=f"{point}:2")) as s:
        s.start()
        _stroke(s, 0)
        first = _wait_for_autosave(s, None)
        one = s.out("one.tif")
        s.save_as(one)
        _stroke(s, 1)
        two = s.out("two.tif")
        s.save_as(two)
        s.wait_exit(60.0)
        s.extra_env.pop("QSP_AUTOSAVE_KILL_AT", None)
        s.extra_env["QSP_AUTOSAVE_KILL_AT"] = None
        restored = s.out("restored.tif")
        _restore_and_save(s, restored)
        _same(two if survives else one, restored)


def test_a_kill_after_the_snapshot_keeps_the_previous_save():
    _killed_at("snapshot", False)


def test_a_kill_mid_layer_write_keeps_the_previous_save():
    _killed_at("layer", False)


def test_a_kill_mid_merge_keeps_the_previous_save():
    _killed_at("merge", False)


def test_a_kill_mid_purge_keeps_the_previous_save():
    _killed_at("purge", False)


def test_a_kill_right_after_the_swap_has_the_new_save():
    _killed_at("swap", True)


def test_open_previous_recovery_is_offered_until_the_first_pen_down():
    env = dict(RESTORE_ON, QSP_ENABLE_RECOVERY_MENU_ITEM="1")
    with Session(env=env) as s:
        s.start()
        _stroke(s, 0)
        _wait_for_autosave(s, None)
        expected = s.out("expected.tif")
        s.save_as(expected)
        # A clean exit: the next start asks nothing, but the auto-save stays there to be opened.
        s.menu("File", "Exit")
        assert s.wait_exit() == 0
        assert not os.path.exists(os.path.join(s.data_folder, "UncleanShutdown"))
        s.start()
        assert _ink_on_screen(s, 0, "before-recovery") == 0, "the new document already shows ink"
        item = s.menu_item("File", RECOVERY)
        assert item.enabled, "the recovery item is greyed before any pen-down"
        s.menu("File", RECOVERY)
        main = s.wait_main_window()
        s.focus(main)
        # The restored stroke is on the screen as soon as the menu has done, not only in what a save writes.
        wait_until("the restored stroke to be drawn", lambda: _ink_on_screen(s, 0, "recovered") > 20, 5.0)
        restored = s.out("restored.tif")
        s.save_as(restored)
        _same(expected, restored)
        # The first pen-down on the recovered document greys the item.
        _stroke(s, 1)
        item = s.menu_item("File", RECOVERY)
        assert not item.enabled, "the recovery item stays on after a pen-down"


def _new_flipbook(s):
    """File > New Flipbook > New Empty Flipbook... with the properties dialog's values as they are."""
    s.menu("File", "New Flipbook", "New Empty Flipbook...")
    s.answer(re.compile(r"^Flipbook Properties$"), "OK")
    main = s.wait_main_window()
    s.focus(main)


def _summary(path):
    """The summary line and the frame numbers of a saved flipbook archive, read with unzip."""
    manifest = run_tool("unzip", "-p", path, "manifest.xml")
    summary = re.search(r"<summary [^>]*>", manifest)
    return (summary.group(0) if summary else None), [int(n) for n in re.findall(r'<frame index="(\d+)"', manifest)]


def _member(s, archive, member, name):
    path = s.out(name)
    with open(path, "wb") as f:
        f.write(subprocess.run(["unzip", "-p", archive, member], capture_output=True, check=True).stdout)
    return path


def test_a_killed_flipbook_comes_back_as_a_flipbook():
    """The strokes of a new flipbook (on frame 1, whose key frame the first stroke adds; the background
    stays blank) come back in a flipbook of the same size and length."""
    with Session(env=RESTORE_ON) as s:
        s.start()
        _new_flipbook(s)
        _stroke(s, 0)
        _stroke(s, 1)
        _wait_for_autosave(s, None)
        with open(os.path.join(_autosave(s), "index"), encoding="utf-8") as f:
            assert 'type="1"' in f.read(), "the auto-save does not hold a flipbook"
        expected = s.out("expected.qsan")
        s.save_as(expected)
        _stroke(s, 2, hold=True)
        s.kill()
        restored = s.out("restored.qsan")
        _restore_and_save(s, restored, shown_row=1)
        assert _summary(restored) == _summary(expected), (_summary(restored), _summary(expected))
        assert _summary(expected)[1] == [1], _summary(expected)
        _same(_member(s, expected, "frame001.tiff", "expected-frame001.tiff"),
              _member(s, restored, "frame001.tiff", "restored-frame001.tiff"))
        # The background holds nothing, before and after.
        from PIL import Image
        for name in ("expected", "restored"):
            blank = Image.open(_member(s, expected if name == "expected" else restored, "background.tiff",
                                       f"{name}-background.tiff")).convert("RGBA")
            assert blank.getextrema()[3][1] == 0, f"the {name} background was painted"


def _indicator_pixels(s, name):
    """The dark pixels where the auto-save indicator goes: 40 pixels a side, 53 in from the canvas's right
    edge and 73 from its top."""
    canvas = s.canvas_rect()
    right, top = canvas.x + canvas.w - 53, canvas.y + 73
    shot = s.screenshot(name).crop((right - 40, top, right, top + 40)).convert("L")
    return sum(shot.histogram()[:160])


def test_the_indicator_shows_while_an_auto_save_writes_when_asked_for():
    with Session(env=dict(RESTORE_ON, QSP_AUTOSAVE_INDICATOR="1")) as s:
        s.start()
        assert _indicator_pixels(s, "before") == 0
        before = _stamp(s)
        _stroke(s, 0)
        # From the save's start it stays a second and a half at least: looked for until the save is done.
        wait_until("the indicator over the canvas", lambda: _indicator_pixels(s, "saving") > 200, 30.0, 0.0)
        _wait_for_autosave(s, before)
        wait_until("the indicator to go", lambda: _indicator_pixels(s, "saved") == 0, 10.0, 0.3)


def _layer_files(s):
    """The auto-saved layers of the still image, bottom first: (name, inode of its file)."""
    folder = os.path.join(_autosave(s), "0")
    with open(os.path.join(folder, "index"), encoding="utf-8") as f:
        entries = re.findall(r'<layer id="([0-9a-f-]+)"[^>]*_name="([^"]*)"', f.read())
    return [(name, os.stat(os.path.join(folder, ident)).st_ino) for ident, name in entries]


def test_merging_two_layers_rewrites_only_what_changed_in_the_auto_save():
    with Session(env=RESTORE_ON) as s:
        s.start()
        _stroke(s, 0)
        s.key("ctrl+l")
        _stroke(s, 1)
        s.key("ctrl+l")
        _stroke(s, 2)
        first = _wait_for_autosave(s, None)
        before = _layer_files(s)
        assert len(before) == 3, before
        # Ctrl+E merges the top layer into the one below; the bottom layer is left as it was.
        s.key("ctrl+e")
        _wait_for_autosave(s, first)
        after = _layer_files(s)
        assert len(after) == 2, after
        assert after[0] == before[0], f"the untouched bottom layer was written again: {before} -> {after}"
