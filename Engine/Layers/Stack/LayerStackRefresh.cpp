// The display refresh: the record of what changed (dirty pages and a few accumulated rectangles), the
// refresh and render-cycle calls, the change marks that keep the composite caches consistent, the
// display plane over the host's bitmap and the binding of a separate display bitmap.
#include <cstdio>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/ImageBlender.h"
#include "PaintOps/PaintOps.h"

namespace {

constexpr ilTile kNoTile{0, 0, 0, 0, 0, 1};

// The process-wide screen buffer: the pixels of every view image while no display bitmap is bound. Its
// generation changes whenever it is remade, so that the stacks rewrap it instead of keeping a pointer
// into freed memory.
struct ScreenBuffer {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t generation = 0;

    void ensure() {
        int32_t w = 0, h = 0;
        stackhooks::screenSize(w, h);
        w = w > 0 ? w : 1;
        h = h > 0 ? h : 1;
        if (pixels.empty() || w != width || h != height) {
            width = w;
            height = h;
            pixels.assign(size_t(w) * size_t(h) * 4, 0);
            ++generation;
        }
    }
};

ScreenBuffer& screenBuffer() {
    static ScreenBuffer* buffer = new ScreenBuffer;  // outlives every stack; never torn down at exit
    return *buffer;
}

}  // namespace

// ---- invalidation -------------------------------------------------------------------------------------

void LayerStack::InvalidateRect(const ilTile& rect) {
    if (rect.isEmpty()) {
        return;
    }
    dirtyTiles.addTile(rect);
    stackhooks::regionInvalidated(rect.x, rect.y, rect.nx, rect.ny);
}

void LayerStack::InvalidateTiles(const std::vector<ilTile>& tiles) {
    for (const ilTile& tile : tiles) {
        InvalidateRect(tile);
    }
}

void LayerStack::InvalidateLayerRect(const ilTile& box, Layer* layer) {
    ilTile moved = box;
    if (layer != nullptr) {
        moved.x += layer->GetPositionX();
        moved.y += layer->GetPositionY();
        stackhooks::layerRegionInvalidated(layer->handle, moved.x, moved.y, moved.nx, moved.ny);
    }
    if (!moved.isEmpty()) {
        renderRect = renderRect.isEmpty() ? moved : ilTile::unionBox(renderRect, moved);
    }
    if (displayImage) {
        renderRect = ilTile::intersection(renderRect, canvasRect);
    }
    InvalidateRect(renderRect);
}

void LayerStack::InvalidateLayerImage(Layer* layer) {
    if (layer == nullptr || layer->GetImage() == nullptr) {
        return;
    }
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(layer->GetImage())) {
        smart->getDataBounds(box);
    }
    InvalidateLayerRect(box, layer);
}

void LayerStack::AccumulateDirtyRect(const ilTile& rect) {
    if (rect.isEmpty()) {
        return;
    }
    dirtyRect = dirtyRect.isEmpty() ? rect : ilTile::unionBox(dirtyRect, rect);
}

void LayerStack::InvalidatePendingRect() {
    InvalidateRect(pendingRect);
}

ilTile& LayerStack::GetStrokeRectClipped() {
    strokeRect.z = 0;
    strokeRect.nz = 1;
    if (displayImage) {
        strokeRect = ilTile::intersection(strokeRect, canvasRect);
    }
    return strokeRect;
}

void LayerStack::InvalidateBox(const ilTile& box) {
    InvalidateRect(box);
    InvalidateRect(GetStrokeRectClipped());
    CompositeDirtyRegion();
    RefreshScreen();
    strokeRect = box;
}

void LayerStack::InvalidateLayerBox(ilTile box, Layer* layer, bool inCanvas) {
    if (!inCanvas && layer != nullptr) {
        box.x += layer->GetPositionX();
        box.y += layer->GetPositionY();
    }
    InvalidateLayerRect(box, nullptr);
    InvalidateBox(box);
}

// ---- refresh ------------------------------------------------------------------------------------------

void LayerStack::RefreshScreen() {
    if (hostDrawsStack == 0) {
        CompositeDirtyRegion();
        if (resetStrokeRegionAfterRender) {
            ResetActiveRegion();
        }
    } else if (hostCookie != nullptr && !stackhooks::isRefreshSuspended()) {
        stackhooks::refreshDirtyRegion(hostCookie);
    }
}

void LayerStack::Refresh(bool rebuildBelow, bool rebuildAbove) {
    BindPaintOps();
    InvalidateRect(GetCanvasRect());
    if (rebuildBelow) {
        RebuildBelowComposite();
    }
    if (rebuildAbove) {
        RebuildAboveComposite();
    }
    RefreshScreen();
}

