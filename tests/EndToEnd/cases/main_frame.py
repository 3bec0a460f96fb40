"""The main frame on a 1920 x 1080 screen: it starts maximised, full screen covers the screen exactly and
its own key brings the frame back, and what the next start takes is the restored rectangle, never the
maximised or full-screen one. The placement is read from the X window tree and the preferences file."""
import os
import re

from quillstead_e2e import Session, wait_until

KEY = "Pindle Window Normal Position"


def saved_placement(session):
    """The restored rectangle the last run stored (left, top, right, bottom), or None."""
    for base in (session.folder("data"), session.folder("config")):
        for folder, _, files in os.walk(base):
            for name in files:
                path = os.path.join(folder, name)
                try:
                    text = open(path, encoding="utf-8", errors="replace").read()
                except OSError:
                    continue
                at = text.find(KEY)
                if at >= 0:
                    numbers = re.findall(r"-?\d+", text[at + len(KEY):at + len(KEY) + 400])
                    return tuple(int(n) for n in numbers[:4])
    return None


def frame_rect(session):
    w = session.main_window()
    return (w.rect.x, w.rect.y, w.rect.w, w.rect.h) if w else None


def quit_unchanged(session):
    session.menu("File", "Exit")
    assert session.wait_exit() == 0


def test_the_frame_starts_maximised_and_keeps_the_restored_rectangle_for_the_next_start():
    with Session() as s:
        s.start()
        wait_until("the frame to cover the screen", lambda: frame_rect(s) == (0, 0, 1920, 1080))
        s.screenshot("first start")
        quit_unchanged(s)
        restored = saved_placement(s)
        assert restored is not None, "no placement saved"
        left, top, right, bottom = restored
        assert 0 < right - left < 1920 and 0 < bottom - top < 1080, restored
        # The second start is maximised again, over the restored rectangle it was given.
        s.start()
        wait_until("the frame to cover the screen again", lambda: frame_rect(s) == (0, 0, 1920, 1080))
        quit_unchanged(s)
        assert saved_placement(s) == restored


def test_full_screen_covers_the_screen_and_its_key_brings_the_frame_back():
    with Session() as s:
        s.start()
        wait_until("the frame to cover the screen", lambda: frame_rect(s) == (0, 0, 1920, 1080))
        assert s.menu_item("View", "Toggle Fullscreen").shortcut == "Ctrl+Alt+J"
        s.menu("View", "Toggle Fullscreen")
        wait_until("the menu bar to go", lambda: s.menubar() is None)
        assert frame_rect(s) == (0, 0, 1920, 1080), frame_rect(s)
        s.screenshot("full screen")
        s.focus(s.main_window())
        s.key("ctrl+alt+j")
        wait_until("the menu bar to come back", lambda: s.menubar() is not None)
        wait_until("the frame maximised again", lambda: frame_rect(s) == (0, 0, 1920, 1080))
        s.screenshot("back from full screen")
        # Quitting from full screen stores the restored rectangle, not the screen.
        s.menu("View", "Toggle Fullscreen")
        wait_until("the menu bar to go", lambda: s.menubar() is None)
        s.focus(s.main_window())
        s.key("ctrl+q")
        assert s.wait_exit() == 0
        left, top, right, bottom = saved_placement(s)
        assert (right - left, bottom - top) != (1920, 1080) and right - left < 1920, (left, top, right, bottom)
