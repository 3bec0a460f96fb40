// The flipbook's display images: the onion composite against a per-pixel model of its weights, thumbnails
// and export images of painted frames, and the display while stepping at the ends of the animation.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"
#include "StrokeFixture.h"

namespace {

using Rgba = std::array<int, 4>;

Rgba pixelAt(ilImage* image, int32_t x, int32_t y) {
    uint8_t p[4] = {0, 0, 0, 0};
    image->getTile(x, y, 0, 1, 1, 1, p, x, y, 0, 1, 1, 1, nullptr);
    return {p[0], p[1], p[2], p[3]};
}

// A transparent smart image with an opaque rectangle of one colour.
om::RefPtr<ilImage> painted(const ilTile& box, Rgba colour) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    const uint8_t c[4] = {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), uint8_t(colour[3])};
    image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, c, nullptr, nullptr);
    return image;
}

class FrameDisplay : public testing::Test {
protected:
    static constexpr int32_t kSize = 24;

    void SetUp() override {
        strokefixture::undoList();
        pm.ClearUndo();
        PaintManager::SetMaxAnimationFrames(1000);
        list = std::make_unique<AnimFrameList>();
        list->InitBackground(&host, -1, nullptr, true);
        list->Configure(kSize, kSize, 6, 24);
        for (uint32_t n = 2; n <= 5; ++n) {
            EXPECT_TRUE(list->AddFrame(n, -1, nullptr, false, false));
        }
        list->GoToFrame(1, false, false, false, -1, -2, true, true);
        list->SetDisplaySize(pixels.data(), kSize, kSize);
        pm.ClearUndo();
    }
    void TearDown() override {
        list.reset();
        pm.ClearUndo();
        strokefixture::removeUndoList();
    }

    // Stands in for what was painted on the frame at position: its cached composite (the view images
    // taken from the empty stacks are dropped with it).
    void paint(int32_t position, const ilTile& box, Rgba colour) {
        AnimFrame* frame = list->FrameAt(position);
        frame->compositeImage = painted(box, colour);
        frame->compositeVersion = frame->GetStackModCount();
        frame->thumbnailImage.reset();
        list->DropDisplayCaches();
    }
    void paintBackground(Rgba colour) {
        AnimFrame* frame = list->BackgroundFrame();
        frame->compositeImage = painted(ilTile{0, 0, 0, kSize, kSize, 1}, colour);
        frame->compositeVersion = frame->GetStackModCount();
        list->DropDisplayCaches();
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    std::unique_ptr<AnimFrameList> list;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSize) * kSize * 4, 0);
};

