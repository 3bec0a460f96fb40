/*
 * Turns pen positions into a rectangle or lasso outline and, for two of the three tools, lifts the
 * enclosed pixels off the layer. addPoint fills the base class's points and region in canvas
 * coordinates; extractSelection then builds the mask, backs up the layer and copies the pixels,
 * and clearSelectedArea cuts the hole they leave. The cut expects the floating layer to be current
 * and the mask still set, so it has to follow the extraction. The crop tool reuses the rectangle's
 * outline but leaves the pixels in place and draws a button from two overlay images that share one
 * position.
 */
#include "Tools/Selection/RegionSelectTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Canvas/Render/LayerStackView.h"
#include "Commands/Actions/Action.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Image/Base/Image.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Transform/Puck.h"
#include "XML/WaitCursor.h"

namespace {

using paint_manager_access::kCurrent;

using paint_manager_access::pm;
TpToolViewServices& regionSelectToolsViewServices() {
    return TpToolViewServices::current();
}

class RegionSelectToolsRedrawBlock {
public:
    RegionSelectToolsRedrawBlock() : m_was(TpPindleViewControllerServices::current().isRedrawBlocked()) {
        TpPindleViewControllerServices::current().setRedrawBlocked(true);
    }
    ~RegionSelectToolsRedrawBlock() { TpPindleViewControllerServices::current().setRedrawBlocked(m_was); }

private:
    bool m_was;
};

const ilPixel& regionSelectToolsClearRgba() {
    static const uint8_t zero[4] = {0, 0, 0, 0};
    static const ilPixel pixel(ilUChar, 4, zero);
    return pixel;
}

// The last raw point that any lasso handled, program-wide.
float g_lastLassoPoint[2] = {0, 0};

// Makes the layer below the floating one current, clears it inside the stack's selection mask and clears
// the mask; the floating layer is current again afterwards.
void cutHole() {
    RegionSelectToolsRedrawBlock block;
    const int32_t floating = pm().GetCurrentLayerIndex(kCurrent);
    // The layer to clear is floating - 1, so 2 is the smallest index that works and clears layer
    // 1. With 0 or 1 nothing is touched, the mask included.
    if (floating < 2) {
        return;
    }
    // The switch comes first because the handle below is asked for the current layer. The mask is
    // emptied after the layer is cleared, since it limits what the clear removes.
    pm().SetCurrentLayer(floating - 1, kCurrent, false, true, true);
    pm().ClearLayerByHandle(pm().GetLayerHandle(kCurrent, kCurrent, true), true);
    pm().ClearSelection(kCurrent);
    pm().UpdateSelectionState(kCurrent);
    pm().SetCurrentLayer(floating, kCurrent, false, true, true);
}

}  // namespace

// ---- rectangle ----------------------------------------------------------------------------------------

void TpRectSelect::addPoint(float viewX, float viewY) {
    float x = viewX, y = viewY;
    viewToCanvas(x, y);
    clampToCanvas(x, y);
    float* p = mutablePoints();
    if (!hasPoints()) {
        for (int i = 0; i < 4; ++i) {
            p[2 * i] = x, p[2 * i + 1] = y;
        }
        setPointCount(4);
        return;
    }
    const float x0 = p[0], y0 = p[1];
    const float dx = x - x0, dy = y - y0;
    const float outline[8] = {x0, y0, x, y0, x, y, x0, y};
    std::copy(outline, outline + 8, p);
    setPointCount(4);
    ilTile& r = mutableRegion();
    // The corner is whichever end is smaller, cut to whole pixels. From an anchor at 10.6 to a
    // pointer at 4.2, dx is -6.4, which gives r.x 4 and r.nx 6. A drag shorter than one pixel
    // gives a size of 0.
    r.x = dx > 0 ? int32_t(x0) : int32_t(x);
    r.nx = int32_t(std::fabs(dx));
    r.y = dy > 0 ? int32_t(y0) : int32_t(y);
    r.ny = int32_t(std::fabs(dy));
    setOrigin(float(r.x), float(r.y));
}

std::vector<uint8_t> TpRectSelect::outlineCoverage(const ilTile& box) const {
    std::vector<uint8_t> cover(size_t(std::max(0, box.nx)) * size_t(std::max(0, box.ny)), 0);
    const ilTile r = region();
    const int32_t x0 = std::max(r.x, box.x), x1 = std::min(r.x + r.nx, box.x + box.nx);
    const int32_t y0 = std::max(r.y, box.y), y1 = std::min(r.y + r.ny, box.y + box.ny);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            cover[size_t(y - box.y) * size_t(box.nx) + size_t(x - box.x)] = 255;
        }
    }
    return cover;
}

