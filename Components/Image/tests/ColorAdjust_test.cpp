/*
 * Checks the ColorAdjustParm setters and the free colour functions directly, against values worked
 * out by hand and without an image. The setters store their numbers and also select the kind of
 * adjustment, so several tests look at both. The conversions answer through reference parameters,
 * which the tests preset wherever an untouched output matters. The HSV and HLS conversions each
 * remember the last hue between calls, so the order of calls in the grey tests is part of what
 * they test.
 */
#include "Image/Adjust/ColorAdjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(ColorAdjustParm, DefaultsAndSetters) {
    ColorAdjustParm p;
    EXPECT_EQ(p.type, ColorAdjustParm::kNone);
    EXPECT_EQ(p.hslMode, 2);
    EXPECT_FLOAT_EQ(p.hue[0], 180.0f);
    EXPECT_TRUE(p.hueRangeOn);
    EXPECT_FALSE(p.saturationRangeOn);

    p.addBrightnessContrast(ColorAdjustParm::kAllRanges, 0.25f, -0.5f);
    EXPECT_EQ(p.type, ColorAdjustParm::kTonalBrightnessContrast);
    for (int k = 0; k < 3; ++k) {
        // Amounts are stored relative to a neutral 1: 0.25 becomes 1.25 and -0.5 becomes 0.5.
        // kAllRanges writes all three tonal slots.
        EXPECT_FLOAT_EQ(p.brightness[k], 1.25f);
        EXPECT_FLOAT_EQ(p.contrast[k], 0.5f);
    }
    p.addSaturationValue(ColorAdjustParm::kMidtones, 1.0f, 2.0f);
    EXPECT_EQ(p.type, ColorAdjustParm::kTonalSaturationValue);
    // kMidtones reaches only slot 1: its scales become 1 + 1 = 2 and 1 + 2 = 3, while slot 0 stays
    // at the neutral 1.
    EXPECT_FLOAT_EQ(p.saturationScale[0], 1.0f);
    EXPECT_FLOAT_EQ(p.saturationScale[1], 2.0f);
    EXPECT_FLOAT_EQ(p.valueScale[1], 3.0f);

    ColorAdjustParm copy(p);
    EXPECT_FLOAT_EQ(copy.valueScale[1], 3.0f);
    // Selecting another kind does not clear earlier settings: the brightness from the first call
    // is still there, and the copy carries it.
    EXPECT_FLOAT_EQ(copy.brightness[2], 1.25f);
}

TEST(ColorAdjustParm, BalanceWeightsCombine) {
    ColorAdjustParm p;
    p.addBalanceColor(ColorAdjustParm::kAllRanges, ColorAdjustParm::kRed, 0.5f);
    p.addBalanceColor(ColorAdjustParm::kAllRanges, ColorAdjustParm::kCyan, 0.5f);
    for (int k = 0; k < 3; ++k) {
        // Adding a colour with weight a first scales the weights already there by 1 - a: red drops
        // to 0.5 * 0.5 = 0.25 when cyan enters with 0.5.
        EXPECT_FLOAT_EQ(p.balance[k][ColorAdjustParm::kRed], 0.25f);
        EXPECT_FLOAT_EQ(p.balance[k][ColorAdjustParm::kCyan], 0.5f);
    }
    // Three colours in turn leave 1 - (1 - a1)(1 - a2)(1 - a3) in total.
    ColorAdjustParm q;
    q.addBalanceColor(ColorAdjustParm::kShadows, ColorAdjustParm::kRed, 0.2f);
    q.addBalanceColor(ColorAdjustParm::kShadows, ColorAdjustParm::kGreen, 0.3f);
    q.addBalanceColor(ColorAdjustParm::kShadows, ColorAdjustParm::kBlue, 0.4f);
    float total = 0.0f;
    for (float w : q.balance[2]) total += w;
    // Red ends at 0.2 * 0.7 * 0.6 = 0.084, green at 0.3 * 0.6 = 0.18 and blue at 0.4, together
    // 0.664. The total therefore stays below 1 however many partial weights are added.
    EXPECT_NEAR(total, 1.0f - 0.8f * 0.7f * 0.6f, 1e-6f);
    for (float w : q.balance[0]) EXPECT_EQ(w, 0.0f);
}

