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

    om::RefPtr<om::ReferenceCount> createLayersUndo(const std::vector<int32_t>& indices, const char* name) override {
        LayerStack* stack = manager_.GetCurrentLayerStack();
        if (stack == nullptr)
            return {};
        return om::RefPtr<om::ReferenceCount>(new PntUndoLayersImageChange(
            &manager_, manager_.GetCurrentLayerStackIndex(), stack, int32_t(indices.size()), indices.data(), name));
    }

    void addLayersUndo(om::RefPtr<om::ReferenceCount> record) override {
        auto* oper = dynamic_cast<PntUndoOper*>(record.get());
        if (oper == nullptr || !manager_.IsUndoEnabled())
            return;
        if (PntUndoList* list = GetPntUndoDatabase())
            list->Add(om::RefPtr<PntUndoOper>(oper));
    }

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
        layer->DropCachedImages(true);
        layer->RebuildCachedImage(true);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), false);
        manager_.MarkLayerChanged(layer->handle, kCurrent);
    }

    ilTile layerBounds(int32_t index) override { return manager_.GetLayerBounds(index, kCurrent, false, true, false); }

    void refreshStack() override { manager_.RefreshCurrentLayerStack(); }

private:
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

void installPaintManagerWarpAccess(PaintManager* manager) {
    installWarpLayerAccess(nullptr);
    installed().reset(manager != nullptr ? new Access(*manager) : nullptr);
    installWarpLayerAccess(installed().get());
}
