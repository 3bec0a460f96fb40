// RGB to and from HSV and HSL, with the remembered hue of greys.

#include <gtest/gtest.h>

#include <random>

#include "Base/ColorSpace.h"

namespace {

// Hues are compared as plain numbers, so 0 and 360 count as different although they name the same
// colour.
void expectTriple(const ColorTriple& actual, const ColorTriple& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.c0, expected.c0, tolerance) << what;
    EXPECT_NEAR(actual.c1, expected.c1, tolerance) << what;
    EXPECT_NEAR(actual.c2, expected.c2, tolerance) << what;
}

// Each test starts with both remembered hues back at their start value 0: converting pure red sets both.
class ColorSpace : public ::testing::Test {
protected:
    void SetUp() override {
        // A grey would not do here, since it leaves the remembered hue as it was.
        rgbToHsv({1, 0, 0});
        rgbToHsl({1, 0, 0});
    }
};

TEST_F(ColorSpace, RgbToHslTable) {
    struct Case {
        ColorTriple rgb, hsl;
    };
    // For (0.2, 0.8, 0.6) the extremes are 0.8 and 0.2: lightness 0.5, saturation 0.6 / 1 = 0.6,
    // and, with green the largest, hue 60 * (2 + 0.4 / 0.6) = 160.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0.5f}},
        {{0, 1, 0}, {120, 1, 0.5f}},
        {{0, 0, 1}, {240, 1, 0.5f}},
        {{1, 1, 0}, {60, 1, 0.5f}},
        {{1, 0, 1}, {300, 1, 0.5f}},
        {{0.5f, 0.25f, 0.25f}, {0, 1.0f / 3, 0.375f}},
        {{0.2f, 0.8f, 0.6f}, {160, 0.6f, 0.5f}},
        {{0.9f, 0.7f, 0.8f}, {330, 0.5f, 0.8f}},
    };
    for (const Case& c : cases) {
        expectTriple(rgbToHsl(c.rgb), c.hsl, 2e-4f, "rgbToHsl");
    }
}

TEST_F(ColorSpace, HslToRgbTable) {
    struct Case {
        ColorTriple hsl, rgb;
    };
    // A hue of -1 gives a grey of the given lightness even at full saturation, the same result as
    // saturation 0.
    const Case cases[] = {
        {{120, 1, 0.5f}, {0, 1, 0}},
        {{0, 1, 0.5f}, {1, 0, 0}},
        {{240, 1, 0.25f}, {0, 0, 0.5f}},
        {{-1, 1, 0.3f}, {0.3f, 0.3f, 0.3f}},
        {{200, 0, 0.7f}, {0.7f, 0.7f, 0.7f}},
        {{160, 0.6f, 0.5f}, {0.2f, 0.8f, 0.6f}},
        {{330, 0.5f, 0.8f}, {0.9f, 0.7f, 0.8f}},
    };
    for (const Case& c : cases) {
        expectTriple(hslToRgb(c.hsl), c.rgb, 1e-5f, "hslToRgb");
    }
}

TEST_F(ColorSpace, GreysKeepTheLastHue) {
    rgbToHsl({0, 1, 0});
    // All components are equal, so the colour has no hue of its own and the 120 of the green
    // before it is reported.
    expectTriple(rgbToHsl({0.5f, 0.5f, 0.5f}), {120, 0, 0.5f}, 1e-5f, "grey after green");
    expectTriple(rgbToHsl({1, 1, 1}), {120, 0, 1}, 1e-5f, "white after green");

    rgbToHsv({0, 0, 1});
    expectTriple(rgbToHsv({0.3f, 0.3f, 0.3f}), {240, 0, 0.3f}, 1e-5f, "grey after blue");
    // The two remembered hues are independent.
    expectTriple(rgbToHsl({0.3f, 0.3f, 0.3f}), {120, 0, 0.3f}, 1e-5f, "HSL hue untouched by HSV");
    // Magenta moves the HSL hue to 300, yet black still reports the 240 that blue left on the HSV
    // side.
    rgbToHsl({1, 0, 1});
    expectTriple(rgbToHsv({0, 0, 0}), {240, 0, 0}, 1e-5f, "HSV hue untouched by HSL");
}

TEST_F(ColorSpace, GreysStartWithHueZero) {
    EXPECT_EQ(rgbToHsv({0.5f, 0.5f, 0.5f}).c0, 0);
    EXPECT_EQ(rgbToHsl({0.5f, 0.5f, 0.5f}).c0, 0);
}

