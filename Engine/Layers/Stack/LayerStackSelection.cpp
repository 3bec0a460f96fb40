// The selection mask edits: masking everything, freeing the coverage of an image or a polygon, and showing
// the mask. Clearing the selection and the paint mask live with the paint binding.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/ShapeFillRenderer.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

namespace {

// Nearest integer, halves away from zero.
int32_t nearestOf(float v) {
    return v > 0.0f ? int32_t(v + 0.5f) : -int32_t(0.5f - v);
}

// Keeps polygon vertices off pixel centres, pixel edges and the quarter sample lines.
float nudged(float v) {
    const float fraction = std::fabs(v - std::trunc(v));
    if (fraction == 0.0f || fraction == 0.25f || fraction == 0.5f || fraction == 0.75f) {
        return v + 0.003921569f;
    }
    return v;
}

ilTile imageBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else if (image != nullptr) {
        image->validate();
        box = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    return box;
}

// The plane a smart image addresses; polygon boxes are held inside it.
constexpr int32_t kPlaneLimit = 102400;

}  // namespace

void LayerStack::MaskAll() {
    if (!selectionLayer) {
        return;
    }
    if (ilImage* image = selectionLayer->colorImage.get()) {
        const uint8_t full = 255;
        const ilTile box = imageBounds(image);
        if (!box.isEmpty()) {
            image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, &full, nullptr, nullptr);
        }
        image->setFill(ilPixel(ilUChar, 1, &full));
    }
    if (selectionActive) {
        RefreshPaintMask();
    }
}

void LayerStack::FreeImageArea(ilImage* image, float x, float y) {
    if (!selectionLayer) {
        ClearSelection();
    }
    ilImage* mask = selectionLayer ? selectionLayer->colorImage.get() : nullptr;
    if (mask != nullptr && image != nullptr) {
        const ilTile box = imageBounds(image);
        if (!box.isEmpty() && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1.0e7f &&
            std::fabs(y) < 1.0e7f) {
            om::RefPtr<PaintOps> ops(new PaintOps(mask, true));
            ops->set_blend_op(kFactorZero, kFactorOneMinusSourceAlpha);
            ops->rect_copy(nearestOf(x) + box.x, nearestOf(y) + box.y, box.nx, box.ny, image, box.x, box.y, nullptr,
                           1.0f, 1.0f);
        }
    }
    if (selectionActive) {
        RefreshPaintMask();
    }
    RebuildAboveComposite();
}

void LayerStack::AddPolygonToSelection(const float* points, int32_t count) {
    if (points == nullptr || count < 3 || !selectionLayer) {
        return;
    }
    auto edges = std::make_unique<ShapeEdge[]>(size_t(count));
    ShowSelection(true);
    const int32_t selectionIndex = LayerCount(true) + 1;
    std::vector<float> mapped(size_t(count) * 2);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < count; ++i) {
        float x = points[2 * i], y = points[2 * i + 1];
        ViewToLayer(x, y, selectionIndex);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return;
        }
        x = nudged(x);
        y = nudged(y);
        mapped[2 * i] = x;
        mapped[2 * i + 1] = y;
        minX = i == 0 ? x : std::min(minX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxX = i == 0 ? x : std::max(maxX, x);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = (i + 1) % count;
        edges[i] = ShapeEdge{mapped[2 * i], mapped[2 * i + 1], mapped[2 * j] - mapped[2 * i],
                             mapped[2 * j + 1] - mapped[2 * i + 1]};
    }
    // The whole-pixel box of the points grown by 4 pixels, held to the image plane.
    const double x0 = std::max(std::floor(double(minX)) - 4.0, double(-kPlaneLimit));
    const double y0 = std::max(std::floor(double(minY)) - 4.0, double(-kPlaneLimit));
    const double x1 = std::min(std::ceil(double(maxX)) + 4.0, double(kPlaneLimit));
    const double y1 = std::min(std::ceil(double(maxY)) + 4.0, double(kPlaneLimit));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const ilTile box{int32_t(x0), int32_t(y0), 0, int32_t(x1 - x0), int32_t(y1 - y0), 1};
    ShapeFillRenderer renderer(std::move(edges), count, box);
    FreeImageArea(renderer.maskImage.get(), 0.0f, 0.0f);
}

ilImage* LayerStack::GetSelectionMaskImage() const {
    return selectionLayer && selectionLayer->maskEnabled ? selectionLayer->colorImage.get() : nullptr;
}

void LayerStack::GetSelectionPosition(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (selectionLayer) {
        selectionLayer->GetPosition(x, y);
    }
}

bool LayerStack::IsSelectionShown() const {
    return selectionLayer && selectionLayer->maskEnabled;
}

void LayerStack::ShowSelection(bool shown) {
    if (!selectionLayer) {
        return;
    }
    selectionLayer->maskEnabled = shown;
    // The selection layer answers the index one past the layers.
    SetLayerVisible(LayerCount(true) + 1, shown, 1);
}

void LayerStack::SetSelectionOverlayOpacity(float value) {
    selectionOverlayOpacity = value;
    if (selectionLayer && selectionLayer->visible) {
        selectionLayer->maskDisplayOpacity = value;
        Refresh(false, true);
    }
}
