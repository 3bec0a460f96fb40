/*
 * Shows, edits and snaps to perspective guides with one, two or three vanishing points or a
 * fisheye circle. The points live in the current document in canvas coordinates, while handles,
 * guide lines and snapping work in view pixels, so each use converts them afresh. A dragged handle
 * signals its mode, which turns the offset into a canvas point, stores it, recomputes the lines
 * and invalidates the changed area through the tool. Hovering moves the short guides at the cursor
 * along the same path. For a stroke, decideSnap must set up the calculator before snapPoint
 * projects onto its choice.
 */
#include "Tools/Guides/VanishingPointModes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Memory/KVMemoryImg.h"
#include "LayerGeometry/Transform2D.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/VanishingPointTool.h"

namespace {

constexpr double kVanishingPointModesPi = std::numbers::pi;

bool hasStack() {
    return tppg::documentStackIndex() != PaintManager::kNone;
}

// Length of one arm of a cursor guide, measured from the cursor. At a UI scale of 2 an arm is 100
// pixels, so the whole line is 200.
float halfLength() { return 50.0f * TpToolViewServices::current().uiScaleFactor(); }

void viewSize(float& w, float& h) {
    int32_t iw = 0, ih = 0;
    TpToolViewServices::current().canvasWindowSize(iw, ih);
    w = float(iw), h = float(ih);
}

// Scales to unit length, so (3, 4) becomes (0.6, 0.8). A zero or non-finite vector becomes (0, 0)
// instead of dividing by zero, so callers can receive a direction without length.
void normalize(float v[2]) {
    const double n = std::hypot(double(v[0]), double(v[1]));
    if (n > 0 && std::isfinite(n)) {
        v[0] = float(v[0] / n), v[1] = float(v[1] / n);
    } else {
        v[0] = v[1] = 0;
    }
}

// Unit direction from p to q. When the two coincide, as with the cursor exactly on a vanishing
// point, the result is (0, 0) and a guide drawn along it shrinks to a point.
void toward(const float p[2], const float q[2], float out[2]) {
    out[0] = q[0] - p[0], out[1] = q[1] - p[1];
    normalize(out);
}

// The infinite line through p0 and p1 clipped to the view rectangle, as two end points.
void lineAcrossView(const float p0[2], const float p1[2], std::vector<float>& out) {
    float w = 0, h = 0;
    viewSize(w, h);
    const double x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1];
    out.assign(4, 0.0f);
    // Two equal points give no direction. The point itself is returned twice, which also keeps the
    // divisions below away from 0/0.
    if (x0 == x1 && y0 == y1) {
        out = {p0[0], p0[1], p1[0], p1[1]};
        return;
    }
    // Upright and level lines are answered directly, since one of the two divisors below would be
    // zero for them.
    if (x0 == x1) {
        out = {p0[0], 0, p0[0], h};
        return;
    }
    if (y0 == y1) {
        out = {0, p0[1], w, p0[1]};
        return;
    }
    const auto yAt = [&](double x) { return ((x0 - x) * y1 - (x1 - x) * y0) / (x0 - x1); };
    const auto xAt = [&](double y) { return ((y0 - y) * x1 - (y1 - y) * x0) / (y0 - y1); };
    // Starts from the crossings with the left and right edges, then moves an end that lies above
    // or below the view along the line to that edge. In an 800 by 600 view, the line through (100,
    // 100) and (200, 300) meets x = 0 at y = -100 and x = 800 at y = 1500, so the ends become (50,
    // 0) and (350, 600).
    double ends[2][2] = {{0, yAt(0)}, {w, yAt(w)}};
    for (auto& e : ends) {
        if (e[1] < 0 || e[1] > h) {
            const double edge = e[1] < 0 ? 0 : h;
            e[0] = xAt(edge);
            // xAt has already put the end on the edge; the clamp makes its height exactly 0 or h.
            // A line passing wholly above or below the view gets the same point for both ends.
            e[1] = std::clamp(e[1], 0.0, double(h));
        }
    }
    out = {float(ends[0][0]), float(ends[0][1]), float(ends[1][0]), float(ends[1][1])};
}

TpPGItem lineItem(std::vector<float> points, uint32_t color, bool stippled) {
    TpPGItem item;
    item.points = std::move(points);
    item.color = color;
    item.stippled = stippled;
    return item;
}

}  // namespace

// ---- coordinates -------------------------------------------------------------------------------------------

