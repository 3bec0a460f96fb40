// Structural layer edits with undo: the layer-stack edit bracket, merges (with the stroke record of the
// receiving layer combined with the stack snapshot), grouping, ungrouping, moving layers, and finding,
// moving and deleting shapes.
#include <algorithm>
#include <climits>

#include "Base/PlatformHooks.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Layers/LayerIterator.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

// Takes over the caller's reference. An empty record, or a missing undo list, is dropped without a
// sign, so callers may pass on whatever they hold.
void structuralEditsAddToUndo(om::RefPtr<PntUndoOper> record) {
    if (PntUndoList* list = GetPntUndoDatabase(); list != nullptr && record) {
        list->Add(std::move(record));
    }
}

// A null result is the test used below for a layer that cannot hold shapes. Check it before
// touching any shape member.
ShapeLayer* structuralShapeLayerOf(Layer* layer) {
    return dynamic_cast<ShapeLayer*>(Layer::AsShapeLayer(layer));
}

// A refused move, merge or grouping tells the user why through the host's message hook; a test for
// whether the edit could run tells nobody.
void tellRefusal(const LayerStack& stack, int32_t stackIndex) {
    // The text is read from the stack that refused, so pass the very object the test or edit ran
    // on. After a snapshot the slot holds a copy, and a pointer fetched earlier names a different
    // object. Either the text or the hook may be missing, and then nothing is said.
    if (stack.refusal != nullptr && platformHooks.message != nullptr) {
        platformHooks.message(stack.refusal, stackIndex, 0, 0);
    }
}

}  // namespace

// ---- the bracket ------------------------------------------------------------------------------------------

void PaintManager::BeginLayerStackEdit(int32_t stackIndex) {
    // The suspended overlay state is kept in members until EndLayerStackEdit puts it back. There
    // is one pair of flags, so brackets must not nest: a second begin would overwrite what the
    // first one saved.
    blurOverlaySaved = false;
    sharpenOverlaySaved = false;
    const OverlayState state = SuspendOverlays();
    blurOverlaySaved = state.blur;
    sharpenOverlaySaved = state.sharpen;
    // The snapshot goes straight onto the undo list and leaves a copy in the slot. Stack and layer
    // pointers taken before this call must be looked up again before editing.
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(stackIndex, true);
    }
}

// Pairs with BeginLayerStackEdit and belongs on each path after it, also when the edit itself
// failed, or the overlays stay suspended.
void PaintManager::EndLayerStackEdit(bool restartTimer) {
    RestoreOverlays(OverlayState{blurOverlaySaved, sharpenOverlaySaved});
    if (restartTimer) {
        RestartCacheTimer();
    }
}

// ---- merges ----------------------------------------------------------------------------------------------

int64_t PaintManager::FindLayerBelow(int64_t handle, int64_t* out) const {
    // -1 stays the answer for an unknown handle, a missing stack and a layer with nothing below
    // it.
    int64_t result = -1;
    int32_t layerIndex = -1, stackIndex = -1;
    // -2 stands for the current layer of the current stack. Without one the handle turns into -1,
    // which skips the lookup below.
    if (handle == -2) {
        stackIndex = currentStackIndex;
        handle = currentStack && currentStack->currentLayer ? currentStack->currentLayer->handle : -1;
    } else if (handle != -1) {
        FindLayer(handle, layerIndex, stackIndex);
    }
    LayerStack* stack = handle != -1 ? GetLayerStack(stackIndex) : nullptr;
    Layer* layer = stack != nullptr ? stack->FindLayerByHandle(handle) : nullptr;
    if (layer != nullptr) {
        // The walk runs from the top down, so the entry after the layer is the one below it.
        std::vector<int64_t> order;
        // A mask's neighbours are the other masks of its owner, with the owner at the bottom. If
        // the owner is 10 and the walk gives 11 then 12, the list 10, 11, 12 is reversed to 12,
        // 11, 10: below 12 is 11, below 11 is the owner, and below the owner nothing.
        if (layer->isMask) {
            const int64_t owner = FindMaskOwnerLayer(handle);
            order.push_back(owner);
            MaskLayerIterator masks(owner, false);
            int32_t s = -1, i = -1;
            // The two walks end differently: the mask iterator returns -1 at its end, the layer
            // iterator 0. Swapping the tests would miss the end.
            for (int64_t h = masks.Next(s, i); h != -1; h = masks.Next(s, i)) {
                order.push_back(h);
            }
            std::reverse(order.begin(), order.end());
        } else {
            LayerIterator walk(stackIndex, true, true, true, false, false);
            int32_t s = -1, i = -1;
            for (int64_t h = walk.Next(s, i, nullptr, nullptr); h != 0; h = walk.Next(s, i, nullptr, nullptr)) {
                order.push_back(h);
            }
        }
        // The last entry has no successor, so the bottom of the walk keeps the result at -1.
        const auto at = std::find(order.begin(), order.end(), handle);
        if (at != order.end() && at + 1 != order.end()) {
            result = *(at + 1);
        }
    }
    if (out != nullptr) {
        *out = result;
    }
    return result;
}

