// The manager's calls onto the stack's own operations: neutral answers for every way of naming nothing,
// derived stacks and content copies, proxy mode, the hit test, the layer objects through a stack clone,
// the display-bitmap binding, the small switches, and the image library's preview host over a real stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StampRenderer.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Image/Adjust/ConvolutionImg.h"
#include "Image/Adjust/ImageAdjustPreview.h"
#include "Image/Adjust/ImageAdjustPreviewHost.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/ShapeLayer.h"
#include "PaintSource/ImagePaintObj.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"
#include "PaintOps/PaintOps.h"

namespace {

// A layer image holding one solid colour in a box (transparent elsewhere).
om::RefPtr<ilSmartImage> boxImage(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t rgba[4]) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    image->fillTile(x, y, 0, w, h, 1, rgba, nullptr, nullptr);
    return image;
}

// Returns one byte for each channel the image reports, so comparing two results also catches a
// differing channel count.
std::vector<uint8_t> pixelAt(ilImage* image, int32_t x, int32_t y) {
    ilPixel p;
    // The pixel starts with no type and no channels, so the count used below is what getPixel
    // filled in.
    p.set(ilNoDataType, 0, nullptr);
    image->getPixel(x, y, 0, p);
    std::vector<uint8_t> v;
    for (int32_t c = 0; c < p.count; ++c) {
        v.push_back(uint8_t(p.channelValue(c)));
    }
    return v;
}

// Every pixel of the box, for comparisons.
std::vector<uint8_t> pixelsOf(ilImage* image, const ilTile& box) {
    // Sized for four one-byte channels per pixel: a 40 by 30 box takes 4800 bytes. The image
    // passed in has to match that layout, and just the plane at z 0 is read.
    std::vector<uint8_t> out(size_t(box.nx) * size_t(box.ny) * 4);
    image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    return out;
}

