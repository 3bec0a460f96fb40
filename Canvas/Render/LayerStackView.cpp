// The layer-stack view: overlay list, frame drawing with the tool outlines, invalidation and refresh of
// the window, and the display image's live, parked and dropped states.
#include "Canvas/Render/LayerStackView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Canvas/Render/MappedBounds.h"
#include "Canvas/Render/Renderer.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/PolygonClipper.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintOps/ImageBlender.h"
#include "native/Windows.h"

namespace {

// Keeps the overlay list, draws each frame and turns changes into window invalidation. An overlay
// change works out the view area it affects and passes it to invalidate(), which may paint at
// once, so the state is updated before that call. drawFrame() has the renderer draw the canvas,
// the outlines reported by the installed tools, the overlays of negative order and the placed
// images. Two timers feed the same path: one moves the selection dashes, the other collects the
// stack's refresh area. The display image can be swapped for a 1 x 1 placeholder and rebuilt later
// from a parked copy.
constexpr float kMinOverlayOpacity = 30.0f / 255.0f;
const ilTile kEmptyBox{0, 0, 0, 0, 0, 1};

using paint_manager_access::pm;

// An empty box is left out of the union, so that its position cannot pull the result towards the
// origin. This lets callers start from kEmptyBox and accumulate.
ilTile unite(const ilTile& a, const ilTile& b) {
    if (a.isEmpty()) {
        return b;
    }
    if (b.isEmpty()) {
        return a;
    }
    return ilTile::unionBox(a, b);
}

// Both sides move out, so the size grows by twice the margin: {10, 10} of 20 x 20 grown by 2
// becomes {8, 8} of 24 x 24. An empty box stops being empty, so test for emptiness before growing.
ilTile grown(const ilTile& box, int32_t by) {
    return ilTile{box.x - by, box.y - by, 0, box.nx + 2 * by, box.ny + 2 * by, 1};
}

bool windowRectEmpty(const native::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

TpLayerStackViewTools& defaultTools() {
    static TpLayerStackViewTools tools;
    return tools;
}

// Returns a reference to the pointer so that one function serves both reading and installing. Null
// means that the defaults are in use.
TpLayerStackViewTools*& installedTools() {
    static TpLayerStackViewTools* tools = nullptr;
    return tools;
}

// The width is multiplied by the tools' view scale factor, and the alpha starts opaque; the
// perspective guides overwrite it with their own.
TpLineStyle styleOf(int32_t kind, float width, uint8_t r, uint8_t g, uint8_t b) {
    TpLineStyle s;
    s.kind = kind;
    s.width = width * layerStackViewTools().viewScaleFactor();
    s.color[0] = r;
    s.color[1] = g;
    s.color[2] = b;
    s.color[3] = 255;
    return s;
}

TpLineStyle toolOutlineStyle() {
    return styleOf(1, 1.0f, 0, 0, 0);
}

// Points of a polyline from canvas to view coordinates.
std::vector<float> canvasToView(const float* xy, int32_t count) {
    // Works on a copy, so the stored canvas points stay unchanged for the next frame. xy must hold
    // count pairs.
    std::vector<float> out(xy, xy + size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        layerStackViewTools().canvasToView(out[size_t(i) * 2], out[size_t(i) * 2 + 1]);
    }
    return out;
}

// The context must be cast back to the exact type that was passed to platformStartTimer, here the
// window view and in antsTimerTick the base view.
void refreshTimerTick(void* context) {
    static_cast<TpWinLayerStackView*>(context)->refreshFromStack();
}

void antsTimerTick(void* context) {
    static_cast<TpLayerStackView*>(context)->selectionTick();
}

}  // namespace

// ---- overlays -------------------------------------------------------------------------------------------

ilTile overlayBounds(const TpOverlayItem& item) {
    // An override counts only when both sides are at least 1, so setting an empty box returns the
    // item to its image bounds. While it counts, position and image size are ignored, and moving
    // the item does not move its bounds.
    if (item.boundsOverride.nx >= 1 && item.boundsOverride.ny >= 1) {
        return item.boundsOverride;
    }
    if (!item.image) {
        return kEmptyBox;
    }
    return ilTile{item.position[0], item.position[1], 0, item.image->size.x, item.image->size.y, 1};
}

// Answers the image to draw at full strength for a given opacity. Above 0.996 the source itself is
// shared; below 30/255 (about 0.118) there is nothing to show and the result is null; in between a
// faded copy is made.
om::RefPtr<ilImage> makeOverlayDisplayImage(ilImage* image, float opacity) {
    if (image == nullptr) {
        return nullptr;
    }
    if (opacity > 0.996f) {
        return om::RefPtr<ilImage>(image);
    }
    if (opacity < kMinOverlayOpacity) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image));
    copy->validate();
    // Maps the opacity onto 30 to 255 so that a visible overlay never gets very faint. Opacity 0.5
    // gives 142.5, cut to 142, and the rounding below brings the alpha back to 142.
    float a = float(int32_t(opacity * 225.0f + 30.0f) & 0xFF) / 255.0f;
    if (a < 0.0001f) {
        a = 0;
    } else if (a > 0.9999f) {
        a = 1;
    }
    const uint8_t alpha = uint8_t(int32_t(a * 255.0f + 0.5f));
    // Every premultiplied pixel scaled by the alpha: the target kept where the source has alpha.
    const uint8_t colour[4] = {0, 0, 0, alpha};
    ImageBlender blender(copy.get());
    blender.set_blend_op(3);
    blender.fill_rect(0, 0, copy->size.x, copy->size.y, colour);
    return om::RefPtr<ilImage>(copy.get());
}

