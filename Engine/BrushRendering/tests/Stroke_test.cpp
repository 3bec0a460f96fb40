// Strokes: the interpolator's spacing, ramps, jitters and rotation; the stroke renderer's blend-mode
// choice, tiles, pixels and stroke timer; the symmetry copies and their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/Random.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeRenderer.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "BrushRendering/SymmetryStrokeRenderer.h"
#include "PaintSource/ImagePaintObj.h"
#include "StrokeFixture.h"

namespace {

using npc::DrawStampParams;
using npc::StampRenderer;
using npc::StrokeInterpolator;
using npc::StrokeRenderer;
using npc::SymmetryStrokeInterpolator;
using npc::SymmetryStrokeRenderer;

// The values fill DrawStampParams by position: x, y and radius come first, the angle is sixth and
// scaleX seventh. A change in the order of those fields would still compile here and silently
// shift what the tests feed in.
DrawStampParams point(float x, float y, float radius = 5.0f, float angle = 0.0f) {
    return DrawStampParams{x, y, radius, 1.0f, 1.0f, angle, 1.0f, 1.0f, 1.0f};
}

// Setting interpolate to 0 gives the unsmoothed path, so dab positions can be worked out by hand.
// A default StrokeSettings gets the smoothed path instead, whose kind() is 1.
StrokeSettings straight() {
    StrokeSettings s;
    s.interpolate = 0;
    return s;
}

TEST(StrokeInterpolator, SpacingBySize) {
    StrokeSettings s = straight();
    StrokeInterpolator in;
    in.begin(&s);
    // From size 20 up the spacing is 0.3 × size (511 gives 153.3). Below that the small sizes have
    // their own values: 12 gives 4.41 rather than 3.6, and 0.5 shares the 0.394 of size 1.
    const std::pair<float, float> table[] = {{0.5f, 0.394f}, {1.0f, 0.394f}, {2.0f, 0.727f}, {4.0f, 1.360f},
                                             {10.0f, 3.695f}, {12.0f, 4.410f}, {20.0f, 6.0f}, {100.0f, 30.0f},
                                             {511.0f, 153.3f}};
    for (auto [size, spacing] : table) {
        in.updateSpacing(size);
        EXPECT_NEAR(in.spacing(), spacing, 0.001f) << size;
    }
    // The scale multiplies the size's own spacing, 2 × 3.695 = 7.39, and stays set until the next
    // call. At 0.01 the product for size 1 would be 0.00394, so the result stops at the lower
    // bound of 0.125. That bound is compared exactly, since no rounding is involved.
    in.setSpacingScale(2.0f);
    in.updateSpacing(10.0f);
    EXPECT_NEAR(in.spacing(), 7.39f, 0.001f);
    in.setSpacingScale(0.01f);
    in.updateSpacing(1.0f);
    EXPECT_EQ(in.spacing(), 0.125f);
}

TEST(StrokeInterpolator, DabsFollowThePathWhateverItsSplit) {
    StrokeSettings s = straight();
    StrokeInterpolator in;
    DrawStampParams d;
    // Asking for a dab before begin must answer false rather than fail, as there is no path yet.
    EXPECT_FALSE(in.nextDab(d));
    in.begin(&s);
    DrawStampParams first = point(0.0f, 0.0f, 10.0f);
    in.addPoint(first);
    EXPECT_FALSE(in.nextDab(d));  // one point makes no path

    // begin drops the path of the stroke before, so one interpolator can serve several strokes in
    // turn. Without that, the lone point added above would become part of this stroke.
    in.begin(&s);
    const std::vector<DrawStampParams> whole = dabsOf(in, {point(0, 0, 10), point(100, 0, 10)});
    in.begin(&s);
    // The extra point must not restart the spacing. Dab 10 falls at 36.95, just short of the split
    // at 37, and the remaining 0.05 counts towards the next dab, which lands at 40.645 and not at
    // 37 + 3.695.
    const std::vector<DrawStampParams> split = dabsOf(in, {point(0, 0, 10), point(37, 0, 10), point(100, 0, 10)});
    ASSERT_EQ(whole.size(), 28u);  // at 0 and every 3.695 pixels
    EXPECT_EQ(whole[0].x, 0.0f);
    EXPECT_NEAR(whole[1].x, 3.695f, 1e-3f);
    ASSERT_EQ(whole.size(), split.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_NEAR(whole[i].x, split[i].x, 1e-3f) << i;
    }

    // The smoothed path needs a second point too, then starts a little later.
    StrokeSettings smooth;
    in.begin(&smooth);
    EXPECT_EQ(in.path()->kind(), 1);
    EXPECT_TRUE(dabsOf(in, {point(0, 0, 10)}).empty());
}

// Guide-curve strokes take the walker the curve kernel installs, and the smoothed path without one.
TEST(StrokeInterpolator, GuideCurveWalkerComesThroughItsFactory) {
    StrokeSettings s;
    s.interpolate = 2;
    StrokeInterpolator in;
    in.begin(&s);
    EXPECT_EQ(in.path()->kind(), 1);  // no curve
    s.sharedObject = om::RefPtr<Resource>(new Resource());
    in.begin(&s);
    EXPECT_EQ(in.path()->kind(), 1);  // no walker installed
    // The lambda below captures nothing, so it can reach this variable only because it is static.
    static Resource* seen = nullptr;
    StrokeInterpolator::setGuideCurveWalkerFactory([](Resource* curve) -> Interpolate2D* {
        seen = curve;
        return new FltInterpolate2D(true);
    });
    in.begin(&s);
    // The factory is static state shared by all interpolators, so it is cleared before the checks
    // and cannot leak into later tests. The path made by begin is already in place and keeps its
    // kind afterwards.
    StrokeInterpolator::setGuideCurveWalkerFactory(nullptr);
    EXPECT_EQ(seen, s.sharedObject.get());
    EXPECT_EQ(in.path()->kind(), 0);
}

TEST(StrokeInterpolator, RampsAnglesAndRotation) {
    StrokeSettings s = straight();
    StrokeInterpolator in;
    in.begin(&s);
    // The angle has to take the short way from 350 to 10, through 0. A plain linear ramp would
    // pass through 180 and fail the first check in the loop. The radius ramps from 4 to 12 on the
    // same path and may not leave that range.
    std::vector<DrawStampParams> dabs = dabsOf(in, {point(0, 0, 4, 350), point(40, 0, 12, 10)});
    ASSERT_GT(dabs.size(), 5u);
    for (const DrawStampParams& d : dabs) {
        EXPECT_TRUE(d.angle >= 350.0f || d.angle <= 10.0f) << d.angle;
        EXPECT_GE(d.radius, 4.0f);
        EXPECT_LE(d.radius, 12.0f);
    }
    EXPECT_GT(dabs.back().radius, dabs.front().radius);

    s.rotateToStroke = true;
    // The angle follows the stroke's direction less 90 degrees: along +x the direction is 0, which
    // wraps to 270, and along +y it is 90, which gives 0. Both points carry angle 0, so the 270
    // can come only from the direction.
    const struct {
        DrawStampParams a, b;
        float angle;
    } turns[] = {{point(0, 0), point(50, 0), 270.0f}, {point(0, 0), point(0, 50), 0.0f}};
    for (const auto& t : turns) {
        in.begin(&s);
        dabs = dabsOf(in, {t.a, t.b});
        ASSERT_GT(dabs.size(), 2u);
        EXPECT_NEAR(dabs[2].angle, t.angle, 1e-3f);
    }

    // A zero horizontal scale still walks: it counts as 1/32 in the spacing.
    s.rotateToStroke = false;
    in.begin(&s);
    DrawStampParams a = point(0, 0);
    DrawStampParams b = point(20, 0);
    // Both ends get the zero scale, so no dab on the ramp between them has a usable width. The
    // walk must neither stall without dabs nor yield infinite or NaN positions.
    a.scaleX = b.scaleX = 0.0f;
    dabs = dabsOf(in, {a, b});
    EXPECT_FALSE(dabs.empty());
    for (const DrawStampParams& d : dabs) {
        EXPECT_TRUE(std::isfinite(d.x));
    }
}

TEST(StrokeInterpolator, JittersReproduceFromASeedAndStayInBounds) {
    StrokeSettings s = straight();
    s.radiusJitter = 20.0f;
    s.flowJitter = 20.0f;
    s.strokeOpacityJitter = 10.0f;
    s.rotationJitter = 30.0f;
    s.spacingNoise = 0.5f;
    // The seed is set before the interpolator exists, so whatever it draws from the generator, in
    // begin or later, comes from the same sequence on each run.
    auto run = [&](uint32_t seed) {
        omSrand(seed);
        StrokeInterpolator in;
        in.begin(&s);
        return dabsOf(in, {point(0, 0, 8), point(200, 0, 8)});
    };
    const std::vector<DrawStampParams> a = run(7);
    const std::vector<DrawStampParams> b = run(7);
    const std::vector<DrawStampParams> c = run(8);
    // Vector equality compares the number of dabs as well as their fields, so a spacing noise that
    // did not reproduce would show here too. The different seed proves that the jitters really
    // draw on the generator; without it, jitters that did nothing would pass.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const DrawStampParams& d : a) {
        // The bounds hold after jitter: the radius stays above zero and at most at twice the 8 of
        // the points, the flow stays within 0 to 1, and the angle is wrapped into the half-open
        // range from 0 to 360.
        EXPECT_GE(d.radius, 0.0625f);
        EXPECT_LE(d.radius, 16.0f);
        EXPECT_GE(d.flow, 0.0f);
        EXPECT_LE(d.flow, 1.0f);
        EXPECT_GE(d.angle, 0.0f);
        EXPECT_LT(d.angle, 360.0f);
    }
}

