/*
 * Supplies the arithmetic behind the colour adjustments. The ColorAdjustParm methods set the
 * adjustment type and store or accumulate its numbers; they do no pixel work. The RGB conversions
 * to HSV and HLS remember the last real hue per thread, so the order of calls decides what hue a
 * grey receives. Range work runs in steps: adjRangeSegments prepares the widths, adjInColorRange
 * selects a colour, and adjRangeRemap moves each value and gives its weight.
 */
#include "Image/Adjust/ColorAdjust.h"

#include <cmath>

namespace {

// The hue a grey colour repeats. Kept per thread: one adjustment runs on one thread and sees the sequence
// of its own calls.
thread_local float previousHsvHue = 0.0f;
thread_local float previousHlsHue = 0.0f;

// An index inside the array changes one entry and kAllRanges changes them all. The index test
// comes first, so N must not exceed 3, or kAllRanges would count as a plain index.
template <int N>
void addToRange(float (&values)[N], int32_t range, float delta) {
    if (range >= 0 && range < N) {
        values[range] += delta;
    } else if (range == ColorAdjustParm::kAllRanges) {
        for (float& v : values) v += delta;
    }
}

void copy4(float* destination, const float* source) {
    for (int i = 0; i < 4; ++i) destination[i] = source[i];
}

}  // namespace

// Deltas pile up on the neutral 1.0 the fields start with: two calls with 0.2 leave 1.4.
void ColorAdjustParm::addBrightnessContrast(int32_t range, float brightnessDelta, float contrastDelta) {
    type = kTonalBrightnessContrast;
    addToRange(brightness, range, brightnessDelta);
    addToRange(contrast, range, contrastDelta);
}

void ColorAdjustParm::addSaturationValue(int32_t range, float saturationDelta, float valueDelta) {
    type = kTonalSaturationValue;
    addToRange(saturationScale, range, saturationDelta);
    addToRange(valueScale, range, valueDelta);
}

void ColorAdjustParm::addBalanceColor(int32_t range, int32_t primary, float amount) {
    type = kColorBalance;
    int32_t first = range;
    int32_t last = range;
    if (range == kAllRanges) {
        first = 0;
        last = 2;
    } else if (range < 0 || range > 2) {
        return;
    }
    // Fading the old weights before adding keeps a row's sum within 1 while amount is in 0..1.
    // From an empty row, red 0.5 and then blue 0.5 leave red 0.25 and blue 0.5.
    for (int32_t k = first; k <= last; ++k) {
        for (float& w : balance[k]) w *= 1.0f - amount;
        if (primary >= 0 && primary < 6) balance[k][primary] += amount;
    }
}

void ColorAdjustParm::setHueSaturationLightness(bool rangeModel, float hue0, float hue1, float saturation0,
                                                float saturation1, float lightness0, float lightness1) {
    type = kHueSaturationLightness;
    hue[0] = hue0;
    hue[1] = hue1;
    saturation[0] = saturation0;
    saturation[1] = saturation1;
    lightness[0] = lightness0;
    lightness[1] = lightness1;
    rangeModelHsv = rangeModel;
}

void ColorAdjustParm::setColorRanges(bool rangeModel, bool maskOnly, bool hueOn, const float* hueSrc,
                                     const float* hueDst, bool saturationOn, const float* saturationSrc,
                                     const float* saturationDst, bool valueOn, const float* valueSrc,
                                     const float* valueDst) {
    type = maskOnly ? kColorRangeMask : kColorRangeReplace;
    rangeModelHsv = rangeModel;
    hueRangeOn = hueOn;
    saturationRangeOn = saturationOn;
    valueRangeOn = valueOn;
    // All six pointers are read for four floats each, even when their range is switched off.
    copy4(hueSource, hueSrc);
    copy4(hueTarget, hueDst);
    copy4(saturationSource, saturationSrc);
    copy4(saturationTarget, saturationDst);
    copy4(valueSource, valueSrc);
    copy4(valueTarget, valueDst);
}