og_curve* rectangleCurve(double x0, double y0, double x1, double y1) {
    // Five points with the first repeated at the end, so that the outline closes.
    std::vector<double> xy{x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    int status = 0;
    og_spline* spline = og_spline_from_data(1, 4, nullptr, 0, xy.data(), 2, 0, &status);
    return og_program_calls_builtin().curve_from_spline(spline);
}

constexpr uint8_t kRed[4] = {255, 0, 0, 255};
constexpr uint8_t kGreen[4] = {0, 255, 0, 255};
constexpr uint8_t kBlue[4] = {0, 0, 255, 255};

// Fixture that builds small documents of solid boxes, whose expected pixels can be worked out by
// hand. The manager is the shared instance, so tests that change its settings put them back.
class StackOpsTest : public testing::Test {
protected:
    // Adds a paint layer on top of the stack holding img; its handle.
    int64_t addLayer(int32_t slot, ilImage* img) {
        LayerStack& stack = *pm.GetLayerStack(slot);
        // The current layer count is passed as the position, which puts the new layer on top of
        // those already there.
        stack.AddLayer(img, nullptr, false, false, false, false, 0, stack.LayerCount(false), false, 0, 0, false, 0,
                       false);
        // The handle is read from the current layer, so this relies on AddLayer having made the
        // new layer current.
        return stack.currentLayer->handle;
    }
    // Three layers: red over the whole canvas, green in (20, 20, 40, 30), blue in (100, 50, 30, 30).
    int32_t makeDocument() {
        const int32_t slot = pm.CreateLayerStack(nullptr);
        addLayer(slot, boxImage(0, 0, host.width, host.height, kRed).get());
        addLayer(slot, boxImage(20, 20, 40, 30, kGreen).get());
        addLayer(slot, boxImage(100, 50, 30, 30, kBlue).get());
        return slot;
    }
    // Layer indices count from 1 at the bottom: in makeDocument's stack red is 1, green is 2 and
    // blue is 3.
    Layer* layerAt(int32_t slot, int32_t index) { return pm.GetLayerStack(slot)->LayerAt(index, true); }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
};

TEST_F(StackOpsTest, EveryWayOfNamingNothingGivesTheNeutralAnswer) {
    struct Address {
        const char* what;
        int32_t stack;
        int32_t layer;
        int64_t handle;
    };
    // -2 before any stack exists names none; the last address names a real stack but no layer.
    std::vector<Address> addresses{{"current, none", -2, 1, 0}, {"none", -1, 1, 0}, {"empty slot", 300, 1, 0}};
    // This stack exists only to be deleted again: being current, it leaves the manager with none
    // current, as the assertion below confirms.
    const int32_t real = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(real);
    const int64_t only = addLayer(real, boxImage(0, 0, 10, 10, kRed).get());
    pm.DeleteLayerStack(real);
    ASSERT_EQ(pm.GetCurrentLayerStackIndex(), -1);
    const int32_t slot = pm.CreateLayerStack(nullptr);
    const int64_t kept = addLayer(slot, boxImage(0, 0, 10, 10, kRed).get());
    // Index 9 is past the single layer of this stack, and the offset of 1000 keeps the handle away
    // from both layers made here.
    addresses.push_back({"missing layer", slot, 9, only + 1000});

    for (size_t k = 0; k < addresses.size(); ++k) {
        const Address& a = addresses[k];
        SCOPED_TRACE(a.what);
        if (k == 0) {
            // Creating the last stack made it current, so the state is cleared by hand. Index and
            // reference describe the same stack and have to be cleared together.
            pm.currentStackIndex = -1;  // the current-stack case runs with no current stack
            pm.currentStack.reset();
        } else {
            pm.SetCurrentLayerStack(slot);
        }
        // The calls in this block need just a stack, so they would succeed for the last address,
        // which names a real one. They are made only where the stack itself is missing.
        const bool noStack = a.stack != slot;
        if (noStack) {
            EXPECT_EQ(pm.CreateDerivedLayerStack(nullptr, 0.5f, a.stack, true), -1);
            EXPECT_EQ(pm.RenderLayerStackDisplay(a.stack, true), nullptr);
            EXPECT_EQ(pm.GetDirtyPages(a.stack), nullptr);
            EXPECT_TRUE(pm.GetUpdateRect(a.stack).isEmpty());
            uint8_t pixels[16] = {};
            const int32_t size[2] = {2, 2}, offset[2] = {0, 0};
            EXPECT_FALSE(pm.IsDisplayBitmapBound(pixels, size, offset, size, a.stack));
            EXPECT_EQ(pm.CountStaleLayerImages(nullptr, 1.0f, 0, a.stack), 0);
            LayerProxyParams params;
            EXPECT_EQ(pm.EnterProxyMode(params, 1, &a.layer, a.stack), nullptr);
            // The failed call must not have fallen through to the real stack and put that into
            // proxy mode.
            EXPECT_FALSE(pm.IsInProxyMode(slot));
            EXPECT_FALSE(pm.SelectLayerAtPoint(5, 5, false, 0, a.stack));
        }
        EXPECT_EQ(pm.GetLayerTextObj(a.handle, a.stack), nullptr);
        EXPECT_EQ(pm.GetLayerLabelImage(a.handle, a.stack), nullptr);
        EXPECT_EQ(pm.GetShapeList(a.layer, a.stack), nullptr);
        EXPECT_EQ(pm.GetLayerShape(a.layer, a.stack), nullptr);
        EXPECT_EQ(pm.GetShapeLayerHead(a.layer, a.stack), nullptr);
        EXPECT_FALSE(pm.LayerHasShapes(a.layer, a.stack));
        EXPECT_FALSE(pm.IsWarpShapeLayer(a.layer, a.stack));
        EXPECT_FALSE(pm.AreLayerTogglesInitialized(a.layer, a.stack));

        // Setters change nothing anywhere.
        om::RefPtr<LayerTextObj> words(new LayerTextObj);
        // The temporary reference from boxImage ends with this statement, so label has to take its
        // own reference from the raw pointer.
        om::RefPtr<ilImage> label(boxImage(0, 0, 4, 4, kBlue).get());
        pm.SetLayerTextObj(words.get(), a.handle, a.stack);
        pm.SetLayerLabelImage(label.get(), a.handle, a.stack);
        pm.SetLayerTogglesInitialized(true, a.layer, a.stack);
        pm.SetLayerShown(false, a.layer, a.stack);
        const float quad[8] = {0, 0, 10, 0, 10, 10, 0, 10};
        pm.TransformProxyLayers(quad, 1, 0, 1.0, 1.0, a.stack);
        pm.TransformProxyLayersWithPivot(Transform2D{}, 1, 1, a.stack);
        pm.RebindProxyLayers(a.stack);
        Transform2D shift;
        shift.translateX = -5;
        pm.SetLayerTransform(shift, 1, &a.layer, 1, a.stack, 1, false);
        // The address is tried both as target and as source. For the last one both arguments name
        // the same slot, and copying a stack onto itself must still leave its layer to be found by
        // handle.
        pm.CopyLayerStackContents(a.stack, slot);
        pm.CopyLayerStackContents(slot, a.stack);
        // The first three addresses use layer index 1, which does exist in the real stack. Had a
        // setter fallen back to that stack, its text, label, flag or the shift of -5 would show up
        // here.
        Layer* layer = pm.GetLayerStack(slot)->FindLayerByHandle(kept);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->textObject.get(), nullptr);
        EXPECT_EQ(layer->labelImage.get(), nullptr);
        EXPECT_EQ(layer->paneFlag, 0);
        EXPECT_EQ(layer->positionX, 0.0f);
        EXPECT_EQ(pm.GetLayerCount(slot, true), 1);
    }
}