// ---- The stroke renderer ----

class Strokes : public testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each starts with a clear image and an
    // empty tile list.
    void SetUp() override {
        target = pagedImage();
        stamps = std::make_shared<StampRenderer>(target, nullptr);
    }
    // Each renderer made here draws through the one shared stamp renderer. That is why tests can
    // read the effect of beginStroke from `stamps`, and why a stroke should be flushed before the
    // next renderer starts one.
    std::shared_ptr<StrokeRenderer> renderer(const StrokeSettings& s, const PaintParams& p) {
        auto r = std::make_shared<StrokeRenderer>(stamps);
        r->setSettings(s, &p);
        return r;
    }
    om::RefPtr<ilImage> target;
    std::shared_ptr<StampRenderer> stamps;
    std::vector<ilTile> tiles;
};

// The check of the main road: a hard red stroke of radius 12 from (20, 50) to (400, 50) in three points.
TEST_F(Strokes, HardRedStrokeIntoAPagedImage) {
    // The strokes in these tests keep one order: settings, beginStroke, tile callback, points,
    // flush. Pixels are read after flush, when the stroke is complete.
    auto r = renderer(straight(), brush(1.0f));
    r->beginStroke(true);
    r->setTileCallback([this](const ilTile& t) { tiles.push_back(t); });
    for (float x : {20.0f, 210.0f, 400.0f}) {
        r->addPoint(point(x, 50.0f, 12.0f));
    }
    r->flush();
    EXPECT_EQ(r->blendMode(), 0);
    ASSERT_EQ(tiles.size(), 87u);  // 380 / 4.41 + 1
    // Tile positions are whole pixels, so a single gap between neighbours is 4 or 5. Averaging
    // over all 86 gaps brings the rounding error down to about 1/86 = 0.012, inside the tolerance
    // of 0.02.
    const float step = static_cast<float>(tiles.back().x - tiles.front().x) / static_cast<float>(tiles.size() - 1);
    EXPECT_NEAR(step, 4.41f, 0.02f);
    for (const ilTile& t : tiles) {
        // A dab of radius 12 covers 2 × 12 + 3 = 27 pixels a side, wherever its centre falls
        // within a pixel.
        EXPECT_EQ(t.nx, 27);
        EXPECT_EQ(t.ny, 27);
    }

    const Pixels px = readPixels(target.get(), {0, 20, 0, 430, 60, 1});
    // Rows 49 and 50 lie on either side of the centre line y = 50. They must be fully opaque red
    // with no gaps between dabs; in these values alpha is the top byte and red the lowest.
    for (int x = 20; x < 400; ++x) {
        ASSERT_EQ(px.at(x, 49), 0xFF0000FFu) << x;
        ASSERT_EQ(px.at(x, 50), 0xFF0000FFu) << x;
    }
    for (int y = px.box.y; y < px.box.y + px.box.ny; ++y) {
        for (int x = px.box.x; x < px.box.x + px.box.nx; ++x) {
            // Clamping x gives the nearest point of the segment, so the distance describes a band
            // with round ends. Pixel (429, 50) measures from x = 400 and is 29.5 away, so it must
            // be clear. The limit of 14 leaves two pixels beyond the radius for the soft rim.
            const float cx = std::clamp(x + 0.5f, 20.0f, 400.0f);
            if (std::hypot(x + 0.5f - cx, y + 0.5f - 50.0f) > 14.0f) {
                ASSERT_EQ(px.at(x, y), 0u) << x << "," << y;
            }
        }
    }
}