void LayerStack::EndUpdate() {
    if (--updateNesting <= 0) {
        updateNesting = 0;
        RebuildBelowComposite();
        RebuildAboveComposite();
        InvalidateRect(GetCanvasRect());
    }
}

void LayerStack::ResetActiveRegion() {
    if (currentOps) {
        clearStrokeRegion(*currentOps);
    }
    strokeRect = ilTile{0, 0, 0, 0, 0, 0};
    dirtyRect = ilTile{0, 0, 0, 0, 0, 0};
}

ilTile LayerStack::GetRefreshRectInView() const {
    const ilTile& b = dirtyTiles.bounds();
    if (dirtyTiles.pages().empty() || b.isEmpty()) {
        return kNoTile;
    }
    float xs[4] = {float(b.x), float(b.x + b.nx), float(b.x + b.nx), float(b.x)};
    float ys[4] = {float(b.y), float(b.y), float(b.y + b.ny), float(b.y + b.ny)};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        CanvasToView(xs[i], ys[i]);
        x0 = i == 0 ? xs[i] : std::min(x0, xs[i]);
        y0 = i == 0 ? ys[i] : std::min(y0, ys[i]);
        x1 = i == 0 ? xs[i] : std::max(x1, xs[i]);
        y1 = i == 0 ? ys[i] : std::max(y1, ys[i]);
    }
    const auto whole = [](float v, bool up) {
        const float w = up ? std::ceil(v) : std::floor(v);
        if (!(w == w)) {
            return 0;
        }
        return w >= 2147483647.0f ? 2147483647 : w <= -2147483648.0f ? int32_t(-2147483647 - 1) : int32_t(w);
    };
    const int32_t ix0 = whole(x0, false), iy0 = whole(y0, false);
    ilTile box{ix0, iy0, 0, whole(x1, true) - ix0, whole(y1, true) - iy0, 1};
    // The display plane sits at its offset in the view (a flipbook binds it over the paper only).
    box = ilTile::intersection(box, ilTile{viewOffsetX, viewOffsetY, 0, GetDisplayWidth(), GetDisplayHeight(), 1});
    if (box.isEmpty()) {
        return kNoTile;
    }
    return ilTile{box.x - 1, box.y - 1, 0, box.nx + 2, box.ny + 2, 1};
}

void LayerStack::EndRender() {
    renderRect = kNoTile;
    ResetActiveRegion();
    renderFlag = 0;
    if (currentOps) {
        resetPageTiles(*currentOps);
    }
    dirtyTiles.clear();
}

void LayerStack::StartStrokeRefresh(int32_t periodMs) {
    stackhooks::startRefreshTimer(hostCookie, periodMs);
}

void LayerStack::StopStrokeRefresh() {
    stackhooks::stopRefreshTimer(hostCookie);
}

bool LayerStack::RequestStrokeRefresh() {
    return stackhooks::strokeRefreshRequest(hostCookie);
}

// ---- change marks -------------------------------------------------------------------------------------

void LayerStack::PurgeCacheEntries(Layer* layer) {
    Layer* base = TopLevelEntryOf(layer);
    belowCompositeCache.RemoveContaining(base->id());
    clipCompositeCache.RemoveContaining(base->id());
    groupCompositeCache.RemoveContaining(layer->id());
    // The clipping cache is keyed by its base's handle and holds the base's pixels under the ids of the
    // clipping layers only: a change of the base itself drops it whole.
    if (!base->clippingMask && base->handle == clipCompositeCacheKey) {
        clipCompositeCache.Clear();
    }
    for (Layer* l = base; l != nullptr && l->clippingMask;) {
        l = l->previous;
        if (l != nullptr) {
            belowCompositeCache.RemoveContaining(l->id());
            if (!l->clippingMask && l->handle == clipCompositeCacheKey) {
                clipCompositeCache.Clear();
            }
        }
    }
}

void LayerStack::MarkLayerChanged(om::RefPtr<Layer> layer, bool markAncestors) {
    if (!layer) {
        return;
    }
    Layer::InvalidateGroupComposites(layer.get(), markAncestors, nullptr, true, true, true);
    ++changeCount;
    layer->DropDerivedImages();
    PurgeCacheEntries(layer.get());
}

void LayerStack::MarkLayerContentChanged(om::RefPtr<Layer> layer) {
    if (layer) {
        layer->DropDerivedImages();
        PurgeCacheEntries(layer.get());
    }
    ++changeCount;
}

