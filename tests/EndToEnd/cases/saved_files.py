"""What the File menu saves, read by outside tools as other programs read it: the merged image of a PSD
(Pillow, psd-tools), and the composite page of a layered TIFF after a crop (tiffinfo, Pillow)."""
from quillstead_e2e import Session, read_image, painted_box, run_tool


def _stroke(s):
    canvas = s.canvas_rect()
    x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
    s.drag(s.line((x0, y0), (x0 + 200, y0 + 100), steps=25))
    return canvas, (x0, y0)


def _psd_channels(path):
    with open(path, "rb") as f:
        header = f.read(26)
    assert header[:4] == b"8BPS", header
    return int.from_bytes(header[12:14], "big")


def test_a_saved_psd_shows_the_picture_in_its_merged_image():
    from psd_tools import PSDImage

    with Session() as s:
        s.start()
        _stroke(s)
        path = s.out("merged.psd")
        s.save_as(path)
        assert _psd_channels(path) == 3
        # The merged image as Pillow (and every thumbnailer) shows it: white paper and the stroke.
        image = read_image(path)
        assert image.getpixel((2, 2)) == (255, 255, 255, 255), image.getpixel((2, 2))
        box = painted_box(image)
        assert box is not None, "the merged image shows nothing but paper"
        left, top, right, bottom = box
        assert 190 <= right - left <= 260 and 90 <= bottom - top <= 160, box
        # psd-tools reads the same merged image, and its layers agree with it.
        psd = PSDImage.open(path)
        merged = psd.topil().convert("RGBA")
        assert painted_box(merged) == box, (painted_box(merged), box)
        assert merged.getpixel((2, 2))[:3] == (255, 255, 255)


def test_a_cropped_canvas_saves_its_composite_and_thumbnail():
    with Session() as s:
        s.start()
        canvas, (x0, y0) = _stroke(s)
        # A crop of nearly the whole canvas, so that the saved picture is still large enough for a
        # thumbnail page; Return applies it.
        s.menu("Image", "Crop")
        left, top = canvas.x + 12, canvas.y + 10
        right, bottom = canvas.x + canvas.w - 8, canvas.y + canvas.h - 6
        s.drag(s.line((left, top), (right, bottom), steps=20))
        s.key("Return")
        s.screenshot("cropped")
        path = s.out("cropped.tif")
        s.save_as(path)
        image = read_image(path)
        width, height = image.size
        assert abs(width - (right - left)) <= 2 and abs(height - (bottom - top)) <= 2, (image.size, canvas)
        box = painted_box(image)
        assert box is not None, "the composite page of the cropped canvas is empty"
        # The stroke keeps its place relative to the crop's corner.
        assert abs(box[0] - (x0 - left)) <= 12 and abs(box[1] - (y0 - top)) <= 12, (box, x0 - left, y0 - top)
        info = run_tool("tiffinfo", path)
        if width * height > 262144:
            assert "PageName: Thumbnail" in info, info
