/*
 * Draws a tool's on-canvas handles as overlay items and turns the pen samples handed to them into
 * callbacks. penDown and penDrag record the rounded pen point before calling the protected hooks,
 * which the concrete kinds override to emit their own signals. createOverlay loads an image per
 * state and measures the handle; placement, clamping and hit-testing all depend on that size.
 * State and angle changes swap the image of the existing overlay item instead of adding another.
 * The view is looked up for each operation, and a null view skips the drawing while the handle's
 * own state is still updated.
 */
#include "Tools/Manipulators/Manipulator.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

// Asked for on each use rather than cached. The callers test the result for null, so a handle can
// be placed, turned or hidden while there is no view.
TpLSVBase* overlayView() { return TpToolViewServices::current().overlayView(); }

// Truncation toward zero, as the rounded sample point is defined.
int roundHalfUp(float v) { return static_cast<int>(v + 0.5f); }

}  // namespace

om::RefPtr<ilImage> rotatedCopy(ilImage* source, float r) {
    if (source == nullptr) {
        return nullptr;
    }
    // The read transform lives in the image: turn a copy, never the loaded image.
    om::RefPtr<ilKVMemoryImg> work = new ilKVMemoryImg(source);
    const int32_t w = source->size.x, h = source->size.y, c = source->size.c;
    if (w <= 0 || h <= 0 || c <= 0) {
        return nullptr;
    }
    // The turn is about the image's centre at scale 1. An r below 0.001, negative values included,
    // counts as no turn; renderRotated passes the result of displayRotation, which is never
    // negative.
    ilImage::setReadTransform(work.get(), 1.0f, 1.0f, r < 0.001f ? 0.0f : r, w / 2.0f, h / 2.0f);
    int32_t bw = 0, bh = 0, bx = 0, by = 0;
    work->transformedBounds(0.0f, 0.0f, float(w), float(h), bw, bh, bx, by);
    if (bw <= 0 || bh <= 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> rotated = new ilKVMemoryImg(bw, bh, 1, c, source->dataType, source->order);
    std::vector<uint8_t> pixels(size_t(bw) * size_t(bh) * size_t(c), 0);
    work->readResampled(0.0f, 0.0f, float(w), float(h), pixels.data(), 0, 0, bw, bh);
    rotated->setTile(0, 0, 0, bw, bh, 1, pixels.data(), 0, 0, 0, bw, bh, 1, nullptr);
    if (bw == w && bh == h) {
        return rotated;
    }
    // The centred part at the unrotated size, so the handle's box does not change while it turns.
    om::RefPtr<ilKVMemoryImg> centred = new ilKVMemoryImg(w, h, 1, c, source->dataType, source->order);
    // The offsets are negative where the turned bounds are narrower than the image. With w = 20, h
    // = 10 and bounds of 10 by 20, ox is -5 and oy is 5: columns 5 to 14 read turned columns 0 to
    // 9, the other columns are skipped, and rows 0 to 9 read turned rows 5 to 14.
    const int32_t ox = (bw - w) / 2, oy = (bh - h) / 2;
    // Zero-filled because the loops below skip samples that fall outside the turned bounds; those
    // stay 0.
    std::vector<uint8_t> part(size_t(w) * size_t(h) * size_t(c), 0);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = y + oy;
        if (sy < 0 || sy >= bh) {
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = x + ox;
            if (sx < 0 || sx >= bw) {
                continue;
            }
            for (int32_t k = 0; k < c; ++k) {
                part[(size_t(y) * w + x) * c + k] = pixels[(size_t(sy) * bw + sx) * c + k];
            }
        }
    }
    centred->setTile(0, 0, 0, w, h, 1, part.data(), 0, 0, 0, w, h, 1, nullptr);
    return centred;
}

// ---- TpManipulator ---------------------------------------------------------------------------------------

TpManipulator::TpManipulator(bool rotatable) : m_rotatable(rotatable) {}

