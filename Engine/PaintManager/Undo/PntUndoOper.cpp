// The paint undo records: handles, tags and names, the relation tests that archiving uses, sizes, and
// the layer-stack, shape and combination records. The pixel records are in PntUndoStroke.cpp.
#include "PaintManager/Undo/PntUndoOper.h"

#include <algorithm>
#include <cstring>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

// Goes up with each record constructed, whether or not it is ever added to a database, so the
// handles in a list can have gaps.
int nextUndoHandle = 1;

// Fixes kCurrent to the slot that is current when the record is made, so a later change of the
// current stack does not redirect the undo. Without a manager, kCurrent is kept as it is.
int32_t resolvedStackIndex(PaintManager* manager, int32_t stackIndex) {
    if (stackIndex == PaintManager::kCurrent && manager != nullptr) {
        return manager->GetCurrentLayerStackIndex();
    }
    return stackIndex;
}

}  // namespace

// ---- PntUndoOper ---------------------------------------------------------------------------------------

PntUndoOper::PntUndoOper(const char* name) : IdList(name), undoHandle(nextUndoHandle++) {
    // Each constructor in the chain adds its own tag, so a layer-stack record ends up with
    // KvdOper, KvdLS, KvdLayer and KvdLayerStack. FindRelated searches these tags.
    add("KvdOper");
}

PntUndoOper::~PntUndoOper() = default;

void PntUndoOper::Undo(bool*) {}
void PntUndoOper::Redo(bool*) {}

// ObjectSize is replaced by each class that overrides it, while the HeldSize overrides add to
// their base's result. A new record class has to follow both habits or its size comes out wrong.
std::int64_t PntUndoOper::SizeOf() {
    return ObjectSize() + HeldSize();
}

std::int64_t PntUndoOper::HeldSize() {
    return 0;
}

std::int64_t PntUndoOper::ObjectSize() const {
    return sizeof(PntUndoOper);
}

// A record with nothing to fold into later entries or to let go needs no override.
void PntUndoOper::Archive(PntUndoDatabase*) {}
void PntUndoOper::Dump() {}

omString::IString PntUndoOper::GetName() {
    return omString::IString(name(), omString::kLocaleEncoding);
}

om::RefPtr<PntUndoOper> PntUndoOper::Match(om::RefPtr<PntUndoOper>) {
    return om::RefPtr<PntUndoOper>(this);
}

// The candidate is related when one of its tags equals this record's name and its own Match then
// accepts this record. The result comes from the candidate's side: usually the candidate itself,
// but for a combination the part that matched.
om::RefPtr<PntUndoOper> PntUndoOper::FindRelated(om::RefPtr<PntUndoOper> candidate) {
    if (!candidate) {
        return {};
    }
    for (const IdText& tag : candidate->ids()) {
        if (std::strcmp(tag.text, name()) == 0) {
            if (om::RefPtr<PntUndoOper> found = candidate->Match(om::RefPtr<PntUndoOper>(this))) {
                return found;
            }
        }
    }
    return {};
}

// Only looks at the counter: the next record constructed gets this handle, and asking twice gives
// the same number.
int PntUndoOper::NextUndoHandle() {
    return nextUndoHandle;
}

// ---- PntUndoLS and PntUndoLayer ------------------------------------------------------------------------

PntUndoLS::PntUndoLS(PaintManager* manager, int32_t index, LayerStack* stack, const char* name)
    : PntUndoOper(name), paintManager(manager), stackIndex(resolvedStackIndex(manager, index)), layerStack(stack) {
    add("KvdLS");
}

PntUndoLS::~PntUndoLS() = default;

std::int64_t PntUndoLS::HeldSize() {
    return PntUndoOper::HeldSize() + static_cast<std::int64_t>(sizeof(LayerStack));
}

std::int64_t PntUndoLS::ObjectSize() const {
    return sizeof(PntUndoLS);
}

