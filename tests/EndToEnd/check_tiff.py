#!/usr/bin/python3
"""Reads a layered TIFF with tifffile and checks its pages: check_tiff.py FILE WIDTH HEIGHT [CHECK...].

Each CHECK is "X,Y=R,G,B" (the composite's pixel there is that colour, each channel within 8 levels) or
"X,Y!=R,G,B" (it is not), read with Pillow. Prints one line per page and layer and one per check; exits non-zero with the
reason when the file is not what is asked."""
import re
import sys

import tifffile


def check_pixels(path, checks):
    # Pillow decodes the composite's compression through libtiff; tifffile would need imagecodecs.
    from PIL import Image

    composite = Image.open(path).convert("RGBA")
    for check in checks:
        match = re.fullmatch(r"(\d+),(\d+)(!?=)(\d+),(\d+),(\d+)", check)
        if not match:
            sys.exit(f"bad check {check!r}")
        x, y, relation = int(match[1]), int(match[2]), match[3]
        want = [int(match[4]), int(match[5]), int(match[6])]
        got = list(composite.getpixel((x, y))[:3])
        close = all(abs(a - b) <= 8 for a, b in zip(got, want))
        print(f"pixel {x},{y} {got}")
        if close != (relation == "="):
            sys.exit(f"pixel {x},{y} is {got}: {check} does not hold")


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with tifffile.TiffFile(path) as tif:
        if len(tif.pages) != 1:
            sys.exit(f"{len(tif.pages)} top-level pages, not 1")
        page = tif.pages[0]
        print(f"composite {page.shape}")
        if page.shape[:2] != (height, width):
            sys.exit(f"composite is {page.shape[1]} x {page.shape[0]}, not {width} x {height}")
        for number, offset in enumerate(page.subifds or ()):
            tif.filehandle.seek(offset)
            layer = tifffile.TiffPage(tif, index=number)
            print(f"layer {number} {layer.shape}")
            if layer.shape[0] > height or layer.shape[1] > width:
                sys.exit(f"layer {number} is larger than the canvas: {layer.shape}")
        if not page.subifds:
            sys.exit("no layers")
        if len(sys.argv) > 4:
            check_pixels(path, sys.argv[4:])


if __name__ == "__main__":
    main()