TEST_F(ColorSpace, RgbToHsvTable) {
    struct Case {
        ColorTriple rgb, hsv;
    };
    // For (1, 0, 0.5) red is the largest, so the hue is 60 * (0 - 0.5) = -30, which wraps to 330.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},
        {{0, 1, 0}, {120, 1, 1}},
        {{0, 0, 1}, {240, 1, 1}},
        {{1, 0, 0.5f}, {330, 1, 1}},
        {{0.5f, 1, 0}, {90, 1, 1}},
        {{0, 0.5f, 1}, {210, 1, 1}},
        {{0.5f, 0.25f, 0.25f}, {0, 0.5f, 0.5f}},
        {{0.2f, 0.8f, 0.6f}, {160, 0.75f, 0.8f}},
    };
    for (const Case& c : cases) {
        expectTriple(rgbToHsv(c.rgb), c.hsv, 2e-4f, "rgbToHsv");
    }
}

TEST_F(ColorSpace, HsvToRgbaEdges) {
    const PaintColor red = hsvToRgba({360, 1, 1});  // 360 counts as 0
    EXPECT_EQ(red.red, 1);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 0);
    EXPECT_EQ(red.alpha, 1);
    // Valid hues fall into sectors 0 to 5; 361 / 60 lands in 6, which gives black, still with full
    // alpha.
    const PaintColor black = hsvToRgba({361, 1, 1});  // sector 6
    EXPECT_EQ(black.red + black.green + black.blue, 0);
    EXPECT_EQ(black.alpha, 1);
    // A hue that is not a number ends in black too.
    const PaintColor nan = hsvToRgba({NAN, 1, 1});
    EXPECT_EQ(nan.red + nan.green + nan.blue, 0);
    const PaintColor grey = hsvToRgba({123, 0, 0.4f});
    // With saturation 0 the value is passed on unchanged whatever the hue, so an exact comparison
    // holds.
    EXPECT_EQ(grey.red, 0.4f);
    EXPECT_EQ(grey.blue, 0.4f);
    // Components within 0.0001 of the ends are snapped to them.
    const PaintColor nearlyRed = hsvToRgba({0, 1, 0.99995f});
    EXPECT_EQ(nearlyRed.red, 1);
    // 180 / 60 is sector 3 with no remainder: red is 0.8 * (1 - 0.5) = 0.4, green and blue stay at
    // 0.8.
    const PaintColor teal = hsvToRgba({180, 0.5f, 0.8f});
    EXPECT_NEAR(teal.red, 0.4f, 1e-6f);
    EXPECT_NEAR(teal.green, 0.8f, 1e-6f);
    EXPECT_NEAR(teal.blue, 0.8f, 1e-6f);
}

TEST_F(ColorSpace, RoundTripsOfRandomColours) {
    // The fixed seed gives the same generator sequence on each run, so a failure can be repeated.
    std::mt19937 random(21);
    // Components stay at least 0.001 from both ends, outside the 0.0001 band where hsvToRgba would
    // snap them and spoil the round trip.
    std::uniform_real_distribution<float> component(0.001f, 0.999f);
    for (int i = 0; i < 500; ++i) {
        const ColorTriple rgb(component(random), component(random), component(random));
        expectTriple(hslToRgb(rgbToHsl(rgb)), rgb, 2e-5f, "HSL round trip");
        const PaintColor back = hsvToRgba(rgbToHsv(rgb));
        expectTriple({back.red, back.green, back.blue}, rgb, 2e-5f, "HSV round trip");
    }
}

TEST_F(ColorSpace, HueToRgbSteps) {
    // The hue in turns wraps into (0, 1]; the ramps meet the plateaus at 1/6, 1/2 and 2/3.
    EXPECT_FLOAT_EQ(hueToRgb(0.2f, 0.8f, 1.0f / 12), 0.5f);
    EXPECT_FLOAT_EQ(hueToRgb(0.2f, 0.8f, 1.0f / 12 + 1), 0.5f);
    EXPECT_FLOAT_EQ(hueToRgb(0.2f, 0.8f, 1.0f / 12 - 1), 0.5f);
    EXPECT_FLOAT_EQ(hueToRgb(0.2f, 0.8f, 0.3f), 0.8f);
    // Halfway down the falling ramp between 1/2 and 2/3; past 2/3 the lower value 0.2 holds.
    EXPECT_FLOAT_EQ(hueToRgb(0.2f, 0.8f, 7.0f / 12), 0.5f);
    EXPECT_FLOAT_EQ(hueToRgb(0.2f, 0.8f, 0.9f), 0.2f);
}

}  // namespace
