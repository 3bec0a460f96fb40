// Grouping layers, dissolving groups and merging a layer down into the one below it, with the trim of
// layer images to the canvas and its margin that a merge starts from.
#include <algorithm>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

namespace {

// Restructures the layer list while keeping layers alive and the current layer valid. An edit
// first leaves proxy mode, then resolves its layers and stops if nothing fits, so a refused call
// leaves the list as it was. Layers are held by reference while they are unlinked and linked
// again, because the list's own references go away in between. The ByHandle variants turn handles
// into whole-list indices, which start at 1, and pass them on. Merging bakes or shares opacity,
// composites the upper layer into the lower one's image and then removes the upper layer with its
// masks.
constexpr int32_t kTrimMargin = 256;

ilTile movedForGrouping(ilTile box, int32_t dx, int32_t dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

// Takes a direct child out of its group, keeping it alive for the caller.
om::RefPtr<Layer> takeOutOfGroup(Layer* layer) {
    // This reference is taken before the removal, so the layer survives even when the group held
    // the last one. The layer must have a group as its parent, since the result of AsGroup is used
    // unchecked.
    om::RefPtr<Layer> held(layer);
    LayerGroup* group = LayerGroup::AsGroup(layer->parent);
    Layer* consumed = layer;
    consumed->retain();  // RemoveChild releases the reference it is handed
    group->RemoveChild(consumed);
    return held;
}

bool isMaskOrStencil(const Layer* layer) {
    return layer != nullptr && (layer->isMask || layer->isStencil);
}

bool isInStack(const LayerStack& stack, const Layer* layer) {
    // Whole-list indices start at 1, so a result of 0 or less means the layer is not in this
    // stack.
    return layer != nullptr && stack.IndexOfLayer(layer, true, 0) > 0;
}

}  // namespace

// Looks for a layer that is not a group at any depth. A group holding nothing but empty groups has
// no content, and an argument that is not a group gives false.
bool LayerStack::GroupHasContent(const Layer* group) {
    const LayerGroup* g = LayerGroup::AsGroup(const_cast<Layer*>(group));
    if (g == nullptr) {
        return false;
    }
    for (Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
        if (!child->IsGroup() || GroupHasContent(child)) {
            return true;
        }
    }
    return false;
}

// Decides by the visible flags of the innermost layers alone. A nested group is searched rather
// than judged by its own flag, so a hidden subgroup with one visible layer inside still gives
// true.
bool LayerStack::GroupHasVisibleContent(const Layer* group) {
    const LayerGroup* g = LayerGroup::AsGroup(const_cast<Layer*>(group));
    if (g == nullptr) {
        return false;
    }
    for (Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
        if (child->IsGroup() ? GroupHasVisibleContent(child) : child->visible) {
            return true;
        }
    }
    return false;
}

// Returns the handle of the new group, or -1 with the reason left in refusal. The place for the
// group is worked out from the neighbours that remain once the chosen layers have been taken out.
int64_t LayerStack::GroupLayers(const std::vector<int32_t>& indices, bool makeCurrent) {
    refusal = nullptr;
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (RefusesGrouping(indices)) {
        return -1;
    }
    std::vector<Layer*> layers;
    ResolveTopLevelLayers(indices, layers);
    // The raw pointers in layers stay valid through the unlinking below only because of these
    // references.
    std::vector<om::RefPtr<Layer>> held(layers.begin(), layers.end());
    om::RefPtr<Layer> formerCurrent = currentLayer;
    Layer* topmost = layers.back();
    // Must be read before the loop unlinks topmost, which loses its neighbours then. The reference
    // to the parent group is likewise taken beforehand.
    om::RefPtr<Layer> above = topmost->next;
    LayerGroup* parentGroup = LayerGroup::AsGroup(topmost->parent);
    for (Layer* layer : layers) {
        if (layer->parent != nullptr) {
            takeOutOfGroup(layer);
        } else {
            UnlinkLayer(layer);
        }
    }
    om::RefPtr<Layer> group(new LayerGroup(omString::IString("New Group", omString::kUTF8Encoding)));
    if (parentGroup != nullptr) {
        // above->previous is read after the removal, so it names the nearest sibling still in
        // place. With A, B, C, D and B and C chosen, above is D and its previous is now A, so the
        // group lands between A and D. No previous sibling means the group becomes the first
        // child.
        if (above) {
            if (above->previous != nullptr) {
                parentGroup->InsertChild(group.get(), -2, above->previous, false);
            } else {
                parentGroup->InsertChild(group.get(), 0, nullptr, false);
            }
        } else {
            parentGroup->InsertChild(group.get(), -2, parentGroup->lastChild.get(), false);
        }
    } else {
        // With nothing above, the group goes after the last layer. Otherwise it goes after the
        // remaining layer below, and -1 stands for there being none. The count is taken after the
        // chosen layers have left the list.
        int32_t index = LayerCount(true);
        if (above) {
            index = above->previous != nullptr ? IndexOfHandle(above->previous->handle, true, 0) : -1;
        }
        LinkLayer(group, true, index, 0, true);
    }
    LayerGroup* target = LayerGroup::AsGroup(group.get());
    // Appending after the current last child keeps the resolved order: B, then C.
    for (Layer* layer : layers) {
        target->InsertChild(layer, -2, target->lastChild.get(), false);
    }
    // Indices have shifted, so the cached one no longer matches the current layer.
    currentIndexCache = -1;
    ValidateClippingMasks();
    MarkLayerChanged(group, true);
    if (makeCurrent) {
        // The stroke buffers belong to the layer that was current until now, so they are dropped
        // before currentLayer is changed.
        DropStrokeBuffers(currentLayer.get());
        currentLayer = group;
        Refresh(true, true);
    } else if (isInStack(*this, formerCurrent.get())) {
        currentLayer = formerCurrent;  // taking a layer out of the list moved the current layer away
    }
    return group->handle;
}

// The whole-list indices of the handles that name layers of this stack.
static std::vector<int32_t> indicesOfHandles(const LayerStack& stack, const std::vector<int64_t>& handles) {
    std::vector<int32_t> indices;
    for (int64_t handle : handles) {
        const int32_t index = stack.IndexOfHandle(handle, true, 0);
        // Handles that are not found are left out silently. If none remain, the empty list is what
        // makes RefusesGrouping refuse.
        if (index > 0 && index <= stack.LayerCount(true)) {
            indices.push_back(index);
        }
    }
    return indices;
}

// Proxy mode is left here already, before handles become indices. GroupLayers would otherwise
// leave it only after the indices had been worked out.
int64_t LayerStack::GroupLayersByHandle(const std::vector<int64_t>& handles, bool makeCurrent) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    return GroupLayers(indicesOfHandles(*this, handles), makeCurrent);
}

