// The view operations of the canvas view controller: zoom, rotation, fitting, actual size, scrolling,
// the scroll bars, window resizes and two-finger gestures. The view transform lives in the document's
// layer stack; every operation reads it, changes it, stores it and tells the tools and the window.

#include <algorithm>
#include <cmath>

#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Canvas/View/ViewWindowController.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Platform/ResourceManager.h"

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

TpCanvasToolManager* viewNavigationTools() {
    return TpCanvasToolManager::current();
}

// Counter-clockwise rotation of a vector by degrees.
void rotate(float& x, float& y, float degrees) {
    // Works in double and computes both results before writing either, since x and y are inputs as
    // well as outputs. For example, (1, 0) turned by 90 degrees becomes (0, 1).
    const double r = double(degrees) * M_PI / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double nx = double(x) * c - double(y) * s;
    const double ny = double(x) * s + double(y) * c;
    x = float(nx);
    y = float(ny);
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

// ---- the stored view ------------------------------------------------------------------------------

Transform2D TpPindleViewController::viewTransform() const {
    if (m_document != nullptr && m_stackIndex >= 0) {
        if (const Transform2D* t = PaintManager::Instance().GetViewTransform(m_stackIndex)) {
            return *t;
        }
    }
    // Without a document, a valid index or a stored transform, callers get a default transform, so
    // they need no null check.
    return Transform2D{};
}

void TpPindleViewController::storeViewTransform(const Transform2D& transform) {
    if (m_document == nullptr || m_stackIndex < 0) {
        return;
    }
    Transform2D t = transform;
    // Translations are kept as whole pixels, so a view read back can differ from the one passed in
    // by up to half a pixel. The cache is updated again because the translation has changed here.
    t.translateX = std::round(t.translateX);
    t.translateY = std::round(t.translateY);
    t.updateCache();
    m_document->setViewTransform(m_stackIndex, t);
    // The copy is published after the document has taken the same rounded transform, so both hold
    // the same values.
    publishViewParameters(t);
}

void TpPindleViewController::publishViewParameters(const Transform2D& transform) {
    // The lock keeps a reader from seeing a half-written transform. The shorter getViewParameters
    // takes the same lock.
    std::lock_guard<std::mutex> lock(m_viewCopyMutex);
    m_viewCopy = transform;
}

void TpPindleViewController::getViewParameters(float& scale, float& angle, float& centreX, float& centreY, float& x,
                                               float& y) {
    // Reads the layer stack's own transform, without the lock. Only this overload reports the
    // pivot.
    const Transform2D t = viewTransform();
    scale = t.scaleX;
    angle = t.rotation;
    centreX = t.pivotX;
    centreY = t.pivotY;
    x = t.translateX;
    y = t.translateY;
}

void TpPindleViewController::getViewParameters(float& scale, float& angle, float& x, float& y) {
    // Reads the last published copy and touches neither the document nor the layer stack. It keeps
    // its values when no document is attached.
    std::lock_guard<std::mutex> lock(m_viewCopyMutex);
    scale = m_viewCopy.scaleX;
    angle = m_viewCopy.rotation;
    x = m_viewCopy.translateX;
    y = m_viewCopy.translateY;
}

void TpPindleViewController::viewToCanvas(float& x, float& y) {
    const Transform2D t = viewTransform();
    // p = (Rot(-angle) (w - c) + c + t) / s
    float dx = x - t.pivotX;
    float dy = y - t.pivotY;
    if (t.rotation != 0.0f) {
        rotate(dx, dy, -t.rotation);
    }
    // With pivot and rotation 0, scale 2 and translation 10, window x 100 gives (100 + 10) / 2 =
    // 55. The translation is therefore added on the way to the canvas and subtracted on the way to
    // the window. A zero scale yields 0 instead of a division by zero.
    x = t.scaleX != 0.0f ? (dx + t.pivotX + t.translateX) / t.scaleX : 0.0f;
    y = t.scaleY != 0.0f ? (dy + t.pivotY + t.translateY) / t.scaleY : 0.0f;
}

float TpPindleViewController::clampZoom(float scale) {
    // An installed manager may override the clamp. Without one, the static rule applies the same
    // limits as the base class.
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        return t->clampZoom(scale);
    }
    return TpCanvasToolManager::panZoomClamp(scale);
}