TEST(ColorAdjustParm, RangesAndHueSaturationLightness) {
    ColorAdjustParm p;
    p.setHueSaturationLightness(false, 0.0f, -30.0f, 0.0f, 0.5f, 0.0f, 0.01f);
    EXPECT_EQ(p.type, ColorAdjustParm::kHueSaturationLightness);
    EXPECT_FALSE(p.rangeModelHsv);
    EXPECT_FLOAT_EQ(p.hue[1], -30.0f);
    EXPECT_FLOAT_EQ(p.lightness[1], 0.01f);

    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float b[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    // The second flag picks the kind, true for the mask and false for the replacement. Each range
    // is a switch followed by its source and target bounds, and the bounds are stored even when
    // the switch is off, as hueTarget shows.
    p.setColorRanges(true, true, false, a, b, true, b, a, true, a, a);
    EXPECT_EQ(p.type, ColorAdjustParm::kColorRangeMask);
    EXPECT_FALSE(p.hueRangeOn);
    EXPECT_TRUE(p.valueRangeOn);
    EXPECT_FLOAT_EQ(p.hueTarget[3], 0.8f);
    EXPECT_FLOAT_EQ(p.saturationSource[0], 0.5f);
    p.setColorRanges(true, false, true, a, b, false, a, b, false, a, b);
    EXPECT_EQ(p.type, ColorAdjustParm::kColorRangeReplace);
}

TEST(ColorModels, HsvHueOfGreyRepeatsThePreviousHue) {
    float h, s, v;
    adjRgbToHsv(255, 0, 0, h, s, v);
    // A grey has no hue of its own, so the conversion answers the one from the call before: 0
    // after red here, 240 after blue below.
    adjRgbToHsv(128, 128, 128, h, s, v);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(v, 128.0f);
    adjRgbToHsv(0, 0, 255, h, s, v);
    adjRgbToHsv(128, 128, 128, h, s, v);
    EXPECT_FLOAT_EQ(h, 240.0f);
    adjRgbToHsv(255, 0, 128, h, s, v);
    // Red is the largest channel and blue exceeds green, so the hue lies in the last sextant,
    // about 329.9 degrees, rather than coming out negative.
    EXPECT_NEAR(h, (5.0f + 127.0f / 255.0f) * 60.0f, 1e-3f);
    // HLS keeps a memory of its own.
    adjRgbToHls(0, 255, 0, h, s, v);
    // Sets the HSV memory to red's hue, 0. If the two models shared one memory, the HLS grey below
    // would answer 0 instead of green's 120.
    adjRgbToHsv(255, 0, 0, h, s, v);
    float l;
    adjRgbToHls(50, 50, 50, h, s, l);
    EXPECT_FLOAT_EQ(h, 120.0f);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_NEAR(l, 50.0f, 1e-4f);
}

TEST(ColorModels, RoundTripsOnRandomColours) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> channel(0.0f, 255.0f);
    for (int i = 0; i < 2000; ++i) {
        const float r = channel(rng), g = channel(rng), b = channel(rng);
        // The outputs start at -1, outside the channel range, so a conversion that left them
        // unwritten would fail the comparison.
        float h, s, v, rr = -1, gg = -1, bb = -1;
        adjRgbToHsv(r, g, b, h, s, v);
        ASSERT_GE(h, 0.0f);
        // The upper bound is strict: a hue of 360 must come out as 0.
        ASSERT_LT(h, 360.0f);
        adjHsvToRgb(h, s, v, rr, gg, bb);
        EXPECT_NEAR(rr, r, 2e-3f);
        EXPECT_NEAR(gg, g, 2e-3f);
        EXPECT_NEAR(bb, b, 2e-3f);
        float l;
        adjRgbToHls(r, g, b, h, s, l);
        adjHlsToRgb(h, s, l, rr, gg, bb);
        EXPECT_NEAR(rr, r, 2e-3f);
        EXPECT_NEAR(gg, g, 2e-3f);
        EXPECT_NEAR(bb, b, 2e-3f);
    }
}