// A stroke to a far point and back: only its walk near the canvas costs dabs, with or without smoothing,
// and what lies on the canvas is painted on the way out and again on the way back.
TEST_F(Strokes, AFarPointIsWalkedOnlyNearTheCanvas) {
    for (const StrokeSettings& settings : {straight(), StrokeSettings()}) {
        // Both passes paint the same places, so the second needs its own clear image and an empty
        // tile list. Otherwise paint left by the first could satisfy the checks.
        target = pagedImage();
        stamps = std::make_shared<StampRenderer>(target, nullptr);
        tiles.clear();
        auto r = renderer(settings, brush(1.0f, {1.0f, 0.0f, 0.0f, 1.0f}, 4.0f));
        // The limit is the canvas itself and is given before the stroke begins.
        r->setWalkLimit(ilTile{0, 0, 0, 160, 120, 1});
        r->beginStroke(true);
        r->setTileCallback([this](const ilTile& t) { tiles.push_back(t); });
        r->addPoint(point(80.0f, 60.0f, 4.0f));
        r->addPoint(point(-1e5f, 1e5f + 20.0f, 4.0f));
        r->addPoint(point(-1e5f, -1e5f, 4.0f));  // wholly outside
        r->addPoint(point(150.0f, 10.0f, 4.0f));
        r->flush();
        // Unclipped, some 100,000 dabs; the margin holds it to a few hundred.
        EXPECT_GT(tiles.size(), 20u);
        EXPECT_LT(tiles.size(), 2000u);
        const Pixels px = readPixels(target.get(), {0, 0, 0, 160, 120, 1});
        // The way out runs almost along x + y = 140, so (60, 80) and (20, 119) lie on it, well
        // within the radius of 4. The later check at (100, 100) is far from both ways and catches
        // paint from a wrongly clipped segment.
        EXPECT_EQ(px.at(60, 80), 0xFF0000FFu) << "on the way out";
        EXPECT_EQ(px.at(20, 120 - 1), 0xFF0000FFu) << "leaving the canvas";
        // The way back comes from far above left to (150, 10), nearly along y = x - 140.
        EXPECT_EQ(px.at(146, 6), 0xFF0000FFu) << "on the way back";
        EXPECT_EQ(px.at(100, 100), 0u);
    }
}

