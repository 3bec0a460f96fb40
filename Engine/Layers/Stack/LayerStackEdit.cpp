// Adding, inserting, linking, duplicating and deleting layers, and the flag pass that follows them.
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintOps/PaintOps.h"

namespace {

// validate() runs before the size is read, as it does in the other helpers here.
int32_t channelsOf(ilImage* image) {
    image->validate();
    return image->size.c;
}

// The area that holds pixels, in the image's own coordinates. A smart image reports its data
// bounds, which need not start at 0; a plain image of 640 by 480 gives 0, 0, 640, 480.
ilTile layerStackEditBoundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else {
        image->validate();
        box = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    return box;
}

// A new smart image of the source's pixel type holding its pixels moved by (dx, dy).
om::RefPtr<ilImage> placedCopy(ilImage* source, int32_t dx, int32_t dy) {
    source->validate();
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(source->fill));
    const ilTile box = layerStackEditBoundsOf(source);
    // An empty source gives a copy that has only the fill. Otherwise the pixels keep their place
    // apart from the move: a box starting at 10 with dx 5 is written at 15.
    if (!box.isEmpty()) {
        source->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, copy.get(), box.x + dx, box.y + dy, 0, nullptr, 0);
    }
    // The result is always an ilSmartImage behind the base type; AddLayer and
    // DuplicateCurrentLayer rely on that when they cast it back.
    return om::RefPtr<ilImage>(copy.get());
}

// Goes by the pixel data, not by the isMask or isStencil flags. A null layer or one without a
// colour image counts as not one-channel, so a missing neighbour can be passed in.
bool isOneChannel(const Layer* layer) {
    if (layer == nullptr || !layer->colorImage) {
        return false;
    }
    return channelsOf(layer->colorImage.get()) == 1;
}

// Groups are replaced by their content at every depth and are not listed themselves, so an empty
// group adds nothing.
void collectLeavesOf(Layer* layer, std::vector<Layer*>& out) {
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            collectLeavesOf(child, out);
        }
        return;
    }
    out.push_back(layer);
}

// A duplicate is a layer of its own: fresh handles and identities for it and everything in it, so that
// an edit addressed to the copy never reaches its source.
void giveOwnIdentity(Layer* copy) {
    // The counter holds the next free handle and is moved on before the members are visited. With
    // the counter at 40, a group of two plain layers gets 40, its members 41 and 42, and 43 is
    // left for the next layer.
    const int64_t handle = Layer::HandleCounter();
    Layer::SetHandleCounter(handle + 1);
    copy->handle = handle;
    copy->uuid.generate();
    if (LayerGroup* group = LayerGroup::AsGroup(copy)) {
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            giveOwnIdentity(child);
        }
    }
}

// The word UpdateLayerFlags gives a layer that is not the lock anchor, with an anchor below it or none.
// The text and ordinary bits, which hold for every layer, group members too, so that a text layer inside
// a group is no ordinary layer either.
uint32_t kindBits(uint32_t word) {
    // The text bit is tested first: such a word keeps its other bits but loses kOrdinary. A word
    // with 0x40 and no text bit is cut down to that bit alone, which also removes the anchor bits
    // settledFlags may just have set.
    if ((word & LayerFlags::kText) != 0) {
        return (word | LayerFlags::kText) & ~LayerFlags::kOrdinary;
    }
    if ((word & 0x40) != 0) {
        return 0x40;
    }
    return word | LayerFlags::kOrdinary;
}

// A top-level layer's word other than the anchor's own.
uint32_t settledFlags(uint32_t flags, bool aboveAnchor) {
    // Both anchor bits are cleared first because the word may still carry the answer of an earlier
    // pass. kBelowAnchor is never set here; UpdateLayerFlags adds it once it knows where the
    // anchor is.
    uint32_t word = flags & ~(LayerFlags::kAboveAnchor | LayerFlags::kBelowAnchor);
    if (aboveAnchor) {
        word |= LayerFlags::kAboveAnchor;
    }
    return kindBits(word);
}

// Every layer inside the groups of the list that starts at first, depth first.
template <class F>
void forEachGroupMember(Layer* first, const F& visit) {
    // Top-level layers are not visited, only what lies inside groups. The direct members of a
    // group come before anything nested deeper: for a group holding H, which holds B, and then A,
    // the order is H, A, B.
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                visit(child);
            }
            forEachGroupMember(group->firstChild.get(), visit);
        }
    }
}

}  // namespace

// For a group member this is the outermost group around it, for a top-level layer the layer
// itself. The stored composites and the top-level list deal in these entries. Null gives null.
Layer* LayerStack::TopLevelEntryOf(Layer* layer) const {
    if (layer == nullptr) {
        return nullptr;
    }
    Layer* outer = layer->OutermostGroup();
    return outer != nullptr ? outer : layer;
}

// Null is accepted, so callers can pass currentLayer.get() when no layer is current.
void LayerStack::DropStrokeBuffers(Layer* layer) {
    if (layer != nullptr) {
        layer->SetStrokeImage(nullptr, 0, 0);
        layer->SetStrokeMask(nullptr, 0, 0);
    }
}

