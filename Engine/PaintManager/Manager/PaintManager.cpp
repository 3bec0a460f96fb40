// The paint manager's record: construction and teardown, the slot table and its stacks, the current
// stack, proxy mode and the overlay bracket around layer changes.
#include "PaintManager/Manager/PaintManager.h"

#include <cstdio>

#include "Base/PlatformHooks.h"
#include "BrushRendering/Stamp.h"
#include "BrushRendering/StampImageCache.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeRenderer.h"
#include "CurveKernel/Walkers/Profile.h"
#include "CurveKernel/Walkers/SmoothInterpolate2D.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerServicesImpl.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "PaintOps/Texture/TextureGenerator.h"

namespace {

constexpr int32_t kDumpDiagnosticsCode = 8214;

}  // namespace

// The services object receives this manager while it is still being built; it is declared after
// the stamp, slots and symmetry, so those exist by then. Nothing is installed here: Instance does
// that, and a manager built directly must call InstallServices itself.
PaintManager::PaintManager()
    : stamp(new Stamp),
      stackSlots(new om::RefPtr<LayerStack>[kInitialSlotCount]),
      symmetry(new Symmetry),
      services(std::make_unique<PaintManagerServicesImpl>(*this)) {
    strokeTiles.clear();
    // The stamp renderer starts with two null images and is shared with the main stroke renderer,
    // so both work on the same object.
    stampRenderer = std::make_shared<npc::StampRenderer>(om::RefPtr<ilImage>(), om::RefPtr<ilImage>());
    mainStrokeRenderer = std::make_shared<npc::StrokeRenderer>(stampRenderer);
}

PaintManager::~PaintManager() {
    // The services go first, so that the libraries no longer call into a manager being taken
    // apart. The timer follows, before the objects are released, and the stroke renderers are
    // dropped before the stamp renderer they were built on.
    RemoveServices();
    StopCacheTimer();
    symmetry.reset();
    pathSmoother.reset();
    stampProfileOverride.reset();
    strokeTiles.clear();
    currentStack.reset();
    activeStrokeRenderer.reset();
    mainStrokeRenderer.reset();
    stampRenderer.reset();
    stamp.reset();
}

PaintManager& PaintManager::Instance() {
    // The static makes construction and installation happen once, on the first call.
    // InstallServices must not call Instance itself, since re-entering the initialisation of a
    // local static is undefined.
    static PaintManager* instance = [] {
        // Never destroyed: stacks and layers released at exit may still ask it their questions.
        auto* manager = new PaintManager;
        manager->InstallServices();
        return manager;
    }();
    return *instance;
}

// ---- slots and stacks ----------------------------------------------------------------------------------

LayerStack* PaintManager::ResolveLayerStack(int32_t& stackIndex) const {
    // Writes the real slot back to the caller: with slot 3 current, -2 becomes 3. With no current
    // stack it becomes -1 and the result is null.
    if (stackIndex == kCurrent) {
        stackIndex = currentStackIndex;
    }
    return GetLayerStack(stackIndex);
}

LayerStack* PaintManager::GetLayerStack(int32_t stackIndex) const {
    if (stackIndex == kCurrent) {
        stackIndex = currentStackIndex;
    }
    // Runs after -2 is translated, so a current index of -1 ends here too. The table pointer is
    // tested because Release drops the table.
    if (stackIndex < 0 || stackIndex >= slotCount || !stackSlots) {
        return nullptr;
    }
    return stackSlots[stackIndex].get();
}

int32_t PaintManager::FindFreeSlot() {
    for (int32_t i = 0; i < slotCount; ++i) {
        if (!stackSlots[i]) {
            return i;
        }
    }
    // A full table grows by half, 512 slots to 768 and then 1152, and the first new slot is at the
    // old count. If it cannot grow, the result equals slotCount, which is why callers check the
    // range before using it.
    const int32_t oldCount = slotCount;
    const int32_t newCount = static_cast<int32_t>(static_cast<float>(oldCount) * 1.5f);
    if (newCount <= oldCount) {
        return oldCount;  // an empty table: no slot can be had
    }
    std::unique_ptr<om::RefPtr<LayerStack>[]> grown(new om::RefPtr<LayerStack>[newCount]);
    for (int32_t i = 0; i < oldCount; ++i) {
        grown[i] = std::move(stackSlots[i]);
    }
    stackSlots = std::move(grown);
    slotCount = newCount;
    return oldCount;
}

