// The display composite: the dirty pages are composited as the cached composite of everything below the
// current layer's base (or the background), the base with its clipping run or live stroke, then the
// cached composite above (or, when a layer above does not blend Normally, every layer above one by one).
#include <memory>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"

namespace {

// The single zero pixel makes a four-channel, 8-bit image with nothing drawn in it yet. The
// builders below draw into such an image and hand it on as a plain ilImage.
om::RefPtr<ilSmartImage> transparentImage() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
}

// Decides whether the base is blended in CompositeInto. Null is accepted, so a missing base needs
// no test of its own. The opacity must be strictly above the threshold, and masks and stencils do
// not count as showing, whatever their visibility.
bool shows(const Layer* layer) {
    return layer != nullptr && layer->visible && double(layer->opacity) > kLayerInvisibleOpacity && !layer->isMask &&
           !layer->isStencil;
}

// The box is taken by value, so the caller's tile keeps its place. Only x and y change; callers
// pass a layer's position to go from layer to canvas coordinates, and the negated position to go
// back.
ilTile layerStackCompositeMoved(ilTile box, int32_t dx, int32_t dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

}  // namespace

// Packs the background colour with red in the lowest byte and alpha in the highest. Red 1.0, green
// 0.5, blue 0 and alpha 1.0 give the bytes 255, 128, 0, 255 and so the word 0xFF0080FF. A hidden
// background gives 0, which is fully transparent.
uint32_t LayerStack::BackgroundPixel() const {
    if (backgroundHidden) {
        return 0;
    }
    const auto byte = [](float c) {
        const double v = double(c) * 255.0 + 0.5;
        // Written as a negated comparison so that NaN, for which each comparison is false, also
        // ends up as 0. The upper test below keeps the conversion to int32_t within range, as
        // converting a larger value would be undefined.
        if (!(v > 0)) {
            return 0u;
        }
        return v >= 2147483647.0 ? 0xFFu : uint32_t(int32_t(v)) & 0xFFu;
    };
    return byte(backgroundColor.red) | byte(backgroundColor.green) << 8 | byte(backgroundColor.blue) << 16 |
           byte(backgroundColor.alpha) << 24;
}

// Finds the layer that a clipping run hangs on. With A at the bottom, then B and C both clipping,
// a current layer C leads down past B to A. If no layer below is free of the clipping flag, the
// current top-level entry itself is returned, so a caller can still get a base whose clippingMask
// is set.
Layer* LayerStack::BaseLayer() const {
    Layer* base = TopLevelEntryOf(currentLayer.get());
    if (base != nullptr && base->clippingMask) {
        Layer* below = base->previous;
        while (below != nullptr && below->clippingMask) {
            below = below->previous;
        }
        if (below != nullptr) {
            base = below;
        }
    }
    return base;
}

// Pending writes are finished before the dirty pages are tested, so pages they mark are part of
// this update. The dirty set is not cleared here. The host is told of an update even when
// CompositeInto finds that all the pages lie outside the canvas.
void LayerStack::CompositeDirtyRegion() {
    FinishPendingWrites();
    if (updateNesting > 0 || dirtyTiles.pages().empty() || !currentLayer || !displayOps) {
        return;
    }
    CompositeInto(aboveComposite, belowComposite, true, displayOps.get());
    stackhooks::displayUpdated(stackhooks::hostBitmap(hostCookie));
}