// Run after the layer is linked, as it reads layer->next. An entry that holds a layer above it was
// drawn without the new layer and has to go; entries made only of layers below stay usable. With
// nothing above, both caches are kept whole.
void LayerStack::DropCacheEntriesAbove(Layer* layer) {
    std::vector<int32_t> ids;
    for (Layer* above = layer->next.get(); above != nullptr; above = above->next.get()) {
        ids.push_back(above->id());
    }
    if (!ids.empty()) {
        belowCompositeCache.RemoveContaining(ids);
        clipCompositeCache.RemoveContaining(ids);
    }
}

// Builds a layer on copies of the given images and hands it to InsertLayer, so the caller's images
// stay apart from the layer's. Returns the index of the new layer, or -1 when a mask or stencil
// would belong to a shape layer.
int32_t LayerStack::AddLayer(ilImage* colorImage, ilImage* stencilImage, bool asMask, bool asStencil, bool,
                             bool asShape, int32_t shapeKind, int32_t index, bool notifyCaches, int32_t offsetX,
                             int32_t offsetY, bool shrink, int64_t groupHandle, bool inGroups) {
    currentIndexCache = -1;
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (asMask || asStencil) {
        Layer* owner = LayerAt(index, inGroups, groupHandle);
        owner = owner != nullptr ? owner->OwnerOf() : nullptr;
        if (Layer::AsShapeLayer(owner) != nullptr) {
            return -1;
        }
    }
    // Index -2 means above the current layer, and the selection layer has no place in the list to
    // go above.
    if (index == -2 && currentLayer && currentLayer == selectionLayer) {
        SetCurrentLayer(topLayerCount, false, false, false);  // the top-most top-level layer
    }
    om::RefPtr<ilImage> color, shapeSource, stencil;
    if (colorImage != nullptr) {
        // The channel count overrules the flags passed in. A four-channel image given with asMask
        // alone becomes an ordinary layer, and a one-channel image given with neither flag becomes
        // a mask.
        const bool oneChannel = channelsOf(colorImage) == 1;
        if (asStencil) {
            asStencil = oneChannel;
        } else {
            asMask = oneChannel;
        }
        color = placedCopy(colorImage, offsetX, offsetY);
        if (asShape && shapeKind == ShapeLayer::kWarpKind) {
            // A second copy with pixels of its own, so that tightening or painting the layer's
            // image does not alter it.
            shapeSource = placedCopy(colorImage, offsetX, offsetY);
        }
        if (shrink) {
            static_cast<ilSmartImage*>(color.get())->tightenBounds();
        }
    } else {
        // Without an image the layer starts with no pixels and a zero fill, in one channel for a
        // mask or stencil and four otherwise.
        color = om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, asMask || asStencil ? 1 : 4, "\0\0\0\0")));
    }
    if (stencilImage != nullptr) {
        stencil = placedCopy(stencilImage, 0, 0);
    }
    om::RefPtr<Layer> layer;
    if (asShape) {
        layer = om::RefPtr<Layer>(
            new ShapeLayer(color.get(), stencil.get(), shapeSource.get(), asMask, asStencil, shapeKind));
    } else {
        layer = om::RefPtr<Layer>(
            new Layer(color.get(), stencil.get(), asMask, asStencil, LayerFlags::kStackLayer, 0, 0));
    }
    const int32_t result = InsertLayer(layer, index, notifyCaches, groupHandle, inGroups);
    // A caller that passes false does the compositing itself later, as DuplicateCurrentLayer does
    // after it has set the copy's properties.
    if (notifyCaches) {
        CompositeDirtyRegion();
        ResetActiveRegion();
    }
    return result;
}

// Links the layer, makes it the current one and brings paint state, composites and flags in line
// with that. Returns the index of the inserted layer, or -1 for an empty pointer.
int32_t LayerStack::InsertLayer(om::RefPtr<Layer> layer, int32_t index, bool notifyCaches, int64_t groupHandle,
                                bool inGroups) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (!layer) {
        return -1;
    }
    // Done whatever the index is, so that the selection layer is not the current layer when
    // LinkLayer looks for its reference.
    if (currentLayer && currentLayer == selectionLayer) {
        SetCurrentLayer(topLayerCount, false, false, false);  // the top-most top-level layer
    }
    Layer* inserted = layer.get();
    // The link counts on either side of the link let SettleFlagsOfAddedTopLayer tell whether the
    // list changed before or after it.
    const uint64_t beforeLink = layerlinks::count();
    LinkLayer(layer, true, index, groupHandle, inGroups);
    const uint64_t afterLink = layerlinks::count();
    // LinkLayer leaves currentLayer alone, so this still reaches the former current layer. After
    // the assignment below it would strip the new one instead.
    DropStrokeBuffers(currentLayer.get());
    currentLayer = inserted;
    BindPaintOps();
    UpdatePaintLimits();
    // These images were made for the former current layer. With notifyCaches false the two
    // composites stay empty until the caller rebuilds them.
    belowComposite.reset();
    aboveComposite.reset();
    proxyImageA.reset();
    proxyImageB.reset();
    proxyData = nullptr;
    if (notifyCaches) {
        RebuildBelowComposite();
        RebuildAboveComposite();
    }
    if (PaintOps* ops = BindPaintOps()) {
        clearStrokeRegion(*ops);
    }
    if (inserted->isMask) {
        inserted->maskColor = maskOverlayColor;
        inserted->maskDisplayOpacity = maskOverlayOpacity;
    } else if (inserted->isStencil) {
        inserted->maskDisplayOpacity = maskOverlayOpacity;
    }
    InvalidateRect(GetCanvasRect());
    // A layer added on top of settled flags needs only its own word and those of its members set.
    // In all other cases the whole pass runs.
    if (!SettleFlagsOfAddedTopLayer(inserted, beforeLink, afterLink)) {
        UpdateLayerFlags();
    }
    stackhooks::layersChanged(false);
    stackhooks::layersChangedAfter();
    NotifyLayersChanged(true);
    return GetCurrentLayerIndex();
}