void adjRgbToHsv(float r, float g, float b, float& h, float& s, float& v) {
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    v = mx;
    s = mx > 0.0f ? (mx - mn) / mx : 0.0f;
    if (mx == mn) {
        h = previousHsvHue;
        return;
    }
    const float d = mx - mn;
    const float rc = (mx - r) / d;
    const float gc = (mx - g) / d;
    const float bc = (mx - b) / d;
    float hh;
    // The largest channel picks a pair of sextants and the smallest picks one of the two. For
    // (255, 128, 0), red is largest and blue smallest, so hh = 1 - 127/255 = 0.502 and the hue is
    // about 30.
    if (mx == r) {
        hh = mn == g ? 5.0f + bc : 1.0f - gc;
    } else if (mx == g) {
        hh = mn == b ? 1.0f + rc : 3.0f - bc;
    } else {
        hh = mn == r ? 3.0f + gc : 5.0f - rc;
    }
    // Pure red has g equal to mn and bc = 1, which gives 6; folding it to 0 keeps the hue below
    // 360.
    if (hh == 6.0f) hh = 0.0f;
    h = hh * 60.0f;
    previousHsvHue = h;
}

void adjHsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    if (h == 360.0f) h = 0.0f;
    if (s > 1.0f) s = 1.0f;
    const float hh = h / 60.0f;
    const float fi = std::floor(hh);
    const float f = hh - fi;
    // p is the lowest channel, q falls and t rises across the sextant. Hue 90, s 1, v 200 gives fi
    // 1 and f 0.5, so p = 0, q = 100 and the colour is (100, 200, 0).
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - s * (1.0f - f)) * v;
    // Anything outside the six sextants (a hue outside 0..360, NaN) leaves the output as it was.
    if (!(fi >= 0.0f && fi < 6.0f)) return;
    switch (static_cast<int>(fi)) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
        default: break;
    }
}

void adjRgbToHls(float r, float g, float b, float& h, float& s, float& l) {
    r /= 255.0f;
    g /= 255.0f;
    b /= 255.0f;
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    const float L = (mx + mn) * 0.5f;
    l = L * 255.0f;
    if (mx == mn) {
        s = 0.0f;
        h = previousHlsHue;
        return;
    }
    const float d = mx - mn;
    // The divisor is the largest spread possible at this lightness, so s stays in 0..1. (255,
    // 127.5, 127.5) has L 0.75 and s = 0.5 / 0.5 = 1.
    s = L <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float hh;
    if (mx == r) {
        hh = (g - b) / d;
    } else if (mx == g) {
        hh = (b - r) / d + 2.0f;
    } else {
        hh = (r - g) / d + 4.0f;
    }
    hh /= 6.0f;
    if (hh < 0.0f) hh += 1.0f;
    h = hh * 360.0f;
    previousHlsHue = h;
}

void adjHlsToRgb(float h, float s, float l, float& r, float& g, float& b) {
    if (s == 0.0f) {
        r = g = b = l;
        return;
    }
    const float L = l / 255.0f;
    const float m2 = L <= 0.5f ? L * (1.0f + s) : L + s - L * s;
    if (m2 <= 0.0f) {
        r = g = b = 0.0f;
        return;
    }
    const float m1 = 2.0f * L - m2;
    const float hh = h / 360.0f * 6.0f;
    const float whole = std::trunc(hh);
    // NaN and huge hues stop here, because converting them to int is undefined. The remainder then
    // folds 360 degrees back to sextant 0.
    if (!(std::fabs(whole) < 1e9f)) return;
    const int i = static_cast<int>(whole) % 6;
    const float k = (m2 - m1) * (hh - whole);
    float rr, gg, bb;
    switch (i) {
        case 0: rr = m2; gg = m1 + k; bb = m1; break;
        case 1: rr = m2 - k; gg = m2; bb = m1; break;
        case 2: rr = m1; gg = m2; bb = m1 + k; break;
        case 3: rr = m1; gg = m2 - k; bb = m2; break;
        case 4: rr = m1 + k; gg = m1; bb = m2; break;
        case 5: rr = m2; gg = m1; bb = m2 - k; break;
        default: return;  // a hue below -60 degrees: no sextant
    }
    r = rr * 255.0f;
    g = gg * 255.0f;
    b = bb * 255.0f;
}

