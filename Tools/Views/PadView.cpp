/*
 * Turns pen input into a floating pad's clicks, drags and hides, and keeps one canvas overlay in
 * step with its state. onPress, onDrag and onRelease push events into the compressor, whose
 * callbacks run onPenDown, onPenMove and onPenUp; those leave their answer in m_handled. Children
 * get first claim on an event, then regionAt decides what the pad does with it. Drawing compares
 * the image of m_lastDrawn with that of the current state, so whoever empties or swaps the image
 * slots must also reset m_lastDrawn.
 */
#include "Tools/Views/PadView.h"

#include <cmath>

#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Tools/Framework/EventCompressHelper.h"

namespace {

constexpr int32_t kArrowCursor = 25;

}  // namespace

TpPadView::TpPadView(const TpViewPoint& position, int32_t id)
    : TpViewGroup(position, id), m_compressor(std::make_unique<EventCompressHelper>(0.01)) {
    connectPenEvents(true);
    // The image reset is connected only if a view controller exists at construction; a pad built
    // earlier does not pick it up later.
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        m_imageReset = omRTB::connect(view->imageResetCallbacks, this, &TpPadView::resetImages, trackingCallbacks);
    }
}

TpPadView::~TpPadView() {
    // Input stops first. The pad is then hidden while m_stateImages is still filled, because
    // drawOverlay finds the overlay to remove through its image. Virtual calls made here reach
    // this class's versions, as the derived part is already gone.
    connectPenEvents(false);
    m_compressor.reset();
    if (isShown()) {
        TpPadView::toggleShown();
    }
    trackingCallbacks.clear();
    for (auto& image : m_stateImages) {
        image = nullptr;
    }
}

TpLSVBase* TpPadView::canvasView() {
    TpPindleViewController* view = TpPindleViewController::current();
    return view != nullptr ? view->layerStackView() : nullptr;
}

// ---- regions and hit tests ---------------------------------------------------------------------------------

TpPadView::Region TpPadView::regionAt(int32_t x, int32_t y) const {
    // The squares below are summed in 64 bits, so points far from the pad cannot overflow. The
    // order of tests matters, since the regions overlap: at scale 1, (75, 85) is 7 and 1 away from
    // the close centre, 50 <= 100, and gives kClose although it also lies in the handle corner.
    // (70, 84) misses the button with 144, but 22 + 10 = 32 <= 34 makes it kHandle.
    const auto s = [](float k) { return int64_t(scaleToCanvasPixels(k)); };
    const int64_t cx = s(82) - x, cy = s(84) - y, r = s(10);
    if (cx * cx + cy * cy <= r * r) {
        return kClose;
    }
    if (x < s(92) && y < s(94) && (s(92) - x) + (s(94) - y) <= s(34)) {
        return kHandle;
    }
    const int64_t dx = x - s(46), dy = y - s(49);
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 > s(47) * s(47)) {
        return kOutside;
    }
    // At scale 1 a point 25 above the middle gives 625 < 676 and is the centre; 26 above gives 676
    // and is already the ring.
    return d2 >= s(26) * s(26) ? kHandle : kCentre;
}

bool TpPadView::containsPoint(int32_t x, int32_t y) {
    if (!isShown()) {
        return false;
    }
    const TpViewPoint p = pixelPosition();
    return regionAt(x - p.x, y - p.y) != kOutside;
}

bool TpPadView::hitTest(const TpPenEvent& event) {
    if (!isShown()) {
        return false;
    }
    // Children are asked first because they may lie outside the pad's own regions and must still
    // be hit there.
    if (childHitBy(event) != nullptr) {
        return true;
    }
    const TpViewPoint p = roundedEventPoint(event);
    return containsPoint(p.x, p.y);
}

// ---- input -------------------------------------------------------------------------------------------------

void TpPadView::connectPenEvents(bool connect) {
    // Clearing is the disconnect, and doing it before connecting keeps a repeated call from
    // delivering each event twice.
    m_penTracking.clear();
    if (connect && m_compressor) {
        omRTB::connect(m_compressor->penDownCallbacks, this, &TpPadView::onPenDown, m_penTracking);
        omRTB::connect(m_compressor->penMoveCallbacks, this, &TpPadView::onPenMove, m_penTracking);
        omRTB::connect(m_compressor->penUpCallbacks, this, &TpPadView::onPenUp, m_penTracking);
    }
}

