// The stack's conversions between canvas, view, display-plane and layer coordinates, and the view image:
// the dirty pages of the display plane copied or resampled through the view transform.
#include <algorithm>
#include <cmath>

#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/ViewSettings.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"

void LayerStack::CanvasToView(float& x, float& y) const {
    x += float(canvasOriginX);
    y += float(canvasOriginY);
    viewTransform.apply(x, y, false);
}

void LayerStack::ViewToCanvas(float& x, float& y) const {
    viewTransform.applyInverse(x, y, false);
    x -= float(canvasOriginX);
    y -= float(canvasOriginY);
}

Layer* LayerStack::ViewToLayer(float& x, float& y, int32_t index) const {
    ViewToCanvas(x, y);
    Layer* layer = LayerAt(index, true, 0);
    if (layer != nullptr) {
        int32_t lx = 0, ly = 0;
        layer->GetPosition(lx, ly);
        x -= float(lx);
        y -= float(ly);
    }
    return layer;
}

void LayerStack::LayerToView(float& x, float& y, int32_t index) const {
    if (Layer* layer = LayerAt(index, true, 0)) {
        int32_t lx = 0, ly = 0;
        layer->GetPosition(lx, ly);
        x += float(lx);
        y += float(ly);
    }
    x += float(canvasOriginX);
    y += float(canvasOriginY);
    viewTransform.apply(x, y, false);
}

void LayerStack::CanvasToDisplay(float& x, float& y) const {
    x += float(canvasOriginX);
    y += float(canvasOriginY);
    viewTransform.apply(x, y, true);
    x -= float(viewOffsetX);
    y -= float(viewOffsetY);
}

// Copied whole, caches included. The proxy display follows the view with the proxy rendering.
void LayerStack::SetViewTransform(const Transform2D& transform) {
    viewTransform = transform;
    viewChanged = 1;
    if (IsProxyActive()) {
        BuildProxyImages();
    }
}

// ---- the view image ---------------------------------------------------------------------------------------

