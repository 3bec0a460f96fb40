"""The colour editor in the program: Window > Color Editor opens it; a hue, saturation and value typed
into its HSV fields become the brush's colour, the editor closes, and the stroke painted next has that
colour in the saved picture."""
import colorsys
import time

from quillstead_e2e import Session, saved_picture, wait_until

# Places in the editor window (design pixels at scale 1): the HSV tab and the three spin fields of its
# panel, the close button of the title bar.
HSV_TAB = (66, 367)
FIELDS = {"H": (165, 404), "S": (165, 450), "V": (165, 496)}
CLOSE = (190, 10)


def test_typed_hsv_values_paint_the_stroke():
    hue, saturation, value = 200, 80, 70
    expected = tuple(round(c * 255) for c in colorsys.hsv_to_rgb(hue / 360, saturation / 100, value / 100))
    with Session() as s:
        s.start()
        s.menu("Window", "Color Editor")
        editor = s.wait_window("Color Editor").rect
        time.sleep(1.0)
        s.screenshot("editor opened")
        at = lambda p: (editor.x + p[0], editor.y + p[1])
        s.click(*at(HSV_TAB))
        time.sleep(0.3)
        for name, typed in (("H", hue), ("S", saturation), ("V", value)):
            s.click(*at(FIELDS[name]))
            s.key("ctrl+a")
            s.type(str(typed))
            s.key("Return")
            time.sleep(0.3)
        shot = s.screenshot("hsv typed")
        # The editor's colour buffer shows the new colour at its right part.
        swatch = shot.getpixel((editor.x + 45, editor.y + 45))[:3]
        assert max(abs(a - b) for a, b in zip(swatch, expected)) <= 3, f"the editor shows {swatch}, not {expected}"

        s.click(*at(CLOSE))
        wait_until("the editor to close", lambda: s.window("Color Editor") is None)
        canvas = s.canvas_rect()
        y = canvas.y + canvas.h // 2
        for dy in range(0, 12, 2):
            s.drag(s.line((canvas.x + 200, y + dy), (canvas.x + 600, y + dy), steps=25))
        time.sleep(0.5)
        s.screenshot("stroke painted")

        image, box = saved_picture(s, "stroke.tif")
        assert box is not None, "nothing was painted"
        # The layer keeps the brush colour in its pixels; the brush's opacity only lowers their alpha.
        solid = [p[:3] for p in image.crop(box).getdata() if p[3] >= 128]
        assert len(solid) > 500, f"only {len(solid)} well covered pixels in the stroke {box}"
        off = [p for p in solid if max(abs(a - b) for a, b in zip(p, expected)) > 3]
        assert len(off) <= len(solid) // 50, f"{len(off)} of {len(solid)} stroke pixels are not {expected}: {off[:5]}"
