"""A first meeting with the program: it starts on its own screen, paints a drag and saves it through the
File menu's dialog; the saved layered TIFF is read with outside tools."""
import os

from quillstead_e2e import Session, read_image, painted_box, run_tool


def test_a_drag_on_a_new_canvas_is_saved_through_the_file_dialog():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 100), steps=25))
        s.screenshot("stroke")
        path = s.out("first stroke.tif")
        s.save_as(path)
        info = run_tool("tiffinfo", path)
        assert "PageName: Thumbnail" in info, info
        box = painted_box(read_image(path))
        assert box is not None, "the saved composite is blank"
        left, top, right, bottom = box
        # The drag went 200 px right and 100 px down; the brush adds its width.
        assert 190 <= right - left <= 260 and 90 <= bottom - top <= 160, box
