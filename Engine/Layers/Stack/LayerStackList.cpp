// The layer list: lookups by index (with and without groups), by handle and by layer, the counts, the
// per-layer queries and the current layer.
#include <algorithm>

#include "Base/Utility/ThreadedAlg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

namespace {

// The layer numbered index in a list that starts at first (the top level, or a group's members).
Layer* layerInList(Layer* first, int32_t index, bool includeGroups) {
    // n is the number the walk gives next, starting at 1, so an index below 1 ends the loop at
    // once with null. With groups counted, members come before their group: for A, G(B, C), D the
    // numbers are A 1, B 2, C 3, G 4, D 5.
    int32_t n = 1;
    for (Layer* layer = first; layer != nullptr && n <= index; layer = layer->next.get()) {
        if (includeGroups) {
            if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
                const int32_t m = group->CountChildren(true);
                // The n - 1 numbers already passed are taken off to get an index inside the group.
                // For index 3 in the example, n is 2 at G and 3 - 1 = 2 is within its 2 members,
                // so the inner walk returns C. For index 4 the 3 is too large, n moves on to 4 and
                // G itself matches below.
                if (index - (n - 1) <= m) {
                    if (Layer* found = layerInList(group->firstChild.get(), index - (n - 1), true)) {
                        return found;
                    }
                }
                n += m;
            }
        }
        if (n == index) {
            return layer;
        }
        ++n;
    }
    return nullptr;
}

// The reverse of layerInList: it returns the 1-based number of the first layer that match accepts,
// or -1. Both must count in the same order, a group's members before the group, or an index would
// not lead back to its layer.
template <class Match>
int32_t indexInList(Layer* first, bool includeGroups, const Match& match) {
    int32_t n = 1;
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (includeGroups) {
            if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
                const int32_t inner = indexInList(group->firstChild.get(), true, match);
                if (inner > 0) {
                    // The inner number starts at 1 again, so the n - 1 layers before the group are
                    // added. C is 2 inside G, and with n at 2 it becomes 2 + 2 - 1 = 3.
                    return inner + n - 1;
                }
                n += group->CountChildren(true);
            }
        }
        if (match(layer)) {
            return n;
        }
        ++n;
    }
    return -1;
}

// Searches every level below first, testing a group's own name before the names of its members,
// and stops at the first match.
bool nameUsedInList(Layer* first, const omString::IString& name) {
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (layer->name == name) {
            return true;
        }
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            if (nameUsedInList(group->firstChild.get(), name)) {
                return true;
            }
        }
    }
    return false;
}

// Counts the levels of groups nested below layer, not layer itself. A plain layer and a group
// without inner groups both give 0; a group holding a group of plain layers gives 1.
int32_t groupDepthOf(Layer* layer) {
    LayerGroup* group = LayerGroup::AsGroup(layer);
    if (group == nullptr) {
        return 0;
    }
    int32_t depth = 0;
    for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
        if (child->IsGroup()) {
            depth = std::max(depth, 1 + groupDepthOf(child));
        }
    }
    return depth;
}

// Shared by the indexes of all stacks, so no two rebuilds get the same stamp. A stamp left on a
// layer by an earlier numbering or by another stack therefore can't match the current one.
uint64_t nextIndexStamp = 0;

// Numbers layer and what it holds into the index: a group's members before the group, and the handles in
// the order a walk for one meets them (the layer, then inside it).
void numberInto(LayerStack::LayerIndex& index, Layer* layer, bool topLevel) {
    // emplace keeps the entry that is already there, so when two layers share a handle the one met
    // first stays. This has to run before the descent, or a member would win over its own group.
    index.byHandle.emplace(layer->handle, layer);
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            numberInto(index, child, false);
        }
    }
    // Pushed after the members, so the new size of the list is also the layer's 1-based number.
    index.withGroups.push_back(layer);
    layer->indexStamp = index.stamp;
    layer->indexWithGroups = int32_t(index.withGroups.size());
    // Zero marks a layer that has no top-level number; IndexOfLayer turns it into -1.
    layer->indexTopLevel = 0;
    if (topLevel) {
        index.topLevel.push_back(layer);
        index.topLevelIds.push_back(layer->id());
        layer->indexTopLevel = int32_t(index.topLevel.size());
    }
}

}  // namespace

