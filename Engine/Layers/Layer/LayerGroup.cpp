/*
 * Keeps a group's children in a doubly linked chain and passes group-wide settings such as lock,
 * colour label and pivot down to them. Insertion and removal relink neighbours by hand, so first,
 * last, previous, next and parent must change together. Position lookups walk that chain,
 * optionally descending into sub-groups with the same numbering in both directions. Changes that
 * affect how children show through a pass-through group also drop the cached images of the layers
 * concerned.
 */
#include "Layers/Layer/LayerGroup.h"

#include "Image/Smart/SmartImage.h"

LayerGroup::LayerGroup(const omString::IString& groupName)
    : Layer(nullptr, nullptr, false, false, LayerFlags::kStackLayer, 0, 0) {
    Reset(groupName);
    SetBlendMode(LayerBlend::kPassThrough);
    colorImage = om::RefPtr<ilImage>(new ilSmartImage(nullptr));
}

LayerGroup::LayerGroup(const LayerGroup& source) : Layer(source) {
    // Has to come before the assignments below, because it sets those same fields back to their
    // defaults. The transform-set state is not copied and keeps the reset values.
    Reset(source.name);
    compositeFilter = source.compositeFilter;
    dirtyPages = source.dirtyPages;
    collapsed = source.collapsed;
    needsFullComposite = source.needsFullComposite;
    for (Layer* child = source.firstChild.get(); child != nullptr; child = child->next.get()) {
        om::RefPtr<Layer> copy = child->Clone();
        // Position -2 with the current top as anchor appends, so walking the source from the
        // bottom up preserves the order.
        InsertChild(copy.get(), -2, lastChild.get(), false);
    }
}

LayerGroup::~LayerGroup() {
    DropChildren();
}

LayerGroup* LayerGroup::AsGroup(Layer* layer) {
    // Only groups answer IsGroup; the virtual call is much cheaper than a dynamic cast in the list walks.
    return layer != nullptr && layer->IsGroup() ? static_cast<LayerGroup*>(layer) : nullptr;
}

void LayerGroup::DropChildren() {
    lastChild.reset();
    // The chain goes one layer at a time (Layer's destructor), not by recursion.
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        // A child may outlive the group through another reference, and its parent pointer would
        // then dangle.
        child->parent = nullptr;
    }
    firstChild.reset();
}

void LayerGroup::onLastRelease() {
    // The destructor drops the children again, which does nothing once the links are empty.
    DropChildren();
}

void LayerGroup::Reset(const omString::IString& groupName) {
    DropChildren();
    compositeFilter = 0;
    dirtyPages.clear();
    transformedComposite.reset();
    collapsed = false;
    needsFullComposite = true;
    transformAsUnit = false;
    childrenInTransformSet = childrenOutsideTransformSet = 0;
    SetName(groupName);
}

// The layer must not still be linked in another chain: its next, previous and parent are
// overwritten without unlinking it there. Composites are not invalidated here, unlike in
// RemoveChild.
void LayerGroup::InsertChild(Layer* layer, int32_t position, Layer* anchor, bool recurse) {
    if (layer == nullptr) {
        return;
    }
    om::RefPtr<Layer> held(layer);
    if (position != -2) {
        anchor = position == 0 ? nullptr : ChildAt(position, recurse);
    }
    if (position != 0 && anchor == nullptr) {
        anchor = lastChild.get();
    }
    // A recursive lookup can return a member of a sub-group. With A, G{g1, g2}, position 2 finds
    // g1, whose parent is G, so the layer goes on top of this group instead of into G's chain.
    if (firstChild && anchor != nullptr && anchor->parent != firstChild->parent) {
        anchor = lastChild.get();
    }
    layer->parent = this;
    // Reached for position 0 and for an empty group, where the layer becomes both first and last.
    if (anchor == nullptr) {
        layer->previous = nullptr;
        layer->next = firstChild;
        if (firstChild) {
            firstChild->previous = layer;
        } else {
            lastChild = layer;
        }
        firstChild = layer;
        return;
    }
    layer->previous = anchor;
    layer->next = anchor->next;
    if (layer->next) {
        layer->next->previous = layer;
    } else {
        lastChild = layer;
    }
    // Comes last: until layer->next holds the old successor, anchor->next is what keeps the rest
    // of the chain alive.
    anchor->next = layer;
}