// The receiving layer's stroke record and the stack snapshot (not added), combined: the snapshot first so
// that undo puts the old stack back before the stroke record applies.
om::RefPtr<PntUndoCombo> PaintManager::RecordMergeUndo(int32_t layerIndex, int32_t stackIndex, bool selectionShown) {
    // The stroke record is taken first, while the slot still holds the stack as it was; the
    // snapshot then puts a copy there. Callers must resolve the stack again after this method and
    // add the returned combo themselves.
    om::RefPtr<PntUndoStroke> stroke = RecordStrokeUndo(layerIndex, stackIndex, false);
    om::RefPtr<PntUndoLayerStack> snapshot = RecordLayerStackUndo(stackIndex, false);
    // Callers hide the selection before recording, so the snapshot would bring it back hidden. Its
    // mask is switched on again in the held stack alone; the live stack stays hidden for the
    // merge.
    if (snapshot && selectionShown) {
        if (LayerStack* held = snapshot->GetLayerStack(); held != nullptr && held->selectionLayer) {
            held->selectionLayer->maskEnabled = true;
        }
    }
    return om::RefPtr<PntUndoCombo>(new PntUndoCombo(om::RefPtr<PntUndoOper>(snapshot.get()),
                                                     om::RefPtr<PntUndoOper>(stroke.get()), {}, {}, {}, false, false,
                                                     "KvdCombo"));
}

// Finds the receiving layer, asks for a refusal, then hides the selection and overlays, records,
// merges, and puts both back in reverse order. Each early return comes before anything is hidden,
// so none of them has to restore state.
void PaintManager::MergeLayerDown(int64_t handle) {
    int32_t b = -1, s = -1;
    if (handle == -2) {
        s = currentStackIndex;
        b = currentStack ? currentStack->GetCurrentLayerIndex() : -1;
        handle = currentStack && currentStack->currentLayer ? currentStack->currentLayer->handle : -1;
    } else {
        FindLayer(handle, b, s);
    }
    // Proxy mode is left before the stack is resolved, so the pointer used from here on is taken
    // from the slot as it stands afterwards.
    if (currentStack && currentStack->IsInProxyMode()) {
        ExitProxyMode(kCurrent);
    }
    LayerStack* stack = ResolveLayerStack(s);
    if (stack == nullptr) {
        return;
    }
    const int64_t below = FindLayerBelow(handle, nullptr);
    const int32_t c = below != -1 ? stack->IndexOfHandle(below, true) : -1;
    // A clipping mask over a layer that is not one is merged as a set of two. MergeLayers brings
    // its own test, message and undo bracket, so this path returns before the recording below;
    // going on would record the edit twice.
    if (below != -1 && !stack->IsLayerClippingMaskByHandle(below) && stack->IsLayerClippingMaskByHandle(handle)) {
        MergeLayers({b, c}, false, -1, s, true);
        return;
    }
    // A refusal comes before the merge's undo record, which would undo nothing.
    if (stack->RefusesMergeDown(handle, below)) {
        tellRefusal(*stack, s);
        return;
    }
    // The answer is remembered because it is needed twice: for the snapshot, which must hold the
    // selection as shown, and at the end to show it again.
    const bool selectionShown = IsSelectionShown(s);
    if (selectionShown) {
        SetSelectionShown(false, s);
    }
    const OverlayState overlays = SuspendOverlays();
    // The merged layer is made current before the undo record is built, so the snapshot is taken
    // with this layer current.
    if (b != stack->GetCurrentLayerIndex()) {
        SetCurrentLayer(b, s, true, false, true);
    }
    // Stays empty with undo off, which the test after the merge relies on. The stroke part is for
    // c, the layer below, since that one receives the pixels.
    om::RefPtr<PntUndoCombo> combo;
    if (IsUndoEnabled()) {
        combo = RecordMergeUndo(c, s, selectionShown);
    }
    // The pointer from before the record is stale once a snapshot has been taken. The handles
    // still name the same layers in the copy, so the merge is given handles and not indices.
    LayerStack* edited = ResolveLayerStack(s);
    edited->MergeLayerDown(handle, below);
    tellRefusal(*edited, s);
    if (combo) {
        structuralEditsAddToUndo(om::RefPtr<PntUndoOper>(combo.get()));
    }
    RestoreOverlays(overlays);
    if (selectionShown) {
        SetSelectionShown(true, s);
    }
    RestartCacheTimer();
}