// Gives the numbering, rebuilding it only when the count of link changes has moved since it was
// made. Callers get a reference to the one shared index, whose contents and layer pointers are
// replaced by a later rebuild, so it should not be kept across changes to the lists.
const LayerStack::LayerIndex& LayerStack::Index() const {
    LayerIndex& index = layerIndex;
    const uint64_t now = layerlinks::count();
    if (index.madeAt == now) {
        return index;
    }
    // A new stamp for each rebuild disowns the layers that have left the lists: they keep the old
    // stamp and are no longer taken as numbered.
    index.stamp = ++nextIndexStamp;
    index.withGroups.clear();
    index.topLevel.clear();
    index.topLevelIds.clear();
    index.byHandle.clear();
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        numberInto(index, layer, true);
    }
    index.madeAt = now;
    return index;
}

// Extends a current index by one layer instead of rebuilding it. before is the link count from
// before the layer was added. If the index was already out of date then, or the layer is not the
// last one at the top level, nothing is done and the next Index() rebuilds because madeAt still
// differs.
void LayerStack::IndexAddedTopLayer(Layer* layer, uint64_t before) {
    LayerIndex& index = layerIndex;
    if (index.madeAt != before || layer == nullptr || layer != lastLayer.get() || layer->parent != nullptr) {
        return;
    }
    // What was numbered keeps its numbers: the layer (and what it holds) comes last on both counts.
    numberInto(index, layer, true);
    // This declares every link change since before as covered, so adding this layer must be the
    // only change in between. The stamp stays the same, which keeps the earlier layers' numbers
    // valid.
    index.madeAt = layerlinks::count();
}

// Index -2 stands for the current layer, whatever the group. With a group handle the numbers start
// at 1 inside that group; without one they run over the whole stack, and the number after the last
// layer is the selection layer.
Layer* LayerStack::LayerAt(int32_t index, bool includeGroups, int64_t groupHandle) const {
    if (index == -2) {
        return currentLayer.get();
    }
    if (groupHandle != 0) {
        LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(groupHandle));
        return group != nullptr ? layerInList(group->firstChild.get(), index, includeGroups) : nullptr;
    }
    const std::vector<Layer*>& layers = includeGroups ? Index().withGroups : Index().topLevel;
    if (index >= 1 && size_t(index) <= layers.size()) {
        return layers[size_t(index - 1)];
    }
    // With five layers counted, 6 gives the selection layer, or null if there is none; 0, -1 and 7
    // give null.
    return index == LayerCount(includeGroups) + 1 ? selectionLayer.get() : nullptr;
}

// The -1 for no layer can be handed straight to IndexOfHandle, which answers it with -1.
int64_t LayerStack::LayerHandleAt(int32_t index, bool includeGroups, int64_t groupHandle) const {
    const Layer* layer = LayerAt(index, includeGroups, groupHandle);
    return layer != nullptr ? layer->handle : -1;
}

// Handle -2 stands for the current layer, so a group handle of -2 in the other lookups means the
// current layer as the group. The selection layer is tested apart because the index is built only
// from the list at firstLayer.
Layer* LayerStack::FindLayerByHandle(int64_t handle) const {
    if (handle == -2) {
        return currentLayer.get();
    }
    if (selectionLayer && selectionLayer->handle == handle) {
        return selectionLayer.get();
    }
    const LayerIndex& index = Index();
    const auto found = index.byHandle.find(handle);
    return found != index.byHandle.end() ? found->second : nullptr;
}

// Reads the number stored on the layer instead of searching, so layer must point to a live object.
// The selection layer gets the number after the last one even when a group is named, which mirrors
// LayerAt.
int32_t LayerStack::IndexOfLayer(const Layer* layer, bool includeGroups, int64_t groupHandle) const {
    if (layer == nullptr) {
        return -1;
    }
    if (layer == selectionLayer.get()) {
        return LayerCount(includeGroups) + 1;
    }
    if (groupHandle != 0) {
        LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(groupHandle));
        if (group == nullptr) {
            return -1;
        }
        return indexInList(group->firstChild.get(), includeGroups, [&](const Layer* l) { return l == layer; });
    }
    const LayerIndex& index = Index();  // first: a numbering made now stamps the layer
    if (layer->indexStamp != index.stamp) {
        return -1;  // not in this stack's lists
    }
    const int32_t number = includeGroups ? layer->indexWithGroups : layer->indexTopLevel;
    return number > 0 ? number : -1;
}

