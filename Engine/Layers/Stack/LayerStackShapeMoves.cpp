// Moving the current layer within its own group, and moving a shape between (or within) shape layers.
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Stack/LayerStack.h"

bool LayerStack::MoveCurrentLayer(int32_t position) {
    Layer* layer = currentLayer.get();
    if (layer == nullptr || layer == selectionLayer.get()) {
        return false;
    }
    const LayerGroup* group = LayerGroup::AsGroup(layer->parent);
    const int64_t groupHandle = group != nullptr ? group->handle : 0;
    return MoveLayers({layer}, position, groupHandle, false, true, false, false);
}

bool LayerStack::MoveShape(Shape* shape, Layer* target, int32_t position) {
    auto* to = dynamic_cast<ShapeLayer*>(Layer::AsShapeLayer(target));
    if (shape == nullptr || shape->layer == nullptr || to == nullptr) {
        return false;
    }
    ShapeLayer* from = shape->layer;
    om::RefPtr<Shape> keep(shape);  // the unlink drops the list's reference
    om::RefPtr<Shape> unlinked(shape);
    if (!from->RemoveShape(unlinked)) {
        return false;
    }
    // InsertShape links above the shape at the position it is given: one below the place to end at.
    const int32_t anchor = position == ShapeLayer::kTopPosition ? ShapeLayer::kTopPosition : position - 1;
    to->InsertShape(shape, anchor);
    from->DropCachedImages(true);
    return true;
}
