// Layer look-ups and read-only layer properties: each finds the stack and the layer and reads it, or gives
// the neutral value when either is missing.
#include <algorithm>
#include <deque>
#include <set>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// The layer stack's own spelling of "the whole stack" is group handle 0.
int64_t stackGroup(int64_t groupHandle) {
    // Only -1 is translated; other handles, 0 included, pass through unchanged. GetLayerIndex
    // needs this because its callers write -1 when they name no particular group.
    return groupHandle == -1 ? 0 : groupHandle;
}

// Searches a group's members depth first, nested groups by recursion, and stops at the first
// match. The group passed in is not tested itself, and a layer that is no group gives false. The
// const_cast only serves AsGroup's parameter; the result is read, not written.
bool anyInGroup(const Layer* group, bool (*test)(const Layer&)) {
    const LayerGroup* g = LayerGroup::AsGroup(const_cast<Layer*>(group));
    if (g == nullptr) {
        return false;
    }
    for (const Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
        // A nested group is tested before its contents, so its own hidden or locked state is a
        // match even when its members would pass.
        if (test(*child) || anyInGroup(child, test)) {
            return true;
        }
    }
    return false;
}

// Counts the levels of groups below the given one. A group holding only plain layers gives 0; one
// that holds a group which holds another group gives 1 + (1 + 0) = 2. A layer that is no group
// gives 0 too, so 0 does not prove that a group was found.
int32_t deepestNesting(const Layer* layer) {
    const LayerGroup* g = LayerGroup::AsGroup(const_cast<Layer*>(layer));
    if (g == nullptr) {
        return 0;
    }
    int32_t deepest = 0;
    for (const Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
        if (child->IsGroup()) {
            deepest = std::max(deepest, 1 + deepestNesting(child));
        }
    }
    return deepest;
}

}  // namespace

// The way in for the index-based getters. The header defaults includeGroups to true, so getters
// that leave it out count group layers too; pass them an index that was counted the same way.
Layer* PaintManager::LayerAtIndex(int32_t layerIndex, int32_t stackIndex, bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->LayerAt(layerIndex, includeGroups) : nullptr;
}

// Handle -1 means no layer and is answered without asking the stack, whereas -2 is handed on to
// it.
Layer* PaintManager::LayerByHandle(int64_t handle, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && handle != -1 ? stack->FindLayerByHandle(handle) : nullptr;
}

// ---- look-ups -------------------------------------------------------------------------------------------

int32_t PaintManager::FindLayer(int64_t handle, int32_t& layerIndex, int32_t& stackIndex) const {
    // Set before anything else, so that the early returns and a scan without a hit leave -1 here.
    layerIndex = -1;
    // -2 is resolved in the current stack alone, with no scan over the slots. stackIndex then
    // carries the current slot number even if no layer is found.
    if (handle == -2) {
        stackIndex = currentStackIndex;
        if (currentStackIndex == -1 || !currentStack) {
            return -1;
        }
        layerIndex = currentStack->IndexOfHandle(-2, true);
        return layerIndex;
    }
    stackIndex = -1;
    if (handle == -1) {
        return -1;
    }
    // The first stack in slot order that knows the handle wins. stackIndex follows the scan and
    // keeps the last slot visited after a miss (511 in a table of 512), so callers must judge by
    // the return value or layerIndex.
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        stackIndex = slot;
        if (!stackSlots[slot]) {
            continue;
        }
        const int32_t index = stackSlots[slot]->IndexOfHandle(handle, true);
        // Layer indices start at 1, so 0 or less means this stack does not hold the handle and the
        // scan goes on.
        if (index > 0) {
            layerIndex = index;
            return index;
        }
    }
    return -1;
}

LayerStack* PaintManager::FindLayerStackOfLayer(int64_t handle) const {
    if (handle == -2) {
        return currentStack.get();
    }
    int32_t layerIndex = -1, stackIndex = -1;
    // The test on the result is essential: stackIndex alone can name a slot after a miss.
    return FindLayer(handle, layerIndex, stackIndex) > 0 ? GetLayerStack(stackIndex) : nullptr;
}

int32_t PaintManager::GetCurrentLayerIndex(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GetCurrentLayerIndex() : -1;
}

int64_t PaintManager::GetLayerHandle(int32_t layerIndex, int32_t stackIndex, bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->LayerHandleAt(layerIndex, includeGroups) : -1;
}

int32_t PaintManager::GetLayerIndex(int64_t handle, int32_t stackIndex, int64_t groupHandle,
                                    bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->IndexOfHandle(handle, includeGroups, stackGroup(groupHandle)) : -1;
}