// Turns the four corners about the pivot and takes the box around them. The box {0, 0} of 10 x 10
// turned by 90 degrees about the origin spans x from -10 to 0 and y from 0 to 10, giving {-10, 0}
// of 11 x 11; the extra 1 makes up for fractions lost when the sizes are cut to integers.
ilTile rotatedBounds(const ilTile& box, const Transform2D& t) {
    const float xs[4] = {float(box.x), float(box.x + box.nx), float(box.x + box.nx), float(box.x)};
    const float ys[4] = {float(box.y), float(box.y), float(box.y + box.ny), float(box.y + box.ny)};
    const double angle = double(t.rotation) * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const float dx = xs[i] - t.pivotX, dy = ys[i] - t.pivotY;
        const float rx = dx * c - dy * s, ry = dx * s + dy * c;
        x0 = i == 0 ? rx : std::min(x0, rx);
        y0 = i == 0 ? ry : std::min(y0, ry);
        x1 = i == 0 ? rx : std::max(x1, rx);
        y1 = i == 0 ? ry : std::max(y1, ry);
    }
    return ilTile{int32_t(x0 + t.pivotX), int32_t(y0 + t.pivotY), 0, int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1), 1};
}

// The list owns its items, so every pointer handed out by addOverlay() ends here at the latest.
TpLSVBase::~TpLSVBase() {
    for (TpOverlayItem* item : m_overlays) {
        delete item;
    }
    m_overlays.clear();
}

// Compares the original image, not the display image, so a faded copy obtained from overlayAt() is
// not found. When several items show the same image, the one lowest in the order is answered.
TpOverlayItem* TpLSVBase::itemShowing(ilImage* image) const {
    if (image == nullptr) {
        return nullptr;
    }
    for (TpOverlayItem* item : m_overlays) {
        if (item->image.get() == image) {
            return item;
        }
    }
    return nullptr;
}

// Keeps the list ascending by order, which drawing and addOverlay() rely on. The sort is stable,
// so items of equal order keep their relative places.
void TpLSVBase::sortOverlays() {
    std::stable_sort(m_overlays.begin(), m_overlays.end(),
                     [](const TpOverlayItem* a, const TpOverlayItem* b) { return a->zOrder < b->zOrder; });
}

// The returned item stays owned by the list and is a handle for the item methods. position must
// point to two values even if nothing is invalidated.
TpOverlayItem* TpLSVBase::addOverlay(ilImage* image, const int32_t position[2], bool updateNow, float opacity,
                                     bool invalidateIt) {
    if (image == nullptr) {
        return nullptr;
    }
    auto* item = new TpOverlayItem;
    item->image = image;
    item->position[0] = position[0];
    item->position[1] = position[1];
    item->opacity = opacity;
    // The highest order + 1 (kept at the largest value, which has no successor); the lowest value first.
    item->zOrder = std::numeric_limits<int32_t>::min();
    if (!m_overlays.empty()) {
        // The last item has the highest order because the list is sorted. Starting from the lowest
        // integer keeps default orders negative, which is what drawOverlays() draws: the first
        // overlay gets the minimum, the second the minimum + 1.
        const int32_t highest = m_overlays.back()->zOrder;
        item->zOrder = highest < std::numeric_limits<int32_t>::max() ? highest + 1 : highest;
    }
    m_overlays.push_back(item);
    sortOverlays();
    // Built before the invalidate call, since an immediate update can draw the item inside it.
    item->displayImage = makeOverlayDisplayImage(image, opacity);
    if (invalidateIt) {
        invalidate(overlayBounds(*item), updateNow);
    }
    return item;
}

bool TpLSVBase::hasOverlay(ilImage* image) const {
    return itemShowing(image) != nullptr;
}

// Only compares pointers and never reads through the argument, so a handle whose item was removed
// can be passed here and gives null.
TpOverlayItem* TpLSVBase::findOverlayItem(TpOverlayItem* item) const {
    return std::find(m_overlays.begin(), m_overlays.end(), item) != m_overlays.end() ? item : nullptr;
}

// Each output pointer may be null to skip that value. An unknown item leaves the outputs untouched
// and answers false.
bool TpLSVBase::overlayItemInfo(TpOverlayItem* item, ilImage** image, int32_t position[2], ilTile* bounds,
                                float* opacity, int32_t* z) const {
    if (item == nullptr || findOverlayItem(item) == nullptr) {
        return false;
    }
    if (image != nullptr) {
        *image = item->image.get();
    }
    if (position != nullptr) {
        position[0] = item->position[0];
        position[1] = item->position[1];
    }
    if (bounds != nullptr) {
        *bounds = overlayBounds(*item);
    }
    if (opacity != nullptr) {
        *opacity = item->opacity;
    }
    if (z != nullptr) {
        *z = item->zOrder;
    }
    return true;
}

bool TpLSVBase::overlayInfo(ilImage* image, int32_t position[2], ilTile* bounds, float* opacity, int32_t* z) const {
    return overlayItemInfo(itemShowing(image), nullptr, position, bounds, opacity, z);
}

bool TpLSVBase::overlayAt(int32_t index, ilImage** image, int32_t position[2], ilTile* bounds, float* opacity,
                          int32_t* z) const {
    if (index < 0 || index >= overlayCount()) {
        return false;
    }
    TpOverlayItem* item = m_overlays[size_t(index)];
    overlayItemInfo(item, image, position, bounds, opacity, z);
    // The display image already contains the fade, so the opacity is answered as 1 to keep it from
    // being applied twice. Without a display image the original and its real opacity stay in
    // place.
    if (item->displayImage) {
        if (image != nullptr) {
            *image = item->displayImage.get();
        }
        if (opacity != nullptr) {
            *opacity = 1.0f;
        }
    }
    return true;
}

