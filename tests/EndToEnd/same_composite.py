#!/usr/bin/python3
"""same_composite.py A.tif B.tif: the composites (first pages) of two layered TIFFs are equal bit for bit and
not empty. Read with Pillow, which decodes the compression through libtiff."""
import sys

from PIL import Image


def main():
    a, b = (Image.open(path) for path in sys.argv[1:3])
    if a.size != b.size or a.mode != b.mode:
        sys.exit(f"{a.size} {a.mode} against {b.size} {b.mode}")
    pa, pb = a.tobytes(), b.tobytes()
    painted = a.convert("RGBA").getextrema()[3][1]
    print(f"composite {a.size} {a.mode}, most opaque alpha {painted}")
    if painted == 0:
        sys.exit("nothing was painted")
    if pa != pb:
        differing = sum(1 for x, y in zip(pa, pb) if x != y)
        sys.exit(f"{differing} of {len(pa)} bytes differ")


if __name__ == "__main__":
    main()