void adjTonalWeights(float r, float g, float b, float& highlights, float& midtones, float& shadows) {
    const float lum = (0.299f * r + 0.587f * g + 0.114f * b) / 255.0f;
    // Highlights and shadows never overlap: one of them is zero and midtones take the rest.
    // Luminance 0.25 gives shadows 0.5, midtones 0.5 and highlights 0.
    highlights = lum < 0.5f ? 0.0f : 2.0f * lum - 1.0f;
    shadows = lum > 0.5f ? 0.0f : 1.0f - 2.0f * lum;
    midtones = 1.0f - highlights - shadows;
}

void adjPrimaryColor(int32_t index, float& r, float& g, float& b) {
    static const float colours[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                                        {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
    if (index < 0 || index > 5) return;
    r = colours[index][0];
    g = colours[index][1];
    b = colours[index][2];
}

void adjRangeSegments(const float* s, const float* t, float* sInv, float* tWidth) {
    for (int i = 0; i < 3; ++i) {
        const float w = s[i + 1] - s[i];
        // A zero reciprocal avoids dividing by an empty width; in the remap the value then falls
        // on the segment's first target point.
        sInv[i] = w > 0.0f ? 1.0f / w : 0.0f;
        tWidth[i] = t[i + 1] - t[i];
    }
}

float adjRangeRemap(float x, const float* s, const float* sInv, const float* t, const float* tWidth, float& weight) {
    if (x < s[0] || x > s[3]) {
        weight = 0.0f;
        return x;
    }
    // On the rising edge, source {90, 100, 140, 160} with target {210, 220, 260, 280} sends 95 to
    // 215 with weight 0.5. If the first two source points coincide, this branch is skipped and the
    // weight starts at 1.
    if (x < s[1]) {
        const float u = (x - s[0]) * sInv[0];
        weight = u;
        return t[0] + u * tWidth[0];
    }
    if (x < s[2]) {
        weight = 1.0f;
        return t[1] + (x - s[1]) * sInv[1] * tWidth[1];
    }
    // The falling edge: membership goes from 1 at s2 down to 0 at s3, so the blend meets the plateau and
    // the untouched colours past s3 without a jump.
    const float u = (x - s[2]) * sInv[2];
    weight = 1.0f - u;
    return t[2] + u * tWidth[2];
}

bool adjInColorRange(bool hueOn, bool saturationOn, bool valueOn, float h, float s, float v, const float* hueSrc,
                     const float* saturationSrc, const float* valueSrc) {
    if (!hueOn && !saturationOn && !valueOn) return false;
    if (hueOn) {
        // A source range across 0 degrees arrives as, say, 350..370, so hue 5 passes only as 365.
        // The ends are inclusive, as in adjRangeRemap.
        const auto inHue = [&](float x) { return x >= hueSrc[0] && x <= hueSrc[3]; };
        if (!inHue(h) && !inHue(h + 360.0f)) return false;
    }
    if (saturationOn && !(s >= saturationSrc[0] && s <= saturationSrc[3])) return false;
    if (valueOn && !(v >= valueSrc[0] && v <= valueSrc[3])) return false;
    return true;
}

bool adjInColorRangeHls(bool hueOn, bool saturationOn, bool valueOn, float& weight) {
    if (!hueOn && !saturationOn && !valueOn) weight = 0.0f;
    return false;
}

void rgbaToGray(const uint32_t* pixels, uint8_t* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // The shifts below each cut a fraction, so white would come to 76 + 150 + 27 = 253 without
        // this case. White with another alpha still gives 253.
        if (p == 0xFFFFFFFFu) {
            out[i] = 255;
            continue;
        }
        const uint32_t r = p & 0xFF;
        const uint32_t g = (p >> 8) & 0xFF;
        const uint32_t b = (p >> 16) & 0xFF;
        out[i] = static_cast<uint8_t>(((77 * r) >> 8) + ((151 * g) >> 8) + ((28 * b) >> 8));
    }
}