// force has two effects: it lets an unchanged position through, and it asks for an immediate
// repaint.
bool TpLSVBase::moveItem(TpOverlayItem* item, const int32_t position[2], bool force, bool rotated) {
    if (item == nullptr) {
        return false;
    }
    if (item->position[0] == position[0] && item->position[1] == position[1] && !force) {
        return false;
    }
    // Taken before the position changes, because the area the item leaves needs repainting as well
    // as the one it enters.
    const ilTile oldBounds = overlayBounds(*item);
    item->position[0] = position[0];
    item->position[1] = position[1];
    ilTile box = grown(unite(oldBounds, overlayBounds(*item)), 2);
    // Only moves by item handle ask for this. The box is turned with the current view so that the
    // area invalidated covers the item as rotated.
    if (rotated) {
        const Transform2D* t = pm().GetViewTransform(PaintManager::kCurrent);
        if (t != nullptr && t->rotation != 0) {
            box = rotatedBounds(box, *t);
        }
    }
    invalidate(box, force);
    return true;
}

bool TpLSVBase::moveOverlay(ilImage* image, const int32_t position[2], bool force) {
    return moveItem(itemShowing(image), position, force, false);
}

bool TpLSVBase::moveOverlayItem(TpOverlayItem* item, const int32_t position[2], bool force) {
    return moveItem(findOverlayItem(item), position, force, true);
}

bool TpLSVBase::setItemOpacity(TpOverlayItem* item, float opacity, bool force) {
    // With force, an equal opacity still rebuilds the display image, which is how one can be made
    // again after the item's image was replaced.
    if (item == nullptr || (item->opacity == opacity && !force)) {
        return false;
    }
    item->opacity = opacity;
    item->displayImage = makeOverlayDisplayImage(item->image.get(), opacity);
    invalidate(overlayBounds(*item), force);
    return true;
}

bool TpLSVBase::setOverlayOpacity(ilImage* image, float opacity, bool force) {
    return setItemOpacity(itemShowing(image), opacity, force);
}

bool TpLSVBase::setOverlayItemOpacity(TpOverlayItem* item, float opacity, bool force) {
    return setItemOpacity(findOverlayItem(item), opacity, force);
}

void TpLSVBase::setOverlayItemBounds(TpOverlayItem* item, const ilTile& bounds, bool updateNow) {
    if (findOverlayItem(item) == nullptr) {
        return;
    }
    // The old bounds are read before the override changes, so that shrinking or clearing it also
    // repaints the area given up.
    const ilTile oldBounds = overlayBounds(*item);
    item->boundsOverride = bounds;
    invalidate(unite(oldBounds, overlayBounds(*item)), updateNow);
}

bool TpLSVBase::setItemZ(TpOverlayItem* item, int32_t z, bool updateNow) {
    if (item == nullptr || item->zOrder == z) {
        return false;
    }
    item->zOrder = z;
    sortOverlays();
    invalidate(overlayBounds(*item), updateNow);
    return true;
}

bool TpLSVBase::setOverlayZ(ilImage* image, int32_t z, bool updateNow) {
    return setItemZ(itemShowing(image), z, updateNow);
}

bool TpLSVBase::setOverlayItemZ(TpOverlayItem* item, int32_t z, bool updateNow) {
    return setItemZ(findOverlayItem(item), z, updateNow);
}

// Redistributes the orders the listed items already have, following the ascending keys, so items
// outside the list keep their orders. With A, B, C at 5, 7, 9 and keys 3, 1, 2 the sequence is B,
// C, A, and they receive 5, 7, 9 in turn.
void TpLSVBase::reorderOverlays(std::vector<std::pair<TpOverlayItem*, int32_t>> list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<TpOverlayItem*> entries;
    std::vector<int32_t> orders;
    for (const auto& [item, key] : list) {
        (void)key;
        // Unknown items and repeats are dropped, so there is exactly one order for each entry.
        if (findOverlayItem(item) != nullptr && std::find(entries.begin(), entries.end(), item) == entries.end()) {
            entries.push_back(item);
            orders.push_back(item->zOrder);
        }
    }
    std::sort(orders.begin(), orders.end());
    size_t first = 0, last = entries.size();
    // Trims the entries at both ends that already have their final order, so that only the changed
    // middle is repainted. If nothing remains, there is no repaint at all.
    while (first < last && entries[first]->zOrder == orders[first]) {
        ++first;
    }
    while (last > first && entries[last - 1]->zOrder == orders[last - 1]) {
        --last;
    }
    if (first == last) {
        return;
    }
    ilTile changed = kEmptyBox;
    for (size_t i = first; i < last; ++i) {
        entries[i]->zOrder = orders[i];
        changed = unite(changed, overlayBounds(*entries[i]));
    }
    sortOverlays();
    invalidate(changed, true);
}

bool TpLSVBase::replaceItemImage(TpOverlayItem* item, ilImage* newImage, bool updateNow) {
    if (item == nullptr || !item->image || newImage == nullptr) {
        return false;
    }
    const ilTile oldBounds = overlayBounds(*item);
    item->image = newImage;
    // The old display image shows the replaced picture, so it is dropped and not rebuilt here.
    // overlayAt() then answers the new image with the item's own opacity, and the renderer gets
    // that opacity to apply.
    item->displayImage.reset();
    invalidate(unite(oldBounds, overlayBounds(*item)), updateNow);
    return true;
}

