"""A quarter turn of a large document: six layers of 8000 x 8000 varied pixels turn through the background
task, whose progress dialog shows while it runs, well within the few seconds a painter would wait; undo
and redo of it move as many pixels and show the same dialog; the saved file holds the turned picture."""
import os
import re
import time

from quillstead_e2e import Session, wait_until

SIDE = 8000
LAYERS = 6


def _write_document(path):
    """A flat TIFF of varied pixels (no page of it uniform) that is not symmetric under a quarter turn:
    a strong mark in the top-left corner, the rest a pattern of the position."""
    import numpy as np
    import tifffile

    # A column and a row, broadcast: a whole grid of positions took 1 GB and most of the time.
    y, x = np.arange(SIDE, dtype=np.uint32)[:, None], np.arange(SIDE, dtype=np.uint32)[None, :]
    pixels = np.empty((SIDE, SIDE, 3), np.uint8)
    pixels[..., 0] = (x * 7 + y * 3) & 255
    pixels[..., 1] = (x * 3 + y * 5) & 255
    pixels[..., 2] = (x ^ y) & 255
    pixels[:400, :400] = (250, 0, 0)
    tifffile.imwrite(path, pixels, photometric="rgb", compression="zlib")


def test_turning_six_large_layers_shows_progress_and_reaches_the_saved_file():
    with Session() as s:
        # Duplicate Layer has no key of its own by default: the hotkeys file gives it D.
        os.makedirs(s.data_folder, exist_ok=True)
        with open(os.path.join(s.data_folder, "customizedHotkeys.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    '<hotkeys version="1.0">\n  <command cmdId="599" key="68"/>\n</hotkeys>\n')
        source = s.out("large.tif")
        _write_document(source)
        s.start(args=[source])
        # The document is open once the title names it: keys sent before would reach an empty window.
        main = wait_until("the document open in the main window",
                          lambda: (lambda w: w if w is not None and "large" in w.title else None)(s.main_window()),
                          60.0)
        s.focus(main)
        # The keys queue up: each duplicate is made in turn, and the saved file counts them at the end.
        for _ in range(LAYERS - 1):
            s.key("d")
        # Each duplicate copies 256 MB; the menus answer once the program has made them all and is idle.
        s.settle(120.0)
        s.screenshot("six layers")
        started = time.monotonic()
        s.menu("Image", "Rotate Image CW")
        dialog = s.wait_window(re.compile(r"Rotating.*"), timeout=30.0)
        s.screenshot("turning")
        s.wait_no_window(dialog.title, timeout=120.0)
        elapsed = time.monotonic() - started
        # After the turn the view and the caches are made again before the menus answer.
        s.settle(120.0)
        print(f"quarter turn of {LAYERS} layers of {SIDE} x {SIDE}: {elapsed:.2f} s from the menu to the end")
        s.screenshot("turned")
        # Undo turns the layers back and redo turns them again: both run as the turn ran.
        for what, key in (("undo", "ctrl+z"), ("redo", "ctrl+y")):
            s.focus(main)
            started = time.monotonic()
            s.key(key)
            dialog = s.wait_window(re.compile(r"Rotating.*"), timeout=30.0)
            s.wait_no_window(dialog.title, timeout=120.0)
            print(f"{what} of the turn: {time.monotonic() - started:.2f} s from the key to the end")
            s.settle(120.0)
        path = s.out("turned.tif")
        s.save_as(path)
        # The program's peak resident size over the open, the duplicates, the turn and the save.
        with open(f"/proc/{s.program.pid}/status") as status:
            peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) / 1024.0
        document = SIDE * SIDE * 4 * LAYERS / 1048576.0
        print(f"peak resident size: {peak:.0f} MiB, {peak / document:.2f} x the {document:.0f} MiB of the layers")

        from PIL import Image

        Image.MAX_IMAGE_PIXELS = None
        picture = Image.open(path).convert("RGB")
        assert picture.size == (SIDE, SIDE), picture.size
        # Clockwise: the top-left mark is now in the top-right corner.
        red = lambda p: p[0] > 200 and p[1] < 40 and p[2] < 40  # noqa: E731
        assert red(picture.getpixel((SIDE - 200, 200))), picture.getpixel((SIDE - 200, 200))
        assert not red(picture.getpixel((200, 200))), picture.getpixel((200, 200))
        import tifffile

        with tifffile.TiffFile(path) as tif:
            layers = 0
            for number, offset in enumerate(tif.pages[0].subifds or ()):
                tif.filehandle.seek(offset)
                page = tifffile.TiffPage(tif, index=number)
                # Beside the layers the file holds a thumbnail and label badges, without attributes.
                if "Model" in page.tags:
                    layers += 1
                    assert page.shape[:2] == (SIDE, SIDE), page.shape
        assert layers == LAYERS, layers
        wait_until("the program to settle", lambda: s.running(), 5.0)