void LayerStack::MarkLayerTreeChanged(om::RefPtr<Layer> layer) {
    if (layer) {
        Layer::InvalidateGroupComposites(layer.get(), true, nullptr, true, true, true);
        PurgeCacheEntries(layer.get());
    }
    ++changeCount;
}

// ---- display plane and bitmaps --------------------------------------------------------------------------

void LayerStack::RebuildDisplayPlane(bool redraw) {
    displayImage.reset();
    displayOps.reset();
    BuildDisplayPlane();
    std::printf("imagePlane created (%d, %d).\n", displayImage->size.x, displayImage->size.y);
    GetCanvasRect();
    if (redraw) {
        Refresh(true, true);
    }
    NotifyLayersChanged(true);
}

void LayerStack::BindHostBitmap(void* bitmap) {
    stackhooks::setHostBitmap(hostCookie, bitmap);
    displayImage.reset();
    displayOps.reset();
    BuildDisplayPlane();
}

void LayerStack::MakeViewImage() {
    viewImage.reset();
    viewOps.reset();
    viewBlender.reset();
    void* pixels = nullptr;
    int32_t w = 0, h = 0;
    if (bitmapBound) {
        pixels = boundBitmap;
        w = bitmapWidth;
        h = bitmapHeight;
    } else {
        ScreenBuffer& screen = screenBuffer();
        screen.ensure();
        pixels = screen.pixels.data();
        w = screen.width;
        h = screen.height;
        viewBufferGeneration = screen.generation;
    }
    viewImage = om::RefPtr<ilImage>(new ilKVMemoryImg(pixels, w, h, 1, 4, ilUChar, ilInterleaved));
    viewOps = om::RefPtr<PaintOps>(new PaintOps(viewImage.get(), true));
    viewBlender = om::RefPtr<ImageBlender>(new ImageBlender(viewImage.get()));
    viewChanged = 1;
}

void LayerStack::EnsureScreenBuffer() {
    if (bitmapBound) {
        return;
    }
    ScreenBuffer& screen = screenBuffer();
    screen.ensure();
    if (viewImage && viewBufferGeneration != screen.generation) {
        MakeViewImage();
    }
}

void LayerStack::BindDisplayBitmap(void* pixels, const int32_t bitmapSize[2], const int32_t offset[2],
                                   const int32_t viewSize[2]) {
    if (pixels != nullptr && bitmapBound && pixels == boundBitmap && bitmapSize[0] == bitmapWidth &&
        bitmapSize[1] == bitmapHeight && viewSize[0] == viewWidth && viewSize[1] == viewHeight &&
        offset[0] == viewOffsetX && offset[1] == viewOffsetY) {
        return;
    }
    if (pixels != nullptr && bitmapSize[0] > 0 && bitmapSize[1] > 0) {
        boundBitmap = pixels;
        bitmapWidth = bitmapSize[0];
        bitmapHeight = bitmapSize[1];
        viewWidth = viewSize[0];
        viewHeight = viewSize[1];
        viewOffsetX = offset[0];
        viewOffsetY = offset[1];
        bitmapBound = 1;
    } else {
        // Without pixels (or with an empty bitmap) the view goes back to the screen buffer.
        boundBitmap = nullptr;
        bitmapWidth = bitmapHeight = 0;
        bitmapBound = 0;
        screenBuffer().pixels.clear();
    }
    MakeViewImage();
    viewChanged = 1;
    if (IsProxyActive()) {
        BuildProxyImages();
    }
}

void LayerStack::SetDisplayBitmap(void* pixels, int32_t width, int32_t height) {
    if (pixels != nullptr && bitmapBound && pixels == boundBitmap && width == bitmapWidth && height == bitmapHeight) {
        return;
    }
    const int32_t size[2] = {width, height};
    const int32_t origin[2] = {0, 0};
    bitmapBound = 0;  // the comparison above was the whole early return
    BindDisplayBitmap(pixels, size, origin, size);
}

// The screen buffer is made on first use.
int32_t LayerStack::GetDisplayWidth() const {
    if (bitmapBound) {
        return viewWidth;
    }
    if (screenBuffer().pixels.empty()) {
        screenBuffer().ensure();
    }
    return screenBuffer().width;
}

int32_t LayerStack::GetDisplayHeight() const {
    if (bitmapBound) {
        return viewHeight;
    }
    if (screenBuffer().pixels.empty()) {
        screenBuffer().ensure();
    }
    return screenBuffer().height;
}