om::RefPtr<ilImage> TpRectSelect::copySelectedPixels(int32_t& x, int32_t& y) {
    const ilTile r = region();
    x = r.x, y = r.y;
    om::RefPtr<ilImage> out(new ilSmartImage(regionSelectToolsClearRgba()));
    if (!hasSelection()) {
        return out;
    }
    int32_t lx = 0, ly = 0;
    om::RefPtr<ilImage> layer = currentLayerCopy(lx, ly);
    if (!layer) {
        return out;
    }
    std::vector<uint32_t> px(size_t(r.nx) * size_t(r.ny), 0);
    // Tiles are read in the layer's own coordinates: with the region at 50 and the layer's corner
    // at 20, reading starts at 30. The result is written from (0, 0), and the canvas corner
    // travels in x and y.
    layer->getTile(r.x - lx, r.y - ly, 0, r.nx, r.ny, 1, px.data(), r.x - lx, r.y - ly, 0, r.nx, r.ny, 1, nullptr);
    out->setTile(0, 0, 0, r.nx, r.ny, 1, px.data(), 0, 0, 0, r.nx, r.ny, 1, nullptr);
    return out;
}

bool TpRectSelect::extractSelection(om::RefPtr<ilImage>& image, int32_t& x, int32_t& y) {
    RegionSelectToolsRedrawBlock block;
    x = region().x, y = region().y;
    buildSelectionMask();
    backupLayerImage();
    int32_t ignoredX = 0, ignoredY = 0;
    image = copySelectedPixels(ignoredX, ignoredY);
    return true;
}

void TpRectSelect::clearSelectedArea() {
    cutHole();
}

// ---- lasso --------------------------------------------------------------------------------------------

void TpLassoSelect::addPoint(float viewX, float viewY) {
    float raw[2] = {viewX, viewY};
    viewToCanvas(raw[0], raw[1]);
    clampToCanvas(raw[0], raw[1]);
    // A resting pen repeats its position, and the repeat must not reach the smoother. The test for
    // existing points lets a new lasso start exactly where the last one ended.
    if (hasPoints() && raw[0] == g_lastLassoPoint[0] && raw[1] == g_lastLassoPoint[1]) {
        return;
    }
    if (pointCount() >= kPointLimit) {
        return;
    }
    g_lastLassoPoint[0] = raw[0], g_lastLassoPoint[1] = raw[1];
    std::vector<float> smoothed;
    pm().SmoothPathPoint(raw, smoothed);
    float* p = mutablePoints();
    int32_t count = pointCount();
    // One raw point can yield several smoothed ones or none. They are clamped again because
    // smoothing may place them outside the canvas, and the count stops at kPointLimit even in the
    // middle of a batch.
    for (size_t i = 0; i + 1 < smoothed.size() && count < kPointLimit; i += 2) {
        float x = smoothed[i], y = smoothed[i + 1];
        clampToCanvas(x, y);
        p[2 * count] = x, p[2 * count + 1] = y;
        ++count;
    }
    setPointCount(count);
    // The region is the bounding box of the raw points.
    ilTile& r = mutableRegion();
    const int32_t ix = int32_t(raw[0]), iy = int32_t(raw[1]);
    // Moving the left edge widens the box by the same step, so the right edge stays: x 10 and
    // width 5 with a point at 7 become x 7 and width 8, still ending at 15.
    if (ix < r.x) {
        r.nx += r.x - ix, r.x = ix;
    }
    if (iy < r.y) {
        r.ny += r.y - iy, r.y = iy;
    }
    r.nx = std::max(r.nx, ix - r.x);
    r.ny = std::max(r.ny, iy - r.y);
}