void TpPindleViewController::zoomAboutPoint(float scale, float x, float y) {
    Transform2D t = viewTransform();
    const float s1 = clampZoom(scale);
    // The canvas point under (x, y) stays there: t' = s' (r + t) / s - r with r = Rot(-a)(w - c) + c.
    float rx = x - t.pivotX;
    float ry = y - t.pivotY;
    if (t.rotation != 0.0f) {
        rotate(rx, ry, -t.rotation);
    }
    rx += t.pivotX;
    ry += t.pivotY;
    // A stored scale of 0 is treated as 1, which keeps the divisions below defined.
    const float s0 = t.scaleX != 0.0f ? t.scaleX : 1.0f;
    // Going from scale 1 to 2 about x 100 with translation 0 gives 2 * 100 / 1 - 100 = 100. The
    // canvas point was 100 before and is (100 + 100) / 2 = 100 after. The clamped scale must be
    // used here, or the point would drift at the zoom limits.
    t.translateX = s1 * (rx + t.translateX) / s0 - rx;
    t.translateY = s1 * (ry + t.translateY) / s0 - ry;
    t.scaleX = t.scaleY = s1;
    t.updateCache();
    storeViewTransform(t);
}

void TpPindleViewController::tellZoom(float scale) {
    if (m_windowController != nullptr) {
        m_windowController->setZoom(scale);
    }
}

void TpPindleViewController::emitToolViewChanged() {
    TpCanvasToolManager* t = viewNavigationTools();
    if (t == nullptr) {
        return;
    }
    LayerStack* stack = m_document != nullptr ? PaintManager::Instance().GetLayerStack(m_stackIndex) : nullptr;
    if (stack == nullptr) {
        t->cleanupCallbacks.emitVoid();
        return;
    }
    // Both flags are saved because the redraw mode is changed for the time of the callbacks. They
    // are written back afterwards, so the stack leaves this method as it came.
    const auto hostDraws = stack->hostDrawsStack;
    const auto resetRegion = stack->resetStrokeRegionAfterRender;
    PaintManager::Instance().SetLayerStackRedrawMode(m_stackIndex, false, resetRegion != 0);
    t->cleanupCallbacks.emitVoid();
    // The stack is looked up again rather than reusing the old pointer, since a callback may have
    // removed or replaced it.
    if (LayerStack* again = PaintManager::Instance().GetLayerStack(m_stackIndex)) {
        again->hostDrawsStack = hostDraws;
        again->resetStrokeRegionAfterRender = resetRegion;
    }
}

// The shared ending of a view change; the transform must already be stored, because the steps
// below read it. Guide and symmetry overlays are refreshed before the listeners and the redraw.
// scroll passes false, which leaves out the cleanup callbacks.
void TpPindleViewController::viewChangeTail(bool emitToolLists) {
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        t->refreshGuideReadouts();
        t->refreshSymmetryAndCrop(true);
    }
    if (emitToolLists) {
        emitToolViewChanged();
    }
    emitViewChanged();
    redraw(true);
    updateScrollBars();
}

// ---- zoom -----------------------------------------------------------------------------------------

void TpPindleViewController::setZoom(float scale) {
    // A scale out of range is refused, not clamped: 31 leaves the view as it is. A lower "Max Zoom
    // Level" still applies later, inside zoomAboutPoint.
    if (scale < 0.05f || scale > 30.0f || m_document == nullptr) {
        return;
    }
    zoomAboutPoint(scale, float(canvasAreaWidth() / 2), float(canvasAreaHeight() / 2));
    // The scale is read back because the clamp may have changed the requested one.
    tellZoom(viewTransform().scaleX);
    viewChangeTail(true);
}