bool TpLSVBase::replaceOverlayImage(ilImage* oldImage, ilImage* newImage, bool updateNow) {
    if (oldImage == nullptr || newImage == nullptr) {
        return false;
    }
    return replaceItemImage(itemShowing(oldImage), newImage, updateNow);
}

bool TpLSVBase::replaceOverlayItemImage(TpOverlayItem* item, ilImage* newImage, bool updateNow) {
    return replaceItemImage(findOverlayItem(item), newImage, updateNow);
}

// item must be null or in the list, which both callers ensure through their look-up; erasing a
// position that was not found would be undefined.
bool TpLSVBase::removeItem(TpOverlayItem* item, bool updateNow, bool invalidateIt) {
    if (item == nullptr) {
        return false;
    }
    m_overlays.erase(std::find(m_overlays.begin(), m_overlays.end(), item));
    // The item has already left the list, so an immediate repaint no longer draws it, but it is
    // deleted only afterwards because its bounds are still needed.
    if (invalidateIt) {
        invalidate(overlayBounds(*item), updateNow);
    }
    delete item;
    return true;
}

bool TpLSVBase::removeOverlay(ilImage* image, bool updateNow, bool invalidateIt) {
    return removeItem(itemShowing(image), updateNow, invalidateIt);
}

bool TpLSVBase::removeOverlayItem(TpOverlayItem*& item, bool updateNow, bool invalidateIt) {
    TpOverlayItem* found = findOverlayItem(item);
    // The caller's handle is cleared even when the item was not found, so no stale pointer stays
    // behind.
    item = nullptr;
    return removeItem(found, updateNow, invalidateIt);
}

void TpLSVBase::setFullRedraw(bool on) {
    if ((m_fullRedraw != 0) == on) {
        return;
    }
    // Set before the call, so that turning it on already makes this invalidation cover the whole
    // window.
    m_fullRedraw = on ? 1 : 0;
    invalidate(clientBox(), true);
}

// ---- what the frame asks of the tools ---------------------------------------------------------------------

void TpLayerStackViewTools::canvasToView(float& x, float& y) {
    pm().CanvasToView(x, y, PaintManager::kCurrent);
}

// The tools are not owned and must outlive their use here. Null returns to the built-in defaults.
void setLayerStackViewTools(TpLayerStackViewTools* tools) {
    installedTools() = tools;
}

TpLayerStackViewTools& layerStackViewTools() {
    return installedTools() != nullptr ? *installedTools() : defaultTools();
}

// ---- the frame ----------------------------------------------------------------------------------------------

TpLayerStackView::~TpLayerStackView() {
    // The timer holds a pointer to this view, so it must not outlive it.
    stopAntsTimer();
}

void TpLayerStackView::stopAntsTimer() {
    if (m_antsTimer != 0) {
        platformStopTimer(m_antsTimer);
        m_antsTimer = 0;
    }
}

void TpLayerStackView::advanceDashes() {
    renderer().advanceDashes();
}

// Layers go from bottom to top: canvas, tool outlines, overlays, then the under, placed and over
// images. Everything after the canvas needs a document source, while endFrame() runs in either
// case to match beginFrame().
void TpLayerStackView::drawFrame(const ilTile& paintBox, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) {
    TpRenderer& r = renderer();
    r.beginFrame(paintBox);
    r.drawCanvas(!holdDisplay(), direct, rotateOnly, snapshot);
    TpRendererSource* source = r.source();
    if (source != nullptr && source->isDocument()) {
        // A frame drawn for a snapshot leaves out the tool outlines but still gets overlays and
        // images.
        if (snapshot == nullptr) {
            drawToolOutlines(r, rotateOnly);
        }
        drawOverlays(r);
        const int32_t origin[2] = {0, 0};
        (void)origin;
        if (m_underImage) {
            r.drawImage(m_underImage.get(), m_imagePosition, 1.0f);
        }
        if (m_placedImage) {
            r.drawImage(m_placedImage.get(), m_placedPosition, 1.0f);
        }
        if (m_overImage) {
            r.drawImage(m_overImage.get(), m_imagePosition, 1.0f);
        }
    }
    r.endFrame();
}