// Unlike FindLayerByHandle, this tries the listed layers before the selection layer. A handle that
// is not found in the named group, or a group handle that names no group, still reaches the
// selection layer test at the end.
int32_t LayerStack::IndexOfHandle(int64_t handle, bool includeGroups, int64_t groupHandle) const {
    if (handle == -1) {
        return -1;
    }
    if (handle == -2) {
        if (!currentLayer) {
            return -1;
        }
        handle = currentLayer->handle;
    }
    const auto matches = [&](const Layer* l) { return l->handle == handle; };
    if (groupHandle != 0) {
        if (LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(groupHandle))) {
            const int32_t found = indexInList(group->firstChild.get(), includeGroups, matches);
            if (found > 0) {
                return found;
            }
        }
    } else if (includeGroups) {
        // The first layer of the handle in the numbering's order is the first a walk through groups meets.
        const LayerIndex& index = Index();
        if (const auto found = index.byHandle.find(handle); found != index.byHandle.end()) {
            // The stored number needs no stamp check here, since Index() has just made sure that
            // the layers in byHandle carry current numbers.
            return found->second->indexWithGroups;
        }
    } else {
        // This walks the top level itself because byHandle holds one layer per handle, and that
        // one may be a member of a group.
        const int32_t found = indexInList(firstLayer.get(), false, matches);
        if (found > 0) {
            return found;
        }
    }
    if (selectionLayer && selectionLayer->handle == handle) {
        return LayerCount(includeGroups) + 1;
    }
    return -1;
}

// Differs from IndexOfHandle in its fallbacks: a group handle that finds no layer searches the
// top-level list, one that finds a plain layer gives -1, and the selection layer is never
// reported.
int32_t LayerStack::IndexOfHandleInGroup(int64_t handle, int64_t groupHandle, bool includeGroups) const {
    Layer* first = firstLayer.get();
    if (groupHandle != 0) {
        if (Layer* named = FindLayerByHandle(groupHandle)) {
            LayerGroup* group = LayerGroup::AsGroup(named);
            if (group == nullptr) {
                return -1;
            }
            first = group->firstChild.get();
        }
    }
    if (handle == -2 && currentLayer) {
        handle = currentLayer->handle;
    }
    return indexInList(first, includeGroups, [&](const Layer* l) { return l->handle == handle; });
}

int32_t LayerStack::LayerCount(bool includeGroups) const {
    if (!includeGroups) {
        return topLayerCount;
    }
    // The members of the top-level groups beside the top-level count, which the lists keep themselves.
    const LayerIndex& index = Index();
    // In the example A, G(B, C), D this is 3 + (5 - 3) = 5. The selection layer is not counted,
    // which is why it can be addressed as the count plus one.
    return topLayerCount + int32_t(index.withGroups.size() - index.topLevel.size());
}

// Counts the groups around the layer by following parent upwards. A top-level layer and an index
// without a layer both give 0.
int32_t LayerStack::LayerNestingDepth(int32_t index, bool includeGroups) const {
    int32_t depth = 0;
    if (const Layer* layer = LayerAt(index, includeGroups)) {
        for (const Layer* group = layer->parent; group != nullptr; group = group->parent) {
            ++depth;
        }
    }
    return depth;
}

// The number counts groups. It is the layer count plus one while the selection layer is current,
// and -1 without a current layer.
int32_t LayerStack::GetCurrentLayerIndex() const {
    return IndexOfLayer(currentLayer.get(), true, 0);
}

// A top-level layer and an unknown handle both give -1.
int64_t LayerStack::ParentGroupHandle(int64_t handle) const {
    const Layer* layer = FindLayerByHandle(handle);
    return layer != nullptr && layer->parent != nullptr ? layer->parent->handle : -1;
}

int64_t LayerStack::GroupChildHandle(int32_t n, int64_t groupHandle, bool includeGroups) const {
    LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(groupHandle));
    const Layer* child = group != nullptr ? group->ChildAt(n, includeGroups) : nullptr;
    return child != nullptr ? child->handle : -1;
}

// Zero can mean an empty group as well as a handle that names no group.
int32_t LayerStack::GroupChildCount(int64_t groupHandle, bool includeGroups) const {
    LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(groupHandle));
    return group != nullptr ? group->CountChildren(includeGroups) : 0;
}

// Looks down into the layer, where LayerNestingDepth looks up from it.
int32_t LayerStack::GroupDepth(int32_t index, bool includeGroups) const {
    return groupDepthOf(LayerAt(index, includeGroups));
}