TEST_F(StackOpsTest, DerivedStackAtScaleOneEqualsItsSourceAndIsNotCurrent) {
    const int32_t source = makeDocument();
    LayerProxyParams params;
    const int32_t proxied = 2;
    // Proxy mode is entered on purpose, because deriving a stack has to end it on the source
    // before the layers are read.
    pm.EnterProxyMode(params, 1, &proxied, source);
    ASSERT_TRUE(pm.IsInProxyMode(source));
    // A value other than the usual 0, so that the derived stack can be seen to pick it up.
    pm.SetStackMode(3);

    const int32_t derived = pm.CreateDerivedLayerStack(nullptr, 1.0f, source, false);
    ASSERT_GE(derived, 0);
    EXPECT_NE(derived, source);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), source);
    EXPECT_FALSE(pm.IsInProxyMode(source));  // the source left proxy mode first
    EXPECT_EQ(pm.GetLayerStack(derived)->stackMode, 3);
    ASSERT_EQ(pm.GetLayerCount(derived, true), 3);
    const ilTile canvas{0, 0, 0, host.width, host.height, 1};
    // Both stacks are composed with the same flags and compared byte for byte over the canvas. At
    // scale 1 no resampling difference is accepted.
    const om::RefPtr<ilImage> want = pm.GetLayerStack(source)->CompositeLayersWithFlags(0xFFFF);
    const om::RefPtr<ilImage> got = pm.GetLayerStack(derived)->CompositeLayersWithFlags(0xFFFF);
    EXPECT_TRUE(pixelsOf(got.get(), canvas) == pixelsOf(want.get(), canvas));

    const int32_t half = pm.CreateDerivedLayerStack(nullptr, 0.5f, source, true);
    ASSERT_GE(half, 0);
    // The source, the copy at scale 1 and the copy at 0.5.
    EXPECT_EQ(pm.GetStackCount(), 3);
    // The mode belongs to the manager, which outlives this test, so it is put back.
    pm.SetStackMode(0);
}

// A reduced preview (the adjustment dialog's) of top-level layers reads their reduced copies. No timer
// builds those for every layer any more: the preview builds what it reads, and shows what it showed when
// the timer had built them first. A translucent layer and a group's member are drawn from full size.
TEST_F(StackOpsTest, AReducedPreviewBuildsTheReducedCopiesItReadsAndShowsTheSame) {
    // A fixed seed gives the same noise on each run, so the comparisons below are repeatable.
    std::mt19937 rng(11);
    const auto noise = [&] {
        const uint8_t zero[4] = {0, 0, 0, 0};
        om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        // Blocks of 3 pixels are finer than the 4 canvas pixels that one pixel stands for at scale
        // 0.25, so drawing from reduced copies and drawing from full size give visibly different
        // results. Alpha 255 leaves the layer opacity as the only source of translucency.
        for (int32_t y = 0; y < host.height; y += 3) {
            for (int32_t x = 0; x < host.width; x += 3) {
                const uint8_t pixel[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
                image->fillTile(x, y, 0, 3, 3, 1, pixel, nullptr, nullptr);
            }
        }
        return image;
    };
    const int32_t slot = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(slot);
    addLayer(slot, noise().get());
    addLayer(slot, noise().get());
    addLayer(slot, noise().get());
    pm.SetLayerOpacity(0.5f, 3, slot);
    LayerStack& stack = *pm.GetLayerStack(slot);
    const ilTile canvas{0, 0, 0, host.width, host.height, 1};
    // One whole preview run: derive, compose, read the pixels out, delete. A new derived stack is
    // made each time, so what carries over from one run to the next is what the source layers
    // themselves keep.
    const auto preview = [&](bool allowDownsampled) {
        const int32_t derived = pm.CreateDerivedLayerStack(nullptr, 0.25f, slot, allowDownsampled);
        EXPECT_GE(derived, 0);
        const om::RefPtr<ilImage> image = pm.GetLayerStack(derived)->CompositeLayersWithFlags(0xFFFF);
        std::vector<uint8_t> pixels = pixelsOf(image.get(), canvas);
        pm.DeleteLayerStack(derived);
        return pixels;
    };
    // None of the layers may have reduced copies yet, or the checks below could not show that the
    // preview built them.
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_FALSE(layerAt(slot, i)->HasDownsampleLevels()) << i;
    }
    // This run has to come first, while the copies are still missing. Layer 1 gets its copies too,
    // although the opaque layer 2 covers it.
    const std::vector<uint8_t> built = preview(true);
    EXPECT_TRUE(layerAt(slot, 1)->HasDownsampleLevels());
    EXPECT_TRUE(layerAt(slot, 2)->HasDownsampleLevels());
    EXPECT_FALSE(layerAt(slot, 3)->HasDownsampleLevels());  // translucent: drawn from full size
    EXPECT_NE(built, preview(false));                        // the reduced copies were read

    for (Layer* layer = stack.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        layer->RebuildCachedImage(true);  // what the timer did for every top-level layer
    }
    // With the copies now built beforehand, the result must equal the one where the preview built
    // them on demand.
    EXPECT_EQ(built, preview(true));

    // A member of a group keeps none of its own: the timer never built them for it.
    const int32_t grouped = pm.CreateLayerStack(nullptr);
    addLayer(grouped, noise().get());
    LayerStack& withGroup = *pm.GetLayerStack(grouped);
    // Grouping the single layer turns the stack's first layer into a group, with the noise layer
    // as its child.
    ASSERT_GT(withGroup.GroupLayersByHandle(std::vector<int64_t>{withGroup.currentLayer->handle}, false), 0);
    LayerGroup* group = LayerGroup::AsGroup(withGroup.firstLayer.get());
    ASSERT_NE(group, nullptr);
    Layer* member = group->firstChild.get();
    ASSERT_NE(member, nullptr);
    const int32_t derived = pm.CreateDerivedLayerStack(nullptr, 0.25f, grouped, true);
    ASSERT_GE(derived, 0);
    EXPECT_FALSE(member->HasDownsampleLevels());
}