// The smoothed path trails the pen: a long last segment (one recorded jump before the pen-up) is still
// painted up to its end point, and no further.
TEST_F(Strokes, TheSmoothedStrokeEndsAtItsLastPoint) {
    auto r = renderer(StrokeSettings(), brush(1.0f, {1.0f, 0.0f, 0.0f, 1.0f}, 6.0f));
    r->beginStroke(true);
    for (int i = 0; i <= 30; ++i) {
        r->addPoint(point(20.0f + 10.0f * float(i), 50.0f, 6.0f));
    }
    // The pen moved in steps of 10 until here; this single jump is 100 pixels straight down. The
    // smoothed path still lags when it arrives, so the rest of the column has to be painted by the
    // time flush returns.
    r->addPoint(point(320.0f, 150.0f, 6.0f));
    r->flush();
    const Pixels px = readPixels(target.get(), {0, 0, 0, 400, 200, 1});
    for (int y = 60; y <= 148; y += 4) {
        EXPECT_EQ(px.at(320, y), 0xFF0000FFu) << "along the last segment at y " << y;
    }
    // The end at y = 150 plus the radius of 6 reaches 156, and two more rows are left for the rim.
    // Paint from 158 on would mean the stroke ran past its last point.
    for (int y = 158; y < 200; ++y) {
        ASSERT_EQ(px.at(320, y), 0u) << "beyond the end at y " << y;
    }
}

TEST_F(Strokes, BlendModeFromTheStampBlendType) {
    om::RefPtr<ImagePaintObj> secondary(new ImagePaintObj(nullptr, true));
    // `mode` and `alpha` are the expected results. Type 5 depends on more than its number: 0 at
    // full minimum opacity, 32 below it, 30 with a secondary source. Marker mode turns type 0 into
    // the 25 of type 1. The stamp colour's alpha becomes 1, as 0.4 does for types 2 to 4, except
    // for type 6, which keeps its 0.4.
    const struct {
        int type;
        bool marker;
        float minimumOpacity;
        bool withSecondary;
        PaintColor colour;
        int mode;
        float alpha;
    } cases[] = {
        {0, false, 1.0f, false, {1, 0, 0, 1}, 0, 1.0f},
        {5, false, 1.0f, false, {1, 0, 0, 1}, 0, 1.0f},
        {5, false, 0.5f, false, {1, 0, 0, 1}, 32, 1.0f},
        {5, false, 0.5f, true, {1, 0, 0, 0.5f}, 30, 1.0f},
        {0, true, 1.0f, false, {1, 0, 0, 1}, 25, 1.0f},
        {1, false, 1.0f, false, {1, 0, 0, 1}, 25, 1.0f},
        {2, false, 1.0f, false, {1, 0, 0, 0.4f}, 27, 1.0f},
        {3, false, 1.0f, false, {1, 0, 0, 0.4f}, 27, 1.0f},
        {4, false, 1.0f, false, {1, 0, 0, 0.4f}, 26, 1.0f},
        {6, false, 1.0f, false, {1, 0, 0, 0.4f}, 29, 0.4f},
        {7, false, 1.0f, false, {1, 0, 0, 1}, 24, 1.0f},
        {8, false, 1.0f, false, {1, 0, 0, 1}, 32, 1.0f},
        {9, false, 1.0f, false, {1, 0, 0, 1}, 28, 1.0f},
        {0, false, 1.0f, false, {0, 0, 0, 0}, 32, 1.0f},  // transparent black draws white
    };
    for (const auto& c : cases) {
        StrokeSettings s = straight();
        s.stampBlendType = c.type;
        s.markerMode = c.marker;
        s.minimumStrokeOpacity = c.minimumOpacity;
        PaintParams p = brush(1.0f, c.colour);
        if (c.withSecondary) {
            p.setSecondaryPaintSource(secondary.get());
        }
        auto r = renderer(s, p);
        r->beginStroke(true);
        EXPECT_EQ(r->blendMode(), c.mode) << "type " << c.type;
        EXPECT_EQ(stamps->getPaintParams().color.alpha, c.alpha) << "type " << c.type;
        // The stroke is closed before the next case, since all cases share one stamp renderer.
        r->flush();
    }
    // These two checks read what the last row of the table left in the stamp renderer, so the
    // transparent black case must stay last. A row added after it would change what they see.
    EXPECT_TRUE(stamps->getPaintParams().auxFlag);
    EXPECT_EQ(stamps->getPaintParams().color.toRGBA8(), 0xFFFFFFFFu);
}

