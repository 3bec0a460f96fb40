#!/usr/bin/env python3
"""Draws the five plain marking-menu button sets a user may give a lagoon spot in the preferences,
"Generic1MM.png" to "Generic5MM.png" with "_over" and "_pressed", into resources/native/DATA at 1x and as
their "-2x" variants: round spots numbered 1 to 5 in the look of the lagoon's own spots.

Run from the repository root with the system Python (python3-pil); the PNGs are checked in, so the build
never runs this.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.util.spec_from_file_location("lagoon_images", os.path.join(HERE, "make-lagoon-images.py"))
lagoon_images = importlib.util.module_from_spec(_loader)
_loader.loader.exec_module(lagoon_images)

COLOURS = [(80, 120, 150), (150, 120, 60), (90, 140, 130), (140, 80, 120), (110, 110, 110)]


def main():
    os.makedirs(lagoon_images.OUT, exist_ok=True)
    for scale in (1, 2):
        for number, colour in enumerate(COLOURS, start=1):
            base = f"Generic{number}MM"
            for state, suffix in (("normal", ""), ("over", "_over"), ("pressed", "_pressed")):
                lagoon_images.save(lagoon_images.spot(str(number), colour, state, scale), base + suffix + ".png", scale)


if __name__ == "__main__":
    main()
