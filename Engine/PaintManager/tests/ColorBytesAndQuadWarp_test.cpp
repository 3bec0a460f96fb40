// Packed colour words and the perspective quadrilateral map, both as the paint manager's callers use them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "Base/PaintColor.h"
#include "PaintKernels/QuadSolver.h"

namespace {

// Byte i counts from the least significant bit, so the result does not depend on the machine's
// byte order: byte 2 of 0x80FF8000 is 0xFF. i must stay within 0 to 3.
uint8_t byteAt(uint32_t word, int i) {
    return uint8_t(word >> (8 * i));
}

TEST(PackedColor, ByteOrderRoundingAndThePixelOrderSwitch) {
    // The toPixel32 comparison below holds only while this switch is false, so the default is
    // pinned first.
    EXPECT_FALSE(PaintColor::isBGRAOrder);
    const PaintColor red{1, 0, 0, 1};
    const uint32_t rgba = red.toRGBA8();
    EXPECT_EQ(byteAt(rgba, 0), 0xFF);
    EXPECT_EQ(byteAt(rgba, 1), 0x00);
    EXPECT_EQ(byteAt(rgba, 2), 0x00);
    EXPECT_EQ(byteAt(rgba, 3), 0xFF);
    const uint32_t bgra = red.toBGRA8();
    EXPECT_EQ(byteAt(bgra, 0), 0x00);
    EXPECT_EQ(byteAt(bgra, 2), 0xFF);
    EXPECT_EQ(red.toPixel32(), rgba);

    // Inputs are scaled by 255, rounded and clamped: 0.498 gives 126.99, which truncation would
    // turn into 126, and 1.003 gives 255.8, which would wrap to 0 without the clamp.
    const struct {
        float c;
        uint8_t byte;
    } rounding[] = {{1.0f, 255}, {0.5f, 128}, {0.498f, 127}, {0.0f, 0}, {1.003f, 255}, {-0.01f, 0}};
    for (const auto& r : rounding) {
        EXPECT_EQ(byteAt(PaintColor{r.c, 0, 0, 0}.toRGBA8(), 0), r.byte) << r.c;
    }

    PaintColor c;
    c.fromPixel32(0x80'FF'80'00u);  // bytes 00, 80, FF, 80 from bit 0
    EXPECT_EQ(c.red, 0.0f);
    EXPECT_NEAR(c.green, 0.50196f, 1e-5);
    EXPECT_EQ(c.blue, 1.0f);
    EXPECT_NEAR(c.alpha, 0.50196f, 1e-5);
}

TEST(PackedColor, EveryByteOfEveryChannelSurvivesUnpackAndRepack) {
    for (int channel = 0; channel < 4; ++channel) {
        for (uint32_t b = 0; b < 256; ++b) {
            // The next channel, wrapping from 3 to 0, carries 0x5A, so a value that leaks into or
            // swaps with its neighbour changes the word.
            const uint32_t word = b << (8 * channel) | (0x5Au << (8 * ((channel + 1) % 4)));
            PaintColor c;
            c.fromPixel32(word);
            ASSERT_EQ(c.toPixel32(), word) << channel << " " << b;
            PaintColor d;
            d.fromRGBA8(word);
            ASSERT_EQ(d.toRGBA8(), word);
        }
    }
}

// The projective map of the unit square onto the quad: (0, 0) -> p0, (1, 0) -> p1, (1, 1) -> p2,
// (0, 1) -> p3, solved independently in double precision.
void projectiveForward(const float q[8], double s, double t, float& x, float& y) {
    const double x0 = q[0], y0 = q[1], x1 = q[2], y1 = q[3], x2 = q[4], y2 = q[5], x3 = q[6], y3 = q[7];
    // Both sums vanish for a parallelogram; g and h are then 0, w is 1 and the map is affine.
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    // Zero when p1, p2 and p3 lie on one line, so callers must pass a quad without that.
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (sx * dy2 - dx2 * sy) / den;
    const double h = (dx1 * sy - sx * dy1) / den;
    // Each follows from a corner: at (1, 0) x is (a + x0) / (g + 1), which must equal x1.
    const double a = x1 - x0 + g * x1, b = x3 - x0 + h * x3;
    const double d = y1 - y0 + g * y1, e = y3 - y0 + h * y3;
    const double w = g * s + h * t + 1;
    x = float((a * s + b * t + x0) / w);
    y = float((d * s + e * t + y0) / w);
}

TEST(PerspectiveMapping, TheUnitSquareExchangesTheCoordinates) {
    const float square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const PerspectiveWarpSolver solver(1, 1, 1, 1, square);
    // solve overwrites its arguments: the point goes in, the quad coordinates come out.
    float x = 0.25f, y = 0.75f;
    ASSERT_TRUE(solver.solve(x, y));
    EXPECT_NEAR(x, 0.75f, 1e-6);  // along p0 -> p3
    EXPECT_NEAR(y, 0.25f, 1e-6);  // along p0 -> p1
}

TEST(PerspectiveMapping, RandomQuadsInvertTheProjectiveMap) {
    // The fixed seed repeats the same sequence on each run, so a failing n can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-30.0f, 30.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        // Jitter of at most 30 on a 300 by 200 rectangle keeps every quad convex, so w stays
        // positive over the unit square.
        const float q[8] = {0 + jitter(random),   0 + jitter(random),   300 + jitter(random), 0 + jitter(random),
                            300 + jitter(random), 200 + jitter(random), 0 + jitter(random),   200 + jitter(random)};
        const PerspectiveWarpSolver solver(1, 1, 1, 1, q);
        for (int k = 0; k < 10; ++k) {
            const double s = unit(random), t = unit(random);
            float x = 0, y = 0;
            projectiveForward(q, s, t, x, y);
            ASSERT_TRUE(solver.solve(x, y));
            // The solver's x is t and its y is s, hence the crossed comparison.
            EXPECT_NEAR(x, t, 1e-3) << n;
            EXPECT_NEAR(y, s, 1e-3) << n;
        }
    }
}

TEST(PerspectiveMapping, PointsOnTheHorizonAndDegenerateQuads) {
    const float q[8] = {0, 0, 100, 20, 90, 80, 10, 100};
    const PerspectiveWarpSolver solver(1, 1, 1, 1, q);
    // A point where the projective denominator vanishes lands outside the extent.
    const double* m = solver.adjoint;
    const float px = 400.0f;
    // Solves m[6] * x + m[7] * y + m[8] = 0 for y; rounding to float may leave the denominator
    // merely close to zero.
    const float py = float(-(m[6] * px + m[8]) / m[7]);
    float x = px, y = py;
    ASSERT_TRUE(solver.solve(x, y));
    // 2 lies beyond the 0 to 1 range of points within the quad, and solve still reports success.
    EXPECT_TRUE(x == 2.0f || y == 2.0f) << x << " " << y;

    // Three corners on one line: no inverse, and the point is left alone rather than turned into NaN.
    const float flat[8] = {0, 0, 50, 0, 100, 0, 10, 10};
    const PerspectiveWarpSolver degenerate(1, 1, 1, 1, flat);
    float dx = 3, dy = 4;
    const bool solved = degenerate.solve(dx, dy);
    // Either a refusal or a finite answer passes; the test does not fix which one occurs.
    EXPECT_TRUE(!solved || (std::isfinite(dx) && std::isfinite(dy)));
    if (!solved) {
        EXPECT_EQ(dx, 3);
        EXPECT_EQ(dy, 4);
    }
}

}  // namespace