// Only the top level is searched: a visible group can be the result, but its members are not
// looked at.
Layer* LayerStack::FirstPlainVisibleLayer() const {
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (layer->visible && !layer->isMask && !layer->isStencil) {
            return layer;
        }
    }
    return nullptr;
}

int32_t LayerStack::CountStaleThumbnails() const {
    // The rectangle is the one last stored by GetCanvasRect, which this const method can't
    // refresh, so thumbnails are judged against that size.
    const ilTile region = canvasRect;
    int32_t n = 0;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if ((layer->flags & 0x20) != 0 && !layer->IsThumbnailCurrent(&region, canvasOriginX, canvasOriginY)) {
            ++n;
        }
    }
    return n;
}

// Members of groups are left out, so a name can be unused here while IsNameUsedAnywhere finds it.
bool LayerStack::IsNameUnusedAtTopLevel(const omString::IString& name) const {
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (layer->name == name) {
            return false;
        }
    }
    return true;
}

bool LayerStack::IsNameUsedAnywhere(const omString::IString& name) const {
    return nameUsedInList(firstLayer.get(), name);
}

// Turns a selection of with-groups indices into distinct layers, leaving out any layer whose
// enclosing group is selected too. Results are appended: layers already in out are kept, are not
// added twice and also cover their members. Indices without a layer are dropped.
void LayerStack::ResolveTopLevelLayers(const std::vector<int32_t>& indices, std::vector<Layer*>& out) const {
    std::vector<int32_t> order(indices.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Positions are sorted, with the indices as keys, so the caller's list stays unchanged.
        order[i] = int32_t(i);
    }
    omUtil::smpSort(order.data(), order.data() + order.size(), indices.data());
    std::vector<Layer*> resolved;
    for (int32_t i : order) {
        Layer* layer = LayerAt(indices[size_t(i)], true, 0);
        if (layer != nullptr && std::find(resolved.begin(), resolved.end(), layer) == resolved.end()) {
            resolved.push_back(layer);
        }
    }
    const auto among = [](const std::vector<Layer*>& list, const Layer* layer) {
        return std::find(list.begin(), list.end(), layer) != list.end();
    };
    // A second pass is needed because a group is numbered after its members. With indices 2, 4 and
    // 5 in A, G(B, C), D, B is resolved before G; only with the full list at hand is B seen to be
    // covered, leaving G and D.
    for (Layer* layer : resolved) {
        bool covered = false;
        for (const Layer* group = layer->parent; group != nullptr && !covered; group = group->parent) {
            covered = among(resolved, group) || among(out, group);
        }
        if (!covered && !among(out, layer)) {
            out.push_back(layer);
        }
    }
}

void LayerStack::ResolveTopLevelIndices(const std::vector<int32_t>& indices, std::vector<int32_t>& out) const {
    std::vector<Layer*> layers;
    ResolveTopLevelLayers(indices, layers);
    for (const Layer* layer : layers) {
        out.push_back(IndexOfHandle(layer->handle, true, 0));
    }
}

// includeGroups only decides whether groups themselves are added; the numbers always count groups.
// For G(B, C) after A the result is 2, 3, 4 with groups and 2, 3 without. An empty group adds
// nothing when groups are left out.
void LayerStack::CollectIndices(Layer* layer, std::vector<int32_t>& out, bool includeGroups) const {
    if (layer == nullptr) {
        return;
    }
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            CollectIndices(child, out, includeGroups);
        }
        if (includeGroups) {
            out.push_back(IndexOfLayer(layer, true, 0));
        }
        return;
    }
    out.push_back(IndexOfLayer(layer, true, 0));
}

// The same walk as CollectIndices, but the pointers it gathers stay meaningful when a change to
// the lists renumbers the layers, as long as the layers live.
void LayerStack::CollectLeaves(Layer* layer, std::vector<Layer*>& out, bool includeGroups) const {
    if (layer == nullptr) {
        return;
    }
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            CollectLeaves(child, out, includeGroups);
        }
        if (includeGroups) {
            out.push_back(layer);
        }
        return;
    }
    out.push_back(layer);
}

void LayerStack::ReleaseAllCachedPages() {
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        layer->ReleaseCachedPages();
    }
}

void LayerStack::ReleaseCompositeCaches() {
    belowComposite.reset();
    aboveComposite.reset();
    proxyViewCache.reset();
    belowCompositeCache.Clear();
    groupCompositeCache.Clear();
    clipCompositeCache.Clear();
}