TEST_F(StackOpsTest, CopiedContentsAreClonesTheSourceKeeps) {
    const int32_t source = makeDocument();
    const int32_t copy = pm.CreateLayerStack(nullptr);
    addLayer(copy, boxImage(0, 0, 5, 5, kBlue).get());  // replaced by the copy
    pm.CopyLayerStackContents(copy, source);

    ASSERT_EQ(pm.GetLayerCount(copy, true), 3);
    // The objects must differ while their pixels agree. At (25, 25) layer 1 is red, layer 2 is
    // green, and layer 3 is transparent because the blue box starts at x 100.
    for (int32_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(layerAt(copy, i), layerAt(source, i));
        EXPECT_TRUE(pixelAt(layerAt(copy, i)->GetImage(), 25, 25) == pixelAt(layerAt(source, i)->GetImage(), 25, 25));
    }
    // Painting the copy leaves the source as it was.
    const uint8_t white[4] = {255, 255, 255, 255};
    // The white square covers 20 to 24 in both directions, so (22, 22) lies inside it. If the two
    // stacks shared the image, the source would read white there instead of green.
    layerAt(copy, 2)->GetImage()->fillTile(20, 20, 0, 5, 5, 1, white, nullptr, nullptr);
    EXPECT_EQ(pixelAt(layerAt(source, 2)->GetImage(), 22, 22), std::vector<uint8_t>(kGreen, kGreen + 4));
}

TEST_F(StackOpsTest, ProxyEnterThenExitKeepsThePixels) {
    const int32_t slot = makeDocument();
    const ilTile box{20, 20, 0, 40, 30, 1};
    // The pixels are saved before proxy mode is entered, as the reference for the comparison after
    // leaving it.
    const std::vector<uint8_t> before = pixelsOf(layerAt(slot, 2)->GetImage(), box);
    LayerProxyParams params;
    const int32_t indices[2] = {2, 3};
    pm.EnterProxyMode(params, 2, indices, slot);
    ASSERT_TRUE(pm.IsInProxyMode(slot));
    // A default transform moves nothing, so transforming, rebinding and leaving proxy mode must
    // give the original pixels back.
    pm.TransformProxyLayersWithPivot(Transform2D{}, 1, 1, slot);
    pm.RebindProxyLayers(slot);
    pm.ExitProxyMode(slot);
    EXPECT_FALSE(pm.IsInProxyMode(slot));
    EXPECT_TRUE(pixelsOf(layerAt(slot, 2)->GetImage(), box) == before);
    // (110, 60) lies in the blue box, which spans 100 to 129 across and 50 to 79 down, so the
    // second proxied layer is checked as well.
    EXPECT_EQ(pixelAt(layerAt(slot, 3)->GetImage(), 110, 60), std::vector<uint8_t>(kBlue, kBlue + 4));
}