// Compares slots, not stack objects, because layer-stack records put different stack objects into
// the same slot. A null or unrelated record fails the cast and gives an empty result.
om::RefPtr<PntUndoOper> PntUndoLS::Match(om::RefPtr<PntUndoOper> other) {
    auto* ls = dynamic_cast<PntUndoLS*>(other.get());
    if (ls == nullptr || ls->stackIndex != stackIndex) {
        return {};
    }
    return om::RefPtr<PntUndoOper>(this);
}

// The layer's handle is looked up in steps: by index in the stack or as the current layer, then
// from the layer object if that gave nothing above 0.
PntUndoLayer::PntUndoLayer(PaintManager* manager, int32_t index, int32_t layerIndex, LayerStack* stack,
                           Layer* layerObject, const char* name)
    : PntUndoLS(manager, index, stack, name), layer(layerObject) {
    add("KvdLayer");
    if (stack != nullptr) {
        if (layerIndex == PaintManager::kCurrent) {
            // Uses the member stackIndex, which the base has already resolved; the index parameter
            // may still be kCurrent.
            layerHandle = manager != nullptr ? manager->GetLayerHandle(PaintManager::kCurrent, stackIndex, true) : -1;
            if (layerHandle == -1 && stack->currentLayer) {
                layerHandle = stack->currentLayer->handle;
            }
        } else {
            layerHandle = stack->LayerHandleAt(layerIndex, true, 0);
        }
    }
    if (layerHandle <= 0 && layerObject != nullptr) {
        layerHandle = layerObject->handle;
    }
}

PntUndoLayer::~PntUndoLayer() = default;

std::int64_t PntUndoLayer::HeldSize() {
    return PntUndoLS::HeldSize() + static_cast<std::int64_t>(sizeof(Layer));
}

std::int64_t PntUndoLayer::ObjectSize() const {
    return sizeof(PntUndoLayer);
}

// Narrows the slot test to one layer. Layers are compared by handle, so two layer objects with the
// same handle count as the same layer; a record without a layer matches nothing.
om::RefPtr<PntUndoOper> PntUndoLayer::Match(om::RefPtr<PntUndoOper> other) {
    if (!PntUndoLS::Match(other)) {
        return {};
    }
    auto* theirs = dynamic_cast<PntUndoLayer*>(other.get());
    if (theirs == nullptr || !layer || !theirs->layer || layer->handle != theirs->layer->handle) {
        return {};
    }
    return om::RefPtr<PntUndoOper>(this);
}

// ---- PntUndoLayerStack ---------------------------------------------------------------------------------

namespace {

// A stack the record keeps while another shows in its slot composites nothing until it comes back, and
// then builds its composites again: meanwhile they would only hold canvas-sized images.
void releaseCompositesIfOut(PaintManager* manager, LayerStack* stack, int32_t slot) {
    if (stack != nullptr && manager != nullptr && manager->GetLayerStack(slot) != stack) {
        stack->ReleaseCompositeCaches();
    }
}

}  // namespace

// Must run before the edit. The slot gets a copy, which takes the edit and serves as the redo
// state, while the original stays untouched in layerStack as the undo state.
PntUndoLayerStack::PntUndoLayerStack(PaintManager* manager, int32_t index, int32_t layerIndex, LayerStack* stack,
                                     Layer* layerObject, const char* name)
    : PntUndoLayer(manager, index, layerIndex, stack, layerObject, name) {
    add("KvdLayerStack");
    if (stack != nullptr) {
        redoStack = om::RefPtr<LayerStack>(new LayerStack(*stack));
        if (paintManager != nullptr) {
            paintManager->ReplaceLayerStack(redoStack.get(), stackIndex);
            // Comes after the replacement, because the helper only releases a stack that its slot
            // no longer shows; before it, the original would still count as shown and keep its
            // composites.
            releaseCompositesIfOut(paintManager, stack, stackIndex);
        }
    }
}

// Makes no copy and changes no slot: layerStack and redoStack are the same stack here, and the
// state from before the edit is the stack in the alternate slot.
PntUndoLayerStack::PntUndoLayerStack(PaintManager* manager, int32_t index, int32_t layerIndex, LayerStack* stack,
                                     Layer* layerObject, int32_t alternate, const char* name)
    : PntUndoLayer(manager, index, layerIndex, stack, layerObject, name), redoStack(stack), alternateSlot(alternate) {
    add("KvdLayerStack");
}

