/*
 * Turns Wintab packet messages into pen down, move, up and hover events. enableWintabInput opens a
 * context and sets m_active, which the enter, pause, resume and drain calls test before they use
 * m_current. handlePacket then reads the packet its message names, converts it to client
 * coordinates counted from the bottom, and uses the button state together with m_contactDown to
 * choose which event to deliver. It also tells the window's mouse manager to drop or ignore mouse
 * input while the pen is in use.
 */
#include "Canvas/Input/WintabInput.h"

#include "Canvas/Input/MouseManager.h"
#include "Canvas/Input/PressureMapping.h"
#include "PaintManager/Strokes/PressureConditioner.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

using namespace native;

TpWintabInput::TpWintabInput(TpPenInputWindow* window) : TpDeviceInputBase(window) {}

TpWintabInput::TpWintabInput(TpDeviceEventHandler* handler) : TpDeviceInputBase(handler) {}

// Closes the contexts without testing m_active, so this also runs when enabling failed or input
// was already disabled.
TpWintabInput::~TpWintabInput() {
    closeContexts();
}

bool TpWintabInput::enableWintabInput() {
    m_device.load();
    m_current = m_device.openContext(windowHandle());
    if (m_current == nullptr) {
        return false;
    }
    // Set only after a context was opened, so a failed enable returns before reaching it.
    m_active = true;
    rebuildPressureMapping();
    return true;
}

void TpWintabInput::disableWintabInput() {
    if (!m_active) {
        return;
    }
    m_device.closeAll();
    m_current = nullptr;
    m_active = false;
}

void TpWintabInput::closeContexts() {
    m_device.closeAll();
}

void TpWintabInput::rebuildPressureMapping() {
    int minimum = 0;
    int maximum = 0;
    m_device.pressureRange(minimum, maximum);
    // The minimum has to fit 16 bits, since the cast keeps only the low 16; the maximum is passed
    // on as a full int.
    setRawPressureRange(TpTabletInterface::Wintab, static_cast<std::uint16_t>(minimum), maximum);
}

void TpWintabInput::pointerEntered() {
    if (!m_active) {
        return;
    }
    const wintab::EntryPoints& wt = m_device.entryPoints();
    UINT oldest = 0;
    UINT newest = 0;
    // WTDataGet removes the packets between the two serials from the driver's queue. The buffer is
    // only a place to put them, at most 256 per call, and its contents are dropped.
    if (wt.WTQueuePacketsEx(m_current, &oldest, &newest)) {
        wintab::PACKET buffer[256];
        int count = 0;
        wt.WTDataGet(m_current, oldest, newest, 256, buffer, &count);
    }
    wt.WTOverlap(m_current, true);
}

void TpWintabInput::pauseInput() {
    if (m_active) {
        m_device.enable(m_current, false);
    }
}

void TpWintabInput::resumeInput() {
    if (m_active) {
        m_device.enable(m_current, true);
    }
}

void TpWintabInput::drainPressedPackets() {
    if (!m_active) {
        return;
    }
    const HWND window = windowHandle();
    MSG msg;
    // Peeks without removing, so the message that ends the loop stays queued for normal handling.
    // Pressed packets queued behind that one stay as well.
    while (PeekMessage(&msg, window, wintab::WT_PACKET, wintab::WT_PACKET, PM_NOREMOVE)) {
        const omWintabDevice::Message packet{window, wintab::WT_PACKET, msg.wParam, msg.lParam};
        bool left = false, right = false, middle = false;
        if (!m_device.readButtons(&packet, left, right, middle)) {
            break;
        }
        PeekMessage(&msg, window, wintab::WT_PACKET, wintab::WT_PACKET, PM_REMOVE);
    }
}

void TpWintabInput::handlePacket(WPARAM serial, LPARAM context) {
    const HWND window = windowHandle();
    const omWintabDevice::Message message{window, wintab::WT_PACKET, serial, context};
    // An event handler decides if there is one; otherwise the window does, by whether the pointer
    // is inside it. With neither, the packet is refused.
    const bool wanted = eventHandler() != nullptr ? eventHandler()->wantsTabletPackets()
                        : this->window() != nullptr ? this->window()->pointerInside()
                                                    : false;
    if (!wanted) {
        m_device.flushQueue(message, true);
        DefWindowProcW(window, wintab::WT_PACKET, serial, context);
        return;
    }
    m_device.flushQueue(message, false);
    TpWintabSample sample;
    if (!m_device.readPacket(message, &sample)) {
        return;
    }
    // Cursors 2 and 5 select the eraser end, 1 and 4 the tip; other numbers leave the current end
    // as it is. This comes before delivery, so the event already belongs to the right end.
    if (sample.cursor == 2 || sample.cursor == 5) {
        setEraserEnd(true);
    } else if (sample.cursor == 1 || sample.cursor == 4) {
        setEraserEnd(false);
    }
    POINT client{sample.screenX, sample.screenY};
    ScreenToClient(window, &client);
    const float pressure = pressureConditioner(TpTabletInterface::Wintab).Apply(sample.pressure);
    const float x = static_cast<float>(client.x) + static_cast<float>(sample.xFraction) / 255.0f;
    // Flips y to count from the bottom, with the fraction added before the subtraction: height
    // 300, client y 10 and fraction 51 give 300 - 10.2 = 289.8.
    const float y = static_cast<float>(clientHeight()) -
                    (static_cast<float>(client.y) + static_cast<float>(sample.yFraction) / 255.0f);
    // Wintab angles come in tenths of a degree. Azimuth is turned as well: 900 becomes 90 - 90 = 0
    // and 1800 becomes -90, so negative values are normal.
    const TpPenEvent event(x, y, pressure, static_cast<float>(sample.twist) / 10.0f,
                           static_cast<float>(sample.altitude) / 10.0f,
                           90.0f - static_cast<float>(sample.azimuth) / 10.0f, makeModifierBits(), TpPenDevice::kPen,
                           1.0f);
    bool left = false, right = false, middle = false;
    m_device.readButtons(&message, left, right, middle);
    TpMouseMgr* mouse = this->window() != nullptr ? this->window()->mouseManager() : nullptr;
    // Contact follows the left button, not the pressure. The first packet with it is a down, later
    // ones are moves, and the first without it is an up.
    if (left && !m_contactDown) {
        m_contactDown = true;
        if (mouse != nullptr) {
            // A click the mouse manager still holds back would otherwise be replayed on top of
            // this pen contact.
            mouse->cancelQueue();
            mouse->setContactDown(false);
        }
        deliverPenDown(event);
    } else if (left) {
        deliverPenMove(event);
    } else if (m_contactDown) {
        m_contactDown = false;
        // The display-required request of the platform has no counterpart here.
        if (mouse != nullptr) {
            mouse->suppressMouse();
        }
        deliverPenUp(event);
    } else if (this->window() != nullptr) {
        if (mouse != nullptr) {
            mouse->suppressMouse();
        }
        // The limiter thins out only the hover events; the mouse is suppressed on every hovering
        // packet, due or not.
        if (m_hover.due()) {
            deliverPenHover(event);
        }
    }
    m_device.flushQueue(message, true);
}