namespace tppg {

// Looks the document up on each call, so the answer follows the current document slot. Null
// without a document, which callers have to check.
TpPerspectiveGuidesData* guidesData() {
    TpPindleDocument* document = slotDocument(currentDocumentSlot());
    return document != nullptr ? &document->perspectiveGuides() : nullptr;
}

// Answers kNone when the slot has no document, even if the paint manager still has a current
// stack. The conversions below rely on this through hasStack.
int32_t documentStackIndex() {
    return slotDocument(currentDocumentSlot()) != nullptr ? PaintManager::Instance().GetCurrentLayerStackIndex()
                                                          : PaintManager::kNone;
}

ilTile guidesCanvasRect() {
    ilTile rect{0, 0, 0, 0, 0, 0};
    if (hasStack()) {
        PaintManager::Instance().GetCanvasRect(rect.x, rect.y, rect.nx, rect.ny, PaintManager::kCurrent);
    }
    return rect;
}

// Default points are laid out from the canvas rectangle, so nothing is set while there is no
// document or the canvas is empty.
void initGuidesData() {
    TpPerspectiveGuidesData* data = guidesData();
    const ilTile canvas = guidesCanvasRect();
    if (data != nullptr && canvas.nx > 0 && canvas.ny > 0) {
        data->initDefaults(canvas.x, canvas.y, canvas.nx, canvas.ny);
    }
}

// Gives (0, 0) without a layer stack. The paint manager converts in place, so the input is copied
// first and stays unchanged.
void guidesCanvasToView(const float canvas[2], float view[2]) {
    if (!hasStack()) {
        view[0] = view[1] = 0;
        return;
    }
    view[0] = canvas[0], view[1] = canvas[1];
    PaintManager::Instance().CanvasToView(view[0], view[1], PaintManager::kCurrent);
}

void guidesViewToCanvas(const float view[2], float canvas[2]) {
    if (!hasStack()) {
        canvas[0] = canvas[1] = 0;
        return;
    }
    canvas[0] = view[0], canvas[1] = view[1];
    PaintManager::Instance().ViewToCanvas(canvas[0], canvas[1], PaintManager::kCurrent);
}

// The view transform holds degrees and the guides compute in radians: a turn of 90 gives about
// 1.571. Without a transform the view counts as unrotated.
double viewRotation() {
    const Transform2D* t = hasStack() ? PaintManager::Instance().GetViewTransform(PaintManager::kCurrent) : nullptr;
    return t != nullptr ? double(t->rotation) * kVanishingPointModesPi / 180.0 : 0.0;
}

// Scale from canvas lengths to view lengths, taken from the horizontal scale; 1 without a
// transform.
double viewZoom() {
    const Transform2D* t = hasStack() ? PaintManager::Instance().GetViewTransform(PaintManager::kCurrent) : nullptr;
    return t != nullptr ? double(t->scaleX) : 1.0;
}

// Box around count points stored as x, y pairs, with a margin of about 2 pixels so that the width
// of the drawn line is covered. Points (10, 20) and (30, 50) give a box at (8, 18), 24 wide and 34
// high. No points give an empty tile.
ilTile boundsOf(const float* points, int32_t count) {
    if (count <= 0) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (int32_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[2 * i]), maxX = std::max(maxX, points[2 * i]);
        minY = std::min(minY, points[2 * i + 1]), maxY = std::max(maxY, points[2 * i + 1]);
    }
    // A vanishing point can lie extremely far away when zoomed in. Limiting to 1e9 keeps the value
    // inside int32_t, where a larger float would have no defined conversion.
    const auto clampInt = [](double v) { return int32_t(std::clamp(v, -1e9, 1e9)); };
    return ilTile{clampInt(std::floor(minX - 2.0)), clampInt(std::floor(minY - 2.0)), 0,
                  clampInt(std::ceil(double(maxX) - minX + 4.0)), clampInt(std::ceil(double(maxY) - minY + 4.0)), 1};
}

}  // namespace tppg

// Recomputes the area to repaint from the items, and so has to follow a change to their points.
// The empty starting tile is replaced rather than merged, so the origin does not get into the box.
void TpPGRep::updateRect() {
    ilTile r{0, 0, 0, 0, 0, 1};
    for (const TpPGItem& item : items) {
        const ilTile b = tppg::boundsOf(item.points.data(), int32_t(item.points.size() / 2));
        if (!b.isEmpty()) {
            r = r.isEmpty() ? b : ilTile::unionBox(r, b);
        }
    }
    rect = r;
}

// ---- point handle ------------------------------------------------------------------------------------------

TpPGPointHandle::TpPGPointHandle(int32_t index) : m_index(index) {}

// Takes the picture off the view while the handle still owns its image, then drops the listeners.
TpPGPointHandle::~TpPGPointHandle() {
    hide();
    hoverEntered.clear();
    hoverLeft.clear();
    dragStarted.clear();
    dragEnded.clear();
    dragged.clear();
}

void TpPGPointHandle::loadImages() {
    // The first picture marks the set as loaded. If that one could not be loaded, the next show
    // tries again.
    if (m_images[0] != nullptr) {
        return;
    }
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return;
    }
    static const char16_t* const kNames[3] = {u"tool_handle.png", u"tool_handle_over.png", u"perspective_vp_lock.png"};
    // The scale belongs to the shared resource manager, so it is set just for these loads and put
    // back below. A failed load continues the loop instead of returning, so that the old value is
    // restored.
    const float savedScale = resources->scaleFactor;
    resources->scaleFactor = TpToolViewServices::current().uiScaleFactor();
    for (int i = 0; i < 3; ++i) {
        om::RefPtr<ilImage> loaded = resources->loadImage(omString::IString(kNames[i]), false);
        if (loaded == nullptr) {
            continue;
        }
        loaded->validate();
        // The view finds overlays by image, so every handle shows copies of its own.
        m_images[i] = ilKVMemoryImg::createCopy(loaded.get());
        // The first picture that loads sets the size for the three looks, and with it the centring
        // of the overlay.
        if (m_width == 0) {
            m_width = loaded->size.x, m_height = loaded->size.y;
        }
    }
    resources->scaleFactor = savedScale;
}

// Puts the handle on the overlay view at its stored position; does nothing if it is already shown
// or there is no view. A look without a picture falls back to the normal one.
void TpPGPointHandle::show() {
    TpLSVBase* view = TpToolViewServices::current().overlayView();
    if (m_item != nullptr || view == nullptr) {
        return;
    }
    loadImages();
    ilImage* image = m_images[m_look] != nullptr ? m_images[m_look].get() : m_images[0].get();
    if (image == nullptr) {
        return;
    }
    // Overlays are placed by their corner, the handle by its centre. With the centre at 100 and a
    // width of 25 the corner is 87.5, which rounds to 88.
    const int32_t at[2] = {int32_t(std::lround(m_position[0] - m_width * 0.5f)),
                           int32_t(std::lround(m_position[1] - m_height * 0.5f))};
    m_item = view->addOverlay(image, at, false, m_opacity, true);
}

void TpPGPointHandle::hide() {
    if (m_item == nullptr) {
        return;
    }
    if (TpLSVBase* view = TpToolViewServices::current().overlayView()) {
        view->removeOverlayItem(m_item, false, true);
    }
    // Forgotten even when the view is already gone, so the handle counts as hidden either way. A
    // running drag is dropped without dragEnded; callers that want it recorded must call release
    // first.
    m_item = nullptr;
    m_pressed = m_dragging = false;
}

// The position is kept while the handle is hidden too, and show uses it later.
void TpPGPointHandle::setPosition(float x, float y) {
    m_position[0] = x, m_position[1] = y;
    if (m_item != nullptr) {
        if (TpLSVBase* view = TpToolViewServices::current().overlayView()) {
            const int32_t at[2] = {int32_t(std::lround(x - m_width * 0.5f)), int32_t(std::lround(y - m_height * 0.5f))};
            view->moveOverlayItem(m_item, at, false);
        }
    }
}

// The box is centred on the position and includes its edges. A hidden handle is not hit.
bool TpPGPointHandle::hitTest(float x, float y) const {
    return m_item != nullptr && std::fabs(x - m_position[0]) <= float(halfWidth()) &&
           std::fabs(y - m_position[1]) <= float(halfHeight());
}

