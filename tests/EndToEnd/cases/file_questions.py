"""The file questions of Save As: a ".jpg" name brings up the JPEG options, whose quality reaches the file
(read back with ImageMagick's identify); cancelling them writes nothing."""
import os
import re

from quillstead_e2e import Session, read_image, painted_box, run_tool, wait_until, E2EError


def _inside(rect, window_rect):
    return (window_rect.x <= rect.x and window_rect.y <= rect.y and rect.x + rect.w <= window_rect.x + window_rect.w
            and rect.y + rect.h <= window_rect.y + window_rect.h)


def _save_dialog_name(s, path):
    """Types the whole path into the save dialog opened by File > Save As... and presses Return."""
    s.menu("File", "Save As...")
    dialog = s.wait_window(re.compile(r"Save.*"))
    s.focus(dialog)
    field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
    s.click(*field.rect.center)
    s.key("ctrl+a")
    s.type(path)
    s.key("Return")
    s.wait_no_window(dialog.title, timeout=10.0)


def _jpeg_options(s):
    options = s.wait_window("JPEG Options")
    s.focus(options)
    return options


def _quality_field(s, options):
    def look():
        app = s.app()
        if app is None:
            return None
        for n in app.walk(limit=60):
            if n.role == "text" and n.rect.w > 0 and _inside(n.rect, options.rect):
                return n
        return None

    return wait_until("the quality field of the JPEG options", look, 5.0)


def test_save_as_jpeg_asks_the_quality_and_writes_it():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 3, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 240, y0 + 120), steps=25))

        # Cancelling the options cancels the save: nothing is written.
        cancelled = s.out("cancelled.jpg")
        _save_dialog_name(s, cancelled)
        options = _jpeg_options(s)
        s.answer("JPEG Options", "Cancel")
        s.wait_no_window(options.title)
        assert not os.path.exists(cancelled), "a cancelled JPEG save wrote a file"

        path = s.out("stroke.jpg")
        _save_dialog_name(s, path)
        options = _jpeg_options(s)
        field = _quality_field(s, options)
        assert field.text == "75", field.text
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type("150")
        s.key("Tab")  # leaving the field keeps the quality within 0 to 100
        wait_until("the quality to be kept at 100", lambda: _quality_field(s, options).text == "100", 5.0)
        s.click(*field.rect.center)
        s.key("ctrl+a")
        s.type("40")
        s.screenshot("jpeg-options")
        s.answer("JPEG Options", "OK")
        wait_until(f"{path} to be written", lambda: os.path.exists(path) and os.path.getsize(path) > 0, 60.0)
        s.wait_no_window("JPEG Options")

        quality = run_tool("identify", "-format", "%Q", path).strip()
        assert quality == "40", quality
        kind = run_tool("identify", "-format", "%m %w %h", path).split()
        assert kind[0] == "JPEG", kind
        box = painted_box(read_image(path), tolerance=60)
        assert box is not None, "the saved JPEG is blank"
        left, top, right, bottom = box
        assert 200 <= right - left <= 320 and 90 <= bottom - top <= 200, box


def _open_dialog_path(s, path):
    s.menu("File", "Open...")
    dialog = s.wait_window(re.compile(r"Open.*"))
    s.focus(dialog)
    field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
    s.click(*field.rect.center)
    s.key("ctrl+a")
    s.type(path)
    s.key("Return")


def _two_layer_psd(width, height, tree_red=None):
    """A PSD of the layers "Sky" (opaque grey) and "Tree" (opaque green) over the whole canvas, raw channels
    unless Tree's red channel block is given, and the offset where Tree's channel data begins."""
    import struct

    def raw(value):
        return struct.pack(">H", 0) + bytes([value]) * (width * height)

    def record(name, blocks):
        r = struct.pack(">iiiiH", 0, 0, height, width, 4)
        for channel, block in zip((-1, 0, 1, 2), blocks):
            r += struct.pack(">hI", channel, len(block))
        pascal = bytes([len(name)]) + name.encode()
        pascal += b"\0" * (-len(pascal) % 4)
        extra = struct.pack(">II", 0, 0) + pascal
        return r + b"8BIMnorm" + bytes([255, 0, 0, 0]) + struct.pack(">I", len(extra)) + extra

    sky = [raw(v) for v in (255, 120, 120, 120)]
    tree = [raw(v) for v in (255, 30, 140, 40)]
    if tree_red is not None:
        tree[1] = tree_red
    records = struct.pack(">h", 2) + record("Sky", sky) + record("Tree", tree)
    info = records + b"".join(sky) + b"".join(tree)
    info += b"\0" * (-len(info) % 4)
    section = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, height, width, 8, 3) + struct.pack(">II", 0, 0)
    merged = struct.pack(">H", 0) + bytes([128]) * (3 * width * height)
    data = header + struct.pack(">I", len(section)) + section + merged
    tree_start = len(header) + 4 + 4 + len(records) + len(b"".join(sky))
    return data, tree_start


def _message_naming(s, text):
    def look():
        app = s.app()
        if app is None:
            return None
        for n in app.walk(limit=60):
            if text in (n.name or ""):
                return n
        return None
    return look


