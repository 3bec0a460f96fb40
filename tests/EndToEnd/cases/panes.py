"""The own-drawn panes on a real screen: a small program of the build (qs_pane_showcase) opens a native main
frame at (120, 100, 1200, 800) with a horizontal test bar that docks to its top edge and a vertical test
pane that docks to its right edge. The bar is then dragged by its grip away from the frame and back to its
bottom edge, where it snaps and docks again. The bar also carries a value regulator and a progress bar: the regulator's
number follows a quick upward drag out of it. The pane carries one of every other widget, and its drop list
opens its menu. Geometry comes from the X window tree, looks from screenshots
(left in the artifacts folder for people to look at)."""
import os

from quillstead_e2e import Session, wait_until

SHOWCASE = os.environ.get("QS_PANE_SHOWCASE", "")
FRAME = (120, 100, 1200, 800)


def panes(session):
    """The pane windows, widest first: the bar, then the column."""
    found = [w for w in session.windows() if w.title == "PanelWindow"]
    return sorted(found, key=lambda w: w.rect.w / max(w.rect.h, 1), reverse=True)


def near(a, b, slack=1):
    return abs(a - b) <= slack


def colour_near(pixel, expected, slack=6):
    return all(abs(p - e) <= slack for p, e in zip(pixel, expected))


SWATCH = (70, 130, 200)


def test_panes_dock_to_the_main_frame_and_snap_back_after_a_drag():
    with Session() as session:
        session.start(args=["120000"], wait=False, executable=SHOWCASE)
        session.wait_window("Pane showcase", timeout=30)
        fx, fy, fw, fh = FRAME

        def docked():
            # The bar on the frame's top edge from its left corner; the column flush with the right edge,
            # ending at the bottom. The X tree follows the moves a moment later.
            found = panes(session)
            if len(found) != 2:
                return None
            bar, column = found
            if (near(bar.rect.x, fx) and near(bar.rect.y, fy) and near(column.rect.x + column.rect.w, fx + fw)
                    and near(column.rect.y + column.rect.h, fy + fh)):
                return bar, column
            return None

        bar, column = wait_until("both panes docked to the frame", docked, timeout=30)
        assert bar.rect.h == 30, bar
        assert (column.rect.w, column.rect.h) == (260, 460), column
        # The bar's content and the column's title band are drawn: the X tree shows the docked places before
        # a slow (sanitized) program has painted the panes there.
        swatch_at, title_at = (bar.rect.x + 30, bar.rect.y + 15), (column.rect.x + 20, column.rect.y + 8)
        shot = session.awaited("docked", "the docked panes drawn", lambda p: colour_near(p.getpixel(swatch_at), SWATCH)
                               and p.getpixel(title_at)[2] > p.getpixel(title_at)[0])
        assert colour_near(shot.getpixel(swatch_at), SWATCH)
        title = shot.getpixel(title_at)
        assert title[2] > title[0], "the right-docked look has the blue title band"

        # Dragged by its left grip into the frame, the bar floats; near the bottom edge it snaps and docks.
        grip = (bar.rect.x + 9, bar.rect.y + 15)
        middle = (fx + 400, fy + 400)
        session.drag(session.line(grip, middle, 30))
        moved = wait_until("the bar to float", lambda: (lambda p: p[0] if p and not near(p[0].rect.y, fy, 5)
                                                         else None)(panes(session)), timeout=10)
        assert near(moved.rect.x, middle[0] - 9, 3) and near(moved.rect.y, middle[1] - 15, 3), moved
        session.screenshot("floating")
        bottom = (middle[0], fy + fh - 15 - 6)
        session.drag(session.line(middle, bottom, 30))
        docked = wait_until("the bar at the bottom edge",
                            lambda: (lambda p: p[0] if p and near(p[0].rect.y + p[0].rect.h, fy + fh, 2)
                                     else None)(panes(session)), timeout=10)
        shot = session.screenshot("docked-bottom")
        assert colour_near(shot.getpixel((docked.rect.x + 30, docked.rect.y + 15)), SWATCH)


PROGRESS_BLUE = (72, 156, 239)


