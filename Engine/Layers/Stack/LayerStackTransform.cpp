// The stack's flip, mirror and transform commands: each applies a layer's own transform or mirror to one
// layer, the proxied layers or a list of layers, repositions them where needed and refreshes.
#include <cstdint>

#include "Base/MemoryManager.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

// The pixels are flipped before the position is mirrored, because MirrorLayerPosition measures the
// bounds the layer has after the flip. With neither axis set, or no layer for the handle, nothing
// changes and no refresh runs.
void LayerStack::FlipLayer(bool horizontal, bool vertical, int64_t handle) {
    if (!horizontal && !vertical) {
        return;
    }
    Layer* layer = FindLayerByHandle(handle);  // -2 names the current layer
    if (layer == nullptr) {
        return;
    }
    layer->Flip(horizontal, vertical);
    MirrorLayerPosition(layer, horizontal, vertical);
    Refresh(true, true);
}

void LayerStack::MirrorLayerPosition(Layer* layer, bool horizontal, bool vertical) {
    if (layer == nullptr) {
        return;
    }
    // The content's box is reflected about the canvas middle and the position solved from it. With
    // canvas 0..100, bounds at 10 with width 20 and position 5, the content covers 15..35 and must
    // land on 65..85: x = 100 - 20 - 20 - 5 = 55, and 55 + 10 = 65. An axis that is not mirrored
    // keeps its position.
    const ilTile c = GetCanvasRect();
    ilTile b;
    layer->GetBounds(b, true, true);
    if (b.isEmpty()) {
        return;
    }
    int32_t px = 0, py = 0;
    layer->GetPosition(px, py);
    const int32_t x = horizontal ? c.nx + 2 * (c.x - b.x) - b.nx - px : px;
    const int32_t y = vertical ? c.ny + 2 * (c.y - b.y) - b.ny - py : py;
    layer->SetPosition(float(x), float(y));
    MarkLayerChanged(om::RefPtr<Layer>(layer), false);
}

void LayerStack::BakeCanvasOrigin() {
    if (canvasOriginX == 0 && canvasOriginY == 0) {
        return;
    }
    const int32_t count = LayerCount(true);
    // Layer indices start at 1. With origin 3, a layer at 10 moves to 13, so the sum of origin and
    // position stays the same; the origin is cleared only after the loop, which still reads it.
    for (int32_t index = 1; index <= count; ++index) {
        if (Layer* layer = LayerAt(index, true, 0)) {
            layer->SetPositionFor(Transform2D{}, float(canvasOriginX + layer->GetPositionX()),
                                  float(canvasOriginY + layer->GetPositionY()));
            MarkLayerChanged(om::RefPtr<Layer>(layer), false);
        }
    }
    canvasOriginX = canvasOriginY = 0;
}

void LayerStack::PreviewProxyTransform(const Transform2D& t, int32_t filterA, int32_t filterB) {
    // Taken once before the loop, so that each proxied layer gets the same answer and the rebuild
    // test below agrees with it.
    const bool displayUsable = !proxyIndices.empty() && proxyMode != 0 && updateNesting == 0;
    if (proxyMode) {
        for (int32_t index : proxyIndices) {
            Layer* layer = LayerAt(index, true, 0);
            if (layer == nullptr) {
                continue;
            }
            layer->SetPivot(storedPivot);
            layer->SetResampleParams(canvasOriginX, canvasOriginY);
            layer->PreviewTransform(Transform2D(t), filterA, filterB, displayUsable);
        }
        viewChanged = 1;
    }
    if (proxyIndices.size() > 1 && !displayUsable) {
        RebuildBelowComposite();
        RebuildAboveComposite();
    }
    BindPaintOps();
    InvalidateRect(canvasRect);
    RefreshScreen();
}

void LayerStack::TransformLayers(const Transform2D& t, int32_t count, const int32_t* indices, int32_t filterA,
                                 int32_t filterB, bool redraw) {
    const ilTile canvas = GetCanvasRect();
    // Widened to 64 bits before multiplying, so large canvases do not overflow. A 1000 x 1000
    // canvas gives 4,000,000 bytes and reserves 10,000,000; omMemoryEndReserve must follow on the
    // way out.
    const int64_t bytes = int64_t(canvas.nx) * int64_t(canvas.ny) * 4;
    omMemoryReserve(bytes > 0 ? uint64_t(double(bytes) * 2.5) : 0);
    for (int32_t i = 0; i < count && indices != nullptr; ++i) {
        Layer* layer = LayerAt(indices[i], true, 0);
        if (layer == nullptr) {
            continue;
        }
        // Pivot and resample parameters are set on the layer before TransformBy, in the same order
        // as the preview sets them.
        layer->SetPivot(storedPivot);
        layer->SetResampleParams(canvasOriginX, canvasOriginY);
        layer->TransformBy(Transform2D(t), filterA, filterB);
        layer->ShrinkWrap(false, false);
        MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    }
    omMemoryEndReserve();
    if (count > 1) {
        belowCompositeCache.Clear();
        clipCompositeCache.Clear();
        groupCompositeCache.Clear();
    }
    // The resampled pixels leave the stroke buffer nothing to stand for.
    if (PaintOps* ops = BindPaintOps()) {
        ops->set_low_byte_plane(nullptr);
    }
    InvalidateRect(canvasRect);
    if (redraw) {
        RefreshScreen();
    }
}