// Only links: the current layer and the layer flags are left to the caller. The place is above a
// reference layer, which is the current one for index -2 and otherwise the one LayerAt finds;
// without a reference the layer goes to the bottom of the top level.
void LayerStack::LinkLayer(om::RefPtr<Layer> layer, bool keepMasksTogether, int32_t index, int64_t groupHandle,
                           bool inGroups) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (!layer) {
        return;
    }
    ++changeCount;  // what the stack shows changes with its structure
    Layer* reference = index == -2 ? currentLayer.get() : LayerAt(index, inGroups, groupHandle);
    if (reference == selectionLayer.get() && reference != nullptr) {
        reference = lastLayer.get();  // the selection layer is never in the list
    }
    LayerGroup* target = groupHandle != 0 ? LayerGroup::AsGroup(FindLayerByHandle(groupHandle)) : nullptr;
    // A reference inside a different group from the one asked for is dropped, or the next step
    // could pull the layer into that other group when the handle names no group.
    if (groupHandle != 0 && reference != nullptr && reference->parent != nullptr &&
        reference->parent->handle != groupHandle) {
        reference = nullptr;
    }
    // With no group named, a reference that is itself a group member decides the group, so adding
    // above a member stays inside its group.
    if (target == nullptr && reference != nullptr && reference->parent != nullptr) {
        target = LayerGroup::AsGroup(reference->parent);
        index = target->PositionOfLayer(reference, inGroups);
    }
    if (target != nullptr) {
        target->InsertChild(layer.get(), index, currentLayer.get(), inGroups);
        // The new member takes on the group's state: hidden in a hidden group, locked in a locked
        // one, and given its colour label in either case.
        if (!target->visible) {
            layer->SetVisible(false, 1);
        }
        if (target->locked) {
            layer->SetLocked(true, true);
        }
        layer->SetColorLabel(target->colorLabel);
        // A kept group composite that includes the layer above was drawn without the new one. On
        // top of the group there is no such layer and nothing is dropped.
        if (layer->next) {
            groupCompositeCache.RemoveContaining(layer->next->id());
        }
        // A group member is not a top-level layer, so topLayerCount stays as it is.
        return;
    }
    LinkAtTopLevel(layer, reference, keepMasksTogether);
    DropCacheEntriesAbove(layer.get());
}

// Each layer owns the next one and has only a plain pointer back to the previous one. So the new
// layer has to take hold of its upper neighbour before the link or list head that held it is
// overwritten, otherwise the rest of the list could be released.
void LayerStack::LinkAtTopLevel(const om::RefPtr<Layer>& layer, Layer* reference, bool keepMasksTogether) {
    const uint64_t before = layerlinks::count();
    // No reference means the bottom of the list. In an empty list the layer becomes both first and
    // last.
    if (reference == nullptr || !firstLayer) {
        layer->previous = nullptr;
        layer->parent = nullptr;
        layer->next = firstLayer;
        if (firstLayer) {
            firstLayer->previous = layer.get();
        } else {
            lastLayer = layer;
        }
        firstLayer = layer;
    } else {
        // One-channel layers directly above the reference stay attached to it. With A, m1, m2, B
        // and a colour layer C added above A, the reference moves up to m2 and the result is A,
        // m1, m2, C, B. A one-channel layer is put right above the reference instead.
        if (keepMasksTogether && !isOneChannel(layer.get()) && reference != lastLayer.get() &&
            isOneChannel(reference->next.get())) {
            while (reference->next && isOneChannel(reference->next.get())) {
                reference = reference->next.get();
            }
        }
        layer->parent = nullptr;
        layer->previous = reference;
        layer->next = reference->next;
        if (layer->next) {
            layer->next->previous = layer.get();
        } else {
            lastLayer = layer;
        }
        reference->next = layer;
    }
    ++topLayerCount;
    IndexAddedTopLayer(layer.get(), before);
}

int64_t LayerStack::AddLayerGroup(const omString::IString& name, int64_t groupHandle, int32_t index, bool inGroups) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    om::RefPtr<Layer> group(new LayerGroup(name));
    LinkLayer(group, false, index, groupHandle, inGroups);
    // The former current layer loses its stroke buffers while currentLayer still points to it.
    DropStrokeBuffers(currentLayer.get());
    currentLayer = group;
    // A clipping mask may not sit on a group, so a clipped layer that now has the new group below
    // it has to be released.
    ValidateClippingMasks();
    return group->handle;
}

// Tries -1, -2 and so on until no top-level layer has the name. A copy of "Sky" becomes "Sky-2"
// when "Sky-1" is taken, while a copy of "Sky-1" becomes "Sky-1-1", as an existing suffix is kept.
omString::IString LayerStack::DuplicateName(const omString::IString& source) const {
    // The base is cut before the suffix is added, so that the number which makes the name unique
    // is never cut off.
    const omString::IString base = source.length() > 245 ? source.substr(0, 245) : source;
    for (int32_t n = 1;; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%d", n);
        omString::IString candidate = base;
        candidate += omString::IString(suffix, omString::kUTF8Encoding);
        if (IsNameUnusedAtTopLevel(candidate)) {
            return candidate;
        }
    }
}