PntUndoLayerStack::~PntUndoLayerStack() {
    redoStack.reset();
    // While the edit stands, the stack in the alternate slot served only this record's undo and
    // goes with it. After an undo that stack is the one put back into the edited slot, so it is
    // left alone.
    if (!undone && alternateSlot >= 0 && paintManager != nullptr) {
        // Quietly: this runs while the database flushes, and must not record a new entry meanwhile.
        paintManager->DeleteLayerStackQuietly(alternateSlot);
    }
}

// When the host refuses the change, neither refresh nor undone is touched, so the record still
// tells which state is showing.
void PntUndoLayerStack::Undo(bool* refresh) {
    if (!layerStack || paintManager == nullptr || !paintManager->IsStackChangeAllowed(stackIndex)) {
        return;
    }
    LayerStack* before = layerStack.get();
    // The stack from before the edit is looked up in its slot at each undo rather than taken from
    // layerStack, which in this form holds the edited stack.
    if (alternateSlot >= 0) {
        int32_t slot = alternateSlot;
        before = paintManager->ResolveLayerStack(slot);
    }
    if (before != nullptr) {
        paintManager->ReplaceLayerStack(before, stackIndex);
        // Its layers are as they were before the edit, not as the auto-saves since then wrote them.
        before->MarkAllLayersForAutoSave();
    }
    // The redo stack is out of the slot only from here on, so its composites can go now and not
    // earlier.
    releaseCompositesIfOut(paintManager, redoStack.get(), stackIndex);
    *refresh = true;
    undone = true;
}

void PntUndoLayerStack::Redo(bool* refresh) {
    if (!redoStack || paintManager == nullptr || !paintManager->IsStackChangeAllowed(stackIndex)) {
        return;
    }
    // For an edit that left the slot without a stack, redo empties the slot again instead of
    // showing one. redoStack must be set even then, or the check above returns first.
    if (redoEmptiesSlot) {
        paintManager->DeleteLayerStackQuietly(stackIndex);
    } else {
        paintManager->ReplaceLayerStack(redoStack.get(), stackIndex);
        redoStack->MarkAllLayersForAutoSave();
    }
    releaseCompositesIfOut(paintManager, layerStack.get(), stackIndex);
    *refresh = true;
    undone = false;
}

// Counts the sizes of the objects, not their pixels: with the base classes' shares this comes to
// two LayerStack and one Layer.
std::int64_t PntUndoLayerStack::HeldSize() {
    return PntUndoLayer::HeldSize() + static_cast<std::int64_t>(sizeof(LayerStack));
}

std::int64_t PntUndoLayerStack::ObjectSize() const {
    return sizeof(PntUndoLayerStack);
}

// Each stack is complete in itself, so nothing is folded into later entries; both just give up
// their cached pages. An undone record is left as it is.
void PntUndoLayerStack::Archive(PntUndoDatabase*) {
    if (undone) {
        return;
    }
    if (layerStack) {
        layerStack->ReleaseAllCachedPages();
    }
    if (redoStack) {
        redoStack->ReleaseAllCachedPages();
    }
}

// ---- PntUndoQuarterTurn --------------------------------------------------------------------------------

namespace {

// Tells whether an image has content that matters. A plain image counts as having pixels whatever
// is in it; a smart image only when its data bounds are not empty, so one that was created but
// never painted does not count.
bool holdsPixels(ilImage* image) {
    if (image == nullptr) {
        return false;
    }
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    if (smart == nullptr) {
        return true;
    }
    ilTile box{0, 0, 0, 0, 0, 1};
    smart->getDataBounds(box);
    return !box.isEmpty();
}

}  // namespace