// Shared body of the merge of all layers and the merge of visible ones. The receiver worked out
// here serves the undo record and the decision to run; MergeAll is told just which of the two
// forms is wanted.
void PaintManager::MergeIntoFirst(int32_t stackIndex, bool visibleOnly) {
    if (currentStack && currentStack->IsInProxyMode()) {
        ExitProxyMode(kCurrent);
    }
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    const bool selectionShown = IsSelectionShown(stackIndex);
    if (selectionShown) {
        SetSelectionShown(false, stackIndex);
    }
    const OverlayState overlays = SuspendOverlays();
    // -1 means that no receiving layer was found. The visible form takes the first plain visible
    // layer, the full form layer 1, the number at which layer counting starts here.
    int32_t receiver = -1;
    if (visibleOnly) {
        if (Layer* first = stack->FirstPlainVisibleLayer()) {
            receiver = stack->IndexOfLayer(first, true);
        }
    } else if (stack->LayerAt(1, true) != nullptr) {
        receiver = 1;
    }
    // Recorded after the selection and overlays are hidden but before the merge, while the
    // receiver still has its old pixels.
    if (receiver >= 1 && IsUndoEnabled()) {
        structuralEditsAddToUndo(om::RefPtr<PntUndoOper>(RecordMergeUndo(receiver, stackIndex, selectionShown).get()));
    }
    // Without a layer 1 the full merge is skipped, while the visible form leaves the decision to
    // MergeAll. The stack is resolved again because recording has replaced the one in the slot.
    if (receiver >= 1 || visibleOnly) {
        ResolveLayerStack(stackIndex)->MergeAll(visibleOnly);
    }
    RestoreOverlays(overlays);
    if (selectionShown) {
        SetSelectionShown(true, stackIndex);
    }
    RestartCacheTimer();
}

void PaintManager::MergeAllLayers(int32_t stackIndex) {
    MergeIntoFirst(stackIndex, false);
}

void PaintManager::MergeVisibleLayers(int32_t stackIndex) {
    MergeIntoFirst(stackIndex, true);
}

// The bracketed form of every list edit: check-only asks the stack and records nothing.
template <typename Edit>
static auto bracketed(PaintManager& pm, int32_t stackIndex, bool checkOnly, Edit edit) {
    // The result type follows the edit, so a missing stack gives false for a bool edit but 0 for
    // one returning a handle. Edits whose failure value is -1 must check the stack before coming
    // here.
    LayerStack* stack = pm.ResolveLayerStack(stackIndex);
    using Result = decltype(edit(*stack, true));
    if (stack == nullptr) {
        return Result{};
    }
    if (checkOnly) {
        return edit(*stack, true);
    }
    pm.BeginLayerStackEdit(stackIndex);
    // The snapshot installed a copy in the slot: the edit goes to that one.
    const Result result = edit(*pm.ResolveLayerStack(stackIndex), false);
    // The bracket is closed whatever the edit returned, so a failed edit also gets its overlays
    // back and the cache timer restarted.
    pm.EndLayerStackEdit(true);
    return result;
}