float TpPindleViewController::zoomInStep(float z) {
    // From the smallest zoom the steps run 0.05, 0.1, 0.25, 0.5, 0.75, 1, 2 and so on to 10, then
    // 12.5 up to 30. Values between the steps are not snapped above 1: 1.3 goes to 2.3.
    float next = z;
    // The tolerance treats a value a hair below 0.1, such as 0.0999999, as 0.1 already. It falls
    // through to the next branch and goes to 0.25; otherwise the first press would make no visible
    // change.
    if (z < 0.1f && std::fabs(z - 0.1f) * 100000.0f > std::min(std::fabs(z), 0.1f)) {
        next = 0.1f;
    } else if ((std::fabs(z - 0.1f) < 0.01f || z > 0.1f) && z < 0.25f) {
        next = 0.25f;
    } else if (z >= 0.25f && z < 0.75f) {
        next = z + 0.25f;
    } else if (z >= 0.75f && z < 1.0f) {
        next = 1.0f;
    } else if (z >= 1.0f && z < 10.0f) {
        next = z + 1.0f;
    } else if (z >= 10.0f && z <= 30.0f) {
        next = z + 2.5f;
    }
    return std::min(next, 30.0f);
}

float TpPindleViewController::zoomOutStep(float z) {
    float next = z;
    if (z >= 0.05f && z < 0.1f) {
        next = 0.05f;
    } else if (z >= 0.1f && z < 0.25f) {
        next = 0.1f;
    } else if (z >= 0.25f && z <= 1.0f) {
        // Where ranges overlap, the earlier branch wins. Exactly 1 takes the quarter step to 0.75,
        // and the 2.5 step in effect starts at 10, so 12.5 goes to 10 and 10 to 7.5.
        next = z - 0.25f;
    } else if (z >= 1.0f && z < 10.0f) {
        next = z - 1.0f;
    } else if (z >= 3.0f && z <= 30.0f) {
        next = z - 2.5f;
    }
    return std::max(next, 0.05f);
}

void TpPindleViewController::zoomIn() {
    if (m_document != nullptr) {
        setZoom(zoomInStep(viewTransform().scaleX));
    }
}

void TpPindleViewController::zoomOut() {
    if (m_document != nullptr) {
        setZoom(zoomOutStep(viewTransform().scaleX));
    }
}

void TpPindleViewController::zoomBySteps(float x, float y, int steps) {
    if (m_document == nullptr) {
        return;
    }
    // Each step is 2 percent, compounded: 10 steps give a factor of about 1.219, and negative
    // steps zoom out.
    const double factor = std::pow(1.02, double(steps));
    const float scale = viewTransform().scaleX;
    const float candidate = clampZoom(float(factor * double(scale)));
    // At a zoom limit the clamped candidate equals the present scale. Returning here keeps the
    // timer and the callbacks from running for a zoom that changes nothing.
    if (std::fabs(candidate - scale) < 1e-4f) {
        return;
    }
    startNavigationTimer();
    emitToolViewChanged();
    emitViewChanged();
    // The unclamped factor is passed on, because zoomAboutPoint clamps the product itself.
    zoomByFactor(float(factor), x, y);
}

void TpPindleViewController::zoomByFactor(float factor, float x, float y) {
    if (std::fabs(factor - 1.0f) <= 1e-4f || m_document == nullptr) {
        return;
    }
    zoomAboutPoint(factor * viewTransform().scaleX, x, y);
    tellZoom(viewTransform().scaleX);
    viewChangeTail(true);
}

// ---- rotation --------------------------------------------------------------------------------------