void TpLayerStackView::drawToolOutlines(TpRenderer& r, bool rotateOnly) {
    TpLayerStackViewTools& tools = layerStackViewTools();
    // Crop: the canvas outside the rectangle shaded, then its outline.
    ilTile crop = kEmptyBox;
    bool dragging = false;
    // While the crop is being dragged neither the shading nor this outline is drawn; the dragged
    // shape comes from the tool outline below.
    if (tools.isToolRegistered(31) && tools.cropRectangle(crop, dragging) && crop.nx > 0 && crop.ny > 0 && !dragging) {
        r.shadeOutside(crop, rotateOnly);
        const std::vector<float> corners = tools.cropOutline();
        // Four corners as x, y pairs need 8 values.
        if (corners.size() >= 8) {
            r.drawPolyline(corners.data(), 4, true, styleOf(0, 1.0f, 255, 255, 255), false);
        }
    }
    drawSelectionOutline(r);
    const int32_t active = tools.activeToolId();
    bool cropDragging = false;
    // Asked again because the test above may stop before reaching cropRectangle(), which would
    // leave its dragging flag unset.
    if (active == 31) {
        ilTile unused = kEmptyBox;
        tools.cropRectangle(unused, cropDragging);
    }
    if ((active == 29 && tools.outlineInProgress(29)) || (active == 30 && tools.outlineInProgress(30)) ||
        (active == 31 && cropDragging) || (active == 32 && tools.outlineInProgress(29))) {
        std::vector<float> points = tools.toolOutlineTopDown();
        // These points measure y from the opposite edge, so each y is mirrored in the client
        // height: with height 600, y 100 becomes 500. The loop starts at 1 and steps by 2 to reach
        // only the y values.
        const float height = float(clientHeight());
        for (size_t i = 1; i < points.size(); i += 2) {
            points[i] = height - points[i];
        }
        if (points.size() >= 2) {
            r.drawPolyline(points.data(), int32_t(points.size() / 2), true, toolOutlineStyle(), true);
        }
    }
    if ((active == 4 || active == 32) && tools.transformOutlineVisible()) {
        for (const std::vector<float>& outline : tools.transformOutlines()) {
            if (outline.size() >= 2) {
                // The transform outlines come in canvas coordinates and are mapped here, while the
                // guides, shape preview and symmetry axes are passed on as they are.
                const std::vector<float> view = canvasToView(outline.data(), int32_t(outline.size() / 2));
                r.drawPolyline(view.data(), int32_t(view.size() / 2), true, toolOutlineStyle(), false);
            }
        }
    }
    for (const TpLayerStackViewTools::GuideLine& line : tools.perspectiveGuides()) {
        if (line.points.size() >= 2) {
            TpLineStyle style = styleOf(line.dashed ? 1 : 0, 1.0f, line.color[0], line.color[1], line.color[2]);
            style.color[3] = line.color[3];
            r.drawPolyline(line.points.data(), int32_t(line.points.size() / 2), line.closed, style, false);
        }
    }
    std::vector<float> shape;
    bool shapeClosed = false;
    if (tools.shapePreview(shape, shapeClosed) && shape.size() >= 2) {
        r.drawPolyline(shape.data(), int32_t(shape.size() / 2), shapeClosed, toolOutlineStyle(), false);
    }
    float opacity = 0;
    if (tools.symmetryShown(opacity) && opacity > 0) {
        // The axes fade by colour and not by alpha: opacity 1 gives grey 128, opacity 0.5 gives
        // 192, and values near 0 approach white.
        const uint8_t g = uint8_t(255 - int32_t(127.5f * opacity));
        const TpLineStyle style = styleOf(1, 1.0f, g, g, g);
        for (const std::vector<float>& axis : tools.symmetryAxes()) {
            if (axis.size() >= 4) {
                r.drawPolyline(axis.data(), int32_t(axis.size() / 2), false, style, false);
            }
        }
    }
}

// Rebuilds the mask from the stack's selection layer, cut to the canvas. With no stack, layer,
// selection or canvas area the mask is cleared.
void reloadMaskFromSelectionLayer(MaskImage& mask, LayerStack* stack) {
    ilImage* layer = stack != nullptr ? stack->GetSelectionMaskImage() : nullptr;
    const ilTile canvas = Masking::currentCanvasTile();
    if (layer == nullptr || !stack->HasSelection() || canvas.nx < 1 || canvas.ny < 1) {
        mask.clear();
        return;
    }
    int32_t sx = 0, sy = 0;
    pm().GetSelectionLayerPosition(sx, sy, PaintManager::kCurrent);
    std::vector<uint8_t> bytes(size_t(canvas.nx) * size_t(canvas.ny), 0);
    // The layer has its own origin, so canvas positions are shifted by the layer position: with
    // the layer at x 20, canvas x 0 is read from layer x -20.
    layer->getTile(canvas.x - sx, canvas.y - sy, 0, canvas.nx, canvas.ny, 1, bytes.data(), canvas.x - sx,
                   canvas.y - sy, 0, canvas.nx, canvas.ny, 1, nullptr);
    bool any = false;
    for (uint8_t& b : bytes) {
        // The layer stores the inverse of the mask, so 255 there becomes 0, unselected. If all
        // values end up 0, nothing is selected and the mask is cleared instead of holding a blank
        // image.
        b = uint8_t(255 - b);
        any = any || b != 0;
    }
    if (!any) {
        mask.clear();
        return;
    }
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilZeroGreyPixel()));
    image->setTile(canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1, bytes.data(), canvas.x, canvas.y, 0, canvas.nx,
                   canvas.ny, 1, nullptr);
    mask.setImage(image);
}