void LayerStack::DuplicateCurrentLayer() {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (!currentLayer || currentLayer == selectionLayer) {
        return;
    }
    TrimLayerImages(-2, true);
    // Holds the source in its own right, since currentLayer turns to the copy while the source is
    // still being read.
    om::RefPtr<Layer> source = currentLayer;
    float x = 0, y = 0;
    source->GetPositionF(x, y);
    const float layerOpacity = source->opacity;
    const float pivot[2] = {source->pivotX, source->pivotY};
    const bool pivotSet = source->pivotSet;
    const bool isText = (source->flags & LayerFlags::kText) != 0;
    const int32_t mode = source->blendMode;
    const omString::IString name = DuplicateName(source->name);

    om::RefPtr<ilImage> color = source->colorImage;
    if (paintMask && color) {
        // The erasing is done on a private copy, so the source layer keeps its pixels.
        om::RefPtr<ilImage> masked = placedCopy(color.get(), 0, 0);
        PaintOps ops(masked.get(), true);
        // Nothing of the mask itself is added; each pixel is scaled by one minus the mask's alpha.
        // An alpha of 1 clears the pixel, 0.25 leaves three quarters of it and 0 leaves it as it
        // was.
        ops.set_blend_op(kFactorZero, kFactorOneMinusSourceAlpha);
        const ilTile box = ilTile::intersection(layerStackEditBoundsOf(paintMask.get()), GetCanvasRect());
        if (!box.isEmpty()) {
            const int32_t px = source->GetPositionX(), py = source->GetPositionY();
            // The mask lies in canvas coordinates, the pixels in those of the layer. With the
            // layer at 100, a mask box starting at 120 is read at 120 and applied at 20.
            ops.rect_copy(box.x - px, box.y - py, box.nx, box.ny, paintMask.get(), box.x, box.y, nullptr, 1.0f, 1.0f);
        }
        static_cast<ilSmartImage*>(masked.get())->shrinkWrap(false);
        color = masked;
    }

    // A plain pointer is enough, because the list or the group holds the copy once it is linked.
    Layer* copy = nullptr;
    if (source->IsGroup()) {
        // A group is cloned with all its members, and the clone needs new handles before it is
        // linked. currentLayer is still the source at that point, so index -2 puts the clone
        // directly above it.
        om::RefPtr<Layer> clone = source->Clone();
        giveOwnIdentity(clone.get());
        copy = clone.get();
        LinkLayer(clone, false, -2, 0, true);
        currentLayer = clone;
    } else {
        // AddLayer leaves the new layer as the current one, which is where the copy is picked up.
        // It passes on only pixels and kind, so name, mode, position, opacity and pivot follow
        // below.
        AddLayer(color.get(), source->stencilImage.get(), source->isMask, source->isStencil, false, false, 0, -2,
                 false, 0, 0, false, 0, true);
        copy = currentLayer.get();
    }
    copy->SetBlendMode(mode);
    copy->SetName(name);
    copy->SetPosition(x, y);
    copy->SetOpacity(layerOpacity);
    copy->pivotX = pivot[0];
    copy->pivotY = pivot[1];
    copy->pivotSet = pivotSet;
    copy->MarkChanged();
    if (isText && source->textObject) {
        // The text object is copied, not shared, so that editing the copy's text leaves the
        // source's text alone.
        copy->textObject = om::RefPtr<LayerTextObj>(new LayerTextObj(*source->textObject));
        copy->SetFlag(LayerFlags::kText, true);
    }
    ilTile box;
    copy->GetBounds(box, false, false);
    // The bounds are relative to the layer, so its position is added to get the canvas area to
    // redraw. This has to follow SetPosition.
    box.x += copy->GetPositionX();
    box.y += copy->GetPositionY();
    InvalidateRect(ilTile::intersection(box, GetCanvasRect()));
    RebuildBelowComposite();
    RebuildAboveComposite();
    CompositeDirtyRegion();
    ResetActiveRegion();
    stackhooks::canvasLayersChanged();
}