// The two slots are caches owned by the caller: an empty one is built here and stays filled for
// later calls. Pages and layer positions are in canvas coordinates, and the canvas origin is
// applied only where the target is written.
void LayerStack::CompositeInto(om::RefPtr<ilImage>& aboveSlot, om::RefPtr<ilImage>& belowSlot, bool showLiveStroke,
                               PaintOps* targetOps) {
    if (updateNesting >= 1 || dirtyTiles.pages().empty() || !currentLayer || targetOps == nullptr ||
        targetOps->target() == nullptr) {
        return;
    }
    if (!bitmapBound) {
        EnsureScreenBuffer();
    }
    PaintManagerServices& services = paintManagerServices();
    // During a stroke or a brush preview no cache is built, and the slots are used as they stand.
    // An empty below slot then shows as plain background, and an empty above slot adds nothing.
    if (!services.IsBrushStrokeInProgress() && !services.IsBrushPreviewActive()) {
        // This build also sets aboveAllNormal, which chooses the path at the end of this function.
        // When a layer above is not Normal the slot stays empty, so the build, and with it the
        // test of the blend modes, runs again on the next call.
        if (!aboveSlot) {
            BuildAboveComposite(aboveSlot, showLiveStroke);
        }
        if (!belowSlot) {
            BuildBelowComposite(belowSlot);
        }
    }
    // The caches keep the bounds they were built with: the blends below read them over dirty pages
    // beyond their pixels, and that must not grow them.
    for (ilImage* cache : {aboveSlot.get(), belowSlot.get()}) {
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(cache)) {
            smart->setAutoGrow(false);
        }
    }
    ilImage* target = targetOps->target();
    const int32_t ox = canvasOriginX, oy = canvasOriginY;
    const int32_t origin[2] = {ox, oy};
    // Pages outside the canvas have no pixels of the display plane behind them.
    ilPageTileManager pages;
    for (const auto& [key, part] : dirtyTiles.pages()) {
        pages.addTile(ilTile::intersection(part, canvasRect));
    }
    if (pages.pages().empty()) {
        return;
    }

    // The below composite already has the background filled in, so it replaces the old target
    // pixels and no separate fill is needed. The blender takes the canvas origin negated, while
    // fill_rect takes it added: with an origin of (10, 20), canvas pixel (0, 0) is target pixel
    // (10, 20) in both.
    if (belowSlot) {
        auto replace = LayerBlender(LayerBlend::kReplace);
        replace->set_output(target, -ox, -oy);
        replace->set_source(belowSlot.get(), 0, 0, false);
        replace->blend_tiles(pages);
    } else {
        const uint32_t word = BackgroundPixel();
        const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        // The factors one and zero overwrite what the target held. Blending a translucent
        // background over the previous result instead would build up with each update.
        targetOps->set_blend_op(kFactorOne, kFactorZero);
        for (const auto& [key, part] : pages.pages()) {
            targetOps->fill_rect(part.x + ox, part.y + oy, part.nx, part.ny, pixel, nullptr);
        }
    }

    // A stroke is shown from its masking operation only while a paint operation is open and a
    // snapshot has been taken. Otherwise the layers' own images are composited.
    const bool liveStroke = showLiveStroke && paintMask && currentOps && PaintOps::paintDepth() > 0 && maskingOps &&
                            maskingOps->hasSnapshot;
    Layer* base = BaseLayer();
    // The base and this entry differ when the current layer clips: the entry is the current
    // layer's own top-level ancestor, the base lies below it. A group found here takes over as the
    // base further down.
    Layer* outer = TopLevelEntryOf(currentLayer.get());
    bool baseDone = false;
    if (LayerGroup* group = LayerGroup::AsGroup(outer)) {
        // The current layer's pixels may have changed in these pages without a change mark (a stroke):
        // the groups around it recomposite them.
        Layer::InvalidateGroupComposites(currentLayer.get(), false, &pages, true, true, true);
        CompositeParams params;
        params.region = canvasRect;
        params.offsetX = ox;
        params.offsetY = oy;
        params.prepareLayers = updateThumbnails != 0;
        params.dirtyPages = &pages;
        if (liveStroke) {
            params.strokeLayer = currentLayer.get();
            params.strokeSource = maskingOps.get();
            params.strokeOps = scratchOps.get();
            params.strokeDirect = paintsStencil != 0;
        }
        // The cache serves one group at a time, told by its handle. It is emptied when another
        // group becomes current, and on each pass in proxy mode, so composites of one group are
        // not taken for those of another.
        if (proxyMode || group->handle != groupCompositeCacheKey) {
            groupCompositeCache.Clear();
            groupCompositeCacheKey = group->handle;
        }
        base = group;
        // A pass-through group blends its layers straight into the target, so there is no single
        // image left to blend. baseDone is set even when the group does not show, which keeps the
        // later branches from drawing it.
        if (group->blendMode == LayerBlend::kPassThrough) {
            // Only when the group shows at all, as the cached paths decide.
            if (group->IsCompositable()) {
                params.target = target;
                params.targetIsOffset = true;
                group->Composite(params);
            }
            baseDone = true;
        } else {
            // Without a target in the parameters the group only brings its own composite up to
            // date. The returned image is not used here; the general base path below fetches the
            // source and blends it.
            group->Composite(params);
        }
    }
    // Only a group reached below a clipping entry still needs work here. A pass-through outer
    // group has set baseDone, and an isolated one equals outer, so neither branch below composites
    // it a second time.
    LayerGroup* groupBase = baseDone ? nullptr : LayerGroup::AsGroup(base);
    if (groupBase != nullptr && groupBase->blendMode == LayerBlend::kPassThrough) {
        // A pass-through base reached below a clipping current layer shows as in the cached paths.
        if (groupBase->IsCompositable()) {
            CompositeParams params;
            params.region = canvasRect;
            params.offsetX = ox;
            params.offsetY = oy;
            params.prepareLayers = updateThumbnails != 0;
            params.dirtyPages = &pages;
            params.target = target;
            params.targetIsOffset = true;
            groupBase->Composite(params);
        }
        baseDone = true;
    } else if (groupBase != nullptr && groupBase != outer) {
        // An isolated base below a clipping current layer: its composite is brought up to date first.
        CompositeParams params;
        params.region = canvasRect;
        params.offsetX = ox;
        params.offsetY = oy;
        params.prepareLayers = updateThumbnails != 0;
        params.dirtyPages = &pages;
        groupBase->Composite(params);
    }
    if (!baseDone && shows(base)) {
        // This direct path is for a plain current layer that is itself the base. A stroke inside a
        // group has already travelled through the stroke fields of the parameters, and a clipping
        // current layer is handed to CompositeClippingLayers below.
        if (liveStroke && base == currentLayer.get() && !base->IsGroup()) {
            for (const auto& [key, part] : pages.pages()) {
                CompositeLiveStroke(base, part, target, origin, maskingOps.get(), scratchOps.get(),
                                    paintsStencil != 0);
            }
        } else {
            auto blender = LayerBlender(base->blendMode);
            blender->set_output(target, -ox, -oy);
            const int32_t bx = base->GetPositionX(), by = base->GetPositionY();
            om::RefPtr<ilImage> source = base->CompositeStrokeOver(&pages);
            if (!base->clippingMask) {
                // Like the group cache, this one belongs to a single base at a time and is emptied
                // when the handle changes or proxy mode is on.
                if (proxyMode || base->handle != clipCompositeCacheKey) {
                    clipCompositeCache.Clear();
                    clipCompositeCacheKey = base->handle;
                }
                if (base->next && base->next->clippingMask) {
                    // The clipping run is drawn in the base's own coordinates, so the canvas box
                    // is moved back by the base's position: dirty bounds starting at x = 256 and a
                    // base at x = 100 give an area starting at x = 156. The shift carries the
                    // position along for the way back.
                    const ilTile area = layerStackCompositeMoved(pages.bounds(), -bx, -by);
                    const int32_t shift[2] = {bx, by};
                    // The cache is left out while the base is the current layer, since its pixels
                    // are the ones being edited and a stored composite on top of them would go
                    // stale.
                    const bool useCache = !proxyMode && base != currentLayer.get();
                    // A result may be stored only when the dirty bounds equal the whole canvas;
                    // one made for a smaller area would leave the rest of the stored image out of
                    // date.
                    const bool store = sameBox(pages.bounds(), canvasRect);
                    base->CompositeClippingLayers(source.get(), area, shift, updateThumbnails != 0, -1, nullptr,
                                                  false, useCache ? &clipCompositeCache : nullptr,
                                                  currentLayer.get(), store, nullptr);
                }
            }
            // The clipping run has been drawn into this source by now, so base and run are blended
            // as one image, with the base's blend mode and opacity applied once to both.
            blender->set_source(source.get(), bx, by, false);
            blender->set_option(base->HasOnlyPassThroughParents());
            blender->set_opacity(base->GetEffectiveOpacity());
            blender->blend_tiles(pages);
        }
    }

    // Normal blending is associative, so layers above can be merged beforehand and laid over the
    // base in one step. Other modes depend on what lies beneath and need the walk below. An empty
    // slot means that nothing above draws.
    if (aboveAllNormal) {
        if (aboveSlot) {
            auto normal = LayerBlender(LayerBlend::kNormal);
            normal->set_output(target, -ox, -oy);
            normal->set_source(aboveSlot.get(), 0, 0, false);
            normal->blend_tiles(pages);
        }
        return;
    }
    // Clipping layers are skipped because they are drawn together with the layer they clip to. The
    // walk starts after the base, so the base's own clipping run is passed over in the same way.
    for (Layer* layer = base != nullptr ? base->next.get() : nullptr; layer != nullptr; layer = layer->next.get()) {
        if (!layer->IsEffectivelyVisible() || !(double(layer->opacity) > kLayerInvisibleOpacity) ||
            layer->isStencil || layer->isMask || layer->clippingMask) {
            continue;
        }
        CompositeParams params;
        params.region = canvasRect;
        params.offsetX = ox;
        params.offsetY = oy;
        params.prepareLayers = updateThumbnails != 0;
        params.dirtyPages = &pages;
        om::RefPtr<ilImage> image;
        LayerGroup* group = LayerGroup::AsGroup(layer);
        if (group != nullptr && group->blendMode == LayerBlend::kPassThrough) {
            params.target = target;
            params.targetIsOffset = true;
            group->Composite(params);
            continue;
        }
        image = group != nullptr ? group->Composite(params) : om::RefPtr<ilImage>(layer->GetImage());
        const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
        if (layer->next && layer->next->clippingMask) {
            // CompositeClippingLayers draws into the image it is given. The copy keeps the clipped
            // pixels out of the image that the layer or group returned, where they would otherwise
            // pile up from one update to the next.
            om::RefPtr<ilImage> copy(new ilSmartImage(image.get()));
            const int32_t shift[2] = {lx, ly};
            layer->CompositeClippingLayers(copy.get(), layerStackCompositeMoved(pages.bounds(), -lx, -ly), shift, updateThumbnails != 0,
                                           -1, nullptr, false, nullptr, nullptr, false, nullptr);
            image = copy;
        }
        auto blender = LayerBlender(layer->blendMode);
        blender->set_output(target, -ox, -oy);
        blender->set_source(image.get(), lx, ly, false);
        blender->set_option(layer->HasOnlyPassThroughParents());
        blender->set_opacity(layer->opacity);
        blender->blend_tiles(pages);
        if (updateThumbnails) {
            layer->GetThumbnail(&canvasRect, ox, oy, 1.0f);
        }
    }
}

