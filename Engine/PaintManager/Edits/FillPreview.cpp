// The gradient tools' live preview: the fill drawn into the layer over a kept copy of the pixels it
// covers, so each new preview, a discard and the final commit start from the layer as it was.
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

const uint8_t kClear[4] = {0, 0, 0, 0};

struct FillPreviewBackup : om::ReferenceCount {
    om::RefPtr<ilSmartImage> pixels;
    ilTile rect{0, 0, 0, 0, 0, 1};
    int64_t handle = 0;
    int32_t stack = -1;
};

ilSmartImage* layerImage(LayerStack* stack, int64_t handle, Layer** layerOut) {
    Layer* layer = stack != nullptr ? stack->FindLayerByHandle(handle) : nullptr;
    if (layerOut != nullptr) {
        *layerOut = layer;
    }
    return layer != nullptr ? ilSmartImage::isSmartImage(layer->GetImage()) : nullptr;
}

void invalidate(LayerStack* stack, Layer* layer, const ilTile& r) {
    if (stack == nullptr || layer == nullptr || r.isEmpty()) {
        return;
    }
    layer->MarkChanged();
    stack->InvalidateRect(ilTile{r.x + layer->GetPositionX(), r.y + layer->GetPositionY(), 0, r.nx, r.ny, 1});
}

// Writes the kept pixels back; the backup stays with the record.
void putBack(PaintManager& pm, FillPreviewBackup& backup) {
    int32_t stackIndex = backup.stack;
    LayerStack* stack = pm.GetLayerStack(stackIndex);
    Layer* layer = nullptr;
    ilSmartImage* image = layerImage(stack, backup.handle, &layer);
    if (image == nullptr || backup.pixels == nullptr) {
        return;
    }
    const ilTile& r = backup.rect;
    image->copyTile(r.x, r.y, 0, r.nx, r.ny, 1, backup.pixels.get(), r.x, r.y, 0, nullptr, 1);
    invalidate(stack, layer, r);
}

}  // namespace

bool PaintManager::RenderFillPreview(FillRegionRecord& record, int32_t stackIndex, int32_t layerIndex) {
    if (record.maskImage == nullptr || record.fillRegion.isEmpty()) {
        return false;
    }
    int32_t resolved = stackIndex;
    LayerStack* stack = ResolveLayerStack(resolved);
    if (stack == nullptr) {
        return false;
    }
    const int64_t handle = GetLayerHandle(layerIndex, stackIndex, false);
    auto* backup = static_cast<FillPreviewBackup*>(record.preview.get());
    if (backup != nullptr && (backup->handle != handle || backup->stack != resolved)) {
        DiscardFillPreview(record);
        backup = nullptr;
    }
    Layer* layer = nullptr;
    ilSmartImage* image = layerImage(stack, handle, &layer);
    if (image == nullptr) {
        return false;
    }
    if (backup == nullptr) {
        // Once, before the pixels are kept: later previews put back what was kept, and a wrap then would
        // only examine the pages the last preview painted.
        image->shrinkWrap(false);
        backup = new FillPreviewBackup();
        record.preview = om::RefPtr<om::ReferenceCount>(backup);
        backup->handle = handle;
        backup->stack = resolved;
        backup->rect = record.fillRegion;
        backup->pixels = om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, 4, kClear)));
        const ilTile& r = backup->rect;
        image->copyTile(r.x, r.y, 0, r.nx, r.ny, 1, backup->pixels.get(), r.x, r.y, 0, nullptr, 0);
    } else {
        putBack(*this, *backup);
    }
    // The dither starts afresh, so a preview shows the pixels a commit after it paints.
    FillAlgorithm::resetRandom();
    const bool drawn = record.render(image);
    invalidate(stack, layer, backup->rect);
    return drawn;
}

void PaintManager::DiscardFillPreview(FillRegionRecord& record) {
    if (auto* backup = static_cast<FillPreviewBackup*>(record.preview.get())) {
        putBack(*this, *backup);
        record.preview = nullptr;
    }
}
