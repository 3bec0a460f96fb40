// The stack's paint binding, proxy mode and transform commands: a bound stroke stays inside the canvas
// plus 256 pixels and outside the selection or attached masks; proxy mode runs its callbacks in order and
// renders the same picture the display plane shows; flips, mirrors and the canvas origin bake.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Base/CallbackList.h"
#include "BrushRendering/StrokeSettings.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"
#include "StackTestHost.h"

namespace {

// The new layer becomes the stack's current one, which is how the tests reach it straight after
// the call. In a fresh stack the first layer added this way answers to index 1, the next to index
// 2.
int32_t addPaint(LayerStack& stack) {
    return stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
}

// Differs from addPaint in the third argument alone. The mask becomes the current layer too, so a
// test that wants to paint on the layer below has to call SetCurrentLayer(1, ...) afterwards.
int32_t addMask(LayerStack& stack) {
    return stack.AddLayer(nullptr, nullptr, true, false, false, false, 0, -2, false, 0, 0, false, 0, true);
}

// A flat tile: z starts at 0 and the depth is 1, as the two-dimensional images here need.
ilTile box(int x, int y, int w, int h) {
    return ilTile{x, y, 0, w, h, 1};
}

// The cast is unchecked, so the image passed in must really be an ilSmartImage. The result is in
// the image's own coordinates; a layer's position has to be added to get canvas coordinates.
ilTile dataOf(ilImage* image) {
    ilTile b{0, 0, 0, 0, 0, 1};
    static_cast<ilSmartImage*>(image)->getDataBounds(b);
    return b;
}

// The buffer holds four bytes, so this suits images with up to four 8-bit channels.
uint32_t pixel(ilImage* image, int x, int y) {
    image->validate();
    uint8_t p[4] = {};
    image->getTile(x, y, 0, 1, 1, 1, p, x, y, 0, 1, 1, 1, nullptr);
    // A one-channel image yields its plain byte, 0 to 255. Otherwise channel 0 goes into the
    // lowest byte, so {255, 0, 0, 255} reads as 0xFF0000FF and {0, 255, 0, 255} as 0xFF00FF00.
    return image->size.c == 1 ? p[0] : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// In a selection or mask image 255 holds paint back completely and 0 leaves it free. A single byte
// is passed by address, so the image must have one channel. The stack's combined mask does not
// follow by itself: the tests call RefreshPaintMask before binding again.
void fillMask(ilImage* image, const ilTile& b, uint8_t value) {
    image->validate();
    image->fillTile(b.x, b.y, 0, b.nx, b.ny, 1, &value, nullptr, nullptr);
}

// The canvas part of the view image (zoom 1, no pan: the canvas at the view's origin).
std::vector<uint32_t> viewPixels(ilImage* view) {
    view->validate();
    // The size comes from the active host, so a StackTestHost must be alive when this is called.
    // The result is row by row: pixel (x, y) is element y * w + x.
    const int w = StackTestHost::active()->width, h = StackTestHost::active()->height;
    std::vector<uint32_t> out(size_t(w) * h);
    view->getTile(0, 0, 0, w, h, 1, out.data(), 0, 0, 0, w, h, 1, nullptr);
    return out;
}

constexpr uint8_t kRed[4] = {255, 0, 0, 255};

class LayerProxyTest : public testing::Test {
protected:
    // Paints a rectangle (layer coordinates) into the current layer through the binding.
    void Stroke(const ilTile& r, const uint8_t* colour = kRed) {
        // Binds anew for each stroke, so a change of layer, position or mask since the last one is
        // taken into account. A failed ASSERT_NE leaves this helper but not the test that called
        // it.
        PaintOps* ops = stack.BindPaintOps();
        ASSERT_NE(ops, nullptr);
        ops->set_blend_op(1, 0);
        ops->fill_rect(r.x, r.y, r.nx, r.ny, colour, nullptr);
    }

    // Declared before the stack, so the host is constructed first and destroyed last; the stack
    // lives entirely within its lifetime.
    StackTestHost host;
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
    // A shorthand for the object that holder keeps alive; it must stay declared after holder,
    // because it is initialised from it.
    LayerStack& stack = *holder;
};

}  // namespace

// ---- paint binding ---------------------------------------------------------------------------------------

// The paint operations carry the limits and the mask; the writes that honour them are theirs.
TEST_F(LayerProxyTest, BindingLimitsStrokesToTheCanvasPlusTwoHundredFiftySixPixels) {
    addPaint(stack);
    stack.currentLayer->SetPosition(10, 5);
    // In layer coordinates: the canvas moved by minus the position, grown by 256 on every side.
    const ilTile limit = box(-10 - 256, -5 - 256, host.width + 512, host.height + 512);
    // With the layer at (10, 5) the limits start at (-266, -261): canvas point (-256, -256)
    // expressed in layer coordinates.
    EXPECT_TRUE(sameBox(innermostPaintOps(*stack.BindPaintOps()).clip, limit));
    stack.ClearSelection();
    // A small masked corner is enough to make the next binding a masking one. The position has not
    // changed, so the limits must come out the same as without a mask.
    fillMask(stack.selectionLayer->colorImage.get(), box(0, 0, 8, 8), 255);
    stack.RefreshPaintMask();
    PaintOps* ops = stack.BindPaintOps();
    ASSERT_NE(dynamic_cast<MaskingPaintOps*>(ops), nullptr);
    EXPECT_TRUE(sameBox(innermostPaintOps(*ops).clip, limit));  // the wrapped operation's limits
}

TEST_F(LayerProxyTest, BindingMasksStrokesByTheSelectionAtTheLayerOffset) {
    addPaint(stack);
    Layer* layer = stack.currentLayer.get();
    layer->SetPosition(10, 5);
    stack.ClearSelection();
    // Columns 0 to 127 are held back; the reads at x = 127 and x = 128 below check both sides of
    // that edge.
    fillMask(stack.selectionLayer->colorImage.get(), box(0, 0, 128, host.height), 255);  // left half masked off
    stack.RefreshPaintMask();
    auto* masking = dynamic_cast<MaskingPaintOps*>(stack.BindPaintOps());
    ASSERT_NE(masking, nullptr);
    // The masking operation wraps the stack's own plain operation, so the layer image is the
    // innermost target, while the mask and its offset sit on the wrapper.
    EXPECT_EQ(masking->inner.get(), stack.auxOps.get());
    EXPECT_EQ(innermostPaintOps(*masking).target(), layer->colorImage.get());
    EXPECT_EQ(masking->mask.get(), stack.paintMask.get());
    EXPECT_EQ(masking->maskOffsetX, 10);  // layer point (x, y) is mask point (x + 10, y + 5)
    EXPECT_EQ(masking->maskOffsetY, 5);
    EXPECT_EQ(pixel(stack.paintMask.get(), 127, 50), 255u);
    EXPECT_EQ(pixel(stack.paintMask.get(), 128, 50), 0u);

    // Emptied, the selection no longer masks: the plain operation is bound again, onto the layer.
    stack.ClearSelection();
    stack.RefreshPaintMask();
    PaintOps* ops = stack.BindPaintOps();
    EXPECT_EQ(ops, stack.auxOps.get());
    Stroke(box(0, 0, 10, 10));
    // Layer point (5, 5) is canvas point (15, 10), inside the half that was masked off before. Red
    // there shows that the old mask no longer has any effect.
    EXPECT_EQ(pixel(layer->colorImage.get(), 5, 5), 0xFF0000FFu);
}

TEST_F(LayerProxyTest, BindingMasksStrokesByTheAttachedMasks) {
    addPaint(stack);
    addMask(stack);
    // Kept as a raw pointer because the current layer changes two lines further down, while the
    // mask itself stays in the stack.
    Layer* mask = stack.currentLayer.get();
    fillMask(mask->colorImage.get(), box(0, 0, 64, 64), 255);
    // Goes back to the paint layer: the mask is to act on strokes there, not to receive them.
    stack.SetCurrentLayer(1, false, true, true);
    stack.RefreshPaintMask();
    auto* masking = dynamic_cast<MaskingPaintOps*>(stack.BindPaintOps());
    ASSERT_NE(masking, nullptr);
    EXPECT_EQ(innermostPaintOps(*masking).target(), stack.currentLayer->colorImage.get());
    // Point (30, 30) lies in the filled square and (80, 80) outside it. The combined mask has to
    // tell them apart; the exact values are left to the pixel-level test further down.
    EXPECT_NE(pixel(masking->mask.get(), 30, 30), pixel(masking->mask.get(), 80, 80));
    // A disabled mask no longer masks.
    mask->maskEnabled = false;
    stack.RefreshPaintMask();
    EXPECT_EQ(stack.BindPaintOps(), stack.auxOps.get());
}

TEST_F(LayerProxyTest, PaintStencilSwitchesTheTargetOutsideStrokes) {
    addPaint(stack);
    Layer* layer = stack.currentLayer.get();
    stack.SetPaintStencil(true);
    PaintOps* ops = stack.BindPaintOps();
    ASSERT_NE(ops, nullptr);
    // The binding follows the stencil switch, so operations must be bound after SetPaintStencil,
    // not before.
    EXPECT_EQ(ops->target(), layer->stencilImage.get());
    const uint8_t zero = 0;
    ops->set_blend_op(1, 0);
    ops->fill_rect(0, 0, 8, 8, &zero, nullptr);
    EXPECT_EQ(pixel(layer->stencilImage.get(), 2, 2), 0u);
    // The colour image was never painted, so any data in it would mean that the fill had gone to
    // the wrong image.
    EXPECT_TRUE(dataOf(layer->colorImage.get()).isEmpty());
    stack.SetPaintStencil(false);
    EXPECT_EQ(stack.BindPaintOps()->target(), layer->colorImage.get());
}

// ---- proxy mode ------------------------------------------------------------------------------------------

namespace {

// Records what the proxy callbacks are told, in call order. The log belongs to the test and may be
// shared by several listeners; it has to outlive them, and the name tells their entries apart.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    bool accepts;
    CallbackList tracking;