def test_the_value_widgets_draw_and_the_regulator_follows_a_drag():
    with Session() as session:
        session.start(args=["120000"], wait=False, executable=SHOWCASE)
        session.wait_window("Pane showcase", timeout=30)
        fx, fy, fw, fh = FRAME

        def bar_docked():
            found = panes(session)
            return found[0] if len(found) == 2 and near(found[0].rect.y, fy) else None

        bar = wait_until("the bar docked", bar_docked, timeout=30)
        # Drawn, not only placed: the progress indicator's row shows blue.
        shot = session.awaited("value-widgets", "the docked bar drawn",
                               lambda p: any(colour_near(p.getpixel((x, bar.rect.y + 15)), PROGRESS_BLUE, 12)
                                             for x in range(bar.rect.x, bar.rect.x + bar.rect.w)))
        # The progress bar at 60 %: its indicator row is blue over 0.6 of the 192 pixels between the ends,
        # plus the two 3-pixel ends.
        row = bar.rect.y + 15
        blue = [x for x in range(bar.rect.x, bar.rect.x + bar.rect.w)
                if colour_near(shot.getpixel((x, row)), PROGRESS_BLUE, 12)]
        assert blue, "no progress indicator drawn"
        assert 115 <= len(blue) <= 127, len(blue)
        first_blue = blue[0]

        # The regulator sits 10 + 10 to the left of the progress bar (whose indicator starts 1 in).
        right = first_blue - 1 - 20
        centre = (right - 12, bar.rect.y + 15)
        before = shot.crop((right - 24, bar.rect.y + 3, right, bar.rect.y + 27))
        # Three quick moves of 15 pixels upwards: one step per 3 pixels of each move.
        up = [centre, (centre[0], centre[1] - 15), (centre[0], centre[1] - 30), (centre[0], centre[1] - 45)]
        session.drag(up, step=0.05)
        after = session.screenshot("regulator-dragged").crop((right - 24, bar.rect.y + 3, right, bar.rect.y + 27))
        assert list(before.getdata()) != list(after.getdata()), "the regulator's number did not change"



def test_a_pane_shows_every_widget_and_its_drop_list_opens_a_menu():
    """The column carries a push and a toggle button, a check box, a number box with its suffix, the tolerance
    slider and a drop list under its swatch; a click on the list opens its menu as a window of its own over it,
    and a click on a row shows that row's text in the list."""
    with Session() as session:
        session.start(args=["120000"], wait=False, executable=SHOWCASE)
        session.wait_window("Pane showcase", timeout=30)
        fx, fy, fw, fh = FRAME

        def column_docked():
            found = panes(session)
            return found[1] if len(found) == 2 and near(found[1].rect.x + found[1].rect.w, fx + fw) else None

        column = wait_until("the column docked", column_docked, timeout=30)
        cx, cy = column.rect.x, column.rect.y
        # The X tree shows the docked place before a slow (sanitized) program has painted the column there.
        title_at = (cx + 20, cy + 8)
        shot = session.awaited("every-widget", "the docked column drawn",
                               lambda p: p.getpixel(title_at)[2] > p.getpixel(title_at)[0])
        # The slider's track is blue up to its mark, grey above it.
        assert colour_near(shot.getpixel((cx + 113, cy + 205)), PROGRESS_BLUE, 40), shot.getpixel((cx + 113, cy + 205))
        assert not colour_near(shot.getpixel((cx + 113, cy + 180)), PROGRESS_BLUE, 40)
        # The ticked toggle and check box.
        for x in (cx + 73, cx + 113):
            box = [shot.getpixel((x + dx, cy + 242 + dy)) for dx in range(-6, 7) for dy in range(-6, 7)]
            assert any(p[2] > p[0] + 60 for p in box), "no tick drawn"
        list_centre = (cx + 103, cy + 155)
        list_text = (cx + 40, cy + 145, cx + 180, cy + 165)
        before = shot.crop(list_text)
        known = {w.id for w in session.windows()}
        session.click(*list_centre)

        def menu_window():
            new = [w for w in session.windows() if w.id not in known and w.rect.w > 100]
            return new[0] if new else None

        menu = wait_until("the drop list's menu", menu_window, timeout=10)
        shot = session.screenshot("drop-list-open")
        assert near(menu.rect.x, cx + 30, 4), menu
        assert menu.rect.h >= 3 * 20, menu
        # Rows come bottom first: the last entry, "Screen", is the top row.
        screen_row = (menu.rect.x + 40, menu.rect.y + 12)
        session.click(*screen_row)
        wait_until("the menu to close", lambda: all(w.id != menu.id for w in session.windows()), timeout=10)
        after = session.screenshot("drop-list-chosen").crop(list_text)
        assert list(before.getdata()) != list(after.getdata()), "the list still shows its first entry"