int32_t PaintManager::GetLayerCount(int32_t stackIndex, bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // A missing stack counts as 0 layers; a caller that must tell it from an empty one has to ask
    // GetLayerStack.
    return stack != nullptr ? stack->LayerCount(includeGroups) : 0;
}

int32_t PaintManager::GetLayerDepth(int32_t layerIndex, int32_t stackIndex, bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->LayerNestingDepth(layerIndex, includeGroups) : 0;
}

int64_t PaintManager::GetLayerParentGroup(int64_t handle, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->ParentGroupHandle(handle) : -1;
}

int32_t PaintManager::GetGroupChildCount(int64_t groupHandle, int32_t stackIndex, bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GroupChildCount(groupHandle, includeGroups) : 0;
}

int64_t PaintManager::GetGroupChildHandle(int32_t n, int64_t groupHandle, int32_t stackIndex,
                                          bool includeGroups) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GroupChildHandle(n, groupHandle, includeGroups) : -1;
}

int64_t PaintManager::GetSelectionLayerHandle(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // The selection layer hangs off its own member of the stack and may be absent, hence the
    // second test; both cases give -1.
    return stack != nullptr && stack->selectionLayer ? stack->selectionLayer->handle : -1;
}

// Replaces each listed group by the plain layers inside it, at any depth, and leaves out the group
// layers themselves. The list is worked from its last entry to its first: {2, 7}, with 7 a plain
// layer and 2 a group whose members have the indices 4 and 5 in chain order, gives {7, 4, 5} and
// returns 3.
int32_t PaintManager::ExpandGroupsInLayerList(const std::vector<int32_t>& indices, std::vector<int32_t>& out,
                                              int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // This return comes before out is cleared, so the caller's old entries stay in it although the
    // count is 0.
    if (stack == nullptr || indices.empty()) {
        return 0;
    }
    out.clear();
    // Keeps an index from entering out twice, for instance when a layer is listed both directly
    // and through its group. The set only answers whether an index was seen; out keeps the order
    // of discovery.
    std::set<int32_t> taken;
    const auto take = [&](int32_t index) {
        if (taken.insert(index).second) {
            out.push_back(index);
        }
    };
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        Layer* layer = stack->LayerAt(*it, true);
        // Group indices are not entered in taken, so a group listed twice is walked twice; take
        // then drops the repeated members.
        if (layer == nullptr || taken.count(*it) != 0) {
            continue;
        }
        if (!layer->IsGroup()) {
            take(*it);
            continue;
        }
        // A work list instead of recursion: inner groups are appended while the loop runs, so the
        // plain members of an outer group come out before those of the groups inside it. The loop
        // counts with w because push_back invalidates the deque's iterators.
        std::deque<LayerGroup*> work{LayerGroup::AsGroup(layer)};
        for (size_t w = 0; w < work.size(); ++w) {
            for (Layer* member = work[w]->firstChild.get(); member != nullptr; member = member->next.get()) {
                if (LayerGroup* inner = LayerGroup::AsGroup(member)) {
                    work.push_back(inner);
                } else {
                    // Counted through groups, like the indices passed in, so that input and output
                    // share one numbering.
                    take(stack->IndexOfLayer(member, true));
                }
            }
        }
    }
    return int32_t(out.size());
}

// Appends to out and returns only the number added, so earlier entries survive. Indices that match
// no layer are dropped, but repeated ones are kept, unlike in ExpandGroupsInLayerList.
int32_t PaintManager::CollectLayerIndices(const std::vector<int32_t>& indices, std::vector<int32_t>& out,
                                          int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return 0;
    }
    std::vector<int32_t> sorted(indices);
    std::sort(sorted.begin(), sorted.end());
    const size_t before = out.size();
    for (int32_t index : sorted) {
        if (Layer* layer = stack->LayerAt(index, true)) {
            // The index is asked back from the layer found, which turns -2 into the current
            // layer's real index. As -2 sorts first, {4, -2} with layer 6 current adds 6 and then
            // 4, so the result need not ascend.
            out.push_back(stack->IndexOfLayer(layer, true));
        }
    }
    return int32_t(out.size() - before);
}

int64_t PaintManager::SelectLayerAbove() {
    if (!currentStack) {
        return -1;
    }
    // The overlays show a filtered copy of the current layer, so they come down before another
    // layer becomes current.
    const OverlayState overlays = SuspendOverlays();
    const int32_t index = currentStack->GetCurrentLayerIndex();
    currentStack->SetCurrentLayer(index + 1, true, false, true);
    RestoreOverlays(overlays);
    // Read after the step, so the answer is whichever layer is current now, even if the step did
    // not move it.
    return currentStack->currentLayer ? currentStack->currentLayer->handle : -1;
}