bool TpPGPointHandle::press(const TpPenEvent& pen) {
    if (m_item == nullptr) {
        return false;
    }
    // Pen samples times their pixelScale are view pixels, the unit of the handle positions.
    const float x = pen.x * pen.pixelScale, y = pen.y * pen.pixelScale;
    m_pressed = hitTest(x, y);
    m_dragging = false;
    if (m_pressed) {
        m_pressAt[0] = m_lastDrag[0] = x;
        m_pressAt[1] = m_lastDrag[1] = y;
    }
    return m_pressed;
}

// Follows the pen once the handle is pressed. Movement below one pixel on both axes is ignored,
// measured from the press until the drag starts and from the last report afterwards. Pressed at x
// = 100, a sample at 100.6 does nothing, 101.5 starts the drag and reports 1.5, and 102 is again
// too close to report.
void TpPGPointHandle::drag(const TpPenEvent& pen) {
    if (m_item == nullptr || !m_pressed) {
        return;
    }
    const float x = pen.x * pen.pixelScale, y = pen.y * pen.pixelScale;
    if (!m_dragging) {
        if (std::fabs(x - m_pressAt[0]) < 1.0f && std::fabs(y - m_pressAt[1]) < 1.0f) {
            return;
        }
        m_dragging = true;
        // Goes out before the first dragged signal, because the mode saves the starting point here
        // and adds the offsets to it.
        dragStarted.emitArgs<int32_t>(m_index);
    } else if (std::fabs(x - m_lastDrag[0]) < 1.0f && std::fabs(y - m_lastDrag[1]) < 1.0f) {
        return;
    }
    m_lastDrag[0] = x, m_lastDrag[1] = y;
    // Offsets count from the press, not from the previous report, so skipped samples lose nothing.
    dragged.emitArgs<int32_t, float, float, int32_t>(m_index, x - m_pressAt[0], y - m_pressAt[1], pen.modifiers);
}

void TpPGPointHandle::release() {
    const bool wasDragging = m_dragging;
    // Cleared before the signal, so a listener already finds the handle idle. A press that did not
    // become a drag sends no dragEnded.
    m_pressed = m_dragging = false;
    if (wasDragging) {
        dragEnded.emitArgs<int32_t>(m_index);
    }
}

// Switches between the normal and hovered looks and signals the change. A locked handle matches
// neither branch and keeps its look. The look changes before the signal, since onHoverLeft reads
// it to find out whether another handle is still hovered.
bool TpPGPointHandle::hover(const TpPenEvent& pen) {
    const bool hit = hitTest(pen.x * pen.pixelScale, pen.y * pen.pixelScale);
    if (m_look == kNormal && hit) {
        m_look = kHovered;
        refreshLook();
        hoverEntered.emitArgs<int32_t>(m_index);
    } else if (m_look == kHovered && !hit) {
        m_look = kNormal;
        refreshLook();
        hoverLeft.emitArgs<int32_t>(m_index);
    }
    return hit;
}

// Unlocking also turns a hovered look back to normal, without sending hoverLeft.
void TpPGPointHandle::setLockedLook(bool locked) {
    const int32_t look = locked ? kLocked : kNormal;
    if (look != m_look) {
        m_look = look;
        refreshLook();
    }
}

// Changes of up to about 0.1 are skipped to save overlay updates. The comparison is with the last
// accepted value, so small steps add up: from 1.0, a step to 0.95 is ignored and one to 0.85 is
// applied.
void TpPGPointHandle::setOpacity(float opacity) {
    if (std::fabs(opacity - m_opacity) <= 0.1f) {
        return;
    }
    m_opacity = opacity;
    if (m_item != nullptr) {
        if (TpLSVBase* view = TpToolViewServices::current().overlayView()) {
            view->setOverlayItemOpacity(m_item, opacity, false);
        }
    }
}

// Without a picture for the new look, the old picture stays on the view.
void TpPGPointHandle::refreshLook() {
    if (m_item == nullptr || m_images[m_look] == nullptr) {
        return;
    }
    if (TpLSVBase* view = TpToolViewServices::current().overlayView()) {
        view->replaceOverlayItemImage(m_item, m_images[m_look].get(), false);
        view->setOverlayItemOpacity(m_item, m_opacity, false);
    }
}

// ---- the mode interface ------------------------------------------------------------------------------------

void TpPerspectiveGuidesMode::redrawGuides(bool whole) {
    // A whole redraw does not take the collected dirty area, which therefore stays for the next
    // partial one.
    if (whole) {
        m_tool.invalidateView(nullptr);
        return;
    }
    const ilTile rect = takeDirtyRect();
    if (!rect.isEmpty()) {
        m_tool.invalidateView(&rect);
    }
}

// ---- the shared mode ---------------------------------------------------------------------------------------

#define TPPG_TEMPLATE template <int32_t Index, int32_t N, class CursorRep, class HorizonRep, class Calculator>
// Short forms of the template head and class name for the member definitions below. These are
// compiled through the explicit instantiations at the end of the file.
#define TPPG_MODE TpPGModeImpl<Index, N, CursorRep, HorizonRep, Calculator>

// Handle i stands for point i of this mode, and its index comes back in the signals. The handlers
// rely on that to find the point.
TPPG_TEMPLATE
TPPG_MODE::TpPGModeImpl(TpPerspectiveGuidesImpl& tool) : TpPerspectiveGuidesMode(tool) {
    for (int32_t i = 0; i < N; ++i) {
        auto& h = m_handles[size_t(i)];
        h = std::make_unique<TpPGPointHandle>(i);
        omRTB::connect(h->hoverEntered, this, &TpPGModeImpl::onHoverEntered, trackingCallbacks);
        omRTB::connect(h->hoverLeft, this, &TpPGModeImpl::onHoverLeft, trackingCallbacks);
        omRTB::connect(h->dragStarted, this, &TpPGModeImpl::onDragStarted, trackingCallbacks);
        omRTB::connect(h->dragEnded, this, &TpPGModeImpl::onDragEnded, trackingCallbacks);
        omRTB::connect(h->dragged, this, &TpPGModeImpl::onDragged, trackingCallbacks);
    }
}