TEST_F(Strokes, MarkerSpacingAndPickupSizes) {
    StrokeSettings s = straight();
    s.markerMode = true;
    s.spacing = 2.0f;
    // The pair 40 and 40.5 pins a step: at 40 the full spacing of 2.0 still applies, and just
    // above it the bias drops to 1.6. The value is ready after the settings alone, without a
    // stroke.
    const std::pair<float, float> radii[] = {{4.0f, 0.6f}, {14.0f, 1.1f}, {40.0f, 2.0f}, {40.5f, 1.6f}};
    for (auto [radius, bias] : radii) {
        auto r = renderer(s, brush(1.0f, {1, 0, 0, 1}, radius));
        EXPECT_FLOAT_EQ(r->effectiveSpacingBias(), bias) << radius;
    }

    // Smudge takes a copy of the canvas (side 2 × 10 + 2), acrylic and glow a colour fill of the larger
    // side (2 × trunc(14.14) + 2).
    const std::pair<int, int> pickups[] = {{2, 22}, {3, 30}, {9, 30}};
    for (auto [type, side] : pickups) {
        // Starting again from plain settings drops the marker mode and the spacing of 2 used
        // above.
        s = straight();
        s.stampBlendType = type;
        auto r = renderer(s, brush(1.0f, {1, 0, 0, 1}, 10.0f));
        r->beginStroke(true);
        // One point is enough to fetch the source image, even though no dab can be drawn before a
        // second point. The sides come from radius 10: 2 × 10 + 2 = 22, and with 10 × √2 cut to
        // 14, 2 × 14 + 2 = 30.
        r->addPoint(point(50, 50, 10));
        ASSERT_NE(stamps->getSourceImage(), nullptr) << type;
        EXPECT_EQ(stamps->getSourceImage()->size.x, side) << type;
        // Types 2 and 3 bring a mask with their source image; type 9 must have none.
        EXPECT_EQ(stamps->getSourceMask() != nullptr, type != 9) << type;
        r->flush();
    }
}

TEST_F(Strokes, StrokeTimerDepositsWhileThePenRests) {
    // Declared before the renderer, so it is destroyed after it and the timer hooks remain in
    // place for the renderer's whole life.
    FakeTimers timers;
    StrokeSettings s = straight();
    s.useStrokeTimer = true;
    auto r = renderer(s, brush(1.0f, {1, 0, 0, 1}, 500.0f));
    r->beginStroke(true);
    r->setTileCallback([this](const ilTile& t) { tiles.push_back(t); });
    r->addPoint(point(100, 100, 500));
    EXPECT_EQ(r->timerId(), -1);  // one point draws nothing
    // The spacing at radius 500 is 150, so moving one pixel completes a path but yields just the
    // dab at its start. Tiles that appear after this one come from the timer alone.
    r->addPoint(point(101, 100, 500));
    ASSERT_EQ(tiles.size(), 1u);
    ASSERT_NE(r->timerId(), -1);
    timers.advance(49);
    EXPECT_EQ(tiles.size(), 1u);
    timers.advance(1);  // 40 ms delay, then the first 10 ms tick
    EXPECT_EQ(tiles.size(), 2u);
    // Three more ticks at 60, 70 and 80 ms make four ticks and, with the first dab, five tiles.
    // The list of periods shows two starts in all, so the 10 ms timer repeats and is not started
    // anew at each tick.
    timers.advance(30);
    EXPECT_EQ(tiles.size(), 5u);
    EXPECT_EQ(timers.periods, (std::vector<int32_t>{40, 10}));
    EXPECT_EQ(r->tickCount(), 4);
    // Growing 0.005 a tick, a resting dab stays within the largest radius however long it rests.
    for (int i = 0; i < 200; ++i) {
        timers.advance(10);
    }
    // After 204 ticks the tile may be at most 1025 = 2 × 511 + 3 wide, with the same margin of 3
    // as a tile of radius 12.
    EXPECT_LE(tiles.back().nx, 1025);
    r->flush();
    EXPECT_TRUE(timers.timers.empty());
    const std::size_t drawn = tiles.size();
    // flush must stop the timer; a callback that came later would go on painting a finished
    // stroke.
    timers.advance(100);
    EXPECT_EQ(tiles.size(), drawn);
}

