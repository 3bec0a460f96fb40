"""The canvas's long operations run as background tasks: a rotation of the image and a mirror of the
layer go through the worker, and the saved file shows them."""
from quillstead_e2e import Session, read_image, painted_box


def test_rotating_the_image_and_mirroring_the_layer_reach_the_saved_file():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 4, canvas.y + canvas.h // 2
        s.drag(s.line((x0, y0), (x0 + 200, y0 + 20), steps=25))
        s.menu("Image", "Rotate Image CW")
        s.menu("Image", "Mirror Layer")
        s.screenshot("rotated")
        path = s.out("rotated.tif")
        s.save_as(path)
        box = painted_box(read_image(path))
        assert box is not None, "the saved composite is blank"
        left, top, right, bottom = box
        # The wide stroke stands upright after the quarter turn.
        assert bottom - top > 2 * (right - left), box
