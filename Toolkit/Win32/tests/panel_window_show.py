#!/usr/bin/python3
"""A panel window on a private Xvfb screen, driven by xdotool: a tooltip over a swatch and a focused edit
box that types digits only and ends on Enter. Leaves the screenshot panel-tooltip-edit.png in the
artifacts folder (build/test-artifacts/ToolkitWin32.PanelWindowShow/)."""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.environ["QS_E2E_SOURCE"])
import quillstead_e2e as e2e  # noqa: E402


def positions(session):
    """What the program printed: the panel's rectangle, the swatch and box centres, the commits."""
    path = session.folder("program.out")
    return open(path).read() if os.path.exists(path) else ""


def viewable_windows(session):
    out = subprocess.run(["xwininfo", "-root", "-children", "-display", session.display],
                         capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"\s+(0x[0-9a-f]+) .*:\s+\(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", line)
        if m and session._viewable(int(m[1], 16)):
            found[int(m[1], 16)] = e2e.Rect(m[4], m[5], m[2], m[3])
    return found


def main():
    e2e.EXECUTABLE = os.environ["QS_SHOW_EXECUTABLE"]
    with e2e.Session(case="ToolkitWin32.PanelWindowShow", width=1280, height=800) as s:
        s.start(args=[], wait=False)
        text = e2e.wait_until("the panel's positions", lambda: "box " in positions(s) and positions(s), 30.0)
        panel = [int(v) for v in re.search(r"panel (-?\d+) (-?\d+) (\d+) (\d+)", text).groups()]
        swatch = [int(v) for v in re.search(r"swatch opacity (-?\d+) (-?\d+)", text).groups()]
        box = [int(v) for v in re.search(r"box (-?\d+) (-?\d+)", text).groups()]
        s.wait_window("Panel window show")
        assert panel[:2] == [120, 140], panel

        # Typing into the box: the letter is filtered out, every digit is committed.
        s.click(*box)
        s.type("12x3")
        e2e.wait_until("the typed digits", lambda: "text 123\n" in positions(s), 10.0)
        assert "text 12x3" not in positions(s)

        # Resting over a swatch shows its label in a tooltip window next to the pointer.
        before = viewable_windows(s)
        s.move(swatch[0] - 5, swatch[1])
        time.sleep(0.1)
        s.move(*swatch)

        def tooltip():
            for wid, rect in viewable_windows(s).items():
                if wid not in before and abs(rect.x - swatch[0]) < 200 and abs(rect.y - swatch[1]) < 100:
                    return rect
            return None

        tip = e2e.wait_until("the tooltip", tooltip, 10.0)
        time.sleep(0.3)
        shot = s.screenshot("panel-tooltip-edit")
        # The swatch, the panel's background and the box's white field are on the screen.
        # (Presented with the panel's constant alpha of 254 over the black screen.)
        near = lambda p, q: all(abs(a - b) <= 4 for a, b in zip(p, q))
        colour = shot.getpixel((swatch[0], swatch[1] - 15))
        assert near(colour, (200, 60, 40)), colour
        colour = shot.getpixel((panel[0] + panel[2] - 8, panel[1] + 8))
        assert near(colour, (232, 228, 214)), colour
        field = [shot.getpixel((x, box[1])) for x in range(box[0] - 55, box[0] + 55)]
        assert any(max(p) < 100 for p in field), "the typed digits show in the box"
        assert tip.w > 20 and tip.h > 10, tip
        # The tip is drawn: light with dark text, never a black box.
        inside = [shot.getpixel((x, y)) for x in range(tip.x + 2, tip.x + tip.w - 2)
                  for y in range(tip.y + 2, tip.y + tip.h - 2)]
        assert sum(1 for p in inside if min(p) > 180) > len(inside) // 2, "a light tip"
        assert any(max(p) < 100 for p in inside), "its text"
        assert tip.h < 40, "a short label fits on one line"

        s.key("Return")
        e2e.wait_until("Enter to end the editing", lambda: "finished 1" in positions(s), 10.0)
    print("ToolkitWin32.PanelWindowShow: passed")


if __name__ == "__main__":
    main()