TPPG_TEMPLATE
TPPG_MODE::~TpPGModeImpl() {
    // The connections are cut while the handles and their signal lists still exist.
    trackingCallbacks.clear();
    for (auto& h : m_handles) {
        h.reset();
    }
}

TPPG_TEMPLATE
void TPPG_MODE::canvasPoint(int32_t j, float out[2]) const {
    if (const TpPerspectiveGuidesData* data = tppg::guidesData()) {
        data->guidesPoint(Index, j, out);
    } else {
        out[0] = out[1] = 0;
    }
}

TPPG_TEMPLATE
void TPPG_MODE::viewPoint(int32_t j, float out[2]) const {
    float c[2];
    canvasPoint(j, c);
    tppg::guidesCanvasToView(c, out);
}

// Moves the handles to where the stored points now appear. Needed whenever the view or the points
// change, since the handles keep view pixels.
TPPG_TEMPLATE
void TPPG_MODE::placeHandles() {
    for (int32_t i = 0; i < N; ++i) {
        float v[2];
        viewPoint(i, v);
        m_handles[size_t(i)]->setPosition(v[0], v[1]);
    }
}

// Hovering a handle brings up the horizon even when it is switched off, so the user sees what the
// point belongs to.
TPPG_TEMPLATE
bool TPPG_MODE::horizonShown() const { return tool().horizonVisible() || m_handleHovered; }

// Recomputes what is shown and collects the old and new areas in m_dirty. With repaint the area is
// invalidated at once; without it the caller does so afterwards, and the cursor guides are
// recomputed even if the cursor stood still, because a vanishing point may have moved.
TPPG_TEMPLATE
void TPPG_MODE::updateGuides(bool repaint) {
    m_cursorGuidesShown = tool().isSnapping() && !m_handleHovered;
    bool horizon = false;
    if (horizonShown()) {
        ilTile rect{0, 0, 0, 0, 0, 1};
        computeHorizonLines(rect, m_horizonRep);
        m_dirty = m_dirty.isEmpty() ? rect : (rect.isEmpty() ? m_dirty : ilTile::unionBox(m_dirty, rect));
        horizon = true;
    }
    if (m_cursorGuidesShown) {
        // Half a pixel of cursor movement is the least that counts. An empty box means that no
        // guides have been computed since the last clear.
        if (std::fabs(m_hover[0] - m_guidesAt[0]) > 0.5f || std::fabs(m_hover[1] - m_guidesAt[1]) > 0.5f ||
            m_cursorRep.rect.isEmpty() || !repaint) {
            const ilTile old = m_cursorRep.rect;
            computeCursorGuides(m_cursorRep, m_hover);
            // The old place has to be repainted as well, or the previous guides would stay on the
            // screen.
            for (const ilTile& r : {old, m_cursorRep.rect}) {
                if (!r.isEmpty()) {
                    m_dirty = m_dirty.isEmpty() ? r : ilTile::unionBox(m_dirty, r);
                }
            }
            m_guidesAt[0] = m_hover[0], m_guidesAt[1] = m_hover[1];
            m_cursorGuidesChanged = false;
            if (repaint) {
                redrawGuides(false);
            }
            return;
        }
    } else if (!m_cursorRep.rect.isEmpty()) {
        m_dirty = m_dirty.isEmpty() ? m_cursorRep.rect : ilTile::unionBox(m_dirty, m_cursorRep.rect);
        // Clearing the guides must not lose the highlighted direction, which is the user's choice
        // and applies again when they return.
        const int32_t highlighted = m_cursorRep.highlighted;
        m_cursorRep.clear();
        m_cursorRep.highlighted = highlighted;
        if (repaint) {
            redrawGuides(false);
        }
        return;
    }
    if (repaint && horizon) {
        redrawGuides(false);
    }
}

TPPG_TEMPLATE
void TPPG_MODE::refresh() { updateGuides(false); }

TPPG_TEMPLATE
void TPPG_MODE::hover(const TpPenEvent& pen) {
    m_hover[0] = pen.x * pen.pixelScale;
    m_hover[1] = pen.y * pen.pixelScale;
    if (!tool().pointsLocked()) {
        bool over = false;
        for (auto& h : m_handles) {
            // The handle is asked first and combined second. The other way round, a hit would skip
            // the later handles and one of them could keep its hovered look.
            over = h->hover(pen) || over;
        }
        // Cursor guides are hidden over a handle, and entering it has already repainted the view.
        if (over) {
            return;
        }
    }
    updateGuides(true);
}

TPPG_TEMPLATE
void TPPG_MODE::onHoverEntered(int32_t index) {
    (void)index;
    // Set before refresh, because both the horizon and the cursor guides depend on it. The horizon
    // may appear across the view, hence the whole redraw.
    m_handleHovered = true;
    m_cursorGuidesShown = false;
    refresh();
    redrawGuides(true);
}

TPPG_TEMPLATE
void TPPG_MODE::onHoverLeft(int32_t index) {
    (void)index;
    // Handles can overlap, so leaving one does not mean that the pen is off the others.
    m_handleHovered = std::any_of(m_handles.begin(), m_handles.end(),
                                  [](auto& h) { return h->look() == TpPGPointHandle::kHovered; });
    refresh();
    redrawGuides(true);
}

TPPG_TEMPLATE
void TPPG_MODE::beginPointDrag(int32_t index) { canvasPoint(index, m_dragStart); }

// Records the move in canvas coordinates, which stay valid when the view changes later. A point
// brought back to exactly where it started records nothing.
TPPG_TEMPLATE
void TPPG_MODE::commitPointDrag(int32_t index) {
    float now[2];
    canvasPoint(index, now);
    if (now[0] != m_dragStart[0] || now[1] != m_dragStart[1]) {
        tool().recordPointMove(index, m_dragStart, now);
    }
}

TPPG_TEMPLATE
void TPPG_MODE::pointDragStarted(int32_t index) {
    const TpPGPointHandle* h = m_handles[size_t(index)].get();
    // Keeps the handle's view position at the start; pointDragged adds the offset since the press
    // to it. The pen may have hit the handle off its centre, and this way the point does not jump
    // to the pen.
    m_dragViewStart[0] = h->x(), m_dragViewStart[1] = h->y();
}

