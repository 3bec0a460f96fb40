// The paint target switch, proxy mode and its rendering: while layers are transformed interactively the
// static rest of the picture is held as images already drawn through the view, so that every drag of a
// handle redraws only the proxied layers.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "Base/CallbackList.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/PolygonClipper.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/LayerViewRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "Layers/Stack/ViewSettings.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"

namespace {

// An image that is not a smart image keeps the zero-sized box, which blendAt takes as nothing to
// draw.
ilTile layerStackProxyBoundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    }
    return box;
}

// The image strokes reach on a proxied current layer: the stencil for paint targets 3 and 4.
ilImage* paintTargetOf(Layer* layer) {
    const int32_t target = paintManagerServices().GetPaintTarget();
    if (target == 3 || target == 4) {
        // Called before the pointer is read, so that strokes have a stencil to go to.
        layer->EnsureStencilImage();
        return layer->stencilImage.get();
    }
    return layer->GetImage();
}

// The action is a plain function pointer, so the lambdas passed in can't capture anything; the
// handles travel as an argument for that reason. Nested groups are not visited here.
void forEachTopLevelGroup(Layer* first, void (*action)(LayerGroup*, const std::vector<int64_t>&),
                          const std::vector<int64_t>& handles) {
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            action(group, handles);
        }
    }
}

}  // namespace

void LayerStack::SetPaintStencil(bool on) {
    // The target can't change under a running stroke, and asking for the present target does
    // nothing.
    if (paintManagerServices().IsBrushStrokeInProgress() || (paintsStencil != 0) == on) {
        return;
    }
    paintsStencil = on ? 1 : 0;
    // The operations still belong to the old target, so all three are dropped before BindPaintOps
    // sets up painting for the new one.
    maskingOps.reset();
    auxOps.reset();
    currentOps.reset();
    BindPaintOps();
}

void LayerStack::EnterProxyMode(LayerProxyParams& params, int32_t count, const int32_t* indices) {
    // Entering while a proxy session is running ends that session first, including its commit
    // callbacks, before any of the new parameters are taken over.
    if (proxyMode) {
        ExitProxyMode();
    }
    proxyParams.mode = params.mode;
    proxyParams.enabled = params.enabled;
    // ExitProxyMode takes the lists out only when it has indices to commit, so lists from a
    // session without indices can still be here. Deleting null does nothing.
    delete proxyParams.commitCallbacks;
    delete proxyParams.acceptCallbacks;
    // Ownership of both lists moves to the stack. The caller's pointers are set to null, so it
    // must neither use nor delete them afterwards.
    proxyParams.commitCallbacks = std::exchange(params.commitCallbacks, nullptr);
    proxyParams.acceptCallbacks = std::exchange(params.acceptCallbacks, nullptr);
    std::vector<int64_t> handles;
    for (int32_t i = 0; i < count && indices != nullptr; ++i) {
        Layer* layer = LayerAt(indices[i], true, 0);
        if (layer == nullptr) {
            continue;
        }
        if (params.mode == 0) {
            layer->ShrinkWrap(false, false);
        }
        // The canvas origin is given to the layer before its transform begins, and RenderProxyView
        // gives it again before each drawing.
        layer->SetResampleParams(canvasOriginX, canvasOriginY);
        layer->BeginTransform(params.mode, params.enabled, false);
        handles.push_back(layer->handle);
        if (layer == currentLayer.get() && currentOps) {
            // The paint operations are attached anew once BeginTransform has run, so that they
            // work on the image the layer has from then on.
            currentOps->attach_image(paintTargetOf(layer), true, true);
            // The stroke buffer is parked while the layer is transformed.
            savedStrokeBuffer = currentOps->low_byte_plane();
            // The buffer was saved just before; clearing it first would leave ExitProxyMode
            // nothing to give back.
            currentOps->set_low_byte_plane(nullptr);
        }
    }
    if (params.mode == 0) {
        forEachTopLevelGroup(
            firstLayer.get(), [](LayerGroup* g, const std::vector<int64_t>& h) { g->MarkTransformSet(h); }, handles);
    }
    // A null list or a negative count leaves the set empty. Indices that had no layer are kept as
    // well, which is why the later loops look up and test each layer again.
    proxyIndices.assign(indices, indices + (indices != nullptr ? std::max(count, 0) : 0));
    // Makes the next RenderProxyView draw afresh instead of copying back a cached view from
    // before.
    viewChanged = 1;
    // The flag and the indices are in place before the images are built, because BuildProxyImages
    // starts by asking whether the proxy is active.
    proxyMode = 1;
    BuildProxyImages();
}