int32_t PaintManager::CreateLayerStack(void* hostCookie) {
    const int32_t slot = FindFreeSlot();
    if (slot < 0 || slot >= slotCount) {
        return -1;
    }
    const OverlayState overlays = SuspendOverlays();
    currentStackIndex = slot;
    // The mode is set before the stack enters the slot, so the table does not hold a stack with a
    // mode other than the manager's.
    om::RefPtr<LayerStack> stack(new LayerStack(hostCookie, slot));
    stack->SetStackMode(stackMode);
    stackSlots[slot] = stack;
    currentStack = stack;
    ++stackCount;
    RestoreOverlays(overlays);
    return slot;
}

void PaintManager::DeleteLayerStack(int32_t stackIndex) {
    // The lower bound keeps -1 out of this branch, as it would equal currentStackIndex when no
    // stack is current.
    if (stackIndex == kCurrent || (stackIndex == currentStackIndex && stackIndex >= 0)) {
        const OverlayState overlays = SuspendOverlays();
        if (currentStackIndex >= 0 && currentStackIndex < slotCount && currentStack) {
            if (IsUndoEnabled() && GetPntUndoDatabase() != nullptr) {
                // The snapshot holds the stack as it was; its copy takes the deletion, and a redo
                // empties the slot again. Without a database nothing could keep it.
                if (om::RefPtr<PntUndoLayerStack> record = RecordLayerStackUndo(currentStackIndex, true)) {
                    record->SetRedoEmptiesSlot(true);
                }
            }
            // Keeps the stack alive through the notification and the slot's release.
            om::RefPtr<LayerStack> stack = currentStack;
            stack->NotifyLayersChanged(true);
            stackSlots[currentStackIndex].reset();
            currentStackIndex = -1;
            currentStack.reset();
            --stackCount;
        }
        RestoreOverlays(overlays);
        return;
    }
    // A stack that is not current leaves its slot without an undo record, a notification or the
    // overlay bracket.
    if (stackIndex >= 0 && stackIndex < slotCount && stackSlots[stackIndex]) {
        stackSlots[stackIndex].reset();
        --stackCount;
    }
}

int32_t PaintManager::DuplicateLayerStack(int32_t& stackIndex) {
    LayerStack* source = ResolveLayerStack(stackIndex);
    if (source == nullptr) {
        return -1;
    }
    // The original moves to the free slot and its copy takes the old place, so the returned slot
    // holds the original. This reference keeps it alive while its old slot is overwritten.
    om::RefPtr<LayerStack> moved(source);
    const int32_t freeSlot = FindFreeSlot();
    if (freeSlot < 0 || freeSlot >= slotCount) {
        return -1;
    }
    stackSlots[freeSlot] = moved;
    ++stackCount;
    om::RefPtr<LayerStack> copy(new LayerStack(*moved));
    stackSlots[stackIndex] = copy;
    // The slot already holds the copy, so this call leaves the count and view alone; it updates
    // currentStack if the slot is current and sends the notification.
    ReplaceLayerStack(copy.get(), stackIndex);
    return freeSlot;
}

void PaintManager::ReplaceLayerStack(LayerStack* stack, int32_t slot) {
    if (slot < 0 || slot >= slotCount || stack == nullptr) {
        return;
    }
    // Holds the incoming stack through the whole exchange, since the caller passes only a bare
    // pointer.
    om::RefPtr<LayerStack> keep(stack);
    const OverlayState overlays = SuspendOverlays();
    if (stackSlots[slot] && stackSlots[slot].get() != stack) {
        LayerStack& old = *stackSlots[slot];
        // The new stack takes over the old one's view and what the view shows of it.
        if (stack->hostCookie != old.hostCookie) {
            // The old host is retained for the new stack before the old stack is dropped below;
            // old must not be used after that reset.
            stackhooks::retainHost(old.hostCookie);
            stackhooks::releaseHost(stack->hostCookie);
            stack->hostCookie = old.hostCookie;
        }
        stack->SetViewTransform(old.viewTransform);
        stackSlots[slot].reset();
        --stackCount;
    }
    if (stackSlots[slot].get() != stack) {
        stackSlots[slot] = keep;
        ++stackCount;
    }
    if (slot == currentStackIndex) {
        currentStack = keep;
    }
    stack->NotifyLayersChanged(true);
    RestoreOverlays(overlays);
}

void PaintManager::SetCurrentLayerStack(int32_t slot) {
    if (slot < 0 || slot >= slotCount || !stackSlots[slot]) {
        return;
    }
    // Index and pointer must both match, so a slot whose stack was exchanged is still taken up as
    // current.
    if (slot == currentStackIndex && currentStack.get() == stackSlots[slot].get()) {
        return;
    }
    const OverlayState overlays = SuspendOverlays();
    currentStackIndex = slot;
    currentStack = stackSlots[slot];
    currentStack->NotifyLayersChanged(true);
    RestoreOverlays(overlays);
    if (platformHooks.stackChanged != nullptr) {
        platformHooks.stackChanged();
    }
}

