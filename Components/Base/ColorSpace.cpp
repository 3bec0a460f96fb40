/*
 * Converts colours between RGB and the HSV and HSL models, one colour per call. Tests for zero and
 * for branch limits allow a small tolerance to absorb single-precision rounding. rgbToHsv and
 * rgbToHsl each store the hue of a colourful input in a variable of their own and return that
 * stored hue for a grey, so their result for a grey depends on earlier calls.
 */
#include "Base/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace {

// The hues of the last colourful colours converted to HSV and to HSL.
float gLastHsvHue = 0.0f;
float gLastHslHue = 0.0f;

// Arithmetic is single precision; the tolerance tests compare the float result in double.
constexpr double kTolerance = 1e-6;
constexpr float kSixtieth = 1.0f / 60.0f;  // 0.016666668
constexpr float kThird = 1.0f / 3.0f;      // 0.33333334
constexpr float kTwoThirds = 2.0f / 3.0f;  // 0.6666667

bool nearZero(float x) {
    return std::fabs(double(x)) <= kTolerance;
}

}  // namespace

PaintColor hsvToRgba(const ColorTriple& hsv) {
    float h = hsv.c0;
    const float s = hsv.c1;
    const float v = hsv.c2;
    // Otherwise 360 would fall into sector 6, which has no case below, and come out black.
    if (nearZero(h - 360.0f)) {
        h = 0.0f;
    }
    PaintColor color{v, v, v, 1.0f};
    if (!nearZero(s)) {
        const float x = h * kSixtieth;
        // Truncated in float: a sector outside 0..5 (hue out of range, NaN) gives black.
        const float sector = std::trunc(x);
        const float f = x - sector;
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        // The range is checked before the cast because converting NaN or an oversized float to int
        // is undefined. Hue 90 with s = v = 1 gives x = 1.5, sector 1 and q = 0.5, so (0.5, 1, 0).
        const int index = (sector >= 0.0f && sector <= 5.0f) ? int(sector) : -1;
        switch (index) {
            case 0:
                color = {v, t, p, 1.0f};
                break;
            case 1:
                color = {q, v, p, 1.0f};
                break;
            case 2:
                color = {p, v, t, 1.0f};
                break;
            case 3:
                color = {p, q, v, 1.0f};
                break;
            case 4:
                color = {t, p, v, 1.0f};
                break;
            case 5:
                color = {v, p, q, 1.0f};
                break;
            default:
                color = {0.0f, 0.0f, 0.0f, 1.0f};
                break;
        }
    }
    color.clamp();
    return color;
}

ColorTriple rgbToHsv(const ColorTriple& rgb) {
    const float r = rgb.c0, g = rgb.c1, b = rgb.c2;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    const float saturation = max > 0.0f ? d / max : 0.0f;
    if (!nearZero(d)) {
        const float rc = (max - r) / d;
        const float gc = (max - g) / d;
        const float bc = (max - b) / d;
        float h;
        if (nearZero(r - max)) {
            h = nearZero(min - g) ? 5.0f + bc : 1.0f - gc;
        } else if (nearZero(g - max)) {
            h = nearZero(min - b) ? 1.0f + rc : 3.0f - bc;
        } else {
            h = nearZero(min - r) ? 3.0f + gc : 5.0f - rc;
        }
        // Pure red arrives as 5 + 1 = 6, a full turn, and is folded to 0.
        if (nearZero(h - 6.0f)) {
            h = 0.0f;
        }
        gLastHsvHue = 60.0f * h;
    }
    return {gLastHsvHue, saturation, max};
}

float hueToRgb(float m1, float m2, float x) {
    // Shifts x by one turn at most, enough for a hue within one turn plus or minus a third.
    if (double(x) < kTolerance) {
        x += 1.0f;
    } else if (double(x) > 0.999999) {
        x -= 1.0f;
    }
    if (double(6.0f * x) < 1.000001) {
        return m1 + (m2 - m1) * (6.0f * x);
    }
    if (double(2.0f * x) < 1.000001) {
        return m2;
    }
    if (double(3.0f * x) < 2.000001) {
        return m1 + (m2 - m1) * (kTwoThirds - x) * 6.0f;
    }
    return m1;
}

ColorTriple hslToRgb(const ColorTriple& hsl) {
    const float h = hsl.c0, s = hsl.c1, l = hsl.c2;
    if (nearZero(s) || nearZero(h + 1.0f)) {
        return {l, l, l};
    }
    // Both forms meet at l = 0.5, giving 0.5 + 0.5 * s.
    const float m2 = double(l) < 0.500001 ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    const float hue = h / 360.0f;
    return {hueToRgb(m1, m2, hue + kThird), hueToRgb(m1, m2, hue), hueToRgb(m1, m2, hue - kThird)};
}

ColorTriple rgbToHsl(const ColorTriple& rgb) {
    const float r = rgb.c0, g = rgb.c1, b = rgb.c2;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float lightness = (max + min) * 0.5f;
    const float d = max - min;
    // Returning here also spares black and white the zero divisors max + min and 2 - max - min
    // below.
    if (nearZero(d)) {
        return {gLastHslHue, 0.0f, lightness};
    }
    const float saturation = double(lightness) < 0.500001 ? d / (max + min) : d / (2.0f - max - min);
    const float dr = ((max - r) / 6.0f + d / 2.0f) / d;
    const float dg = ((max - g) / 6.0f + d / 2.0f) / d;
    const float db = ((max - b) / 6.0f + d / 2.0f) / d;
    float h;
    if (nearZero(r - max)) {
        // The d / 2 parts cancel: (1, 0.5, 0) gives 0.6667 - 0.5833 = 0.0833, a hue of 30.
        h = db - dg;
    } else if (nearZero(g - max)) {
        h = kThird + dr - db;
    } else {
        h = kTwoThirds + dg - dr;
    }
    if (double(h) < kTolerance) {
        h += 1.0f;
    }
    // Must follow the test above: a hue of 0 is raised to 1 there and brought back to 0 here.
    if (double(h) > 0.999999) {
        h -= 1.0f;
    }
    gLastHslHue = 360.0f * h;
    return {gLastHslHue, saturation, lightness};
}