void TpPindleViewController::rotateBy(bool addAngle, float degrees) {
    if (!isOpenGLCanvasUsable() || m_document == nullptr) {
        return;
    }
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    // A rotation now would turn the canvas under a running stroke.
    if (w.strokeInProgress != nullptr && w.strokeInProgress()) {
        return;
    }
    TpCanvasToolManager* t = viewNavigationTools();
    if (t != nullptr && (t->currentToolId() == TpCanvasToolManager::kBrushResizeTool ||
                         t->temporaryToolId() == TpCanvasToolManager::kBrushResizeTool)) {
        return;
    }
    // The previous state is kept and restored, so a suspension already begun by a caller outlasts
    // this method. The other view operations here use the same pattern.
    const bool previous = setDrawingSuspended(true);
    Transform2D v = viewTransform();
    v.rotation = addAngle ? v.rotation + degrees : v.rotation - degrees;
    // A turned view pivots about the middle of the canvas area. At rotation 0 the pivot cancels
    // out of the mapping, so it is cleared. The angle is not wrapped: 350 plus 20 is stored as
    // 370.
    if (v.rotation != 0.0f) {
        v.pivotX = float(canvasAreaWidth()) / 2.0f;
        v.pivotY = float(canvasAreaHeight()) / 2.0f;
    } else {
        v.pivotX = v.pivotY = 0.0f;
    }
    v.updateCache();
    storeViewTransform(v);
    if (t != nullptr) {
        t->refreshSymmetryAndCrop(true);
    }
    emitToolViewChanged();
    emitViewChanged();
    setDrawingSuspended(previous);
    startNavigationTimer();
    redraw(true);
}

// ---- fit, actual size, reset ------------------------------------------------------------------------

void TpPindleViewController::fitToView() {
    if (m_document == nullptr) {
        return;
    }
    const bool previous = setDrawingSuspended(true);
    int W = 0;
    int H = 0;
    clientSizeWithScrollBars(W, H);
    int cw = 0;
    int ch = 0;
    canvasImageSize(cw, ch);
    float scale = 1.0f;
    int offX = 0;
    int offY = 0;
    // Empty sizes and a canvas of exactly the window's size keep scale 1 and offset 0.
    if (cw > 0 && ch > 0 && W > 0 && H > 0 && !(W == cw && H == ch)) {
        const int lagoonW = m_lagoon ? m_lagoon->width() : 0;
        const int lagoonH = m_lagoon ? m_lagoon->height() : 0;
        // The tighter side decides the scale, and 0.99 leaves a small margin. A 1000 by 1600
        // canvas in a 1000 by 800 window gets 800 / 1600 * 0.99 = 0.495, with offsets 252 and 4.
        if (float(ch) / float(cw) > float(H) / float(W)) {
            scale = float(H) / float(ch) * 0.99f;
            offX = int((float(W) - scale * float(cw)) * 0.5f);
            offY = int((float(H) - scale * float(ch)) * 0.5f);
            // The canvas is moved only if the lagoon is wider than one margin but fits into both
            // together. With offX 252 and a lagoon of 300, the offset becomes 300, or 204 when the
            // lagoon is on the right. A wider lagoon leaves the canvas centred.
            if (m_lagoon && lagoonW > offX && lagoonW < 2 * offX) {
                offX = m_lagoon->onRightSide() ? int(2 * offX - lagoonW) : lagoonW;
            }
        } else {
            scale = float(W) / float(cw) * 0.99f;
            offX = int((float(W) - scale * float(cw)) * 0.5f);
            offY = int((float(H) - scale * float(ch)) * 0.5f);
            if (m_lagoon && lagoonH > offY && lagoonH < 2 * offY) {
                offY = lagoonH;
            }
        }
    }
    scale = clampZoom(scale);
    Transform2D v = viewTransform();
    v.pivotX = v.pivotY = 0.0f;
    v.rotation = 0.0f;
    v.scaleX = v.scaleY = scale;
    // The translation is subtracted on the way to the window, so a margin is stored as a negative
    // translation.
    v.translateX = -float(offX);
    v.translateY = -float(offY);
    v.updateCache();
    storeViewTransform(v);
    updateScrollBars();
    tellZoom(scale);
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        t->refreshSymmetryAndCrop(false);
        t->refreshCrop();
    }
    emitViewChanged();
    setDrawingSuspended(previous);
    redraw(true);
}

