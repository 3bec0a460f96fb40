/*
 * Lets warp code work on the layers of a PaintManager's current stack through the WarpLayerAccess
 * interface, with one installed adapter at a time. Plain warps read a layer's image, change it,
 * report the change and can record undo. A floating selection takes a longer path: the selected
 * pixels are saved and cut, an image is added as a temporary layer, and that layer is later merged
 * into the one below or dropped with the saved pixels put back. Layer operations can replace the
 * stack or shift indices, so the code carries handles across them and fetches the stack again.
 */
#include "PaintManager/Warp/PaintManagerWarpAccess.h"

#include <memory>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "PaintOps/Warp/WarpLayerAccess.h"

namespace {

constexpr int32_t kCurrent = -2;
// ORed into the flags a layer or group already has, so the other bits survive.
constexpr uint32_t kTemporaryFlag = 0x200;

// Holds only a reference to the manager and keeps no layer state between calls; the caller carries
// the indices, handles and saved image from one step to the next.
class Access final : public WarpLayerAccess {
public:
    explicit Access(PaintManager& manager) : manager_(manager) {}

    std::vector<int32_t> expandLayers(const std::vector<int32_t>& indices) override {
        std::vector<int32_t> out;
        manager_.ExpandGroupsInLayerList(indices, out, kCurrent);
        return out;
    }

    bool isUndoRecording() override { return manager_.IsUndoEnabled(); }
    bool setUndoSuspended(bool suspended) override { return manager_.SetUndoSuspended(suspended); }

    // Builds the record but does not file it; that happens in addLayersUndo. Without a current
    // stack the result is an empty pointer, which addLayersUndo accepts and ignores.
    om::RefPtr<om::ReferenceCount> createLayersUndo(const std::vector<int32_t>& indices, const char* name) override {
        LayerStack* stack = manager_.GetCurrentLayerStack();
        if (stack == nullptr)
            return {};
        return om::RefPtr<om::ReferenceCount>(new PntUndoLayersImageChange(
            &manager_, manager_.GetCurrentLayerStackIndex(), stack, int32_t(indices.size()), indices.data(), name));
    }

    void addLayersUndo(om::RefPtr<om::ReferenceCount> record) override {
        // The cast gives null both for an empty record and for an object that is not a
        // PntUndoOper, so either is skipped here.
        auto* oper = dynamic_cast<PntUndoOper*>(record.get());
        if (oper == nullptr || !manager_.IsUndoEnabled())
            return;
        if (PntUndoList* list = GetPntUndoDatabase())
            list->Add(om::RefPtr<PntUndoOper>(oper));
    }

    // Returns a borrowed pointer. For a group or a missing index it returns null and leaves x0 and
    // y0 unwritten, so test the result before using them.
    ilImage* layerImage(int32_t index, int32_t& x0, int32_t& y0) override {
        Layer* layer = layerAt(index);
        if (layer == nullptr)
            return nullptr;
        manager_.GetLayerPosition(x0, y0, index, kCurrent);
        return layer->colorImage.get();
    }

