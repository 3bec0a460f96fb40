// The stamp renderer: quantisation and the dab box, the mask of a hard dab, cache hits drawing what a
// miss draws, scratch images without the cache, large dabs blending on the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BrushRendering/WetMediaBlenders.h"
#include "BrushRendering/Blender.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/WorkerPool.h"
#include "StrokeFixture.h"

namespace {

using npc::DrawStampParams;
using npc::StampRenderer;

DrawStampParams dab(float x, float y, float radius, float angle = 0.0f) {
    return DrawStampParams{x, y, radius, 1.0f, 1.0f, angle, 1.0f, 1.0f, 1.0f};
}

TEST(StampRenderer, QuantisesTheDab) {
    const struct {
        DrawStampParams in;
        float hardness;
        bool factor;
        DrawStampParams out;
    } cases[] = {
        // 1/16 grid below 16, position floored and radius raised
        {{100.3f, 7.99f, 10.0f, 1, 1, 0, 1, 1, 1}, 1.0f, true, {100.25f, 7.9375f, 10.0f, 1, 1, 0, 1, 1, 1}},
        {{50.01f, 0, 3.01f, 1, 1, 0, 1, 1, 1}, 1.0f, true, {50.0f, 0, 3.0625f, 1, 1, 0, 1, 1, 1}},
        // the hardness edge widens the radius: 30 × 1.3 = 39 on the 1/4 grid
        {{10.3f, 10.3f, 30.0f, 1, 1, 0, 1, 1, 1}, 0.0f, true, {10.25f, 10.25f, 39.0f, 1, 1, 0, 1, 1, 1}},
        {{10.3f, 10.3f, 30.0f, 1, 1, 0, 1, 1, 1}, 0.0f, false, {10.25f, 10.25f, 30.0f, 1, 1, 0, 1, 1, 1}},
        // whole pixels from 64; the stamp's radius held to 511 before the hardness factor, so a soft dab
        // reaches 511 × 1.3 = 664.3, raised to 665
        {{10.7f, -0.5f, 70.2f, 1, 1, 0, 1, 1, 1}, 1.0f, true, {10.0f, -1.0f, 71.0f, 1, 1, 0, 1, 1, 1}},
        {{0, 0, 900.0f, 1, 1, 0, 1, 1, 1}, 1.0f, true, {0, 0, 511.0f, 1, 1, 0, 1, 1, 1}},
        {{0, 0, 900.0f, 1, 1, 0, 1, 1, 1}, 0.0f, true, {0, 0, 665.0f, 1, 1, 0, 1, 1, 1}},
        {{0, 0, 900.0f, 1, 1, 0, 1, 1, 1}, 0.0f, false, {0, 0, 511.0f, 1, 1, 0, 1, 1, 1}},
        {{0, 0, 500.0f, 1, 1, 0, 1, 1, 1}, 0.0f, true, {0, 0, 650.0f, 1, 1, 0, 1, 1, 1}},
        {{0, 0, 400.0f, 1, 1, 0, 1, 1, 1}, 0.0f, true, {0, 0, 520.0f, 1, 1, 0, 1, 1, 1}},
        {{0, 0, 0.0f, 1, 1, 0, 1, 1, 1}, 1.0f, true, {0, 0, 0.0625f, 1, 1, 0, 1, 1, 1}},
        // angles into whole degrees of [0, 360)
        {{0, 0, 10, 1, 1, -30.0f, 1, 1, 1}, 1.0f, true, {0, 0, 10, 1, 1, 330.0f, 1, 1, 1}},
        {{0, 0, 10, 1, 1, 725.5f, 1, 1, 1}, 1.0f, true, {0, 0, 10, 1, 1, 5.0f, 1, 1, 1}},
        // scales on a 1/32 grid; a thin dab is at least one pixel high, no scale below 1/32
        {{0, 0, 10, 1, 1, 0, 0.51f, 0.05f, 1}, 1.0f, true, {0, 0, 10, 1, 1, 0, 0.5f, 0.09375f, 1}},
        {{0, 0, 10, 1, 1, 0, 0.0f, -1.0f, 1}, 1.0f, true, {0, 0, 10, 1, 1, 0, 1.0f / 32, -1.0f, 1}},
    };
    for (const auto& c : cases) {
        const DrawStampParams q = StampRenderer::quantize(c.in, c.hardness, c.factor);
        EXPECT_EQ(q, c.out) << "x " << q.x << " y " << q.y << " r " << q.radius << " angle " << q.angle << " sx "
                            << q.scaleX << " sy " << q.scaleY;
    }
    EXPECT_FLOAT_EQ(StampRenderer::hardnessRadiusFactor(0.5f, false), 1.25f - 0.22f / 0.47f * 0.1f);
    EXPECT_EQ(StampRenderer::hardnessRadiusFactor(0.3f, true), 1.0f);
    EXPECT_EQ(StampRenderer::hardnessRadiusFactor(-2.0f, false), 1.3f);
}

class StampRendering : public testing::Test {
protected:
    void SetUp() override {
        target = pagedImage();
        renderer = std::make_unique<StampRenderer>(target, nullptr);
        PaintParams p = brush(1.0f);
        renderer->setPaintParams(&p);
    }
    ilTile drawOne(const DrawStampParams& d, int mode = 0) {
        renderer->begin(mode);
        const ilTile box = renderer->draw(d);
        renderer->end();
        return box;
    }
    om::RefPtr<ilImage> target;
    std::unique_ptr<StampRenderer> renderer;
};

TEST_F(StampRendering, DabBoxes) {
    EXPECT_EQ(drawOne(dab(100.3f, 50.0f, 10.0f)), (ilTile{89, 39, 0, 23, 23, 1}));
    const ilTile turned = drawOne(dab(100.0f, 50.0f, 10.0f, 45.0f));
    EXPECT_EQ(turned.nx, 32);
    EXPECT_EQ(turned.ny, 32);
    EXPECT_EQ(drawOne(dab(0.0f, 0.0f, 10.0f)), (ilTile{-11, -11, 0, 23, 23, 1}));
}

// A hard opaque dab: full colour inside, nothing from the radius on; outside a batch nothing is drawn.
TEST_F(StampRendering, HardDabCoversItsDiscExactly) {
    EXPECT_EQ(renderer->draw(dab(64.0f, 64.0f, 12.0f)), ilTile{});
    const ilTile box = drawOne(dab(64.0f, 64.0f, 12.0f));
    const Pixels px = readPixels(target.get(), {box.x - 2, box.y - 2, 0, box.nx + 4, box.ny + 4, 1});
    for (int y = px.box.y; y < px.box.y + px.box.ny; ++y) {
        for (int x = px.box.x; x < px.box.x + px.box.nx; ++x) {
            const float d = std::hypot(x + 0.5f - 64.0f, y + 0.5f - 64.0f);
            const uint32_t v = px.at(x, y);
            if (d <= 8.5f) {
                ASSERT_EQ(v, 0xFF0000FFu) << x << "," << y;
            } else if (d >= 12.0f) {
                ASSERT_EQ(v, 0u) << x << "," << y;
            }
        }
    }
}

// A dab with a value that is not finite, or placed beyond the range of pixel coordinates, draws nothing
// and answers an empty box; the one at the farthest place still drawn gets its box.
TEST_F(StampRendering, DabsThatCannotBePlacedAreRefused) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const DrawStampParams refused[] = {
        dab(nan, 10.0f, 8.0f),    dab(10.0f, inf, 8.0f),        dab(-inf, 10.0f, 8.0f),
        dab(10.0f, 10.0f, 8.0f, nan), dab(10.0f, 10.0f, 8.0f, inf),
        dab(3e9f, 10.0f, 8.0f),   dab(10.0f, -1e30f, 8.0f),     {10.0f, 10.0f, 8.0f, nan, 1, 0, 1, 1, 1},
        {10.0f, 10.0f, 8.0f, 1, 1, 0, inf, 1, 1},                  {10.0f, 10.0f, 8.0f, 1, 1, 0, 1, nan, 1},
    };
    for (const DrawStampParams& d : refused) {
        EXPECT_EQ(drawOne(d), ilTile{}) << d.x << " " << d.y << " " << d.radius;
    }
    const Pixels px = readPixels(target.get(), {-64, -64, 0, 160, 160, 1});
    for (int y = px.box.y; y < px.box.y + px.box.ny; ++y) {
        for (int x = px.box.x; x < px.box.x + px.box.nx; ++x) {
            ASSERT_EQ(px.at(x, y), 0u) << x << "," << y;
        }
    }
    const float far = StampRenderer::kFarthestDab;
    EXPECT_EQ(drawOne(dab(-far, far, 10.0f)), (ilTile{int(-far) - 11, int(far) - 11, 0, 23, 23, 1}));
}