// Holds no copy of the pixels, only the layers and where they were, because undo can turn the same
// layers back. It must be made before the turn, and CaptureAfter has to follow the turn.
PntUndoQuarterTurn::PntUndoQuarterTurn(PaintManager* manager, int32_t index, LayerStack* stack, bool turn)
    : PntUndoLS(manager, index, stack, "KvdQuarterTurn"), direction(turn) {
    add("KvdQuarterTurn");
    if (stack == nullptr) {
        return;
    }
    const int32_t count = stack->LayerCount(true);
    placed.reserve(size_t(count));
    for (int32_t i = 1; i <= count; ++i) {
        if (Layer* layer = stack->LayerAt(i, true, 0)) {
            // The layer is held by reference, not by index, so it is found again even if the order
            // in the stack changes. The two zeros stand in until CaptureAfter fills in the
            // positions.
            placed.push_back(Placed{om::RefPtr<Layer>(layer), layer->positionX, layer->positionY, 0, 0});
        }
    }
    originBefore[0] = stack->canvasOriginX;
    originBefore[1] = stack->canvasOriginY;
}

PntUndoQuarterTurn::~PntUndoQuarterTurn() = default;

// Tells whether this stack can be undone by turning it back. Proxy mode, shape layers, a layer in
// a transform, a stencil with pixels and a colour image that is not a smart image all rule it out.
// Groups are passed over, since TurnAndPlace does not rotate them, and a layer without a colour
// image does not stand in the way.
bool PntUndoQuarterTurn::TurnsBackExactly(LayerStack* stack) {
    if (stack == nullptr || stack->IsInProxyMode()) {
        return false;
    }
    const int32_t count = stack->LayerCount(true);
    for (int32_t i = 1; i <= count; ++i) {
        Layer* layer = stack->LayerAt(i, true, 0);
        if (layer == nullptr || layer->IsGroup()) {
            continue;
        }
        if (Layer::AsShapeLayer(layer) != nullptr || layer->inTransform || holdsPixels(layer->stencilImage.get()) ||
            (layer->colorImage && ilSmartImage::isSmartImage(layer->colorImage.get()) == nullptr)) {
            return false;
        }
    }
    return true;
}

// Call it once the turn is done and before any undo: redo places the layers and the canvas origin
// from these values.
void PntUndoQuarterTurn::CaptureAfter() {
    for (Placed& p : placed) {
        p.afterX = p.layer->positionX;
        p.afterY = p.layer->positionY;
    }
    if (layerStack) {
        originAfter[0] = layerStack->canvasOriginX;
        originAfter[1] = layerStack->canvasOriginY;
    }
}

// Works only while the slot still shows the very stack that was recorded. Otherwise it returns
// with undone unchanged, so a later call can still do the turn.
void PntUndoQuarterTurn::TurnAndPlace(bool forward, bool* refresh) {
    LayerStack* stack = layerStack.get();
    if (stack == nullptr || paintManager == nullptr || paintManager->GetLayerStack(stackIndex) != stack ||
        !paintManager->IsStackChangeAllowed(stackIndex)) {
        return;
    }
    // Undo turns the other way, and every position goes back to the exact value it had.
    const float count = float(placed.size());
    float done = 0;
    for (Placed& p : placed) {
        Layer* layer = p.layer.get();
        // A group is not turned itself, but its position is restored below like that of any other
        // entry.
        if (!layer->IsGroup()) {
            layer->Rotate90(forward ? direction : !direction);
        }
        // Set after the rotation, so the recorded position replaces whatever the turn left.
        layer->SetPositionFor(Transform2D{}, forward ? p.afterX : p.beforeX, forward ? p.afterY : p.beforeY);
        stack->MarkLayerChanged(p.layer, true);
        if (progress != nullptr) {
            // Rises in equal steps to 0.98, leaving the rest for the work after the loop: with
            // four entries it reports 0.245, 0.49, 0.735 and 0.98. Groups count as steps too.
            progress(progressContext, 0.98f * ++done / count);
        }
    }
    // The composites the stack keeps are of the layers before the turn: the next composite builds them again.
    stack->ReleaseCompositeCaches();
    const int32_t* origin = forward ? originAfter : originBefore;
    stack->SetCanvasOrigin(origin[0], origin[1]);
    stack->MarkAllLayersForAutoSave();
    stack->InvalidateRect(stack->GetCanvasRect());
    paintManager->RestartCacheTimer();
    *refresh = true;
    // Set only after the whole turn was carried out, since Undo and Redo rely on it.
    undone = !forward;
}