// A frame's cached composite follows structural edits of its stack: a deleted layer leaves it, and the
// export image with it.
TEST_F(FrameDisplay, AFramesCompositeFollowsLayersAddedAndDeleted) {
    AnimFrame* frame = list->FrameAt(1);
    LayerStack* stack = pm.GetLayerStack(frame->GetLayerStackIndex());
    ASSERT_NE(stack, nullptr);
    const Rgba empty = pixelAt(list->GetFrameExportImage(frame, false).get(), 4, 4);
    om::RefPtr<ilImage> art = painted(ilTile{2, 2, 0, 8, 8, 1}, Rgba{255, 0, 0, 255});
    stack->AddLayer(art.get(), nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    const int64_t added = stack->currentLayer->handle;
    EXPECT_FALSE(frame->IsCompositeValid());
    list->EnsureFrameComposite(frame);
    ASSERT_TRUE(frame->IsCompositeValid());
    EXPECT_EQ(pixelAt(frame->compositeImage.get(), 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(list->GetFrameExportImage(frame, false).get(), 4, 4), (Rgba{255, 0, 0, 255}));

    ASSERT_TRUE(stack->DeleteLayersByHandle({added}, false, false));
    EXPECT_FALSE(frame->IsCompositeValid());
    list->EnsureFrameComposite(frame);
    EXPECT_EQ(pixelAt(frame->compositeImage.get(), 4, 4)[3], 0);
    EXPECT_EQ(pixelAt(list->GetFrameExportImage(frame, false).get(), 4, 4), empty);
}

TEST_F(FrameDisplay, OnionCompositeFollowsThePerPixelModelOnBothSides) {
    // Frames at positions 0..4, the shown one at position 2; rectangles overlap so the order shows.
    const std::vector<std::pair<ilTile, Rgba>> art = {
        {ilTile{0, 0, 0, 12, 12, 1}, Rgba{255, 0, 0, 255}},
        {ilTile{6, 6, 0, 12, 12, 1}, Rgba{0, 255, 0, 255}},
        {ilTile{0, 0, 0, 1, 1, 1}, Rgba{9, 9, 9, 255}},
        {ilTile{10, 2, 0, 10, 10, 1}, Rgba{0, 0, 255, 255}},
        {ilTile{4, 10, 0, 14, 12, 1}, Rgba{200, 100, 50, 255}},
    };
    list->GoToFrame(3, false, false, false, -1, -2, true, true);
    for (int32_t i = 0; i < 5; ++i) {
        paint(i, art[size_t(i)].first, art[size_t(i)].second);
    }
    // Three previous opacities with only two frames before: the list's last two are used.
    const std::vector<float> previous = {0.9f, 0.3f, 0.5f};
    const std::vector<float> next = {0.6f, 0.25f, 0.8f};
    list->SetOnionSkinOpacities(previous, next);
    list->SetOnionSkinEnabled(true, true);

    // Drawing order: previous farthest first (0 at 0.3, 1 at 0.5), then next nearest first (3 at 0.6, 4
    // at 0.25); each faded frame is its pixels scaled by its opacity byte, drawn source-over.
    const std::vector<std::pair<int32_t, float>> order = {{0, 0.3f}, {1, 0.5f}, {3, 0.6f}, {4, 0.25f}};
    std::vector<Rgba> model(size_t(kSize) * kSize, Rgba{0, 0, 0, 0});
    for (auto [position, opacity] : order) {
        const int v = int(std::lround(opacity * 255.0f));
        const auto& [box, colour] = art[size_t(position)];
        for (int32_t y = box.y; y < box.y + box.ny; ++y) {
            for (int32_t x = box.x; x < box.x + box.nx; ++x) {
                Rgba& d = model[size_t(y * kSize + x)];
                Rgba s;
                for (int c = 0; c < 4; ++c) {
                    s[size_t(c)] = colour[size_t(c)] * v / 255;
                }
                for (int c = 0; c < 4; ++c) {
                    d[size_t(c)] = s[size_t(c)] + d[size_t(c)] * (255 - s[3]) / 255;
                }
            }
        }
    }

    std::vector<om::RefPtr<ilImage>> layers;
    list->CollectDisplayLayers(layers);
    ASSERT_EQ(layers.size(), 3u);  // background, onion skin, shown frame
    ilImage* onion = layers[1].get();
    ASSERT_NE(onion, nullptr);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const Rgba got = pixelAt(onion, x, y);
            const Rgba want = model[size_t(y * kSize + x)];
            for (int c = 0; c < 4; ++c) {
                ASSERT_NEAR(got[size_t(c)], want[size_t(c)], 2) << x << "," << y << " channel " << c;
            }
        }
    }

    // A second display reuses the composite; a change of a side's opacity rebuilds it.
    std::vector<om::RefPtr<ilImage>> again;
    list->CollectDisplayLayers(again);
    EXPECT_EQ(again[1].get(), onion);
    list->SetOnionSkinOpacities(previous, {1.0f});
    std::vector<om::RefPtr<ilImage>> rebuilt;
    list->CollectDisplayLayers(rebuilt);
    ASSERT_NE(rebuilt[1].get(), nullptr);
    EXPECT_EQ(pixelAt(rebuilt[1].get(), 19, 3), (Rgba{0, 0, 255, 255}));  // frame 3 alone, at full strength
    EXPECT_EQ(pixelAt(rebuilt[1].get(), 17, 20), (Rgba{0, 0, 0, 0}));     // frame 4 is no longer drawn
}