TEST_F(StampRendering, CacheHitDrawsWhatAMissDraws) {
    const DrawStampParams dabs[] = {dab(40.3f, 40.7f, 7.3f), dab(90.3f, 40.7f, 7.3f, 33.0f), dab(40.1f, 90.2f, 30.0f)};
    auto npc_cache = renderer->getImageCache();
    for (const DrawStampParams& d : dabs) {
        const Pixels blank = readPixels(target.get(), {0, 0, 0, 160, 160, 1});
        for (int pass = 0; pass < 3; ++pass) {  // miss, hit, cache off
            renderer->setCacheEnabled(pass < 2);
            const int before = npc_cache->itemCount();
            target = pagedImage();
            renderer->setImages(target, nullptr);
            drawOne(d);
            const Pixels drawn = readPixels(target.get(), {0, 0, 0, 160, 160, 1});
            static Pixels first;
            if (pass == 0) {
                EXPECT_EQ(npc_cache->itemCount(), before + 1);
                first = drawn;
                EXPECT_NE(drawn.data, blank.data);
            } else {
                EXPECT_EQ(npc_cache->itemCount(), before) << "pass " << pass;
                EXPECT_EQ(drawn.data, first.data) << "pass " << pass;
            }
        }
    }
    // Two dabs with the same key and different scales beyond the key's range each draw their own mask.
    renderer->setCacheEnabled(1);
    npc_cache->clear();
    DrawStampParams wide = dab(50.0f, 50.0f, 5.0f);
    wide.scaleX = 6.0f;
    DrawStampParams wider = wide;
    wider.scaleX = 8.0f;
    const ilTile a = drawOne(wide);
    const ilTile b = drawOne(wider);
    EXPECT_LT(a.nx, b.nx);
}