// removeOverlay returns early when there is no overlay item, yet createOverlay may have loaded
// images without getting a view. The loop drops them in that case too.
TpManipulator::~TpManipulator() {
    removeOverlay();
    for (int i = 0; i < 3; ++i) {
        m_images[i] = nullptr;
        m_rotatedImages[i] = nullptr;
    }
    penDownListeners.clear();
    penDragListeners.clear();
    penUpListeners.clear();
}

// Scales before rounding, so fractions are judged in view pixels: x = 10.3 at pixel scale 2 gives
// 20.6, which becomes 21.
TpManipulatorPoint TpManipulator::roundedPoint(const TpPenEvent& event) {
    return TpManipulatorPoint(roundHalfUp(event.x * event.pixelScale), roundHalfUp(event.y * event.pixelScale));
}

// With an overlay and a view, topLeft also clamps m_position itself, so position() may then differ
// from the point passed in. Without them the raw point is kept, and createOverlay clamps it later.
void TpManipulator::setPosition(const TpManipulatorPoint& point) {
    m_position = point;
    if (m_overlayItem != nullptr) {
        if (TpLSVBase* view = overlayView()) {
            const TpManipulatorPoint corner = topLeft();
            const int32_t at[2] = {corner.x, corner.y};
            view->moveOverlayItem(m_overlayItem, at, false);
        }
    }
}

void TpManipulator::setAngle(float degrees) {
    m_angle = degrees;
    if (!m_rotatable || std::fabs(degrees - m_renderedAngle) < m_rotationStep) {
        return;
    }
    renderRotated(degrees);
}

// Negates the angle and wraps it: 30 gives -30 and then 330, -45 gives 45, and 390 gives -390,
// then -30, then 330. A non-finite angle counts as 0.
float TpManipulator::displayRotation(float degrees) {
    float r = std::isfinite(degrees) ? std::fmod(-degrees, 360.0f) : 0.0f;
    while (r > 360.0f) {
        r -= 360.0f;
    }
    while (r < 0.0f) {
        r += 360.0f;
    }
    // Adding 360 to a tiny negative float can round to exactly 360, which is the same turn as 0.
    return r >= 360.0f ? 0.0f : r;
}

// Renders every state at once, so that setState can swap images without resampling. A state with
// no source image gets a null copy, and the overlay keeps its current image if that is the state
// being shown.
void TpManipulator::renderRotated(float degrees) {
    m_renderedAngle = degrees;
    const float r = displayRotation(degrees);
    for (int i = 0; i < 3; ++i) {
        m_rotatedImages[i] = rotatedCopy(m_images[i].get(), r);
    }
    if (m_overlayItem != nullptr) {
        if (TpLSVBase* view = overlayView()) {
            if (ilImage* shown = m_rotatedImages[m_state].get()) {
                view->replaceOverlayItemImage(m_overlayItem, shown, false);
            }
        }
    }
}

// Prefers the rotated copy and falls back to the loaded image. If the state has neither, the
// overlay keeps its picture but m_state still changes. With no overlay yet only the index is
// stored, and createOverlay sets it back to 0.
void TpManipulator::setState(int index) {
    if (index == m_state || index < 0 || index > 2) {
        return;
    }
    if (m_overlayItem != nullptr) {
        ilImage* shown = m_rotatedImages[index] != nullptr ? m_rotatedImages[index].get() : m_images[index].get();
        if (TpLSVBase* view = overlayView(); view != nullptr && shown != nullptr) {
            view->replaceOverlayItemImage(m_overlayItem, shown, false);
        }
    }
    m_state = index;
}

// Tests the unrounded position against an upright box, whatever the handle's angle. A 20 by 10
// handle centred at (50, 50) accepts x from 40 to 60 and y from 45 to 55.
bool TpManipulator::hitTest(const TpPenEvent& event) {
    if (m_overlayItem == nullptr || !m_visible) {
        return false;
    }
    const float px = event.x * event.pixelScale, py = event.y * event.pixelScale;
    const int32_t hw = m_width / 2, hh = m_height / 2;
    return float(m_position.x - hw) <= px && px <= float(m_position.x + hw) && float(m_position.y - hh) <= py &&
           py <= float(m_position.y + hh);
}

