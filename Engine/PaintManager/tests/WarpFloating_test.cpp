// The warp engine on a floating selection: the selection is cut out of the current layer onto a layer of
// its own, warped, and merged back on commit (one paint undo record) or dropped on cancel, which gives the
// layer, the clipping masks above it and the selection back exactly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PaintManager/Warp/PaintManagerWarpAccess.h"
#include "PaintOps/Warp/WarpEngine.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

// As half-open ranges the selection covers x 50 to 109 and y 50 to 119, so column 110 and row 120
// are the first ones past it. The pixel comparisons below treat that column and row separately.
constexpr int32_t kX = 50, kY = 50, kW = 60, kH = 70;  // the selected rectangle

// Each test lifts the selected rectangle through begin(), sets corners, renders, then commits or
// cancels, and compares snapshots taken before and after.
class WarpFloatingTest : public StrokeStack {
protected:
    void SetUp() override {
        StrokeStack::SetUp();
        fillBox(layerImage(), 60, 60, 20, 50, 0xFF10C0F0u);
        stack->ClearSelection();
        stack->MaskAll();
        // Four x, y pairs in order around the rectangle. The count passed below is of points, not
        // of floats.
        const float square[] = {float(kX), float(kY), float(kX + kW), float(kY), float(kX + kW), float(kY + kH),
                                float(kX), float(kY + kH)};
        stack->AddPolygonToSelection(square, 4);
        pm.UpdateSelectionState(slot);
        installPaintManagerWarpAccess(&pm);
    }

    // Asked of the manager at each use instead of being kept, so the helpers look at whichever
    // stack is current at that moment.
    LayerStack* current() const { return pm.GetCurrentLayerStack(); }
    // Reads the layer at index 1. While a warp is open this is still the layer the pixels were cut
    // from, which is how the tests see the hole left in it.
    std::vector<uint32_t> picture() const { return snapshot(current()->LayerAt(1, true)->GetImage()); }
    std::vector<uint32_t> selection() const { return snapshot(current()->selectionLayer->GetImage()); }

    // What the transform tools hand over: the layer's pixels inside the selection and the selection mask.
    bool begin(WarpEngine& engine, ilTile& bounds) {
        // Both images are retained once here and not released by the test: beginWarp takes them
        // over and sets the pointers to null, which is checked whether or not it succeeds.
        ilImage* floating = new ilSmartImage(ilPixel());
        floating->retain();
        // Source and target positions are the same, so the floating pixels keep their place on the
        // canvas and the bounds come back as the selected rectangle.
        layerImage()->copyTile(kX, kY, 0, kW, kH, 1, floating, kX, kY, 0, nullptr, 0);
        ilImage* maskSource = current()->selectionLayer->GetImage();
        // Created with the selection layer's own fill, then given its pixels, so the copy starts
        // from the same background value as the original.
        ilImage* mask = new ilSmartImage(maskSource->fill);
        mask->retain();
        maskSource->copyTile(0, 0, 0, kSide, kSide, 1, mask, 0, 0, 0, nullptr, 0);
        bounds = {0, 0, 0, 0, 0, 1};
        const bool began = engine.beginWarp(floating, mask, {current()->GetCurrentLayerIndex()}, 1.0f, bounds);
        EXPECT_EQ(floating, nullptr);
        EXPECT_EQ(mask, nullptr);
        if (began)
            engine.setSourceBounds(bounds);
        return began;
    }

    // Bottom means the smaller y. A shift of 0 is the identity; for the selected rectangle a shift
    // of 15 gives LB (65, 50), RB (110, 65), LT (50, 105) and RT (125, 120).
    static void corners(WarpEngine& engine, const ilTile& b, float shift) {
        const float LB[2] = {float(b.x) + shift, float(b.y)}, RB[2] = {float(b.x + b.nx), float(b.y) + shift};
        const float LT[2] = {float(b.x), float(b.y + b.ny) - shift}, RT[2] = {float(b.x + b.nx) + shift, float(b.y + b.ny)};
        engine.setCorners(LT, LB, RB, RT);
    }

    // Mode and filter are set before the layers are prepared and the warp is drawn. The result is
    // the engine's own answer, which the tests assert so that a skipped render can't pass for a
    // good one.
    static bool render(WarpEngine& engine, int kind, bool preview) {
        engine.setPreviewMode(preview);
        engine.setFilter(kind, 4, 4);
        engine.prepareLayers();
        ilTile bounds;
        return engine.renderWarp(bounds);
    }
};