// A soft dab of radius 500 widens to 650: its box and its mask reach that far, fading out toward it.
TEST_F(StampRendering, SoftDabsWidenPastTheStampRadiusLimit) {
    PaintParams p = brush(0.0f);
    renderer->setPaintParams(&p);
    renderer->setCacheEnabled(0);
    const ilTile box = drawOne(dab(0.0f, 0.0f, 500.0f));
    EXPECT_EQ(box.nx, 1303);  // ceil(2 × 650) + 2, plus 1
    EXPECT_EQ(box.ny, 1303);
    const Pixels row = readPixels(target.get(), {0, 0, 0, 660, 1, 1});
    EXPECT_EQ(row.at(0, 0), 0xFF0000FFu);
    EXPECT_GT(row.at(580, 0) >> 24, 0u);  // beyond 511 there is still paint
    EXPECT_EQ(row.at(650, 0), 0u);        // from the radius on nothing
    for (int x = 1; x < 660; ++x) {
        ASSERT_LE(row.at(x, 0) >> 24, row.at(x - 1, 0) >> 24) << x;
    }
}

// A dab of radius 110 (223 × 223 pixels) blends on the pool. A dab whose rasterising costs far more
// than handing bands to a worker (radius 400) rasterises there once the cost of its kind was measured
// on this thread.
TEST_F(StampRendering, LargeDabsRunOnThePool) {
    renderer->setCacheEnabled(0);
    renderer->begin(0);
    const ilTile box = renderer->draw(dab(300.0f, 300.0f, 110.0f));
    EXPECT_EQ(box.nx * box.ny, 223 * 223);
    EXPECT_TRUE(renderer->getBlender()->multithreaded());
    renderer->end();

    const uint64_t submitted = StampRenderer::bandsSubmitted();
    const uint64_t onWorkers = StampRenderer::bandsOnWorkers();
    for (int i = 0; i < 20 && StampRenderer::bandsOnWorkers() == onWorkers; ++i) {
        renderer->begin(0);
        renderer->draw(dab(500.0f + i, 500.0f, 400.0f));
        renderer->end();
    }
    // A loaded machine can make waking a worker cost more than the dab saves (the rule wants the saving
    // above twice the hand-off, and a radius-400 dab saves a few hundred microseconds): then it stays here.
    const int64_t handOff = StampRenderer::poolHandOffNanoseconds();
    ASSERT_GE(handOff, 0);
    if (handOff < 100'000) {
        EXPECT_GE(StampRenderer::bandsSubmitted() - submitted, 2u);
        if (npc::WorkerPool::instance().worker_count() > 1) {
            EXPECT_GT(StampRenderer::bandsOnWorkers(), onWorkers);
        }
    }
    // A small dab blends on the calling thread.
    renderer->begin(0);
    renderer->draw(dab(10.0f, 10.0f, 5.0f));
    EXPECT_FALSE(renderer->getBlender()->multithreaded());
    renderer->end();
}