bool TpPadView::onPress(const TpPenEvent& event) {
    m_compressor->pushDown(event);
    return m_handled;
}

bool TpPadView::onDrag(const TpPenEvent& event) {
    m_compressor->pushMove(event);
    return m_handled;
}

bool TpPadView::onRelease(const TpPenEvent& event) {
    m_compressor->pushUp(event);
    return m_handled;
}

void TpPadView::setStateAndCompose(int32_t state) {
    // The state image is composed before the refresh, so drawOverlay shows the finished picture.
    setState(state);
    composeStateImage(state);
    refreshView();
}

bool TpPadView::onHover(const TpPenEvent& event) {
    if (!isShown() || !isEnabled()) {
        return false;
    }
    if (TpViewGroup::onHover(event)) {
        return true;
    }
    const TpViewPoint at = roundedEventPoint(event), p = pixelPosition();
    switch (regionAt(at.x - p.x, at.y - p.y)) {
        case kOutside:
            // onPenUp does not touch the state, so hovering brings it back to normal. Inside the
            // body kCentrePressed ends at once, while kMoving is kept until the pen leaves the pad
            // or reaches the close button.
            if (state() != kNormal) {
                setStateAndCompose(kNormal);
            }
            return false;
        case kClose:
            // In hotkey mode a press anywhere counts as a centre press, so the close button is not
            // highlighted.
            if (!m_hotkeyMode && state() != kOverClose) {
                setStateAndCompose(kOverClose);
            }
            break;
        default:
            if (state() != kNormal && state() != kMoving) {
                setStateAndCompose(kNormal);
            }
            break;
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->setCursorId(kArrowCursor);
    }
    return true;
}

void TpPadView::onPenDown(const TpPenEvent& event) {
    m_handled = false;
    if (!isEnabled()) {
        return;
    }
    // The qualified call goes straight to the children. The pad's own onPress would push the event
    // into the compressor again. A child that is hit but answers false stays captured, and the
    // press goes on to the pad's regions.
    if (TpViewGroup::onPress(event)) {
        m_handled = true;
        return;
    }
    m_closePress = false;
    // Checked before isShown, so a hidden pad also takes the press. The state stays as it was,
    // which is why onPenMove tests m_hotkeyMode besides the state.
    if (m_hotkeyMode) {
        m_handled = true;
        onCentrePressed();
        return;
    }
    if (!isShown()) {
        return;
    }
    const TpViewPoint at = roundedEventPoint(event), p = pixelPosition();
    m_pressRegion = regionAt(at.x - p.x, at.y - p.y);
    switch (m_pressRegion) {
        case kCentre:
            m_lastPoint = at;
            setState(kCentrePressed);
            onCentrePressed();
            m_handled = true;
            break;
        case kHandle:
            m_lastPoint = at;
            setState(kMoving);
            beginMove(event);
            m_handled = true;
            break;
        case kClose:
            // The pad hides on release, not here, so the user can still slide off the button to
            // cancel.
            m_closePress = true;
            m_handled = true;
            break;
        default:
            break;
    }
}

void TpPadView::onPenMove(const TpPenEvent& event) {
    m_handled = false;
    if (!isEnabled()) {
        return;
    }
    if (capturedChild() != nullptr && TpViewGroup::onDrag(event)) {
        m_handled = true;
        return;
    }
    if (!m_hotkeyMode && state() != kCentrePressed && state() != kMoving) {
        return;
    }
    const TpViewPoint at = roundedEventPoint(event);
    if (state() == kMoving) {
        // State kMoving can outlast the drag, because endMove clears only m_moving; the position
        // therefore changes only while m_moving is set.
        if (m_moving) {
            const TpViewPoint p = pixelPosition();
            // The pad moves by the pen's step since the last event. At scale 1, a pad at (100, 50)
            // with the pen going from (140, 90) to (145, 88) goes to (105, 48).
            const TpViewPoint moved{p.x + at.x - m_lastPoint.x, p.y + at.y - m_lastPoint.y};
            setPosition(clampToCanvas(fromCanvasPixels(moved)));
            // Called after setPosition, so the listener receives the clamped position.
            onMoved(event);
            m_handled = true;
        }
        refreshView();
    }
    if (state() == kCentrePressed || m_hotkeyMode) {
        m_handled = true;
    }
    m_lastPoint = at;
}

