// The cached-image timer on a manual clock, batch updates, the background and tint rules, and the blur and
// sharpen overlays.
#include <gtest/gtest.h>

#include <functional>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"
#include "PaintOps/PaintOps.h"

namespace {

class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        layer = stack->currentLayer.get();
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    Layer* layer = nullptr;
};

// Property edits and background changes made through the paint manager reach the kept display: after
// each, it equals the display rebuilt from scratch (every cache dropped).
TEST_F(DisplayTest, PropertyAndBackgroundEditsKeepTheDisplayFresh) {
    const auto paintBox = [](Layer* l, int32_t x, int32_t y, uint32_t rgba) {
        PaintOps ops(l->GetImage(), true);
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(x, y, 90, 70, pixel, nullptr);
    };
    const auto fresh = [&] {
        stack->belowCompositeCache.Clear();
        stack->clipCompositeCache.Clear();
        stack->groupCompositeCache.Clear();
        for (Layer* l = stack->firstLayer.get(); l != nullptr; l = l->next.get()) {
            stack->MarkLayerTreeChanged(om::RefPtr<Layer>(l));
        }
        stack->Refresh(true, true);
        return host.pixels;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"opacity 0", [&] { pm.SetLayerOpacity(0.0f, 1, slot); }},
        {"opacity half", [&] { pm.SetLayerOpacity(0.5f, 2, slot); }},
        {"hidden", [&] { pm.SetLayerVisible(false, 2, slot, 1); }},
        {"blend mode", [&] { pm.SetLayerBlendMode(3, stack->LayerAt(1, true)->handle, slot); }},
        {"position", [&] { pm.SetLayerPosition(Transform2D{}, 15.0f, 9.0f, 1, slot, true, false); }},
        {"background colour", [&] { pm.SetBackgroundColor(PaintColor{0.1f, 0.2f, 0.9f, 1.0f}, true, slot, true); }},
        {"background hidden", [&] { pm.SetBackgroundVisible(false, slot, true); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        pm.DeleteLayerStack(slot);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        for (int i = 0; i < 3; ++i) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
            paintBox(stack->currentLayer.get(), 20 + 30 * i, 15 + 20 * i, 0xFF0000FFu << (8 * i) | 0xFF000000u);
        }
        stack->Refresh(true, true);
        edit();
        stack->Refresh(false, false);
        const std::vector<uint8_t> kept = host.pixels;
        EXPECT_EQ(kept, fresh());
    }
}

TEST_F(DisplayTest, TheCachedImageTimerFiresOnce2030msAfterTheLastRestart) {
    pm.RestartCacheTimer();
    host.advance(1000);
    pm.RestartCacheTimer();
    host.advance(2029);
    EXPECT_EQ(host.thumbnailRefreshes, 0);
    EXPECT_TRUE(pm.IsCacheTimerPending());
    host.advance(1);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
    EXPECT_FALSE(pm.IsCacheTimerPending());
    EXPECT_TRUE(host.timers.empty());
    host.advance(10000);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
}

TEST_F(DisplayTest, ABusyHostKeepsTheTimerPendingUntilItIsFree) {
    pm.RestartCacheTimer();
    host.busy = true;
    host.advance(2030 * 3);
    EXPECT_EQ(host.thumbnailRefreshes, 0);
    EXPECT_TRUE(pm.IsCacheTimerPending());
    host.busy = false;
    host.advance(2030);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
    EXPECT_FALSE(pm.IsCacheTimerPending());
}

TEST_F(DisplayTest, NoTimerStartsDuringAStrokeOrWithoutAFreeHostTimer) {
    pm.RestartCacheTimer();
    pm.brushStrokeInProgress = true;
    pm.RestartCacheTimer();  // stops the pending one and starts none
    EXPECT_FALSE(pm.IsCacheTimerPending());
    EXPECT_TRUE(host.timers.empty());
    pm.brushStrokeInProgress = false;

    platformHooks.startTimer = [](int32_t, void (*)(void*), void*) { return -1; };
    pm.RestartCacheTimer();
    EXPECT_FALSE(pm.IsCacheTimerPending());
    EXPECT_EQ(pm.cacheTimer, -1);
}