// ---- Symmetry ----

TEST(SymmetryStrokeInterpolator, CopiesOfADab) {
    struct Case {
        int kind;
        uint32_t copies;
        float cx, cy, ax, ay;
        DrawStampParams base;
        std::vector<DrawStampParams> expected;  // x, y, angle, scaleX matter
    };
    auto at = [](float x, float y, float angle, float scaleX = 1.0f) {
        return DrawStampParams{x, y, 5, 1, 1, angle, scaleX, 1, 1};
    };
    // A mirrored copy turns angle t into 180 − t and negates scaleX: 30 becomes 150. With four
    // copies the order is base, mirror, half turn, other mirror. Radial copies turn position and
    // angle alike, so (10, 0) moves by 120 degrees to (−5, 8.66). The second case asks for 5
    // copies and gets 4, which the size check below confirms.
    const Case cases[] = {
        {0, 2, 100, 100, 1, 0, at(120, 90, 30), {at(120, 90, 30), at(120, 110, 150, -1)}},
        {0, 5, 0, 0, 1, 0, at(10, 5, 0), {at(10, 5, 0), at(10, -5, 180, -1), at(-10, -5, 180), at(-10, 5, 0, -1)}},
        {1, 3, 0, 0, 1, 0, at(10, 0, 0), {at(10, 0, 0), at(-5, 8.660254f, 120), at(-5, -8.660254f, 240)}},
    };
    for (const Case& c : cases) {
        const npc::SymmetryCopies copies(c.kind, c.copies, c.cx, c.cy, c.ax, c.ay);
        ASSERT_EQ(copies.copies, c.expected.size());
        // Counting starts at 1 because copy 0 is the base dab itself; its entry in `expected` just
        // keeps the indices aligned.
        for (uint32_t k = 1; k < copies.copies; ++k) {
            const DrawStampParams d = copies.copy(c.base, k);
            const DrawStampParams& e = c.expected[k];
            EXPECT_NEAR(d.x, e.x, 1e-4f) << "kind " << c.kind << " copy " << k;
            EXPECT_NEAR(d.y, e.y, 1e-4f) << "kind " << c.kind << " copy " << k;
            // The angle is wrapped before the comparison, so copy may return one outside 0 to 360.
            EXPECT_NEAR(npc::wrapDegrees(d.angle), e.angle, 1e-3f) << "kind " << c.kind << " copy " << k;
            EXPECT_EQ(d.scaleX, e.scaleX) << "kind " << c.kind << " copy " << k;
        }
    }
    // Mirror copies come in pairs, so 5 goes down to 4. Radial symmetry takes odd counts but at
    // least 2, so 1 goes up to 2.
    EXPECT_EQ(npc::SymmetryCopies::normalisedCopies(0, 5), 4u);
    EXPECT_EQ(npc::SymmetryCopies::normalisedCopies(1, 1), 2u);
    EXPECT_EQ(npc::SymmetryCopies::normalisedCopies(1, 5), 5u);

    // The interpolator yields each base dab, then its copies.
    StrokeSettings s = straight();
    SymmetryStrokeInterpolator in(0, 4, 0, 0, 1, 0, 0);
    in.begin(&s);
    const std::vector<DrawStampParams> dabs = dabsOf(in, {point(10, 5), point(30, 5)});
    // Dabs come in groups of four with the base dab first. Anything that reads the list can rely
    // on index 4 × i being a base dab.
    ASSERT_EQ(dabs.size() % 4, 0u);
    EXPECT_EQ(dabs[0].x, 10.0f);
    EXPECT_NEAR(dabs[1].y, -5.0f, 1e-4f);
    EXPECT_NEAR(dabs[2].x, -10.0f, 1e-4f);
    EXPECT_NEAR(dabs[3].y, 5.0f, 1e-4f);

    // The sector lock keeps the base dabs of the first point's quarter.
    SymmetryStrokeInterpolator locked(1, 4, 0, 0, 1, 0, 1);
    locked.begin(&s);
    // The first point lies about 6 degrees from the axis, in the quarter from 0 to 90 degrees. The
    // path then crosses x = 0 towards (−10, 30) and returns to 45 degrees; base dabs from the part
    // beyond must be dropped together with their copies.
    const std::vector<DrawStampParams> kept = dabsOf(locked, {point(10, 1), point(-10, 30), point(30, 30)});
    ASSERT_FALSE(kept.empty());
    // The step of 4 visits base dabs only, as their copies lie in the other quarters by design.
    // The upper bound is a quarter turn in radians.
    for (std::size_t i = 0; i < kept.size(); i += 4) {
        const float a = std::atan2(kept[i].y, kept[i].x);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 1.5707964f);
    }
}