// An edit whose test decides all its refusals is tested first: a refused one then leaves no undo step
// (the bracket's snapshot would be one that undoes nothing).
template <typename Edit>
static bool testedFirst(PaintManager& pm, int32_t stackIndex, bool checkOnly, Edit edit) {
    // A real edit runs the callable twice, first with test set on the live stack and then without
    // it on the copy, so its test form must change nothing. Check-only calls and a missing stack
    // fall through to bracketed, which handles both.
    LayerStack* stack = pm.ResolveLayerStack(stackIndex);
    if (!checkOnly && stack != nullptr && !edit(*stack, true)) {
        tellRefusal(*stack, stackIndex);
        return false;
    }
    return bracketed(pm, stackIndex, checkOnly, edit);
}

bool PaintManager::MergeLayers(const std::vector<int32_t>& indices, bool checkOnly, int32_t position,
                               int32_t stackIndex, bool option) {
    // A refusal is told once: testedFirst speaks when the test pass fails, and this lambda when
    // the test passed but the real merge still failed. Check-only calls stay silent.
    return testedFirst(*this, stackIndex, checkOnly, [&](LayerStack& s, bool test) {
        const bool merged = s.MergeLayers(indices, test, position, option);
        if (!merged && !test) {
            tellRefusal(s, stackIndex);
        }
        return merged;
    });
}

// A refusal decided before the edit changes anything comes before the bracket's snapshot, which would be an
// undo step that undoes nothing.
template <typename Refuses>
static bool refusedUpFront(PaintManager& pm, int32_t stackIndex, Refuses refuses) {
    // A missing stack counts as not refused, so callers must deal with that case themselves.
    LayerStack* stack = pm.ResolveLayerStack(stackIndex);
    if (stack != nullptr && refuses(*stack)) {
        tellRefusal(*stack, stackIndex);
        return true;
    }
    return false;
}

bool PaintManager::MergeGroup(int32_t groupIndex, bool checkOnly, int32_t position, int32_t stackIndex, bool option) {
    // Group merges ask a separate question up front instead of running the merge in test form. A
    // check-only call skips it, since the test pass gives its answer without a message.
    if (!checkOnly && refusedUpFront(*this, stackIndex, [&](LayerStack& s) { return s.RefusesGroupMerge(groupIndex); })) {
        return false;
    }
    return bracketed(*this, stackIndex, checkOnly, [&](LayerStack& s, bool test) {
        const bool merged = s.MergeGroup(groupIndex, test, position, option);
        if (!merged && !test) {
            tellRefusal(s, stackIndex);
        }
        return merged;
    });
}

// Unlike MergeVisibleLayers, this goes through the list-edit bracket with a target position and
// records a plain stack snapshot, without a stroke record for a receiving layer.
bool PaintManager::CombineVisibleLayers(bool checkOnly, int32_t position, int32_t stackIndex, bool option) {
    return testedFirst(*this, stackIndex, checkOnly, [&](LayerStack& s, bool test) {
        const bool merged = s.MergeVisible(test, position, option);
        if (!merged && !test) {
            tellRefusal(s, stackIndex);
        }
        return merged;
    });
}

// ---- groups and moves --------------------------------------------------------------------------------------

int64_t PaintManager::GroupLayers(const std::vector<int32_t>& indices, int32_t stackIndex, bool makeCurrent) {
    // The stack is checked here because bracketed would return 0 for a missing one, while callers
    // of this method are told of failure by -1.
    if (ResolveLayerStack(stackIndex) == nullptr ||
        refusedUpFront(*this, stackIndex, [&](LayerStack& s) { return s.RefusesGrouping(indices); })) {
        return -1;
    }
    // Grouping has no check-only form, so the test flag is left unnamed: bracketed passes false
    // for it here.
    return bracketed(*this, stackIndex, false, [&](LayerStack& s, bool) {
        const int64_t group = s.GroupLayers(indices, makeCurrent);
        if (group == -1) {
            tellRefusal(s, stackIndex);
        }
        return group;
    });
}