TEST_F(DisplayTest, PostponingRestartsThePendingTimerWithTheShortPeriod) {
    pm.PostponeCacheTimer();  // nothing pending: nothing starts
    EXPECT_TRUE(host.timers.empty());
    pm.RestartCacheTimer();
    host.advance(2000);
    pm.PostponeCacheTimer();
    host.advance(1029);
    EXPECT_EQ(host.thumbnailRefreshes, 0);
    host.advance(1);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
}

TEST_F(DisplayTest, TheOutermostEndOfABatchRebuildsAndAnExtraEndStaysAtZero) {
    pm.BeginLayerStackUpdate(-2);
    pm.BeginLayerStackUpdate(slot);
    EXPECT_TRUE(pm.IsBatchUpdating(slot));
    stack->dirtyTiles.clear();
    pm.EndLayerStackUpdate(slot);
    EXPECT_TRUE(pm.IsBatchUpdating(slot));
    EXPECT_TRUE(stack->dirtyTiles.bounds().isEmpty());
    pm.EndLayerStackUpdate(slot);
    EXPECT_FALSE(pm.IsBatchUpdating(slot));
    EXPECT_EQ(stack->dirtyTiles.bounds().nx, host.width);
    stack->dirtyTiles.clear();
    pm.EndLayerStackUpdate(slot);
    EXPECT_EQ(stack->updateNesting, 0);
    EXPECT_EQ(stack->dirtyTiles.bounds().nx, host.width);
    EXPECT_FALSE(pm.IsBatchUpdating(-1));
    pm.BeginLayerStackUpdate(-1);
}

TEST_F(DisplayTest, BackgroundAndTintsWithTheirAbsentStackAnswers) {
    EXPECT_EQ(pm.GetBackgroundColor(-1), nullptr);
    EXPECT_FALSE(pm.IsBackgroundVisible(-1));
    EXPECT_EQ(pm.GetMaskTintColor(-1).red, 0.5f);
    EXPECT_EQ(pm.GetMaskTintColor(-1).alpha, 0.5f);
    EXPECT_EQ(pm.GetSelectionTintColor(-1).blue, 0.5f);
    EXPECT_EQ(pm.GetMaskTintStrength(-1), 0.5f);
    EXPECT_EQ(pm.GetSelectionTintStrength(-1), 0.5f);
    EXPECT_EQ(pm.GetLayerTintStrength(1, -1), 0.5f);

    pm.SetBackgroundColor(PaintColor{0, 0, 1, 1}, true, slot, true);
    EXPECT_EQ(pm.GetBackgroundColor(slot)->blue, 1.0f);
    EXPECT_TRUE(pm.IsBackgroundVisible(slot));
    pm.SetBackgroundVisible(false, slot, true);
    EXPECT_FALSE(pm.IsBackgroundVisible(slot));

    pm.SetMaskTintStrength(0.8f, slot);
    EXPECT_EQ(pm.GetMaskTintStrength(slot), 0.8f);
    pm.SetLayerTintColor(PaintColor{0, 1, 0, 1}, 1, slot);
    EXPECT_EQ(pm.GetLayerTintColor(1, slot).green, 1.0f);
}

TEST_F(DisplayTest, OverlaysExcludeEachOtherAndRebuildOnlyOnChange) {
    // A layer with content, so that the overlay has something to filter.
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, nullptr)));
    const uint8_t red[4] = {255, 0, 0, 255};
    image->fillTile(10, 10, 0, 20, 20, 1, red, nullptr, nullptr);
    layer->SetColorImage(image.get());

    pm.SetSharpenOverlay(true, true);
    ASSERT_TRUE(pm.sharpenOverlayOn);
    ASSERT_TRUE(pm.overlayImage);
    EXPECT_EQ(host.busyOn, 1);
    EXPECT_EQ(host.busyOff, 1);

    pm.SetBlurOverlay(true, true);
    EXPECT_TRUE(pm.blurOverlayOn);
    EXPECT_FALSE(pm.sharpenOverlayOn);
    EXPECT_TRUE(pm.overlayImage);
    EXPECT_EQ(host.busyOn, 2);

    pm.SetBlurRadius(pm.blurRadius);  // the same value: nothing is rebuilt
    EXPECT_EQ(host.busyOn, 2);
    pm.SetBlurRadius(5.0f);
    EXPECT_EQ(host.busyOn, 3);
    EXPECT_TRUE(pm.blurOverlayOn);

    pm.SetBlurOverlay(false, true);
    EXPECT_FALSE(pm.blurOverlayOn);
    EXPECT_FALSE(pm.overlayImage);
}

}  // namespace
