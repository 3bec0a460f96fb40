"""The colour puck in the program: it sits at the top of the canvas, 192 pixels from its left edge; a click on
its centre opens the colour palette pane around it; a red picked on the pane's wheel becomes the brush's colour
(the pane fades out once the pointer leaves it, and the puck shows the red); a drag down on the puck's centre
darkens the colour by a fifth of the lightness range for 100 pixels, and the next stroke has that colour in the
saved picture (the puck follows what the stroke made of the colour, and the drag starts from there). Window >
Color Puck hides and shows the puck. The pane's library switch shows the flat chips below the wheel, which
stays where it was, and a chip clicked there paints the next stroke."""
import colorsys
import re
import time

from quillstead_e2e import SLOW, Session, saved_picture, wait_until

PUCK_X = 192        # the puck's left edge on the canvas
INDICATOR = 47      # its colour swatch's centre from its bottom-left corner
PUCK_SIDE = 95
WHEEL_CENTRE = (75, 88)  # from the pane's top-left corner
RING = 46           # the hue marker's radius: red lies straight right of the centre
DIAMOND_CORNER = 33  # at the diamond's right corner: full saturation


def puck_centre(s):
    canvas = s.canvas_rect()
    return canvas.x + PUCK_X + INDICATOR, canvas.y + PUCK_SIDE - INDICATOR


def shown_puck(s):
    """Waits until the puck is drawn over the canvas after the start (its swatch is neither the paper nor the
    grey around it) and the program has fallen quiet; its centre."""
    cx, cy = puck_centre(s)
    s.wait_answer("the colour puck", lambda: (lambda p: not near(p, (255, 255, 255)) and not near(p, (128, 128, 128)))(
        s.look().getpixel((cx, cy))[:3]))
    s.settle(2 * SLOW)
    return cx, cy


def palette_pane(s):
    for w in s.windows():
        if w.title == "PanelWindow" and (w.rect.w, w.rect.h) == (150, 175):
            return w
    return None


def placed_pane(s, around):
    """Waits for the colour palette pane in its place around the point the puck was clicked at. It is
    mapped where it is made, over the main window's middle, and moved there afterwards; under load a
    look can find it before the move."""
    last = {}

    def placed():
        pane = palette_pane(s)
        if pane is None or not pane.rect.contains(*around):
            return None
        frame = (pane.rect.x, pane.rect.y, pane.rect.w, pane.rect.h)
        steady, last["frame"] = last.get("frame") == frame, frame
        return pane if steady else None
    return wait_until("the colour palette pane around the puck", placed, 10)


def near(a, b, tolerance=8):
    return max(abs(x - y) for x, y in zip(a, b)) <= tolerance


def stroke_colours(image, box, rows):
    """The well covered pixels of the picture's painted box within the rows (top, bottom)."""
    left, top, right, bottom = box
    part = image.crop((left, max(top, rows[0]), right, min(bottom, rows[1])))
    return [p[:3] for p in part.getdata() if p[3] >= 128]