int64_t PaintManager::GroupLayersByHandle(const std::vector<int64_t>& handles, int32_t stackIndex,
                                          bool makeCurrent) {
    // Same order as GroupLayers: missing stack, refusal, then the bracket. Handles stay valid
    // across the snapshot because the copied stack keeps them.
    if (ResolveLayerStack(stackIndex) == nullptr ||
        refusedUpFront(*this, stackIndex, [&](LayerStack& s) { return s.RefusesGroupingByHandle(handles); })) {
        return -1;
    }
    return bracketed(*this, stackIndex, false, [&](LayerStack& s, bool) {
        const int64_t group = s.GroupLayersByHandle(handles, makeCurrent);
        if (group == -1) {
            tellRefusal(s, stackIndex);
        }
        return group;
    });
}

bool PaintManager::UngroupLayersByIndex(const std::vector<int32_t>& indices, int32_t stackIndex, bool makeCurrent,
                                        bool keepPlaceholder) {
    // Ungrouping shows no refusal message; the result alone tells the caller whether it happened.
    // A missing stack gives false with nothing recorded.
    return bracketed(*this, stackIndex, false, [&](LayerStack& s, bool) {
        return s.UngroupLayers(indices, makeCurrent, keepPlaceholder);
    });
}

bool PaintManager::UngroupLayers(const std::vector<int64_t>& handles, int32_t stackIndex, bool makeCurrent,
                                 bool keepPlaceholder) {
    return bracketed(*this, stackIndex, false, [&](LayerStack& s, bool) {
        return s.UngroupLayersByHandle(handles, makeCurrent, keepPlaceholder);
    });
}

// Both move forms: a one-layer stack has nothing to move; a real move tells the layers-moved listeners.
template <typename Move>
static bool bracketedMove(PaintManager& pm, int32_t stackIndex, bool checkOnly, Move move) {
    LayerStack* stack = pm.ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    // This early success comes before the bracket, so it records no snapshot and calls no
    // listener.
    if (stack->LayerCount(true) == 1) {
        return true;
    }
    const bool moved = testedFirst(pm, stackIndex, checkOnly, [&](LayerStack& s, bool test) {
        const bool done = move(s, test);
        if (!done && !test) {
            tellRefusal(s, stackIndex);
        }
        return done;
    });
    // Sent after the bracket has closed, so listeners find the overlays restored and the final
    // stack in the slot. A check-only call sends nothing.
    if (!checkOnly) {
        pm.layersMovedCallbacks.emitVoid();
    }
    return moved;
}

bool PaintManager::MoveLayers(const std::vector<int32_t>& indices, int32_t position, int32_t stackIndex,
                              int64_t groupHandle, bool checkOnly, bool makeCurrent, bool inheritGroupState,
                              bool validateClipping) {
    // The caller's -1 reaches the stack as 0; any other handle passes unchanged.
    // MoveLayersByHandle does the same, so keep the two in step.
    const int64_t group = groupHandle == -1 ? 0 : groupHandle;
    return bracketedMove(*this, stackIndex, checkOnly, [&](LayerStack& s, bool test) {
        return s.MoveLayersByIndex(indices, position, group, test, makeCurrent, inheritGroupState, validateClipping);
    });
}

bool PaintManager::MoveLayersByHandle(const std::vector<int64_t>& handles, int32_t position, int32_t stackIndex,
                                      int64_t groupHandle, bool checkOnly, bool makeCurrent, bool inheritGroupState,
                                      bool validateClipping) {
    const int64_t group = groupHandle == -1 ? 0 : groupHandle;
    return bracketedMove(*this, stackIndex, checkOnly, [&](LayerStack& s, bool test) {
        return s.MoveLayersByHandle(handles, position, group, test, makeCurrent, inheritGroupState,
                                    validateClipping);
    });
}

// Each pass puts a fresh copy of the current stack in its slot. The list is cleared afterwards,
// also with undo off, so earlier undo steps go as well as the ones made here.
void PaintManager::RecordLayerStackSnapshots(int32_t count) {
    if (IsUndoEnabled() && currentStack) {
        for (int32_t i = 0; i < count; ++i) {
            RecordLayerStackUndo(kCurrent, true);
        }
    }
    if (PntUndoList* list = GetPntUndoDatabase()) {
        list->Clear();
    }
    FlushStampRenderer();
}