TPPG_TEMPLATE
void TPPG_MODE::onDragStarted(int32_t index) {
    beginPointDrag(index);
    pointDragStarted(index);
}

TPPG_TEMPLATE
void TPPG_MODE::onDragEnded(int32_t index) {
    // Runs before the commit, so a point changed at this step is still recorded in its final
    // place.
    pointDragEnded(index);
    commitPointDrag(index);
}

TPPG_TEMPLATE
void TPPG_MODE::onDragged(int32_t index, float dx, float dy, int32_t modifiers) {
    (void)modifiers;
    const float delta[2] = {dx, dy};
    pointDragged(index, delta);
}

// Stores a new canvas position and updates what depends on it. The data is written before
// pointChanged and refresh, since both read the point back from the document. An index out of
// range or a missing document leaves everything unchanged.
TPPG_TEMPLATE
void TPPG_MODE::setPoint(int32_t index, const float point[2]) {
    if (index < 0 || index >= N) {
        return;
    }
    TpPerspectiveGuidesData* data = tppg::guidesData();
    if (data == nullptr) {
        return;
    }
    float v[2];
    tppg::guidesCanvasToView(point, v);
    m_handles[size_t(index)]->setPosition(v[0], v[1]);
    data->setGuidesPoint(Index, index, point);
    pointChanged(index, point);
    refresh();
    redrawGuides(false);
}

TPPG_TEMPLATE
bool TPPG_MODE::pressHandle(const TpPenEvent& pen) {
    if (tool().pointsLocked()) {
        return false;
    }
    bool taken = false;
    for (auto& h : m_handles) {
        // One handle takes the pen: the first hit.
        if (!taken) {
            taken = h->press(pen);
        }
    }
    return taken;
}

// The pen goes to all handles, and those not pressed ignore it. True means that the points are
// unlocked, not that one moved.
TPPG_TEMPLATE
bool TPPG_MODE::dragHandle(const TpPenEvent& pen) {
    if (tool().pointsLocked()) {
        return false;
    }
    for (auto& h : m_handles) {
        h->drag(pen);
    }
    return true;
}

// Not held back by the lock, so a drag that was running when the points were locked still ends and
// gets recorded.
TPPG_TEMPLATE
void TPPG_MODE::releaseHandle() {
    for (auto& h : m_handles) {
        h->release();
    }
}

TPPG_TEMPLATE
bool TPPG_MODE::isOnHandle(const TpPenEvent& pen) {
    if (tool().pointsLocked()) {
        return false;
    }
    const float x = pen.x * pen.pixelScale, y = pen.y * pen.pixelScale;
    return std::any_of(m_handles.begin(), m_handles.end(), [&](auto& h) { return h->hitTest(x, y); });
}

// The stored lines are in view pixels and no longer fit after a zoom, pan or turn. The horizon is
// computed anew, while the cursor guides are dropped until the next update. Their highlight is
// restored from the locked position.
TPPG_TEMPLATE
void TPPG_MODE::viewChanged() {
    placeHandles();
    if (horizonShown()) {
        ilTile rect{0, 0, 0, 0, 0, 1};
        computeHorizonLines(rect, m_horizonRep);
    }
    m_cursorRep.clear();
    m_cursorRep.highlighted = m_lockedPosition - 1;
}

// Hiding and showing gives the handle a new overlay item at the same position. Hidden handles stay
// hidden.
TPPG_TEMPLATE
void TPPG_MODE::overlaysReset() {
    for (auto& h : m_handles) {
        if (h->isShown()) {
            h->hide();
            h->show();
        }
    }
}

// Sets the calculator up from the start of the stroke, then lets it choose by the current point.
// snapPoint uses the same calculator, so the choice holds for the points that follow.
TPPG_TEMPLATE
bool TPPG_MODE::decideSnap(const float start[2], const float current[2], bool straight) {
    setUpSnap(start, m_calculator, straight);
    return m_calculator.decide(current);
}

TPPG_TEMPLATE
void TPPG_MODE::snapPoint(float& x, float& y, og_spline* curve) {
    (void)curve;
    m_calculator.project(x, y);
}

// Must count under the same conditions as item uses, or the caller would ask for lines that are
// not there.
TPPG_TEMPLATE
int32_t TPPG_MODE::itemCount() {
    int32_t n = 0;
    if (horizonShown()) {
        n += int32_t(m_horizonRep.items.size());
    }
    if (m_cursorGuidesShown && tool().canPaint()) {
        n += int32_t(m_cursorRep.items.size());
    }
    return n;
}

// Numbers the horizon lines first and the cursor guides after them. With three horizon lines
// shown, index 4 becomes 1, the second cursor guide; with the horizon hidden, the cursor guides
// start at 0. Null past the end.
TPPG_TEMPLATE
const TpPGItem* TPPG_MODE::item(int32_t index) {
    if (index < 0) {
        return nullptr;
    }
    if (horizonShown()) {
        if (size_t(index) < m_horizonRep.items.size()) {
            return &m_horizonRep.items[size_t(index)];
        }
        index -= int32_t(m_horizonRep.items.size());
    }
    if (m_cursorGuidesShown && tool().canPaint() && size_t(index) < m_cursorRep.items.size()) {
        return &m_cursorRep.items[size_t(index)];
    }
    return nullptr;
}

TPPG_TEMPLATE
void TPPG_MODE::cycleLockedDirection(bool forward) {
    // Steps through four positions: 0 forces nothing (-1), and 1 to 3 force direction 0 to 2.
    // Adding 3 steps back without a negative remainder, so going back from 0 gives 3 and forces
    // direction 2.
    m_lockedPosition = (m_lockedPosition + (forward ? 1 : 3)) % 4;
    const int32_t forced = m_lockedPosition - 1;
    m_calculator.setForced(forced);
    m_cursorRep.highlighted = forced;
    // The lines stay where they are, so new colours suffice. The flag set below lets takeDirtyRect
    // report their box although nothing moved.
    for (size_t i = 0; i < m_cursorRep.items.size(); ++i) {
        m_cursorRep.items[i].color = m_cursorRep.cursorColor(int32_t(i));
    }
    m_cursorGuidesChanged = true;
    if (!m_cursorRep.rect.isEmpty()) {
        tool().invalidateView(&m_cursorRep.rect);
    }
}