    void Accept(bool& accept, int32_t count, const int32_t*) {
        log->push_back(name + " asked " + std::to_string(count));
        // Combines with the answers given before: one listener that accepts is enough, and a later
        // refusal does not take that back.
        accept = accept || accepts;
    }
    void Commit(int32_t count, const int32_t* indices) {
        std::string entry = name + " commit";
        for (int32_t i = 0; i < count; ++i) entry += " " + std::to_string(indices[i]);
        log->push_back(entry);
    }
};

// Has to run before EnterProxyMode, which takes the callback lists out of params. With ask false
// nothing is connected to the accept list, and leaving proxy mode then commits without a question.
void listen(LayerProxyParams& params, Listener& l, bool ask) {
    if (ask) omRTB::connect(*params.acceptCallbacks, &l, &Listener::Accept, l.tracking);
    omRTB::connect(*params.commitCallbacks, &l, &Listener::Commit, l.tracking);
}

}  // namespace

TEST_F(LayerProxyTest, ExitAsksBeforeItCommitsAndEndsTheTransformsEitherWay) {
    addPaint(stack);
    addPaint(stack);
    std::vector<std::string> log;
    struct Case {
        bool ask, accepts;
        std::vector<std::string> expected;
    } cases[] = {{true, true, {"L asked 2", "L commit 1 2"}},
                 {true, false, {"L asked 2"}},
                 {false, false, {"L commit 1 2"}}};  // nobody asked: committed
    // The cases share one stack, so each must leave proxy mode before the next one enters it. The
    // listener and the params are new each time.
    for (const Case& c : cases) {
        log.clear();
        Listener l{&log, "L", c.accepts, {}};
        LayerProxyParams params;
        listen(params, l, c.ask);
        const int32_t indices[2] = {1, 2};
        stack.EnterProxyMode(params, 2, indices);
        EXPECT_EQ(params.commitCallbacks, nullptr);  // moved into the stack
        EXPECT_TRUE(stack.IsInProxyMode());
        EXPECT_TRUE(stack.IsProxyActive());
        EXPECT_TRUE(stack.LayerAt(1, true)->inTransform);
        EXPECT_TRUE(stack.LayerAt(2, true)->inTransform);
        // Entering calls no listener; the question and the commit both belong to the exit.
        EXPECT_TRUE(log.empty());
        stack.ExitProxyMode();
        // The comparison covers order as well as content: the question comes before the commit,
        // and a refusal leaves the question as the sole entry.
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(stack.IsInProxyMode());
        EXPECT_FALSE(stack.LayerAt(1, true)->inTransform);
        EXPECT_FALSE(stack.LayerAt(2, true)->inTransform);
    }
}