om::RefPtr<ilImage> TpLassoSelect::copySelectedPixels(int32_t& x, int32_t& y) {
    om::RefPtr<ilImage> out(new ilSmartImage(regionSelectToolsClearRgba()));
    x = region().x, y = region().y;
    if (!hasSelection()) {
        return out;
    }
    int32_t lx = 0, ly = 0;
    om::RefPtr<ilImage> layer = currentLayerCopy(lx, ly);
    if (!layer) {
        return out;
    }
    // The layer's pixels inside the polygon (premultiplied, scaled by the coverage as a whole).
    const ilTile r = region();
    // The region's width is a difference of positions, so the last column touched lies just
    // outside it: points from 10 to 20 give a width of 10. One more pixel on each side brings that
    // column in.
    const ilTile box{r.x - 1, r.y - 1, 0, r.nx + 2, r.ny + 2, 1};
    const std::vector<uint8_t> cover = outlineCoverage(box);
    std::vector<uint32_t> px(size_t(box.nx) * size_t(box.ny), 0);
    layer->getTile(box.x - lx, box.y - ly, 0, box.nx, box.ny, 1, px.data(), box.x - lx, box.y - ly, 0, box.nx,
                   box.ny, 1, nullptr);
    int32_t minX = box.nx, minY = box.ny, maxX = -1, maxY = -1;
    for (int32_t j = 0; j < box.ny; ++j) {
        for (int32_t i = 0; i < box.nx; ++i) {
            const size_t k = size_t(j) * size_t(box.nx) + size_t(i);
            const uint32_t m = cover[k];
            uint32_t v = px[k], o = 0;
            if (m != 255) {
                for (int shift = 0; shift < 32; shift += 8) {
                    o |= ((((v >> shift) & 0xFFu) * m + 127) / 255) << shift;
                }
                px[k] = v = o;
            }
            // Tested after the scaling, so pixels the outline removes do not widen the content
            // box. If none is left, maxX keeps its -1 and the empty image is returned with the
            // region unchanged.
            if (v != 0) {
                minX = std::min(minX, i), maxX = std::max(maxX, i);
                minY = std::min(minY, j), maxY = std::max(maxY, j);
            }
        }
    }
    if (maxX < 0) {
        return out;
    }
    // The lifted image starts at its own (0, 0) and the floating layer sits at the content's canvas
    // corner, so the pixels show exactly where they came from.
    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    std::vector<uint32_t> cut(size_t(w) * size_t(h));
    for (int32_t j = 0; j < h; ++j) {
        std::copy_n(px.begin() + ptrdiff_t(size_t(minY + j) * size_t(box.nx) + size_t(minX)), w,
                    cut.begin() + ptrdiff_t(size_t(j) * size_t(w)));
    }
    out->setTile(0, 0, 0, w, h, 1, cut.data(), 0, 0, 0, w, h, 1, nullptr);
    x = box.x + minX, y = box.y + minY;
    // From here on the region is the content's box, not the drawn one. Whatever needs the drawn
    // region has to run before the copy, as the mask building in extractSelection does.
    mutableRegion() = ilTile{x, y, 0, w, h, 1};
    return out;
}

bool TpLassoSelect::extractSelection(om::RefPtr<ilImage>& image, int32_t& x, int32_t& y) {
    RegionSelectToolsRedrawBlock block;
    auto wait = omWaitCursor::create();
    buildSelectionMask();
    backupLayerImage();
    // Unlike the rectangle, the lasso takes its corner from the copy, because the copy shrinks the
    // region to the content.
    image = copySelectedPixels(x, y);
    return true;
}

void TpLassoSelect::clearSelectedArea() {
    auto wait = omWaitCursor::create();
    cutHole();
}

// ---- crop ---------------------------------------------------------------------------------------------

bool TpRectCrop::activate() {
    TpSelectImpl::activate();
    updateOverlays();
    setFloatOnSelect(false);
    return true;
}

void TpRectCrop::removeButtonOverlays() {
    if (TpLSVBase* view = regionSelectToolsViewServices().overlayView(); view != nullptr && m_overlaysAdded) {
        view->removeOverlay(m_buttonImage.get(), true, true);
        view->removeOverlay(m_buttonHoverImage.get(), true, true);
    }
    // Reset even without a view, so that the next updateOverlays adds the overlays again instead
    // of moving ones that are gone.
    m_overlaysAdded = false;
    m_buttonShown = false;
}

bool TpRectCrop::deactivate() {
    removeButtonOverlays();
    return TpSelectImpl::deactivate();
}

bool TpRectCrop::hasCropRect() const {
    return (state() == kOutline || state() == kOutlineDrag) && region().nx > 0 && region().ny > 0;
}

void TpRectCrop::cropNow() {
    detachActivePuck();
    cropToSelection();
    resetSelection();
    updateOverlays();
}