// Indices start at 1 and count group members too. The copies' indices are appended to newIndices,
// whose earlier content stays. The top-most copy made last ends up as the current layer.
void LayerStack::DuplicateLayers(const std::vector<int32_t>& indices, std::vector<int32_t>& newIndices) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    // Each layer is duplicated once however often it is named; indices that name no layer go first. The
    // layers are numbered by one walk, the names in use kept in a set and the caches trimmed once, so the
    // work follows the layers touched, not the length of the request or the product with the stack.
    std::vector<Layer*> numbered;  // numbered[i - 1] is the layer at index i, counted through groups
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        CollectLeaves(layer, numbered, true);
    }
    const int32_t count = int32_t(numbered.size());
    std::vector<int32_t> wanted;
    // With five layers, a request of 3, 3, 9, 0 comes down to 3 alone.
    for (int32_t index : indices) {
        if (index >= 1 && index <= count) {
            wanted.push_back(index);
        }
    }
    // Sorting also puts the lowest source first, which the cache trimming below depends on.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty()) {
        ValidateClippingMasks();
        return;
    }
    // The pointers are collected before the first copy is linked, because every insertion shifts
    // the indices above it.
    std::vector<Layer*> sources;
    for (int32_t index : wanted) {
        sources.push_back(numbered[size_t(index - 1)]);
    }
    // A copy lands above its source, or inside the source's group: every stored composite that holds a
    // top-level layer from the lowest source's place up no longer shows the stack.
    {
        Layer* lowest = TopLevelEntryOf(sources.front());
        std::vector<int32_t> ids;
        for (Layer* layer = lowest; layer != nullptr; layer = layer->next.get()) {
            ids.push_back(layer->id());
        }
        belowCompositeCache.RemoveContaining(ids);
        clipCompositeCache.RemoveContaining(ids);
    }
    struct NameHash {
        size_t operator()(const omString::IString& name) const { return name.hash(); }
    };
    std::unordered_set<omString::IString, NameHash> topNames;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        topNames.insert(layer->name);
    }
    // The smallest free "-n" of a base only grows: names are added here, never removed.
    std::unordered_map<omString::IString, int32_t, NameHash> nextSuffix;
    const auto duplicateName = [&](const omString::IString& source) {
        const omString::IString base = source.length() > 245 ? source.substr(0, 245) : source;
        // n refers to the entry in the map, so the search for a base resumes where it last
        // stopped. With "Sky-1" taken, two sources named "Sky" get "Sky-2" and, starting from 2
        // again and finding it taken, "Sky-3".
        int32_t& n = nextSuffix.try_emplace(base, 1).first->second;
        for (;; ++n) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%d", n);
            omString::IString candidate = base;
            candidate += omString::IString(suffix, omString::kUTF8Encoding);
            if (topNames.find(candidate) == topNames.end()) {
                return candidate;
            }
        }
    };
    std::vector<Layer*> clones;
    for (Layer* layer : sources) {
        om::RefPtr<Layer> clone = layer->Clone();
        // Without this the clone would answer to its source's handle in lookups by handle.
        giveOwnIdentity(clone.get());
        clone->SetName(duplicateName(layer->name));
        clones.push_back(clone.get());
        if (LayerGroup* group = LayerGroup::AsGroup(layer->parent)) {
            // The source is passed as the layer that index -2 refers to, so the copy joins the
            // source's group next to it.
            group->InsertChild(clone.get(), -2, layer, false);
        } else {
            // LinkLayer is bypassed, as the caches were already trimmed once for all copies; that
            // is also why changeCount is raised by hand below. A colour layer's copy goes above
            // the one-channel layers that sit on its source.
            LinkAtTopLevel(clone, layer, true);
            // Only top-level names are compared, so a copy inside a group does not claim its name.
            topNames.insert(clone->name);
        }
        ++changeCount;
        currentLayer = clone;
    }
    // The copies' indices, members before their group, from one numbering of the new stack.
    std::unordered_map<const Layer*, int32_t> indexOf;
    {
        std::vector<Layer*> all;
        for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            CollectLeaves(layer, all, true);
        }
        indexOf.reserve(all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            indexOf.emplace(all[i], int32_t(i + 1));
        }
    }
    for (Layer* clone : clones) {
        std::vector<Layer*> members;
        CollectLeaves(clone, members, true);
        for (Layer* member : members) {
            // A copied group reports the indices of its members and then its own.
            newIndices.push_back(indexOf[member]);
        }
    }
    ValidateClippingMasks();
    BindPaintOps();
    InvalidateRect(GetCanvasRect());
    RebuildBelowComposite();
    RebuildAboveComposite();
    CompositeDirtyRegion();
    ResetActiveRegion();
    stackhooks::canvasLayersChanged();
}

// Takes a top-level layer out of the list and closes the gap; a group member is left where it is.
// It may leave the stack without a current layer, and RemoveLayer then chooses the next one.
void LayerStack::UnlinkLayer(Layer* layer) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (layer == nullptr || layer->parent != nullptr) {
        return;
    }
    ++changeCount;
    // The list may hold the only reference to the layer, so it is kept alive until its links have
    // been cleared.
    om::RefPtr<Layer> held(layer);
    // Looked up before any link changes: the top-level layer that is the current one or contains
    // it.
    Layer* entry = TopLevelEntryOf(currentLayer.get());
    if (layer == currentLayer.get()) {
        DropStrokeBuffers(layer);
        currentLayer = layer->previous != nullptr ? layer->previous : layer->next.get();
    }
    bool counted = true;
    Layer* below = layer->previous;
    // Held as a reference because the layer's own link, which keeps the rest of the list alive, is
    // released below.
    om::RefPtr<Layer> above = layer->next;
    if (layer == firstLayer.get()) {
        firstLayer = above;
        if (above) {
            above->previous = nullptr;
        }
        // A layer that is both first and last leaves an empty list, so lastLayer has to be let go
        // as well.
        if (layer == lastLayer.get()) {
            lastLayer.reset();
        }
    } else if (layer == lastLayer.get()) {
        lastLayer = below;
        if (below != nullptr) {
            below->next.reset();
        }
    } else if (below != nullptr && above) {
        above->previous = below;
        below->next = above;
    } else {
        // A layer that is at neither end and lacks a neighbour is not in this list, so the count
        // must not drop.
        counted = false;
    }
    layer->next.reset();
    layer->previous = nullptr;
    if (counted) {
        --topLayerCount;
    }
    // Covers a current layer deep inside a removed group too, not just the layer itself.
    if (layer == entry) {
        currentLayer.reset();
    }
    InvalidateRect(GetCanvasRect());  // the removed layer's area goes with the next refresh
}

