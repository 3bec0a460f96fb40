"""The crop as a person makes it: Image > Crop, a rectangle dragged on the canvas, then Return, Escape or
another tool's key. A crop that is made is one step of Edit > Undo, and Redo makes it again; Escape leaves
the canvas as it was; choosing another tool with a changed rectangle pending crops, as OK does. The
saved documents are read with Pillow and tiffinfo."""

from quillstead_e2e import SLOW, Session, saved_picture as save


def stroke_and_band(s):
    """A stroke, then Image > Crop and a rectangle around its left part; returns the canvas, the stroke's
    box in the saved picture and the rectangle (left, top, right, bottom) in screen pixels."""
    canvas = s.canvas_rect()
    x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 3
    s.drag(s.line((x0, y0), (x0 + 300, y0 + 40), steps=30))
    image, stroke = save(s, "stroke.tif")
    assert stroke is not None, "nothing painted"
    s.menu("Image", "Crop")
    band = (x0 - 60, y0 - 50, x0 + 150, y0 + 90)
    s.drag(s.line(band[:2], band[2:], steps=20))
    return canvas, stroke, band


def test_a_crop_applied_by_return_is_one_step_of_undo_and_redo():
    with Session() as s:
        s.start()
        canvas, stroke, (left, top, right, bottom) = stroke_and_band(s)
        s.screenshot("rectangle drawn")
        s.key("Return")
        s.settle(2 * SLOW)
        s.screenshot("cropped by return")
        image, box = save(s, "cropped.tif")
        assert abs(image.width - (right - left)) <= 2 and abs(image.height - (bottom - top)) <= 2, image.size
        # Only the stroke's part inside the rectangle is left, at its place relative to the corner.
        assert box is not None and abs(box[0] - (stroke[0] - (left - canvas.x))) <= 3, (box, stroke)

        # One undo gives the whole canvas and the whole stroke back.
        s.menu("Edit", "Undo")
        image, box = save(s, "undone.tif")
        assert (image.width, image.height) == (canvas.w, canvas.h), (image.size, canvas)
        assert box == stroke, f"the undo did not bring the picture back: {box} for {stroke}"

        # Redo crops again.
        s.key("ctrl+y")
        image, box = save(s, "redone.tif")
        assert abs(image.width - (right - left)) <= 2 and abs(image.height - (bottom - top)) <= 2, image.size


def test_escape_leaves_the_canvas_and_another_tool_crops_as_ok_does():
    with Session() as s:
        s.start()
        canvas, stroke, (left, top, right, bottom) = stroke_and_band(s)
        s.key("Escape")
        s.settle(2 * SLOW)
        s.screenshot("cancelled by escape")
        image, box = save(s, "cancelled.tif")
        assert (image.width, image.height) == (canvas.w, canvas.h), f"Escape cropped the canvas to {image.size}"
        assert box == stroke, (box, stroke)

        # The rectangle drawn again and the selection tool chosen by its key: the pending crop is made, as
        # one step of undo.
        s.menu("Image", "Crop")
        s.drag(s.line((left, top), (right, bottom), steps=20))
        s.key("m")
        s.settle(2 * SLOW)
        s.screenshot("cropped by choosing another tool")
        image, box = save(s, "tool changed.tif")
        assert abs(image.width - (right - left)) <= 2 and abs(image.height - (bottom - top)) <= 2, image.size
        s.key("ctrl+z")
        image, box = save(s, "tool change undone.tif")
        assert (image.width, image.height) == (canvas.w, canvas.h), (image.size, canvas)
        assert box == stroke, f"the undo did not bring the picture back: {box} for {stroke}"


def test_an_arrow_held_as_the_program_loses_the_keyboard_ends_its_nudge_and_the_next_rectangle_takes():
    """A held arrow nudges the rectangle until its release; when another window takes the keyboard first,
    the release never comes to the program. The nudge ends as the program is deactivated: a rectangle
    drawn once the window is back is the one that crops."""
    with Session() as s:
        s.start()
        canvas, stroke, (left, top, right, bottom) = stroke_and_band(s)
        main = s.main_window()
        s.key_down("Right")
        s.settle(SLOW)
        s.focus_elsewhere()
        s.wait_active(main, active=False)
        s.key_up("Right")
        s.focus(main)
        s.wait_active(main)
        s.settle(SLOW)
        # A smaller rectangle inside the first, drawn afresh outside it.
        small = (left - 120, top - 100, left + 60, top + 20)
        s.drag(s.line(small[:2], small[2:], steps=20))
        s.key("Return")
        s.settle(2 * SLOW)
        s.screenshot("cropped after the keyboard came back")
        image, box = save(s, "cropped after focus.tif")
        width, height = small[2] - small[0], small[3] - small[1]
        assert abs(image.width - width) <= 2 and abs(image.height - height) <= 2, \
            f"cropped to {image.size}, not the {width} x {height} rectangle drawn after the window came back"