void TpPindleViewController::zoomToActualSize(bool topAlign) {
    if (m_document == nullptr) {
        return;
    }
    const bool previous = setDrawingSuspended(true);
    Transform2D v = viewTransform();
    v.scaleX = v.scaleY = 1.0f;
    v.updateCache();
    // The new scale is stored before the area is measured, because updateScrollBars works from the
    // stored view and changing the bars can resize the window. Rotation and pivot are kept.
    storeViewTransform(v);
    tellZoom(1.0f);
    updateScrollBars();
    const int W = canvasAreaWidth();
    const int H = canvasAreaHeight();
    int cw = 0;
    int ch = 0;
    canvasImageSize(cw, ch);
    const int offX = cw <= W ? int(float(W - cw) * 0.5f) : 0;
    int offY = 0;
    if (ch <= H) {
        offY = int(float(H - ch) * 0.5f);
    } else if (topAlign) {
        // Window y runs from the bottom. With H 800 and ch 1000 the offset is -200 and the
        // translation 200, so the top window edge shows canvas y 1000, the upper end.
        offY = H - ch;
    }
    // Read again, since the first store and the scroll-bar update came in between.
    v = viewTransform();
    v.translateX = -float(offX);
    v.translateY = -float(offY);
    storeViewTransform(v);
    updateScrollBars();
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        t->refreshCrop();
    }
    emitViewChanged();
    setDrawingSuspended(previous);
    redraw(true);
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        t->refreshSymmetryAndCrop(true);
    }
}

void TpPindleViewController::resetView() {
    if (m_document == nullptr) {
        return;
    }
    const bool previous = setDrawingSuspended(true);
    Transform2D v = viewTransform();
    v.pivotX = v.pivotY = 0.0f;
    v.rotation = 0.0f;
    v.scaleX = v.scaleY = 1.0f;
    v.translateX = v.translateY = 0.0f;
    v.updateCache();
    storeViewTransform(v);
    // Only the symmetry and crop overlays are refreshed here, and not while input is suspended.
    // The method neither redraws nor emits a view change, so a caller that needs these must do
    // them.
    if (!m_inputSuspended) {
        if (TpCanvasToolManager* t = viewNavigationTools()) {
            t->refreshSymmetryAndCrop(true);
        }
    }
    setDrawingSuspended(previous);
}

void TpPindleViewController::resetDocumentSymmetry() {
    if (m_document != nullptr) {
        m_document->resetSymmetry(false);
    }
}

// ---- scrolling -------------------------------------------------------------------------------------

void TpPindleViewController::scroll(const TpScrollBarMessage& message) {
    if (m_inputSuspended || m_document == nullptr || !hasScrollBars()) {
        return;
    }
    Transform2D v = viewTransform();
    int cw = 0;
    int ch = 0;
    canvasImageSize(cw, ch);
    const bool vertical = message.orientation == 1;
    if (message.orientation != 0 && !vertical) {
        return;
    }
    const float scale = vertical ? v.scaleY : v.scaleX;
    const int extent = vertical ? windowHeight() : windowWidth();
    // The largest useful translation: a canvas 1000 high at scale 1.5 in an 800 high window gives
    // 1500 - 800 = 700.
    const float range = std::ceil(float(vertical ? ch : cw) * scale) - float(extent);
    const float m = vertical ? v.translateY : v.translateX;
    float next = m;
    // A view already outside 0..range is only brought back to an edge; the step that the message
    // asks for is dropped.
    if (m < 0.0f) {
        next = std::min(range, 0.0f);
    } else if (m > range) {
        next = range;
    } else {
        // The vertical bar counts from the top while the translation counts from the bottom. Line
        // up therefore adds 10 to translateY, and with range 700 a thumb at 0.25 gives 0.75 * 700
        // = 525.
        const float sign = vertical ? -1.0f : 1.0f;
        switch (message.kind) {
            case 1: next = m - 10.0f * sign; break;
            case 2: next = m + 10.0f * sign; break;
            case 3: next = m - float(extent) * sign; break;
            case 4: next = m + float(extent) * sign; break;
            case 5:
            case 6: next = (vertical ? 1.0f - message.position : message.position) * range; break;
            default: return;
        }
        next = std::min(std::max(next, 0.0f), range);
    }
    if (vertical) {
        v.translateY = next;
    } else {
        v.translateX = next;
    }
    storeViewTransform(v);
    viewChangeTail(false);
}