TEST_F(LayerProxyTest, EnteringAgainCommitsTheFirstProxyState) {
    addPaint(stack);
    addPaint(stack);
    std::vector<std::string> log;
    Listener first{&log, "first", true, {}}, second{&log, "second", true, {}};
    LayerProxyParams a, b;
    listen(a, first, false);
    listen(b, second, false);
    const int32_t one[1] = {1}, two[1] = {2};
    stack.EnterProxyMode(a, 1, one);
    // Entering with the second set ends the first proxy state on the way: its commit runs and
    // layer 1 leaves its transform, while layer 2 starts one.
    stack.EnterProxyMode(b, 1, two);
    EXPECT_EQ(log, std::vector<std::string>{"first commit 1"});
    EXPECT_FALSE(stack.LayerAt(1, true)->inTransform);
    EXPECT_TRUE(stack.LayerAt(2, true)->inTransform);
    stack.ExitProxyMode();
    EXPECT_EQ(log, (std::vector<std::string>{"first commit 1", "second commit 2"}));
}

namespace {

// Calls back into the stack from its own commit. If the stack still counted as being in proxy mode
// at that moment, the inner exit would commit again and calls would rise above 1.
struct Reentrant {
    LayerStack* stack;
    int calls = 0;
    CallbackList tracking;
    void Commit(int32_t, const int32_t*) {
        ++calls;
        stack->ExitProxyMode();  // leaving again from inside the commit commits nothing more
    }
};

}  // namespace

