// The road from layers to the screen: the display plane after invalidation and refresh against a
// brute-force composite of random stacks (groups, pass-through, blend modes, opacity, clipping, hidden
// layers), the caches kept and dropped, pending strokes against their committed result, and the view image
// at zoom 1 and zoomed.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/PageTileManager.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"
#include "StackTestHost.h"

namespace {

// Mode 0 is listed three times to make it more frequent. The last two entries, 34 and 35, are the
// layer-mask modes that randomPaintLayer leaves out when layerMasks is false.
constexpr int kLayerModes[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 21, 22, 23, 34, 35};

// The cast gives null for a mode whose blender is not a GenericBlender. Callers use the result
// unchecked, so each mode in the tables here has to have one.
std::shared_ptr<npc::GenericBlender> blenderFor(int mode) {
    return std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
}

om::RefPtr<ilImage> transparent() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
}

// Packs each pixel into one 32-bit word, row by row, so the image must have four 8-bit channels.
// Pixel (x, y) is at (y - box.y) * box.nx + (x - box.x).
std::vector<uint32_t> readBox(ilImage* image, const ilTile& box) {
    std::vector<uint32_t> out(size_t(box.nx) * size_t(box.ny));
    image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    return out;
}

// ---- the reference: whole-canvas blends in list order, no caches, no pages ---------------------------------

struct Reference {
    ilTile canvas;

