// The parts of a stroke around its pixels: the view of the stack hears the begin (kind 17) and the end
// of every stroke, also a cancelled one, and a brush texture laid over the layer rides on the layer's
// stroke composite only while the stroke runs.
#include <gtest/gtest.h>

#include <vector>

#include "Base/PlatformHooks.h"
#include "BrushRendering/PaintParams.h"
#include "Image/Memory/KVMemoryImg.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

struct ViewCalls {
    std::vector<int32_t> kinds;
    int ended = 0;
};
ViewCalls* calls = nullptr;

class StrokeView : public StrokeStack {
protected:
    void SetUp() override {
        StrokeStack::SetUp();
        calls = &seen;
        saved = platformHooks;
        platformHooks.viewInteraction = [](void*, int32_t kind) { calls->kinds.push_back(kind); };
        platformHooks.viewStrokeEnded = [](void*) { ++calls->ended; };
    }
    void TearDown() override {
        platformHooks = saved;
        calls = nullptr;
        pm.paintParams.usePaperTexture = false;
        pm.paintParams.textureParameters.reset();
        pm.paintParams.textureImage.reset();
        StrokeStack::TearDown();
    }

    // A 16 x 16 grain as the paper texture, laid over the layer or over each tip.
    om::RefPtr<BrushTextureParameters> useTexture(bool eachTip) {
        om::RefPtr<BrushTextureParameters> texture(new BrushTextureParameters);
        om::RefPtr<ilImage> grain(new ilKVMemoryImg(16, 16, 1, 1, ilUChar, ilInterleaved));
        texture->setImage(grain);
        texture->setEachTip(eachTip);
        texture->setMaximumDepth(0.25f);
        pm.paintParams.setTextureParameters(texture);
        pm.paintParams.usePaperTexture = true;
        return texture;
    }

    ViewCalls seen;
    PlatformHookTable saved;
};

TEST_F(StrokeView, TheViewHearsEveryStrokeBeginAndEnd) {
    stroke();
    EXPECT_EQ(seen.kinds, std::vector<int32_t>{17});
    EXPECT_EQ(seen.ended, 1);

    pm.BeginBrushStroke();
    pm.AddBrushStrokePoint(point(50.0f, 50.0f, 8.0f));
    pm.CancelBrushStroke();
    EXPECT_EQ(seen.kinds, (std::vector<int32_t>{17, 17}));
    EXPECT_EQ(seen.ended, 2);

    // A refused begin (hidden layer) tells the view nothing.
    stack->currentLayer->SetVisible(false, 1);
    stroke();
    EXPECT_EQ(seen.kinds.size(), 2u);
    EXPECT_EQ(seen.ended, 2);
}

TEST_F(StrokeView, ALayerTextureRidesOnTheStrokeOnlyWhileItRuns) {
    useTexture(false);
    const std::vector<uint32_t> before = pixels();
    pm.BeginBrushStroke();
    ASSERT_TRUE(pm.IsBrushStrokeInProgress());
    EXPECT_NE(layer()->strokeTextureImage.get(), nullptr);
    EXPECT_EQ(layer()->strokeTextureImage.get(), pm.paintParams.textureImage.get());
    EXPECT_FLOAT_EQ(layer()->strokeTextureAmount, 0.25f);
    EXPECT_NE(layer()->strokeImage.get(), nullptr);  // the texture needs the separate stroke image
    for (float x = 20.0f; x <= 200.0f; x += 15.0f) {
        pm.AddBrushStrokePoint(point(x, 100.0f, 8.0f));
    }
    pm.EndBrushStroke();
    EXPECT_EQ(layer()->strokeTextureImage.get(), nullptr);
    const std::vector<uint32_t> after = pixels();
    EXPECT_NE(after, before);
    for (int round = 0; round < 2; ++round) {
        undoNewest();
        EXPECT_EQ(pixels(), before);
        redoNewest();
        EXPECT_EQ(pixels(), after);
    }
}

TEST_F(StrokeView, ATextureOnEachTipStaysOffTheLayer) {
    useTexture(true);
    pm.BeginBrushStroke();
    ASSERT_TRUE(pm.IsBrushStrokeInProgress());
    EXPECT_EQ(layer()->strokeTextureImage.get(), nullptr);
    EXPECT_EQ(layer()->strokeImage.get(), nullptr);
    pm.CancelBrushStroke();
}

}  // namespace