TEST_F(LayerProxyTest, ACommitCallbackMayLeaveProxyModeAgain) {
    addPaint(stack);
    Reentrant r{&stack, 0, {}};
    LayerProxyParams params;
    omRTB::connect(*params.commitCallbacks, &r, &Reentrant::Commit, r.tracking);
    const int32_t one[1] = {1};
    stack.EnterProxyMode(params, 1, one);
    stack.ExitProxyMode();
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(stack.IsInProxyMode());
    // Leaving when proxy mode is already off is allowed and does nothing.
    stack.ExitProxyMode();
    EXPECT_EQ(r.calls, 1);
}

TEST_F(LayerProxyTest, ProxyViewShowsTheDisplayedPictureAndPreviewsMoves) {
    addPaint(stack);
    Stroke(box(20, 30, 100, 60));
    addPaint(stack);
    // Half transparent, so in the overlap (x 40 to 89, y 30 to 89) the red layer below shows
    // through and the comparison depends on correct blending, not just on which layer is on top.
    const uint8_t blue[4] = {0, 0, 128, 128};
    Stroke(box(40, 10, 50, 150), blue);
    addPaint(stack);  // an empty layer above the proxied one
    // The proxied layer gets one neighbour below and one above, so the proxy picture has to
    // combine both sides with it in the right order.
    stack.SetCurrentLayer(2, false, true, true);
    stack.Refresh(true, true);
    const std::vector<uint32_t> normal = viewPixels(stack.RenderView(true));
    stack.EndRender();

    LayerProxyParams params;
    const int32_t current[1] = {2};
    stack.EnterProxyMode(params, 1, current);
    ASSERT_TRUE(stack.proxyImageA);
    // Marks the whole canvas for rendering again, so that the comparison does not merely read back
    // tiles cached from the normal picture.
    stack.InvalidateRect(stack.canvasRect);
    const std::vector<uint32_t> proxied = viewPixels(stack.RenderView(true));
    for (size_t i = 0; i < normal.size(); ++i)
        ASSERT_EQ(proxied[i], normal[i]) << i % host.width << "," << i / host.width;

    Transform2D move;
    move.translateX = 5;
    move.translateY = 3;
    // The fields are written directly, so the cached part of the transform has to be brought up to
    // date before use.
    move.updateCache();
    stack.PreviewProxyTransform(move, 1, 1);
    const std::vector<uint32_t> preview = viewPixels(stack.RenderView(true));
    EXPECT_NE(preview, normal);
    EXPECT_EQ(viewPixels(stack.RenderView(true)), preview);  // served again from the cache
    stack.ExitProxyMode();
    Layer* layer = stack.LayerAt(2, true);
    EXPECT_EQ(layer->transform.translateX, 0.0f);  // the preview never moved the layer
    EXPECT_EQ(layer->GetPositionX(), 0);

    // Moves the layer for real by the amount previewed, (5, 3). The picture must match the preview
    // pixel for pixel, which ties the proxy path to the ordinary one.
    layer->SetPosition(5, 3);
    stack.Refresh(true, true);
    stack.InvalidateRect(stack.canvasRect);
    EXPECT_EQ(viewPixels(stack.RenderView(true)), preview);
}