// A turn is relative to the present state, unlike putting back a stored stack: running it twice
// would leave the layers half a turn off. The undone flag lets each direction run only after the
// other.
void PntUndoQuarterTurn::Undo(bool* refresh) {
    if (!undone) {
        TurnAndPlace(false, refresh);
    }
}

void PntUndoQuarterTurn::Redo(bool* refresh) {
    if (undone) {
        TurnAndPlace(true, refresh);
    }
}

std::int64_t PntUndoQuarterTurn::ObjectSize() const {
    // Uses capacity rather than size, because the reserved room is memory the record occupies.
    return sizeof(PntUndoQuarterTurn) + static_cast<std::int64_t>(placed.capacity() * sizeof(Placed));
}

// ---- shape records -------------------------------------------------------------------------------------

namespace {

ShapeLayer* pntUndoOperShapeLayerOf(Layer* layer) {
    return dynamic_cast<ShapeLayer*>(Layer::AsShapeLayer(layer));
}

// Positions count from 1 at the bottom, while InsertShape is given the number of shapes beneath:
// position 3 passes 2, and position 1 passes 0 for the bottom. On a layer that is not a shape
// layer nothing happens and refresh stays as it was.
void insertShape(Layer* layer, Shape* shape, int32_t position, bool* refresh) {
    if (ShapeLayer* shapes = pntUndoOperShapeLayerOf(layer)) {
        shapes->InsertShape(shape, position - 1);
        shapes->shapesChanged = true;
        if (refresh != nullptr) {
            *refresh = true;
        }
    }
}

void removeShape(Layer* layer, Shape* shape, bool* refresh) {
    if (ShapeLayer* shapes = pntUndoOperShapeLayerOf(layer)) {
        // Keeps the shape alive through its removal, even if the layer's list held the only other
        // reference.
        om::RefPtr<Shape> held(shape);
        shapes->RemoveShape(held);
        shapes->shapesChanged = true;
        if (refresh != nullptr) {
            *refresh = true;
        }
    }
}

}  // namespace

PntUndoShapeAdd::PntUndoShapeAdd(PaintManager* manager, int32_t index, int32_t layerIndex, LayerStack* stack,
                                 Layer* shapeLayer, int32_t position, Shape* shapeObject, const char* name)
    : PntUndoLayer(manager, index, layerIndex, stack, shapeLayer, name), shapePosition(position), shape(shapeObject) {
    add("KvdShapeAdd");
}

PntUndoShapeAdd::~PntUndoShapeAdd() = default;

// Removal goes by the shape object, not by shapePosition, so it finds the shape even if others
// were added or removed below it. Only Redo needs the position.
void PntUndoShapeAdd::Undo(bool* refresh) {
    removeShape(layer.get(), shape.get(), refresh);
}

void PntUndoShapeAdd::Redo(bool* refresh) {
    insertShape(layer.get(), shape.get(), shapePosition, refresh);
}

std::int64_t PntUndoShapeAdd::HeldSize() {
    return PntUndoLayer::HeldSize() + static_cast<std::int64_t>(sizeof(Shape));
}

std::int64_t PntUndoShapeAdd::ObjectSize() const {
    return sizeof(PntUndoShapeAdd);
}

// The layer already has the shape, so there is nothing to fold. Undo and Redo both need this
// reference, so archive a record only when it is about to leave the database.
void PntUndoShapeAdd::Archive(PntUndoDatabase*) {
    shape.reset();
}

PntUndoShapeDelete::PntUndoShapeDelete(PaintManager* manager, int32_t index, int32_t layerIndex, LayerStack* stack,
                                       Layer* shapeLayer, int32_t position, Shape* shapeObject, const char* name)
    : PntUndoLayer(manager, index, layerIndex, stack, shapeLayer, name), shapePosition(position), shape(shapeObject) {
    add("KvdShapeDelete");
}

PntUndoShapeDelete::~PntUndoShapeDelete() = default;

