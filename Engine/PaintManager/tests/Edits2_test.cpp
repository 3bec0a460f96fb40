// Layer edits, fills and stack services over the painted stack: each pixel edit undoes and redoes to the
// exact pixels, whole-stack edits swap the stack snapshot, and missing stacks are told to the user.
#include <functional>
#include <string>

#include "Base/PlatformHooks.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "PaintManager/Edits/FillOperation.h"
#include "PaintOps/Fill/PindleFloodFill.h"
#include "StrokeFixture.h"

using namespace strokefixture;

namespace {

// The list is a function-local static because the message hook installed in SetUp captures nothing
// and so has no fixture to write to. It outlives a single test, which is why SetUp has to empty
// it.
std::vector<std::string>& messages() {
    static std::vector<std::string> seen;
    return seen;
}

class Edits2 : public StrokeStack {
protected:
    // The base fixture builds the stack first. The list is cleared after that, so a test sees no
    // messages from earlier tests or from the setup itself.
    void SetUp() override {
        StrokeStack::SetUp();
        messages().clear();
        platformHooks.message = [](const char* text, int32_t, int32_t, int32_t) { messages().push_back(text); };
    }
    int64_t handle() const { return layer()->handle; }
    // Reads one pixel as a 1 by 1 tile. Coordinates are the image's own, so a caller with a canvas
    // position must first subtract the layer's position. The buffer holds four bytes; the one-byte
    // selection mask is read with getTile directly instead.
    uint32_t pixelAt(ilImage* image, int32_t x, int32_t y) const {
        uint32_t px = 0;
        image->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
        return px;
    }
};

// Compared with the whole recorded text, so a change of wording in the program has to be made here
// too.
const char kNoLayer[] = "No image layer present. Please create a new Image Layer before using Floodfill.";

TEST_F(Edits2, PixelEditsUndoAndRedoToTheExactPixels) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        // A function rather than a pointer, so that each snapshot reads the image held at that
        // moment, even if undo or redo has put another one in its place.
        std::function<ilImage*()> image;  // the image the edit changes
    };
    const std::vector<Case> cases = {
        {"clear by handle", [this] { pm.ClearLayerByHandle(handle(), false); },
         [this] { return layerImage(); }},
        {"clear rect", [this] { pm.ClearLayerRect(ilTile{60, 60, 0, 30, 20, 1}, handle(), true); },
         [this] { return layerImage(); }},
        {"select all", [this] { pm.SelectAll(slot); },
         [this] { return stack->selectionLayer->GetImage(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pm.ClearUndo();
        if (stack->selectionLayer) {
            stack->ClearSelection();
        }
        // Each case ends with its edit redone, so the first clear leaves the layer without its
        // box. Without this refill the rect clear would find nothing to remove, and the check that
        // undo changes the pixels would fail.
        fillBox(layerImage(), 40, 40, 100, 100, 0xFF804000u);
        const size_t before = undoList().GetEntries().size();
        c.edit();
        ASSERT_EQ(undoList().GetEntries().size(), before + 1);
        EXPECT_TRUE(newestRecord()->HasTag("KvdStroke"));
        ilImage* changed = c.image();
        const std::vector<uint32_t> after = snapshot(changed);
        undoNewest();
        const std::vector<uint32_t> restored = snapshot(c.image());
        // Rules out an edit that changed nothing, for which the undo and redo comparisons would
        // prove nothing.
        EXPECT_NE(restored, after);
        redoNewest();
        EXPECT_EQ(snapshot(c.image()), after);
    }
}

TEST_F(Edits2, ClearsReachOnlyWhatTheyName) {
    // The tile is origin then size: x runs from 60 to 89 and y from 60 to 79. The probes below
    // take two opposite corners inside and the first pixel past the right and the bottom edge.
    pm.ClearLayerRect(ilTile{60, 60, 0, 30, 20, 1}, handle(), false);
    EXPECT_TRUE(undoList().GetEntries().empty());  // no record asked for
    EXPECT_EQ(pixelAt(layerImage(), 60, 60), 0u);
    EXPECT_EQ(pixelAt(layerImage(), 89, 79), 0u);
    EXPECT_EQ(pixelAt(layerImage(), 90, 60), 0xFF804000u);
    EXPECT_EQ(pixelAt(layerImage(), 60, 80), 0xFF804000u);

    // Inside the selection: the stack's clear reaches what the mask leaves free (255 - mask), so the
    // covered corner keeps its pixels and the rest goes.
    stack->ClearSelection();
    const uint8_t selected = 255;
    // The block covers 40 to 59 both ways. At (45, 45) the free part is 255 - 255 = 0, so the
    // pixel stays; at (100, 100) the mask is 0, the free part is 255 and the pixel is cleared.
    stack->selectionLayer->GetImage()->fillTile(40, 40, 0, 20, 20, 1, &selected, nullptr, nullptr);
    stack->ShowSelection(true);
    // Stops the test if the mask isn't taken for a selection, since the clear below would then say
    // nothing about masking.
    ASSERT_TRUE(stack->HasSelection());
    pm.ClearLayerByHandle(handle(), true);
    EXPECT_EQ(pixelAt(layerImage(), 45, 45), 0xFF804000u);
    EXPECT_EQ(pixelAt(layerImage(), 100, 100), 0u);

    // With false the same selection is ignored, so the corner that just survived goes too and the
    // whole layer reads 0.
    pm.ClearLayerByHandle(handle(), false);
    EXPECT_EQ(countDifferent(pixels(), std::vector<uint32_t>(size_t(kSide) * kSide, 0u)), 0u);
}

// Select all masks every pixel, stored or not (255 masks a pixel off): the start of a selection that a
// tool then frees. Undo gives the free mask back.
TEST_F(Edits2, SelectAllMasksEveryPixelAndUndoes) {
    stack->ClearSelection();
    // A value between the two extremes: undo must bring back the stored 128, which neither a blank
    // nor a full mask would give.
    const uint8_t half = 128;
    stack->selectionLayer->GetImage()->fillTile(40, 40, 0, 20, 20, 1, &half, nullptr, nullptr);
    pm.SelectAll(slot);
    const int64_t selectAll = newestRecord()->GetUndoHandle();
    ilImage* mask = stack->selectionLayer->GetImage();
    uint8_t inside = 0, far = 0;
    mask->getTile(50, 50, 0, 1, 1, 1, &inside, 50, 50, 0, 1, 1, 1, nullptr);
    // A point far outside the painted block, where the mask had nothing written, so it shows what
    // unstored pixels read as.
    mask->getTile(-5000, 9000, 0, 1, 1, 1, &far, -5000, 9000, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(inside, 255);
    EXPECT_EQ(far, 255);
    bool refresh = false;
    ASSERT_TRUE(undoList().UndoByHandle(selectAll, &refresh));
    // Fetched again because undo may have replaced the mask image. Both variables still hold 255,
    // so a read that wrote nothing would fail the checks below.
    mask = stack->selectionLayer->GetImage();
    mask->getTile(50, 50, 0, 1, 1, 1, &inside, 50, 50, 0, 1, 1, 1, nullptr);
    mask->getTile(-5000, 9000, 0, 1, 1, 1, &far, -5000, 9000, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(inside, 128);
    EXPECT_EQ(far, 0);
}

TEST_F(Edits2, FlipCanvasMirrorsEveryLayerAndUndoesAsAWholeStack) {
    // A flip along neither axis does nothing and must leave no record.
    pm.FlipCanvas(false, false, slot);
    EXPECT_TRUE(undoList().GetEntries().empty());

    // A mark in one corner makes the picture lopsided, so a mirrored result can be told from an
    // unchanged one.
    fillBox(layerImage(), 0, 0, 10, 10, 0xFF0000FFu);
    const ilTile canvas = stack->GetCanvasRect();
    const std::vector<uint32_t> before = pixels();
    pm.FlipCanvas(true, false, slot);
    ASSERT_EQ(undoList().GetEntries().size(), 1u);
    EXPECT_TRUE(newestRecord()->HasTag("KvdLayerStack"));
    LayerStack* flipped = pm.GetLayerStack(slot);
    // The flip puts a different stack object in the slot, so layers must be looked up through it;
    // the fixture's pointer still names the old one.
    ASSERT_NE(flipped, stack);
    // The red corner is now at the right edge of the canvas.
    Layer* top = flipped->currentLayer.get();
    ASSERT_NE(top, nullptr);
    // Last canvas column, turned into image coordinates. For a canvas starting at 0 and 200 wide
    // with the layer at 30, that is 0 + 200 - 1 - 30 = 169.
    const int32_t right = canvas.x + canvas.nx - 1 - top->GetPositionX();
    EXPECT_EQ(pixelAt(top->GetImage(), right, 0), 0xFF0000FFu);
    undoNewest();
    // Compares pointers, not just pixels: undo puts the former stack object back instead of
    // mirroring a second time, and redo returns the flipped one.
    EXPECT_EQ(pm.GetLayerStack(slot), stack);
    EXPECT_EQ(pixels(), before);
    redoNewest();
    EXPECT_EQ(pm.GetLayerStack(slot), flipped);
}

TEST_F(Edits2, AddLayerAtPlacesLayersAndTextLayers) {
    // Both refusals, a handle that isn't a group and one that doesn't exist, return -1 and leave
    // the undo list empty.
    EXPECT_EQ(pm.AddLayerAt(handle(), nullptr, true, {}), -1);  // a paint layer is no group
    EXPECT_EQ(pm.AddLayerAt(987654, nullptr, true, {}), -1);
    EXPECT_TRUE(undoList().GetEntries().empty());

    const int64_t last = pm.AddLayerAt(-1, nullptr, true, {});
    ASSERT_NE(last, -1);
    LayerStack* afterAdd = pm.GetLayerStack(slot);  // the snapshot swapped the slot's stack
    // Handle -1 places the layer last. Indexes count from 1, so the last index equals the layer
    // count.
    EXPECT_EQ(afterAdd->IndexOfHandle(last, true), afterAdd->LayerCount(true));

    const int64_t group = pm.AddLayerGroup(omString::IString(u"G"), false, slot, -1, -2, true);
    ASSERT_GE(group, 0);
    PaintManager::LayerAddDesc desc;
    desc.stackIndex = slot;
    const int64_t inGroup = pm.AddLayerAt(group, nullptr, true, desc);
    ASSERT_NE(inGroup, -1);
    // The stack is asked for again after each addition, because a pointer taken earlier may name a
    // stack that is no longer in the slot.
    Layer* added = pm.GetLayerStack(slot)->FindLayerByHandle(inGroup);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->parent, nullptr);
    EXPECT_EQ(added->parent->handle, group);

    const int64_t textLayer = pm.AddTextLayer(nullptr, 5.0f, 7.0f);
    ASSERT_NE(textLayer, -1);
    LayerStack* now = pm.GetLayerStack(slot);
    EXPECT_EQ(pm.GetLayerFlags(textLayer, slot), 164u);  // inside the group, and no ordinary layer
    Layer* t = now->FindLayerByHandle(textLayer);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPositionX(), 5);
    EXPECT_EQ(t->GetPositionY(), 7);
    // The toggles are looked up by index, not by handle, hence the conversion.
    EXPECT_FALSE(pm.AreLayerTogglesInitialized(now->IndexOfHandle(textLayer, true), slot));
}

TEST_F(Edits2, FlattenCompositesEveryLayerOverTheBackgroundWhenAsked) {
    EXPECT_FALSE(pm.FlattenLayerStack(400, 0));
    const ilTile canvas = stack->GetCanvasRect();
    // Needed for the size checks to mean anything. A canvas 200 wide takes two pages of 128, or
    // 256 pixels, so a result rounded up to pages would show; at 256 wide both sizes would agree.
    ASSERT_NE(canvas.nx % 128, 0) << "a canvas that fills whole pages hides the fault";
    om::RefPtr<ilImage> flat = pm.FlattenLayerStack(slot, 0);
    ASSERT_TRUE(flat);
    flat->validate();
    EXPECT_EQ(flat->getWidth(), canvas.nx);
    EXPECT_EQ(flat->getHeight(), canvas.ny);
    EXPECT_EQ(pixelAt(flat.get(), 50, 50), 0xFF804000u);
    EXPECT_EQ(pixelAt(flat.get(), 10, 10), 0u);
    // Same stack with the background requested: the empty pixel (10, 10) changes from 0 to the
    // background, while the opaque one at (50, 50) still hides it.
    om::RefPtr<ilImage> withBackground = pm.FlattenLayerStack(slot, 0x8000);
    ASSERT_TRUE(withBackground);
    withBackground->validate();
    EXPECT_EQ(withBackground->getWidth(), canvas.nx);
    EXPECT_EQ(withBackground->getHeight(), canvas.ny);
    // The last canvas pixel still carries the background.
    EXPECT_EQ(pixelAt(withBackground.get(), canvas.nx - 1, canvas.ny - 1), stack->BackgroundPixel());
    EXPECT_EQ(pixelAt(withBackground.get(), 10, 10), stack->BackgroundPixel());
    EXPECT_EQ(pixelAt(withBackground.get(), 50, 50), 0xFF804000u);
}

TEST_F(Edits2, PutLayersIntoGroupsMovesOnlyEntriesWhoseParentIsAGroup) {
    const int64_t paint = handle();
    const int64_t group = pm.AddLayerGroup(omString::IString(u"G"), false, slot, -1, -2, true);
    const int64_t other = pm.AddLayer(nullptr, nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
    ASSERT_GE(group, 0);
    ASSERT_NE(other, -1);
    // paint goes into the group; other names the paint layer, which is no group, and stays.
    const int64_t second = pm.AddLayer(nullptr, nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
    ASSERT_NE(second, -1);
    // The second list gives each entry's parent as a position in the first list, counted from 1,
    // with 0 for none. So paint and second name entry 2, the group, while other names entry 1, the
    // paint layer.
    pm.PutLayersIntoGroups({paint, group, other, second}, {2, 0, 1, 2}, slot);
    LayerStack* now = pm.GetLayerStack(slot);
    Layer* moved = now->FindLayerByHandle(paint);
    Layer* stayed = now->FindLayerByHandle(other);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(stayed, nullptr);
    ASSERT_NE(moved->parent, nullptr);
    EXPECT_EQ(moved->parent->handle, group);
    EXPECT_EQ(stayed->parent, nullptr);
    Layer* also = now->FindLayerByHandle(second);
    ASSERT_NE(also, nullptr);
    ASSERT_NE(also->parent, nullptr);
    EXPECT_EQ(also->parent->handle, group);
}

TEST_F(Edits2, FillOperationsRecordRunAndRelease) {
    // Has no state, so the run is refused before any undo record is made.
    FillOperation unprepared;
    EXPECT_FALSE(pm.RunFillOperation(unprepared, handle(), slot));
    EXPECT_TRUE(undoList().GetEntries().empty());

    FillOperation fill;
    fill.rect = ilTile{0, 0, 0, 30, 30, 1};
    fill.state = std::make_unique<GradientFillParams>();
    fill.state->mode = 0;
    fill.state->solidColour = 0xFF00FF00u;
    fill.state->setRegion(fill.rect);
    const uint8_t none = 0;
    // One byte per pixel, reading 0 wherever nothing is written; only the 30 by 30 block that
    // matches the fill's region gets 255.
    om::RefPtr<ilImage> mask(new ilSmartImage(ilPixel(ilUChar, 1, &none)));
    const uint8_t all = 255;
    mask->fillTile(0, 0, 0, 30, 30, 1, &all, nullptr, nullptr);
    fill.state->setMask(mask.get());
    const std::vector<uint32_t> before = pixels();
    const bool changed = pm.RunFillOperation(fill, handle(), slot);
    // The run uses the operation up: its state is released whatever the result, and one record is
    // made even if no pixel changed. That is why only the pixel comparisons depend on the returned
    // flag.
    EXPECT_FALSE(fill.IsPrepared());
    ASSERT_EQ(undoList().GetEntries().size(), 1u);
    EXPECT_EQ(pm.lastFillUndo.get(), newestRecord());
    if (changed) {
        const std::vector<uint32_t> after = pixels();
        EXPECT_NE(after, before);
        undoNewest();
        EXPECT_EQ(pixels(), before);
        redoNewest();
        EXPECT_EQ(pixels(), after);
    }
    // Finishing an operation that the run already released is accepted and tells the user nothing,
    // as the stack exists.
    pm.FinishFillOperation(fill, handle(), slot);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Edits2, FillsWithoutAStackTellTheUserAndChangeNothing) {
    FillOperation fill;
    // Gives the operation a state, so the refusal below comes from the missing stack 400 and not
    // from an unprepared fill.
    fill.state = std::make_unique<GradientFillParams>();
    GradientFillParams record;
    FillRegionRecord region;
    EXPECT_FALSE(pm.RunFillOperation(fill, handle(), 400));
    // A refused run leaves the operation prepared, unlike one that went through.
    EXPECT_TRUE(fill.IsPrepared());
    pm.FinishFillOperation(fill, handle(), 400);
    EXPECT_FALSE(pm.RunFill(record, handle(), 400));
    EXPECT_EQ(pm.GradientFillRegion(5, 5, 0, region, false, nullptr, 400, -1), nullptr);
    pm.FloodFillSelection(5, 5, 0, nullptr, false, nullptr, -1, 400);
    // Five calls, one message each: the run, the finish, the plain fill, the region fill and the
    // selection flood fill.
    ASSERT_EQ(messages().size(), 5u);
    for (const std::string& m : messages()) {
        EXPECT_EQ(m, kNoLayer);
    }
    EXPECT_TRUE(undoList().GetEntries().empty());
}

TEST_F(Edits2, APendingFillOnAnEmptyLayerFillsItAndUndoes) {
    pm.ClearLayerByHandle(handle(), false);
    // Drops the record of the clear above, so the single entry counted later belongs to the fill.
    pm.ClearUndo();
    stack->fillColor = PaintColor{0.0f, 0.0f, 1.0f, 1.0f};
    const std::vector<uint32_t> empty = pixels();
    pm.ApplyPendingFill(slot);
    ASSERT_EQ(undoList().GetEntries().size(), 1u);
    EXPECT_EQ(pm.lastFillUndo.get(), newestRecord());
    const std::vector<uint32_t> filled = pixels();
    EXPECT_NE(filled, empty);
    undoNewest();
    EXPECT_EQ(pixels(), empty);
    redoNewest();
    EXPECT_EQ(pixels(), filled);
}

TEST_F(Edits2, APendingFloodFillIsAppliedAgainOnceAndUndoes) {
    const ilTile canvas = stack->GetCanvasRect();
    // The stack's smart pointer takes ownership of the operation. Its rectangle spans 40 to 139
    // both ways: the seed (50, 50) lies inside and the probe (10, 10) outside, where pixels must
    // stay 0.
    stack->fillOperation.reset(new PindleFloodFillOperation(canvas, ilTile{40, 40, 0, 100, 100, 1}, 0, 0, false, false,
                                                            false));
    stack->fillOperation->fill(50, 50, 0.0f, layerImage());
    stack->fillOperation->lastColour = PaintColor{1.0f, 0.0f, 0.0f, 1.0f};
    // Taken after the first fill call and before the pending one is applied, so undo has to return
    // to exactly this state.
    const std::vector<uint32_t> before = pixels();
    pm.ApplyPendingFill(slot);
    ASSERT_EQ(undoList().GetEntries().size(), 1u);
    // The operation is gone from the stack once applied, so a later call can't apply it a second
    // time.
    EXPECT_FALSE(pm.GetLayerStack(slot)->fillOperation);
    const std::vector<uint32_t> after = pixels();
    EXPECT_NE(pixelAt(layerImage(), 50, 50), 0xFF804000u);
    EXPECT_EQ(pixelAt(layerImage(), 10, 10), 0u);
    undoNewest();
    EXPECT_EQ(pixels(), before);
    redoNewest();
    EXPECT_EQ(pixels(), after);
}

TEST_F(Edits2, ColorAdjustImageRefusesEmptyImages) {
    EXPECT_FALSE(pm.ColorAdjustImage(nullptr, nullptr, nullptr));
    EXPECT_TRUE(pm.ColorAdjustImage(layerImage(), nullptr, nullptr));  // no parameters: pixels kept
    EXPECT_EQ(pixelAt(layerImage(), 50, 50), 0xFF804000u);
}

TEST_F(Edits2, StackServicesLeaveMissingStacksAlone) {
    float x = 3.0f, y = 4.0f;
    // The coordinates are passed by reference and changed in place. Without a stack they must keep
    // their exact values, hence the strict comparison; the mapped ones below may differ by
    // rounding.
    pm.LayerToView(x, y, 1, 400);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    pm.LayerToView(x, y, 1, slot);  // identity view, layer at the origin
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    // These calls return nothing to check. The test asks that they come back, with or without a
    // stack, and that the painted pixel is unchanged afterwards.
    pm.MarkCompositeDirty(400);
    pm.MarkCompositeDirty(slot);
    pm.DetachStampTarget();
    pm.SyncCurrentLayer(true, true);
    EXPECT_EQ(pixelAt(layerImage(), 50, 50), 0xFF804000u);
}

}  // namespace