// ---- transform commands ----------------------------------------------------------------------------------

TEST_F(LayerProxyTest, FlipLayerMirrorsThePixelsAcrossTheCanvas) {
    addPaint(stack);
    Layer* layer = stack.currentLayer.get();
    Stroke(box(10, 20, 50, 30));
    const uint8_t green[4] = {0, 255, 0, 255};
    Stroke(box(10, 20, 1, 30), green);  // the left column marks the side
    // The two calls that follow must be without effect: one flips in neither direction, the other
    // names a handle that no layer has. An unchanged counter shows that they did not touch the
    // layer.
    const uint64_t before = layer->changeCount;
    stack.FlipLayer(false, false, layer->handle);
    stack.FlipLayer(true, false, 987654);
    EXPECT_EQ(layer->changeCount, before);

    stack.FlipLayer(true, false, -2);
    // Canvas x 10..59 mirrored in 256: 196..245, the marked column now on the right.
    const int lx = layer->GetPositionX();
    EXPECT_EQ(lx + dataOf(layer->colorImage.get()).x, 196);
    EXPECT_EQ(pixel(layer->colorImage.get(), 245 - lx, 25), 0xFF00FF00u);
    EXPECT_EQ(pixel(layer->colorImage.get(), 196 - lx, 25), 0xFF0000FFu);
}

TEST_F(LayerProxyTest, MirrorPositionAndCanvasOriginBake) {
    addPaint(stack);
    Layer* layer = stack.currentLayer.get();
    stack.MirrorLayerPosition(layer, true, false);  // empty: stays
    EXPECT_EQ(layer->GetPositionX(), 0);
    Stroke(box(10, 20, 50, 30));
    stack.MirrorLayerPosition(layer, true, false);
    // The data covers x 10 to 59, and its mirror image in a canvas 256 wide starts at 196. The
    // data begins 10 into the layer, so the position becomes 186, that is 256 - 20 - 50.
    EXPECT_EQ(layer->GetPositionX(), host.width - 20 - 50);
    EXPECT_EQ(layer->GetPositionY(), 0);

    stack.BakeCanvasOrigin();  // origin (0, 0): nothing
    EXPECT_EQ(layer->GetPositionX(), host.width - 70);
    layer->SetPosition(5, 5);
    stack.canvasOriginX = -20;
    stack.canvasOriginY = 10;
    stack.BakeCanvasOrigin();
    // The origin is added to the position, 5 - 20 = -15 and 5 + 10 = 15, and then reset to zero,
    // so baking a second time would not move the layer again.
    EXPECT_EQ(layer->GetPositionX(), -15);
    EXPECT_EQ(layer->GetPositionY(), 15);
    EXPECT_EQ(stack.canvasOriginX, 0);
    EXPECT_EQ(stack.canvasOriginY, 0);
}

TEST_F(LayerProxyTest, TransformLayersResamplesTheListAndInvalidatesTheCanvas) {
    addPaint(stack);
    Stroke(box(0, 0, 10, 10));
    // A null list is fine with a count of 0.
    stack.TransformLayers(Transform2D{}, 0, nullptr, 0, 0, false);
    EXPECT_FALSE(stack.dirtyTiles.pages().empty());

    Transform2D t;
    t.scaleX = t.scaleY = 2;
    t.updateCache();
    stack.storedPivot = LayerPivot{0, 0, 1};
    // A transformed copy leaves the layer alone and says where it lies.
    int32_t at[2] = {-1, -1};
    om::RefPtr<ilSmartImage> copy = stack.RenderLayerTransformed(1, true, t, 0, 0, at);
    ASSERT_TRUE(copy);
    EXPECT_NEAR(dataOf(copy.get()).nx, 20, 1);  // the resampler may add a rim pixel
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(dataOf(stack.currentLayer->colorImage.get()).nx, 10);

    const int32_t indices[2] = {1, 7};  // 7 names nothing
    stack.TransformLayers(t, 2, indices, 0, 0, true);
    // Doubling takes the 10 by 10 square to exactly 20 by 20 in the layer itself, without the rim
    // allowed for the copy above, and its last pixel (19, 19) must still be full red.
    EXPECT_TRUE(sameBox(dataOf(stack.currentLayer->colorImage.get()), box(0, 0, 20, 20)));
    EXPECT_EQ(pixel(stack.currentLayer->colorImage.get(), 19, 19), 0xFF0000FFu);
}

