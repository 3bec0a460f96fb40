// The colour value: clamping and the packed RGBA form.

#include <gtest/gtest.h>

#include <cmath>

#include "Base/PaintColor.h"

namespace {

TEST(PaintColor, ClampSnapsNearTheEnds) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.00009f, 0}, {-0.5f, 0},         {0.0001f, 0.0001f}, {0.99995f, 1},
                          {1.7f, 1},     {0.9999f, 0.9999f}, {0.5f, 0.5f},       {0, 0},
                          {1, 1},        {-0.0f, 0}};
    for (const Case& c : cases) {
        PaintColor color{c.in, c.in, c.in, c.in};
        color.clamp();
        EXPECT_EQ(color.red, c.out) << c.in;
        EXPECT_EQ(color.green, c.out) << c.in;
        EXPECT_EQ(color.blue, c.out) << c.in;
        EXPECT_EQ(color.alpha, c.out) << c.in;
        PaintColor again = color;
        again.clamp();
        EXPECT_EQ(again.red, color.red) << "clamping twice, " << c.in;
    }
}

TEST(PaintColor, ClampLeavesNaNAndNormalisesTheRest) {
    PaintColor color{NAN, 1.5f, -1, 0.00001f};
    color.clamp();
    EXPECT_TRUE(std::isnan(color.red));
    EXPECT_EQ(color.green, 1);
    EXPECT_EQ(color.blue, 0);
    EXPECT_EQ(color.alpha, 0);
}

TEST(PaintColor, FromRGBA8ReadsRedFromTheLowByte) {
    PaintColor color;
    color.fromRGBA8(0xFF8000FFu);  // bytes from the low one up: 255, 0, 128, 255
    EXPECT_EQ(color.red, 1);
    EXPECT_EQ(color.green, 0);
    EXPECT_EQ(color.blue, 0.50196081f);
    EXPECT_EQ(color.alpha, 1);

    color.fromRGBA8(0x80FF0000u);
    EXPECT_EQ(color.red, 0);
    EXPECT_EQ(color.green, 0);
    EXPECT_EQ(color.blue, 1);
    EXPECT_EQ(color.alpha, 0.50196081f);

    color.fromRGBA8(0x000000FEu);
    EXPECT_EQ(color.red, 0.99607849f);  // left by clamp

    // Every byte value comes out within half a step of v/255, with 0 and 255 exact.
    for (unsigned v = 0; v < 256; ++v) {
        color.fromRGBA8(v << 8);
        EXPECT_NEAR(color.green, v / 255.0f, 0.5f / 255) << v;
    }
}

}  // namespace

namespace {

TEST(PaintColor, PackedFormsAndThePlatformOrder) {
    const PaintColor c{1.0f, 0.5f, 0.0f, 0.25f};
    EXPECT_EQ(c.toRGBA8(), 0x40'00'80'FFu);
    EXPECT_EQ(c.toBGRA8(), 0x40'FF'80'00u);
    EXPECT_EQ(c.toPixel32(), c.toRGBA8());
    PaintColor back;
    back.fromPixel32(0x40'00'80'FFu);
    EXPECT_EQ(back.red, 1.0f);
    EXPECT_EQ(back.blue, 0.0f);

    PaintColor::isBGRAOrder = true;
    EXPECT_EQ(c.toPixel32(), c.toBGRA8());
    back.fromPixel32(0x40'FF'80'00u);
    PaintColor::isBGRAOrder = false;
    EXPECT_EQ(back.red, 1.0f);
    EXPECT_EQ(back.green, 128 * 0.003921569f);
    EXPECT_EQ(back.blue, 0.0f);
}

TEST(PaintColor, PackingIsDefinedForEveryFloat) {
    const PaintColor odd{std::nanf(""), INFINITY, -INFINITY, 1e30f};
    EXPECT_EQ(odd.toRGBA8(), 0xFF'00'FF'00u);
    // Out of range values are held to 0..1 before packing, so they never wrap within the byte.
    EXPECT_EQ(PaintColor({1.5f, 1.003f, -0.2f, 0}).toRGBA8(), 0x00'00'FF'FFu);
}

}  // namespace