def test_a_damaged_psd_layer_refuses_the_file_with_the_layer_named():
    """A PSD cut inside a layer, or with a layer whose pixels do not decode, would open with a blank layer
    that the next save writes over the user's file: it is refused, and the message names the layer."""
    import struct

    with Session() as s:
        width, height = 64, 48
        data, tree_start = _two_layer_psd(width, height)
        whole, cut, rows = s.out("whole.psd"), s.out("cut.psd"), s.out("rows.psd")
        with open(whole, "wb") as f:
            f.write(data)
        cut_size = tree_start + 2 * (2 + width * height) + 100  # inside Tree's red channel
        with open(cut, "wb") as f:
            f.write(data[:cut_size])
        empty_rows = struct.pack(">H", 1) + bytes(2 * height)  # PackBits rows that hold nothing
        with open(rows, "wb") as f:
            f.write(_two_layer_psd(width, height, tree_red=empty_rows)[0])
        from psd_tools import PSDImage
        assert [layer.name for layer in PSDImage.open(whole)] == ["Sky", "Tree"]

        s.start()
        message = _message_naming(s, 'The layer "Tree" is damaged')
        for path, why in ((cut, "runs past the end of the file"), (rows, "could not be read")):
            before = open(path, "rb").read()
            _open_dialog_path(s, path)
            shown = wait_until(f"the open error of {os.path.basename(path)} naming the layer", message, 30.0)
            assert why in shown.name, shown.name
            s.screenshot("damaged-" + os.path.splitext(os.path.basename(path))[0])
            s.answer("Quillstead", "OK")
            wait_until("the message to close", lambda: message() is None, 10.0)
            assert open(path, "rb").read() == before, "the refused file was changed"

        # The whole file opens with both layers.
        _open_dialog_path(s, whole)
        wait_until("the whole file in the main window",
                   lambda: s.main_window() is not None and "whole" in s.main_window().title, 30.0)
        assert message() is None


def _progress_cancel(s, title):
    """The Cancel button's enabled state in the progress window titled so, looked for outside the main window
    (the program answers the accessibility bus between steps of the read, and a walk of the whole program
    would outlast a short read); None while it is not yet published. Raises once the window has gone."""
    app = s.app()
    for frame in (app.children() if app else []):
        try:
            # The main window's menus and canvas are the long part of a whole walk.
            if re.fullmatch(r"Quillstead.* - .*", frame.name):
                continue
            button = frame.find("push button", label="Cancel")
            if button is not None:
                return (button.enabled,)
        except _vanished():
            pass
    if s.window(title) is None:
        raise E2EError("the read ended before its Cancel button was read")
    return None


def _vanished():
    from gi.repository import GLib

    return GLib.Error


def test_opening_a_6000_square_document_shows_the_progress_bar_until_it_is_read():
    import shutil

    import numpy
    import tifffile

    with Session() as s:
        first = s.out("big0.tif")
        pixels = numpy.full((6000, 6000, 3), 255, dtype=numpy.uint8)
        pixels[2000:4000, 1000:5000] = (200, 30, 30)
        tifffile.imwrite(first, pixels, photometric="rgb", compression="zlib", predictor=2)
        s.start()
        # A read that ends before its Cancel button could be looked at says nothing either way: the same
        # picture under another name is opened again, up to three times.
        for attempt in range(3):
            path = s.out(f"big{attempt}.tif")
            if attempt:
                shutil.copyfile(first, path)
            name = os.path.splitext(os.path.basename(path))[0]
            s.menu("File", "Open...")
            dialog = s.wait_window(re.compile(r"Open.*"))
            s.focus(dialog)
            field = s.find("text", name=re.compile(r"(File name:?|)"), timeout=5.0)
            s.click(*field.rect.center)
            s.key("ctrl+a")
            s.type(path)
            s.key("Return")

            def shown():
                main = s.main_window()
                return s.window("Opening...") or (main if main is not None and name in main.title else None)

            progress = wait_until("the progress window or the read document", shown, 30.0, 0.02)
            state = None
            if progress.title == "Opening...":
                try:
                    state = wait_until("the progress window's Cancel button",
                                       lambda: _progress_cancel(s, progress.title), 10.0, 0.02)
                except E2EError as e:
                    print(f"attempt {attempt}: {e}")
                if state is not None:
                    assert state[0], "Cancel starts enabled for an open"
                    s.screenshot("opening")
                # Gone by itself once the document is read.
                s.wait_no_window(progress.title, timeout=120.0)
            wait_until("the document in the main window",
                       lambda: s.main_window() is not None and name in s.main_window().title, 30.0)
            if state is not None:
                return
        raise E2EError("three reads ended before their Cancel button was read")


def test_send_mail_offers_three_formats_with_their_sizes():
    with Session() as s:
        s.start()
        canvas = s.canvas_rect()
        x0, y0 = canvas.x + canvas.w // 3, canvas.y + canvas.h // 3
        s.drag(s.line((x0, y0), (x0 + 150, y0 + 80), steps=20))
        s.menu("File", "Send Mail...")
        title = "Send Mail: Select Image Format"
        s.wait_window(title, timeout=15.0)
        s.answer(title, "Calculate File Sizes")

        size = re.compile(r"^(JPEG|PNG|TIFF)\s+\d+(\.\d+)? (bytes|KB|MB)$")

        def sized():
            app = s.app()
            labels = []
            for n in (app.walk(limit=60) if app else []):
                for text in (n.name, n.label):
                    if text and size.match(text.strip()) and text.strip() not in labels:
                        labels.append(text.strip())
            return labels if len(labels) == 3 else None

        labels = wait_until("the three formats to show their sizes", sized, 60.0)
        s.screenshot("send-mail-sizes")
        assert [l.split()[0] for l in labels] == ["JPEG", "PNG", "TIFF"], labels
        calculate = s.find("push button", label="Calculate File Sizes", timeout=5.0)
        assert not calculate.enabled, "Calculate File Sizes stays disabled"
        s.answer(title, "Cancel")
        s.wait_no_window(title)