// The thumbnails returned are ignored; the calls are made for their effect on each top-level
// layer, with the same kind of region and origin that CountStaleThumbnails tests against.
void LayerStack::RefreshLayerThumbnails() {
    const ilTile region = GetCanvasRect();
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        layer->GetThumbnail(&region, canvasOriginX, canvasOriginY, 1.0f);
    }
}

// More than a getter: it recomputes the stored canvasRect from the display size and the origin,
// and may update the paint limits. The reference is to that member, so a caller that needs the
// value to last must copy it.
const ilTile& LayerStack::GetCanvasRect() {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (displayImage) {
        displayImage->validate();
        box = ilTile{0, 0, 0, displayImage->size.x, displayImage->size.y, 1};
    }
    // With the origin at 100, 50 and a display of 800 by 600, the canvas starts at -100, -50 and
    // keeps its size. Without a display image the box has no extent.
    box.x -= canvasOriginX;
    box.y -= canvasOriginY;
    canvasRect = box;
    // Done after canvasRect is stored, so the limits are worked out with the new rectangle in
    // place.
    if (currentLayer && currentOps) {
        UpdatePaintLimits();
    }
    return canvasRect;
}

// Maps the canvas corners into the view, takes the box around them and cuts it to the display. All
// four corners are followed because any of them may end up as an extreme.
ilTile LayerStack::GetCanvasCorners() {
    const ilTile r = GetCanvasRect();
    float xs[4] = {float(r.x), float(r.x + r.nx), float(r.x + r.nx), float(r.x)};
    float ys[4] = {float(r.y), float(r.y), float(r.y + r.ny), float(r.y + r.ny)};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        CanvasToView(xs[i], ys[i]);
        // The first corner seeds the extremes; starting from the zeros would pull the view's
        // origin into the box.
        x0 = i == 0 ? xs[i] : std::min(x0, xs[i]);
        y0 = i == 0 ? ys[i] : std::min(y0, ys[i]);
        x1 = i == 0 ? xs[i] : std::max(x1, xs[i]);
        y1 = i == 0 ? ys[i] : std::max(y1, ys[i]);
    }
    int32_t width = 0, height = 0;
    if (displayImage) {
        width = displayImage->size.x;
        height = displayImage->size.y;
    }
    // Held just outside the display first: the result is cut to it, and far zooms would overflow the extents.
    const auto whole = [](float v, int32_t limit) {
        const float w = v + 0.5f;
        // Only NaN differs from itself. It is caught here because converting it to an integer is
        // undefined.
        if (!(w == w)) {
            return 0;
        }
        // For a limit of 800, 2.6 gives 3, 5000 gives 801 and -40 gives -1. The extents below are
        // then at most 802, and the intersection brings them back to 0 to 800.
        return w >= float(limit) + 1.0f ? limit + 1 : w <= -1.0f ? -1 : int32_t(w);
    };
    ilTile corners{whole(x0, width), whole(y0, height), 0, 0, 0, 1};
    corners.nx = whole(x1, width) - corners.x;
    corners.ny = whole(y1, height) - corners.y;
    return ilTile::intersection(corners, ilTile{0, 0, 0, width, height, 1});
}

omString::IString LayerStack::GetLayerName(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->name : omString::IString();
}

// The result for a missing layer, 0, is the same as for a fully transparent one.
float LayerStack::GetLayerOpacity(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->opacity : 0.0f;
}

int32_t LayerStack::GetLayerPreserveTransparency(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->preserveTransparency : 0;
}

// x and y are left untouched when there is no such layer, so the caller has to set them
// beforehand.
void LayerStack::GetLayerPosition(int32_t index, int32_t& x, int32_t& y) const {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->GetPosition(x, y);
    }
}

void LayerStack::GetLayerPositionF(int32_t index, float& x, float& y) const {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->GetPositionF(x, y);
    }
}

// The layer keeps ownership of the text object; the pointer is only borrowed.
LayerTextObj* LayerStack::GetLayerTextObject(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->textObject.get() : nullptr;
}

