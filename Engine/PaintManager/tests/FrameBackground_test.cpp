// The flipbook's background view and visibility, stack duplication with the shared selection layer, the
// re-binding of every stack to the current view, and the flattened background of export images.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"
#include "StrokeFixture.h"

namespace {

using Rgba = std::array<int, 4>;

// Reads one pixel through a 1x1x1 tile request. The bytes are widened to int so that a failed
// comparison prints numbers instead of characters.
Rgba pixelAt(ilImage* image, int32_t x, int32_t y) {
    uint8_t p[4] = {0, 0, 0, 0};
    image->getTile(x, y, 0, 1, 1, 1, p, x, y, 0, 1, 1, 1, nullptr);
    return {p[0], p[1], p[2], p[3]};
}

// Fills a size by size square from the origin with one colour. The image's fill pixel is zero, so
// anything outside the square stays transparent; with size 16 the colour covers 0 to 15 on both
// axes.
om::RefPtr<ilImage> filled(int32_t size, Rgba colour) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    const uint8_t c[4] = {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), uint8_t(colour[3])};
    image->fillTile(0, 0, 0, size, size, 1, c, nullptr, nullptr);
    return image;
}

class FrameBackground : public testing::Test {
protected:
    static constexpr int32_t kSize = 16;

    void SetUp() override {
        strokefixture::undoList();
        pm.ClearUndo();
        PaintManager::SetMaxAnimationFrames(1000);
        list = std::make_unique<AnimFrameList>();
        list->InitBackground(&host, -1, nullptr, true);
        list->Configure(kSize, kSize, 4, 24);
        // Frame numbers count from 1 and positions from 0: after this loop FrameAt(1) is frame
        // number 2.
        for (uint32_t n = 2; n <= 3; ++n) {
            EXPECT_TRUE(list->AddFrame(n, -1, nullptr, false, false));
        }
        list->GoToFrame(1, false, false, false, -1, -2, true, true);
        pm.ClearUndo();
    }
    void TearDown() override {
        // The list goes while the undo list still exists, and the undo list is removed last, the
        // reverse of the order in SetUp.
        list.reset();
        pm.ClearUndo();
        strokefixture::removeUndoList();
    }

    // Declared before the list, which is given its address in SetUp, so the host outlives the
    // list.
    PaintManagerTestHost host;
    // One manager serves the whole process, so stacks and undo entries left in it would carry over
    // into the next test.
    PaintManager& pm = PaintManager::Instance();
    std::unique_ptr<AnimFrameList> list;
};