bool LayerGroup::RemoveChild(Layer*& layer) {
    // Taken before the caller's reference is released, so the layer survives the unlinking even if
    // that was the last outside reference.
    om::RefPtr<Layer> held(layer);
    if (layer != nullptr) {
        layer->release();  // the caller's reference
    }
    layer = nullptr;
    if (!held || held->parent != this) {
        return false;
    }
    Layer* below = held->previous;
    om::RefPtr<Layer> above = held->next;
    if (above) {
        above->previous = below;
    }
    if (below != nullptr) {
        below->next = above;
    } else {
        firstChild = above;
    }
    if (held == lastChild) {
        lastChild = below;
    }
    // Cut only after the neighbours are joined. A removed layer that kept its next link would hold
    // its former siblings alive.
    held->next.reset();
    held->previous = nullptr;
    held->parent = nullptr;
    InvalidateGroupComposites(this, true, true, true, true);
    MarkChanged();
    return true;
}

int32_t LayerGroup::CountChildren(bool recurse) const {
    int32_t n = 0;
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        ++n;
        if (recurse) {
            if (LayerGroup* group = AsGroup(child)) {
                n += group->CountChildren(true);
            }
        }
    }
    return n;
}

// Returns null for positions below 1 or past the end. In A, G{g1, g2}, B, position 3 reaches G
// with c = 2 and d = 2; 3 - 1 = 2 fits, so G is asked for its child 2, g2. Position 4 does not
// fit, c becomes 4 and G itself matches.
Layer* LayerGroup::ChildAt(int32_t position, bool recurse) const {
    int32_t c = 1;
    for (Layer* child = firstChild.get(); child != nullptr && c <= position; child = child->next.get()) {
        if (recurse) {
            if (LayerGroup* group = AsGroup(child)) {
                const int32_t d = group->CountChildren(true);
                if (position - (c - 1) <= d) {
                    return group->ChildAt(position - (c - 1), true);
                }
                c += d;
            }
        }
        if (c == position) {
            return child;
        }
        ++c;
    }
    return nullptr;
}

namespace {

template <class Match>
int32_t positionWhere(const LayerGroup& group, bool recurse, Match match) {
    int32_t c = 1;
    for (Layer* child = group.firstChild.get(); child != nullptr; child = child->next.get()) {
        if (recurse) {
            if (LayerGroup* sub = LayerGroup::AsGroup(child)) {
                // Positions start at 1 and a miss is -1, so a positive result means found. For g2
                // in A, G{g1, g2}, inner is 2 and c is 2, giving 3, the inverse of ChildAt.
                const int32_t inner = positionWhere(*sub, true, match);
                if (inner > 0) {
                    return inner + c - 1;
                }
                c += sub->CountChildren(true);
            }
        }
        if (match(child)) {
            return c;
        }
        ++c;
    }
    return -1;
}

}  // namespace

int32_t LayerGroup::PositionOfHandle(int64_t wanted, bool recurse) const {
    return positionWhere(*this, recurse, [&](const Layer* layer) { return layer->handle == wanted; });
}

int32_t LayerGroup::PositionOfLayer(const Layer* wanted, bool recurse) const {
    if (wanted == nullptr) {
        return -1;
    }
    return positionWhere(*this, recurse, [&](const Layer* layer) { return layer == wanted; });
}