// includeGroups only affects how groupIndex is looked up; the depth count visits nested groups
// either way.
int32_t PaintManager::GetGroupNestingDepth(int32_t groupIndex, int32_t stackIndex, bool includeGroups) const {
    return deepestNesting(LayerAtIndex(groupIndex, stackIndex, includeGroups));
}

int32_t PaintManager::FindTemporaryLayer(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->FindTemporaryLayerIndex() : -1;
}

// ---- property getters -----------------------------------------------------------------------------------

omString::IString PaintManager::GetLayerName(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr ? layer->name : omString::IString();
}

const char* PaintManager::GetLayerTag(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr ? layer->objectString : nullptr;
}

float PaintManager::GetLayerOpacity(int32_t layerIndex, int32_t stackIndex) const {
    // Checked separately so that a missing stack (-1) differs from a missing layer (0). A fully
    // transparent layer also reads 0, so 0 does not show that the layer is missing.
    if (GetLayerStack(stackIndex) == nullptr) {
        return -1.0f;
    }
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr ? layer->opacity : 0.0f;
}

int32_t PaintManager::GetLayerBlendMode(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr ? layer->blendMode : 0;
}

uint32_t PaintManager::GetLayerFlags(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr ? layer->flags : 0u;
}

int32_t PaintManager::GetLayerColorLabel(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr ? layer->colorLabel : 0;
}

int32_t PaintManager::GetLayerPreserveTransparency(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr ? layer->preserveTransparency : 0;
}

// Without a layer, x and y keep the values the caller put in, so they must be initialised
// beforehand. The float and by-handle forms and GetSelectionLayerPosition behave the same way.
void PaintManager::GetLayerPosition(int32_t& x, int32_t& y, int32_t layerIndex, int32_t stackIndex) const {
    if (Layer* layer = LayerAtIndex(layerIndex, stackIndex)) {
        layer->GetPosition(x, y);
    }
}

void PaintManager::GetLayerPositionF(float& x, float& y, int32_t layerIndex, int32_t stackIndex) const {
    if (Layer* layer = LayerAtIndex(layerIndex, stackIndex)) {
        layer->GetPositionF(x, y);
    }
}

void PaintManager::GetLayerPositionByHandle(int32_t& x, int32_t& y, int64_t handle, int32_t stackIndex) const {
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->GetPosition(x, y);
    }
}

ilTile PaintManager::GetLayerBounds(int32_t layerIndex, int32_t stackIndex, bool shrinkFirst, bool addPosition,
                                    bool contentKind) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // The stack takes contentKind first, whereas this method takes it last. All three are bools,
    // so a mix-up would compile without complaint.
    return stack != nullptr ? stack->GetLayerBounds(layerIndex, contentKind, shrinkFirst, addPosition)
                            : ilTile{0, 0, 0, 0, 0, 0};
}

ilTile PaintManager::GetLayerListBounds(const std::vector<int32_t>& indices, int32_t stackIndex, bool shrinkFirst,
                                        bool addPosition, bool contentKind) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GetLayersBounds(indices, contentKind, shrinkFirst, addPosition)
                            : ilTile{0, 0, 0, 0, 0, 0};
}

// When the answer is false, none of the output arguments has been written.
bool PaintManager::GetLayerSummary(int32_t layerIndex, int32_t stackIndex, bool& isGroup, bool& isText,
                                   bool& visible, bool& locked, bool& preserveTransparency,
                                   int32_t& blendMode) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    if (layer == nullptr) {
        return false;
    }
    isGroup = layer->IsGroup();
    isText = (layer->flags & LayerFlags::kText) != 0;
    visible = layer->visible;
    locked = layer->locked;
    // Only bit 0 is reported here: a stored 3 gives true, a stored 2 gives false.
    // GetLayerPreserveTransparency returns the whole value.
    preserveTransparency = (layer->preserveTransparency & 1) != 0;
    blendMode = layer->blendMode;
    return true;
}

ilImage* PaintManager::GetLayerImage(int64_t handle, int32_t& x, int32_t& y, int32_t stackIndex) const {
    // Here -1 asks for a search through the stacks instead of meaning no stack. If the handle is
    // not found, IndexOfLayerStack receives null and returns -1, which GetLayerStack answers with
    // null, so the method ends with null.
    if (stackIndex == -1) {
        stackIndex = IndexOfLayerStack(FindLayerStackOfLayer(handle));
    }
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GetLayerImage(handle, x, y) : nullptr;
}