// The order is fixed: the layers' transforms end first, then the accept list is asked, then the
// commit list is told. With no indices only the images and flags at the bottom are cleared.
void LayerStack::ExitProxyMode() {
    if (!proxyIndices.empty()) {
        // Taken out first: a callback that leaves proxy mode again finds nothing left to commit, and the
        // lists live until their emissions are over.
        const std::vector<int32_t> indices = std::move(proxyIndices);
        // A moved-from vector is valid but its content is unspecified, so it is emptied
        // explicitly.
        proxyIndices.clear();
        const int32_t count = int32_t(indices.size());
        std::unique_ptr<CallbackList> commit(std::exchange(proxyParams.commitCallbacks, nullptr));
        std::unique_ptr<CallbackList> ask(std::exchange(proxyParams.acceptCallbacks, nullptr));
        for (int32_t index : indices) {
            Layer* layer = LayerAt(index, true, 0);
            if (layer == nullptr) {
                continue;
            }
            // Runs before anyone is asked, so by the time the callbacks run, and even if they
            // refuse, the layers are already out of their transform.
            layer->EndTransform(false);
            if (proxyParams.mode == 0) {
                layer->ShrinkWrap(false, false);
            }
            if (layer == currentLayer.get() && currentOps) {
                currentOps->attach_image(paintTargetOf(layer), true, true);
                // Gives back the buffer parked by EnterProxyMode, after the operations are
                // attached to the layer's image again.
                currentOps->set_low_byte_plane(savedStrokeBuffer.get());
                savedStrokeBuffer.reset();
            }
        }
        savedStrokeBuffer.reset();  // parked for a layer that is no longer current: nothing to give back
        if (proxyParams.mode == 0) {
            forEachTopLevelGroup(
                firstLayer.get(), [](LayerGroup* g, const std::vector<int64_t>&) { g->ClearTransformSet(); }, {});
        }
        // A list without connections has nobody to refuse the commit.
        bool accept = false;
        if (ask && ask->hasConnections()) {
            // The answer is passed by reference and starts as false, so a connected callback has
            // to set it to true; if none does, the commit list is not called.
            ask->emitArgs<bool&, int32_t, const int32_t*>(accept, count, indices.data());
        } else {
            accept = true;
        }
        if (accept && commit) {
            commit->emitArgs<int32_t, const int32_t*>(count, indices.data());
        }
        // Mode 0 also drops the current layer's cached images, binds the paint operations again
        // and invalidates the whole canvas, since the transformed layers may have covered any part
        // of it.
        if (proxyParams.mode == 0) {
            if (currentLayer) {
                currentLayer->DropCachedImages(true);
            }
            BindPaintOps();
            InvalidateRect(canvasRect);
        }
    }
    // Cleared only here, so the flag is still set while the callbacks above run.
    proxyMode = 0;
    proxyImageA.reset();
    proxyImageB.reset();
    proxyViewCache.reset();
    proxyData = nullptr;
}

// Starts the transforms of the proxied layers over without leaving proxy mode: no callback is
// called, the indices stay, and the parked stroke buffer stays parked.
void LayerStack::RestartProxyLayers() {
    for (int32_t index : proxyIndices) {
        Layer* layer = LayerAt(index, true, 0);
        if (layer == nullptr) {
            continue;
        }
        layer->RestartTransform();
        if (layer == currentLayer.get() && currentOps) {
            currentOps->attach_image(paintTargetOf(layer), true, true);
        }
    }
}