// The mirror image of PntUndoShapeAdd: the reference held here is what keeps a deleted shape
// available to be put back.
void PntUndoShapeDelete::Undo(bool* refresh) {
    insertShape(layer.get(), shape.get(), shapePosition, refresh);
}

void PntUndoShapeDelete::Redo(bool* refresh) {
    removeShape(layer.get(), shape.get(), refresh);
}

std::int64_t PntUndoShapeDelete::HeldSize() {
    return PntUndoLayer::HeldSize() + static_cast<std::int64_t>(sizeof(Shape));
}

std::int64_t PntUndoShapeDelete::ObjectSize() const {
    return sizeof(PntUndoShapeDelete);
}

// With the edit final, the deleted shape is let go; it is freed here if nothing else refers to it.
void PntUndoShapeDelete::Archive(PntUndoDatabase*) {
    shape.reset();
}

PntUndoShapeArray::ShapeRecord::ShapeRecord() = default;
PntUndoShapeArray::ShapeRecord::~ShapeRecord() = default;
PntUndoShapeArray::ShapeRecord::ShapeRecord(const ShapeRecord&) = default;
PntUndoShapeArray::ShapeRecord& PntUndoShapeArray::ShapeRecord::operator=(const ShapeRecord&) = default;

namespace {

// Where a shape lives: the first stack (in slot order), shape layer (groups included) and position (from 1).
bool findShape(PaintManager& manager, int32_t handle, PntUndoShapeArray::ShapeRecord& out) {
    for (int32_t slot = 0; slot < manager.GetSlotCount(); ++slot) {
        LayerStack* stack = manager.GetLayerStack(slot);
        if (stack == nullptr) {
            continue;
        }
        const int32_t count = stack->LayerCount(true);
        for (int32_t index = 1; index <= count; ++index) {
            Layer* layer = stack->LayerAt(index, true, 0);
            ShapeLayer* shapes = pntUndoOperShapeLayerOf(layer);
            if (shapes == nullptr) {
                continue;
            }
            // Walks from the bottom up, so the position found here is the one insertShape expects.
            int32_t position = 1;
            for (Shape* shape = shapes->bottomShape.get(); shape != nullptr; shape = shape->next.get(), ++position) {
                if (shape->handle == handle) {
                    out.stackIndex = slot;
                    out.layerIndex = index;
                    out.stack = stack;
                    out.layer = layer;
                    out.shapePosition = position;
                    // These references keep stack, layer and shape alive for the record after the
                    // shape is taken out of its layer.
                    out.shape = shape;
                    return true;
                }
            }
        }
    }
    // Nothing was written to out, so the caller's record still has no stack, layer or shape.
    return false;
}

}  // namespace

// Looks the shapes up in the stacks as they are now, so it must be constructed before the shapes
// are deleted.
PntUndoShapeArray::PntUndoShapeArray(PaintManager* manager, const int32_t* shapeHandles, int32_t count,
                                     const char* name)
    : PntUndoOper(name), paintManager(manager) {
    add("KvdShapeArray");
    for (int32_t i = 0; shapeHandles != nullptr && i < count; ++i) {
        ShapeRecord record;
        record.shapeHandle = shapeHandles[i];
        if (manager != nullptr) {
            findShape(*manager, shapeHandles[i], record);
        }
        // A handle that was not found still gets an entry, which keeps the records in step with
        // the handles passed in. Swap skips such an entry because it has no shape.
        shapeRecords.push_back(std::move(record));
    }
}

PntUndoShapeArray::~PntUndoShapeArray() = default;

// The plain array only remembers where shapes are; PntUndoShapeArrayDelete adds the actual undo
// and redo.
void PntUndoShapeArray::Undo(bool*) {}
void PntUndoShapeArray::Redo(bool*) {}
void PntUndoShapeArray::Archive(PntUndoDatabase*) {}

