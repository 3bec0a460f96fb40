// The transform record: its cache, the forward mapping against a double-precision reference, round
// trips through the inverse, and the unit-scale rule.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "LayerGeometry/Transform2D.h"

namespace {

// Rows are filled by position throughout the tests, so reordering these floats would silently
// change every case. Rotation is in degrees.
struct Params {
    float tx, ty, sx, sy, px, py, rotation;
};

// The raw fields go in first and updateCache() runs last, because the reciprocals and sines it
// stores are derived from them.
Transform2D make(const Params& p) {
    Transform2D t;
    t.translateX = p.tx;
    t.translateY = p.ty;
    t.scaleX = p.sx;
    t.scaleY = p.sy;
    t.pivotX = p.px;
    t.pivotY = p.py;
    t.rotation = p.rotation;
    t.updateCache();
    return t;
}

// v = R(S p - t - c) + c when the rotation applies, else S p - t; in double, from the angle itself.
void reference(const Params& t, bool skipRotation, double& x, double& y) {
    // Translation is subtracted after scaling, so it is in scaled units: with sx 2 and tx -120.5,
    // x = 1 gives 2 + 120.5 = 122.5.
    x = double(t.sx) * x - t.tx;
    y = double(t.sy) * y - t.ty;
    if (!skipRotation && t.rotation != 0) {
        const double a = double(t.rotation) * std::numbers::pi / 180;
        // Both offsets are taken before x is overwritten; otherwise the y line would use the
        // already rotated x.
        const double dx = x - t.px, dy = y - t.py;
        x = std::cos(a) * dx - std::sin(a) * dy + t.px;
        y = std::sin(a) * dx + std::cos(a) * dy + t.py;
    }
}

// Views as the canvas shows them: zoomed, panned, rotated about the window centre; layer transforms
// with mirrored and unequal scales; rotation 0 with a pivot that must not matter.
const Params kTransforms[] = {
    {0, 0, 1, 1, 0, 0, 0},
    {-120.5f, 33, 2, 2, 0, 0, 0},
    {-300, -200, 0.25f, 0.25f, 960, 540, 30},
    {15, -7.5f, 3.7f, 3.7f, 640, 360, -135},
    {0, 0, -1, 1, 50, 50, 90},
    {4, 8, 0.5f, 2, -1000, 250, 359.5f},
    {10, 20, 1, 1, 123, -456, 0},
    {-2000, 1500, 8, 8, 2048, 1536, 45},
};

const float kPoints[][2] = {{0, 0}, {1, 1}, {-37.25f, 512}, {1919, 1079}, {4000, -3000}};

// Recomputing the cache on a copy shows that the member defaults agree with what updateCache()
// derives, so a record is usable before its first update.
TEST(Transform2D, DefaultRecordIsTheIdentityWithItsCache) {
    const Transform2D t;
    Transform2D recomputed = t;
    recomputed.updateCache();
    EXPECT_EQ(recomputed.invScaleX, t.invScaleX);
    EXPECT_EQ(recomputed.invScaleY, t.invScaleY);
    EXPECT_EQ(recomputed.sinRot, t.sinRot);
    EXPECT_EQ(recomputed.cosRot, t.cosRot);
    EXPECT_EQ(recomputed.sinNegRot, t.sinNegRot);  // -0 there, 0 here: equal values
    EXPECT_EQ(recomputed.cosNegRot, t.cosNegRot);
    EXPECT_EQ(t.extra[0], 0);
    EXPECT_EQ(t.extra[1], 0);

    float x = 12.5f, y = -3;
    t.apply(x, y, false);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(y, -3);
}

TEST(Transform2D, UpdateCacheTable) {
    struct Case {
        float sx, sy, rotation;
        float invX, invY, sin, cos;
    };
    const float h = float(std::numbers::sqrt2 / 2);
    // A zero scale of either sign has reciprocal 0, not infinity. Angles beyond one turn wrap: 720
    // gives sine 0 and cosine 1, and -270 gives the same pair as 90.
    const Case cases[] = {
        {0, 2, 90, 0, 0.5f, 1, 0},      {-0.0f, 1, 0, 0, 1, 0, 1}, {4, -0.5f, 180, 0.25f, -2, 0, -1},
        {3, 3, -30, 1.0f / 3, 1.0f / 3, -0.5f, float(std::sqrt(3.0) / 2)},
        {1, 1, 45, 1, 1, h, h},         {1, 1, 720, 1, 1, 0, 1},   {1, 1, -270, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const Transform2D t = make({0, 0, c.sx, c.sy, 0, 0, c.rotation});
        EXPECT_EQ(t.invScaleX, c.invX) << c.sx;
        EXPECT_EQ(t.invScaleY, c.invY) << c.sy;
        EXPECT_NEAR(t.sinRot, c.sin, 1e-7) << c.rotation;
        EXPECT_NEAR(t.cosRot, c.cos, 1e-7) << c.rotation;
        EXPECT_NEAR(t.sinNegRot, -c.sin, 1e-7) << c.rotation;
        EXPECT_NEAR(t.cosNegRot, c.cos, 1e-7) << c.rotation;
    }
    // A NaN scale must stay visible in the reciprocal and not fall under the zero rule.
    EXPECT_TRUE(std::isnan(make({0, 0, NAN, 1, 0, 0, 0}).invScaleX));
}

TEST(Transform2D, ApplyMatchesTheReference) {
    for (const Params& p : kTransforms) {
        const Transform2D t = make(p);
        // With skip set, scale and translation still apply; only the turn about the pivot is left
        // out.
        for (bool skip : {false, true}) {
            for (const auto& pt : kPoints) {
                float x = pt[0], y = pt[1];
                double rx = pt[0], ry = pt[1];
                t.apply(x, y, skip);
                reference(p, skip, rx, ry);
                // Float error grows with the largest intermediate value, so the bound does too.
                // For the last transform and (4000, -3000) the result is about (43759, 5012),
                // which allows about 0.057.
                const double tolerance = 1e-6 * (1 + std::fabs(rx) + std::fabs(ry) + std::fabs(p.px) +
                                                 std::fabs(p.py) + std::fabs(p.tx) + std::fabs(p.ty));
                EXPECT_NEAR(x, rx, tolerance) << "rotation " << p.rotation << " skip " << skip;
                EXPECT_NEAR(y, ry, tolerance) << "rotation " << p.rotation << " skip " << skip;
            }
        }
    }
}

TEST(Transform2D, InverseUndoesApply) {
    for (const Params& p : kTransforms) {
        const Transform2D t = make(p);
        for (bool skip : {false, true}) {
            for (const auto& pt : kPoints) {
                float x = pt[0], y = pt[1];
                t.apply(x, y, skip);
                // The transformed position is kept for the tolerance, since applyInverse
                // overwrites x and y.
                const float vx = x, vy = y;
                t.applyInverse(x, y, skip);
                // Dividing by a scale below 1 magnifies the error, by 4 for 0.25. Looking at sx
                // alone is enough because no row has an sy of smaller magnitude below 1.
                const double scale = std::fabs(p.sx) < 1 ? 1 / std::fabs(p.sx) : 1;
                const double tolerance = 2e-6 * scale *
                                         (1 + std::fabs(vx) + std::fabs(vy) + std::fabs(p.px) + std::fabs(p.py) +
                                          std::fabs(p.tx) + std::fabs(p.ty));
                EXPECT_NEAR(x, pt[0], tolerance) << "rotation " << p.rotation << " skip " << skip;
                EXPECT_NEAR(y, pt[1], tolerance) << "rotation " << p.rotation << " skip " << skip;
            }
        }
    }
}

// Scale 0 puts every x at -5 before the rotation, so the original is lost. The reciprocal 0 then
// makes the inverse exactly 0, whatever rounding the rotation left, while y still makes the round
// trip.
TEST(Transform2D, ZeroScaleInvertsToZeroOnItsAxis) {
    const Transform2D t = make({5, -3, 0, 2, 40, 40, 30});
    for (bool skip : {false, true}) {
        for (const auto& pt : kPoints) {
            float x = pt[0], y = pt[1];
            t.apply(x, y, skip);
            t.applyInverse(x, y, skip);
            EXPECT_EQ(x, 0) << pt[0];
            EXPECT_NEAR(y, pt[1], 1e-5 * (1 + std::fabs(pt[1]))) << pt[1];
        }
    }
    const Transform2D flat = make({5, -3, 0, 0, 0, 0, 0});
    float x = 1e6f, y = -1e6f;
    flat.applyInverse(x, y, false);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Transform2D, NearUnitScalesAreNotMultiplied) {
    struct Case {
        float sx, sy;
        bool multiplied;
    };
    // Multiplication is left out only when both scales are close to 1: in the last case the 2 on y
    // makes x multiplied as well.
    const Case cases[] = {
        {1.0000005f, 1, false}, {0.9999995f, 1.0000005f, false}, {1.000002f, 1, true},
        {1, 0.999998f, true},   {1.0000005f, 2, true},
    };
    for (const Case& c : cases) {
        const Transform2D t = make({0, 0, c.sx, c.sy, 0, 0, 0});
        // Floats near 1e6 are 0.0625 apart, so even 1.0000005 would visibly move the value, to
        // 1000000.5.
        float x = 1e6f, y = 1e6f;
        t.apply(x, y, false);
        EXPECT_EQ(x, c.multiplied ? c.sx * 1e6f : 1e6f) << c.sx << " " << c.sy;
        EXPECT_EQ(y, c.multiplied ? c.sy * 1e6f : 1e6f) << c.sx << " " << c.sy;
        // The inverse uses the reciprocals, which pass the same test.
        t.applyInverse(x, y, false);
        // The bound admits one float step of 0.0625 but not two.
        EXPECT_NEAR(x, 1e6f, 0.07f) << c.sx;
        EXPECT_NEAR(y, 1e6f, 0.07f) << c.sy;
    }
}

// NaN compares false with everything, so a test for a rotation large enough to matter would drop
// it; the NaN has to reach the result unless the caller skips rotation.
TEST(Transform2D, NaNRotationIsNotTakenForNoRotation) {
    const Transform2D t = make({0, 0, 1, 1, 0, 0, NAN});
    float x = 3, y = 4;
    t.apply(x, y, false);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
    // The first call left NaN in both variables, so they are set again.
    x = 3, y = 4;
    t.apply(x, y, true);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

}  // namespace
