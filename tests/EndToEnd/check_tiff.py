#!/usr/bin/python3
"""Reads a layered TIFF with tifffile and checks its pages: check_tiff.py FILE WIDTH HEIGHT.

Prints one line per page and layer; exits non-zero with the reason when the file is not what is asked."""
import sys

import tifffile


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


if __name__ == "__main__":
    main()