int32_t PaintManager::IndexOfLayerStack(const LayerStack* stack) const {
    // Empty slots hold null, so without this test a null argument would match the first empty
    // slot.
    if (stack == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < slotCount; ++i) {
        if (stackSlots[i].get() == stack) {
            return i;
        }
    }
    return -1;
}

int32_t PaintManager::NextUsedSlot() {
    // The cursor persists between calls. With slots 0 and 3 in use, successive calls give 0, 3 and
    // then -1, and it stays at -1 until ResetSlotCursor, unless a later slot is added by growth.
    while (slotCursor < slotCount) {
        const int32_t slot = slotCursor++;
        if (stackSlots[slot]) {
            return slot;
        }
    }
    return -1;
}

void PaintManager::Release() {
    StopCacheTimer();
    pathSmoother.reset();
    strokeSettings.sharedObject.reset();
    stampRenderer.reset();
    mainStrokeRenderer.reset();
    activeStrokeRenderer.reset();
    stampProfileOverride.reset();
    stamp.reset();
    currentStack.reset();
    currentStackIndex = -1;
    symmetry.reset();
    for (int32_t i = 0; i < slotCount; ++i) {
        stackSlots[i].reset();
    }
    stackSlots.reset();
    // With a count of 0, look-ups give null and CreateLayerStack gives -1, because FindFreeSlot
    // cannot grow an empty table.
    slotCount = 0;
    stackCount = 0;
    slotCursor = 0;
}

void PaintManager::Dump() {
    if (platformDiagnosticsCode() != kDumpDiagnosticsCode) {
        return;
    }
    std::printf("========== PaintManager [begin] ==========\n");
    for (int32_t i = 0; i < slotCount; ++i) {
        if (stackSlots[i]) {
            std::printf("===== LayerStack [%d] =====\n", i);
            for (Layer* layer = stackSlots[i]->firstLayer.get(); layer != nullptr;
                 layer = layer->next.get()) {
                layer->Dump();
            }
        }
    }
    std::printf("========== PaintManager [end] ===========\n");
    std::fflush(stdout);
}

// ---- proxy mode -----------------------------------------------------------------------------------------

void PaintManager::ExitProxyMode(int32_t stackIndex) {
    proxyExitPending = false;
    if (LayerStack* stack = ResolveLayerStack(stackIndex)) {
        stack->BindPaintOps();
        stack->ExitProxyMode();
    }
}

void PaintManager::RequestProxyExit(int32_t stackIndex) {
    // Only one request is kept, a later one replacing it. The index is stored unresolved, so -2
    // means the stack that is current when RefreshProxyState runs.
    proxyExitPending = true;
    proxyExitStackIndex = stackIndex;
}

void PaintManager::RefreshProxyState(int32_t stackIndex) {
    if (LayerStack* stack = ResolveLayerStack(stackIndex)) {
        stack->proxyViewCache.reset();
    }
    // The exit applies to the stack named in the request, which may differ from the one whose view
    // cache was just dropped.
    if (proxyExitPending) {
        ExitProxyMode(proxyExitStackIndex);
        proxyExitPending = false;
    }
}

bool PaintManager::IsInProxyMode(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->IsInProxyMode();
}

void PaintManager::RefreshCurrentLayerStack() {
    if (currentStack) {
        currentStack->CompositeDirtyRegion();
    }
}

// ---- the overlay bracket --------------------------------------------------------------------------------

PaintManager::OverlayState PaintManager::SuspendOverlays() {
    // The state is captured before anything is switched off. A nested bracket therefore finds both
    // overlays off and restores nothing, leaving that to the outermost one.
    OverlayState state{blurOverlayOn, sharpenOverlayOn};
    if (state.blur) {
        SetBlurOverlay(false, true);
    }
    if (state.sharpen) {
        SetSharpenOverlay(false, true);
    }
    return state;
}

void PaintManager::RestoreOverlays(OverlayState state) {
    if (state.sharpen) {
        SetSharpenOverlay(true, true);
    }
    if (state.blur) {
        SetBlurOverlay(true, true);
    }
}

void PaintManager::FlushStampRenderer() {
    // Only the stamp image cache is emptied and the renderer stays; there may be no renderer after
    // Release.
    if (stampRenderer && stampRenderer->getImageCache()) {
        stampRenderer->getImageCache()->clear();
    }
}
