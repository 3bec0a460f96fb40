/*
 * Routes pen events and window queries to the one target a handler serves, trying the window first
 * and the event handler second. With neither set, deliveries do nothing and the queries answer
 * null or 0. The eraser flag is kept here, so both kinds of target see the same begin and end
 * pairs.
 */
#include "Canvas/Input/DeviceInputBase.h"

#include "native/Windows.h"

native::HWND TpDeviceInputBase::windowHandle() const {
    if (m_window != nullptr) {
        return m_window->windowHandle();
    }
    return m_handler != nullptr ? m_handler->windowHandle() : nullptr;
}

int TpDeviceInputBase::clientHeight() const {
    if (m_window != nullptr) {
        return m_window->clientHeight();
    }
    // The rectangle is read afresh on each call, so a resized handler window needs no notice to
    // this class.
    native::RECT rect;
    if (m_handler == nullptr || !native::GetClientRect(m_handler->windowHandle(), &rect)) {
        return 0;
    }
    return rect.bottom - rect.top;
}

void TpDeviceInputBase::deliverPenDown(const TpPenEvent& event) {
    if (m_window != nullptr) {
        m_window->onPenDown(event);
    } else if (m_handler != nullptr) {
        m_handler->onPenDown(event);
    }
}

void TpDeviceInputBase::deliverPenMove(const TpPenEvent& event) {
    if (m_window != nullptr) {
        m_window->onPenMove(event);
    } else if (m_handler != nullptr) {
        m_handler->onPenMove(event);
    }
}

void TpDeviceInputBase::deliverPenUp(const TpPenEvent& event) {
    if (m_window != nullptr) {
        m_window->onPenUp(event);
    } else if (m_handler != nullptr) {
        m_handler->onPenUp(event);
    }
}

void TpDeviceInputBase::deliverPenHover(const TpPenEvent& event) {
    if (m_window != nullptr) {
        m_window->onPenHover(event);
    }
}

void TpDeviceInputBase::setEraserEnd(bool eraser) {
    if (eraser == m_eraserEnd) {
        return;
    }
    // Set before delivery, so a nested call with the same value returns at the test above.
    m_eraserEnd = eraser;
    if (m_window != nullptr) {
        eraser ? m_window->onEraserBegin() : m_window->onEraserEnd();
    } else if (m_handler != nullptr) {
        eraser ? m_handler->onEraserBegin() : m_handler->onEraserEnd();
    }
}