// Runs in three steps: reload the mask if requested, trace outlines again if the mask changed,
// then draw the cached outlines. The traced points are in canvas coordinates, so panning or
// zooming needs no new trace.
void TpLayerStackView::drawSelectionOutline(TpRenderer& r) {
    TpLayerStackViewTools& tools = layerStackViewTools();
    if (tools.isRedoingGroup()) {
        return;
    }
    om::RefPtr<MaskImageManager> manager = MaskImageManager::instance();
    om::RefPtr<MaskImage> mask = manager->getMask();
    LayerStack* stack = pm().GetCurrentLayerStack();
    if (manager->reloadFromSelectionLayer() != 0) {
        // Cleared before the reload, so that one request leads to one reload.
        manager->setReloadFromSelectionLayer(0);
        reloadMaskFromSelectionLayer(*mask, stack);
    }
    if (mask->hasChanged()) {
        mask->clearChanged();
        manager->clearOutlines();
        const ilTile canvas = Masking::currentCanvasTile();
        for (const std::vector<float>& polygon : Masking::traceOutlines(*mask)) {
            const int32_t count = int32_t(polygon.size() / 2);
            // Not freed here: the pointer passes into the manager's outline list with the append
            // below.
            auto* xy = new float[polygon.size()];
            for (int32_t i = 0; i < count; ++i) {
                float& x = xy[i * 2];
                float& y = xy[i * 2 + 1];
                // Points are held inside the canvas and then moved back by half a pixel, except on
                // the canvas edges, so that an outline along the border stays on it. On a canvas
                // from 0 to 100, x 40 becomes 39.5 while 0 and 100 stay.
                x = std::clamp(polygon[size_t(i) * 2], float(canvas.x), float(canvas.x + canvas.nx));
                y = std::clamp(polygon[size_t(i) * 2 + 1], float(canvas.y), float(canvas.y + canvas.ny));
                if (x != float(canvas.x) && x != float(canvas.x + canvas.nx)) {
                    x -= 0.5f;
                }
                if (y != float(canvas.y) && y != float(canvas.y + canvas.ny)) {
                    y -= 0.5f;
                }
            }
            manager->outlines().append(OutlinePolyline{xy, count});
        }
    }
    omArrayOf<OutlinePolyline>& outlines = manager->outlines();
    if (!outlines.empty()) {
        // The timer runs only while there are outlines. A handle that is not positive is stored as
        // 0, so a failed start is tried again at the next draw.
        if (m_antsTimer == 0) {
            const int32_t handle = platformStartTimer(60, antsTimerTick, this);
            m_antsTimer = handle > 0 ? handle : 0;
        }
        const TpLineStyle style = styleOf(2, 1.0f, 0, 0, 0);
        for (const OutlinePolyline& line : outlines) {
            const std::vector<float> view = canvasToView(line.points, line.count);
            r.drawPolyline(view.data(), line.count, true, style, true);
        }
    } else {
        stopAntsTimer();
    }
}

void TpLayerStackView::drawOverlays(TpRenderer& r) {
    for (int32_t i = 0; i < overlayCount(); ++i) {
        ilImage* image = nullptr;
        int32_t position[2] = {0, 0};
        float opacity = 0;
        int32_t z = 0;
        overlayAt(i, &image, position, nullptr, &opacity, &z);
        // Overlays of order 0 and above are not drawn here. The opacity test drops items too faint
        // to have a display image, for which overlayAt() answers the original image.
        if (z < 0 && opacity >= kMinOverlayOpacity && image != nullptr) {
            r.drawImage(image, position, opacity);
        }
    }
}

// position is read even when the image is null, so it must always point to two values.
void TpLayerStackView::setPlacedImage(ilImage* image, const int32_t position[2]) {
    const ilTile oldBounds = m_placedImage ? ilTile{m_placedPosition[0], m_placedPosition[1], 0,
                                                    m_placedImage->size.x, m_placedImage->size.y, 1}
                                           : kEmptyBox;
    m_placedPosition[0] = position[0];
    m_placedPosition[1] = position[1];
    m_placedImage = image;
    if (image != nullptr) {
        // The old area is only marked, and the second call requests the update, so one repaint can
        // cover both places.
        invalidate(oldBounds, false);
        invalidate(ilTile{position[0], position[1], 0, image->size.x, image->size.y, 1}, true);
    }
}

// Moves the dashes one step and repaints only the area around the selection. The mask bounds are
// mapped to the view by their corners, so a rotated view is covered too.
void TpLayerStackView::selectionTick() {
    LayerStack* stack = pm().GetCurrentLayerStack();
    if (stack == nullptr) {
        return;
    }
    om::RefPtr<MaskImage> mask = MaskImageManager::instance()->getMask();
    ilTile box = mappedCornerBounds(grown(mask->bounds(), 1), [&](float& x, float& y) {
                     stack->CanvasToView(x, y);
                 }).covering();
    // The scale is cut to an integer, so the margin follows the zoom: scale 1 moves the left edge
    // by 4 and widens by 8, while a scale below 1 gives 2 and 4. A left or top edge at or before 0
    // is not moved, as it already reaches the window border.
    const int32_t sx = int32_t(stack->viewTransform.scaleX), sy = int32_t(stack->viewTransform.scaleY);
    if (box.x > 0) {
        box.x -= sx * 2 + 2;
    }
    if (box.y > 0) {
        box.y -= sy * 2 + 2;
    }
    box.nx += sx * 4 + 4;
    box.ny += sy * 4 + 4;
    // Done before the invalidate, which can paint immediately and has to show the new dash
    // position.
    advanceDashes();
    invalidate(box, true);
}

// ---- the window binding -------------------------------------------------------------------------------------

TpWinLayerStackView::TpWinLayerStackView(int32_t stackIndex, const ViewerParms& parms)
    : m_stackIndex(stackIndex), m_viewerParms(parms) {
    // The parameters are a copy, so the owner must be pointed at this view before the renderer is
    // attached to them.
    m_viewerParms.owner = this;
    renderer();
}

TpWinLayerStackView::~TpWinLayerStackView() {
    // Stopped first, because a tick calls renderer(), which would create a new renderer after the
    // old one is deleted.
    stopRefreshTimer();
    delete m_renderer;
    m_renderer = nullptr;
    m_parkedCopy.reset();
    stopAntsTimer();
}

// Creates the renderer on first use, or after setRenderer(nullptr). It receives the address of
// m_viewerParms, so the view must stay at its place in memory while the renderer lives.
TpRenderer& TpWinLayerStackView::renderer() {
    if (m_renderer == nullptr) {
        m_renderer = TpWinRendererFactory::instance().createRenderer();
        m_renderer->attachLayerStack(&m_viewerParms, m_stackIndex);
    }
    return *m_renderer;
}