TEST_F(StackOpsTest, SelectingAtAPointPicksTheTopmostLayerShowingAPixel) {
    const int32_t slot = makeDocument();
    // A fourth layer, hidden, over the green box: passed over.
    addLayer(slot, boxImage(20, 20, 40, 30, kBlue).get());
    // The hidden layer has the same box as the green one and lies above it, so a search that
    // ignored visibility would give 4 instead of 2 at (30, 30).
    pm.SetLayerVisible(false, 4, slot, 1);
    struct Case {
        float x, y;
        int32_t threshold;
        bool hit;
        int32_t current;
    } cases[] = {
        {30, 30, 0, true, 2},    // green over red
        {110, 60, 0, true, 3},   // blue over red
        {5, 5, 0, true, 1},      // only red
        {5, 5, 255, false, 1},   // nothing passes a threshold of 255
        {-10, 5, 0, false, 1},   // off every image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Each case starts from layer 1, so a miss is seen to leave the current layer alone. Where
        // red itself is hit the index is 1 either way, and just the return value tells a hit from
        // a miss.
        pm.SetCurrentLayer(1, slot, false, false, true);
        EXPECT_EQ(pm.SelectLayerAtPoint(c.x, c.y, false, c.threshold, slot), c.hit);
        EXPECT_EQ(pm.GetCurrentLayerIndex(slot), c.current);
    }
    // The point goes through the view transform: at zoom 2 the view point (60, 60) is canvas (30, 30).
    Transform2D zoom;
    zoom.scaleX = zoom.scaleY = 2;
    // Zoom 2 maps canvas (30, 30) to view (60, 60), so the hit test has to halve the point. Read
    // as canvas coordinates, (60, 60) would lie just outside the green box and give layer 1.
    zoom.updateCache();
    pm.SetViewTransform(zoom, slot);
    EXPECT_TRUE(pm.SelectLayerAtPoint(60, 60, false, 0, slot));
    EXPECT_EQ(pm.GetCurrentLayerIndex(slot), 2);
}

TEST_F(StackOpsTest, LayerObjectsSurviveAStackClone) {
    // The curve kernel is started before rectangleCurve uses it below.
    og_init();
    const int32_t slot = makeDocument();
    // The handle is taken before the stack is cloned and used again afterwards, so the test also
    // relies on clones keeping their layers' handles.
    const int64_t text = pm.GetLayerHandle(2, slot, true);
    const char* runs[1] = {"Caption"};
    const float at[2] = {3, 4};
    om::RefPtr<LayerTextObj> words(new LayerTextObj(runs, nullptr, 1, 1, 1, 0, at));
    pm.SetLayerTextObj(words.get(), text, slot);
    om::RefPtr<ilImage> label(boxImage(0, 0, 8, 6, kBlue).get());
    pm.SetLayerLabelImage(label.get(), text, slot);
    pm.SetLayerTogglesInitialized(true, 2, slot);

    LayerStack& stack = *pm.GetLayerStack(slot);
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> cache(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    om::RefPtr<ShapeLayer> shapes(new ShapeLayer(cache.get(), nullptr, nullptr, false, false, ShapeLayer::kWarpKind));
    stack.InsertLayer(om::RefPtr<Layer>(shapes.get()), stack.LayerCount(false), false, 0, false);
    // Two shapes are needed so that the bottom and the top one differ. Each goes in at the top
    // position, which leaves the second above the first.
    for (int k = 0; k < 2; ++k) {
        om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kWarpShape));
        om::RefPtr<Shape> shape(new Shape(nullptr, rectangleCurve(1, 1, 9, 9), nullptr, parms.get()));
        shapes->InsertShape(shape.get(), ShapeLayer::kTopPosition);
    }
    // The index is looked up from the object instead of being assumed, since the layer queries
    // below address the shape layer by index.
    const int32_t shapeIndex = stack.IndexOfLayer(shapes.get(), true);
    ASSERT_TRUE(pm.IsWarpShapeLayer(shapeIndex, slot));

    // DuplicateLayerStack takes its index by reference, so a copy is passed and slot itself stays
    // constant.
    int32_t index = slot;
    const int32_t moved = pm.DuplicateLayerStack(index);  // the slot now holds a clone
    ASSERT_GE(moved, 0);
    ASSERT_NE(pm.GetLayerStack(slot), pm.GetLayerStack(moved));

    const LayerTextObj* copied = pm.GetLayerTextObj(text, slot);
    ASSERT_NE(copied, nullptr);
    // The text object must be a copy of its own, not a second reference to the source's object.
    EXPECT_NE(copied, words.get());
    EXPECT_STREQ(copied->GetRunText(0), "Caption");
    EXPECT_EQ(copied->positionX, 3.0f);
    ASSERT_NE(pm.GetLayerLabelImage(text, slot), nullptr);
    EXPECT_EQ(pixelAt(pm.GetLayerLabelImage(text, slot), 2, 2), std::vector<uint8_t>(kBlue, kBlue + 4));
    EXPECT_TRUE(pm.AreLayerTogglesInitialized(2, slot));
    // The flag was set on layer 2 alone, so the clone must not carry it on layer 1.
    EXPECT_FALSE(pm.AreLayerTogglesInitialized(1, slot));

    ShapeLayer* list = pm.GetShapeList(shapeIndex, slot);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, shapes.get());
    EXPECT_TRUE(pm.LayerHasShapes(shapeIndex, slot));
    EXPECT_TRUE(pm.IsWarpShapeLayer(shapeIndex, slot));
    ASSERT_NE(pm.GetLayerShape(shapeIndex, slot), nullptr);
    // The two lookups start from opposite ends: GetLayerShape gives the bottom shape and
    // GetShapeLayerHead the top one.
    EXPECT_EQ(pm.GetLayerShape(shapeIndex, slot), list->bottomShape.get());
    EXPECT_EQ(pm.GetShapeLayerHead(shapeIndex, slot), list->topShape.get());
    EXPECT_NE(pm.GetLayerShape(shapeIndex, slot), pm.GetShapeLayerHead(shapeIndex, slot));
    EXPECT_EQ(pm.GetShapeList(1, slot), nullptr);  // a paint layer holds no shapes
    EXPECT_FALSE(pm.IsWarpShapeLayer(1, slot));
}