// Seeding m_lastDragPoint here makes penDrag ignore jitter within the pressed pixel, so a plain
// tap starts no drag. Both points are set before the hook runs; TpScaleManipulator later measures
// from m_penDownPoint.
void TpManipulator::penDown(const TpPenEvent& event) {
    m_penDownPoint = roundedPoint(event);
    m_lastDragPoint = m_penDownPoint;
    onPenDown(event);
}

// Compares with the previous drag pixel, not the pressed one, so coming back to the starting pixel
// after a move is still reported.
void TpManipulator::penDrag(const TpPenEvent& event) {
    const TpManipulatorPoint p = roundedPoint(event);
    if (p == m_lastDragPoint) {
        return;
    }
    m_lastDragPoint = p;
    onPenDrag(event);
}

void TpManipulator::penUp(const TpPenEvent& event) { onPenUp(event); }

// The base hooks notify the general listeners. An override that leaves out the base call silences
// them for that kind of handle, as TpCloseManipulator does on pen-up.
void TpManipulator::onPenDown(const TpPenEvent& event) { penDownListeners.emitArgs<const TpPenEvent&>(event); }

void TpManipulator::onPenDrag(const TpPenEvent& event) { penDragListeners.emitArgs<const TpPenEvent&>(event); }

void TpManipulator::onPenUp(const TpPenEvent& event) { penUpListeners.emitArgs<const TpPenEvent&>(event); }

void TpManipulator::createOverlay() {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    const float savedScale = resources != nullptr ? resources->scaleFactor : 1.0f;
    if (resources != nullptr) {
        // The manager is shared, so its scale factor is changed only while these images load and
        // is put back after the loop.
        resources->scaleFactor = TpToolViewServices::current().uiScaleFactor();
        for (int i = 0; i < 3; ++i) {
            const char16_t* name = imageName(i);
            if (name == nullptr) {
                continue;
            }
            om::RefPtr<ilImage> loaded = resources->loadImage(omString::IString(name), false);
            if (loaded == nullptr) {
                continue;
            }
            m_images[i] = loaded;
            // The first image that loads sets the size for all states. A zero width marks the
            // handle as unmeasured, which is why releaseImages clears it.
            if (m_width == 0) {
                loaded->validate();
                m_width = loaded->size.x;
                m_height = loaded->size.y;
            }
        }
        resources->scaleFactor = savedScale;
    }
    m_state = 0;
    // Without a view or a state 0 image no item is added, m_overlayItem stays null, and a later
    // ensureOverlay tries again. topLeft has to run after the loading loop because it needs the
    // measured size.
    if (TpLSVBase* view = overlayView(); view != nullptr && m_images[0] != nullptr) {
        const TpManipulatorPoint corner = topLeft();
        const int32_t at[2] = {corner.x, corner.y};
        m_overlayItem = view->addOverlay(m_images[0].get(), at, false, 1.0f, true);
    }
    m_visible = true;
}

void TpManipulator::releaseImages() {
    for (int i = 0; i < 3; ++i) {
        m_images[i] = nullptr;
        m_rotatedImages[i] = nullptr;
    }
    m_width = 0;
    m_height = 0;
}

// createOverlay adds an item without looking for an existing one; this check makes repeated calls
// harmless.
void TpManipulator::ensureOverlay() {
    if (m_overlayItem == nullptr) {
        createOverlay();
    }
}

// Takes the item out of the view before dropping the images. The pointer is cleared even when
// there is no view, so hitTest then fails and ensureOverlay starts afresh.
void TpManipulator::removeOverlay() {
    if (m_overlayItem == nullptr) {
        return;
    }
    if (TpLSVBase* view = overlayView()) {
        view->removeOverlayItem(m_overlayItem, false, true);
    }
    m_overlayItem = nullptr;
    releaseImages();
}