TEST(ColorModels, SpecialInputs) {
    float r = 1, g = 2, b = 3;
    adjHlsToRgb(90.0f, 0.0f, 77.0f, r, g, b);  // grey: l as it is, no scaling
    EXPECT_FLOAT_EQ(r, 77.0f);
    EXPECT_FLOAT_EQ(b, 77.0f);
    adjHsvToRgb(360.0f, 1.0f, 200.0f, r, g, b);  // 360 is 0
    EXPECT_FLOAT_EQ(r, 200.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    adjHsvToRgb(60.0f, 2.0f, 100.0f, r, g, b);  // saturation above 1 is 1
    EXPECT_FLOAT_EQ(r, 100.0f);
    EXPECT_FLOAT_EQ(g, 100.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    // -7 is no valid channel value, so it shows whether a call wrote its outputs. A hue of 400 or
    // -90 lies outside the circle, and NaN fails every range comparison.
    r = g = b = -7.0f;
    adjHsvToRgb(400.0f, 1.0f, 100.0f, r, g, b);  // no sextant: untouched
    adjHsvToRgb(std::nanf(""), 1.0f, 100.0f, r, g, b);
    adjHlsToRgb(-90.0f, 1.0f, 100.0f, r, g, b);
    EXPECT_EQ(r, -7.0f);
    EXPECT_EQ(b, -7.0f);
    // Index 6 matches no primary colour and leaves the outputs alone as well.
    adjPrimaryColor(6, r, g, b);
    EXPECT_EQ(g, -7.0f);
    adjPrimaryColor(ColorAdjustParm::kMagenta, r, g, b);
    EXPECT_EQ(r, 255.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 255.0f);
}

TEST(ColorModels, TonalWeights) {
    struct Case { float grey; float hi, mid, lo; };
    // 191.25 lies midway between 127.5 and 255, so highlights and midtones share it equally. The
    // three weights add up to 1 for every grey tested.
    const Case cases[] = {{255.0f, 1, 0, 0}, {0.0f, 0, 0, 1}, {127.5f, 0, 1, 0}, {191.25f, 0.5f, 0.5f, 0}};
    for (const Case& c : cases) {
        float hi, mid, lo;
        adjTonalWeights(c.grey, c.grey, c.grey, hi, mid, lo);
        EXPECT_NEAR(hi, c.hi, 1e-5f) << c.grey;
        EXPECT_NEAR(mid, c.mid, 1e-5f) << c.grey;
        EXPECT_NEAR(lo, c.lo, 1e-5f) << c.grey;
        EXPECT_NEAR(hi + mid + lo, 1.0f, 1e-6f);
    }
}

TEST(ColorRanges, RemapIsContinuousAndFollowsTheTrapezoid) {
    const float s[4] = {10, 20, 40, 50};
    const float t[4] = {100, 110, 150, 200};
    float sInv[3], tWidth[3];
    adjRangeSegments(s, t, sInv, tWidth);
    struct Case { float x, y, w; };
    // Inside the range each segment maps linearly: 15 is halfway through 10 to 20 and gives 105,
    // 30 gives 110 + 0.5 * 40 = 130, and 45 gives 175. The weight climbs over the first segment,
    // is 1 on the middle one and falls over the last. Inputs outside come back unchanged with
    // weight 0.
    const Case cases[] = {{5, 5, 0},      {10, 100, 0},   {15, 105, 0.5f}, {20, 110, 1},  {30, 130, 1},
                          {40, 150, 1},   {45, 175, 0.5f}, {50, 200, 0},   {51, 51, 0}};
    for (const Case& c : cases) {
        float w = -1.0f;
        EXPECT_NEAR(adjRangeRemap(c.x, s, sInv, t, tWidth, w), c.y, 1e-4f) << c.x;
        EXPECT_NEAR(w, c.w, 1e-6f) << c.x;
    }
    // An empty source segment has a zero reciprocal instead of a division by zero.
    const float flat[4] = {10, 10, 20, 20};
    adjRangeSegments(flat, t, sInv, tWidth);
    EXPECT_EQ(sInv[0], 0.0f);
    EXPECT_EQ(sInv[2], 0.0f);
    float w;
    // 20 is both ends of the empty last segment, the spot where dividing by its width would give
    // infinity or NaN.
    EXPECT_TRUE(std::isfinite(adjRangeRemap(20.0f, flat, sInv, t, tWidth, w)));
}

TEST(ColorRanges, SelectionTest) {
    const float hue[4] = {300, 330, 390, 420};
    const float sat[4] = {0.2f, 0.3f, 0.6f, 0.7f};
    const float val[4] = {50, 60, 90, 100};
    // Every value lies inside its range, yet with no range switched on nothing is selected.
    EXPECT_FALSE(adjInColorRange(false, false, false, 350, 0.5f, 70, hue, sat, val));
    EXPECT_TRUE(adjInColorRange(true, false, false, 10, 0, 0, hue, sat, val));  // tried as 370
    EXPECT_TRUE(adjInColorRange(true, false, false, 300, 0, 0, hue, sat, val));
    EXPECT_FALSE(adjInColorRange(true, false, false, 100, 0, 0, hue, sat, val));
    // The bounds are inclusive: saturation 0.7 and value 50 sit exactly on theirs, while 0.71 in
    // the next line falls outside.
    EXPECT_TRUE(adjInColorRange(true, true, true, 320, 0.7f, 50, hue, sat, val));
    EXPECT_FALSE(adjInColorRange(true, true, false, 320, 0.71f, 50, hue, sat, val));
    EXPECT_FALSE(adjInColorRange(false, false, true, 320, 0.5f, 101, hue, sat, val));
    float w = 3.0f;
    EXPECT_FALSE(adjInColorRangeHls(false, false, false, w));
    EXPECT_EQ(w, 0.0f);
    // w is set to 3 before each call to tell a written 0 from no write at all.
    w = 3.0f;
    EXPECT_FALSE(adjInColorRangeHls(true, false, false, w));
    EXPECT_EQ(w, 3.0f);
}

TEST(RgbaToGray, FixedWeights) {
    const uint32_t pixels[] = {0xFFFFFFFFu, 0xFEFFFFFFu, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
    uint8_t out[6];
    rgbaToGray(pixels, out, 6);
    EXPECT_EQ(out[0], 255);
    // Alpha is not a weight, but white depends on it: the single channels give 76 + 150 + 27 =
    // 253, which is also the result for white with alpha 0xFE, while white with alpha 0xFF gives
    // 255.
    EXPECT_EQ(out[1], 253);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 76);
    EXPECT_EQ(out[4], 150);
    EXPECT_EQ(out[5], 27);
}

}  // namespace
