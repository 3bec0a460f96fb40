// The warp engine on a painted layer: the identity quadrilateral leaves the pixels as they were, a cancel
// after several renders puts back every pixel, a commit leaves one paint undo record whose undo gives back
// the pixels and whose redo the warped ones, and renders happen only when something changed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PaintManager/Warp/PaintManagerWarpAccess.h"
#include "PaintOps/Warp/WarpCommandState.h"
#include "PaintOps/Warp/WarpEngine.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

class WarpEngineTest : public StrokeStack {
protected:
    void SetUp() override {
        StrokeStack::SetUp();
        fillBox(layerImage(), 60, 60, 20, 50, 0xFF10C0F0u);
        installPaintManagerWarpAccess(&pm);
    }

    // Begins a warp of layer 1 and answers its bounds.
    ilTile begin(WarpEngine& engine) {
        ilImage* floating = nullptr;
        ilImage* mask = nullptr;
        ilTile bounds{0, 0, 0, 0, 0, 1};
        EXPECT_TRUE(engine.beginWarp(floating, mask, {1}, 1.0f, bounds));
        engine.setSourceBounds(bounds);
        return bounds;
    }

    static void corners(WarpEngine& engine, WarpPoint lb, WarpPoint rb, WarpPoint lt, WarpPoint rt) {
        const float LT[2] = {lt.x, lt.y}, LB[2] = {lb.x, lb.y}, RB[2] = {rb.x, rb.y}, RT[2] = {rt.x, rt.y};
        engine.setCorners(LT, LB, RB, RT);
    }

    static bool render(WarpEngine& engine, int kind, bool preview) {
        engine.setPreviewMode(preview);
        engine.setFilter(kind, 4, 4);
        engine.prepareLayers();
        ilTile bounds;
        return engine.renderWarp(bounds);
    }

    static void skew(WarpEngine& engine, const ilTile& b, float shift) {
        corners(engine, {float(b.x) + shift, float(b.y)}, {float(b.x + b.nx), float(b.y) + shift},
                {float(b.x), float(b.y + b.ny) - shift}, {float(b.x + b.nx) + 2 * shift, float(b.y + b.ny)});
    }
};

TEST_F(WarpEngineTest, IdentityQuadrilateralLeavesThePixels) {
    const std::vector<uint32_t> before = pixels();
    for (int kind : {0, 1}) {
        WarpEngine engine;
        const ilTile b = begin(engine);
        ASSERT_FALSE(b.isEmpty());
        corners(engine, {float(b.x), float(b.y)}, {float(b.x + b.nx), float(b.y)}, {float(b.x), float(b.y + b.ny)},
                {float(b.x + b.nx), float(b.y + b.ny)});
        ASSERT_TRUE(render(engine, kind, kind == 0));
        // The bilinear weights top out at 254 / 256: a hair off a centre costs a few levels.
        const std::vector<uint32_t> now = pixels();
        int worst = 0;
        for (size_t i = 0; i < now.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((now[i] >> shift) & 0xFF) - int((before[i] >> shift) & 0xFF)));
        EXPECT_LE(worst, kind == 0 ? 0 : 4) << "filter " << kind;
        engine.cancelWarp();
        EXPECT_EQ(pixels(), before);
    }
}

TEST_F(WarpEngineTest, CancelAfterSeveralRendersPutsBackEveryPixel) {
    const std::vector<uint32_t> before = pixels();
    const int records = undoList().GetCount();
    {
        WarpEngine engine;
        const ilTile b = begin(engine);
        for (float shift : {10.0f, 25.0f, -15.0f}) {
            skew(engine, b, shift);
            ASSERT_TRUE(render(engine, 0, true)) << shift;
            EXPECT_NE(pixels(), before);
        }
        EXPECT_FALSE(pm.IsUndoEnabled());  // suspended while the warp is open
        engine.cancelWarp();
        EXPECT_EQ(pixels(), before);
        EXPECT_TRUE(pm.IsUndoEnabled());
    }
    EXPECT_EQ(undoList().GetCount(), records);
}

TEST_F(WarpEngineTest, CommitLeavesOneRecordThatUndoesAndRedoesExactly) {
    const std::vector<uint32_t> before = pixels();
    const int records = undoList().GetCount();
    std::vector<uint32_t> warped;
    {
        WarpEngine engine;
        const ilTile b = begin(engine);
        skew(engine, b, 20.0f);
        ASSERT_TRUE(render(engine, 0, true));
        ASSERT_TRUE(render(engine, 3, false));  // the final render: full mesh, Lanczos
        engine.commitWarp();
        warped = pixels();
    }
    ASSERT_NE(warped, before);
    ASSERT_EQ(undoList().GetCount(), records + 1);
    EXPECT_TRUE(newestRecord()->HasTag("KvdLayerTrans"));
    undoNewest();
    EXPECT_EQ(pixels(), before);
    redoNewest();
    EXPECT_EQ(pixels(), warped);
}