// ---- bound strokes at the pixel level, the parked stroke buffer, stroke settings ------------------------

namespace {

// One channel of a write's result under a mask byte m: the change scaled by the free part (255 - m).
uint32_t scaledChange(uint32_t before, uint32_t after, uint32_t m) {
    // Works on each of the four bytes separately. Adding 127 before the division by 255 rounds to
    // the nearest value: with b = 0, a = 128 and m = 64 the sum is 128 * 191 + 127 = 24575, giving
    // 96. At m = 0 the result is exactly a, at m = 255 exactly b.
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t b = (before >> (8 * c)) & 255, a = (after >> (8 * c)) & 255;
        out |= ((a * (255 - m) + b * m + 127) / 255) << (8 * c);
    }
    return out;
}

// For images of four 8-bit channels: each pixel fills one 32-bit element, packed as in pixel().
// Rows follow each other without gaps, so element i is at x = b.x + i % b.nx, y = b.y + i / b.nx.
std::vector<uint32_t> pixelsOf(ilImage* image, const ilTile& b) {
    image->validate();
    std::vector<uint32_t> out(size_t(b.nx) * b.ny);
    image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, out.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
    return out;
}

// The one-channel counterpart of pixelsOf. The buffer has one byte per pixel, so a four-channel
// image would write past its end.
std::vector<uint8_t> bytesOf(ilImage* image, const ilTile& b) {
    image->validate();
    std::vector<uint8_t> out(size_t(b.nx) * b.ny);
    image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, out.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
    return out;
}

// Reports a stroke in progress for as long as it is installed, without any real painting.
struct StrokeInProgress : PaintManagerServices {
    bool IsBrushStrokeInProgress() override { return true; }
};

}  // namespace

TEST_F(LayerProxyTest, ABoundStrokeKeepsWhatTheMaskHoldsBackAndScalesPartlyMaskedPixels) {
    struct Case {
        const char* name;
        bool selection;
        int32_t x, y;  // the layer's position
    } cases[] = {{"selection", true, 10, 5}, {"attached mask", false, -6, 4}};
    const uint32_t half = 0x80402010u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own stack, so the selection of the first cannot add to the attached
        // mask of the second.
        om::RefPtr<LayerStack> own(new LayerStack(nullptr, 0));
        LayerStack& s = *own;
        addPaint(s);
        Layer* layer = s.currentLayer.get();
        layer->SetPosition(float(c.x), float(c.y));
        // A fixed seed, so a failure shows up at the same pixel on every run.
        std::mt19937 rng(112);
        // Reaches beyond the stroke of 120 by 90 on all four sides, so the comparison also covers
        // pixels that the stroke must leave alone.
        const ilTile area = box(-10, -10, 150, 110);  // layer coordinates
        std::vector<uint32_t> content(size_t(area.nx) * area.ny);
        // About a quarter of the pixels are empty; the rest have alpha 128 and colour bytes up to
        // 127, so no colour exceeds its alpha.
        for (uint32_t& p : content) p = rng() % 4 == 0 ? 0u : (rng() & 0x007F7F7Fu) | 0x80000000u;
        layer->colorImage->validate();
        layer->colorImage->setTile(area.x, area.y, 0, area.nx, area.ny, 1, content.data(), area.x, area.y, 0, area.nx,
                                   area.ny, 1, nullptr);
        ilImage* mask = nullptr;
        if (c.selection) {
            s.ClearSelection();
            mask = s.selectionLayer->colorImage.get();
        } else {
            addMask(s);
            mask = s.currentLayer->colorImage.get();
            s.SetCurrentLayer(1, false, true, true);
        }
        // Canvas (20..99, 10..69): masked off, free and partly masked pixels side by side.
        const ilTile masked = box(20, 10, 80, 60);
        std::vector<uint8_t> values(size_t(masked.nx) * masked.ny);
        // The first two values of every five are the extremes, 255 and 0, and the rest are random.
        // A row is 80 wide, a multiple of 5, so the extremes form columns and lie next to partly
        // masked pixels.
        for (size_t i = 0; i < values.size(); ++i) values[i] = i % 5 == 0 ? 255 : i % 5 == 1 ? 0 : uint8_t(rng());
        mask->validate();
        mask->setTile(masked.x, masked.y, 0, masked.nx, masked.ny, 1, values.data(), masked.x, masked.y, 0, masked.nx,
                      masked.ny, 1, nullptr);
        s.RefreshPaintMask();

        const std::vector<uint32_t> before = pixelsOf(layer->colorImage.get(), area);
        // The expected result comes from a second image: the same pixels, blend setting and
        // rectangle, painted through an operation without a mask. Both set_blend_op calls must
        // stay equal, or the comparison would measure something else.
        om::RefPtr<ilSmartImage> reference(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
        reference->setTile(area.x, area.y, 0, area.nx, area.ny, 1, before.data(), area.x, area.y, 0, area.nx, area.ny,
                           1, nullptr);
        om::RefPtr<PaintOps> plain(new PaintOps(reference.get(), true));
        plain->set_blend_op(1, 7);
        plain->fill_rect(0, 0, 120, 90, &half, nullptr);

        PaintOps* ops = s.BindPaintOps();
        ASSERT_NE(dynamic_cast<MaskingPaintOps*>(ops), nullptr);
        ops->set_blend_op(1, 7);
        ASSERT_EQ(ops->fill_rect(0, 0, 120, 90, &half, nullptr), 0);

        const std::vector<uint32_t> after = pixelsOf(layer->colorImage.get(), area);
        const std::vector<uint32_t> unmasked = pixelsOf(reference.get(), area);
        // The mask is read where the layer's area lies on the canvas. In the first case layer
        // point (-10, -10) falls on mask point (0, -5).
        const std::vector<uint8_t> coverage = bytesOf(mask, box(area.x + c.x, area.y + c.y, area.nx, area.ny));
        int held = 0, scaled = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            // Outside the stroke both inputs are equal and the formula returns them unchanged for
            // any mask value, so a stray write there fails the check as well.
            ASSERT_EQ(after[i], scaledChange(before[i], unmasked[i], coverage[i]))
                << int(i % area.nx) + area.x << "," << int(i / area.nx) + area.y;
            // Counts pixels that the stroke would have changed but the mask held back, then those
            // it let through in part. Without these counts the loop could pass even if mask and
            // stroke never met.
            held += coverage[i] == 255 && before[i] != unmasked[i];
            scaled += coverage[i] != 0 && coverage[i] != 255 && before[i] != unmasked[i];
        }
        EXPECT_GT(held, 200);
        EXPECT_GT(scaled, 200);
    }
}