TPPG_TEMPLATE
void TPPG_MODE::setLocked(bool locked) {
    for (auto& h : m_handles) {
        h->setLockedLook(locked);
    }
    if (m_active) {
        redrawGuides(true);
    }
}

// The argument is not needed, because horizonShown asks the tool itself. The tool's setting
// therefore has to be changed before this call.
TPPG_TEMPLATE
void TPPG_MODE::setVisible(bool visible) {
    (void)visible;
    refresh();
    redrawGuides(true);
}

TPPG_TEMPLATE
bool TPPG_MODE::cursorAt(int32_t& cursorId) {
    if (m_cursorGuidesShown && !m_cursorRep.items.empty()) {
        cursorId = 0;
        return true;
    }
    return false;
}

TPPG_TEMPLATE
void TPPG_MODE::activate() {
    m_active = true;
    // Placed before they are shown, so the handles do not appear at an old position first.
    placeHandles();
    if (horizonShown()) {
        ilTile rect{0, 0, 0, 0, 0, 1};
        computeHorizonLines(rect, m_horizonRep);
    }
    for (auto& h : m_handles) {
        h->setLockedLook(tool().pointsLocked());
        h->show();
    }
}

TPPG_TEMPLATE
void TPPG_MODE::deactivate() {
    m_active = false;
    m_handleHovered = false;
    for (auto& h : m_handles) {
        // Released before hiding, because hide would drop a running drag silently and the move
        // would go unrecorded.
        h->release();
        // Resets the look directly instead of through a hover, so no hoverLeft signal starts a
        // redraw while the mode is closing.
        if (h->look() == TpPGPointHandle::kHovered) {
            h->setLockedLook(false);
        }
        h->hide();
    }
    const int32_t highlighted = m_cursorRep.highlighted;
    m_cursorRep.clear();
    m_cursorRep.highlighted = highlighted;
    m_horizonRep.clear();
    m_cursorGuidesShown = false;
}

// Hands over the collected area and empties it, so a second call in a row does not repaint it
// again. If nothing moved but the guides changed colour, their own box is returned once.
TPPG_TEMPLATE
ilTile TPPG_MODE::takeDirtyRect() {
    if (!m_dirty.isEmpty()) {
        const ilTile r = m_dirty;
        m_dirty = ilTile{0, 0, 0, 0, 0, 1};
        return r;
    }
    if (m_cursorGuidesShown && m_cursorGuidesChanged) {
        m_cursorGuidesChanged = false;
        return m_cursorRep.rect;
    }
    return ilTile{0, 0, 0, 0, 0, 1};
}

// ---- line modes --------------------------------------------------------------------------------------------

template <int32_t Index, int32_t N, class HorizonRep>
void TpPGLineMode<Index, N, HorizonRep>::setUpSnap(const float start[2], TpSnapCalculator& calculator, bool straight) {
    // Straight snapping offers the two axes of the mode; otherwise the three directions at the
    // start point are the candidates.
    if (straight) {
        float d[2][2];
        straightDirections(d);
        calculator.setUpStraight(start, d[0], d[1]);
        return;
    }
    float d[3][2];
    directions(start, d);
    calculator.setUp(start, d[0], d[1], d[2]);
}

template <int32_t Index, int32_t N, class HorizonRep>
void TpPGLineMode<Index, N, HorizonRep>::computeCursorGuides(TpLineSegCursorGuidesRepAdapt& rep, const float at[2]) {
    float d[3][2];
    directions(at, d);
    const float L = halfLength();
    const int32_t highlighted = rep.highlighted;
    rep.clear();
    rep.highlighted = highlighted;
    for (int i = 0; i < 3; ++i) {
        // Runs one arm to either side of the cursor, so the sign of the direction does not matter.
        // At (200, 100) with direction (1, 0) and an arm of 50, the line goes from (250, 100) to
        // (150, 100).
        rep.items.push_back(lineItem({at[0] + L * d[i][0], at[1] + L * d[i][1], at[0] - L * d[i][0], at[1] - L * d[i][1]},
                                     rep.cursorColor(i), true));
    }
    rep.updateRect();
}

namespace {

// Direction of the canvas axis as seen in the view, turned by extra radians. With the view at 30
// degrees it is about (0.87, 0.5), and with a further quarter turn (-0.5, 0.87).
void alongRotation(double extra, float out[2]) {
    const double r = tppg::viewRotation() + extra;
    out[0] = float(std::cos(r)), out[1] = float(std::sin(r));
}

// Parallel and perpendicular to the line from a to b (view points).
void horizonAxes(const float a[2], const float b[2], float out[2][2]) {
    // For a at (0, 0) and b at (30, 40) the results are (0.6, 0.8) and (-0.8, 0.6). If the points
    // coincide, both are (0, 0).
    out[0][0] = b[0] - a[0], out[0][1] = b[1] - a[1];
    normalize(out[0]);
    out[1][0] = -(b[1] - a[1]), out[1][1] = b[0] - a[0];
    normalize(out[1]);
}

}  // namespace

// The order matters: the index of a direction is also the index of its cursor guide and of the
// forced direction. Here 0 runs to the vanishing point, and 1 and 2 follow the turned canvas axes.
void TpPGModeOnePoint::directions(const float p[2], float out[3][2]) const {
    float vp[2];
    viewPoint(0, vp);
    toward(p, vp, out[0]);
    alongRotation(0, out[1]);
    alongRotation(kVanishingPointModesPi / 2, out[2]);
}

void TpPGModeOnePoint::straightDirections(float out[2][2]) const {
    alongRotation(0, out[0]);
    alongRotation(kVanishingPointModesPi / 2, out[1]);
}

void TpPGModeOnePoint::computeHorizonLines(ilTile& rect, TpHorizonLinesRep1& rep) {
    float vp[2], d[2];
    viewPoint(0, vp);
    alongRotation(0, d);
    const float other[2] = {vp[0] + d[0], vp[1] + d[1]};
    std::vector<float> points;
    if (tppg::viewRotation() == 0) {
        const float level[2] = {vp[0] + 1, vp[1]};
        lineAcrossView(vp, level, points);
    } else {
        lineAcrossView(vp, other, points);
    }
    rep.clear();
    rep.items.push_back(lineItem(std::move(points), TpPGRep::kOrange, false));
    rep.updateRect();
    rect = rep.rect;
}