namespace {

int32_t wholePixel(double v) {
    if (!(v == v)) {
        return 0;
    }
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int32_t(-2147483647 - 1) : int32_t(std::floor(v));
}

int32_t roundedPixel(double v) {
    return wholePixel(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// How much farther than its length a page at the display's far edge is read, in display pixels, so that
// it also fills the view's last, partly covered row or column. A page's scaled run starts at its rounded
// position and is as long as its rounded-up size, which can stop a pixel short of the rounded-up scaled
// end; that view pixel stayed empty and showed as a dark line along the canvas edge.
float farEdgeReach(int32_t start, int32_t length, int32_t limit, float scale) {
    if (start + length != limit) {
        return 0.0f;
    }
    const double end = std::ceil(double(start + length) * scale);
    const double covered = double(roundedPixel(double(start) * scale)) + std::ceil(double(length) * scale);
    return end > covered ? float((end - covered) / scale) : 0.0f;
}

}  // namespace

void LayerStack::GetVisibleCanvasRect(ilTile& outRect, float outOffset[2]) {
    const ilTile r = GetCanvasRect();
    float xs[4] = {float(r.x + canvasOriginX), float(r.x + r.nx + canvasOriginX), float(r.x + r.nx + canvasOriginX),
                   float(r.x + canvasOriginX)};
    float ys[4] = {float(r.y + canvasOriginY), float(r.y + canvasOriginY), float(r.y + r.ny + canvasOriginY),
                   float(r.y + r.ny + canvasOriginY)};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        viewTransform.apply(xs[i], ys[i], false);
        x0 = i == 0 ? xs[i] : std::min(x0, xs[i]);
        y0 = i == 0 ? ys[i] : std::min(y0, ys[i]);
        x1 = i == 0 ? xs[i] : std::max(x1, xs[i]);
        y1 = i == 0 ? ys[i] : std::max(y1, ys[i]);
    }
    const int32_t ix = wholePixel(x0), iy = wholePixel(y0);
    const ilTile box{ix, iy, 0, wholePixel(std::ceil(double(x1))) - ix, wholePixel(std::ceil(double(y1))) - iy, 1};
    outRect = ilTile::intersection(box, ilTile{0, 0, 0, GetDisplayWidth(), GetDisplayHeight(), 1});
    outOffset[0] = float(outRect.x);
    outOffset[1] = float(outRect.y);
}

// In proxy mode the proxied layers are rendered through the view between the proxy images
// (LayerStackProxy.cpp); otherwise the dirty pages of the display plane are copied or resampled.
ilImage* LayerStack::RenderView(bool wantView) {
    FinishPendingWrites();
    EnsureScreenBuffer();
    if (!viewImage) {
        MakeViewImage();
    }
    if (currentLayer) {
        if (!dirtyTiles.pages().empty()) {
            Layer::InvalidateGroupComposites(currentLayer.get(), false, &dirtyTiles, true, true, true);
        }
        LayerGroup* outer = LayerGroup::AsGroup(TopLevelEntryOf(currentLayer.get()));
        if (outer != nullptr && outer->blendMode != LayerBlend::kPassThrough) {
            CompositeParams params;
            params.region = canvasRect;
            params.offsetX = canvasOriginX;
            params.offsetY = canvasOriginY;
            params.dirtyPages = &dirtyTiles;
            params.prepareLayers = updateThumbnails != 0;
            if (paintMask && currentOps && PaintOps::paintDepth() > 0 && maskingOps && maskingOps->hasSnapshot) {
                params.strokeLayer = currentLayer.get();
                params.strokeSource = maskingOps.get();
                params.strokeOps = scratchOps.get();
                params.strokeDirect = paintsStencil != 0;
            }
            outer->Composite(params);
        }
    }
    if (!currentLayer || (dirtyTiles.pages().empty() && dirtyRect.isEmpty())) {
        return wantView ? viewImage.get() : displayImage.get();
    }
    if (IsProxyActive()) {
        return RenderProxyView();
    }
    if (!layerViewSettings.viewChanging) {
        CompositeDirtyRegion();
    }
    if (!wantView) {
        return displayImage.get();
    }
    auto* display = dynamic_cast<ilKVMemoryImg*>(displayImage.get());
    if (display == nullptr) {
        return viewImage.get();
    }
    // The host's scale (its pixels per view unit) and offset (in its pixels) act after the view
    // transform: view pixel = hostScale x (zoom x display pixel - translation) + hostOffset. Values a host
    // cannot mean (not finite, scale not above 0) count as scale 1 and offset 0.
    float hostScaleX = 1, hostScaleY = 1, hostOffsetX = 0, hostOffsetY = 0;
    stackhooks::viewScale(hostCookie, hostScaleX, hostScaleY, hostOffsetX, hostOffsetY);
    const auto usableScale = [](float s) { return std::isfinite(s) && s > 0 ? s : 1.0f; };
    const auto usableOffset = [](float o) { return std::isfinite(o) ? o : 0.0f; };
    hostScaleX = usableScale(hostScaleX);
    hostScaleY = usableScale(hostScaleY);
    hostOffsetX = usableOffset(hostOffsetX);
    hostOffsetY = usableOffset(hostOffsetY);
    const float sx = viewTransform.scaleX * hostScaleX, sy = viewTransform.scaleY * hostScaleY;
    const LayerViewSettings& settings = layerViewSettings;
    const bool unfiltered = settings.displayFilterOff || settings.pixelPreview || sx == 0 || sy == 0;
    const auto mode = [](int32_t m) { return m == 2 ? 1 : m; };
    display->minifyFilter = unfiltered ? 0 : mode(settings.displayFilterX);
    display->magnifyFilter = unfiltered ? 0 : mode(settings.displayFilterY);
    ilImage::setReadScale(display, sx, sy);

    ilPageTileManager pages = dirtyTiles;
    pages.addTile(dirtyRect);
    const double tx = (double(viewOffsetX) + double(viewTransform.translateX)) * hostScaleX - double(hostOffsetX);
    const double ty = (double(viewOffsetY) + double(viewTransform.translateY)) * hostScaleY - double(hostOffsetY);
    viewImage->validate();
    const ilTile viewBox{0, 0, 0, viewImage->size.x, viewImage->size.y, 1};
    auto* view = dynamic_cast<ilKVMemoryImg*>(viewImage.get());
    display->validate();
    const ilTile displayBox{0, 0, 0, display->size.x, display->size.y, 1};
    for (const auto& [key, part] : pages.pages()) {
        const ilTile source = ilTile::intersection(ilTile{part.x + canvasOriginX, part.y + canvasOriginY, 0, part.nx,
                                                          part.ny, 1},
                                                   displayBox);
        if (source.isEmpty()) {
            continue;
        }
        if (sx != 1 || sy != 1) {
            if (view == nullptr || !(sx > 0) || !(sy > 0)) {
                continue;
            }
            // The scaled page's first pixel lands at its scaled position less the view translation.
            const int32_t destX = roundedPixel(double(source.x) * sx) - roundedPixel(tx);
            const int32_t destY = roundedPixel(double(source.y) * sy) - roundedPixel(ty);
            const float farX = farEdgeReach(source.x, source.nx, displayBox.nx, sx);
            const float farY = farEdgeReach(source.y, source.ny, displayBox.ny, sy);
            display->readResampled(float(source.x), float(source.y), float(source.nx) + farX,
                                   float(source.ny) + farY, view->pixelData, destX, destY, viewImage->size.x,
                                   viewImage->size.y);
        } else {
            const int32_t dx = source.x - roundedPixel(tx), dy = source.y - roundedPixel(ty);
            const ilTile dest = ilTile::intersection(ilTile{dx, dy, 0, source.nx, source.ny, 1}, viewBox);
            if (dest.isEmpty()) {
                continue;
            }
            display->copyTile(dest.x + (source.x - dx), dest.y + (source.y - dy), 0, dest.nx, dest.ny, 1,
                              viewImage.get(), dest.x, dest.y, 0, nullptr, 0);
        }
    }
    return viewImage.get();
}