// ---- shapes -----------------------------------------------------------------------------------------------

Shape* PaintManager::FindShape(int32_t shapeId) const {
    int32_t position = -1, layerIndex = -1, stackIndex = -1;
    return FindShapeLocation(shapeId, position, layerIndex, stackIndex);
}

Shape* PaintManager::FindShapeLocation(int32_t shapeId, int32_t& position, int32_t& layerIndex,
                                       int32_t& stackIndex) const {
    // Reset first, so a failed search leaves -1 in all three. Slots count from 0, but layers and
    // shapes from 1: the third shape from the bottom of layer 2 in slot 0 gives position 3, layer
    // 2, stack 0. The first match in that order wins.
    position = layerIndex = stackIndex = -1;
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        LayerStack* stack = stackSlots[slot].get();
        if (stack == nullptr) {
            continue;
        }
        const int32_t count = stack->LayerCount(true);
        // The bound is inclusive because layers are numbered from 1. Count and lookup must be
        // given the same flag, or the index would run over a different numbering.
        for (int32_t index = 1; index <= count; ++index) {
            ShapeLayer* shapes = structuralShapeLayerOf(stack->LayerAt(index, true));
            if (shapes == nullptr) {
                continue;
            }
            int32_t n = 1;
            for (Shape* shape = shapes->bottomShape.get(); shape != nullptr; shape = shape->next.get(), ++n) {
                if (shape->handle == shapeId) {
                    position = n;
                    layerIndex = index;
                    stackIndex = slot;
                    return shape;
                }
            }
        }
    }
    return nullptr;
}

// Removes the shape from its layer and invalidates the layer's old box; true for a shape layer left empty.
static bool removeShapeFrom(PaintManager& pm, LayerStack& stack, Layer* layer, Shape* shape) {
    // False covers two cases, a layer that holds no shapes by kind and one with shapes left.
    // Either way the caller keeps the layer.
    ShapeLayer* shapes = structuralShapeLayerOf(layer);
    if (shapes == nullptr) {
        return false;
    }
    // Measured before the removal, since afterwards the bounds no longer cover the removed shape
    // and its old pixels would stay on screen. Adding the layer position turns layer coordinates
    // into canvas ones: a box at x 10 in a layer at 100 is repainted at 110.
    ilTile box;
    shapes->GetBounds(box, true, false);
    box.x += shapes->GetPositionX();
    box.y += shapes->GetPositionY();
    // The layer's list may hold the last reference, so this one keeps the shape alive while it is
    // being unlinked.
    om::RefPtr<Shape> held(shape);
    shapes->RemoveShape(held);
    shapes->shapesChanged = true;
    stack.InvalidateRect(ilTile{box.x, box.y, 0, box.nx, box.ny, 1});
    (void)pm;
    return shapes->shapeCount == 0;
}