// Adds the whole offset since the press to the saved start, so rounding in the conversions does
// not build up over a long drag.
void TpPGModeOnePoint::pointDragged(int32_t index, const float delta[2]) {
    const float view[2] = {m_dragViewStart[0] + delta[0], m_dragViewStart[1] + delta[1]};
    float canvas[2];
    tppg::guidesViewToCanvas(view, canvas);
    setPoint(index, canvas);
}

// The third direction is perpendicular to the horizon through both points, not to the canvas, so a
// tilted horizon tilts the uprights with it.
void TpPGModeTwoPoints::directions(const float p[2], float out[3][2]) const {
    float a[2], b[2], axes[2][2];
    viewPoint(0, a);
    viewPoint(1, b);
    toward(p, a, out[0]);
    toward(p, b, out[1]);
    horizonAxes(a, b, axes);
    out[2][0] = axes[1][0], out[2][1] = axes[1][1];
}

void TpPGModeTwoPoints::straightDirections(float out[2][2]) const {
    float a[2], b[2];
    viewPoint(0, a);
    viewPoint(1, b);
    horizonAxes(a, b, out);
}

void TpPGModeTwoPoints::computeHorizonLines(ilTile& rect, TpHorizonLinesRep2& rep) {
    float a[2], b[2];
    viewPoint(0, a);
    viewPoint(1, b);
    std::vector<float> points;
    lineAcrossView(a, b, points);
    rep.clear();
    rep.items.push_back(lineItem(std::move(points), TpPGRep::kOrange, false));
    rep.updateRect();
    rect = rep.rect;
}

namespace {

// A vanishing point of the horizon pair dragged to within 20 pixels of the other's height levels with it.
void levelWith(float view[2], const float other[2]) {
    // The distance is in view pixels, so the pull feels the same at different zooms. With the
    // other point at 300, a drag to 315 becomes 300, while 320 stays.
    if (std::fabs(view[1] - other[1]) < 20.0f) {
        view[1] = other[1];
    }
}

}  // namespace

void TpPGModeTwoPoints::pointDragged(int32_t index, const float delta[2]) {
    float view[2] = {m_dragViewStart[0] + delta[0], m_dragViewStart[1] + delta[1]};
    float other[2];
    // The pair has the indices 0 and 1, so 1 - index is the other point.
    viewPoint(1 - index, other);
    levelWith(view, other);
    float canvas[2];
    tppg::guidesViewToCanvas(view, canvas);
    setPoint(index, canvas);
}

void TpPGModeThreePoints::directions(const float p[2], float out[3][2]) const {
    for (int i = 0; i < 3; ++i) {
        float vp[2];
        viewPoint(i, vp);
        toward(p, vp, out[i]);
    }
}

// The first two points define the horizon and with it both axes; the third has no part in straight
// snapping.
void TpPGModeThreePoints::straightDirections(float out[2][2]) const {
    float a[2], b[2];
    viewPoint(0, a);
    viewPoint(1, b);
    horizonAxes(a, b, out);
}

void TpPGModeThreePoints::computeHorizonLines(ilTile& rect, TpHorizonLinesRep3& rep) {
    float a[2], b[2], c[2];
    viewPoint(0, a);
    viewPoint(1, b);
    viewPoint(2, c);
    std::vector<float> points;
    lineAcrossView(a, b, points);
    rep.clear();
    rep.items.push_back(lineItem(std::move(points), TpPGRep::kOrange, false));
    // The yellow lines join the third point to each end of the horizon pair. They stop at the
    // points instead of running across the view.
    rep.items.push_back(lineItem({a[0], a[1], c[0], c[1]}, TpPGRep::kYellow, false));
    rep.items.push_back(lineItem({b[0], b[1], c[0], c[1]}, TpPGRep::kYellow, false));
    rep.updateRect();
    rect = rep.rect;
}

void TpPGModeThreePoints::pointDragged(int32_t index, const float delta[2]) {
    float view[2] = {m_dragViewStart[0] + delta[0], m_dragViewStart[1] + delta[1]};
    if (index < 2) {
        float other[2];
        viewPoint(1 - index, other);
        levelWith(view, other);
    } else {
        // The third point is pulled sideways to the middle of the other two. With those at x = 100
        // and 700, a drag to 385 lands on 400; its height stays free.
        float a[2], b[2];
        viewPoint(0, a);
        viewPoint(1, b);
        const float middle = (a[0] + b[0]) / 2;
        if (std::fabs(view[0] - middle) < 20.0f) {
            view[0] = middle;
        }
    }
    float canvas[2];
    tppg::guidesViewToCanvas(view, canvas);
    setPoint(index, canvas);
}

// ---- fisheye -----------------------------------------------------------------------------------------------

void TpPGModeFishEye::axes(float out[2][2]) {
    alongRotation(0, out[0]);
    alongRotation(kVanishingPointModesPi / 2, out[1]);
}

// The radius is stored in canvas units, so it is multiplied by the zoom: 200 at half size is 100
// in the view. Without a document it is 0.
void TpPGModeFishEye::viewCircle(float center[2], float& radius) const {
    viewPoint(0, center);
    const TpPerspectiveGuidesData* data = tppg::guidesData();
    radius = data != nullptr ? float(data->radius * tppg::viewZoom()) : 0.0f;
}

void TpPGModeFishEye::setRadius(float radius) {
    TpPerspectiveGuidesData* data = tppg::guidesData();
    if (data == nullptr || !std::isfinite(radius)) {
        return;
    }
    // The radius has a lower bound, which keeps the circle from collapsing when a rim handle is
    // dragged onto the centre. The circle is updated before the handles are placed, and the rim
    // handles move with it.
    data->radius = std::max(radius, kMinimumRadius);
    data->updateFisheyeCircle();
    placeHandles();
    refresh();
    redrawGuides(true);
}

void TpPGModeFishEye::pointChanged(int32_t index, const float point[2]) {
    (void)point;
    // Moving the centre carries the whole circle along, so the rim points and their handles are
    // updated too.
    if (index != 0) {
        return;
    }
    if (TpPerspectiveGuidesData* data = tppg::guidesData()) {
        data->updateFisheyeCircle();
    }
    placeHandles();
}

