// Coordinate services: the view transform and canvas origin kept in each stack composed with the layer
// position and the display bitmap's origin, the canvas rectangle and its on-screen extent, and the limits
// on canvas size.
#include <cmath>

#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// Halves away from zero, in double precision.
float wholePan(float value) {
    const double v = value;
    return v > 0.0 ? float(std::trunc(v + 0.5)) : float(-std::trunc(0.5 - v));
}

}  // namespace

void PaintManager::CanvasToView(float& x, float& y, int32_t stackIndex) const {
    if (const LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->CanvasToView(x, y);
    }
}

void PaintManager::ViewToCanvas(float& x, float& y, int32_t stackIndex) const {
    if (const LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->ViewToCanvas(x, y);
    }
}

Layer* PaintManager::ViewToLayer(float& x, float& y, int32_t layerIndex, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->ViewToLayer(x, y, layerIndex) : nullptr;
}

void PaintManager::CanvasToDisplay(int32_t stackIndex, float& x, float& y) const {
    if (const LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->CanvasToDisplay(x, y);
    }
}

void PaintManager::DisplayToCanvas(float& x, float& y, int32_t stackIndex) const {
    if (const LayerStack* stack = GetLayerStack(stackIndex)) {
        x += float(stack->viewOffsetX);
        y += float(stack->viewOffsetY);
        stack->viewTransform.applyInverse(x, y, true);
        x -= float(stack->canvasOriginX);
        y -= float(stack->canvasOriginY);
    }
}

void PaintManager::DisplayToView(float& x, float& y, int32_t stackIndex) const {
    if (GetLayerStack(stackIndex) != nullptr) {
        DisplayToCanvas(x, y, stackIndex);
        CanvasToView(x, y, stackIndex);
    }
}

void PaintManager::ViewToDisplay(float& x, float& y, int32_t stackIndex) const {
    if (GetLayerStack(stackIndex) != nullptr) {
        ViewToCanvas(x, y, stackIndex);
        CanvasToDisplay(stackIndex, x, y);
    }
}

const Transform2D* PaintManager::GetViewTransform(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? &stack->viewTransform : nullptr;
}

void PaintManager::SetViewTransform(const Transform2D& transform, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    Transform2D copy = transform;
    copy.translateX = wholePan(copy.translateX);
    copy.translateY = wholePan(copy.translateY);
    stack->SetViewTransform(copy);
}

int32_t PaintManager::GetCanvasOrigin(int32_t& x, int32_t& y, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return 0;
    }
    x = stack->canvasOriginX;
    y = stack->canvasOriginY;
    return y;
}

LayerStack* PaintManager::SetCanvasOrigin(int32_t x, int32_t y, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack != nullptr) {
        stack->SetCanvasOrigin(x, y);
    }
    return stack;
}

void PaintManager::GetCanvasRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height,
                                 int32_t stackIndex) const {
    x = y = width = height = 0;
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        const ilTile& r = stack->GetCanvasRect();
        x = r.x;
        y = r.y;
        width = r.nx;
        height = r.ny;
    }
}

const ilTile* PaintManager::GetCurrentCanvasTile() const {
    return currentStack ? currentStack->CanvasRectField() : nullptr;
}

void PaintManager::SetCurrentCanvasTile(const ilTile& tile, int32_t) {
    if (!currentStack) {
        return;
    }
    currentStack->canvasRect = tile;
    currentStack->GetCanvasRect();
}

void PaintManager::GetCanvasCorners(ilTile& out, int32_t stackIndex) const {
    out = ilTile{0, 0, 0, 0, 0, 0};
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        out = stack->GetCanvasCorners();
    }
}

void PaintManager::SetCanvasSizeLimits(int32_t maximumSide, int32_t maximumArea) {
    maxCanvasSide = maximumSide;
    maxCanvasArea = maximumArea;
}

bool PaintManager::IsCanvasSizeAllowed(int32_t width, int32_t height) const {
    if (width <= 0 || height <= 0 || width > maxCanvasSide || height > maxCanvasSide) {
        return false;
    }
    return int64_t(width) * int64_t(height) <= int64_t(maxCanvasArea);
}

bool PaintManager::IsCanvasGrowthAllowed(int32_t x, int32_t y) const {
    int32_t cx = 0, cy = 0, width = 0, height = 0;
    GetCanvasRect(cx, cy, width, height, kCurrent);
    const int64_t w = x < 0 ? int64_t(width) - x : std::max<int64_t>(width, x);
    const int64_t h = y < 0 ? int64_t(height) - y : std::max<int64_t>(height, y);
    if (w > INT32_MAX || h > INT32_MAX) {
        return false;
    }
    return IsCanvasSizeAllowed(int32_t(w), int32_t(h));
}

ilTile PaintManager::GetLayerCanvasBox(int64_t layerHandle) const {
    int32_t layerIndex = -1, stackIndex = -1;
    if (layerHandle == -1 || FindLayer(layerHandle, layerIndex, stackIndex) <= 0) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    LayerStack* stack = GetLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->FindLayerByHandle(layerHandle) : nullptr;
    if (layer == nullptr) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    ilTile box = stack->GetCanvasRect();
    int32_t x = 0, y = 0;
    layer->GetPosition(x, y);
    box.x -= x;
    box.y -= y;
    return box;
}