ilImage* PaintManager::GetCurrentLayerImage(int32_t stackIndex) const {
    // -2 is the current layer of the given stack, which need not be the current stack.
    Layer* layer = LayerAtIndex(-2, stackIndex);
    return layer != nullptr ? layer->GetImage() : nullptr;
}

omUUID PaintManager::GetLayerUUID(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr ? layer->uuid : omUUID();
}

const char* PaintManager::GetLayerStackName(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->documentTag : nullptr;
}

void* PaintManager::GetLayerStackOwner(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->hostCookie : nullptr;
}

void* PaintManager::GetLayerStackView(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GetHostView() : nullptr;
}

void PaintManager::GetSelectionLayerPosition(int32_t& x, int32_t& y, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    if (stack != nullptr && stack->selectionLayer) {
        stack->selectionLayer->GetPosition(x, y);
    }
}

// ---- predicates -----------------------------------------------------------------------------------------

bool PaintManager::IsLayerVisible(int32_t layerIndex, int32_t stackIndex, bool* allGroupsVisible) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    if (layer == nullptr) {
        if (allGroupsVisible != nullptr) {
            *allGroupsVisible = false;
        }
        return false;
    }
    // The return value is the layer's own flag, and this walk up the parent links reports on its
    // groups. A visible layer in a hidden group gives true with allGroupsVisible false; a
    // top-level layer has no parents and reports true.
    if (allGroupsVisible != nullptr) {
        bool all = true;
        for (const Layer* group = layer->parent; group != nullptr; group = group->parent) {
            all = all && group->visible;
        }
        *allGroupsVisible = all;
    }
    return layer->visible;
}

bool PaintManager::IsLayerLocked(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr && layer->locked;
}

bool PaintManager::IsLayerLockedByHandle(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr && layer->locked;
}

bool PaintManager::IsLayerClippingMask(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr && layer->clippingMask;
}

bool PaintManager::IsLayerClippingMaskAt(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr && layer->clippingMask;
}

bool PaintManager::IsLayerGroup(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr && layer->IsGroup();
}

// False covers a collapsed group, a plain layer and a missing one alike, so it does not by itself
// mean collapsed.
bool PaintManager::IsGroupExpanded(int64_t handle, int32_t stackIndex) const {
    const LayerGroup* group = LayerGroup::AsGroup(LayerByHandle(handle, stackIndex));
    return group != nullptr && !group->collapsed;
}

bool PaintManager::IsTextLayer(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr && (layer->flags & LayerFlags::kText) != 0;
}

bool PaintManager::IsTemporaryLayer(int32_t layerIndex, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->IsTemporaryLayer(layerIndex);
}

bool PaintManager::IsMaskLayer(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr && layer->isMask;
}

bool PaintManager::IsStencilLayer(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr && layer->isStencil;
}

bool PaintManager::IsLayerModified(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr && layer->modified;
}

bool PaintManager::IsLayerNameInUse(const omString::IString& name, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->IsNameUsedAnywhere(name);
}

bool PaintManager::IsSelectionShown(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // The shown state of a selection is its layer's maskEnabled flag, not the visible flag that
    // IsLayerVisible reads.
    return stack != nullptr && stack->selectionLayer && stack->selectionLayer->maskEnabled;
}

// Looks at members at any depth but not at the group's own flag, so a hidden group whose members
// are all visible gives false.
bool PaintManager::GroupHasHiddenLayer(int32_t groupIndex, int32_t stackIndex, bool includeGroups) const {
    return anyInGroup(LayerAtIndex(groupIndex, stackIndex, includeGroups),
                      [](const Layer& l) { return !l.visible; });
}

// As with the hidden test, a locked nested group is enough for true, while the lock of the group
// asked about is ignored.
bool PaintManager::GroupHasLockedLayer(int32_t groupIndex, int32_t stackIndex, bool includeGroups) const {
    return anyInGroup(LayerAtIndex(groupIndex, stackIndex, includeGroups), [](const Layer& l) { return l.locked; });
}

bool PaintManager::CanClipLayer(int32_t layerIndex, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->CanBeClippingMask(stack->LayerAt(layerIndex, true));
}

// A missing layer reads as not dirty. This flag is separate from the modified flag that
// IsLayerModified returns.
bool PaintManager::IsLayerAutoSaveDirty(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr && layer->autoSaveDirty;
}