// One stack, one layer and one shape are counted however many records there are; only the record
// entries grow with the number of shapes.
std::int64_t PntUndoShapeArray::HeldSize() {
    return PntUndoOper::HeldSize() +
           static_cast<std::int64_t>(sizeof(LayerStack) + sizeof(Layer) + sizeof(Shape)) +
           static_cast<std::int64_t>(shapeRecords.size() * sizeof(ShapeRecord));
}

std::int64_t PntUndoShapeArray::ObjectSize() const {
    return sizeof(PntUndoShapeArray);
}

// Both arrays must list the same shapes at the same places in the same order: handles 3, 5 do not
// match 5, 3.
om::RefPtr<PntUndoOper> PntUndoShapeArray::Match(om::RefPtr<PntUndoOper> other) {
    auto* theirs = dynamic_cast<PntUndoShapeArray*>(other.get());
    if (theirs == nullptr || theirs->shapeRecords.size() != shapeRecords.size()) {
        return {};
    }
    for (size_t i = 0; i < shapeRecords.size(); ++i) {
        const ShapeRecord& a = shapeRecords[i];
        const ShapeRecord& b = theirs->shapeRecords[i];
        if (a.shapeHandle != b.shapeHandle || a.stackIndex != b.stackIndex || a.layerIndex != b.layerIndex ||
            a.stack.get() != b.stack.get() || a.layer.get() != b.layer.get() || a.shapePosition != b.shapePosition ||
            a.shape.get() != b.shape.get()) {
            return {};
        }
    }
    return om::RefPtr<PntUndoOper>(this);
}

PntUndoShapeArrayDelete::PntUndoShapeArrayDelete(PaintManager* manager, const int32_t* shapeHandles, int32_t count,
                                                 const char* name)
    : PntUndoShapeArray(manager, shapeHandles, count, name) {
    add("KvdShapeArrayDelete");
}

PntUndoShapeArrayDelete::~PntUndoShapeArrayDelete() = default;

std::int64_t PntUndoShapeArrayDelete::ObjectSize() const {
    return sizeof(PntUndoShapeArrayDelete);
}

// Undo inserts and redo removes, over the same records.
void PntUndoShapeArrayDelete::Swap(bool insert) {
    if (paintManager == nullptr) {
        return;
    }
    // Permission is asked for every stack before any shape moves, so a refusal for one slot cannot
    // leave the deletion half undone.
    for (const ShapeRecord& record : shapeRecords) {
        if (record.stack && !paintManager->IsStackChangeAllowed(record.stackIndex)) {
            return;
        }
    }
    // Shapes go back lowest position first, so that each lands above the ones that were below it.
    std::vector<const ShapeRecord*> order;
    for (const ShapeRecord& record : shapeRecords) {
        order.push_back(&record);
    }
    // Take shapes A, B, C from the bottom up with A and B deleted. Putting B back first at 2 gives
    // C, B, and A at 1 then gives A, C, B; lowest first gives A, C and then A, B, C. Removal needs
    // no order, as it goes by the shape object.
    if (insert) {
        std::stable_sort(order.begin(), order.end(), [](const ShapeRecord* a, const ShapeRecord* b) {
            return a->shapePosition < b->shapePosition;
        });
    }
    std::vector<int32_t> touched;
    for (const ShapeRecord* entry : order) {
        const ShapeRecord& record = *entry;
        if (pntUndoOperShapeLayerOf(record.layer.get()) == nullptr || !record.shape) {
            continue;
        }
        if (insert) {
            // No refresh flag is passed, because the stacks concerned are refreshed directly
            // below.
            insertShape(record.layer.get(), record.shape.get(), record.shapePosition, nullptr);
        } else {
            removeShape(record.layer.get(), record.shape.get(), nullptr);
        }
        touched.push_back(record.stackIndex);
    }
    // Goes by slot rather than through touched, which lists a slot once per shape, so ten shapes
    // in one stack cause a single refresh.
    for (int32_t slot = 0; slot < paintManager->GetSlotCount(); ++slot) {
        bool noted = false;
        for (int32_t t : touched) {
            noted = noted || t == slot;
        }
        if (noted) {
            if (LayerStack* stack = paintManager->GetLayerStack(slot)) {
                stack->Refresh(true, true);
            }
        }
    }
}

