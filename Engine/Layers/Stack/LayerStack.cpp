// The layer stack's record: construction, the snapshot copy, reset, destruction and the layer-list
// change notification.
#include "Layers/Stack/LayerStack.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Base/CallbackList.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/ImageBlender.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"

namespace {

// Uses malloc because the stack's destructor hands the tag to std::free. A null tag stays null,
// and a failed allocation throws.
char* duplicateTag(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, text, n);
    return copy;
}

// The ids of a top-level layer and, for a group, of all its members, in a fixed order.
void collectIds(Layer* layer, std::vector<int32_t>& ids) {
    ids.push_back(layer->id());
    // Source and clone are walked by this same function, so their lists match index by index as
    // long as the clone keeps the group's structure.
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        group->CollectResourceIds(ids);
    }
}

}  // namespace

// The two lists are held by raw pointers and owned by this object; the destructor deletes them.
LayerProxyParams::LayerProxyParams() : commitCallbacks(new CallbackList), acceptCallbacks(new CallbackList) {}

LayerProxyParams::~LayerProxyParams() {
    delete commitCallbacks;
    delete acceptCallbacks;
}

LayerStack::LayerStack(void* hostData, int32_t slotIndex) {
    // Reset has to run first: it clears the host cookie and turns the background white, so later
    // it would undo the lines below.
    Reset();
    hostCookie = stackhooks::createHost(slotIndex, hostData);
    stackhooks::retainHost(hostCookie);
    const uint32_t rgba = stackhooks::backgroundColor();
    // The lowest byte is red and the highest alpha, so 0xFF0000FF is opaque red.
    const float channels[4] = {float(rgba & 0xFF), float((rgba >> 8) & 0xFF), float((rgba >> 16) & 0xFF),
                               float(rgba >> 24)};
    float* out[4] = {&backgroundColor.red, &backgroundColor.green, &backgroundColor.blue, &backgroundColor.alpha};
    for (int i = 0; i < 4; ++i) {
        // The factor is 1/255 rounded up: 128 becomes about 0.502, and the clamp keeps 255 from
        // ending above 1.
        const float v = channels[i] * 0.003921569f;
        *out[i] = v < 0 ? 0 : (v > 1 ? 1 : v);
    }
    // Needs hostCookie, since the size and pixels of the plane come from the host's display image.
    BuildDisplayPlane();
    GetCanvasRect();
    NotifyLayersChanged(true);
    scratchImage = om::RefPtr<ilImage>(new ilSmartImage(ilPixel()));
    scratchOps = om::RefPtr<PaintOps>(new PaintOps(scratchImage.get(), true));
    ClearSelection();
}

// Builds an independent stack on the same host: plain settings are copied, layers and the
// selection layer cloned, and the composite caches copied with their layer ids translated. The
// source is not left untouched, as it is taken out of proxy mode first.
LayerStack::LayerStack(const LayerStack& sourceStack) : Resource() {
    LayerStack& source = const_cast<LayerStack&>(sourceStack);  // leaves proxy mode, moves thumbnails
    documentTag = duplicateTag(source.documentTag);
    Reset();
    if (source.IsInProxyMode()) {
        source.ExitProxyMode();
    }
    // Set after Reset, which nulls it. The cookie is shared, so the copy takes its own reference
    // to match the release in its destructor.
    hostCookie = source.hostCookie;
    stackhooks::retainHost(hostCookie);
    updateNesting = source.updateNesting;
    selectionOverlayOpacity = source.selectionOverlayOpacity;
    maskOverlayOpacity = source.maskOverlayOpacity;
    selectionOverlayColor = source.selectionOverlayColor;
    maskOverlayColor = source.maskOverlayColor;
    strokeRect = source.strokeRect;
    dirtyRect = source.dirtyRect;
    backgroundColor = source.backgroundColor;
    backgroundHidden = source.backgroundHidden;
    viewTransform = source.viewTransform;
    hostDrawsStack = source.hostDrawsStack;
    resetStrokeRegionAfterRender = source.resetStrokeRegionAfterRender;
    paintsStencil = source.paintsStencil;
    canvasOriginX = source.canvasOriginX;
    canvasOriginY = source.canvasOriginY;
    bitmapWidth = source.bitmapWidth;
    bitmapHeight = source.bitmapHeight;
    viewOffsetX = source.viewOffsetX;
    viewOffsetY = source.viewOffsetY;
    viewWidth = source.viewWidth;
    viewHeight = source.viewHeight;
    updateThumbnails = source.updateThumbnails;
    changeCount = source.changeCount;
    bitmapBound = source.bitmapBound;
    aboveAllNormal = source.aboveAllNormal;
    viewChanged = 1;
    proxyMode = 0;
    renderFlag = 0;
    // Shared with the source: they only read. The paint operations and the scratch image are the copy's
    // own, so that binding them to the clones never re-targets the source's.
    viewImage = source.viewImage;
    viewOps = source.viewOps;
    viewBlender = source.viewBlender;
    paintMask = source.paintMask;
    aboveComposite = source.aboveComposite;
    belowComposite = source.belowComposite;
    if (bitmapBound) {
        boundBitmap = source.boundBitmap;
    }
    scratchImage = om::RefPtr<ilImage>(new ilSmartImage(ilPixel()));
    scratchOps = om::RefPtr<PaintOps>(new PaintOps(scratchImage.get(), true));
    BuildDisplayPlane();

    // The two lists run in step: if a group 5 with members 6 and 7 is cloned as 12 with 13 and 14,
    // they hold 5, 6, 7 and 12, 13, 14. RemapIds depends on this pairing.
    std::vector<int32_t> sourceIds, cloneIds;
    for (Layer* layer = source.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        om::RefPtr<Layer> clone = layer->Clone();
        collectIds(layer, sourceIds);
        collectIds(clone.get(), cloneIds);
        LinkLayer(clone, false, -2, 0, true);
        // Provisional while the list is built; SetCurrentLayer below selects the layer at the
        // source's current index.
        currentLayer = clone;
    }
    if (source.groupCompositeCacheKey != 0) {
        groupCompositeCacheKey = source.groupCompositeCacheKey;  // handles survive the clone
    }
    if (source.clipCompositeCacheKey != 0) {
        clipCompositeCacheKey = source.clipCompositeCacheKey;
    }
    // Right after Assign the cache still refers to the source's layer ids, so the remapping must
    // follow before it is used.
    belowCompositeCache.Assign(source.belowCompositeCache);
    belowCompositeCache.RemapIds(sourceIds, cloneIds);
    clipCompositeCache.Assign(source.clipCompositeCache);
    clipCompositeCache.RemapIds(sourceIds, cloneIds);
    if (source.selectionLayer) {
        selectionLayer = source.selectionLayer->Clone();
    }
    selectionActive = source.selectionActive;
    SetCurrentLayer(source.GetCurrentLayerIndex(), false, false, true);
    // The group cache is taken over only if the current layer sits inside a group, which is known
    // only once SetCurrentLayer has run.
    if (currentLayer && currentLayer->parent != nullptr) {
        groupCompositeCache.Assign(source.groupCompositeCache);
        groupCompositeCache.RemapIds(sourceIds, cloneIds);
    }
    BindPaintOps();
    GetCanvasRect();
    UpdateLayerFlags();
}