bool LayerStack::GetLayerInfo(int32_t index, bool includeGroups, LayerInfo& info) const {
    const Layer* layer = FindLayerByHandle(LayerHandleAt(index, includeGroups, 0));
    if (layer == nullptr) {
        return false;
    }
    info.isGroup = layer->IsGroup();
    info.isText = (layer->flags & LayerFlags::kText) != 0;
    info.visible = layer->visible;
    info.locked = layer->locked;
    // Only the lowest bit is reported here, while GetLayerPreserveTransparency returns the whole
    // value.
    info.preserveTransparency = (layer->preserveTransparency & 1) != 0;
    info.blendMode = layer->blendMode;
    return true;
}

ilTile LayerStack::GetLayerBounds(int32_t index, bool flag, bool shrinkFirst, bool addPosition) const {
    Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    // This changes the layer itself before it is measured, although the method is const.
    if (shrinkFirst) {
        layer->ShrinkWrap(false, false);
    }
    ilTile box;
    layer->GetBounds(box, flag, false);
    if (addPosition) {
        box.x += layer->GetPositionX();
        box.y += layer->GetPositionY();
    }
    return box;
}

ilTile LayerStack::GetLayersBounds(const std::vector<int32_t>& indices, bool flag, bool shrinkFirst,
                                   bool addPosition) const {
    ilTile all{0, 0, 0, 0, 0, 1};
    bool started = false;
    for (int32_t index : indices) {
        // Skipped here so that the empty box GetLayerBounds returns for a missing layer can't
        // enter the union.
        if (LayerAt(index, true, 0) == nullptr) {
            continue;
        }
        const ilTile box = GetLayerBounds(index, flag, shrinkFirst, addPosition);
        if (!started) {
            // The union starts from the first box that has a width, not from the zero box, which
            // lies at the origin and is no layer's extent.
            if (box.nx > 0) {
                all = box;
                started = true;
            }
            continue;
        }
        all = ilTile::unionBox(all, box);
    }
    return all;
}

ilTile LayerStack::GetDisplayBoxInLayer(int64_t handle) const {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || !displayImage) {
        return ilTile{0, 0, 0, 0, 0, 0};
    }
    displayImage->validate();
    // The canvas starts at minus the origin, and the layer's position is taken off to reach its
    // own coordinates. An origin of 100, 50 and a layer at 30, 20 give -130, -70.
    return ilTile{-canvasOriginX - layer->GetPositionX(), -canvasOriginY - layer->GetPositionY(), 0,
                  displayImage->size.x, displayImage->size.y, 1};
}

ilImage* LayerStack::GetLayerImage(int64_t handle, int32_t& x, int32_t& y) const {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr) {
        return nullptr;
    }
    // While a layer is being transformed, its saved colour image, if it has one, is used in place
    // of the current image. The layer keeps ownership of whichever is returned, and x and y are
    // set only on success.
    ilImage* image = layer->inTransform && layer->savedColorImage ? layer->savedColorImage.get() : layer->GetImage();
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    if (smart == nullptr) {
        return nullptr;
    }
    smart->shrinkWrap(false);
    layer->GetPosition(x, y);
    return smart;
}

void LayerStack::SetCurrentLayer(int32_t index, bool redraw, bool force, bool includeGroups) {
    // Clamping comes first, so -2 does not mean the current layer here but becomes 1. Too large an
    // index lands on the selection layer's number; if there is none, the lookup gives null and the
    // current layer stays.
    index = std::clamp(index, 1, LayerCount(includeGroups) + 1);
    Layer* layer = LayerAt(index, includeGroups, 0);
    if (layer != nullptr && (force || layer != currentLayer.get())) {
        if (IsInProxyMode()) {
            ExitProxyMode();
        }
        // Must come before the assignment, while currentLayer still names the layer being left.
        DropStrokeBuffers(currentLayer.get());
        currentLayer = layer;
        NotifyLayersChanged(false);
        if (force || redraw) {
            BindPaintOps();
            RebuildAboveComposite();
            RebuildBelowComposite();
        } else {
            RefreshPaintMask();
        }
        // Called for its effects: canvasRect and the paint limits are brought up to date for the
        // new current layer.
        GetCanvasRect();
        currentLayer->DropCachedImages(true);
        stackhooks::layersChanged(false);
        stackhooks::layersChangedAfter();
    }
    // Runs even when the layer did not change, so a call with redraw set still refreshes the
    // display.
    if (redraw) {
        if (selectionActive) {
            InvalidateRect(canvasRect);
            RefreshScreen();
        }
        stackhooks::canvasLayersChanged();
        ResetActiveRegion();
    }
    currentIndexCache = -1;
}