void TpPindleViewController::updateScrollBars() {
    // Setting the bars can resize the window and lead back here. The flag ends such a nested call
    // at once.
    if (m_scrollBarUpdateActive || m_document == nullptr) {
        return;
    }
    m_scrollBarUpdateActive = true;
    float hPos = 0;
    float hPage = 0;
    float vPos = 0;
    float vPage = 0;
    if (m_useScrollBar) {
        const Transform2D v = viewTransform();
        int W = 0;
        int H = 0;
        clientSizeWithScrollBars(W, H);
        int cwi = 0;
        int chi = 0;
        canvasImageSize(cwi, chi);
        const float cw = float(cwi) * v.scaleX;
        const float ch = float(chi) * v.scaleY;
        if (!(cw <= float(W) && ch <= float(H))) {
            int vw = 0;
            int hh = 0;
            scrollBarSizes(vw, hh);
            float w = float(W);
            float h = float(H);
            // The lambda captures h by reference, so a height reduced below for the horizontal bar
            // counts when it runs.
            const auto vertical = [&]() {
                if (ch > h) {
                    vPos = clamp01(1.0f - v.translateY / (ch - h));
                    vPage = h / ch;
                }
            };
            if (cw <= w - float(vw)) {
                vertical();
            } else {
                // One bar can make the other necessary. In an 800 by 600 window with bars of 17, a
                // 790 by 650 canvas does not fit into 783, so the horizontal bar leaves 583 of
                // height. The vertical bar then leaves 783 of width, and hPage is 783 / 790.
                h -= float(hh);
                if (ch > h) {
                    w -= float(vw);
                }
                hPos = cw > w ? clamp01(v.translateX / (cw - w)) : 0.0f;
                hPage = w / cw;
                vertical();
            }
        }
    }
    const bool previous = m_settingScrollBarsFromUpdate;
    // Tells canvasWindowResized that a resize comes from the bars, so it does not emit
    // viewResizedCallbacks. The values are set even when all are zero, to replace those of an
    // earlier view.
    m_settingScrollBarsFromUpdate = true;
    setScrollBars(hPos, hPage, vPos, vPage);
    m_settingScrollBarsFromUpdate = previous;
    m_scrollBarUpdateActive = false;
}

void TpPindleViewController::canvasWindowResized(int width, int height) {
    if (m_inputSuspended || m_document == nullptr) {
        return;
    }
    const float scale = displayScale() > 0.0f ? displayScale() : 1.0f;
    // The previous size must be taken before the members are overwritten. It is converted to
    // logical units for the pads: 1600 at display scale 2 becomes 800.
    const int previousW = int(float(m_lastWindowWidth) / scale);
    const int previousH = int(float(m_lastWindowHeight) / scale);
    if (width == m_lastWindowWidth && height == m_lastWindowHeight) {
        return;
    }
    m_lastWindowWidth = width;
    m_lastWindowHeight = height;
    m_areaWidth.store(width);
    m_areaHeight.store(height);
    const bool previous = setDrawingSuspended(true);
    // The transform does not change. Storing it again rounds it and publishes it for the new
    // window size.
    storeViewTransform(viewTransform());
    TpCanvasToolManager* t = viewNavigationTools();
    if (t != nullptr) {
        t->padsWindowResized(previousW, previousH);
        // Resizes caused by the scroll bars skip this list but still reach viewChangedCallbacks
        // below, after the lagoon has taken its new place.
        if (!m_settingScrollBarsFromUpdate) {
            t->viewResizedCallbacks.emitVoid();
        }
    }
    if (m_lagoon) {
        m_lagoon->windowResized();
    }
    if (t != nullptr) {
        t->viewChangedCallbacks.emitVoid();
    }
    setDrawingSuspended(previous);
    redraw(true);
}