// Three cases: a group member leaves its group, the only layer of the stack is emptied but stays,
// and any other top-level layer is unlinked. If the current layer went with it, a neighbour takes
// over.
void LayerStack::RemoveLayer(Layer* layer) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    if (layer == nullptr) {
        return;
    }
    ++changeCount;
    om::RefPtr<Layer> held(layer);
    currentIndexCache = -1;
    const bool wasCurrent = layer == currentLayer.get();
    // The neighbours are noted now, because unlinking clears the layer's links.
    Layer* below = layer->previous;
    Layer* above = layer->next.get();
    Layer* formerParent = layer->parent;
    const auto invalidateLayer = [&](Layer* l) {
        ilTile box;
        l->GetBounds(box, false, false);
        box.x += l->GetPositionX();
        box.y += l->GetPositionY();
        InvalidateRect(box);
    };
    if (LayerGroup* group = LayerGroup::AsGroup(layer->parent)) {
        if (above == nullptr) {
            above = group;
        }
        // The bottom member of a group has nothing below it inside the group. The search goes
        // outward until an enclosing group has a layer below it; if none has, the layer above is
        // used.
        if (wasCurrent && below == nullptr) {
            for (Layer* outer = group; outer != nullptr; outer = outer->parent) {
                if (outer->previous != nullptr) {
                    below = outer->previous;
                    break;
                }
            }
        }
        invalidateLayer(layer);
        Layer* removed = layer;
        removed->retain();  // RemoveChild consumes the reference it is given
        group->RemoveChild(removed);
        // The group's kept composite and every stored composite holding the group showed the member.
        MarkLayerTreeChanged(om::RefPtr<Layer>(group));
        if (wasCurrent) {
            currentLayer.reset();
        }
    } else if (layer->previous == nullptr && !layer->next) {
        // The last remaining layer is cleared rather than removed: its stencil goes, its pixels
        // and fill become zero, and it keeps its place and its role as current layer. An empty
        // list comes from RemoveAllLayers instead.
        layer->ResetStencil();
        if (layer->colorImage) {
            layer->colorImage->validate();
            const ilPixel zero(ilUChar, layer->colorImage->size.c, "\0\0\0\0");
            const ilTile box = layerStackEditBoundsOf(layer->colorImage.get());
            if (!box.isEmpty()) {
                layer->colorImage->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, zero.data, nullptr, nullptr);
            }
            layer->colorImage->setFill(zero);
        }
        layer->ShrinkWrap(false, false);
        invalidateLayer(layer);
        return;
    } else {
        UnlinkLayer(layer);
        invalidateLayer(layer);
    }
    // An empty currentLayer here means that UnlinkLayer removed the group the current layer was
    // in, although the removed layer was not the current one.
    if (wasCurrent || !currentLayer) {
        // The layer below takes over; without one the layer above, or a group's bottom member.
        Layer* next = below;
        if (next == nullptr) {
            next = above;
            LayerGroup* group = LayerGroup::AsGroup(above);
            // When the top member of a group was removed, above is that very group, and the group
            // itself becomes current. A different group above is entered and its bottom member
            // taken.
            if (group != nullptr && group != formerParent && group->firstChild) {
                next = group->firstChild.get();
            }
        }
        if (next == nullptr) {
            next = LayerAt(LayerCount(true), true, 0);
        }
        currentLayer = next;
    }
    stackhooks::layersChanged(false);
    if (PaintOps* ops = BindPaintOps()) {
        clearStrokeRegion(*ops);
    }
    // The removed layer may have been the lock anchor, which changes the word of every layer
    // around it.
    UpdateLayerFlags();
}

// The masks and stencils directly above an ordinary layer are deleted with it; deleting a mask or
// stencil takes that layer alone. An unknown handle or the selection layer is ignored.
void LayerStack::DeleteLayer(int64_t handle, bool redraw) {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || layer == selectionLayer.get()) {
        return;
    }
    if (!layer->isMask && !layer->isStencil) {
        // Each removal closes the gap, so layer->next is read afresh until it is no longer a mask
        // or stencil. The layer itself goes last, since its links lead the loop.
        while (layer->next && (layer->next->isMask || layer->next->isStencil)) {
            RemoveLayer(layer->next.get());
        }
    }
    RemoveLayer(layer);
    if (redraw) {
        Refresh(true, true);
    }
    UpdateLayerFlags();
    NotifyLayersChanged(true);
}