TEST_F(LayerProxyTest, ABoundStrokeLandsInsideTheCanvasPlusTwoHundredFiftySixPixelsOnly) {
    addPaint(stack);
    stack.currentLayer->SetPosition(10, 5);
    const ilTile limit = box(-10 - 256, -5 - 256, host.width + 512, host.height + 512);
    // Much larger than the limits on every side, so the bounds of the data come from the clipping
    // and not from the rectangle.
    Stroke(box(-2000, -1500, 4000, 3000));
    EXPECT_TRUE(sameBox(dataOf(stack.currentLayer->colorImage.get()), limit));
    EXPECT_EQ(pixel(stack.currentLayer->colorImage.get(), limit.x, limit.y), 0xFF0000FFu);
    EXPECT_EQ(pixel(stack.currentLayer->colorImage.get(), limit.x - 1, limit.y), 0u);
    // Through the mask as well: a selection masking off a corner leaves the limits where they were.
    stack.ClearSelection();
    fillMask(stack.selectionLayer->colorImage.get(), box(0, 0, 8, 8), 255);
    stack.RefreshPaintMask();
    stack.currentLayer->colorImage->validate();
    // Wipes the first stroke directly in the image, so red found afterwards must come from the
    // masked stroke.
    stack.currentLayer->colorImage->fillTile(limit.x, limit.y, 0, limit.nx, limit.ny, 1, "\0\0\0\0", nullptr, nullptr);
    Stroke(box(-2000, -1500, 4000, 3000));
    // The last row inside the limits and the first one below them; the first stroke was checked at
    // the left edge.
    EXPECT_EQ(pixel(stack.currentLayer->colorImage.get(), limit.x, limit.y + limit.ny - 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(stack.currentLayer->colorImage.get(), limit.x, limit.y + limit.ny), 0u);
    EXPECT_EQ(pixel(stack.currentLayer->colorImage.get(), -5, 0), 0u);  // canvas (5, 5): masked off
}

TEST_F(LayerProxyTest, ProxyModeDuringAStrokeParksTheStrokeBufferAndItsExitGivesItBack) {
    addPaint(stack);
    PaintOps* ops = stack.BindPaintOps();
    om::RefPtr<ilSmartImage> buffer(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
    ops->set_low_byte_plane(buffer.get());
    ASSERT_EQ(ops->low_byte_plane(), buffer.get());
    StrokeInProgress stroke;
    // Must be in place before proxy mode is entered, since entering is the moment at which the
    // stroke buffer is parked.
    installPaintManagerServices(&stroke);
    LayerProxyParams params;
    const int32_t one[1] = {1};
    stack.EnterProxyMode(params, 1, one);
    // The bound operation itself stays; just its buffer is detached and held by the stack until
    // the exit.
    EXPECT_EQ(stack.currentOps.get(), ops);
    EXPECT_EQ(ops->low_byte_plane(), nullptr);
    EXPECT_EQ(stack.savedStrokeBuffer.get(), buffer.get());
    stack.ExitProxyMode();
    EXPECT_EQ(ops->low_byte_plane(), buffer.get());
    EXPECT_FALSE(stack.savedStrokeBuffer);
    // The installed object is a local of this test, so it has to be taken out before it goes away.
    // The checks in between use EXPECT, so a failing one does not skip this line.
    installPaintManagerServices(nullptr);

    // A permanent transform leaves the buffer nothing to stand for.
    stack.TransformLayers(Transform2D{}, 1, one, 0, 0, false);
    EXPECT_EQ(stack.currentOps->low_byte_plane(), nullptr);
}

TEST_F(LayerProxyTest, ChangesOfTheLayerListCommitProxyModeFirst) {
    struct Case {
        const char* name;
        bool commits;
        std::function<void(LayerStack&)> change;
    } cases[] = {
        {"add", true, [](LayerStack& s) { addPaint(s); }},
        {"delete", true, [](LayerStack& s) { s.DeleteLayers({1}, false, false); }},
        {"delete, check only", false, [](LayerStack& s) { s.DeleteLayers({1}, true, false); }},
        {"move", true, [](LayerStack& s) { s.MoveLayersByIndex({1}, 2, 0, false, false, false, true); }},
        {"group", true, [](LayerStack& s) { s.GroupLayers({1, 2}, false); }},
        {"merge visible", true, [](LayerStack& s) { s.MergeVisible(false, -1, false); }},
        {"merge visible, test only", false, [](LayerStack& s) { s.MergeVisible(true, -1, false); }},
        {"current layer", true, [](LayerStack& s) { s.SetCurrentLayer(1, false, false, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        om::RefPtr<LayerStack> own(new LayerStack(nullptr, 0));
        LayerStack& s = *own;
        addPaint(s);
        addPaint(s);
        std::vector<std::string> log;
        // Connected without the question, so commits are the sole entries and the size of the log
        // is the number of commits.
        Listener l{&log, "L", true, {}};
        LayerProxyParams params;
        listen(params, l, false);
        const int32_t two[1] = {2};
        // Layer 2 is the proxied one, yet several of the changes name layer 1. The commit
        // therefore does not depend on the change touching the layer being transformed.
        s.EnterProxyMode(params, 1, two);
        c.change(s);
        EXPECT_EQ(log.size(), c.commits ? 1u : 0u);
        // Both sides are bool, so this demands opposites: a real change ends proxy mode, a mere
        // check or test leaves it running.
        EXPECT_NE(s.IsInProxyMode(), c.commits);
        // Ends the proxy state that the two check-only cases leave behind while the listener and
        // its log still exist. After the other cases it does nothing.
        s.ExitProxyMode();
    }
}

TEST_F(LayerProxyTest, StrokeSettingsReachTheCurrentPaintOperation) {
    stack.SetStrokeSettings(StrokeSettings{});  // nothing bound: nothing to tell
    addPaint(stack);
    // Binding gives the stack a current operation, which the settings below are passed on to
    // without another bind.
    PaintOps* ops = stack.BindPaintOps();
    StrokeSettings settings;
    settings.stampBlendType = 3;
    stack.SetStrokeSettings(settings);
    EXPECT_EQ(ops->stamp_blend_type(), 3);
    // Marker mode takes precedence: stampBlendType is still 3 here, but the operation is given 1.
    settings.markerMode = true;
    stack.SetStrokeSettings(settings);
    EXPECT_EQ(ops->stamp_blend_type(), 1);
}