// The closing dabs that carry a smoothed stroke to its last point come with their copies, so every copy
// ends where the stroke does; the plain interpolator's closing dabs are the base dabs among them.
TEST(SymmetryStrokeInterpolator, ClosingDabsComeWithTheirCopies) {
    StrokeSettings smooth;
    StrokeInterpolator plain;
    SymmetryStrokeInterpolator mirrored(0, 2, 0, 0, 1, 0, 0);
    plain.begin(&smooth);
    mirrored.begin(&smooth);
    const std::vector<DrawStampParams> points = {point(10, 5, 2), point(30, 8, 2), point(60, 20, 2)};
    // The results are not needed, but the calls are: they feed the points and take out the regular
    // dabs, so that what remains afterwards is the closing dabs alone.
    dabsOf(plain, points);
    dabsOf(mirrored, points);
    std::vector<DrawStampParams> closing, copies;
    DrawStampParams d;
    while (plain.nextClosingDab(d)) {
        closing.push_back(d);
    }
    while (mirrored.nextClosingDab(d)) {
        copies.push_back(d);
    }
    ASSERT_FALSE(closing.empty());
    // Two copies double the count. Even indices hold the base dabs and odd ones their mirror
    // images about the x axis, with y and scaleX negated.
    ASSERT_EQ(copies.size(), 2 * closing.size());
    for (size_t i = 0; i < closing.size(); ++i) {
        EXPECT_FLOAT_EQ(copies[2 * i].x, closing[i].x) << i;
        EXPECT_FLOAT_EQ(copies[2 * i].y, closing[i].y) << i;
        EXPECT_NEAR(copies[2 * i + 1].x, closing[i].x, 1e-4f) << i;
        EXPECT_NEAR(copies[2 * i + 1].y, -closing[i].y, 1e-4f) << i;
        EXPECT_EQ(copies[2 * i + 1].scaleX, -closing[i].scaleX) << i;
    }
}

// Adds whole strokes through the symmetry renderer to the fixture, which paint into the same
// target and record into the same tile list as plain ones.
class SymmetryStrokes : public Strokes {
protected:
    // A stroke through the symmetry renderer over a template sharing the stamp renderer.
    void draw(int kind, uint32_t copies, float cx, float cy, const std::vector<DrawStampParams>& points,
              const StrokeSettings& s = straight()) {
        auto main = renderer(s, brush(1.0f));
        SymmetryStrokeRenderer sym(main);
        sym.setSymmetry(kind, copies, cx, cy, 1.0f, 0.0f, 0);
        // The copies must draw through the fixture's stamp renderer, or the tests would not find
        // their paint in `target`.
        sym.setStampRenderer(stamps);
        PaintParams p = brush(1.0f);
        sym.setSettings(s, &p);
        sym.beginStroke(true);
        sym.setTileCallback([this](const ilTile& t) { tiles.push_back(t); });
        for (const DrawStampParams& q : points) {
            sym.addPoint(q);
        }
        // The stroke ends here, while both renderers, which are local to this method, still exist.
        sym.flush();
    }
};

// X symmetry about y = 100: row j and row 199 − j hold the same pixels.
TEST_F(SymmetryStrokes, XSymmetryIsAMirrorImageToThePixel) {
    draw(0, 2, 128.0f, 100.0f, {point(40, 70, 9), point(120, 70, 9), point(220, 70, 9)});
    EXPECT_EQ(tiles.size() % 2, 0u);
    const Pixels px = readPixels(target.get(), {0, 0, 0, 256, 200, 1});
    // Two blank halves would match as well, so painted pixels are counted. The stroke is 180 long
    // and 18 wide, well over the 1000 asked for.
    uint64_t painted = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(px.at(x, y), px.at(x, 199 - y)) << x << "," << y;
            painted += px.at(x, y) != 0;
        }
    }
    EXPECT_GT(painted, 1000u);
}