TEST_F(StackOpsTest, DisplayBitmapIsBoundOnceAndTheSelectionLayerCanBeHidden) {
    const int32_t slot = makeDocument();
    // The stack is handed a raw pointer into this vector, so it must be neither resized nor
    // destroyed while the binding is in use.
    std::vector<uint8_t> pixels(64 * 48 * 4);
    const int32_t size[2] = {64, 48}, offset[2] = {3, 4};
    // The call does more than ask: it answers false when the buffer was not bound this way and
    // binds it, so the same call answers true the next time.
    EXPECT_FALSE(pm.IsDisplayBitmapBound(pixels.data(), size, offset, size, slot));
    EXPECT_TRUE(pm.IsDisplayBitmapBound(pixels.data(), size, offset, size, slot));
    const int32_t moved[2] = {5, 4};
    // The same buffer at another offset, x 5 instead of 3, counts as a different binding.
    EXPECT_FALSE(pm.IsDisplayBitmapBound(pixels.data(), size, moved, size, slot));
    ASSERT_NE(pm.RenderLayerStackDisplay(slot, true), nullptr);
    pm.SetStackRenderOption(7, slot);
    EXPECT_EQ(pm.GetLayerStack(slot)->renderOption, 7);

    LayerStack& stack = *pm.GetLayerStack(slot);
    stack.ClearSelection();
    // The selection is addressed as the index just past the last layer, here 3 + 1 = 4.
    const int32_t selection = pm.GetLayerCount(slot, true) + 1;
    pm.SetLayerShown(true, selection, slot);
    EXPECT_TRUE(pm.IsSelectionShown(slot));
    pm.SetLayerShown(false, selection, slot);
    EXPECT_FALSE(pm.IsSelectionShown(slot));
}

