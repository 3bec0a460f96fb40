#pragma once
// Conversion of single colours between RGB and the HSV and HSL models, for the colour controls.
//
// Red, green, blue, saturation, value and lightness run from 0 to 1, hue in degrees from 0 up to 360;
// an HSL hue of -1 marks a colour without hue. A grey has no hue of its own: rgbToHsv and rgbToHsl
// report the hue of the last colourful colour each of them converted (two separate process-wide
// values, both 0 at start, without a lock: call from the main thread).

#include "Base/PaintColor.h"

// Three floats: (red, green, blue), (hue, saturation, value) or (hue, saturation, lightness).
struct ColorTriple {
    float c0 = 0;
    float c1 = 0;
    float c2 = 0;

    constexpr ColorTriple() = default;
    constexpr ColorTriple(float a, float b, float c) : c0(a), c1(b), c2(c) {}
};

// Opaque colour, clamped with PaintColor::clamp. A hue within 1e-6 of 360 counts as 0; hues outside
// [0, 360) give black.
PaintColor hsvToRgba(const ColorTriple& hsv);
ColorTriple rgbToHsv(const ColorTriple& rgb);
ColorTriple hslToRgb(const ColorTriple& hsl);
ColorTriple rgbToHsl(const ColorTriple& rgb);
// One colour component of hslToRgb, for the hue x in turns.
float hueToRgb(float m1, float m2, float x);