TEST_F(FrameDisplay, TintedOnionFramesAreSilhouettesInTheirSideColour) {
    list->GoToFrame(2, false, false, false, -1, -2, true, true);
    paint(0, ilTile{0, 0, 0, 8, 8, 1}, Rgba{10, 200, 30, 255});
    paint(2, ilTile{16, 16, 0, 8, 8, 1}, Rgba{90, 90, 90, 255});
    list->SetOnionSkinOpacities({1.0f}, {1.0f});
    list->SetOnionSkinEnabled(true, true);
    list->SetOnionTintPrevious(true);
    list->SetOnionColorPrevious(0xFF0000FFu);  // red
    list->SetOnionTintNext(true);
    list->SetOnionColorNext(0xFFFF0000u);  // blue
    std::vector<om::RefPtr<ilImage>> layers;
    list->CollectDisplayLayers(layers);
    ASSERT_EQ(layers.size(), 3u);
    ASSERT_NE(layers[1].get(), nullptr);
    EXPECT_EQ(pixelAt(layers[1].get(), 3, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(layers[1].get(), 20, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(layers[1].get(), 12, 12), (Rgba{0, 0, 0, 0}));

    // At half opacity the silhouette is half as strong.
    list->SetOnionSkinOpacities({0.5f}, {1.0f});
    std::vector<om::RefPtr<ilImage>> faded;
    list->CollectDisplayLayers(faded);
    ASSERT_NE(faded[1].get(), nullptr);
    const Rgba half = pixelAt(faded[1].get(), 3, 3);
    EXPECT_NEAR(half[3], 128, 2);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_EQ(half[1], 0);
}

TEST_F(FrameDisplay, AViewChangeReachesEveryStackAndRedrawsTheCachedImages) {
    list->GoToFrame(2, false, false, false, -1, -2, true, true);
    paint(0, ilTile{4, 4, 0, 2, 2, 1}, Rgba{255, 0, 0, 255});
    list->SetOnionSkinOpacities({1.0f}, {});
    list->SetOnionSkinEnabled(true, false);
    std::vector<om::RefPtr<ilImage>> before;
    list->CollectDisplayLayers(before);
    ASSERT_NE(before[1].get(), nullptr);
    EXPECT_EQ(pixelAt(before[1].get(), 4, 4), (Rgba{255, 0, 0, 255}));

    Transform2D view;
    view.translateX = 3;  // taken off after scaling: canvas x lands at x - 3
    view.translateY = 1;
    view.updateCache();
    list->SetViewTransform(view);
    EXPECT_EQ(pm.GetViewTransform(list->BackgroundLayerStack())->translateX, 3.0f);
    for (int32_t i = 0; i < list->FrameCount(); ++i) {
        EXPECT_EQ(pm.GetViewTransform(list->FrameAt(i)->GetLayerStackIndex())->translateX, 3.0f) << i;
    }
    std::vector<om::RefPtr<ilImage>> after;
    list->CollectDisplayLayers(after);
    ASSERT_NE(after[1].get(), nullptr);
    EXPECT_EQ(pixelAt(after[1].get(), 1, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(after[1].get(), 4, 4)[3], 0);
}

TEST_F(FrameDisplay, HidingALayerOfAnotherStackDropsOnlyThatStacksImages) {
    paintBackground(Rgba{255, 255, 255, 255});
    paint(2, ilTile{0, 0, 0, 4, 4, 1}, Rgba{1, 2, 3, 255});
    const int32_t background = list->BackgroundLayerStack();
    ASSERT_NE(background, pm.GetCurrentLayerStackIndex());
    ASSERT_TRUE(pm.IsLayerVisible(1, background));
    list->SetLayerVisible(background, 1, false);
    EXPECT_FALSE(pm.IsLayerVisible(1, background));
    EXPECT_EQ(list->BackgroundFrame()->compositeImage.get(), nullptr);  // rebuilt from the stack on demand
    EXPECT_NE(list->FrameAt(2)->compositeImage.get(), nullptr);

    // A frame that is neither shown nor the background keeps its composite.
    const int32_t other = list->FrameAt(2)->GetLayerStackIndex();
    list->SetLayerVisible(other, 1, false);
    EXPECT_FALSE(pm.IsLayerVisible(1, other));
    EXPECT_NE(list->FrameAt(2)->compositeImage.get(), nullptr);
}

TEST_F(FrameDisplay, PaintOnTheEditedStackReachesItsFrameWhenTheFrameIsLeft) {
    const int32_t stack = pm.GetCurrentLayerStackIndex();
    ASSERT_EQ(stack, list->FrameAt(0)->GetLayerStackIndex());
    Layer* layer = pm.GetLayerStack(stack)->currentLayer.get();
    ASSERT_NE(layer, nullptr);
    const uint8_t green[4] = {0, 255, 0, 255};
    layer->GetImage()->fillTile(2, 2, 0, 5, 5, 1, green, nullptr, nullptr);
    pm.GetLayerStack(stack)->MarkLayerContentChanged(om::RefPtr<Layer>(layer));
    pm.InvalidateRect(ilTile{2, 2, 0, 5, 5, 1}, stack);
    pm.AddDirtyRect(ilTile{2, 2, 0, 5, 5, 1}, stack);

    list->GoToFrame(2, false, false, false, -1, -2, true, true);
    AnimFrame* left = list->FrameAt(0);
    ASSERT_NE(left->compositeImage.get(), nullptr);
    EXPECT_TRUE(left->IsCompositeValid());
    EXPECT_EQ(pixelAt(left->compositeImage.get(), 4, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(left->compositeImage.get(), 10, 10)[3], 0);
    // Its view image was taken from the stack as it left the view.
    ASSERT_NE(left->viewImage.image.get(), nullptr);
    EXPECT_EQ(pixelAt(left->viewImage.image.get(), 4, 4), (Rgba{0, 255, 0, 255}));
    // The composite spans the stack's whole canvas; a thumbnail of that size is the composite itself.
    ilTile bounds;
    static_cast<ilSmartImage*>(left->compositeImage.get())->getDataBounds(bounds);
    om::RefPtr<ilImage> thumb = list->GetThumbnailAt(1, bounds.nx, bounds.ny);
    ASSERT_NE(thumb.get(), nullptr);
    EXPECT_EQ(pixelAt(thumb.get(), 4, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(thumb.get(), 8, 8)[3], 0);
}

TEST_F(FrameDisplay, ThumbnailsAreFittedCentredAndNeverEnlarged) {
    struct Case {
        ilTile composite;
        int32_t w, h;
        ilTile picture;  // where the picture lands in the thumbnail
    };
    const std::vector<Case> cases = {
        {ilTile{0, 0, 0, 800, 600, 1}, 64, 64, ilTile{0, 8, 0, 64, 48, 1}},
        {ilTile{0, 0, 0, 32, 16, 1}, 64, 64, ilTile{16, 24, 0, 32, 16, 1}},
    };
    for (const Case& c : cases) {
        paint(1, c.composite, Rgba{10, 20, 30, 255});
        om::RefPtr<ilImage> thumb = list->GetThumbnailAt(2, c.w, c.h);
        ASSERT_NE(thumb.get(), nullptr);
        const ilTile& p = c.picture;
        EXPECT_EQ(pixelAt(thumb.get(), p.x, p.y), (Rgba{10, 20, 30, 255})) << c.composite.nx;
        EXPECT_EQ(pixelAt(thumb.get(), p.x + p.nx - 1, p.y + p.ny - 1), (Rgba{10, 20, 30, 255})) << c.composite.nx;
        if (p.y > 0) {
            EXPECT_EQ(pixelAt(thumb.get(), p.x, p.y - 1)[3], 0) << c.composite.nx;
        }
        EXPECT_EQ(pixelAt(thumb.get(), p.x + p.nx - 1, p.y + p.ny)[3], 0) << c.composite.nx;
        // Asked again at the same size and unchanged: the cached picture.
        EXPECT_EQ(list->GetThumbnailAt(2, c.w, c.h).get(), thumb.get());
    }
    EXPECT_EQ(list->FrameAt(1)->GetThumbnail(0, 10).get(), nullptr);
    EXPECT_EQ(list->GetThumbnailAt(6, 10, 10).get(), list->GetThumbnailAt(5, 10, 10).get());  // 5 holds on
}

TEST_F(FrameDisplay, ExportImageIsTheFrameOverTheBackground) {
    paintBackground(Rgba{255, 255, 255, 255});
    paint(2, ilTile{4, 4, 0, 8, 8, 1}, Rgba{255, 0, 0, 255});
    om::RefPtr<ilImage> out = list->GetFrameExportImageAt(2);
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(pixelAt(out.get(), 5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out.get(), 20, 20), (Rgba{255, 255, 255, 255}));
    // The frame's own composite is left alone.
    EXPECT_EQ(pixelAt(list->FrameAt(2)->compositeImage.get(), 20, 20)[3], 0);
    EXPECT_EQ(list->GetFrameExportImageAt(7).get(), nullptr);
    EXPECT_EQ(list->GetFrameExportImageAt(-1).get(), nullptr);
}

TEST_F(FrameDisplay, SteppingAtTheEndsKeepsTheDisplay) {
    paintBackground(Rgba{255, 255, 255, 255});
    for (int32_t i = 0; i < 5; ++i) {
        paint(i, ilTile{i * 4, 0, 0, 4, 4, 1}, Rgba{0, 0, 255, 255});
    }
    // During playback every frame is shown from its cached images.
    list->BeginPlayback();
    list->GoToFrame(1, false, false, false, -1, -2, true, true);
    list->DropDisplayCaches();
    om::RefPtr<ilImage> first = list->GetDisplayImage();
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(pixelAt(first.get(), 1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(first.get(), 5, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_FALSE(list->StepBackward(false));
    EXPECT_EQ(list->GetCurrentFrameNumber(), 1u);
    EXPECT_EQ(pixelAt(list->GetDisplayImage().get(), 1, 1), (Rgba{0, 0, 255, 255}));

    list->GoToFrame(6, false, false, false, -1, -2, true, true);  // frame 5 holds on to the last number
    om::RefPtr<ilImage> last = list->GetDisplayImage();
    EXPECT_EQ(pixelAt(last.get(), 17, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(last.get(), 1, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_FALSE(list->StepForward(false));
    EXPECT_EQ(list->GetCurrentFrameNumber(), 6u);
    EXPECT_EQ(pixelAt(list->GetDisplayImage().get(), 17, 1), (Rgba{0, 0, 255, 255}));
    list->EndPlayback();
}

// A frame added after the canvas window moved its display pixels draws into them where the background
// draws, not where the list was first told they were.
TEST_F(FrameDisplay, AFrameAddedAfterTheWindowMovedItsPixelsDrawsWhereTheBackgroundDraws) {
    const int32_t first[2] = {kSize, kSize}, firstOffset[2] = {0, 0};
    list->SetDisplayBitmap(pixels.data(), first, firstOffset, first);
    std::vector<uint8_t> moved(size_t(kSize + 8) * (kSize + 4) * 4, 0);
    const int32_t size[2] = {kSize + 8, kSize + 4}, offset[2] = {3, 5};
    const int32_t background = list->BackgroundLayerStack();
    pm.IsDisplayBitmapBound(moved.data(), size, offset, size, background);
    ASSERT_TRUE(list->AddFrame(6, -1, nullptr, false, false));
    const LayerStack* added = pm.GetLayerStack(list->FindFrame(6)->GetLayerStackIndex());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->boundBitmap, moved.data());
    EXPECT_EQ(added->bitmapWidth, kSize + 8);
    EXPECT_EQ(added->bitmapHeight, kSize + 4);
    EXPECT_EQ(added->viewOffsetX, 3);
    EXPECT_EQ(added->viewOffsetY, 5);
}

}  // namespace
