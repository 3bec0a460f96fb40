// The stack's conversions between canvas, view, display-plane and layer coordinates.
#include "Layers/Stack/LayerStack.h"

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
}