void TpRectCrop::loadButtonImages() {
    if (m_buttonImage && m_buttonHoverImage) {
        return;
    }
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return;
    }
    // The scale factor belongs to the shared resource manager, so it is changed just for these two
    // loads and put back.
    const float saved = resources->scaleFactor;
    resources->scaleFactor = regionSelectToolsViewServices().uiScaleFactor();
    m_buttonImage = resources->loadImage(omString::IString(u"tool_Transform_Crop_Handle.png"), false);
    m_buttonHoverImage = resources->loadImage(omString::IString(u"tool_Transform_Crop_Handle_over.png"), false);
    resources->scaleFactor = saved;
    if (m_buttonImage) {
        m_buttonSize[0] = m_buttonImage->getWidth(), m_buttonSize[1] = m_buttonImage->getHeight();
    }
}

void TpRectCrop::updateOverlays() {
    loadButtonImages();
    const ilTile r = region();
    // The offset of 15 and the button's height are applied in canvas units; after the conversion
    // the place is limited in view pixels. With a view 800 wide and a button 40 wide, x is at most
    // 745.
    float bx = float(r.x + r.nx + 15), by = float(r.y - m_buttonSize[1] - 15);
    canvasToView(bx, by);
    int32_t vw = 0, vh = 0;
    regionSelectToolsViewServices().canvasWindowSize(vw, vh);
    m_buttonPos[0] = std::min(int32_t(bx), vw - m_buttonSize[0] - 15);
    m_buttonPos[1] = std::max(int32_t(by), m_buttonSize[1]);
    // Must be set before the opacities are read below, because both depend on it. Hiding the
    // button means an opacity of 0; the overlays themselves stay in the view until the tool is
    // deactivated.
    m_buttonShown = hasCropRect();
    TpLSVBase* view = regionSelectToolsViewServices().overlayView();
    if (view != nullptr && m_buttonImage && m_buttonHoverImage) {
        if (m_overlaysAdded) {
            view->moveOverlay(m_buttonImage.get(), m_buttonPos, true);
            view->moveOverlay(m_buttonHoverImage.get(), m_buttonPos, true);
            view->setOverlayOpacity(m_buttonImage.get(), buttonOpacity(), true);
            view->setOverlayOpacity(m_buttonHoverImage.get(), buttonHoverOpacity(), true);
        } else {
            view->addOverlay(m_buttonImage.get(), m_buttonPos, false, buttonOpacity(), true);
            view->addOverlay(m_buttonHoverImage.get(), m_buttonPos, false, 0.0f, true);
            m_overlaysAdded = true;
        }
    }
    regionSelectToolsViewServices().redrawCanvas();
}

bool TpRectCrop::hitsButton(float x, float y) const {
    if (!m_buttonImage) {
        return false;
    }
    return x > float(m_buttonPos[0]) && x < float(m_buttonPos[0] + m_buttonSize[0]) && y > float(m_buttonPos[1]) &&
           y < float(m_buttonPos[1] + m_buttonSize[1]);
}

void TpRectCrop::updateHover(float x, float y) {
    const uint8_t hover = hitsButton(x, y) && canEditCurrentLayer() ? 1 : 0;
    if (hover != m_buttonHover) {
        m_buttonHover = hover;
        updateOverlays();
    }
}

void TpRectCrop::updateCursor(float x, float y) {
    TpSelectImpl::updateCursor(x, y);
    updateHover(x, y);
}

void TpRectCrop::penDown(float x, float y) {
    // A press on the button crops at once and does not reach the base class, so it starts no new
    // outline.
    if (hasCropRect() && hitsButton(x, y) && canEditCurrentLayer()) {
        cropNow();
        return;
    }
    TpSelectImpl::penDown(x, y);
}

void TpRectCrop::penUp(float x, float y) {
    TpSelectImpl::penUp(x, y);
    updateOverlays();
}

// ---- installation -------------------------------------------------------------------------------------

namespace {

template <class Tool>
omTool* regionSelectToolsMakeTool(TpPindleToolManager& manager) {
    return new Tool(&manager);
}

}  // namespace

// Registers makers, so no tool is built here; each is created when its maker is called.
void installRegionSelectTools() {
    TpPindleToolManager::setToolMaker(TpToolId::kSelect, &regionSelectToolsMakeTool<TpRectSelect>);
    TpPindleToolManager::setToolMaker(TpToolId::kLasso, &regionSelectToolsMakeTool<TpLassoSelect>);
    TpPindleToolManager::setToolMaker(TpToolId::kCrop, &regionSelectToolsMakeTool<TpRectCrop>);
}