// Handle 0 moves the centre and the others change the radius, so the value to remember for the
// recorded change differs.
void TpPGModeFishEye::beginPointDrag(int32_t index) {
    if (index == 0) {
        canvasPoint(0, m_dragStart);
    } else if (const TpPerspectiveGuidesData* data = tppg::guidesData()) {
        m_dragStartRadius = data->radius;
    }
}

void TpPGModeFishEye::commitPointDrag(int32_t index) {
    if (index == 0) {
        TpPGModeImpl::commitPointDrag(0);
        return;
    }
    // Recorded as a change of radius rather than of a point, and skipped when the drag ended at
    // the starting radius.
    if (const TpPerspectiveGuidesData* data = tppg::guidesData(); data != nullptr && data->radius != m_dragStartRadius) {
        tool().recordRadiusChange(m_dragStartRadius, data->radius);
    }
}

void TpPGModeFishEye::pointDragged(int32_t index, const float delta[2]) {
    const float view[2] = {m_dragViewStart[0] + delta[0], m_dragViewStart[1] + delta[1]};
    float canvas[2];
    tppg::guidesViewToCanvas(view, canvas);
    if (index == 0) {
        setPoint(0, canvas);
        return;
    }
    float c[2];
    canvasPoint(0, c);
    // Handles 1 and 3 measure sideways from the centre, the others up and down, in canvas units.
    // With the centre at (500, 400), dragging handle 1 to (650, 420) gives a radius of 150; the 20
    // are ignored. Crossing the centre makes the radius grow again.
    setRadius(index == 1 || index == 3 ? std::fabs(canvas[0] - c[0]) : std::fabs(canvas[1] - c[1]));
}

void TpPGModeFishEye::setUpSnap(const float start[2], TpFishEyeSnapCalculator& calculator, bool straight) {
    float a[2][2];
    axes(a);
    // Straight snapping needs just the two axes, so the circle is left out.
    if (straight) {
        calculator.setUpStraight(start, a);
        return;
    }
    float c[2], R = 0;
    viewCircle(c, R);
    calculator.setUp(start, c, R, a);
}

void TpPGModeFishEye::computeHorizonLines(ilTile& rect, TpHorizonLinesRep5& rep) {
    float c[2], R = 0, a[2][2];
    viewCircle(c, R);
    axes(a);
    rep.clear();
    for (const auto& d : a) {
        const float other[2] = {c[0] + d[0], c[1] + d[1]};
        std::vector<float> points;
        lineAcrossView(c, other, points);
        rep.items.push_back(lineItem(std::move(points), TpPGRep::kOrange, false));
    }
    TpPGItem circle;
    circle.color = TpPGRep::kOrange;
    circle.closed = true;
    for (int k = 0; k < 128; ++k) {
        // Dividing by 127 makes the last of the 128 points fall on the first again after a full
        // turn.
        const double t = k * 2 * kVanishingPointModesPi / 127;
        circle.points.push_back(float(c[0] + R * std::cos(t)));
        circle.points.push_back(float(c[1] + R * std::sin(t)));
    }
    rep.items.push_back(std::move(circle));
    rep.updateRect();
    rect = rep.rect;
}

void TpPGModeFishEye::computeCursorGuides(TpArcCursorGuidesRep& rep, const float at[2]) {
    const int32_t highlighted = rep.highlighted;
    rep.clear();
    rep.highlighted = highlighted;
    float c[2], R = 0, a[2][2];
    viewCircle(c, R);
    // Outside the circle there are no cursor guides, and the list stays empty.
    if (std::hypot(at[0] - c[0], at[1] - c[1]) > R) {
        return;
    }
    axes(a);
    const float L = halfLength();
    float u[2];
    // Item 0 points to the centre, and items 1 and 2 follow the arcs for the two axes. The colours
    // and the highlight go by this order.
    toward(at, c, u);
    rep.items.push_back(
        lineItem({at[0] + L * u[0], at[1] + L * u[1], at[0] - L * u[0], at[1] - L * u[1]}, rep.cursorColor(0), true));
    for (int i = 0; i < 2; ++i) {
        const TpPGCircle arc = TpFishEyeSnapCalculator::arcThrough(at, c, R, a[i]);
        if (arc.radius <= 0) {
            // On the axis the arc is the axis itself.
            rep.items.push_back(lineItem({at[0] + L * a[i][0], at[1] + L * a[i][1], at[0] - L * a[i][0], at[1] - L * a[i][1]},
                                         rep.cursorColor(1 + i), true));
            continue;
        }
        TpPGItem piece = lineItem({}, rep.cursorColor(1 + i), true);
        // Takes the cursor's angle on the arc and draws a piece as long as the straight guides
        // around it, in 15 steps. With an arm of 50 and a radius of 200 it spans 0.25 radians to
        // either side, in steps of about 0.033.
        const double phi = std::atan2(at[1] - arc.center[1], at[0] - arc.center[0]);
        const double from = phi - L / arc.radius, step = 2.0 * L / arc.radius / 15;
        for (int k = 0; k < 16; ++k) {
            piece.points.push_back(float(arc.center[0] + arc.radius * std::cos(from + k * step)));
            piece.points.push_back(float(arc.center[1] + arc.radius * std::sin(from + k * step)));
        }
        rep.items.push_back(std::move(piece));
    }
    rep.updateRect();
}

// The template bodies are in this file, so the modes used elsewhere must be instantiated here. The
// first two numbers are the mode's index in the guides data and its count of handles; the fisheye
// has five, the centre and four on the rim.
template class TpPGModeImpl<0, 1, TpLineSegCursorGuidesRepAdapt, TpHorizonLinesRep1, TpSnapCalculator>;
template class TpPGModeImpl<1, 2, TpLineSegCursorGuidesRepAdapt, TpHorizonLinesRep2, TpSnapCalculator>;
template class TpPGModeImpl<2, 3, TpLineSegCursorGuidesRepAdapt, TpHorizonLinesRep3, TpSnapCalculator>;
template class TpPGModeImpl<3, 5, TpArcCursorGuidesRep, TpHorizonLinesRep5, TpFishEyeSnapCalculator>;
template class TpPGLineMode<0, 1, TpHorizonLinesRep1>;
template class TpPGLineMode<1, 2, TpHorizonLinesRep2>;
template class TpPGLineMode<2, 3, TpHorizonLinesRep3>;