def test_a_red_from_the_wheel_and_a_darker_red_from_the_puck_paint_the_strokes():
    # The wheel reads the pointer half a pixel up: the red's lightness is a little above a half.
    red = tuple(round(c * 255) for c in colorsys.hls_to_rgb(0.0, 0.5 / 68 + 0.5, 1.0))
    with Session() as s:
        s.start()
        cx, cy = shown_puck(s)
        s.click(cx, cy)
        pane = placed_pane(s, (cx, cy))
        s.settle(2 * SLOW)
        s.screenshot("puck and pane")
        wx, wy = pane.rect.x + WHEEL_CENTRE[0], pane.rect.y + WHEEL_CENTRE[1]

        s.click(wx + RING, wy)
        s.click(wx + DIAMOND_CORNER, wy)
        picked = s.awaited("red picked", "the wheel's centre to show the red",
                           lambda shot: near(shot.getpixel((wx + 24, wy - 24))[:3], red, 12))
        centre = picked.getpixel((wx + 24, wy - 24))[:3]
        assert near(centre, red, 12), f"the wheel's centre shows {centre}"

        canvas = s.canvas_rect()
        s.move(canvas.x + canvas.w // 2, canvas.y + canvas.h // 2)
        wait_until("the pane to fade out and close", lambda: palette_pane(s) is None, 10)
        shot = s.awaited("pane closed", "the puck to show the red", lambda shot: near(shot.getpixel((cx, cy))[:3], red))
        shown = shot.getpixel((cx, cy))[:3]
        assert near(shown, red), f"the puck shows {shown}, not the red"

        y1 = canvas.y + canvas.h // 2 - 60
        for dy in range(0, 10, 2):
            s.drag(s.line((canvas.x + 600, y1 + dy), (canvas.x + 900, y1 + dy), steps=25))
        s.settle(2 * SLOW)
        before = s.screenshot("first stroke").getpixel((cx, cy))[:3]
        assert near(before, red, 12), f"after the first stroke the puck shows {before}, not the red"

        # A first step past the drag threshold, then 100 pixels straight down; the read-out shows the
        # lightness while the pen is down and goes with the release.
        s.xdotool("mousemove", str(cx), str(cy))
        time.sleep(0.1)  # at rest before the press, as a person is
        s.xdotool("mousedown", "1")
        for y in [cy + 20] + [cy + 20 + k for k in range(5, 105, 5)]:
            s.xdotool("mousemove", str(cx), str(y))
            time.sleep(0.03)  # the drag's pace
        s.settle(2 * SLOW)
        luminance = re.compile(r"Luminance: \d+%")
        label = s.find(role="label", name=luminance).rect
        edge = s.screenshot("puck read-out").getpixel((label.x + 2, label.y + label.h // 2))[:3]
        assert max(edge) < 100, f"the read-out is not on the screen: {edge} at its place"
        s.xdotool("mouseup", "1")
        wait_until("the read-out to go", lambda: s.app().find("label", luminance) is None)
        s.settle(2 * SLOW)
        after = s.screenshot("puck dragged").getpixel((cx, cy))[:3]
        hue_before, l_before, _ = colorsys.rgb_to_hls(*(c / 255 for c in before))
        hue_after, l_after, _ = colorsys.rgb_to_hls(*(c / 255 for c in after))
        assert abs(l_after - (l_before - 0.2)) < 0.02, f"the drag took the puck from {before} to {after}"
        assert abs(hue_after - hue_before) < 0.02

        y2 = canvas.y + canvas.h // 2 + 60
        for dy in range(0, 10, 2):
            s.drag(s.line((canvas.x + 600, y2 + dy), (canvas.x + 900, y2 + dy), steps=25))
        s.settle(2 * SLOW)
        s.screenshot("strokes painted")

        image, box = saved_picture(s, "strokes.tif")
        assert box is not None, "nothing was painted"
        middle = (box[1] + box[3]) // 2
        for rows, expected in (((box[1], middle), before), ((middle, box[3]), after)):
            colours = stroke_colours(image, box, rows)
            assert len(colours) > 300, f"only {len(colours)} well covered pixels in rows {rows}"
            off = [c for c in colours if not near(c, expected)]
            assert len(off) <= len(colours) // 20, f"{len(off)} of {len(colours)} pixels are not {expected}: {off[:5]}"


def test_the_color_puck_command_hides_and_shows_the_puck():
    with Session() as s:
        s.start()
        cx, cy = shown_puck(s)
        before = s.screenshot("shown").getpixel((cx, cy))[:3]
        assert not near(before, (255, 255, 255), 8), "the puck does not show"
        assert s.menu_item("Window", "Color Puck").checked
        s.menu("Window", "Color Puck")
        wait_until("the puck to hide", lambda: near(s.screenshot().getpixel((cx, cy))[:3], (255, 255, 255), 8))
        assert not s.menu_item("Window", "Color Puck").checked
        s.menu("Window", "Color Puck")
        wait_until("the puck to come back", lambda: near(s.screenshot().getpixel((cx, cy))[:3], before, 8))


def test_the_library_switch_shows_the_flat_chips_and_a_chip_paints_the_stroke():
    with Session() as s:
        s.start()
        cx, cy = shown_puck(s)
        s.click(cx, cy)
        pane = placed_pane(s, (cx, cy))
        s.settle(2 * SLOW)
        # The switch sits at the wheel's top right; the flat library comes below the wheel, which stays put.
        s.click(pane.rect.x + 132, pane.rect.y + 30)
        grown = wait_until("the flat library", lambda: next(
            (w for w in s.windows() if w.title == "PanelWindow" and (w.rect.w, w.rect.h) == (150, 350)), None), 10)
        assert (grown.rect.x, grown.rect.y) == (pane.rect.x, pane.rect.y), "the wheel moved"
        # Chip 5, the middle of the three by three, 16 and 10 pixels into the wheel's lower neighbour.
        chip = (grown.rect.x + 16 + 7 + 35 + 17, grown.rect.y + 350 - (10 + 8 + 35 + 17))
        shot = s.screenshot("flat library")
        colour = shot.getpixel(chip)[:3]
        assert not near(colour, (255, 255, 255), 24), f"chip 5 shows {colour}"
        s.click(*chip)
        # The current chip above the grid takes the colour.
        at = (grown.rect.x + 16 + 7 + 52, grown.rect.y + 350 - (10 + 116 + 14))
        current = s.awaited("chip picked", "the current chip to take the colour",
                            lambda shot: near(shot.getpixel(at)[:3], colour)).getpixel(at)
        assert near(current[:3], colour), f"the current chip shows {current[:3]}, not {colour}"

        canvas = s.canvas_rect()
        s.move(canvas.x + canvas.w // 2, canvas.y + canvas.h // 2)
        wait_until("the pane to fade out and close", lambda: palette_pane(s) is None and not any(
            w.title == "PanelWindow" and w.rect.h == 350 for w in s.windows()), 10)
        y = canvas.y + canvas.h // 2
        for dy in range(0, 10, 2):
            s.drag(s.line((canvas.x + 600, y + dy), (canvas.x + 900, y + dy), steps=25))
        s.settle(2 * SLOW)
        s.screenshot("chip stroke")
        image, box = saved_picture(s, "chip.tif")
        assert box is not None, "nothing was painted"
        colours = stroke_colours(image, box, (box[1], box[3]))
        assert len(colours) > 300, f"only {len(colours)} well covered pixels"
        off = [c for c in colours if not near(c, colour)]
        assert len(off) <= len(colours) // 20, f"{len(off)} of {len(colours)} pixels are not {colour}: {off[:5]}"