om::RefPtr<ilSmartImage> LayerStack::RenderLayerTransformed(int32_t index, bool includeGroups, const Transform2D& t,
                                                            int32_t filterA, int32_t filterB,
                                                            int32_t* position) const {
    // Goes from index to handle to layer so that the includeGroups choice decides what the index
    // counts. An index without a layer returns null and leaves the position output untouched.
    Layer* layer = FindLayerByHandle(LayerHandleAt(index, includeGroups, 0));
    if (layer == nullptr) {
        return nullptr;
    }
    return layer->TransformedCopy(t, filterA, filterB, position);
}

// ---- the proxy view ---------------------------------------------------------------------------------------

void LayerStack::MakeProxyViewRecord(LayerViewRecord& view, bool quality) {
    // Reset first so that nothing from an earlier use of the record survives.
    view = LayerViewRecord{};
    view.stack = this;
    view.view = viewTransform;
    view.width = GetDisplayWidth();
    view.height = GetDisplayHeight();
    view.originX = float(viewOffsetX) + viewTransform.translateX;
    view.originY = float(viewOffsetY) + viewTransform.translateY;
    // Floor and not a cast, which would round toward zero: an origin of -0.5 has to start at pixel
    // -1, not 0.
    view.region = ilTile{int32_t(std::floor(view.originX)), int32_t(std::floor(view.originY)), 0, view.width,
                         view.height, 1};
    view.sampling = quality ? 1 : 0;
    // The visible canvas in view coordinates (the view's rotation aside), clipped to the view.
    const ilTile c = GetCanvasRect();
    // The corners follow the outline of the rectangle in turn, as the clipper needs a polygon
    // whose edges don't cross.
    const float xs[4] = {float(c.x), float(c.x + c.nx), float(c.x + c.nx), float(c.x)};
    const float ys[4] = {float(c.y), float(c.y), float(c.y + c.ny), float(c.y + c.ny)};
    std::vector<omLinear::Point2f> corners;
    for (int i = 0; i < 4; ++i) {
        // Canvas to view: add the canvas origin, scale, then subtract the view origin. With an
        // origin of 0, a scale of 0.5 and a view origin of 100, a canvas from 0 to 1000 runs from
        // -100 to 400.
        const float x = (xs[i] + float(canvasOriginX)) * viewTransform.scaleX - view.originX;
        const float y = (ys[i] + float(canvasOriginY)) * viewTransform.scaleY - view.originY;
        corners.emplace_back(x, y);
    }
    PolygonClipper clipper(0, 0, float(view.width), float(view.height));
    clipper.Clip(corners, view.clip);
    // Rounded up so that a partly filled last page counts: a view 300 wide has 3 columns of 128.
    const int32_t columns = (view.width + 127) / 128, rows = (view.height + 127) / 128;
    // The counts are held at zero or more, because a negative one cast to size_t would ask for a
    // huge mask.
    view.pageMask.assign(size_t(std::max(columns, 0)) * size_t(std::max(rows, 0)), 0);
    std::vector<omLinear::Point2f> inPage;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t k = 0; k < columns; ++k) {
            PolygonClipper page(float(k * 128), float(r * 128), float(k * 128 + 128), float(r * 128 + 128));
            // Fewer than three points enclose no area, so the mask stays all zero when no canvas
            // lies in the view.
            if (view.clip.size() >= 3) {
                page.Clip(view.clip, inPage);
                view.pageMask[size_t(r) * size_t(columns) + size_t(k)] = inPage.empty() ? 0 : 1;
            }
        }
    }
}