void TpManipulator::show() {
    if (m_visible) {
        return;
    }
    if (TpLSVBase* view = overlayView(); view != nullptr && m_overlayItem != nullptr) {
        view->setOverlayItemOpacity(m_overlayItem, 1.0f, false);
    }
    m_visible = true;
}

// The flag changes even without an overlay, and hitTest reads it, so a hidden handle cannot be
// hit.
void TpManipulator::hide() {
    if (!m_visible) {
        return;
    }
    if (TpLSVBase* view = overlayView(); view != nullptr && m_overlayItem != nullptr) {
        view->setOverlayItemOpacity(m_overlayItem, 0.0f, false);
    }
    m_visible = false;
}

// Keeps the centre a full width or height plus the margin from each edge, not half. For a 20 by 10
// handle with margin 1 in a 1000 by 800 window, x is held to 21 to 979 and y to 11 to 789.
void TpManipulator::clampIntoView(TpManipulatorPoint& point) const {
    int32_t w = 0, h = 0;
    TpToolViewServices::current().canvasWindowSize(w, h);
    if (point.x < m_width + m_margin) {
        point.x = m_width + m_margin;
    } else if (point.x > w - m_margin - m_width) {
        point.x = w - m_margin - m_width;
    }
    if (point.y < m_height + m_margin) {
        point.y = m_height + m_margin;
    } else if (point.y > h - m_margin - m_height) {
        point.y = h - m_margin - m_height;
    }
}

// Writes the clamped centre back into m_position, so hitTest uses the place where the image is
// drawn. A centre of (50, 50) and a size of 20 by 10 give the corner (40, 45).
TpManipulatorPoint TpManipulator::topLeft() {
    if (m_clampToView) {
        clampIntoView(m_position);
    }
    return TpManipulatorPoint(m_position.x - m_width / 2, m_position.y - m_height / 2);
}

// ---- the kinds -------------------------------------------------------------------------------------------

TpManipulatorPoint TpTransformManipulator::clampedPenPoint(const TpPenEvent& event) const {
    // Clamps a local copy; the handle itself moves only when setPosition is called.
    TpManipulatorPoint p = roundedPoint(event);
    if (m_clampToView) {
        clampIntoView(p);
    }
    return p;
}

const char16_t* TpCloseManipulator::imageName(int state) const {
    return state == 0 ? u"tool_CloseTool.png" : state <= 2 && state > 0 ? u"tool_CloseTool_over.png" : nullptr;
}

// Only the release point counts, so pressing the handle and lifting the pen outside its box
// cancels the click.
void TpCloseManipulator::onPenUp(const TpPenEvent& event) {
    if (hitTest(event)) {
        clicked.emitVoid();
    }
}

const char16_t* TpFlipManipulator::imageName(int state) const {
    return state == 0                 ? u"tool_French_Curve_Flip.png"
           : state > 0 && state <= 2 ? u"tool_French_Curve_Flip_over.png"
                                      : nullptr;
}

void TpFlipManipulator::onPenUp(const TpPenEvent& event) {
    if (hitTest(event)) {
        clicked.emitVoid();
    }
    TpManipulator::onPenUp(event);
}

const char16_t* TpMoveManipulator::imageName(int state) const {
    return state == 0                 ? u"tool_Ellipse_Drag_Handle.png"
           : state > 0 && state <= 2 ? u"tool_Ellipse_Drag_Handle_over.png"
                                      : nullptr;
}

void TpMoveManipulator::onPenDown(const TpPenEvent& event) {
    m_dragging = false;
    TpManipulator::onPenDown(event);
}