TEST_F(WarpEngineTest, RendersOnlyWhenSomethingChanged) {
    WarpEngine engine;
    const ilTile b = begin(engine);
    skew(engine, b, 12.0f);
    ASSERT_TRUE(render(engine, 0, true));
    const std::vector<uint32_t> once = pixels();
    EXPECT_FALSE(render(engine, 0, true));
    EXPECT_EQ(pixels(), once);
    EXPECT_TRUE(render(engine, 1, true));  // a filter change forces the next render
    engine.cancelWarp();
}

TEST_F(WarpEngineTest, WithoutUndoRecordingNothingIsRecordedOrSuspended) {
    const int records = undoList().GetCount();
    pm.SetUndoSuspended(true);
    {
        WarpEngine engine;
        const ilTile b = begin(engine);
        skew(engine, b, 8.0f);
        ASSERT_TRUE(render(engine, 0, false));
        engine.commitWarp();
        EXPECT_TRUE(pm.SetUndoSuspended(true));  // still as the caller left it
    }
    EXPECT_EQ(undoList().GetCount(), records);
    pm.SetUndoSuspended(false);
}

TEST_F(WarpEngineTest, StatesPutTheEngineBackForUndoAndRedo) {
    const std::vector<uint32_t> original = pixels();
    WarpEngine engine;
    const ilTile b = begin(engine);
    corners(engine, {float(b.x), float(b.y)}, {float(b.x + b.nx), float(b.y)}, {float(b.x), float(b.y + b.ny)},
            {float(b.x + b.nx), float(b.y + b.ny)});
    ASSERT_TRUE(render(engine, 0, true));
    om::RefPtr<WarpLayersState> first(new WarpLayersState());
    ASSERT_TRUE(first->capture(engine));

    skew(engine, b, 18.0f);
    float u = 0, v = 0;
    ASSERT_TRUE(engine.setBiasAt({float(b.x) + b.nx * 0.3f, float(b.y) + b.ny * 0.6f}, u, v, false));
    ASSERT_TRUE(render(engine, 0, true));
    const std::vector<uint32_t> dragged = pixels();
    om::RefPtr<WarpLayersState> second(new WarpLayersState());
    ASSERT_TRUE(second->capture(engine));

    // Undo: the first layout again, the preview re-made from the state's own source copies.
    ASSERT_TRUE(first->apply(engine));
    ASSERT_TRUE(render(engine, 0, true));
    EXPECT_EQ(pixels(), original);
    float lt[2], lb[2], rb[2], rt[2];
    ASSERT_TRUE(engine.getCorners(lt, lb, rb, rt));
    EXPECT_EQ(rt[0], first->rightTop[0]);
    EXPECT_EQ(rt[1], first->rightTop[1]);

    // Redo: the dragged corners and bias, and the same preview.
    ASSERT_TRUE(second->apply(engine));
    ASSERT_TRUE(render(engine, 0, true));
    WarpPoint bias;
    ASSERT_TRUE(engine.biasPosition(bias));
    EXPECT_NEAR(bias.x, second->biasPoint.x, 1e-3f);
    EXPECT_NEAR(bias.y, second->biasPoint.y, 1e-3f);
    EXPECT_EQ(pixels(), dragged);
    engine.cancelWarp();
    EXPECT_EQ(pixels(), original);

    WarpEngine unset;
    WarpLayersState state;
    EXPECT_FALSE(state.capture(unset));  // no four-sided boundary
}

TEST_F(WarpEngineTest, BeginRefusesMissingLayersAndEmptyFloatingImages) {
    WarpEngine engine;
    ilImage* floating = nullptr;
    ilImage* mask = nullptr;
    ilTile bounds{0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(engine.beginWarp(floating, mask, {7}, 1.0f, bounds));
    floating = new ilSmartImage(ilPixel());  // empty: the layer list is warped, and it names no layer
    floating->retain();
    EXPECT_FALSE(engine.beginWarp(floating, mask, {7}, 1.0f, bounds));
    EXPECT_EQ(floating, nullptr);
    EXPECT_TRUE(pm.IsUndoEnabled());
}

}  // namespace