// False means an empty request. Ids that are not found, or that come a second time after their
// shape has gone, are skipped and the call still returns true.
bool PaintManager::DeleteShapes(const int32_t* ids, int32_t count, bool rebuild, bool recordUndo) {
    if (ids == nullptr || count <= 0) {
        return false;
    }
    const bool record = recordUndo && IsUndoEnabled();
    om::RefPtr<PntUndoShapeArrayDelete> shapesRecord;
    // Built before the loop, while the shapes can still be found by id in their old places.
    if (record) {
        shapesRecord = new PntUndoShapeArrayDelete(this, ids, count, "KvdShapeArrayDelete");
    }
    // Emptied layers are noted here and deleted after the loop, so that the snapshots below still
    // contain them and undo has a layer to put the shapes back into.
    std::vector<std::pair<int32_t, int64_t>> emptied;  // slot, layer handle
    for (int32_t i = 0; i < count; ++i) {
        int32_t position = -1, layerIndex = -1, slot = -1;
        Shape* shape = FindShapeLocation(ids[i], position, layerIndex, slot);
        LayerStack* stack = shape != nullptr ? GetLayerStack(slot) : nullptr;
        if (stack == nullptr) {
            continue;
        }
        Layer* layer = stack->LayerAt(layerIndex, true);
        if (removeShapeFrom(*this, *stack, layer, shape)) {
            emptied.emplace_back(slot, layer->handle);
        }
    }
    if (!emptied.empty()) {
        // Sorting brings entries of one slot together, so comparing with the last slot gives one
        // snapshot per stack: (1,7), (0,5), (1,3) becomes (0,5), (1,3), (1,7) and records slots 0
        // and 1 once each.
        std::sort(emptied.begin(), emptied.end());
        if (record) {
            om::RefPtr<PntUndoCombo> combo(new PntUndoCombo({}, {}, {}, {}, {}, false, false, "KvdCombo"));
            int32_t last = -1;
            for (const auto& [slot, handle] : emptied) {
                if (slot != last) {
                    combo->AddPart(om::RefPtr<PntUndoOper>(RecordLayerStackUndo(slot, false).get()));
                    last = slot;
                }
            }
            // Added after the snapshots: undo must bring back the stack with its empty layer
            // before the shapes return to it.
            combo->AddPart(om::RefPtr<PntUndoOper>(shapesRecord.get()));
            structuralEditsAddToUndo(om::RefPtr<PntUndoOper>(combo.get()));
        }
        for (const auto& [slot, handle] : emptied) {
            // Looked up by slot and handle again, because a snapshot has replaced the stack that
            // the loop above worked on.
            if (LayerStack* stack = GetLayerStack(slot)) {
                stack->DeleteLayer(handle, false);
                if (rebuild) {
                    stack->Refresh(true, true);
                }
            }
        }
    } else if (record) {
        structuralEditsAddToUndo(om::RefPtr<PntUndoOper>(shapesRecord.get()));
    }
    return true;
}

bool PaintManager::DeleteShape(Shape* shape, int32_t layerIndex, int32_t stackIndex, bool rebuild, bool recordUndo) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr;
    ShapeLayer* shapes = structuralShapeLayerOf(layer);
    if (shape == nullptr || shapes == nullptr) {
        return false;
    }
    // Walks the layer's own list to prove that the shape is in it, counting from 1 as
    // FindShapeLocation does. A shape from another layer ends in false before anything has
    // changed.
    int32_t position = 1;
    Shape* at = shapes->bottomShape.get();
    for (; at != nullptr && at != shape; at = at->next.get()) {
        ++position;
    }
    if (at == nullptr) {
        return false;
    }
    // Made while the shape is still linked, so that the record gets its layer and position from
    // before the removal.
    om::RefPtr<PntUndoShapeDelete> shapeRecord;
    if (recordUndo && IsUndoEnabled()) {
        shapeRecord = new PntUndoShapeDelete(this, stackIndex, layerIndex, stack, layer, position, shape,
                                             "KvdShapeDelete");
    }
    // Kept as a number because the layer pointer belongs to the old stack once a snapshot is taken
    // below; the handle finds the same layer in the copy.
    const int64_t handle = layer->handle;
    const bool empty = removeShapeFrom(*this, *stack, layer, shape);
    if (empty) {
        if (shapeRecord) {
            om::RefPtr<PntUndoLayerStack> snapshot = RecordLayerStackUndo(stackIndex, false);
            structuralEditsAddToUndo(om::RefPtr<PntUndoOper>(new PntUndoCombo(om::RefPtr<PntUndoOper>(snapshot.get()),
                                                               om::RefPtr<PntUndoOper>(shapeRecord.get()), {}, {},
                                                               {}, false, false, "KvdCombo")));
        }
        LayerStack* now = ResolveLayerStack(stackIndex);
        now->DeleteLayer(handle, false);
        // The refresh belongs to deleting the emptied layer. When shapes remain, rebuild has no
        // effect and the invalidated box does the repainting.
        if (rebuild) {
            now->Refresh(true, true);
        }
    } else if (shapeRecord) {
        structuralEditsAddToUndo(om::RefPtr<PntUndoOper>(shapeRecord.get()));
    }
    return true;
}