void PntUndoShapeArrayDelete::Undo(bool*) {
    Swap(true);
}

void PntUndoShapeArrayDelete::Redo(bool*) {
    Swap(false);
}

// Drops the references to stacks, layers and shapes together. Undo and Redo then find no records
// and change nothing.
void PntUndoShapeArrayDelete::Archive(PntUndoDatabase*) {
    shapeRecords.clear();
}

// ---- PntUndoCombo --------------------------------------------------------------------------------------

PntUndoCombo::PntUndoCombo(om::RefPtr<PntUndoOper> part1, om::RefPtr<PntUndoOper> part2,
                           om::RefPtr<PntUndoOper> part3, om::RefPtr<PntUndoOper> part4,
                           om::RefPtr<PntUndoOper> part5, bool, bool, const char* name)
    : PntUndoOper(name) {
    add("KvdCombo");
    AddPart(std::move(part1));
    AddPart(std::move(part2));
    AddPart(std::move(part3));
    AddPart(std::move(part4));
    AddPart(std::move(part5));
}

// Releases the last part first, so a part goes only after those that were added behind it.
PntUndoCombo::~PntUndoCombo() {
    while (!parts.empty()) {
        parts.pop_back();
    }
}

// Nulls are dropped here, so the loops over parts can call each one unchecked. A part named
// KvdCombo is not taken in either.
void PntUndoCombo::AddPart(om::RefPtr<PntUndoOper> part) {
    if (!part || std::strcmp(part->name(), "KvdCombo") == 0) {
        return;
    }
    // The part's name becomes a tag of the combination, which lets FindRelated reach the part
    // through it. The part's other tags are not copied.
    add(part->name());
    parts.push_back(std::move(part));
}

// Runs the parts in the order they were given, and Redo runs them backwards, so pass the part for
// the latest edit first. Parts X, Y undo as X, Y and redo as Y, X.
void PntUndoCombo::Undo(bool* refresh) {
    for (const om::RefPtr<PntUndoOper>& part : parts) {
        part->Undo(refresh);
    }
}

void PntUndoCombo::Redo(bool* refresh) {
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        (*it)->Redo(refresh);
    }
}

std::int64_t PntUndoCombo::HeldSize() {
    std::int64_t total = PntUndoOper::HeldSize();
    for (const om::RefPtr<PntUndoOper>& part : parts) {
        // Takes SizeOf, not HeldSize, because each part is an object of its own besides what it
        // holds.
        total += part->SizeOf();
    }
    return total;
}

std::int64_t PntUndoCombo::ObjectSize() const {
    return sizeof(PntUndoCombo);
}

void PntUndoCombo::Archive(PntUndoDatabase* database) {
    for (const om::RefPtr<PntUndoOper>& part : parts) {
        // A stroke part is not an entry of the database: its successor follows the combination's entry.
        if (auto* stroke = dynamic_cast<PntUndoStroke*>(part.get())) {
            // Passes the combination's handle, the one under which the database lists the entry,
            // not the part's own.
            stroke->ArchiveInEntry(database, undoHandle);
        } else {
            part->Archive(database);
        }
    }
}

// Two parts named X and Y read "Combined [X, Y]"; with no parts it is "Combined []".
omString::IString PntUndoCombo::GetName() {
    omString::IString text(u"Combined [");
    bool first = true;
    for (const om::RefPtr<PntUndoOper>& part : parts) {
        if (!first) {
            text.append(u", ");
        }
        text.append(part->GetName());
        first = false;
    }
    text.append(u"]");
    return text;
}

// The first part related to the other record decides, and the result is that part, not the
// combination, so the caller can work with the matching record directly.
om::RefPtr<PntUndoOper> PntUndoCombo::Match(om::RefPtr<PntUndoOper> other) {
    if (!other) {
        return {};
    }
    for (const om::RefPtr<PntUndoOper>& part : parts) {
        // Here the other record's name is sought among the part's tags, and the part's Match has
        // to accept it as well.
        if (other->FindRelated(part)) {
            return part->Match(other);
        }
    }
    return {};
}