    void layerImageChanged(int32_t index) override {
        Layer* layer = layerAt(index);
        LayerStack* stack = manager_.GetCurrentLayerStack();
        if (layer == nullptr || stack == nullptr)
            return;
        stack->InvalidateLayerImage(layer);
        // The cached images derive from the layer's pixels, so the old ones are dropped before the
        // rebuild, and the change is announced only after that.
        layer->DropCachedImages(true);
        layer->RebuildCachedImage(true);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), false);
        manager_.MarkLayerChanged(layer->handle, kCurrent);
    }

    ilTile layerBounds(int32_t index) override { return manager_.GetLayerBounds(index, kCurrent, false, true, false); }

    void refreshStack() override { manager_.RefreshCurrentLayerStack(); }

    // ---- floating selection ------------------------------------------------------------------------------
    std::vector<int64_t> unclipChain() override {
        std::vector<int64_t> handles;
        LayerStack* stack = manager_.GetCurrentLayerStack();
        Layer* l = stack != nullptr ? stack->currentLayer.get() : nullptr;
        // An unclipped current layer is the base, so the walk starts at the next one. With base A,
        // clipped B and C, then unclipped D, the result is the handles of B and C. If B itself is
        // current, the walk starts at B.
        if (l != nullptr && !l->clippingMask)
            l = l->next.get();
        for (; l != nullptr && l->clippingMask; l = l->next.get()) {
            handles.push_back(l->handle);
            stack->SetLayerClippingMask(l, false, true);
        }
        return handles;
    }

    // Counterpart of unclipChain for one handle; a handle no longer in the stack is ignored.
    void setClippingMask(int64_t handle, bool on) override {
        LayerStack* stack = manager_.GetCurrentLayerStack();
        if (stack == nullptr)
            return;
        if (Layer* l = stack->FindLayerByHandle(handle)) {
            stack->SetLayerClippingMask(l, on, false);
            stack->NotifyLayersChanged(true);
        }
    }

    void liftSelection(ilImage* cutMask, ilImage*& saved, int32_t& x, int32_t& y) override {
        saved = nullptr;
        LayerStack* stack = manager_.GetCurrentLayerStack();
        Layer* layer = stack != nullptr ? stack->currentLayer.get() : nullptr;
        if (layer == nullptr || layer->IsGroup())
            return;
        manager_.GetLayerPosition(x, y, stack->GetCurrentLayerIndex(), kCurrent);
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(layer->colorImage.get())) {
            ilTile box;
            smart->getDataBounds(box);
            saved = new ilSmartImage(ilPixel());
            // Takes a reference on behalf of the caller, since no RefPtr here owns the copy.
            saved->retain();
            // An empty layer still yields a non-null blank image, so the caller can tell it from a
            // layer that could not be saved.
            if (!box.isEmpty())
                smart->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, saved, box.x, box.y, 0, nullptr, 0);
        }
        // Without a mask or a selection layer there is nothing to cut: a clear would take the whole layer.
        if (cutMask == nullptr || !stack->selectionLayer)
            return;
        // The cut works by putting cutMask in the selection layer for a moment. This reference
        // keeps the user's own selection image alive until it is put back.
        om::RefPtr<ilImage> remembered = stack->selectionLayer->colorImage;
        stack->selectionLayer->colorImage = om::RefPtr<ilImage>(cutMask);
        // Must run after the swap, because selectionActive is tested next and has to describe
        // cutMask, not the previous selection.
        manager_.UpdateSelectionState(kCurrent);
        if (stack->selectionActive)
            manager_.ClearLayer(kCurrent);
        stack = manager_.GetCurrentLayerStack();  // an undo record may have swapped the stack copy
        stack->selectionLayer->colorImage = remembered;
        manager_.UpdateSelectionState(kCurrent);
    }

    void addFloatingLayer(ilImage* image, int32_t x, int32_t y, float opacity, int32_t& previousIndex,
                          int32_t& newIndex, int64_t& groupHandle) override {
        groupHandle = -1;
        newIndex = -1;
        LayerStack* stack = manager_.GetCurrentLayerStack();
        previousIndex = stack != nullptr ? stack->GetCurrentLayerIndex() : -1;
        Layer* old = stack != nullptr ? stack->currentLayer.get() : nullptr;
        if (old == nullptr)
            return;
        // Handle, mode and flags are copied out now, because old may not be valid once AddLayer
        // has run.
        const int64_t oldHandle = old->handle;
        const int32_t mode = old->GetBlendMode();
        const uint32_t oldFlags = old->GetFlags();
        const int64_t handle =
            manager_.AddLayer(image, nullptr, false, 0, false, kCurrent, x, y, false, false, -2, false, -1, true);
        stack = manager_.GetCurrentLayerStack();
        // On failure newIndex and groupHandle stay -1, while previousIndex already holds the layer
        // that was current.
        if (handle == -1 || stack == nullptr)
            return;
        if (Layer* added = stack->FindLayerByHandle(handle))
            added->SetOpacity(opacity);
        // Two separate mask layers would each mask on their own. Both become normal inside a group
        // that carries the mask mode, so together they act as one mask.
        if (mode == LayerBlend::kLayerMask || mode == LayerBlend::kLayerMaskInverse) {
            manager_.SetLayerBlendMode(LayerBlend::kNormal, oldHandle, kCurrent);
            manager_.SetLayerBlendMode(LayerBlend::kNormal, handle, kCurrent);
            groupHandle = manager_.GroupLayersByHandle({oldHandle, handle}, kCurrent, false);
            if (groupHandle != -1) {
                manager_.SetLayerFlags(oldFlags | kTemporaryFlag, groupHandle, kCurrent);
                manager_.SetLayerBlendMode(mode, groupHandle, kCurrent);
            }
        } else {
            manager_.SetLayerBlendMode(mode, oldHandle, kCurrent);
            manager_.SetLayerBlendMode(mode, handle, kCurrent);
        }
        stack = manager_.GetCurrentLayerStack();
        // Looked up only now, since grouping can move the layer to another index.
        newIndex = stack->IndexOfHandle(handle, true);
        manager_.SetCurrentLayer(newIndex, kCurrent, false, true, true);
        manager_.SetLayerFlags(manager_.GetLayerFlags(handle, kCurrent) | kTemporaryFlag, handle, kCurrent);
    }

    // floatingIndex and groupHandle are read as well as written, while belowIndex is only an
    // output. All three end as -1, even when there was nothing to merge.
    void mergeFloatingLayer(int32_t& belowIndex, int32_t& floatingIndex, int64_t& groupHandle) override {
        LayerStack* stack = manager_.GetCurrentLayerStack();
        Layer* floating = layerAt(floatingIndex);
        Layer* below = floating != nullptr ? floating->previous.get() : nullptr;
        if (stack != nullptr && floating != nullptr && below != nullptr) {
            const int64_t floatingHandle = floating->handle, belowHandle = below->handle;
            manager_.SetCurrentLayer(stack->IndexOfHandle(belowHandle, true), kCurrent, false, true, true);
            // Merging at partial opacity would bake it into the pixels: two layers at 0.5 cover
            // 0.75 where they overlap. Both are raised to 1.0 for the merge, then the result gets
            // the lower layer's 0.5 back.
            const float opacity = below->opacity;
            const bool lifted = opacity != 1.0f;
            if (lifted) {
                below->SetOpacity(1.0f);
                floating->SetOpacity(1.0f);
            }
            manager_.MergeLayerDown(floatingHandle);
            stack = manager_.GetCurrentLayerStack();
            if (Layer* merged = stack->FindLayerByHandle(belowHandle); merged != nullptr && lifted)
                merged->SetOpacity(opacity);
            if (groupHandle != -1) {
                // The group's mode moves to the surviving layer before ungrouping, while the group
                // handle can still be queried.
                manager_.SetLayerBlendMode(manager_.GetLayerBlendMode(groupHandle, kCurrent), belowHandle, kCurrent);
                manager_.UngroupLayers({groupHandle}, kCurrent, true, false);
            }
            stack = manager_.GetCurrentLayerStack();
            manager_.SetCurrentLayer(stack->IndexOfHandle(belowHandle, true), kCurrent, false, true, true);
        }
        belowIndex = floatingIndex = -1;
        groupHandle = -1;
    }

    // Returns false, with nothing changed, if there is no stack, no floating layer or no layer
    // beneath it. A null saved still removes the floating layer and returns true, but leaves the
    // lower layer's pixels as they are.
    bool dropFloatingLayer(int32_t floatingIndex, ilImage* saved, int64_t groupHandle) override {
        LayerStack* stack = manager_.GetCurrentLayerStack();
        Layer* floating = layerAt(floatingIndex);
        Layer* below = floating != nullptr ? floating->previous.get() : nullptr;
        if (stack == nullptr || below == nullptr)
            return false;
        const int64_t belowHandle = below->handle;
        manager_.SetCurrentLayer(floatingIndex, kCurrent, false, true, true);
        manager_.DeleteCurrentLayer(kCurrent);
        stack = manager_.GetCurrentLayerStack();
        if (groupHandle != -1) {
            manager_.SetLayerBlendMode(manager_.GetLayerBlendMode(groupHandle, kCurrent), belowHandle, kCurrent);
            manager_.UngroupLayers({groupHandle}, kCurrent, true, false);
            stack = manager_.GetCurrentLayerStack();
        }
        // Computed after the delete and ungroup, because layerImageChanged below takes an index
        // and earlier ones may have shifted.
        const int32_t index = stack->IndexOfHandle(belowHandle, true);
        manager_.SetCurrentLayer(index, kCurrent, false, true, true);
        if (Layer* layer = stack->FindLayerByHandle(belowHandle); layer != nullptr && saved != nullptr) {
            layer->colorImage = om::RefPtr<ilImage>(saved);
            layerImageChanged(index);
        }
        return true;
    }

    int32_t currentLayerIndex() override { return manager_.GetCurrentLayerIndex(kCurrent); }

private:
    // Treats groups like missing layers, so callers need only one null check before touching
    // pixels.
    Layer* layerAt(int32_t index) const {
        LayerStack* stack = manager_.GetCurrentLayerStack();
        Layer* layer = stack != nullptr ? stack->LayerAt(index, true) : nullptr;
        return layer != nullptr && !layer->IsGroup() ? layer : nullptr;
    }

    PaintManager& manager_;
};

std::unique_ptr<Access>& installed() {
    static std::unique_ptr<Access> access;
    return access;
}

}  // namespace

// The registered pointer is cleared before reset destroys the old adapter, so warp code is never
// left with a dangling one. The adapter refers to the manager without owning it, so call this with
// null before the manager goes away.
void installPaintManagerWarpAccess(PaintManager* manager) {
    installWarpLayerAccess(nullptr);
    installed().reset(manager != nullptr ? new Access(*manager) : nullptr);
    installWarpLayerAccess(installed().get());
}