// With checkOnly nothing changes, not even proxy mode, and the result says whether the layers may
// be deleted: none of them locked and at least one leaf left over. Without it the layers are
// removed and the result is true.
bool LayerStack::DeleteLayersByHandle(const std::vector<int64_t>& handles, bool checkOnly, bool redraw) {
    if (!checkOnly && IsInProxyMode()) {
        ExitProxyMode();
    }
    std::vector<Layer*> named;
    // Handles that find no layer, the selection layer and repeated handles drop out here.
    for (int64_t handle : handles) {
        Layer* layer = FindLayerByHandle(handle);
        if (layer != nullptr && layer != selectionLayer.get() &&
            std::find(named.begin(), named.end(), layer) == named.end()) {
            named.push_back(layer);
        }
    }
    if (checkOnly) {
        std::vector<Layer*> namedLeaves;
        for (Layer* layer : named) {
            if (layer->locked) {
                return false;
            }
            std::vector<Layer*> leaves;
            collectLeavesOf(layer, leaves);
            for (Layer* leaf : leaves) {
                if (leaf->locked) {
                    return false;
                }
                namedLeaves.push_back(leaf);
            }
        }
        std::vector<Layer*> all;
        for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            collectLeavesOf(layer, all);
        }
        // A leaf outside the named ones must remain. For a stack of A and a group holding B,
        // naming A alone passes, while naming A and the group fails. Empty groups do not count as
        // something left over.
        return std::any_of(all.begin(), all.end(), [&](Layer* leaf) {
            return std::find(namedLeaves.begin(), namedLeaves.end(), leaf) == namedLeaves.end();
        });
    }
    // Hold every named layer: removing a group releases its members.
    std::vector<om::RefPtr<Layer>> held(named.begin(), named.end());
    for (Layer* layer : named) {
        bool insideNamed = false;
        for (const Layer* group = layer->parent; group != nullptr && !insideNamed; group = group->parent) {
            // A layer inside a named group, at any depth, goes with that group and must not be
            // removed a second time on its own.
            insideNamed = std::find(named.begin(), named.end(), group) != named.end();
        }
        if (!insideNamed) {
            RemoveLayer(layer);
        }
    }
    ValidateClippingMasks();
    if (redraw) {
        Refresh(true, true);
    }
    return true;
}

bool LayerStack::DeleteLayers(const std::vector<int32_t>& indices, bool checkOnly, bool redraw) {
    if (!checkOnly && IsInProxyMode()) {
        ExitProxyMode();
    }
    // All indices are turned into handles before anything is removed, since each removal shifts
    // the indices above it while handles stay the same.
    std::vector<int64_t> handles;
    for (int32_t index : indices) {
        handles.push_back(LayerHandleAt(index, true, 0));
    }
    return DeleteLayersByHandle(handles, checkOnly, redraw);
}

// Removes the hidden layers at every depth, apart from masks. Returns false and removes nothing if
// no layer is hidden or no top-level layer other than a mask is visible. With checkOnly it reports
// whether the deletion is allowed.
bool LayerStack::DeleteHiddenLayers(bool checkOnly, bool redraw) {
    if (!checkOnly && IsInProxyMode()) {
        ExitProxyMode();
    }
    bool anyVisible = false;
    std::vector<Layer*> hidden;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (layer->isMask) {
            continue;
        }
        if (!layer->visible) {
            // A hidden group is taken as a whole and not searched, so its members never appear in
            // the list beside it.
            hidden.push_back(layer);
            continue;
        }
        anyVisible = true;
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            // The visible groups still to be searched. Their visible subgroups are added as they
            // are found.
            std::vector<LayerGroup*> open{group};
            while (!open.empty()) {
                LayerGroup* g = open.back();
                open.pop_back();
                for (Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
                    if (child->isMask) {
                        continue;
                    }
                    if (!child->visible) {
                        hidden.push_back(child);
                    } else if (LayerGroup* sub = LayerGroup::AsGroup(child)) {
                        open.push_back(sub);
                    }
                }
            }
        }
    }
    if (!anyVisible || hidden.empty()) {
        return false;
    }
    if (checkOnly) {
        if (std::any_of(hidden.begin(), hidden.end(), [](const Layer* l) { return l->locked; })) {
            return false;
        }
        for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            if (!layer->visible) {
                continue;
            }
            LayerGroup* group = LayerGroup::AsGroup(layer);
            if (group == nullptr) {
                return true;
            }
            // A visible group counts only if one of its direct members is visible; one whose
            // members are all hidden would be left with nothing to show.
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                if (child->visible) {
                    return true;
                }
            }
        }
        return false;
    }
    // Keeps the hidden layers alive through the loop, where the stack gives up its references one
    // by one.
    std::vector<om::RefPtr<Layer>> held(hidden.begin(), hidden.end());
    Layer* lastHidden = hidden.back();
    // Noted before the loop, because removal clears the link to the next layer.
    Layer* afterLast = lastHidden->next.get();
    for (Layer* layer : hidden) {
        RemoveLayer(layer);
    }
    // An index below 1 means the current layer is not found in the stack. The layer after the last
    // hidden one is preferred if it is still there.
    if (GetCurrentLayerIndex() < 1) {
        Layer* next = afterLast;
        if (next != nullptr && IndexOfLayer(next, true) < 1) {
            next = nullptr;  // itself removed
        }
        if (next == nullptr) {
            for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
                if (layer->visible) {
                    // The loop does not stop at a match, so it ends with the top-most visible
                    // layer.
                    next = layer;
                }
            }
        }
        currentLayer = next;
    }
    if (redraw) {
        Refresh(true, true);
    }
    return true;
}

void LayerStack::RemoveAllLayers() {
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    // Each layer holds the next one, so letting go of both ends releases the whole list.
    lastLayer.reset();
    firstLayer.reset();
    topLayerCount = 0;
    ++changeCount;
    // The selection layer is not part of the list and survives, so it may stay the current layer.
    if (currentLayer != selectionLayer) {
        currentLayer.reset();
    }
    belowCompositeCache.Clear();
    clipCompositeCache.Clear();
    groupCompositeCache.Clear();
    proxyViewCache.reset();
    aboveComposite.reset();
    belowComposite.reset();
    stackhooks::layersChanged(false);
    // On the empty list this resets flagsAnchor to null, so it does not keep pointing to a
    // released layer.
    UpdateLayerFlags();
}