TEST_F(StackOpsTest, SettingsReachTheirTargets) {
    const int32_t first = makeDocument();
    const int32_t second = pm.CreateLayerStack(nullptr);
    // The mode is set once on the manager and must reach stacks that already exist, including one
    // that is not current.
    pm.SetStackMode(1);
    EXPECT_EQ(pm.GetLayerStack(first)->stackMode, 1);
    EXPECT_EQ(pm.GetLayerStack(second)->stackMode, 1);
    EXPECT_EQ(pm.GetLayerStack(pm.CreateLayerStack(nullptr))->stackMode, 1);  // new stacks read it
    pm.SetStackMode(0);

    // The counter is shared by all layers. It is saved and restored so that layers created later
    // do not get handles that are already taken.
    const int64_t saved = Layer::HandleCounter();
    PaintManager::ResetLayerHandles();
    EXPECT_EQ(Layer::HandleCounter(), 1);
    Layer::SetHandleCounter(saved);

    ConvolutionKernel kernel(2.0f, 1.5f, 0.5f);
    pm.SetConvolutionKernel(&kernel);
    ASSERT_NE(pm.GetConvolutionKernel(), nullptr);
    // The manager keeps a copy, so the caller's kernel, a local here, may go away. Passing null
    // drops the copy again.
    EXPECT_NE(pm.GetConvolutionKernel(), &kernel);
    EXPECT_EQ(pm.GetConvolutionKernel()->getAmount(), 2.0f);
    pm.SetConvolutionKernel(nullptr);
    EXPECT_EQ(pm.GetConvolutionKernel(), nullptr);

    om::RefPtr<ilImage> target(boxImage(0, 0, 4, 4, kRed).get());
    pm.stampRenderer->setImages(target, nullptr);
    om::RefPtr<ilImage> given(boxImage(0, 0, 4, 4, kRed).get());
    pm.ClearStrokeTarget(given);  // an image given: only released
    EXPECT_FALSE(given);
    EXPECT_EQ(pm.stampRenderer->getTargetImage(), target.get());
    om::RefPtr<ilImage> none;
    // With an empty reference the renderer's own target is cleared, whereas the call above left it
    // in place.
    pm.ClearStrokeTarget(none);
    EXPECT_EQ(pm.stampRenderer->getTargetImage(), nullptr);

    // The paint source is sampled directly for a small brush, not for a large opaque one.
    om::RefPtr<ilKVMemoryImg> sourcePixels(new ilKVMemoryImg(8, 8, 1, 4, ilUChar, ilInterleaved));
    om::RefPtr<ImagePaintObj> source(new ImagePaintObj(sourcePixels.get(), false));
    // The stacks created above each became current in turn. The first is made current again
    // because SetPaintParams is expected to reach its layer's paint operations.
    pm.SetCurrentLayerStack(first);
    PaintOps* ops = pm.GetLayerStack(first)->currentLayer->GetPaintOps();
    ASSERT_NE(ops, nullptr);
    PaintParams small = pm.GetPaintParams();
    small.paintSource = source;
    // The radius of 5 must give a fine stroke and the radius of 40 below must not. The colour is
    // opaque in both cases.
    small.maximumRadius = 5;
    small.color = PaintColor{1, 0, 0, 1};
    pm.SetPaintParams(small, true);
    EXPECT_TRUE(ops->fine_stroke());
    PaintParams large = small;
    large.paintSource = om::RefPtr<ImagePaintObj>(new ImagePaintObj(sourcePixels.get(), false));
    large.maximumRadius = 40;
    pm.SetPaintParams(large, true);
    EXPECT_FALSE(ops->fine_stroke());
    PaintParams none2 = large;
    // The paint source is taken out again so that the shared manager does not carry it past this
    // part of the test.
    none2.paintSource = nullptr;
    pm.SetPaintParams(none2, true);

    // The paint texture comes from the texture parameters' image.
    om::RefPtr<BrushTextureParameters> texture(new BrushTextureParameters);
    om::RefPtr<ilImage> grain(new ilKVMemoryImg(16, 16, 1, 1, ilUChar, ilInterleaved));
    texture->setImage(grain);
    pm.paintParams.setTextureParameters(texture);
    om::RefPtr<ilImage> released(boxImage(0, 0, 2, 2, kRed).get());
    pm.UpdatePaintTexture(released);
    // The reference passed in is emptied by the call, and the image for the parameters is made
    // from the grain set above.
    EXPECT_FALSE(released);
    EXPECT_TRUE(pm.textureGenerator);
    EXPECT_NE(pm.GetPaintParams().textureImage.get(), nullptr);
    // The whole parameter set goes back to its defaults, which also lets go of the texture made
    // here.
    pm.paintParams = PaintParams();
}