// Draws the layers under the base from the bottom up, over the background, and reuses the longest
// stored prefix of them. The slot is left empty when nothing draws, and CompositeInto then fills
// the background itself. During a nested update the slot keeps its old content.
void LayerStack::BuildBelowComposite(om::RefPtr<ilImage>& slot) {
    if (updateNesting > 0) {
        return;
    }
    slot.reset();
    Layer* base = BaseLayer();
    // The lists keep their room from build to build (a build on top of thousands of layers would
    // otherwise allocate and free them each time); a nested build would find them empty and use its own.
    std::vector<int32_t> key;
    std::vector<Layer*> below;  // below[i] has id key[i]
    key.swap(belowKeyScratch);
    below.swap(belowLayersScratch);
    key.clear();
    below.clear();
    // The destructor swaps the lists back on each way out, the early return for an empty key
    // included. It holds references to key and below, so both must be declared before it in order
    // to outlive it.
    struct GiveBack {
        std::vector<int32_t>& key;
        std::vector<Layer*>& below;
        LayerStack& stack;
        ~GiveBack() {
            stack.belowKeyScratch.swap(key);
            stack.belowLayersScratch.swap(below);
        }
    } giveBack{key, below, *this};
    if (base != nullptr) {
        const LayerIndex& index = Index();
        // The index is used only if the base carries its current stamp. indexTopLevel counts from
        // one, so a value of 4 means that the first three entries lie below the base; 0 means no
        // position, and the list is walked instead.
        if (base->indexStamp == index.stamp && base->indexTopLevel > 0) {
            // The top-level layers below the base, from the index: no walk over thousands of layers.
            const auto n = std::ptrdiff_t(base->indexTopLevel - 1);
            key.assign(index.topLevelIds.begin(), index.topLevelIds.begin() + n);
            below.assign(index.topLevel.begin(), index.topLevel.begin() + n);
        } else {
            for (Layer* layer = firstLayer.get(); layer != nullptr && layer != base; layer = layer->next.get()) {
                key.push_back(layer->id());
                below.push_back(layer);
            }
        }
    }
    // With no layer under the base there is nothing to cache.
    if (key.empty()) {
        return;
    }
    if (proxyMode) {
        belowCompositeCache.Clear();
    }
    // The image is made when the first layer draws (or a stored composite is taken): until then the
    // layers draw nothing, and a stack of empty layers costs neither an image nor a background fill.
    om::RefPtr<ilSmartImage> image;
    om::RefPtr<PaintOps> ops;
    // The background is written with overwriting factors, then the operation is set to blend
    // source over destination for the layers that follow. A stored composite must be copied in
    // after this call, or the fill would wipe it out.
    const auto makeImage = [&] {
        image = transparentImage();
        ops = om::RefPtr<PaintOps>(new PaintOps(image.get(), true));
        const uint32_t word = BackgroundPixel();
        const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        ops->set_blend_op(kFactorOne, kFactorZero);
        ops->fill_rect(canvasRect.x, canvasRect.y, canvasRect.nx, canvasRect.ny, pixel, nullptr);
        ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    };
    bool drawn = false;
    size_t covered = 0;
    // The longest stored prefix, the composite built last included (it may record that its layers draw
    // nothing): only the layers after it are drawn.
    if (const LayerChainImageCache::Entry* hit = belowCompositeCache.LongestPrefix(key)) {
        // If ids 1, 2, 3 are stored and the key is 1, 2, 3, 4, covered becomes 3 and the loop
        // draws only the fourth layer. An entry without an image still counts as covered, but
        // leaves drawn false and the image unmade.
        covered = hit->ids.size();
        if (hit->image) {
            makeImage();
            LayerChainImageCache::CopyImage(*hit, image.get());
            drawn = true;
        }
    }
    const int32_t origin[2] = {canvasOriginX, canvasOriginY};
    for (size_t i = covered; i < below.size(); ++i) {
        Layer* layer = below[i];
        if (!layer->IsCompositable()) {
            continue;
        }
        if (!image) {
            // Such a layer never reaches CompositeLayer, so its thumbnail is asked for here.
            if (CompositeLayerBlendsNothing(layer)) {
                if (updateThumbnails && !layer->clippingMask) {
                    layer->GetThumbnail(&canvasRect, origin[0], origin[1], 1.0f);
                }
                continue;
            }
            makeImage();
        }
        if (CompositeLayer(layer, ops.get(), canvasRect, origin, updateThumbnails != 0, -1, nullptr, false, nullptr,
                           false, nullptr)) {
            drawn = true;
            // A prefix is stored after each drawn layer that is not clipping: at i = 2 it holds
            // the first three ids. Proxy mode stores nothing, just as it emptied the cache before
            // the lookup.
            if (!proxyMode && !layer->clippingMask) {
                // Under the ids so far: every layer met, drawn or not.
                belowCompositeCache.Add(std::vector<int32_t>(key.begin(), key.begin() + std::ptrdiff_t(i + 1)),
                                        om::RefPtr<ilImage>(image.get()));
            }
        }
    }
    // The next build whose layers extend these (a layer added on top) starts from this composite. It is
    // kept before the shrink-wrap: the copy must hold the whole canvas, pixels cleared to transparent too,
    // for the background fill of the next build to be covered everywhere.
    if (!proxyMode && covered < key.size()) {
        belowCompositeCache.KeepLatest(key, drawn ? om::RefPtr<ilImage>(image.get()) : om::RefPtr<ilImage>());
    }
    if (drawn) {
        image->shrinkWrap(false);
        slot = om::RefPtr<ilImage>(image.get());
    }
}