void TpPadView::onPenUp(const TpPenEvent& event) {
    m_handled = false;
    if (!isEnabled()) {
        return;
    }
    if (capturedChild() != nullptr && TpViewGroup::onRelease(event)) {
        m_handled = true;
        return;
    }
    // The release is handled even when the pen has slid off the button; only a release still on it
    // toggles the pad.
    if (m_closePress) {
        const TpViewPoint at = roundedEventPoint(event), p = pixelPosition();
        m_closePress = false;
        m_handled = true;
        if (regionAt(at.x - p.x, at.y - p.y) == kClose) {
            toggleShown();
        }
        return;
    }
    if (m_moving) {
        endMove(event);
        m_handled = true;
    }
}

void TpPadView::beginMove(const TpPenEvent& event) {
    (void)event;
    m_moving = true;
}

void TpPadView::onMoved(const TpPenEvent& event) {
    (void)event;
    if (m_moveListener) {
        m_moveListener(pixelPosition());
    }
}

void TpPadView::endMove(const TpPenEvent& event) {
    (void)event;
    const bool was = m_moving;
    // Cleared before the last notification, so a listener that asks isMoving gets false and can
    // tell the end of the move from a step. Without a running move nothing is reported.
    m_moving = false;
    if (was && m_moveListener) {
        m_moveListener(pixelPosition());
    }
}

void TpPadView::beginHotkeyMode() {
    TpCanvasToolManager* tools = TpCanvasToolManager::current();
    if (tools == nullptr) {
        return;
    }
    // A temporary tool, with an id of 0 or more, outranks the current one. Any tool but the brush
    // leaves the flag unchanged.
    const int32_t active = tools->temporaryToolId() >= 0 ? tools->temporaryToolId() : tools->currentToolId();
    if (active == TpCanvasToolManager::kBrushTool) {
        m_hotkeyMode = true;
    }
}

// ---- placement ---------------------------------------------------------------------------------------------

TpViewPoint TpPadView::clampToCanvas(const TpViewPoint& position) const {
    TpPindleViewController* view = TpPindleViewController::current();
    const int32_t W = view != nullptr ? view->viewWidth() : 0;
    const int32_t H = view != nullptr ? view->viewHeight() : 0;
    const int32_t w = scaleToCanvasPixels(float(viewWidth()));
    const int32_t h = scaleToCanvasPixels(float(viewHeight()));
    // The limits are applied in canvas pixels, where the canvas size is given. With W = 800 and w
    // = 95, x = 720 reaches 815 and becomes 705.
    TpViewPoint p = toCanvasPixels(position);
    if (p.x < 1) {
        p.x = 0;
    } else if (p.x + w >= W) {
        p.x = W - w;
    }
    if (p.y < 1) {
        p.y = 0;
    } else if (p.y + h >= H) {
        p.y = H - h;
    }
    return fromCanvasPixels(p);
}

void TpPadView::clampAndApplyPosition() {
    // setPosition only stores the new place and shifts the children; drawOverlay is what moves the
    // overlay.
    setPosition(clampToCanvas(viewPosition()));
    drawOverlay();
}

void TpPadView::followCanvasResize(int32_t oldWidth, int32_t oldHeight) {
    TpPindleViewController* view = TpPindleViewController::current();
    const float s = viewScale();
    const int32_t W = view != nullptr ? view->viewWidth() : 0;
    const int32_t H = view != nullptr ? view->viewHeight() : 0;
    TpViewPoint p = viewPosition();
    // True when the pad's origin lies in the upper half of the old window; the next test does the
    // same for the right half. At scale 1.25, with an old width of 800, x = 500 and W = 1250, the
    // new logical width is 1000 and x becomes 700, still 300 from the right edge. An old size of 0
    // or less skips that axis.
    if (oldHeight > 0 && oldHeight - p.y < p.y) {
        p.y += int32_t(float(H) / s) - oldHeight;
    }
    if (oldWidth > 0 && oldWidth - p.x < p.x) {
        p.x += int32_t(float(W) / s) - oldWidth;
    }
    storePosition(p);
    clampAndApplyPosition();
}

void TpPadView::toggleShown() {
    if (!isShown()) {
        // Loading comes first because viewWidth and viewHeight, used for the fallback and the
        // clamp, depend on the normal image. The position is set before setShown, whose refresh
        // adds the overlay there.
        loadImages();
        // The fallback is held on the canvas as well: a mirrored place can lie beside it, where the pad
        // could neither be reached nor closed.
        const TpViewPoint p = clampToCanvas(fallbackPosition());
        composeStateImage(state());
        setPosition(p);
    }
    setShown(!isShown());
}