// Depth-first, testing a group before its members; the first match wins if handles repeat.
Layer* LayerGroup::FindByHandle(int64_t wanted) const {
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        if (child->handle == wanted) {
            return child;
        }
        if (LayerGroup* group = AsGroup(child)) {
            if (Layer* found = group->FindByHandle(wanted)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Appends without clearing the vector. A group's id precedes those of its members, the reverse of
// the position order.
void LayerGroup::CollectResourceIds(std::vector<int32_t>& ids) const {
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        ids.push_back(child->id());
        if (child->IsGroup()) {
            static_cast<LayerGroup*>(child)->CollectResourceIds(ids);
        }
    }
}

// A pass-through group drops the caches of all its children and its own. In any other mode only
// direct pass-through sub-groups are followed: for a normal N{A, P{p1}}, P and p1 are dropped
// while A and N keep theirs.
void LayerGroup::MarkPassThroughMembersStale() {
    if (blendMode == LayerBlend::kPassThrough) {
        for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
            if (LayerGroup* group = AsGroup(child)) {
                group->MarkPassThroughMembersStale();
            }
            child->DropCachedImages(true);
        }
        DropCachedImages(true);
        return;
    }
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        LayerGroup* group = AsGroup(child);
        if (group != nullptr && group->blendMode == LayerBlend::kPassThrough) {
            group->MarkPassThroughMembersStale();
            group->DropCachedImages(true);
        }
    }
}

void LayerGroup::GetPositionF(float& x, float& y) {
    x = 0;
    y = 0;
}

int32_t LayerGroup::GetPosition(int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
    return 0;
}

void LayerGroup::SetOpacity(float value) {
    Layer::SetOpacity(value);
    MarkPassThroughMembersStale();
}

void LayerGroup::SetVisible(bool value, int32_t kind) {
    Layer::SetVisible(value, kind);
    MarkPassThroughMembersStale();
}

// Without force, refuses any change while the parent is locked. Children are forced, since this
// group's own lock would make them refuse, and their individual lock states are overwritten.
bool LayerGroup::SetLocked(bool value, bool force) {
    if (!force && parent != nullptr && parent->locked) {
        return false;
    }
    Layer::SetLocked(value, true);
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        child->SetLocked(value, true);
    }
    return true;
}

void LayerGroup::SetBlendMode(int32_t mode) {
    if (mode == LayerBlend::kPassThrough || blendMode == LayerBlend::kPassThrough) {
        needsFullComposite = true;
        MarkChanged();
    }
    // The walk depends on the current mode, so it runs under the old one and again under the new
    // one, covering both leaving and entering pass-through.
    MarkPassThroughMembersStale();
    Layer::SetBlendMode(mode);
    MarkPassThroughMembersStale();
}

void LayerGroup::SetColorLabel(int32_t label) {
    Layer::SetColorLabel(label);
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        // Hands on the label the base class stored, not the argument.
        child->SetColorLabel(colorLabel);
    }
}

void LayerGroup::SetPivot(const LayerPivot& pivot) {
    Layer::SetPivot(pivot);
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        child->SetPivot(pivot);
    }
}

om::RefPtr<Layer> LayerGroup::Clone() const {
    return om::RefPtr<Layer>(new LayerGroup(*this));
}

om::RefPtr<Layer> LayerGroup::Duplicate() {
    om::RefPtr<LayerGroup> copy(new LayerGroup(name));
    const int64_t ownHandle = copy->handle;
    copy->CopyFrom(*this);
    // Puts back the handle saved before CopyFrom, so the duplicate keeps its own identity, where
    // Clone keeps the source's handles.
    copy->handle = ownHandle;
    copy->uuid.generate();
    copy->compositeFilter = compositeFilter;
    copy->dirtyPages = dirtyPages;
    copy->collapsed = collapsed;
    copy->needsFullComposite = needsFullComposite;
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        om::RefPtr<Layer> duplicate = child->Duplicate();
        copy->InsertChild(duplicate.get(), -2, copy->lastChild.get(), false);
    }
    return om::RefPtr<Layer>(copy.get());
}