    // Takes the top byte of each pixel word as alpha and stores it in a one-channel image at
    // canvas coordinates, ready to be used as a blend mask.
    om::RefPtr<ilImage> alphaOf(ilImage* image) const {
        const uint8_t zero = 0;
        om::RefPtr<ilImage> alpha(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
        std::vector<uint32_t> rgba = readBox(image, canvas);
        std::vector<uint8_t> a(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i) {
            a[i] = uint8_t(rgba[i] >> 24);
        }
        alpha->setTile(canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1, a.data(), canvas.x, canvas.y, 0, canvas.nx,
                       canvas.ny, 1, nullptr);
        return alpha;
    }

    // A layer's content in canvas coordinates: its pixels (a group's children) with its clipping run.
    om::RefPtr<ilImage> content(Layer* layer, bool inGroup) const {
        om::RefPtr<ilImage> image;
        const int32_t px = layer->GetPositionX(), py = layer->GetPositionY();
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            image = transparent();
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                blendInto(child, image.get(), false, true);
            }
        } else {
            // The clipping layers are blended into this image below, so it is a new image and not
            // the layer's own.
            image = om::RefPtr<ilImage>(new ilSmartImage(layer->GetImage()));
        }
        // A clipping run is the unbroken series of following siblings with clippingMask set; the
        // first sibling without it ends the run.
        if (layer->next && layer->next->clippingMask) {
            om::RefPtr<ilImage> canvasCopy = transparent();
            {
                // Places the content at its canvas position, because the coverage mask is read in
                // canvas coordinates. The coverage is taken once, before any clip is blended, so
                // one clip cannot widen the area of the next.
                auto copy = blenderFor(24);
                copy->set_output(canvasCopy.get(), 0, 0);
                copy->set_source(image.get(), px, py, false);
                copy->blend_rect(canvas);
            }
            om::RefPtr<ilImage> coverage = alphaOf(canvasCopy.get());
            for (Layer* clip = layer->next.get(); clip != nullptr && clip->clippingMask; clip = clip->next.get()) {
                // Inside a group a clip must also be compositable; in a top-level list being
                // visible is enough.
                if (!clip->visible || (inGroup && !clip->IsCompositable())) {
                    continue;
                }
                auto b = blenderFor(clip->blendMode);
                b->set_option(clip->HasOnlyPassThroughParents());
                b->set_output(image.get(), px, py);
                b->set_source(clip->GetImage(), clip->GetPositionX(), clip->GetPositionY(), false);
                b->set_mask(coverage.get(), 0, 0, false);
                b->set_opacity(clip->opacity);  // the groups' opacity reaches it through the base
                b->blend_rect(canvas);
            }
        }
        return image;
    }

    // ownOpacity inside isolated groups, the effective opacity elsewhere.
    void blendInto(Layer* layer, ilImage* out, bool topLevel, bool inGroupList) const {
        // Clipping layers are skipped here because content() draws them with their base. A base
        // that is not compositable therefore takes its whole run with it.
        if (layer->clippingMask || !layer->IsCompositable()) {
            return;
        }
        LayerGroup* group = LayerGroup::AsGroup(layer);
        // A pass-through group gets no image of its own: its children blend straight into the
        // output. Since content() is not called for it, a clipping run that follows such a group
        // is not drawn.
        if (group != nullptr && group->blendMode == LayerBlend::kPassThrough) {
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                blendInto(child, out, false, true);
            }
            return;
        }
        const bool inGroup = !topLevel && inGroupList;
        om::RefPtr<ilImage> source = content(layer, inGroup);
        auto b = blenderFor(layer->blendMode);
        b->set_option(layer->HasOnlyPassThroughParents());
        b->set_output(out, 0, 0);
        // A group's content was built in canvas coordinates, so it needs no offset; a plain
        // layer's pixels are placed at the layer's position.
        b->set_source(source.get(), group != nullptr ? 0 : layer->GetPositionX(),
                      group != nullptr ? 0 : layer->GetPositionY(), false);
        // A pass-through group's opacity is not applied anywhere else, so its children must bring
        // it in through their effective opacity. In an isolated group the child uses its own
        // opacity only, since the group's follows when its image is blended: 0.5 inside a group at
        // 0.6 comes to 0.3. Using the effective value there would count the group twice.
        const bool effective = topLevel || layer->parent == nullptr || layer->parent->blendMode == LayerBlend::kPassThrough;
        b->set_opacity(effective ? layer->GetEffectiveOpacity() : layer->opacity);
        b->blend_rect(canvas);
    }

    // The picture: background and the layers below the base, the base, then the layers above (as one
    // Normal-blended image when they all blend Normally).
    om::RefPtr<ilImage> picture(LayerStack& stack) const {
        om::RefPtr<ilImage> out = transparent();
        PaintOps ops(out.get(), true);
        const uint32_t bg = stack.BackgroundPixel();
        const uint8_t pixel[4] = {uint8_t(bg), uint8_t(bg >> 8), uint8_t(bg >> 16), uint8_t(bg >> 24)};
        // Factors one and zero replace the destination, so the background is written exactly as
        // given, low byte first, with its alpha.
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(canvas.x, canvas.y, canvas.nx, canvas.ny, pixel, nullptr);
        Layer* base = stack.BaseLayer();
        // When the current layer sits inside a group, the outermost group stands as the base,
        // since this walk sees top-level entries only.
        if (Layer* outer = stack.currentLayer->OutermostGroup()) {
            base = outer;
        }
        Layer* layer = stack.firstLayer.get();
        for (; layer != nullptr && layer != base; layer = layer->next.get()) {
            blendInto(layer, out.get(), true, false);
        }
        // Without a base the loop above ran to the end of the list, so the picture is already
        // complete.
        if (base == nullptr) {
            return out;
        }
        blendInto(base, out.get(), true, false);
        // The mode test starts after the current layer or its outermost group, while drawing
        // starts after the base. The two differ when BaseLayer names a layer other than the
        // current one; the modes of layers between them then do not count.
        Layer* start = stack.currentLayer->OutermostGroup() != nullptr ? stack.currentLayer->OutermostGroup()
                                                                       : stack.currentLayer.get();
        bool allNormal = true;
        for (Layer* l = start->next.get(); l != nullptr; l = l->next.get()) {
            // Hidden and clipping layers count in this test too: one hidden layer with another
            // mode is enough to have the layers above blended one by one.
            allNormal = allNormal && l->blendMode == 0;
        }
        if (!allNormal) {
            for (Layer* l = base->next.get(); l != nullptr; l = l->next.get()) {
                blendInto(l, out.get(), true, false);
            }
            return out;
        }
        // Merging first and blending once rounds differently in 8 bits from blending each layer in
        // turn. The comparison is exact, so the reference has to choose the same way as the
        // display composite.
        om::RefPtr<ilImage> above = transparent();
        for (Layer* l = base->next.get(); l != nullptr; l = l->next.get()) {
            blendInto(l, above.get(), true, false);
        }
        auto normal = blenderFor(0);
        normal->set_output(out.get(), 0, 0);
        normal->set_source(above.get(), 0, 0, false);
        normal->blend_rect(canvas);
        return out;
    }
};