LayerStack::~LayerStack() {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    // Must come before Reset, which sets hostCookie to null without releasing it.
    stackhooks::releaseHost(hostCookie);
    Reset();
    // Reset leaves the three caches and documentTag alone, so they are disposed of here.
    belowCompositeCache.Clear();
    groupCompositeCache.Clear();
    clipCompositeCache.Clear();
    std::free(documentTag);
    documentTag = nullptr;
}

// Makes the image and paint operations that the stack composites into, over the host's pixels if
// there are any. Without a bitmap the size is 2024 x 2024, so the substitute buffer takes
// 16,386,304 bytes.
void LayerStack::BuildDisplayPlane() {
    void* bitmap = stackhooks::hostDisplayImage(hostCookie);
    int32_t width = 0, height = 0;
    stackhooks::imageSize(bitmap, width, height);
    // A zero or negative size is raised to 1, so the buffer below is never empty and its size
    // can't wrap.
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    void* pixels = stackhooks::imagePixels(bitmap);
    if (pixels == nullptr) {
        // No host pixels: composite into memory of our own rather than through a null pointer.
        ownDisplayPixels.assign(size_t(width) * size_t(height) * 4, 0);
        pixels = ownDisplayPixels.data();
    }
    displayImage = om::RefPtr<ilImage>(new ilKVMemoryImg(pixels, width, height, 1, 4, ilUChar, ilInterleaved));
    displayOps = om::RefPtr<PaintOps>(new PaintOps(displayImage.get(), true));
}

// Drops the references held and puts the settings back to their defaults. Both constructors start
// from it and the destructor ends with it, so it must cope with a half-built stack. It does not
// release the host; whoever holds a retained cookie has to do that first.
void LayerStack::Reset() {
    updateNesting = 0;
    selectionLayer.reset();
    selectionActive = 0;
    currentLayer.reset();
    renderFlag = 0;
    currentOps.reset();
    maskingOps.reset();
    // Width and height 0 with depth 1 make all four rectangles empty.
    strokeRect = dirtyRect = pendingRect = renderRect = ilTile{0, 0, 0, 0, 0, 1};
    viewImage.reset();
    viewOps.reset();
    viewBlender.reset();
    lastLayer.reset();
    firstLayer.reset();
    topLayerCount = 0;
    paintsStencil = 0;
    belowComposite.reset();
    aboveComposite.reset();
    aboveAllNormal = 1;
    paintMask.reset();
    auxOps.reset();
    proxyMode = 0;
    proxyIndices.clear();
    hostDrawsStack = 0;
    resetStrokeRegionAfterRender = 1;
    canvasOriginX = canvasOriginY = 0;
    displayImage.reset();
    hostCookie = nullptr;
    displayOps.reset();
    scratchImage.reset();
    scratchOps.reset();
    // A flood fill left open in proxy mode.
    fillOperation.reset();
    currentIndexCache = -1;
    selectionOverlayOpacity = maskOverlayOpacity = 0.5f;
    selectionOverlayColor = PaintColor{0.7245f, 0.4274f, 0.396f, 1.0f};
    maskOverlayColor = PaintColor{1, 0, 0, 1};
    bitmapWidth = bitmapHeight = viewOffsetX = viewOffsetY = viewWidth = viewHeight = 0;
    backgroundHidden = 0;
    backgroundColor = PaintColor{1, 1, 1, 1};
    proxyQuality = 0;
    updateThumbnails = 0;
    changeCount = 0;
}

// The host's hook hears of the change first, then the registered callbacks, both with the same
// flag.
void LayerStack::NotifyLayersChanged(bool structural) {
    stackhooks::layersChanged(structural);
    paintManagerServices().LayerStackChangedCallbacks().emitBool(structural);
}

// Gives null when the host left the hook empty, so callers have to check.
void* LayerStack::GetHostView() const {
    return stackhooks::hostViewerParms(hostCookie);
}