// Finds the static pictures around the proxied layers and draws them through the view: image A for
// what lies below, image B for what lies above the current layer. The old images go first, so an
// early return leaves none behind.
void LayerStack::BuildProxyImages() {
    proxyImageA.reset();
    proxyImageB.reset();
    proxyData = nullptr;
    if (!IsProxyActive() || !currentLayer) {
        return;
    }
    const int32_t cur = IndexOfLayer(currentLayer.get(), true, 0);
    int32_t low = proxyIndices.front();
    // These tell which side of the current layer is static. With the current layer at 4 and layers
    // 2 and 4 proxied, low is 2, noneBelow is false and noneAbove is true.
    bool noneBelow = true, noneAbove = true;
    for (int32_t index : proxyIndices) {
        low = std::min(low, index);
        noneBelow = noneBelow && !(index < cur);
        noneAbove = noneAbove && !(index > cur);
    }
    Layer* base = TopLevelEntryOf(currentLayer.get());
    if (!belowComposite) {
        RebuildBelowComposite();
    }
    om::RefPtr<ilImage> below;
    // The lowest proxied layer is the current one, so the below composite holds everything static
    // beneath it and drawing resumes at the current layer's top-level entry.
    if (noneBelow && cur == low) {
        below = belowComposite;
        proxyData = base;
    } else if (Layer* lowLayer = TopLevelEntryOf(LayerAt(low, true, 0))) {
        // The ids of the top-level layers under the lowest proxied entry, from the bottom up.
        // Their order matters, since the cache is searched for a prefix of this list.
        std::vector<int32_t> key;
        for (Layer* layer = firstLayer.get(); layer != nullptr && layer != lowLayer; layer = layer->next.get()) {
            key.push_back(layer->id());
        }
        const uint8_t clear[4] = {0, 0, 0, 0};
        om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, clear)));
        int32_t lastId = 0;
        // The cache may cover only part of the key; lastId says which layer it ends with, and
        // drawing has to go on with the one after it.
        if (!key.empty() && belowCompositeCache.FindLongestPrefix(key, &lastId, image)) {
            Layer* last = firstLayer.get();
            while (last != nullptr && last->id() != lastId) {
                last = last->next.get();
            }
            below = image;
            proxyData = last != nullptr ? last->next.get() : nullptr;
            // With the current layer at 3, only layer 5 proxied and a cached prefix ending at 1,
            // the below composite reaches further up and is used instead, so fewer layers are
            // drawn again.
            if (noneBelow && last != nullptr && IndexOfLayer(last, true, 0) < cur) {
                below = belowComposite;
                proxyData = base;
            }
        }
    }
    if (noneAbove && !aboveComposite) {
        RebuildAboveComposite();
    }
    // With proxied layers on both sides of the current one neither composite is static, so nothing
    // is prepared. With none below, it gives up only when there is neither a below picture nor an
    // above composite to draw.
    if (noneBelow ? (!below && noneAbove && !aboveComposite) : !noneAbove) {
        return;
    }
    // Remembered so that RenderProxyView can tell when the images were made at another quality and
    // build them again.
    proxyQuality = (layerViewSettings.viewChanging || layerViewSettings.pixelPreview) ? 0 : 1;
    LayerViewRecord view;
    MakeProxyViewRecord(view, proxyQuality != 0);
    const auto render = [&](ilImage* composite, om::RefPtr<ilImage>& slot, float offset[2]) {
        ilSmartImage* source = ilSmartImage::isSmartImage(composite);
        if (source == nullptr) {
            return;
        }
        om::RefPtr<ilSmartImage> image = RenderImageThroughView(source, view, Transform2D{}, 0, 0, 0, 0, 0, 0,
                                                                float(canvasOriginX), float(canvasOriginY),
                                                                nullptr, offset);
        // Taking off the view origin makes the offset relative to the top left corner of the view
        // image, which is what blendAt expects.
        offset[0] -= view.originX;
        offset[1] -= view.originY;
        slot = om::RefPtr<ilImage>(image.get());
    };
    if (below && noneBelow) {
        render(below.get(), proxyImageA, proxyOffsetA);
    }
    if (noneAbove && aboveComposite) {
        render(aboveComposite.get(), proxyImageB, proxyOffsetB);
    }
}