// ---- images and drawing ------------------------------------------------------------------------------------

bool TpPadView::loadImages() {
    if (m_stateImages[kNormal]) {
        return false;
    }
    const std::vector<omString::IString> names = imageNames();
    if (names.empty()) {
        return false;
    }
    m_normal = loadViewImage(names[0]);
    m_hover = names.size() > 1 ? loadViewImage(names[1]) : nullptr;
    // One image serves three states, so changing between them needs no replacement. The kHidden
    // slot stays empty, which is what makes drawOverlay remove the overlay of a hidden pad.
    m_stateImages[kNormal] = m_stateImages[kCentrePressed] = m_stateImages[kMoving] = m_normal;
    m_stateImages[kOverClose] = m_hover;
    return true;
}

ilImage* TpPadView::stateImage(int32_t state) const {
    return state >= 0 && state < int32_t(m_stateImages.size()) ? m_stateImages[size_t(state)].get() : nullptr;
}

int32_t TpPadView::viewWidth() const {
    // The image is loaded at the interface scale, so its pixels are divided back to logical units:
    // 143 pixels at 1.5 give 95.
    return m_normal ? int32_t(std::lround(m_normal->size.x / viewScale())) : kDefaultSide;
}

int32_t TpPadView::viewHeight() const {
    return m_normal ? int32_t(std::lround(m_normal->size.y / viewScale())) : kDefaultSide;
}

void TpPadView::drawOverlay() {
    TpLSVBase* view = canvasView();
    if (view == nullptr) {
        return;
    }
    if (loadImages()) {
        // Newly loaded images are not on the canvas yet, so nothing counts as drawn and the last
        // branch adds the overlay.
        m_lastDrawn = 0;
    }
    const TpViewPoint p = pixelPosition();
    const int32_t position[2] = {p.x, p.y};
    const int32_t S = state();
    ilImage* shown = stateImage(m_lastDrawn);
    ilImage* wanted = stateImage(S);
    if (shown != nullptr && wanted == nullptr) {
        view->removeOverlay(shown, false, true);
        onOverlayImageChanged(nullptr);
    } else if (shown != nullptr && m_lastDrawn == S) {
        view->moveOverlay(shown, position, true);
    } else if (shown != nullptr) {
        view->moveOverlay(shown, position, false);
        // Going from kNormal to kCentrePressed keeps the same image and only moves it; kNormal to
        // kOverClose swaps it for the hover image.
        if (shown != wanted) {
            view->replaceOverlayImage(shown, wanted, false);
            onOverlayImageChanged(wanted);
        }
    } else if (wanted != nullptr) {
        view->addOverlay(wanted, position, true, effectiveOpacity(), true);
        onOverlayImageChanged(wanted);
    }
    m_lastDrawn = wanted != nullptr ? S : 0;
}

// The value is not stored: an overlay added later starts again from effectiveOpacity.
void TpPadView::setOverlayOpacity(float opacity) {
    TpLSVBase* view = canvasView();
    if (ilImage* shown = stateImage(m_lastDrawn); view != nullptr && shown != nullptr) {
        view->setOverlayOpacity(shown, opacity, true);
    }
}

void TpPadView::onOpacityChanged(float opacity) { setOverlayOpacity(opacity); }

void TpPadView::resetImages() {
    TpLSVBase* view = canvasView();
    if (view != nullptr) {
        for (auto& image : m_stateImages) {
            // The normal image sits in several slots; hasOverlay keeps it from being removed a
            // second time. Overlays go before the references are dropped below.
            if (image && view->hasOverlay(image.get())) {
                view->removeOverlay(image.get(), false, true);
            }
        }
    }
    for (auto& image : m_stateImages) {
        image = nullptr;
    }
    m_normal = m_hover = nullptr;
    m_lastDrawn = 0;
    onOverlayImageChanged(nullptr);
    TpViewGroup::resetImages();
    composeStateImage(state());
    if (isShown() && view != nullptr) {
        loadImages();
        if (ilImage* image = stateImage(state())) {
            const TpViewPoint p = pixelPosition();
            const int32_t position[2] = {p.x, p.y};
            view->addOverlay(image, position, true, effectiveOpacity(), true);
            // Recorded so that the refresh below finds this state already drawn and only moves the
            // overlay.
            m_lastDrawn = state();
            onOverlayImageChanged(image);
        }
    }
    refreshView();
}