// The start is announced on the first drag that passes penDrag's filter, so a tap emits neither
// dragStarted nor dragEnded. That filter sees unclamped points, so a pen moving beyond the window
// edge can report the same clamped point repeatedly. isDragging() is still false while dragStarted
// runs and still true while dragEnded runs.
void TpMoveManipulator::onPenDrag(const TpPenEvent& event) {
    const TpManipulatorPoint p = clampedPenPoint(event);
    if (!m_dragging) {
        dragStarted.emitVoid();
        m_dragging = true;
    }
    moved.emitArgs<const TpManipulatorPoint&>(p);
    TpManipulator::onPenDrag(event);
}

void TpMoveManipulator::onPenUp(const TpPenEvent& event) {
    if (m_dragging) {
        dragEnded.emitVoid();
        m_dragging = false;
    }
    TpManipulator::onPenUp(event);
}

const char16_t* TpCenterManipulator::imageName(int state) const {
    return state == 0 ? u"tool_handle.png" : state > 0 && state <= 2 ? u"tool_handle_over.png" : nullptr;
}

// atan covers only the right half-plane, so a negative dx adds π and a negative result adds 2π.
// For example, (-1, -1) gives π/4 and then 5π/4, and (1, -1) gives -π/4 and then 7π/4.
float TpRotateManipulator::angleOf(float dx, float dy) {
    constexpr double pi = std::numbers::pi;
    double theta;
    if (dx != 0.0f) {
        theta = std::atan(double(dy) / double(dx));
        if (dx < 0.0f) {
            theta += pi;
        }
        if (theta < 0.0) {
            theta += 2.0 * pi;
        } else if (theta >= 2.0 * pi) {
            theta = 0.0;
        }
    } else {
        // A zero dx cannot be divided by, so the vertical directions are set directly; a pen
        // exactly on the pivot reports π/2.
        theta = dy >= 0.0f ? pi / 2.0 : 3.0 * pi / 2.0;
    }
    return float(theta);
}

const char16_t* TpRotateManipulator::imageName(int state) const {
    if (state == 0) {
        return m_plainImages ? u"tool_rotate.png" : u"tool_Ellipse_Rotate_Handle.png";
    }
    if (state == 1 || state == 2) {
        return m_plainImages ? u"tool_rotate_over.png" : u"tool_Ellipse_Rotate_Handle_over.png";
    }
    return nullptr;
}

// Uses the unrounded, unclamped pen position. The reported angle is in radians while setAngle
// takes degrees, so a listener passing it on has to convert.
void TpRotateManipulator::onPenDrag(const TpPenEvent& event) {
    const float dx = event.x * event.pixelScale - m_pivot[0];
    const float dy = event.y * event.pixelScale - m_pivot[1];
    angleChanged.emitArgs<float>(angleOf(dx, dy));
    TpManipulator::onPenDrag(event);
}

const char16_t* TpScaleManipulator::imageName(int state) const {
    return state == 0 ? u"tool_Ellipse_Handle.png" : state > 0 && state <= 2 ? u"tool_Ellipse_Handle_over.png" : nullptr;
}

// Each ratio is taken against the pen-down point, not the previous drag, so ratios must not be
// multiplied together over a drag. With the pivot at (0, 0), a press at (30, 40) and the pen at
// (60, 80), it is sqrt(10000 / 2500) = 2.
void TpScaleManipulator::onPenDrag(const TpPenEvent& event) {
    const double dx = double(event.x) * event.pixelScale - m_pivot[0];
    const double dy = double(event.y) * event.pixelScale - m_pivot[1];
    const double ax = double(m_penDownPoint.x) - m_pivot[0];
    const double ay = double(m_penDownPoint.y) - m_pivot[1];
    const double down = ax * ax + ay * ay;
    // A pen-down on the pivot gives no finite ratio; the geometry behind the handle must never see one.
    if (down > 1e-12) {
        scaleChanged.emitArgs<float>(float(std::sqrt((dx * dx + dy * dy) / down)));
    }
    TpManipulator::onPenDrag(event);
}
