"""Reads a PSD with psd-tools and prints what it sees as JSON; writes psd-tools' own composite of the
layers (RGBA, top row first) beside it.

Usage: psd_tools_read.py IN.psd COMPOSITE.raw
"""
import json
import sys

from psd_tools import PSDImage


def main(path, composite_path):
    psd = PSDImage.open(path)
    layers = []
    for layer in psd.descendants():
        layers.append({
            "name": layer.name,
            "kind": layer.kind,
            "blend": str(layer.blend_mode).split(".")[-1],
            "opacity": layer.opacity,
            "visible": layer.visible,
            "parent": layer.parent.name if layer.parent is not None and layer.parent is not psd else "",
            "bbox": list(layer.bbox),
        })
    image = psd.composite(force=True).convert("RGBA")
    with open(composite_path, "wb") as f:
        f.write(image.tobytes())
    print(json.dumps({"width": psd.width, "height": psd.height, "depth": psd.depth, "channels": psd.channels,
                      "layers": layers}))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