// Clears an earlier refusal, then resolves the indices without touching the list, so it can also
// be asked ahead of time to see whether grouping is possible.
bool LayerStack::RefusesGrouping(const std::vector<int32_t>& indices) {
    refusal = nullptr;
    std::vector<Layer*> layers;
    ResolveTopLevelLayers(indices, layers);
    if (layers.empty()) {
        refusal = "There is no layer to group.";
        return true;
    }
    return false;
}

bool LayerStack::RefusesGroupingByHandle(const std::vector<int64_t>& handles) {
    return RefusesGrouping(indicesOfHandles(*this, handles));
}

// Dissolves each group among the resolved layers and ignores the others. Returns false, with the
// list unchanged, when there is no group among them. With keepPlaceholder an empty layer carrying
// the group's name and blend mode is left behind as well.
bool LayerStack::UngroupLayers(const std::vector<int32_t>& indices, bool makeCurrent, bool keepPlaceholder) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    std::vector<Layer*> resolved;
    ResolveTopLevelLayers(indices, resolved);
    std::vector<om::RefPtr<Layer>> groups;
    for (Layer* layer : resolved) {
        if (layer->IsGroup()) {
            groups.emplace_back(layer);
        }
    }
    if (groups.empty()) {
        return false;
    }
    om::RefPtr<Layer> formerCurrent = currentLayer;
    om::RefPtr<Layer> remembered;
    for (const om::RefPtr<Layer>& held : groups) {
        LayerGroup* group = LayerGroup::AsGroup(held.get());
        std::vector<om::RefPtr<Layer>> children;
        // Taking the first child until none is left stores the children in their order. The group
        // stays linked for now, because its place is where they are put back.
        while (group->firstChild) {
            children.push_back(takeOutOfGroup(group->firstChild.get()));
        }
        om::RefPtr<Layer> twin;
        if (keepPlaceholder) {
            // The placeholder has a four-channel image with a fill of zero and no pixels of its
            // own.
            const uint8_t zero[4] = {0, 0, 0, 0};
            om::RefPtr<ilImage> empty(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
            twin = om::RefPtr<Layer>(new Layer(empty.get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
            twin->SetName(group->name);
            // The placeholder is a plain layer, so a pass-through group's mode is replaced by
            // normal blending. Other modes carry over.
            twin->SetBlendMode(group->blendMode == LayerBlend::kPassThrough ? LayerBlend::kNormal : group->blendMode);
        }
        if (LayerGroup* parentGroup = LayerGroup::AsGroup(group->parent)) {
            if (twin) {
                parentGroup->InsertChild(twin.get(), -2, group, false);
            }
            // Each child goes in after the one before it, starting from the group itself. As the
            // placeholder was put after the group earlier, the children push in ahead of it:
            // group, first child, second child, placeholder.
            Layer* anchor = group;
            for (const om::RefPtr<Layer>& child : children) {
                parentGroup->InsertChild(child.get(), -2, anchor, false);
                anchor = child.get();
            }
            if (!children.empty()) {
                remembered = children.back();
            } else {
                remembered = twin ? twin : om::RefPtr<Layer>(parentGroup);
            }
            // Only now can the group leave, as it was the anchor for the insertions. The reference
            // in groups keeps it alive until the end.
            takeOutOfGroup(group);
            MarkLayerTreeChanged(om::RefPtr<Layer>(parentGroup));
        } else {
            // The group is empty by now and so takes up a single index, after which the
            // placeholder and the children are linked.
            int32_t index = IndexOfLayer(group, true, 0);
            if (twin) {
                LinkLayer(twin, false, index, 0, true);
            }
            for (const om::RefPtr<Layer>& child : children) {
                LinkLayer(child, false, index, 0, true);
                LayerGroup* sub = LayerGroup::AsGroup(child.get());
                // A child that is a group moves the index past its whole subtree. With the group
                // at index 3 and children P, a group Q with two layers inside, and R, the links
                // are made at 3, 4 and 7.
                index += 1 + (sub != nullptr ? sub->CountChildren(true) : 0);
            }
            if (!children.empty()) {
                remembered = children.back();
            } else {
                // An empty group leaves a neighbour to become current: the next layer, or the
                // previous one when there is no next. It is null if the group stood alone, which
                // the isInStack test further down catches.
                remembered = om::RefPtr<Layer>(group->next ? group->next.get() : group->previous);
            }
            RemoveLayer(group);
        }
    }
    currentIndexCache = -1;
    ValidateClippingMasks();
    // With several groups, remembered comes from the last one dissolved.
    if (makeCurrent && isInStack(*this, remembered.get())) {
        DropStrokeBuffers(currentLayer.get());
        currentLayer = remembered;
        Refresh(true, true);
    } else if (isInStack(*this, formerCurrent.get())) {
        currentLayer = formerCurrent;
    }
    return true;
}

// Handles that are unknown or name a layer other than a group are dropped here, so a list without
// groups makes UngroupLayers return false.
bool LayerStack::UngroupLayersByHandle(const std::vector<int64_t>& handles, bool makeCurrent, bool keepPlaceholder) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    std::vector<int32_t> indices;
    for (int64_t handle : handles) {
        Layer* layer = FindLayerByHandle(handle);
        if (layer != nullptr && layer->IsGroup()) {
            indices.push_back(IndexOfLayer(layer, true, 0));
        }
    }
    return UngroupLayers(indices, makeCurrent, keepPlaceholder);
}

// Both handles are checked for null before the parents are compared. It sets no refusal text;
// RefusesMergeDown does that.
bool LayerStack::CanMergeDown(int64_t upperHandle, int64_t lowerHandle) const {
    const Layer* upper = FindLayerByHandle(upperHandle);
    const Layer* lower = FindLayerByHandle(lowerHandle);
    // A layer is never merged into itself: the merge would delete it.
    return upper != nullptr && lower != nullptr && upper != lower && upper->parent == lower->parent &&
           !upper->IsGroup() && !lower->IsGroup();
}

// Tests from the general to the particular, so the message fits the first obstacle. A handle of -1
// stands for no layer, and the pointers further down are not null because CanMergeDown has passed.
bool LayerStack::RefusesMergeDown(int64_t upperHandle, int64_t lowerHandle) {
    refusal = nullptr;
    if (upperHandle == -1 || lowerHandle == -1) {
        refusal = "There is no layer below to merge into.";
        return true;
    }
    if (!CanMergeDown(upperHandle, lowerHandle)) {
        refusal =
            "A layer merges down only into the layer right below it in its group, and groups do not merge "
            "down.";
        return true;
    }
    Layer* upper = FindLayerByHandle(upperHandle);
    Layer* lower = FindLayerByHandle(lowerHandle);
    if (Layer::AsShapeLayer(upper) != nullptr || Layer::AsShapeLayer(lower) != nullptr ||
        upper == selectionLayer.get() || lower == selectionLayer.get()) {
        refusal = "Shape layers and the selection do not merge down.";
        return true;
    }
    return false;
}

void LayerStack::MergeLayerDown(int64_t upperHandle, int64_t lowerHandle) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    // Refusals are decided before anything changes.
    if (RefusesMergeDown(upperHandle, lowerHandle)) {
        return;
    }
    // Both references are needed to the end: upper is still read after the composite, and lower
    // becomes the current layer again after the removals.
    om::RefPtr<Layer> upper(FindLayerByHandle(upperHandle));
    om::RefPtr<Layer> lower(FindLayerByHandle(lowerHandle));
    DropStrokeBuffers(currentLayer.get());
    // lower has to be current before BindPaintOps is called, since that call takes no layer of its
    // own.
    currentLayer = lower;
    lower->SetVisible(true, 1);
    BindPaintOps();

    // Only a layer that clips onto the lower one shares its opacity; any other upper layer (a clipping
    // mask beside it included) is blended onto the lower layer's pixels with that opacity baked first.
    const bool clipsOntoLower = upper->clippingMask && !lower->clippingMask;
    lower->ApplyStencil();
    if (!clipsOntoLower) {
        // Without this, a lower layer at opacity 0.5 would also halve the upper pixels once they
        // are part of its image.
        lower->BakeOpacity();
    }
    TrimLayerImages(upper->handle);
    TrimLayerImages(lower->handle);

    ilTile upperBox;
    upper->ShrinkWrap(false, false);
    // Measured after the trim and the shrink. An empty box skips the composite, yet the upper
    // layer is still removed below.
    upper->GetBounds(upperBox, false, true);
    ilImage* lowerImage = lower->GetImage();
    if (lowerImage != nullptr && !upperBox.isEmpty()) {
        PaintOps ops(lowerImage, true);
        // True when both layers clip or neither does. Only the unclipped path uses it.
        const bool force = upper->clippingMask == lower->clippingMask;
        const ilTile& canvas = GetCanvasRect();
        if (clipsOntoLower) {
            // Clipped onto the lower layer: the region, the coverage and the result in its coordinates.
            const ilTile local = movedForGrouping(canvas, -lower->GetPositionX(), -lower->GetPositionY());
            om::RefPtr<ilImage> coverage = AlphaChannelOf(lowerImage, local);
            const int32_t origin[2] = {0, 0};
            CompositeLayer(upper.get(), &ops, local, origin, false, -1, lower.get(), true, coverage.get(), false,
                           nullptr);
        } else {
            const int32_t origin[2] = {canvasOriginX, canvasOriginY};
            CompositeLayer(upper.get(), &ops, canvas, origin, false, -1, lower.get(), true, nullptr, force, nullptr);
        }
    }
    // Masks and stencils right after the upper layer go with it. next is read afresh on each turn
    // because the removal relinks the list. An upper layer that is itself a mask leaves its
    // neighbours alone.
    if (!upper->isMask) {
        while (isMaskOrStencil(upper->next.get())) {
            RemoveLayer(upper->next.get());
        }
    }
    if (clipsOntoLower) {
        // Baked after the composite, so clipped pixels and the lower layer's own pixels take the
        // shared opacity together, once.
        lower->BakeOpacity();
    }
    RemoveLayer(upper.get());
    if (!lower->isMask) {
        while (isMaskOrStencil(lower->next.get())) {
            RemoveLayer(lower->next.get());
        }
    }
    lower->SetVisible(true, 1);
    // Set again because removing layers can move the current layer away.
    currentLayer = lower;
    UpdateLayerFlags();
    MarkLayerChanged(lower, true);
    InvalidateRect(GetCanvasRect());
    SetCurrentLayer(IndexOfLayer(lower.get(), true, 0), true, true, true);
}