// The short way for a layer added on top: sets its word and those of its members, and returns
// true. False means nothing was changed and UpdateLayerFlags has to run.
bool LayerStack::SettleFlagsOfAddedTopLayer(Layer* layer, uint64_t beforeLink, uint64_t afterLink) {
    // Only when the flags were settled right before the link, the link put the layer on top of the top
    // level and nothing changed since: every other layer then keeps the word the whole pass gives it.
    if (flagsSettledAt != beforeLink || layerlinks::count() != afterLink || layer == nullptr ||
        layer != lastLayer.get() || layer->parent != nullptr) {
        return false;
    }
    if (flagsAnchor == nullptr && (layer->flags & LayerFlags::kLockAnchor) != 0) {
        return false;  // the new layer becomes the anchor: every layer below it changes
    }
    // The new layer is above every other one, so it lies above the anchor whenever there is one.
    layer->flags = settledFlags(layer->flags, flagsAnchor != nullptr);
    // The layer is the last of the top level, so this visits only its own members, if it is a group.
    forEachGroupMember(layer, [](Layer* member) { member->flags = kindBits(member->flags); });
    // Recording the new count lets the next layer added on top take the short way too.
    flagsSettledAt = afterLink;
    return true;
}

// The lowest top-level layer with kLockAnchor is the anchor. For A, L, B with L as the anchor, A
// ends with kBelowAnchor, B with kAboveAnchor and L with neither. Further layers that have the bit
// are treated like any other layer above the anchor.
void LayerStack::UpdateLayerFlags() {
    // The anchor is sought among the top-level layers.
    Layer* anchor = nullptr;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (anchor == nullptr && (layer->flags & LayerFlags::kLockAnchor) != 0) {
            anchor = layer;
            layer->flags = (layer->flags | LayerFlags::kLockAnchor) &
                           ~(LayerFlags::kOrdinary | LayerFlags::kAboveAnchor | LayerFlags::kBelowAnchor);
            continue;
        }
        layer->flags = settledFlags(layer->flags, anchor != nullptr);
    }
    if (anchor != nullptr) {
        // A second walk is needed because the layers below were passed before the anchor was
        // found.
        for (Layer* layer = firstLayer.get(); layer != anchor; layer = layer->next.get()) {
            layer->flags |= LayerFlags::kBelowAnchor;
        }
    }
    // Group members get the text and ordinary bits only; their place relative to the anchor is not
    // worked out.
    forEachGroupMember(firstLayer.get(), [](Layer* member) { member->flags = kindBits(member->flags); });
    // Stored for SettleFlagsOfAddedTopLayer: as long as the link count is still this one, the
    // words set here hold.
    flagsSettledAt = layerlinks::count();
    flagsAnchor = anchor;
}

void LayerStack::MarkAllLayersForAutoSave() {
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        layer->autoSaveDirty = true;
    }
    // forEachGroupMember leaves out the top level, which is why the loop above is needed as well.
    forEachGroupMember(firstLayer.get(), [](Layer* member) { member->autoSaveDirty = true; });
}

// A clipping mask needs a layer directly below it at the same level. The bottom layer of the stack
// or of a group, a group itself and a layer sitting on a group are all refused.
bool LayerStack::CanBeClippingMask(const Layer* layer) const {
    return layer != nullptr && !layer->IsGroup() && layer->previous != nullptr && !layer->previous->IsGroup() &&
           layer->previous->parent == layer->parent;
}

// Does nothing if the layer already has the wanted state or cannot be clipped. With quiet set,
// only the clipping state changes, and recording the change and redrawing are left to the caller.
void LayerStack::SetLayerClippingMask(Layer* layer, bool on, bool quiet) {
    if (layer == nullptr || layer->clippingMask == on || (on && !CanBeClippingMask(layer))) {
        return;
    }
    layer->SetClippingMask(on);
    if (!on) {
        // The clipped layers directly above belong to the same run and are released too. With A as
        // the base and B, C, D clipped, switching off B also switches off C and D; the first layer
        // that is not clipped ends the run.
        for (Layer* above = layer->next.get(); above != nullptr && above->clippingMask; above = above->next.get()) {
            above->SetClippingMask(false);
        }
    }
    if (quiet) {
        return;
    }
    // The change is recorded before the caches are rebuilt: a stored prefix that holds the layer was
    // drawn with its old clipping.
    MarkLayerChanged(layer, true);
    RebuildAboveComposite();
    RebuildBelowComposite();
    NotifyLayersChanged(true);
    InvalidateRect(GetCanvasRect());
    if (currentLayer) {
        currentLayer->DropCachedImages(true);
    }
    stackhooks::layersChanged(false);
    RefreshScreen();
    stackhooks::layersChanged(false);
    ResetActiveRegion();
}

// To be run after the structure has changed: a clipped layer that lost its base or now sits on a
// group is released, together with the clipped run above it. Each release records the change and
// redraws, as quiet is false.
void LayerStack::ValidateClippingMasks() {
    std::vector<Layer*> open;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        open.push_back(layer);
    }
    // The list grows while it is walked, as groups add their members at the end. An index stays
    // valid when the vector reallocates, where an iterator would not.
    for (size_t i = 0; i < open.size(); ++i) {
        Layer* layer = open[i];
        if (layer->clippingMask && !CanBeClippingMask(layer)) {
            SetLayerClippingMask(layer, false, false);
        }
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                open.push_back(child);
            }
        }
    }
}