// The original picture is taken once, ahead of both passes, so the second filter works on what the
// first commit left. The nearest pass must therefore be exact inside the selection for the
// tolerance of the second to mean anything.
TEST_F(WarpFloatingTest, IdentityQuadrilateralCommittedLeavesThePicture) {
    const std::vector<uint32_t> before = picture();
    const std::vector<uint32_t> mask = selection();
    const int32_t count = current()->LayerCount(true);
    for (int kind : {0, 1}) {
        {
            // The engine lives in its own block, so it is destroyed before the layer count,
            // selection and undo state are checked.
            WarpEngine engine;
            ilTile b;
            ASSERT_TRUE(begin(engine, b));
            EXPECT_EQ(std::vector<int32_t>({b.x, b.y, b.nx, b.ny}), std::vector<int32_t>({kX, kY, kW, kH}));
            EXPECT_EQ(current()->LayerCount(true), count + 1);  // the floating layer
            // The selection was cut out of the layer below.
            EXPECT_EQ(picture()[size_t(kY + 5) * kSide + kX + 5], 0u);
            corners(engine, b, 0.0f);
            // A preview render comes first and the final one follows with the filter under test,
            // so the commit is checked after a change of mode as well.
            ASSERT_TRUE(render(engine, 0, true));
            ASSERT_TRUE(render(engine, kind, false));
            engine.commitWarp();
        }
        EXPECT_EQ(current()->LayerCount(true), count);
        EXPECT_EQ(current()->GetCurrentLayerIndex(), 1);
        EXPECT_EQ(selection(), mask);
        EXPECT_TRUE(pm.IsUndoEnabled());
        // Inside the selection the resampler's rounding (none for the nearest filter); outside it, one
        // pixel past its top and right edges aside, where the edge samples reach, nothing changed.
        const std::vector<uint32_t> now = picture();
        int worst = 0;
        size_t outside = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const size_t i = size_t(y) * kSide + x;
                // The test uses greater than, not greater or equal, so column 110 and row 120 next
                // to the selection are not counted as outside; the check further down leaves them
                // out of the inside comparison too.
                if (x < kX || y < kY || x > kX + kW || y > kY + kH) {
                    outside += now[i] != before[i];
                    continue;
                }
                if (x == kX + kW || y == kY + kH)
                    continue;
                // The largest difference of a single channel counts, not a sum over the four.
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int((now[i] >> shift) & 0xFF) - int((before[i] >> shift) & 0xFF)));
            }
        EXPECT_EQ(outside, 0u) << "filter " << kind;
        EXPECT_LE(worst, kind == 0 ? 0 : 4) << "filter " << kind;
    }
}

// Two different renders precede the cancel, so what comes back has to be the state from before the
// warp and not that of the last render.
TEST_F(WarpFloatingTest, CancelRestoresLayersClippingAndSelection) {
    // A clipping mask above the selected layer: unclipped while the selection floats.
    current()->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    fillBox(current()->currentLayer->GetImage(), 0, 0, 30, 30, 0xFF0000FFu);
    // Layers are followed by handle because the floating layer changes the count, and with it
    // possibly the indices, while the warp is open.
    const int64_t clip = current()->currentLayer->handle;
    current()->SetLayerClippingMask(current()->currentLayer.get(), true, true);
    pm.SetCurrentLayer(1, slot, false, true, true);
    const std::vector<uint32_t> before = picture();
    const std::vector<uint32_t> mask = selection();
    // Counted after the extra layer has been set up, so records made by the preparation don't
    // enter the comparison.
    const int records = undoList().GetCount();
    {
        WarpEngine engine;
        ilTile b;
        ASSERT_TRUE(begin(engine, b));
        EXPECT_FALSE(current()->IsLayerClippingMaskByHandle(clip));
        for (float shift : {12.0f, -8.0f}) {
            corners(engine, b, shift);
            ASSERT_TRUE(render(engine, 0, true)) << shift;
        }
        engine.cancelWarp();
    }
    EXPECT_EQ(current()->LayerCount(true), 2);
    EXPECT_EQ(current()->GetCurrentLayerIndex(), 1);
    EXPECT_TRUE(current()->IsLayerClippingMaskByHandle(clip));
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(selection(), mask);
    EXPECT_EQ(undoList().GetCount(), records);
    EXPECT_TRUE(pm.IsUndoEnabled());
}

