// Moving the current layer and shapes with a stack snapshot for undo, and the shapes' display flag.
#include <climits>

#include "Layers/Layer/Layer.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

ShapeLayer* shapeLayerOf(Layer* layer) {
    return dynamic_cast<ShapeLayer*>(Layer::AsShapeLayer(layer));
}

// The shape layer's area on the canvas: the box of its shown shapes moved by the layer position.
ilTile shapeArea(ShapeLayer& layer) {
    ilTile box;
    layer.GetBounds(box, true, false);
    box.x += layer.GetPositionX();
    box.y += layer.GetPositionY();
    return ilTile{box.x, box.y, 0, box.nx, box.ny, 1};
}

}  // namespace

void PaintManager::MoveCurrentLayer(int32_t position) {
    if (!currentStack) {
        return;
    }
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(kCurrent, true);
    }
    // The snapshot installed a copy in the slot: the move goes to that one.
    if (LayerStack* stack = GetLayerStack(kCurrent)) {
        stack->MoveCurrentLayer(position);
    }
}

bool PaintManager::MoveShape(int32_t shapeId, int32_t targetShapeId, bool redraw) {
    int32_t position = -1, layerIndex = -1, slot = -1;
    int32_t targetPosition = -1, targetLayerIndex = -1, targetSlot = -1;
    if (shapeId == targetShapeId || FindShapeLocation(shapeId, position, layerIndex, slot) == nullptr ||
        FindShapeLocation(targetShapeId, targetPosition, targetLayerIndex, targetSlot) == nullptr ||
        slot != targetSlot || slot != currentStackIndex) {
        return false;
    }
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(slot, true);
    }
    // Look both up again: after a snapshot the slot holds a copy with the same handles.
    LayerStack* stack = GetLayerStack(slot);
    Shape* shape = FindShapeLocation(shapeId, position, layerIndex, slot);
    ShapeLayer* from = shapeLayerOf(stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr);
    ShapeLayer* to = shapeLayerOf(stack != nullptr ? stack->LayerAt(targetLayerIndex, true) : nullptr);
    if (shape == nullptr || from == nullptr || to == nullptr) {
        return false;
    }
    const ilTile fromBefore = shapeArea(*from);
    const ilTile toBefore = shapeArea(*to);
    if (!stack->MoveShape(shape, to, targetPosition)) {
        return false;
    }
    if (redraw) {
        stack->InvalidateRect(fromBefore);
        stack->InvalidateRect(toBefore);
        stack->InvalidateRect(shapeArea(*from));
        stack->InvalidateRect(shapeArea(*to));
    }
    return true;
}

bool PaintManager::MoveShapeToLayer(int32_t shapeId, int64_t layerHandle) {
    int32_t position = -1, layerIndex = -1, slot = -1;
    int32_t targetIndex = -1, targetSlot = -1;
    if (FindShapeLocation(shapeId, position, layerIndex, slot) == nullptr ||
        FindLayer(layerHandle, targetIndex, targetSlot) < 0 || slot != targetSlot) {
        return false;
    }
    LayerStack* stack = GetLayerStack(slot);
    if (stack == nullptr || shapeLayerOf(stack->FindLayerByHandle(layerHandle)) == nullptr) {
        return false;  // only a shape layer takes shapes: nothing to record
    }
    // The stack that changes is the one recorded, so that undo puts this very stack back.
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(slot, true);
        stack = GetLayerStack(slot);
    }
    Shape* shape = FindShapeLocation(shapeId, position, layerIndex, slot);
    return shape != nullptr && stack->MoveShape(shape, stack->FindLayerByHandle(layerHandle), INT_MAX);
}

bool PaintManager::SetShapeShown(int32_t shapeId, bool shown, int32_t) {
    int32_t position = -1, layerIndex = -1, slot = -1;
    Shape* shape = FindShapeLocation(shapeId, position, layerIndex, slot);
    LayerStack* stack = shape != nullptr ? GetLayerStack(slot) : nullptr;
    ShapeLayer* layer = shapeLayerOf(stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr);
    if (layer == nullptr) {
        return false;
    }
    if (shape->active != shown) {
        const ilTile before = shapeArea(*layer);
        shape->SetActive(shown);
        layer->shapesChanged = true;
        layer->DropCachedImages(true);
        stack->InvalidateRect(before);
        stack->InvalidateRect(shapeArea(*layer));
    }
    return true;
}

bool PaintManager::IsShapeShown(int32_t shapeId) const {
    const Shape* shape = FindShape(shapeId);
    return shape != nullptr && shape->active;
}