// Radial symmetry of 8 about (128, 128): every eighth of the plane holds the same paint, within what
// resampling the rotated dabs on the pixel grid changes.
TEST_F(SymmetryStrokes, RadialEightIsEightfold) {
    // From 40 to 110 pixels out at 20 to 25 degrees: every copy stays inside its own eighth.
    draw(1, 8, 128.0f, 128.0f, {point(165.6f, 141.7f, 5), point(200.0f, 160.0f, 6), point(227.7f, 174.5f, 6)});
    const Pixels px = readPixels(target.get(), {0, 0, 0, 256, 256, 1});
    // Each eighth sums its alpha and its alpha times the distance from the centre. The first shows
    // how much paint a copy holds; the quotient gives its mean distance and catches a copy with
    // the right amount in the wrong place.
    double alpha[8] = {};
    double radius[8] = {};
    const npc::SymmetryCopies sectors(1, 8, 128.0f, 128.0f, 1.0f, 0.0f);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double a = px.at(x, y) >> 24;
            const int s = sectors.sectorOf(x + 0.5f, y + 0.5f);
            alpha[s] += a;
            radius[s] += a * std::hypot(x + 0.5 - 128.0, y + 0.5 - 128.0);
        }
    }
    // Sector 0 is the divisor for all the ratios below, so the test stops here if it holds no
    // paint.
    ASSERT_GT(alpha[0], 10000.0);
    for (int s = 0; s < 8; ++s) {
        EXPECT_NEAR(alpha[s] / alpha[0], 1.0, 0.02) << "sector " << s;
        EXPECT_NEAR(radius[s] / alpha[s], radius[0] / alpha[0], 0.1) << "sector " << s;
    }
    // A quarter turn maps the pixel grid onto itself: (x, y) -> (255 - y, x).
    int differing = 0;
    // A quarter turn is two steps of the eight, so each copy falls on another one without
    // resampling. Rounding at the rims may still change some pixels, so a difference counts only
    // above 64 alpha levels, and fewer than 200 may differ.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int a = static_cast<int>(px.at(x, y) >> 24);
            const int b = static_cast<int>(px.at(255 - y, x) >> 24);
            differing += std::abs(a - b) > 64;
        }
    }
    EXPECT_LT(differing, 200);
}

TEST_F(SymmetryStrokes, RestingDabsReachEveryCopyFromOneTimer) {
    FakeTimers timers;
    StrokeSettings s = straight();
    s.useStrokeTimer = true;
    draw(0, 4, 128.0f, 128.0f, {}, s);  // a stroke without points makes no timer
    EXPECT_TRUE(timers.periods.empty());

    // The stroke is built by hand because draw() would flush it, and it has to stay open while the
    // timer runs.
    auto main = renderer(s, brush(1.0f));
    SymmetryStrokeRenderer sym(main);
    sym.setSymmetry(0, 4, 128.0f, 128.0f, 1.0f, 0.0f, 0);
    sym.setStampRenderer(stamps);
    PaintParams p = brush(1.0f);
    sym.setSettings(s, &p);
    sym.beginStroke(true);
    sym.setTileCallback([this](const ilTile& t) { tiles.push_back(t); });
    sym.addPoint(point(150, 140, 6));
    sym.addPoint(point(151, 140, 6));
    // The two points are closer than one spacing, so there is one base dab, and its three copies
    // make four tiles.
    ASSERT_EQ(tiles.size(), 4u);
    timers.advance(50);
    EXPECT_EQ(timers.periods, (std::vector<int32_t>{40, 10}));  // one timer, not one per renderer
    ASSERT_EQ(tiles.size(), 8u);
    // Tiles 4 to 7 are one tick's group in copy order: near (151, 140), mirrored to y = 116, then
    // turned by half to x = 105.
    EXPECT_LT(tiles[4].x, 160);  // the resting dab at the point, then its mirror images
    EXPECT_GT(tiles[5].y, 100);
    EXPECT_LT(tiles[6].x, 128);
    sym.flush();
    EXPECT_TRUE(timers.timers.empty());
}

TEST(SymmetrySettings, PaintManagerSetUps) {
    const struct {
        int mode;
        int32_t copies;
        int kind;
        uint32_t expected;
    } cases[] = {
        {Symmetry::kX | Symmetry::kY, 1, 0, 4}, {Symmetry::kX, 1, 0, 2},        {Symmetry::kY, 1, 0, 2},
        {Symmetry::kFree, 1, 0, 2},             {Symmetry::kRadial, 6, 1, 6},   {Symmetry::kRadialMirror, 3, 0, 6},
        {Symmetry::kX | Symmetry::kY | Symmetry::kRadial, 6, 0, 4}, {Symmetry::kFree | Symmetry::kRadial, 6, 0, 2},
    };
    for (const auto& c : cases) {
        // No main renderer is needed, as the set-up is worked out without drawing a stroke.
        SymmetryStrokeRenderer sym(nullptr);
        Symmetry s;
        s.mode = c.mode;
        s.copies = c.copies;
        ASSERT_TRUE(sym.setSymmetry(s, 0.0f, 0.0f));
        EXPECT_EQ(sym.kind(), c.kind) << c.mode;
        EXPECT_EQ(sym.copies(), c.expected) << c.mode;
    }
    SymmetryStrokeRenderer sym(nullptr);
    // A default Symmetry asks for no copies, and the false result tells the caller so.
    EXPECT_FALSE(sym.setSymmetry(Symmetry{}, 0.0f, 0.0f));
}

}  // namespace