// The floating layer merges back into the layer it was lifted from, whatever layer is current at commit.
TEST_F(WarpFloatingTest, CommitMergesIntoTheLiftedLayerWhateverIsCurrent) {
    // This second layer has pixels of its own, so a merge into the wrong layer would show in its
    // snapshot.
    current()->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    fillBox(current()->currentLayer->GetImage(), 0, 0, 30, 30, 0xFF0000FFu);
    const int64_t top = current()->currentLayer->handle;
    const std::vector<uint32_t> topBefore = snapshot(current()->currentLayer->GetImage());
    pm.SetCurrentLayer(1, slot, false, true, true);
    const std::vector<uint32_t> before = picture();
    {
        WarpEngine engine;
        ilTile b;
        ASSERT_TRUE(begin(engine, b));
        ASSERT_EQ(current()->LayerCount(true), 3);
        corners(engine, b, 0.0f);
        ASSERT_TRUE(render(engine, 0, false));
        // The index is looked up at this point because the floating layer is still in the stack;
        // after the commit the same handle is found at index 2.
        pm.SetCurrentLayer(current()->IndexOfHandle(top, true), slot, false, true, true);
        engine.commitWarp();
    }
    ASSERT_EQ(current()->LayerCount(true), 2);
    ASSERT_NE(current()->FindLayerByHandle(top), nullptr);
    EXPECT_EQ(current()->IndexOfHandle(top, true), 2);
    EXPECT_EQ(snapshot(current()->FindLayerByHandle(top)->GetImage()), topBefore);
    // The lifted pixels are back in their layer; only the edge samples one past the selection may differ.
    const std::vector<uint32_t> now = picture();
    size_t changed = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if (x != kX + kW && y != kY + kH)
                changed += now[size_t(y) * kSide + x] != before[size_t(y) * kSide + x];
    EXPECT_EQ(changed, 0u);
    // An identity warp that had left the hole behind would show 0 at this pixel, as it does while
    // the selection floats, so this confirms that the merge really happened.
    EXPECT_NE(now[size_t(kY + 5) * kSide + kX + 5], 0u);
}

// The whole picture is compared exactly, edge samples included, because undo and redo restore
// stored pixels and don't resample.
TEST_F(WarpFloatingTest, CommitThenUndoRestoresThePicture) {
    const std::vector<uint32_t> before = picture();
    const int records = undoList().GetCount();
    {
        WarpEngine engine;
        ilTile b;
        ASSERT_TRUE(begin(engine, b));
        corners(engine, b, 15.0f);
        ASSERT_TRUE(render(engine, 0, true));
        ASSERT_TRUE(render(engine, 3, false));
        engine.commitWarp();
    }
    const std::vector<uint32_t> warped = picture();
    ASSERT_NE(warped, before);
    ASSERT_EQ(undoList().GetCount(), records + 1);
    EXPECT_TRUE(newestRecord()->HasTag("KvdLayerTrans"));
    undoNewest();
    EXPECT_EQ(picture(), before);
    redoNewest();
    EXPECT_EQ(picture(), warped);
}

// Lifting from a layer in mask mode puts the floating layer inside a parent that carries the mask
// mode, while the floating layer itself blends normally. The commit must remove that parent and
// leave mode and opacity on the lower layer.
TEST_F(WarpFloatingTest, LayerMaskModeGroupIsDissolvedAndLowerOpacityKept) {
    Layer* lower = current()->currentLayer.get();
    const int64_t handle = lower->handle;
    lower->SetOpacity(0.5f);
    pm.SetLayerBlendMode(LayerBlend::kLayerMask, handle, slot);
    const int32_t count = current()->LayerCount(true);
    {
        WarpEngine engine;
        ilTile b;
        ASSERT_TRUE(begin(engine, b));
        // After begin the current layer is the floating one, no longer the layer that was selected
        // before.
        Layer* floating = current()->currentLayer.get();
        ASSERT_NE(floating->parent, nullptr);
        EXPECT_EQ(floating->parent->GetBlendMode(), LayerBlend::kLayerMask);
        EXPECT_TRUE(floating->parent->GetFlags() & 0x200u);
        EXPECT_EQ(floating->GetBlendMode(), LayerBlend::kNormal);
        corners(engine, b, 0.0f);
        ASSERT_TRUE(render(engine, 0, false));
        engine.commitWarp();
    }
    EXPECT_EQ(current()->LayerCount(true), count);
    // Looked up again by handle instead of using the pointer from before the warp, since the stack
    // has been rearranged in between.
    Layer* merged = current()->FindLayerByHandle(handle);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->parent, nullptr);
    EXPECT_EQ(merged->GetBlendMode(), LayerBlend::kLayerMask);
    EXPECT_FLOAT_EQ(merged->opacity, 0.5f);
}

}  // namespace