// ---- random stacks ----------------------------------------------------------------------------------------

class CompositeTest : public testing::Test {
protected:
    // The tests that build random stacks seed this anew for each trial, so a failing trial number
    // can be run again by itself with the same sequence, given the same standard library.
    std::mt19937 rng{1};
    bool layerMasks = true;  // layers of the layer-mask modes, which hide everything below their alpha

    // Both ends are included, and lo must not exceed hi.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    uint32_t randomColour() {
        // At least one colour in four is fully opaque, and alpha is at least 1. The channels are
        // drawn up to alpha because pixels are premultiplied: with alpha 100 no channel exceeds
        // 100.
        const uint32_t a = uint32_t(pick(0, 3) == 0 ? 255 : pick(1, 255));
        const uint32_t r = uint32_t(pick(0, int(a)));
        const uint32_t g = uint32_t(pick(0, int(a)));
        const uint32_t b = uint32_t(pick(0, int(a)));
        return r | g << 8 | b << 16 | a << 24;
    }

    // The box is in the layer's own coordinates. The fill replaces what is there, so a later
    // rectangle can also lower the alpha of an earlier one.
    void paintRect(Layer* layer, const ilTile& box) {
        PaintOps ops(layer->GetImage(), true);
        const uint32_t word = randomColour();
        const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(box.x, box.y, box.nx, box.ny, pixel, nullptr);
    }

    ilTile randomBox() {
        // The box is in canvas coordinates and may hang over any edge. One that starts 30 pixels
        // left of the canvas with width 5 misses it altogether, which also tries invalidation
        // without visible pixels.
        const ilTile c = stack().canvasRect;
        const int x = pick(c.x - 30, c.x + c.nx - 10), y = pick(c.y - 30, c.y + c.ny - 10);
        return ilTile{x, y, 0, pick(5, 160), pick(5, 120), 1};
    }

    om::RefPtr<Layer> randomPaintLayer(bool mayClip) {
        om::RefPtr<Layer> layer(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        // Drawn in separate statements because the order in which function arguments are evaluated
        // is not fixed, and a seed should give the same stack with any compiler.
        const int x = pick(-20, 20);
        const int y = pick(-20, 20);
        layer->SetPosition(float(x), float(y));
        for (int i = pick(1, 3); i > 0; --i) {
            ilTile box = randomBox();
            // randomBox answers in canvas coordinates, so the layer's position is taken off before
            // painting. The position must therefore be set first.
            box.x -= layer->GetPositionX();
            box.y -= layer->GetPositionY();
            paintRect(layer.get(), box);
        }
        // The table has 22 entries: with layerMasks the last index is 21, without it 19, which is
        // mode 23.
        layer->blendMode = kLayerModes[pick(0, int(std::size(kLayerModes)) - (layerMasks ? 1 : 3))];
        const float opacities[] = {1.0f, 1.0f, 0.5f, 0.3f, 0.8f, 0.0015f};
        // The last value, 0.0015, is about 0.38 of one 8-bit step. It is given only to layers that
        // cannot clip, since a layer that may clip draws from the first five.
        layer->opacity = opacities[pick(0, mayClip ? 4 : 5)];
        layer->visible = !chance(0.15);
        layer->clippingMask = mayClip && chance(0.3);
        return layer;
    }

    om::RefPtr<Layer> randomGroup(int depth) {
        om::RefPtr<LayerGroup> group(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
        group->blendMode = chance(0.5) ? LayerBlend::kPassThrough : kLayerModes[pick(0, 8)];
        group->opacity = chance(0.6) ? 1.0f : 0.6f;
        group->visible = !chance(0.1);
        // Nesting stops at depth 2, so there are at most three levels of groups. The first child
        // is created with mayClip false, because it has no sibling below to clip to.
        for (int i = pick(1, 4); i > 0; --i) {
            om::RefPtr<Layer> child = depth < 2 && chance(0.2) ? randomGroup(depth + 1)
                                                               : randomPaintLayer(group->lastChild.get() != nullptr);
            group->InsertChild(child.get(), -2, group->lastChild.get(), false);
        }
        // The returned reference is taken while the local one still holds the group, so the group
        // survives the end of the function.
        return om::RefPtr<Layer>(group.get());
    }

    void buildRandomStack(int count) {
        for (int i = 0; i < count; ++i) {
            // The bottom entry is not allowed to clip, as nothing lies below it.
            om::RefPtr<Layer> item = chance(0.3) ? randomGroup(0) : randomPaintLayer(i > 0);
            stack().InsertLayer(item, -2, false, 0, true);
        }
    }

    // The display plane against the reference inside the recorded pages; outside, against what it held.
    void expectDisplay(const std::vector<uint32_t>& before, const std::string& what) {
        // The reference is computed from the stack as it is now, and the dirty pages are read as
        // the refresh left them. Call this after RefreshScreen and before EndRender, as the tests
        // do.
        const Reference reference{stack().canvasRect};
        om::RefPtr<ilImage> expected = reference.picture(stack());
        const ilTile c = stack().canvasRect;
        std::vector<uint32_t> want = readBox(expected.get(), c);
        // One byte per canvas pixel, set where a recorded page covers it. Pages can reach past the
        // canvas, so they are clipped before indexing.
        std::vector<uint8_t> inside(size_t(c.nx) * size_t(c.ny), 0);
        for (const auto& [key, part] : stack().dirtyTiles.pages()) {
            const ilTile p = ilTile::intersection(part, c);
            for (int y = p.y; y < p.y + p.ny; ++y) {
                for (int x = p.x; x < p.x + p.nx; ++x) {
                    inside[size_t(y - c.y) * size_t(c.nx) + size_t(x - c.x)] = 1;
                }
            }
        }
        int wrong = 0, moved = 0;
        for (int y = 0; y < c.ny; ++y) {
            for (int x = 0; x < c.nx; ++x) {
                const size_t i = size_t(y) * size_t(c.nx) + size_t(x);
                // The display plane is addressed with the canvas origin added, while the reference
                // is in plain canvas coordinates.
                const uint32_t got = display(x + c.x + stack().canvasOriginX, y + c.y + stack().canvasOriginY);
                if (inside[i] != 0) {
                    wrong += got != want[i] ? 1 : 0;
                    // Only the first wrong pixel is reported with the stack's tree; the total
                    // follows in the expectation below.
                    if (got != want[i] && wrong == 1) {
                        ADD_FAILURE() << describe(stack().firstLayer.get(), 0) << what << ": first difference at " << x + c.x << "," << y + c.y << " got "
                                      << std::hex << got << " want " << want[i];
                    }
                } else if (!before.empty()) {
                    moved += got != before[i] ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what;
        EXPECT_EQ(moved, 0) << what;
    }

    // The stack's tree, for failure messages.
    std::string describe(Layer* first, int depth) {
        std::string out;
        for (Layer* l = first; l != nullptr; l = l->next.get()) {
            out += std::string(size_t(depth) * 2, ' ') + (l->IsGroup() ? "group" : "layer") + " mode " +
                   std::to_string(l->blendMode) + " opacity " + std::to_string(l->opacity) +
                   (l->visible ? "" : " hidden") + (l->clippingMask ? " clip" : "") + " at " +
                   std::to_string(l->GetPositionX()) + "," + std::to_string(l->GetPositionY()) +
                   (l == stack().currentLayer.get() ? "  <- current" : "") + "\n";
            if (LayerGroup* g = LayerGroup::AsGroup(l)) {
                out += describe(g->firstChild.get(), depth + 1);
            }
        }
        return out;
    }

    // Takes display-plane coordinates and does not check them. The bytes are joined low byte
    // first, with alpha on top.
    uint32_t display(int x, int y) const {
        const uint8_t* p = host.pixels.data() + (size_t(y) * size_t(host.width) + size_t(x)) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // Uses the same row order as readBox over the canvas rectangle, so a snapshot and the
    // reference share one index.
    std::vector<uint32_t> snapshot() const {
        const ilTile c = stack().canvasRect;
        std::vector<uint32_t> out;
        for (int y = 0; y < c.ny; ++y) {
            for (int x = 0; x < c.nx; ++x) {
                out.push_back(display(x + c.x + stack().canvasOriginX, y + c.y + stack().canvasOriginY));
            }
        }
        return out;
    }

    // A top-level entry's side of the current layer's base: -1 below, 0 the base, 1 above.
    int sideOf(Layer* layer) {
        // A layer inside a group counts as its outermost group, since the caches hold whole
        // top-level entries.
        Layer* entry = layer->OutermostGroup() != nullptr ? layer->OutermostGroup() : layer;
        Layer* base = stack().currentLayer->OutermostGroup() != nullptr ? stack().currentLayer->OutermostGroup()
                                                                      : stack().BaseLayer();
        if (entry == base) {
            return 0;
        }
        // Walking from the bottom, whichever of the two comes first decides: meeting the entry
        // first means it lies below the base. A clip between the base and the current layer is
        // thus on side 1.
        for (Layer* l = stack().firstLayer.get(); l != nullptr; l = l->next.get()) {
            if (l == entry) {
                return -1;
            }
            if (l == base) {
                return 1;
            }
        }
        return 1;
    }

    LayerStack& stack() { return *holder; }
    const LayerStack& stack() const { return *holder; }

    StackTestHost host;
    // Declared after host, so the stack is built after the host and destroyed before it.
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
};

// The last value is left out for clipping layers, as in randomPaintLayer.
const float kOpacities[] = {1.0f, 0.5f, 0.3f, 0.8f, 0.0015f};

TEST_F(CompositeTest, RandomStacksMatchTheBruteForceCompositeInsideTheDirtyPages) {
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        rng.seed(uint32_t(trial + 1));
        holder = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0));
        // Trials 1, 4, 7 and so on shift the canvas origin, and 3, 7, 11 and so on hide the
        // background; trial 7 is the first to do both.
        if (trial % 3 == 1) {
            stack().canvasOriginX = 3;
            stack().canvasOriginY = -5;
        }
        stack().backgroundHidden = trial % 4 == 3 ? 1 : 0;
        stack().GetCanvasRect();
        buildRandomStack(pick(1, 20));
        const int count = stack().LayerCount(true);
        // The index is drawn over the whole list, so the current layer can also be a group or a
        // clipping layer.
        stack().SetCurrentLayer(pick(1, count), true, false, true);
        stack().Refresh(true, true);
        expectDisplay({}, "first refresh");
        stack().EndRender();
        for (int step = 0; step < 8; ++step) {
            const std::vector<uint32_t> before = snapshot();
            // Kind 0 paints on any layer, 1 changes opacity, 2 visibility, 3 the blend mode, and 4
            // paints on the current layer. When a paint step picks a group, nothing is painted and
            // only the invalidation is tried.
            const int kind = pick(0, 4);
            Layer* layer = kind == 4 ? stack().currentLayer.get() : stack().LayerAt(pick(1, count), true, 0);
            ASSERT_NE(layer, nullptr);
            ilTile box = randomBox();
            std::string what = "step " + std::to_string(step) + " kind " + std::to_string(kind);
            if (kind == 0 || kind == 4) {
                if (!layer->IsGroup()) {
                    ilTile local = box;
                    local.x -= layer->GetPositionX();
                    local.y -= layer->GetPositionY();
                    paintRect(layer, local);
                }
            } else if (kind == 1) {
                layer->SetOpacity(kOpacities[pick(0, layer->clippingMask ? 3 : 4)]);
            } else if (kind == 2) {
                layer->SetVisible(!layer->visible, 1);
            } else {
                layer->SetBlendMode(layer->IsGroup() && chance(0.4) ? LayerBlend::kPassThrough
                                                                    : kLayerModes[pick(0, int(std::size(kLayerModes)) - 1)]);
            }
            // Painting on the current layer leaves the caches of both sides alone, so this step
            // checks that kept caches still give the right picture. Other changes are announced
            // first, and then the side that holds the changed layer is rebuilt; a change to the
            // base itself needs neither side.
            if (kind != 4) {
                stack().MarkLayerChanged(om::RefPtr<Layer>(layer), true);
                const int side = sideOf(layer);
                if (side < 0) {
                    stack().RebuildBelowComposite();
                } else if (side > 0) {
                    stack().RebuildAboveComposite();
                }
            }
            // Only this box is invalidated, even when the change affects the whole layer. Pixels
            // outside the recorded pages must keep the old display, which is what the snapshot is
            // for.
            stack().InvalidateRect(box);
            stack().RefreshScreen();
            expectDisplay(before, what);
            stack().EndRender();
            // Later steps start from this display, so going on after a failure would only repeat
            // it.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A plain layer of the stack, picked at random (null when there is none).
Layer* randomPlainLayer(LayerStack& stack, std::mt19937& rng) {
    std::vector<Layer*> plain;
    for (int i = 1; i <= stack.LayerCount(true); ++i) {
        Layer* layer = stack.LayerAt(i, true, 0);
        if (layer != nullptr && !layer->IsGroup()) {
            plain.push_back(layer);
        }
    }
    // The size is reduced by one only when the list is not empty, as the unsigned value would
    // otherwise wrap.
    return plain.empty() ? nullptr : plain[std::uniform_int_distribution<size_t>(0, plain.size() - 1)(rng)];
}

TEST_F(CompositeTest, PendingStrokeShowsAsItWillBeCommitted) {
    const int strokeModes[] = {0, 1, 3, 24, 0};
    int shown = 0;
    // A layer-mask mode above could hide the stroke and leave the trial with nothing to compare.
    layerMasks = false;
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        rng.seed(uint32_t(100 + trial));
        holder = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0));
        buildRandomStack(pick(1, 10));
        Layer* layer = randomPlainLayer(stack(), rng);
        ASSERT_NE(layer, nullptr);
        // Written to the fields directly, so MarkLayerChanged has to announce the change before
        // the layer is made current and the caches are built.
        layer->visible = true;
        layer->opacity = 1.0f;
        layer->blendMode = 0;
        stack().MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        stack().SetCurrentLayer(stack().IndexOfLayer(layer, true), true, false, true);
        stack().Refresh(true, true);
        stack().EndRender();

        om::RefPtr<ilImage> stroke = transparent();
        const int32_t sox = pick(-8, 8), soy = pick(-8, 8);
        for (int i = 0; i < 3; ++i) {
            PaintOps ops(stroke.get(), true);
            const uint32_t word = randomColour();
            const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
            ops.set_blend_op(kFactorOne, kFactorZero);
            const ilTile box = randomBox();
            ops.fill_rect(box.x, box.y, box.nx, box.ny, pixel, nullptr);
        }
        // The stroke keeps its own offset, apart from the layer's position, so that a mix-up
        // between the two shows in the result.
        layer->SetStrokeImage(stroke.get(), sox, soy);
        layer->SetStrokeBlendMode(strokeModes[pick(0, 4)]);
        layer->SetStrokeOpacity(chance(0.5) ? 1.0f : 0.7f);
        layer->preserveTransparency = chance(0.3) ? 1 : 0;
        if (chance(0.5)) {
            // The mask has no painted data, only its fill: every pixel reads 128, about half
            // coverage, wherever it is offset.
            const uint8_t half = 128;
            om::RefPtr<ilImage> mask(new ilSmartImage(ilPixel(ilUChar, 1, &half)));
            const int mx = pick(-5, 5);
            const int my = pick(-5, 5);
            layer->SetStrokeMask(mask.get(), mx, my);
        }
        if (chance(0.4)) {
            const uint8_t grain = 200;
            om::RefPtr<ilImage> texture(new ilSmartImage(ilPixel(ilUChar, 1, &grain)));
            const int tx = pick(-5, 5);
            const int ty = pick(-5, 5);
            layer->SetStrokeTexture(texture, tx, ty);
            EXPECT_FALSE(texture);  // the layer took the reference over
            layer->SetStrokeTextureAmount(0.6f);
        }

        const ilTile box = chance(0.5) ? stack().canvasRect : randomBox();
        // Taken before the refresh, so the count of trials in which the pending stroke changed the
        // display can be kept.
        const std::vector<uint32_t> plain = snapshot();
        stack().InvalidateRect(box);
        stack().RefreshScreen();
        const std::vector<uint32_t> preview = snapshot();
        shown += preview != plain ? 1 : 0;
        // A copy, made before EndRender, because the commit must cover the very pages the preview
        // showed.
        ilPageTileManager inside = stack().dirtyTiles;
        stack().EndRender();

        ilPageTileManager local;
        for (const auto& [key, part] : inside.pages()) {
            // CommitStroke works in layer coordinates: with the layer at x = -20, a page at 256
            // becomes 276. Adding it as a tile lets the manager divide it along the layer's own
            // page grid.
            local.addTile(ilTile{part.x - layer->GetPositionX(), part.y - layer->GetPositionY(), 0, part.nx, part.ny, 1});
        }
        layer->CommitStroke(&local);
        // The committed pixels now hold the stroke, so the pending one, its mask and its texture
        // are removed; otherwise the next refresh would blend it a second time.
        layer->SetStrokeImage(nullptr, 0, 0);
        layer->SetStrokeMask(nullptr, 0, 0);
        // SetStrokeTexture takes over a reference it can change, so a named empty one is passed.
        om::RefPtr<ilImage> none;
        layer->SetStrokeTexture(none, 0, 0);
        stack().InvalidateRect(box);
        stack().RefreshScreen();
        expectDisplay(preview, "committed");  // the reference inside the pages, the preview outside...
        const std::vector<uint32_t> committed = snapshot();
        EXPECT_EQ(committed, preview);        // ...and the preview inside them too
        stack().EndRender();
    }
    // Without this bound the test could pass while hardly any stroke was visible: at least 6 of
    // the 16 trials must change the display.
    EXPECT_GE(shown, 6);  // the others lie under opaque layers or in hidden groups
}

TEST_F(CompositeTest, StrokeCompositesWithoutAStrokeAreCopiesOfTheImage) {
    om::RefPtr<Layer> layer = randomPaintLayer(false);
    ilPageTileManager pages;
    pages.addTile(stack().canvasRect);
    // Not const, because CompositeStrokeInRegion rewrites it; the local box is worked out
    // beforehand from the unmoved region.
    ilTile region = stack().canvasRect;
    const ilTile local = ilTile{region.x - layer->GetPositionX(), region.y - layer->GetPositionY(), 0, region.nx,
                                region.ny, 1};
    const std::vector<uint32_t> pixels = readBox(layer->GetImage(), local);
    om::RefPtr<ilImage> over = layer->CompositeStrokeOver(&pages);
    om::RefPtr<ilImage> inRegion = layer->CompositeStrokeInRegion(&region);
    EXPECT_EQ(region.x, local.x);  // moved into layer coordinates in place
    EXPECT_NE(over.get(), layer->GetImage());
    EXPECT_EQ(readBox(over.get(), local), pixels);
    EXPECT_EQ(readBox(inRegion.get(), local), pixels);
    // With no stroke set, a commit must leave the layer's pixels as they were.
    layer->CommitStroke(&pages);
    EXPECT_EQ(readBox(layer->GetImage(), local), pixels);
}

// A target that grows automatically takes the whole layer and keeps what it held; one whose growth is
// cleared keeps its bounds and takes only what lands inside them.
TEST_F(CompositeTest, TargetsGrowOnlyWhileAutoGrowIsSet) {
    om::RefPtr<Layer> layer(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
    layer->SetPosition(40, 30);
    const ilTile layerBox{0, 0, 0, 300, 250, 1};
    std::mt19937 rng(11);
    {
        std::vector<uint32_t> pixels(size_t(layerBox.nx) * size_t(layerBox.ny));
        for (uint32_t& p : pixels) {
            const uint32_t a = rng() & 0xFF;
            // Each channel is scaled by alpha / 255 to keep the pixel premultiplied: a raw 200
            // with alpha 51 gives 40.
            p = a << 24 | ((rng() & 0xFF) * a / 255) << 16 | ((rng() & 0xFF) * a / 255) << 8 | (rng() & 0xFF) * a / 255;
        }
        layer->GetImage()->setTile(0, 0, 0, layerBox.nx, layerBox.ny, 1, pixels.data(), 0, 0, 0, layerBox.nx,
                                   layerBox.ny, 1, nullptr);
    }
    const ilTile held{0, 0, 0, 200, 160, 1};
    // Large enough for the whole layer, which ends at x = 340 and y = 280, so the region does not
    // limit what the target receives.
    const ilTile region{0, 0, 0, 512, 512, 1};
    const int32_t origin[2] = {0, 0};
    for (const bool grows : {true, false}) {
        SCOPED_TRACE(grows ? "growing" : "held");
        om::RefPtr<ilSmartImage> target(new ilSmartImage(ilPixel(ilUChar, 4, std::vector<uint8_t>(4, 0).data())));
        {
            PaintOps ops(target.get(), true);
            const uint8_t grey[4] = {60, 60, 60, 255};
            ops.set_blend_op(kFactorOne, kFactorZero);
            ops.fill_rect(held.x, held.y, held.nx, held.ny, grey, nullptr);
        }
        // Set after the grey fill, so that a held target already has the bounds of that fill when
        // its growth is cleared.
        target->setAutoGrow(grows);
        EXPECT_EQ(target->autoGrows(), grows);

        // The reference: the same blend into a target that was never bounded.
        om::RefPtr<ilImage> expected = transparent();
        {
            PaintOps ops(expected.get(), true);
            const uint8_t grey[4] = {60, 60, 60, 255};
            ops.set_blend_op(kFactorOne, kFactorZero);
            ops.fill_rect(held.x, held.y, held.nx, held.ny, grey, nullptr);
        }
        auto reference = blenderFor(0);
        reference->set_output(expected.get(), 0, 0);
        reference->set_source(layer->GetImage(), 40, 30, false);
        reference->blend_rect(region);

        PaintOps ops(target.get(), true);
        // Source-over for premultiplied pixels, the counterpart of the mode 0 blend that made the
        // reference.
        ops.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        ASSERT_TRUE(CompositeLayer(layer.get(), &ops, region, origin, false, -1, nullptr, false, nullptr, false,
                                   nullptr));
        ilTile bounds;
        target->getDataBounds(bounds);
        const std::vector<uint32_t> got = readBox(target.get(), region);
        const std::vector<uint32_t> want = readBox(expected.get(), region);
        int wrong = 0;
        for (int y = 0; y < region.ny; ++y) {
            for (int x = 0; x < region.nx; ++x) {
                const size_t i = size_t(y) * size_t(region.nx) + size_t(x);
                const bool inside = x < held.nx && y < held.ny;
                // A growing target must equal the reference everywhere. A held one must equal it
                // inside the 200 x 160 box and still read its transparent fill, 0, beyond.
                wrong += got[i] != (grows || inside ? want[i] : 0u) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        if (grows) {
            // Containment is enough here, as growth may take in more than the layer; the held
            // target below must keep its box exactly.
            EXPECT_TRUE(ilTile::contains(bounds, ilTile{40, 30, 0, 300, 250, 1}));
        } else {
            EXPECT_TRUE(sameBox(bounds, held));
        }
    }
}

// The display composite leaves its two caches held at the bounds they were built with.
TEST_F(CompositeTest, DisplayCompositeHoldsTheCacheBounds) {
    stack().AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    stack().AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    stack().AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    for (Layer* layer = stack().firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        PaintOps ops(layer->GetImage(), true);
        const uint8_t red[4] = {120, 0, 0, 128};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(10, 10, 60, 60, red, nullptr);
    }
    // Layer 2 is made current so that there are layers both below and above it and both caches
    // come into play.
    stack().SetCurrentLayer(2, true, false, true);
    stack().Refresh(true, true);
    for (ilImage* cache : {stack().belowComposite.get(), stack().aboveComposite.get()}) {
        ilSmartImage* smart = ilSmartImage::isSmartImage(cache);
        // The cast result is checked first because the growth flag can be read only from a smart
        // image.
        ASSERT_NE(smart, nullptr);
        EXPECT_FALSE(smart->autoGrows());
    }
}

}  // namespace