// ---- gestures --------------------------------------------------------------------------------------

void TpPindleViewController::beginGesture() {
    // A second begin without an end is ignored, so the callbacks below run once per gesture.
    if (m_document == nullptr || m_gestureActive) {
        return;
    }
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        t->hideGuideReadouts();
    }
    emitToolViewChanged();
    emitGestureBegan();
    showZoomHud(-1.0f, -1.0f);
    m_document->setInteractive(true);
    // Set last: an applyGesture triggered by the callbacks above is still ignored.
    m_gestureActive = true;
}

void TpPindleViewController::applyGesture(float scale, float x, float y, float angle, float centreX, float centreY) {
    if (m_document == nullptr || m_inputSuspended || !m_gestureActive) {
        return;
    }
    Transform2D v = viewTransform();
    // The pivot follows the gesture centre only when the angle changes. Moving it under an
    // unchanged, nonzero rotation would shift the canvas during a plain pan or pinch.
    if (std::fabs(angle - v.rotation) >= 1e-6f) {
        if (std::fabs(angle) < 1e-6f) {
            v.pivotX = v.pivotY = 0.0f;
        } else {
            v.pivotX = centreX;
            v.pivotY = centreY;
        }
        v.rotation = angle;
    }
    // The values are absolute and replace the stored ones. The scale does not go through clampZoom
    // here.
    v.translateX = x;
    v.translateY = y;
    v.scaleX = v.scaleY = scale;
    v.updateCache();
    storeViewTransform(v);
    tellZoom(scale);
    if (TpCanvasToolManager* t = viewNavigationTools()) {
        t->refreshSymmetryAndCrop(true);
    }
    emitViewChanged();
    showZoomHud(-1.0f, -1.0f);
    emitToolViewChanged();
    redraw(true);
    updateScrollBars();
}

void TpPindleViewController::endGesture(bool redrawNow) {
    if (m_document == nullptr) {
        return;
    }
    // No active gesture is required, so a stray end also clears the interactive mode and hides the
    // read-out. The flag is cleared before the listeners run.
    m_gestureActive = false;
    m_document->setInteractive(false);
    if (const auto showHud = TpCanvasWidgetHooks::current().showHud) {
        showHud(false);
    }
    emitGestureEnded();
    if (redrawNow) {
        redraw(true);
    }
}

void TpPindleViewController::showZoomHud(float scale, float angle) {
    // If either value is negative, both are taken from the stored view.
    if (scale < 0.0f || angle < 0.0f) {
        const Transform2D v = viewTransform();
        scale = v.scaleX;
        angle = v.rotation;
    }
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    if (w.setHudText == nullptr) {
        return;
    }
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    // The text is both the lookup key and the fallback when there is no resource manager even
    // after instance().
    const omString::IString key(u"Zoom: %d%%  Angle: %d");
    omString::IString format =
        omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key, key) : key;
    omString::IString text;
    // Adding 0.5 before the cut rounds to the nearest whole number: 0.333 shows as 33% and 44.6
    // degrees as 45.
    text.sprintf(format.c_str(), int(scale * 100.0f + 0.5f), int(angle + 0.5f));
    text += omString::IString(u"\u00B0");
    w.setHudText(text);
    if (w.showHud != nullptr) {
        // Shown only after the text is set, so an old reading does not appear first.
        w.showHud(true);
    }
}