// Besides filling the slot this sets selectionActive and aboveAllNormal, which are read elsewhere
// in the class. Each way out except the one for a nested update ends in RefreshPaintMask, and a
// new early return must keep to that.
void LayerStack::BuildAboveComposite(om::RefPtr<ilImage>& slot, bool withCurrentMasks) {
    if (updateNesting >= 1) {
        return;
    }
    ilTile selectionBounds{0, 0, 0, 0, 0, 1};
    if (selectionLayer) {
        selectionLayer->GetBounds(selectionBounds, false, true);
    }
    // A selection counts as active only if its mask is enabled, it has a non-empty area and it is
    // not itself the layer being edited.
    selectionActive = selectionLayer && selectionLayer->maskEnabled && !selectionBounds.isEmpty() &&
                      selectionLayer != currentLayer;
    if (!currentLayer) {
        RefreshPaintMask();
        return;
    }
    slot.reset();
    Layer* start = TopLevelEntryOf(currentLayer.get());
    bool allNormal = true;
    // Hidden layers are tested as well, so a single invisible layer with another mode turns off
    // the merged composite. With no layer above, the result stays true and the slot empty.
    for (Layer* layer = start->next.get(); layer != nullptr; layer = layer->next.get()) {
        allNormal = allNormal && layer->blendMode == LayerBlend::kNormal;
    }
    aboveAllNormal = allNormal ? 1 : 0;
    if (!allNormal) {
        // The paint mask still follows the current layer.
        RefreshPaintMask();
        return;
    }
    om::RefPtr<ilSmartImage> image = transparentImage();
    om::RefPtr<PaintOps> ops(new PaintOps(image.get(), true));
    ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    const int32_t origin[2] = {canvasOriginX, canvasOriginY};
    bool drawn = false;
    // Tracks the masks that sit directly on the current entry. For a stack of entry, mask, plain
    // layer, mask, the first mask is attached and may be drawn; the plain layer ends the run, so
    // the second is skipped.
    bool attached = withCurrentMasks;
    for (Layer* layer = start->next.get(); layer != nullptr; layer = layer->next.get()) {
        if (!layer->isMask && !layer->isStencil) {
            attached = false;
        }
        if (!layer->IsEffectivelyVisible() || !(double(layer->opacity) > kLayerInvisibleOpacity) || layer->isStencil) {
            continue;
        }
        // Even an attached mask is drawn only while no selection is active and the entry it sits
        // on is a visible layer that is neither mask nor stencil.
        if (layer->isMask &&
            !(attached && !selectionActive && !start->isMask && !start->isStencil && start->visible)) {
            continue;
        }
        // The call stands to the left of the || on purpose: with drawn first, short-circuiting
        // would skip the remaining layers once one had been drawn.
        drawn = CompositeLayer(layer, ops.get(), canvasRect, origin, updateThumbnails != 0, -1, nullptr, false,
                               nullptr, false, nullptr) ||
                drawn;
    }
    // The selection overlay comes after the loop and so lies on top of the layers merged here.
    // selectionActive implies that selectionLayer is not null, so it can be dereferenced.
    if (withCurrentMasks && selectionActive && start != selectionLayer.get() &&
        selectionLayer->IsEffectivelyVisible() && double(selectionLayer->opacity) > kLayerInvisibleOpacity &&
        selectionLayer->blendMode == LayerBlend::kNormal) {
        ilTile box;
        ilImage* selection = selectionLayer->colorImage.get();
        selection->validate();
        // A non-zero fill means that the selection also has a value outside its stored pixels, so
        // the overlay must span the canvas. Otherwise its bounds, moved to canvas coordinates, are
        // enough.
        if (selection->fill.data[0] != 0) {
            box = canvasRect;
        } else {
            box = layerStackCompositeMoved(selectionBounds, selectionLayer->GetPositionX(), selectionLayer->GetPositionY());
        }
        // The box goes in by address, and the copy below uses whatever it holds after the call,
        // for source and destination alike.
        om::RefPtr<ilImage> overlay = selectionLayer->GetImageForCompositing(&box, false, true, true, true);
        if (overlay) {
            ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
            ops->rect_copy(box.x, box.y, box.nx, box.ny, overlay.get(), box.x, box.y, nullptr, 1.0f, 1.0f);
            drawn = true;
        }
    }
    if (drawn) {
        image->shrinkWrap(false);
        slot = om::RefPtr<ilImage>(image.get());
    }
    RefreshPaintMask();
}

