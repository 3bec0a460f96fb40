// Filling an existing stack from another one: a full copy of its content with new layer identities (the
// animation frames' stacks), and the scaled preview stack of the image-adjustment preview. Both keep the
// target's host and slot.
#include <cmath>

#include "Image/Base/Image.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

namespace {

// Pre-order ids of a layer and, for a group, of its members.
void collectContentIds(Layer* layer, std::vector<int32_t>& ids) {
    // The layer's own id goes in before those of its members, so the list of a layer and the list
    // of its copy line up position by position for RemapIds.
    ids.push_back(layer->id());
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        group->CollectResourceIds(ids);
    }
}

// Truncates toward zero with a defined result for every input: 12.7 gives 12, -3.9 gives -3, NaN
// gives 0, and values outside the range stop at its ends.
int32_t layerStackContentCopyTruncated(float v) {
    if (!(v == v)) {
        return 0;
    }
    // The bounds are tested before the cast, because casting a float that does not fit an int32_t
    // is undefined.
    return v >= 2147483647.0f ? 2147483647 : v <= -2147483648.0f ? int32_t(-2147483647 - 1) : int32_t(v);
}

}  // namespace

// Links a duplicate of each top-level layer of the source, then takes over the settings and the
// stored composites. The source changes too if it is in proxy mode. Assigning a stack to itself
// returns at once, since the content would be dropped before it was copied.
void LayerStack::AssignContentFrom(LayerStack& source) {
    if (&source == this) {
        return;
    }
    if (source.IsInProxyMode()) {
        source.ExitProxyMode();
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    // The old content goes whole, the current layer with it: the copies are linked above the current one.
    DropStrokeBuffers(currentLayer.get());
    currentLayer.reset();
    lastLayer.reset();
    firstLayer.reset();
    topLayerCount = 0;
    std::vector<int32_t> oldIds, newIds;
    for (Layer* layer = source.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        om::RefPtr<Layer> copy = layer->Duplicate();
        // Index -2 links above the current layer, so currentLayer has to move to each copy in
        // turn. If it stayed empty, every copy would go in at the bottom and A, B, C would end as
        // C, B, A.
        LinkLayer(copy, false, -2, 0, true);
        currentLayer = copy;
        collectContentIds(layer, oldIds);
        collectContentIds(copy.get(), newIds);
        if (layer->handle == source.clipCompositeCacheKey) {
            clipCompositeCacheKey = copy->handle;
        }
        if (layer->handle == source.groupCompositeCacheKey) {
            groupCompositeCacheKey = copy->handle;
        }
    }
    selectionLayer = source.selectionLayer ? source.selectionLayer->Duplicate() : om::RefPtr<Layer>();
    selectionActive = source.selectionActive;
    selectionOverlayOpacity = source.selectionOverlayOpacity;
    maskOverlayOpacity = source.maskOverlayOpacity;
    selectionOverlayColor = source.selectionOverlayColor;
    maskOverlayColor = source.maskOverlayColor;
    strokeRect = source.strokeRect;
    dirtyRect = source.dirtyRect;
    backgroundColor = source.backgroundColor;
    backgroundHidden = source.backgroundHidden;
    viewTransform = source.viewTransform;
    paintsStencil = source.paintsStencil;
    canvasOriginX = source.canvasOriginX;
    canvasOriginY = source.canvasOriginY;
    hostDrawsStack = source.hostDrawsStack;
    resetStrokeRegionAfterRender = source.resetStrokeRegionAfterRender;
    bitmapWidth = source.bitmapWidth;
    bitmapHeight = source.bitmapHeight;
    viewOffsetX = source.viewOffsetX;
    viewOffsetY = source.viewOffsetY;
    viewWidth = source.viewWidth;
    viewHeight = source.viewHeight;
    aboveAllNormal = source.aboveAllNormal;
    updateThumbnails = source.updateThumbnails;
    changeCount = source.changeCount;
    proxyMode = 0;
    // The composites of the old content would show through until the next rebuild.
    belowComposite.reset();
    aboveComposite.reset();
    proxyViewCache.reset();
    proxyImageA.reset();
    proxyImageB.reset();
    // The entries taken over still name the source's layers; the remap replaces oldIds[i] with
    // newIds[i].
    belowCompositeCache.Assign(source.belowCompositeCache);
    belowCompositeCache.RemapIds(oldIds, newIds);
    clipCompositeCache.Assign(source.clipCompositeCache);
    clipCompositeCache.RemapIds(oldIds, newIds);
    // Group composites are taken over further down, and only when the current layer sits inside a
    // group in both stacks.
    groupCompositeCache.Clear();
    currentIndexCache = -1;
    // The current layer is carried over by index, as a pointer would lead into the source. This
    // needs the copies linked in the source's order.
    SetCurrentLayer(source.GetCurrentLayerIndex(), false, false, true);
    if (currentLayer && currentLayer->parent != nullptr && source.currentLayer &&
        source.currentLayer->parent != nullptr) {
        std::vector<int32_t> sourceGroupIds, groupIds;
        LayerGroup::AsGroup(TopLevelEntryOf(source.currentLayer.get()))->CollectResourceIds(sourceGroupIds);
        LayerGroup::AsGroup(TopLevelEntryOf(currentLayer.get()))->CollectResourceIds(groupIds);
        groupCompositeCache.Assign(source.groupCompositeCache);
        groupCompositeCache.RemapIds(sourceGroupIds, groupIds);
    }
    BindPaintOps();
    InvalidateRect(GetCanvasRect());
    UpdateLayerFlags();
}

bool LayerStack::BuildScaledPreview(LayerStack* source, float scale, bool allowDownsampled) {
    if (source == nullptr) {
        return false;
    }
    // Scaling is about the canvas centre. For a canvas at 0 that is 1000 wide and a scale of 0.5,
    // cx is 1000 * 0.5 * 0.5 = 250, so 0 goes to 250, 500 stays and 1000 goes to 750. The offset
    // of -250 then brings the scaled left edge back to 0, matching the canvas origin set below.
    const ilTile& canvas = source->canvasRect;
    const float cx = float(canvas.nx) * 0.5f * (1.0f - scale);
    const float cy = float(canvas.ny) * 0.5f * (1.0f - scale);
    LayerPivot pivot;
    pivot.valid = 1;
    const int32_t offset[2] = {-layerStackContentCopyTruncated(float(canvas.x) * scale + cx), -layerStackContentCopyTruncated(float(canvas.y) * scale + cy)};
    Transform2D transform;
    transform.translateX = cx;
    transform.translateY = cy;
    transform.scaleX = scale;
    transform.scaleY = scale;
    transform.updateCache();

    // What was linked before a failed transform stays for the owner to discard.
    if (source->firstLayer &&
        !LayerGroup::DuplicateTransformedChain(source->firstLayer.get(), pivot, transform, offset, allowDownsampled,
                                               firstLayer, lastLayer, nullptr)) {
        return false;
    }
    canvasOriginX = 0;
    canvasOriginY = 0;
    // The chain was written straight into firstLayer and lastLayer without LinkAtTopLevel, which
    // does the counting, so the count is taken from the source.
    topLayerCount = source->topLayerCount;
    backgroundColor = source->backgroundColor;
    backgroundHidden = source->backgroundHidden;
    if (source->selectionLayer && source->selectionLayer->maskEnabled) {
        selectionLayer = source->selectionLayer->Duplicate();
        // The selection gets the same pivot, transform and offset as the layers, so that it stays
        // in register with them.
        selectionLayer->TransformWithPivot(source->selectionLayer.get(), pivot, transform, offset, false);
    }
    displayImage.reset();
    displayOps.reset();
    BuildDisplayPlane();
    GetCanvasRect();
    SetCurrentLayer(source->GetCurrentLayerIndex(), true, true, true);
    if (selectionLayer && selectionLayer->maskEnabled) {
        RefreshPaintMask();
    }
    return true;
}