TEST_F(StackOpsTest, PreviewHostComposesWhatTheStackShows) {
    const int32_t slot = makeDocument();
    pm.SetLayerBlendMode(1, pm.GetLayerHandle(2, slot, true), slot);  // Multiply
    pm.SetLayerOpacity(0.5f, 3, slot);
    pm.SetBackgroundColor(PaintColor{0.2f, 0.4f, 0.6f, 1.0f}, true, slot, false);
    ImageAdjustPreviewHost* preview = imageAdjustPreviewHost();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->getLayerStack(slot));
    // Slot 300 holds no stack.
    EXPECT_FALSE(preview->getLayerStack(300));
    const ilTile canvas = preview->getCanvasRect(slot);
    ASSERT_EQ(canvas.nx, host.width);

    ImageAdjustPreviewHost::Layer green;
    ASSERT_TRUE(preview->getLayer(pm.GetLayerHandle(2, slot, true), green));
    EXPECT_EQ(green.blendMode, 1);
    EXPECT_EQ(green.bounds.x, 20);
    EXPECT_EQ(green.bounds.nx, 40);
    // Layers are linked by handle, not by index. A top-level layer reports kNoLayer as its group.
    EXPECT_EQ(green.next, pm.GetLayerHandle(3, slot, true));
    EXPECT_EQ(green.group, ImageAdjustPreviewHost::kNoLayer);

    // Background, then each layer rendered and blended in its mode, as the preview composes.
    om::RefPtr<ilKVMemoryImg> out(new ilKVMemoryImg(canvas.nx, canvas.ny, 1, 4, ilUChar, ilInterleaved));
    out->validate();
    float rgba[4] = {};
    ASSERT_TRUE(preview->backgroundColor(slot, rgba));
    // Packs the channels with red in the lowest byte. The colour set above gives 51, 102, 153 and
    // 255, which is 0xFF996633.
    uint32_t pixel = 0;
    for (int i = 0; i < 4; ++i) {
        pixel |= uint32_t(std::lround(rgba[i] * 255.0f)) << (8 * i);
    }
    preview->fillRect(out.get(), 1, 0, canvas, pixel);
    // Follows the links from the bottom layer upwards, since each layer has to be blended over the
    // result of those below it. The walk ends at kNoLayer.
    for (int64_t h = pm.GetLayerHandle(1, slot, true); h != ImageAdjustPreviewHost::kNoLayer;) {
        ImageAdjustPreviewHost::Layer layer;
        ASSERT_TRUE(preview->getLayer(h, layer));
        // Each layer gets an image of its own, so nothing rendered for the previous layer remains
        // in it.
        om::RefPtr<ilKVMemoryImg> rendered(new ilKVMemoryImg(canvas.nx, canvas.ny, 1, 4, ilUChar, ilInterleaved));
        rendered->validate();
        preview->renderLayer(h, canvas, rendered.get());
        rendered->mark(ilPixelsChanged);
        // The blend is given the layer's mode but not its opacity, so the 0.5 of layer 3 must
        // already be in the rendered pixels.
        preview->blendImage(out.get(), rendered.get(), layer.blendMode, true, canvas, 0, 0);
        h = layer.next;
    }
    const om::RefPtr<ilImage> shown = pm.GetLayerStack(slot)->CompositeLayersWithFlags(0xFFFF | 0x8000);
    const std::vector<uint8_t> want = pixelsOf(shown.get(), canvas);
    const std::vector<uint8_t> got = pixelsOf(out.get(), canvas);
    ASSERT_EQ(got.size(), want.size());
    // Holds the largest difference in any one channel. The two paths may round differently, so one
    // step out of 255 is accepted.
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
    }
    EXPECT_LE(worst, 1);
    // Spot checks that the composite is not trivially equal: multiply over red, half blue over red.
    EXPECT_EQ(pixelAt(out.get(), 30, 30)[1], 0);
    // Half of 255 over a red layer without blue is 127.5, so 128 is accepted with one step either
    // way.
    EXPECT_NEAR(pixelAt(out.get(), 110, 60)[2], 128, 1);
}

TEST_F(StackOpsTest, PreviewOfALargeDocumentWorksOnADerivedStackThatGoesWithIt) {
    // The width has to change before makeDocument runs, because the red layer is sized from the
    // host.
    host.width = 900;  // above the preview's side limit: a reduced copy is made
    // The host's buffer is resized to match the new width, at four bytes per pixel.
    host.pixels.assign(size_t(host.width) * size_t(host.height) * 4, 0);
    const int32_t slot = makeDocument();
    ASSERT_EQ(pm.GetStackCount(), 1);
    {
        // The inner scope ends the generator's life. Its reduced stack must go with it, which the
        // count of 1 after the scope confirms.
        om::RefPtr<ImageAdjustPreviewGenerator> generator(
            new ImageAdjustPreviewGenerator(90, 15, &host, slot, nullptr, nullptr, nullptr));
        EXPECT_TRUE(generator->isReduced());
        const int32_t reduced = generator->getPreviewStackIndex();
        ASSERT_GE(reduced, 0);
        EXPECT_EQ(pm.GetStackCount(), 2);
        EXPECT_EQ(pm.GetLayerCount(reduced, true), 3);
        // Building the reduced stack must not switch the user's current stack, even for as long as
        // the preview exists.
        EXPECT_EQ(pm.GetCurrentLayerStackIndex(), slot);
    }
    EXPECT_EQ(pm.GetStackCount(), 1);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), slot);
}

}  // namespace
