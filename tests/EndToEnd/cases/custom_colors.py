"""The custom colours window in the program: Window > Custom Colors opens it on its palettes; its Images
tab shows the built-in pictures; Extract puts the picture's colours on the extraction page; a click on
one of them makes it the paint colour, and the stroke painted next has that colour in the saved picture.
The palettes, the library, the Images tab and the extraction page are screenshotted."""
import time

from quillstead_e2e import SLOW, Session, saved_picture, wait_until

# Places in the window (design pixels at scale 1, from the window's top left, title bar included).
TITLE = 20
IMAGES_TAB = (198, TITLE + 16)
LIBRARY = (241, TITLE + 52)
LIBRARY_BACK = (248, TITLE + 16)
EXTRACT = (241, TITLE + 52)
CLOSE = (252, 9)


def near(a, b, tolerance):
    return max(abs(x - y) for x, y in zip(a[:3], b[:3])) <= tolerance


def open_window(s):
    s.menu("Window", "Custom Colors")
    s.wait_window("Custom Colors", 20)
    # The window may be mapped before it is moved to its place: its frame is read at every look, and the
    # places inside it follow the frame of the look that found it painted.
    frame = {}
    at = lambda p: (frame["rect"].x + p[0], frame["rect"].y + p[1])

    def ready():
        windows = s.windows()
        titles = [w.title for w in windows]
        if "Custom Colors" not in titles:
            return False
        frame["rect"] = windows[titles.index("Custom Colors")].rect
        main = [i for i, title in enumerate(titles) if title.startswith("Quillstead")]
        if main and titles.index("Custom Colors") < max(main):
            s.xdotool("windowraise", windows[titles.index("Custom Colors")].id)
            return False
        bar = s.menubar()
        if bar is not None and any(s._popup_open(item) for item in bar.children()):
            return False
        # The tab header's grey is painted.
        return near(s.screenshot().getpixel(at((230, TITLE + 8)))[:3], (0xE1, 0xE1, 0xE3), 8)
    wait_until("the custom colours window painted above the main window", ready, 30)
    return frame["rect"], at


def chips(shot, window, at):
    """A strongly coloured, not pale chip among the extracted ones (17-pixel squares low on the page), so
    that its stroke stands out on white."""
    found = []
    for y in range(window.y + 300, window.y + window.h - 40, 2):
        for x in range(window.x + 12, window.x + window.w - 12, 2):
            p = shot.getpixel((x, y))[:3]
            if max(p) - min(p) > 60 and sum(p) < 560 and all(near(shot.getpixel((x + dx, y + dy))[:3], p, 2)
                                            for dx in (-4, 4) for dy in (-4, 4)):
                return (x, y), p
    return None, None


def test_an_extracted_colour_paints_the_stroke():
    with Session() as s:
        s.start()
        window, at = open_window(s)
        s.screenshot("palettes")
        s.click(*at(LIBRARY))
        s.settle(4 * SLOW)
        s.screenshot("library")
        s.click(*at(LIBRARY_BACK))
        s.settle(4 * SLOW)

        s.click(*at(IMAGES_TAB))
        s.settle(4 * SLOW)
        s.screenshot("images")
        s.click(*at(EXTRACT))
        shot = {}

        def extracted():
            shot["image"] = s.screenshot()
            shot["chip"], shot["colour"] = chips(shot["image"], window, at)
            return shot["chip"] is not None
        wait_until("extracted colours on the extraction page", extracted, 30)
        s.screenshot("extraction")
        chip, colour = shot["chip"], shot["colour"]
        s.click(*chip)
        s.settle(2 * SLOW)

        s.click(*at(CLOSE))
        wait_until("the window to close", lambda: s.window("Custom Colors") is None)
        canvas = s.canvas_rect()
        y = canvas.y + canvas.h // 2
        for dy in range(0, 12, 2):
            s.drag(s.line((canvas.x + 200, y + dy), (canvas.x + 600, y + dy), steps=25))
        s.settle(2 * SLOW)
        s.screenshot("stroke painted")

        image, box = saved_picture(s, "stroke.tif")
        assert box is not None, "nothing was painted"
        solid = [p[:3] for p in image.crop(box).getdata() if p[3] >= 128]
        assert len(solid) > 500, f"only {len(solid)} well covered pixels in the stroke {box}"
        off = [p for p in solid if not near(p, colour, 3)]
        assert len(off) <= len(solid) // 50, f"{len(off)} of {len(solid)} stroke pixels are not {colour}: {off[:5]}"


# The picture in the Images tab, and a point on its sky.
PICTURE_SKY = (145, 250)
MAGNIFIER = 136
MAGNIFIER_GAP = 24


def test_press_and_hold_on_a_picture_picks_from_the_screen_with_the_magnifier():
    with Session() as s:
        s.start()
        window, at = open_window(s)
        s.click(*at(IMAGES_TAB))
        s.settle(4 * SLOW)
        start = at(PICTURE_SKY)
        end = (start[0] + 3, start[1] + 4)
        before = s.screenshot("before the pick")
        colour = before.getpixel(end)[:3]

        shot = {}

        def magnifier(point):
            """The lens's centre and a point of its ring when the magnifier stands beside the pointer at point."""
            centre = (point[0] + MAGNIFIER_GAP + MAGNIFIER // 2, point[1] + MAGNIFIER_GAP + MAGNIFIER // 2)
            return centre, (centre[0] + 47, centre[1])

        def magnified(point, ring_colour):
            shot["image"] = s.screenshot()
            return near(shot["image"].getpixel(magnifier(point)[1])[:3], ring_colour, 6)

        s.move(*start)
        time.sleep(0.1)  # at rest before the press, as a person is
        s.xdotool("mousedown", 1)
        # The press held until the magnifier shows, as a person holds it: a slow program shows it later.
        start_colour = before.getpixel(start)[:3]
        wait_until(f"the magnifier at the press, its ring in {start_colour}", lambda: magnified(start, start_colour), 15)
        s.move(*end)
        centre, ring = magnifier(end)
        wait_until(f"the magnifier beside the pointer, its ring in {colour}", lambda: magnified(end, colour), 15)
        s.screenshot("magnifier")
        lens = shot["image"].getpixel((centre[0] + 12, centre[1] + 12))[:3]
        assert near(lens, colour, 12), f"the lens shows {lens}, not the pixels about {colour}"
        s.xdotool("mouseup", 1)
        wait_until("the magnifier hidden after the release",
                   lambda: near(s.screenshot().getpixel(ring)[:3], before.getpixel(ring)[:3], 2), 10)

        s.click(*at(CLOSE))
        wait_until("the window to close", lambda: s.window("Custom Colors") is None)
        canvas = s.canvas_rect()
        y = canvas.y + canvas.h // 2
        for dy in range(0, 12, 2):
            s.drag(s.line((canvas.x + 200, y + dy), (canvas.x + 600, y + dy), steps=25))
        s.settle(2 * SLOW)
        s.screenshot("picked stroke")

        image, box = saved_picture(s, "picked.tif")
        assert box is not None, "nothing was painted"
        solid = [p[:3] for p in image.crop(box).getdata() if p[3] >= 128]
        assert len(solid) > 500, f"only {len(solid)} well covered pixels in the stroke {box}"
        off = [p for p in solid if not near(p, colour, 3)]
        assert len(off) <= len(solid) // 50, f"{len(off)} of {len(solid)} stroke pixels are not {colour}: {off[:5]}"