// Takes ownership. The new renderer must not be the current one, which is deleted first; the stack
// index is read before that so the new one shows the same stack, or -1 if there was none.
void TpWinLayerStackView::setRenderer(TpRenderer* renderer) {
    const int32_t stack = m_renderer != nullptr ? m_renderer->sourceStackIndex() : -1;
    delete m_renderer;
    m_renderer = renderer;
    if (m_renderer != nullptr) {
        m_renderer->attachLayerStack(&m_viewerParms, stack);
    }
}

ilTile TpWinLayerStackView::clientBox() {
    native::RECT client;
    if (m_viewerParms.window == nullptr || !native::GetClientRect(m_viewerParms.window, &client)) {
        return kEmptyBox;
    }
    return ilTile{client.left, client.top, 0, client.right - client.left, client.bottom - client.top, 1};
}

int32_t TpWinLayerStackView::clientHeight() {
    native::RECT client;
    if (m_viewerParms.window == nullptr || !native::GetClientRect(m_viewerParms.window, &client)) {
        return m_viewerParms.windowHeight;
    }
    return client.bottom - client.top;
}

// An empty box causes nothing, even in full-redraw mode; any other box then invalidates the whole
// client area, since a null rectangle means that to Windows.
void TpWinLayerStackView::invalidate(const ilTile& box, bool updateNow) {
    const native::RECT rect = m_viewerParms.windowRect(box);
    if (windowRectEmpty(rect)) {
        return;
    }
    native::InvalidateRect(m_viewerParms.window, m_fullRedraw != 0 ? nullptr : &rect, false);
    // UpdateWindow paints before it returns, so m_paintingNow is set for exactly that time. While
    // the display is held, the area stays invalid and waits for a later paint.
    if (updateNow && m_holdDisplay == 0) {
        m_paintingNow = 1;
        native::UpdateWindow(m_viewerParms.window);
        m_paintingNow = 0;
    }
}

void TpWinLayerStackView::refreshFromStack() {
    const int32_t stackIndex = renderer().sourceStackIndex();
    LayerStack* stack = stackIndex >= 0 ? pm().GetLayerStack(stackIndex) : nullptr;
    if (stack == nullptr) {
        return;
    }
    ilTile box = stack->GetRefreshRectInView();
    // Tested before growing, because an empty box grown by 1 would be 2 x 2 and cause a needless
    // repaint.
    if (!box.isEmpty()) {
        box = grown(box, 1);
    }
    const ilTile& pendingCanvas = stack->pendingRect;
    if (!pendingCanvas.isEmpty()) {
        // The pending rectangle is in canvas coordinates, so it is mapped to the view before
        // joining the refresh box.
        box = unite(box, renderer().source()->rectToViewBounds(pendingCanvas));
    }
    if (m_viewerParms.window == nullptr || !native::IsWindow(m_viewerParms.window)) {
        return;
    }
    const native::RECT rect = m_viewerParms.windowRect(box);
    if (box.isEmpty() || windowRectEmpty(rect)) {
        return;
    }
    // Set before UpdateWindow, which can run the paint at once and would otherwise miss it.
    m_viewerParms.redrawPending = 1;
    native::InvalidateRect(m_viewerParms.window, &rect, false);
    if (m_holdDisplay == 0) {
        native::UpdateWindow(m_viewerParms.window);
    }
}

// Answers -1 only when the renderer has no stack index; a missing stack or an empty area gives 0.
// In contrast to refreshFromStack(), the box is not widened and the pending rectangle is not
// included.
int32_t TpWinLayerStackView::refreshScreenRect() {
    const int32_t stackIndex = renderer().sourceStackIndex();
    if (stackIndex == -1) {
        return -1;
    }
    LayerStack* stack = pm().GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return 0;
    }
    const ilTile box = stack->GetRefreshRectInView();
    const native::RECT rect = m_viewerParms.windowRect(box);
    if (box.isEmpty() || windowRectEmpty(rect)) {
        return 0;
    }
    m_viewerParms.redrawPending = 1;
    native::InvalidateRect(m_viewerParms.window, &rect, false);
    if (m_holdDisplay == 0) {
        native::UpdateWindow(m_viewerParms.window);
    }
    return 0;
}

void TpWinLayerStackView::startRefreshTimer(int32_t interval) {
    // Any running timer is stopped first, so there is at most one and its handle is never lost.
    stopRefreshTimer();
    const int32_t handle = platformStartTimer(interval, refreshTimerTick, this);
    m_refreshTimer = handle > 0 ? handle : 0;
}

void TpWinLayerStackView::stopRefreshTimer() {
    platformStopTimer(m_refreshTimer);
    m_refreshTimer = 0;
}

void TpWinLayerStackView::invalidateCanvas() {
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm().GetCanvasRect(x, y, w, h, PaintManager::kCurrent);
    pm().InvalidateRect(ilTile{x, y, 0, w, h, 1}, PaintManager::kCurrent);
    refreshFromStack();
}

// Prefers the size of the placement's image and falls back to the bitmap size. The third value
// stays 0.
void TpWinLayerStackView::displaySize(int32_t size[3]) {
    size[0] = size[1] = size[2] = 0;
    if (m_viewerParms.displayPlacement.image) {
        size[0] = m_viewerParms.displayPlacement.image->size.x;
        size[1] = m_viewerParms.displayPlacement.image->size.y;
    } else {
        m_viewerParms.dibSize(size[0], size[1]);
    }
}