TEST_F(StampRendering, BatchesKeepTheirModeAndSoftEdgesWithoutTheEdgeFlagFillTheBox) {
    renderer->end();  // without begin: nothing
    renderer->begin(30);
    renderer->begin(0);
    EXPECT_EQ(renderer->mode(), 30);
    EXPECT_EQ(renderer->getBlender()->mode(), 30);
    renderer->end();
    EXPECT_FALSE(renderer->getBlender());

    PaintParams p = brush(0.0f);
    p.useHardnessEdge = false;
    renderer->setPaintParams(&p);
    const ilTile box = drawOne(dab(64.0f, 64.0f, 6.0f));
    const Pixels px = readPixels(target.get(), box);
    for (uint32_t v : px.data) {
        ASSERT_EQ(v, 0xFF0000FFu);
    }
}

TEST_F(StampRendering, WetMediaModesTakeTheirMaterialFromThePaintParameters) {
    PaintParams p = brush(1.0f);
    p.wetness = 0.6f;
    p.strength = 0.5f;
    p.blending = 0.3f;
    p.dilution = 0.2f;
    p.color = PaintColor{1.0f, 0.5f, 0.0f, 1.0f};
    renderer->setPaintParams(&p);
    const auto to16 = [](float x) { return static_cast<int>(x * 65535.0f); };
    const float wear = 1.0f - std::pow(0.5f * 0.64f + 0.01f, 0.03f);

    renderer->begin(25);
    EXPECT_EQ(static_cast<const npc::MarkerBlender&>(*renderer->getBlender()).amount16, to16(0.6f));
    renderer->end();
    renderer->begin(26);
    const auto& colorless = static_cast<const npc::MarkerColorlessBlender&>(*renderer->getBlender());
    EXPECT_EQ(colorless.amount16, to16(0.25f));
    EXPECT_EQ(colorless.pickup_ratio, static_cast<int>(0.5f * 4096.0f));
    renderer->end();
    renderer->begin(27);
    EXPECT_EQ(static_cast<const npc::SmudgeBlender&>(*renderer->getBlender()).pickup_rate16, to16(wear));
    renderer->end();
    renderer->begin(28);
    EXPECT_EQ(static_cast<const npc::GlowBrushBlender&>(*renderer->getBlender()).amount16, to16(wear));
    renderer->end();
    renderer->begin(29);
    const auto& pastel = static_cast<const npc::PastelBlender&>(*renderer->getBlender());
    EXPECT_EQ(pastel.canvas_share16, to16(std::pow(0.3f, 0.1f)));
    EXPECT_EQ(pastel.mix_rate16, to16(1.0f - std::pow(0.5f * 0.85f, 0.03f)));
    EXPECT_EQ(pastel.deposit16, to16(1.0f - std::pow(0.2f, 0.1f)));
    EXPECT_EQ(pastel.color, p.color.toRGBA8());
    renderer->end();
}

}  // namespace