void LayerStack::TrimLayerImages(int64_t handle) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr) {
        return;
    }
    const ilTile canvas = GetCanvasRect();
    // The canvas plus the margin on each side, in the layer's coordinates. For a canvas of 1000 by
    // 800 at 0,0 and a layer at 100,50, the box starts at -356,-306 and measures 1512 by 1312.
    const ilTile keep{canvas.x - kTrimMargin - layer->GetPositionX(), canvas.y - kTrimMargin - layer->GetPositionY(),
                      0, canvas.nx + 2 * kTrimMargin, canvas.ny + 2 * kTrimMargin, 1};
    bool dropped = false;
    for (ilImage* image : {layer->colorImage.get(), layer->stencilImage.get()}) {
        ilSmartImage* smart = ilSmartImage::isSmartImage(image);
        if (smart == nullptr) {
            continue;
        }
        ilTile data;
        smart->getDataBounds(data);
        if (data.isEmpty() || ilTile::contains(keep, data)) {
            continue;  // pages inside the kept box are never visited
        }
        smart->validate();
        // Pixels outside the box are overwritten with the image's own fill, so they read like an
        // area that was never painted.
        const ilPixel fill = smart->fill;
        // Splits the part of data that lies outside keep into tiles, so the fill does not touch
        // pixels inside it.
        ilTileDifference outside(data, keep);
        ilTile part;
        while (outside.next(part)) {
            smart->fillTile(part.x, part.y, part.z, part.nx, part.ny, part.nz, fill.data, nullptr, nullptr);
        }
        dropped = true;
    }
    // The bounds are shrunk even when nothing was dropped, but only dropped pixels mark the layer
    // as changed.
    layer->ShrinkWrap(true, false);
    if (dropped) {
        layer->MarkChanged();
    }
}