ilImage* LayerStack::RenderProxyView() {
    const bool quality = !layerViewSettings.viewChanging && !layerViewSettings.pixelPreview;
    // The size is read only after the image has been validated.
    viewImage->validate();
    const int32_t w = viewImage->size.x, h = viewImage->size.y;
    // With nothing changed and the same quality, the last finished view is copied back and no
    // layer is drawn. At another quality the images are rebuilt and the view is drawn in full.
    if (!viewChanged && proxyViewCache) {
        if (int32_t(quality) == proxyQuality) {
            const ilTile box = layerStackProxyBoundsOf(proxyViewCache.get());
            proxyViewCache->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, viewImage.get(), box.x, box.y, 0, nullptr, 0);
            return viewImage.get();
        }
        BuildProxyImages();
    } else if (int32_t(quality) != proxyQuality || (!proxyImageA && !proxyImageB)) {
        BuildProxyImages();
    }
    const uint32_t word = BackgroundPixel();
    // Unpacked from the low byte up: a word of 0xFF102030 becomes 0x30, 0x20, 0x10, 0xFF.
    const uint8_t background[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    viewImage->fillTile(0, 0, 0, w, h, 1, background, nullptr, nullptr);
    LayerViewRecord view;
    MakeProxyViewRecord(view, quality);
    const auto blendAt = [&](ilImage* image, const float offset[2], int32_t mode, bool option) {
        const ilTile bounds = layerStackProxyBoundsOf(image);
        if (image == nullptr || bounds.nx <= 0 || bounds.ny <= 0) {
            return;
        }
        auto blender = LayerBlender(mode);
        blender->set_option(option);
        blender->set_output(viewImage.get(), 0, 0);
        // The offset is rounded before the corner of the data is added, so the image lands on
        // whole pixels: 10.6 with bounds starting at -4 gives 7.
        const int32_t at[2] = {int32_t(std::lround(offset[0])) + bounds.x, int32_t(std::lround(offset[1])) + bounds.y};
        BlendImageInPages(blender.get(), view.width, at, image, &view.pageMask);
    };
    Layer* start = firstLayer.get();
    if (proxyImageA) {
        blendAt(proxyImageA.get(), proxyOffsetA, LayerBlend::kNormal, true);
        // Image A already contains the layers before this one, so starting lower would blend them
        // twice.
        start = proxyData;
    }
    Layer* base = TopLevelEntryOf(currentLayer.get());
    for (Layer* layer = start; layer != nullptr; layer = layer->next.get()) {
        // The first layer above the current top-level entry is where image B takes over. It stands
        // for that layer and the ones after it, so the loop has to stop here.
        if (base != nullptr && layer == base->next.get() && proxyImageB) {
            blendAt(proxyImageB.get(), proxyOffsetB, layer->blendMode, true);
            break;
        }
        if (!layer->IsCompositable()) {
            continue;
        }
        layer->SetResampleParams(canvasOriginX, canvasOriginY);
        float offset[2] = {0, 0};
        om::RefPtr<ilImage> image = layer->RenderTransformed(view, offset, viewImage.get());
        // A pass-through layer is still rendered, with the view image handed to it, but its result
        // is not blended as a picture of its own.
        if (!image || layer->blendMode == LayerBlend::kPassThrough) {
            continue;
        }
        // A group's offset is used as it comes, while that of a single layer still includes the
        // view origin.
        if (!layer->IsGroup()) {
            offset[0] -= view.originX;
            offset[1] -= view.originY;
        }
        blendAt(image.get(), offset, layer->blendMode, layer->HasOnlyPassThroughParents());
    }
    viewChanged = 0;
    // A separate image made from the finished view, which the next call can copy back. The
    // returned pointer is the stack's own view image, and the next call draws into it again.
    proxyViewCache = om::RefPtr<ilImage>(new ilSmartImage(viewImage.get()));
    return viewImage.get();
}
