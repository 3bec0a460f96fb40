/*
 * Turns mouse messages into pen events, holding them back while a tablet handler might claim the
 * same press. With no tablet handler active they are delivered at once. With one active, a
 * button-down opens a queue, captures the mouse and starts the replay timer; then either
 * cancelQueue discards the queue because the pen took over, or replay delivers it. After
 * suppressMouse, button and move messages are ignored until the suppression timer ends.
 */
#include "Canvas/Input/MouseManager.h"

#include "Canvas/Input/InkInput.h"
#include "Canvas/Input/WintabInput.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace {

void suppressionFired(omTimer*, void* self) {
    static_cast<TpMouseMgr*>(self)->endSuppression();
}

void replayFired(omTimer*, void* self) {
    static_cast<TpMouseMgr*>(self)->replay();
}

}  // namespace

TpMouseMgr::TpMouseMgr(TpPenInputWindow* window)
    : TpDeviceInputBase(window),
      m_suppressionTimer(kSuppressionMs, &suppressionFired, this, false),
      m_replayTimer(kReplayMs, &replayFired, this, false) {
    m_active = true;
}

TpMouseMgr::~TpMouseMgr() {
    // Both timers carry a bare pointer to this object, so neither may fire after it is gone.
    m_suppressionTimer.stop();
    m_replayTimer.stop();
}

TpPenEvent TpMouseMgr::mouseEvent(native::LPARAM lParam, float pressure) const {
    const float x = static_cast<float>(native::GET_X_LPARAM(lParam));
    // Flips y to count up from the client bottom: height 600 and mouse y 100 give 500.
    const float y = static_cast<float>(clientHeight() - native::GET_Y_LPARAM(lParam));
    return TpPenEvent(x, y, pressure, 0.0f, 90.0f, 0.0f, makeModifierBits(), TpPenDevice::kMouse, 1.0f);
}

bool TpMouseMgr::tabletContactDown() const {
    // window() is used without a null test here and in the handlers below, so the manager must be
    // built with a window.
    const TpWintabInput* wintab = window()->wintabInput();
    const TpInkInput* ink = window()->inkInput();
    return (wintab != nullptr && wintab->contactDown()) || (ink != nullptr && ink->contactDown());
}

bool TpMouseMgr::tabletActive() const {
    const TpWintabInput* wintab = window()->wintabInput();
    const TpInkInput* ink = window()->inkInput();
    return (wintab != nullptr && wintab->isActive()) || (ink != nullptr && ink->isActive());
}

void TpMouseMgr::buttonDown(native::LPARAM lParam, native::WPARAM) {
    if (m_suppressed || tabletContactDown()) {
        return;
    }
    const TpPenEvent event = mouseEvent(lParam, 1.0f);
    if (tabletActive()) {
        // A further press while queuing joins the same queue without restarting the timer, so the
        // delay runs from the first press.
        if (!m_queuing) {
            native::SetCapture(windowHandle());
            m_queuing = true;
            m_replayTimer.start();
            m_queue.clear();
        }
        m_queue.push_back({kDown, event});
        return;
    }
    deliverPenDown(event);
    m_contactDown = true;
}

void TpMouseMgr::buttonUp(native::LPARAM lParam, native::WPARAM) {
    if (m_suppressed) {
        return;
    }
    const TpPenEvent event = mouseEvent(lParam, 0.0f);
    if (m_queuing) {
        m_queue.push_back({kUp, event});
    } else if (m_contactDown) {
        // An up without a contact is dropped, as happens once the ink handler's penDown has
        // cleared the flag.
        m_contactDown = false;
        deliverPenUp(event);
    }
}

void TpMouseMgr::move(native::LPARAM lParam, native::WPARAM wParam) {
    if (m_suppressed) {
        return;
    }
    // Comes before the tablet test, so pointer tracking is kept up during a pen stroke too.
    if (!window()->pointerInside()) {
        window()->trackMouse();
    }
    if (tabletContactDown()) {
        return;
    }
    const bool button = (wParam & native::MK_LBUTTON) != 0;
    const TpPenEvent event = mouseEvent(lParam, button ? 1.0f : 0.0f);
    if (m_queuing) {
        m_queue.push_back({kMove, event});
        return;
    }
    // Contact follows the button state in the message, so a press whose button-down was not seen
    // still gets its pen-up from buttonUp.
    m_contactDown = button;
    if (button) {
        deliverPenMove(event);
    } else {
        deliverPenHover(event);
    }
}

bool TpMouseMgr::pointerDown(native::LPARAM packedClientPosition, native::WPARAM) {
    if (m_suppressed || tabletContactDown()) {
        return false;
    }
    const TpPenEvent event = mouseEvent(packedClientPosition, 1.0f);
    if (tabletActive()) {
        return false;
    }
    return window()->acceptPointerDown(event);
}

void TpMouseMgr::suppressMouse() {
    m_suppressed = true;
    m_suppressionTimer.start();
}

void TpMouseMgr::cancelQueue() {
    // The capture was taken when the queue opened, so it is released only if one is open.
    if (!m_queuing) {
        return;
    }
    m_replayTimer.stop();
    native::ReleaseCapture();
    m_queue.clear();
    m_queuing = false;
}

void TpMouseMgr::replay() {
    m_replayTimer.stop();
    native::ReleaseCapture();
    if (m_suppressed || tabletContactDown()) {
        m_queue.clear();
    } else {
        // The queued events came from the mouse, so an eraser state left by a pen is ended before
        // they go out.
        if (TpWintabInput* wintab = window()->wintabInput()) {
            wintab->withdrawEraserEnd();
        }
        if (TpInkInput* ink = window()->inkInput()) {
            ink->withdrawEraserEnd();
        }
        // A delivery may reenter (a tool starting a nested loop); take the queue first.
        std::vector<Queued> queued;
        queued.swap(m_queue);
        for (const Queued& entry : queued) {
            switch (entry.kind) {
            case kDown:
                deliverPenDown(entry.event);
                // If the queue holds no up, this stays true and the later buttonUp delivers the
                // pen-up directly.
                m_contactDown = true;
                break;
            case kMove:
                deliverPenMove(entry.event);
                break;
            default:
                deliverPenUp(entry.event);
                m_contactDown = false;
                break;
            }
        }
    }
    m_queuing = false;
}

void TpMouseMgr::endSuppression() {
    m_suppressionTimer.stop();
    m_suppressed = false;
}