TEST(FrameBackgroundNone, CallsOnAListWithoutBackgroundLeaveEverythingAlone) {
    AnimFrameList list;
    // Non-zero starting values show that the call leaves its arguments unwritten; an origin reset
    // to 0, 0 would fail.
    int32_t x = 7, y = 9;
    list.GetBackgroundOrigin(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    const Transform2D& view = list.GetBackgroundViewTransform();
    EXPECT_EQ(view.translateX, 0.0f);
    EXPECT_EQ(view.scaleX, 1.0f);
    EXPECT_EQ(view.rotation, 0.0f);
    // The opposite of the present value is passed, so the check holds whichever way the switch
    // starts.
    const bool shown = list.IsShowBackground();
    list.SetShowBackground(!shown);
    EXPECT_EQ(list.IsShowBackground(), shown);
    list.SetBackgroundVisible(true, true);
    list.RebindAllStacks();
    EXPECT_EQ(list.DuplicateLayerStack(-1), -1);
}

TEST_F(FrameBackground, OriginAndViewComeFromTheBackgroundStack) {
    const int32_t stack = list->BackgroundLayerStack();
    ASSERT_GE(stack, 0);
    // Different magnitudes and signs reveal swapped axes or a lost sign.
    pm.SetCanvasOrigin(3, -4, stack);
    int32_t x = 0, y = 0;
    list->GetBackgroundOrigin(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    // Addresses are compared, not values: the list hands out the manager's own transform, so a
    // later change to that transform shows through the reference.
    EXPECT_EQ(&list->GetBackgroundViewTransform(), pm.GetViewTransform(stack));
}

TEST_F(FrameBackground, VisibilityAndShowSwitches) {
    const int32_t stack = list->BackgroundLayerStack();
    const bool before = pm.IsBackgroundVisible(stack);
    list->SetBackgroundVisible(before, true);  // unchanged: nothing happens
    EXPECT_EQ(pm.IsBackgroundVisible(stack), before);
    list->SetBackgroundVisible(!before, true);
    EXPECT_EQ(pm.IsBackgroundVisible(stack), !before);
    list->SetBackgroundVisible(before, false);
    EXPECT_EQ(pm.IsBackgroundVisible(stack), before);

    list->SetShowBackground(false);
    EXPECT_FALSE(list->IsShowBackground());
    EXPECT_FALSE(list->IsBackgroundShown());
    list->SetShowBackground(true);
    EXPECT_TRUE(list->IsShowBackground());
}

// The original stack object moves to the returned index and the copy takes over the old one.
// Whoever kept the old index therefore reaches the copy, while a pointer to the object still means
// the original.
TEST_F(FrameBackground, DuplicateKeepsTheSharedSelectionLayerInTheOldSlot) {
    const int32_t old = list->FrameAt(1)->GetLayerStackIndex();
    LayerStack* object = pm.GetLayerStack(old);
    // Holding a reference keeps the layer alive, so the later pointer comparison cannot match a
    // new layer at a reused address.
    const om::RefPtr<Layer> shared = object->selectionLayer;
    const int32_t moved = list->DuplicateLayerStack(old);
    ASSERT_GE(moved, 0);
    EXPECT_NE(moved, old);
    EXPECT_EQ(pm.GetLayerStack(moved), object);
    LayerStack* copy = pm.GetLayerStack(old);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, object);
    EXPECT_EQ(copy->selectionLayer.get(), shared.get());
    EXPECT_EQ(list->DuplicateLayerStack(-1), -1);
    pm.DeleteLayerStack(moved);
}

TEST_F(FrameBackground, RebindGivesEveryStackTheCurrentView) {
    // Starting away from frame 1 makes the return to the current frame observable at the end.
    list->GoToFrame(2, false, false, false, -1, -2, true, true);
    Transform2D view;
    view.translateX = 5;
    view.scaleX = view.scaleY = 2;
    // The inverse scale is set by hand to match: 1 / 2 = 0.5.
    view.invScaleX = view.invScaleY = 0.5f;
    pm.SetViewTransform(view, PaintManager::kCurrent);
    list->Rebind();
    std::vector<int32_t> stacks = {list->BackgroundLayerStack()};
    for (int32_t i = 0; i < list->FrameCount(); ++i) {
        stacks.push_back(list->FrameAt(i)->GetLayerStackIndex());
    }
    for (int32_t s : stacks) {
        const Transform2D* got = pm.GetViewTransform(s);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->translateX, 5.0f) << s;
        EXPECT_EQ(got->scaleX, 2.0f) << s;
    }
    // Rebind returns to the frame shown at the current number.
    EXPECT_EQ(list->GetCurrentFrameNumber(), 2u);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), list->FrameAt(1)->GetLayerStackIndex());
    for (int32_t i = 0; i < list->FrameCount(); ++i) {
        EXPECT_TRUE(list->FrameAt(i)->IsCompositeValid()) << i;
    }
}

TEST_F(FrameBackground, ExportUsesTheFlattenedBackgroundOnlyWhenAskedAndVisible) {
    AnimFrame* background = list->BackgroundFrame();
    const int32_t stack = list->BackgroundLayerStack();
    list->EnsureFrameComposite(background);
    ASSERT_TRUE(background->IsCompositeValid());
    // Blue marks the composite and green the flattened image, so the exported colour tells which
    // one was used.
    background->compositeImage = filled(kSize, Rgba{0, 0, 255, 255});
    const Rgba flat{0, 255, 0, 255};
    background->flattenedImage = filled(kSize, flat);
    AnimFrame* frame = list->FrameAt(1);
    list->EnsureFrameComposite(frame);

    // Only the case with both flags true expects green. A hidden background still expects the blue
    // composite.
    struct Case {
        bool withBackground;
        bool visible;
        Rgba want;
    };
    for (const Case& c : {Case{true, true, flat}, Case{false, true, Rgba{0, 0, 255, 255}},
                          Case{true, false, Rgba{0, 0, 255, 255}}}) {
        pm.SetBackgroundVisible(c.visible, stack, false);
        // The visibility change is a change of the stack: the stand-in composite goes in after it.
        background->compositeImage = filled(kSize, Rgba{0, 0, 255, 255});
        background->compositeVersion = background->GetStackModCount();
        om::RefPtr<ilImage> out = list->GetFrameExportImage(frame, c.withBackground);
        ASSERT_NE(out.get(), nullptr);
        EXPECT_EQ(pixelAt(out.get(), 2, 2), c.want) << c.withBackground << c.visible;
    }
    // A missing flattened image is made from the background stack.
    pm.SetBackgroundVisible(true, stack, false);
    background->flattenedImage.reset();
    ASSERT_NE(list->GetFrameExportImage(frame, true).get(), nullptr);
    EXPECT_NE(background->flattenedImage.get(), nullptr);
}

}  // namespace