// Refreshes the slot that CompositeDirtyRegion uses, at once and without the test for a running
// stroke that CompositeInto makes.
void LayerStack::RebuildBelowComposite() {
    BuildBelowComposite(belowComposite);
}

void LayerStack::RebuildAboveComposite() {
    BuildAboveComposite(aboveComposite, true);
}

// Composites the top-level layers that share at least one bit with the mask: for 0x3 a layer with
// flags 0x2 is taken, one with 0x4 is not. The image is made afresh without the caches and is
// returned even when no layer matches, so the result is not null.
om::RefPtr<ilImage> LayerStack::CompositeLayersWithFlags(int32_t flagMask) {
    om::RefPtr<ilSmartImage> image = transparentImage();
    om::RefPtr<PaintOps> ops(new PaintOps(image.get(), true));
    // Bit 0x8000 asks for the background. Without it the canvas area is filled with transparent
    // pixels.
    const uint32_t word = (flagMask & 0x8000) != 0 ? BackgroundPixel() : 0u;
    const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    ops->set_blend_op(kFactorOne, kFactorZero);
    ops->fill_rect(canvasRect.x, canvasRect.y, canvasRect.nx, canvasRect.ny, pixel, nullptr);
    ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    const int32_t origin[2] = {canvasOriginX, canvasOriginY};
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if ((layer->flags & uint32_t(flagMask)) != 0 && layer->IsCompositable()) {
            CompositeLayer(layer, ops.get(), canvasRect, origin, updateThumbnails != 0, flagMask, nullptr, false,
                           nullptr, false, nullptr);
        }
    }
    return om::RefPtr<ilImage>(image.get());
}