// Copies the display image into a smart image and leaves a 1 x 1 placeholder live. The result is
// borrowed from m_parkedCopy, and restoreDisplayImage() or dropDisplayImage() releases that hold.
// Without a display image, an earlier parked copy, if any, is answered.
ilImage* TpWinLayerStackView::parkDisplayImage() {
    ilImage* display = m_viewerParms.displayImage.get();
    if (display == nullptr) {
        return m_parkedCopy.get();
    }
    om::RefPtr<ilSmartImage> parked(new ilSmartImage(ilPixel()));
    const int32_t w = display->size.x, h = display->size.y;
    display->copyTile(0, 0, 0, w, h, 1, parked.get(), 0, 0, 0, nullptr, 0);
    m_parkedCopy = om::RefPtr<ilImage>(parked.get());
    m_viewerParms.displayImage = om::RefPtr<ilImage>(new ilKVMemoryImg(1, 1, 1, 4, ilUChar, ilInterleaved));
    // The display image is now another object, so the bitmap has to be bound again; restoring and
    // dropping do the same.
    pm().BindDisplayBitmap(&m_viewerParms, PaintManager::kCurrent);
    return m_parkedCopy.get();
}

void TpWinLayerStackView::restoreDisplayImage() {
    if (m_parkedCopy) {
        ilTile bounds = kEmptyBox;
        ilSmartImage* parked = ilSmartImage::isSmartImage(m_parkedCopy.get());
        if (parked != nullptr) {
            parked->getDataBounds(bounds);
        }
        // The copy below starts at 0, 0, so the size must reach the far edge of the data: bounds
        // at {10, 20} of 100 x 50 give 110 x 70. Without data the size is 1 x 1.
        const int32_t w = std::max(1, bounds.x + bounds.nx), h = std::max(1, bounds.y + bounds.ny);
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
        image->validate();
        m_parkedCopy->copyTile(0, 0, 0, w, h, 1, image.get(), 0, 0, 0, nullptr, 0);
        m_viewerParms.displayImage = om::RefPtr<ilImage>(image.get());
        pm().BindDisplayBitmap(&m_viewerParms, PaintManager::kCurrent);
    }
    m_parkedCopy.reset();
}

void TpWinLayerStackView::dropDisplayImage() {
    if (m_viewerParms.displayImage) {
        m_viewerParms.displayImage = om::RefPtr<ilImage>(new ilKVMemoryImg(1, 1, 1, 4, ilUChar, ilInterleaved));
        pm().BindDisplayBitmap(&m_viewerParms, PaintManager::kCurrent);
    }
    m_parkedCopy.reset();
}

// Finds the part of the canvas inside the client area. The canvas corners go to the view, are
// clipped to the client rectangle and return to canvas coordinates, where the box around them
// becomes canvasBox. If nothing is visible, both outputs stay empty.
void TpWinLayerStackView::visibleCanvasArea(const int32_t clientSize[2], int32_t stackIndex, ilTile& canvasBox,
                                            float result[4]) {
    result[0] = result[1] = result[2] = result[3] = 0;
    canvasBox = kEmptyBox;
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm().GetCanvasRect(x, y, w, h, stackIndex);
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, stackIndex);
    std::vector<PolygonClipper::Point> corners(4);
    const float cx[4] = {float(x), float(x + w), float(x + w), float(x)};
    const float cy[4] = {float(y), float(y), float(y + h), float(y + h)};
    for (int i = 0; i < 4; ++i) {
        float px = cx[i], py = cy[i];
        pm().CanvasToView(px, py, stackIndex);
        corners[size_t(i)].x = px;
        corners[size_t(i)].y = py;
    }
    // Clipping a rotated rectangle can leave more than four points, so the loop below uses the
    // clipped count and not 4.
    PolygonClipper clipper(0, 0, float(clientSize[0]), float(clientSize[1]));
    std::vector<PolygonClipper::Point> clipped;
    clipper.Clip(corners, clipped);
    if (clipped.empty()) {
        return;
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < clipped.size(); ++i) {
        float px = clipped[i].x, py = clipped[i].y;
        pm().ViewToCanvas(px, py, stackIndex);
        x0 = i == 0 ? px : std::min(x0, px);
        y0 = i == 0 ? py : std::min(y0, py);
        x1 = i == 0 ? px : std::max(x1, px);
        y1 = i == 0 ? py : std::max(y1, py);
    }
    // Position and size are each cut to integers: x from 10.7 to 20.2 gives x 10 and width 9. The
    // uncut values go on into result.
    canvasBox = ilTile{int32_t(x0), int32_t(y0), 0, int32_t(x1 - x0), int32_t(y1 - y0), 1};
    const Transform2D* t = pm().GetViewTransform(stackIndex);
    float rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
    const float qx[4] = {x0, x1, x1, x0};
    const float qy[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        // The canvas origin is added before the view transform is applied. Turned corners need a
        // new box around them, so result holds x, y, width and height of that box; without a
        // transform it is the shifted canvas area.
        float px = qx[i] + float(ox), py = qy[i] + float(oy);
        if (t != nullptr) {
            t->apply(px, py, true);
        }
        rx0 = i == 0 ? px : std::min(rx0, px);
        ry0 = i == 0 ? py : std::min(ry0, py);
        rx1 = i == 0 ? px : std::max(rx1, px);
        ry1 = i == 0 ? py : std::max(ry1, py);
    }
    result[0] = rx0;
    result[1] = ry0;
    result[2] = rx1 - rx0;
    result[3] = ry1 - ry0;
}
