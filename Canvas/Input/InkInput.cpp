/*
 * Turns raw ink packets into posted window messages and those messages into pen events, with a
 * timer that ends strokes gone quiet. On the sink side cursorDown opens a contact, newPackets
 * scales its points, and stroke, cursorOutOfRange, cursorButtonUp or an in-air packet closes it.
 * On the window side penDown must come before packet and penUp, which do nothing without a
 * contact. The two sides share the pressure range, the pause flag and the activity stamp that the
 * watchdog compares from tick to tick.
 */
#include "Canvas/Input/InkInput.h"

#include <chrono>
#include <cmath>

#include "Canvas/Input/MouseManager.h"
#include "Canvas/Input/PressureMapping.h"
#include "Canvas/Input/WintabInput.h"
#include "PaintManager/Strokes/PressureConditioner.h"
#include "Platform/ShellFolders.h"
#include "native/Constants.h"
#include "native/Input.h"
#include "native/Windows.h"

using namespace native;

namespace {

int tickCount() {
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Each coordinate keeps its low 16 bits, so negatives survive the trip: (10, -1) packs to
// 0xFFFF000A, and GET_Y_LPARAM reads -1 again.
LPARAM packPosition(int x, int y) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y) & 0xFFFF) << 16 | (static_cast<std::uint32_t>(x) & 0xFFFF));
}

void watchdogFired(omTimer*, void* helper) {
    static_cast<omInkHelper*>(helper)->tick();
}

// Pixels per ink unit along one axis: n conversions of (i, i) from 16888 on, averaged as ink units per
// pixel; conversions that answer 0 are left out.
float measureAxis(omInkEvents::InkToPixel convert, bool yAxis) {
    constexpr int kStart = 16888;
    int px = 0, py = 0;
    convert(kStart, kStart, px, py);
    const int p = yAxis ? py : px;
    const double unitsPerPixel = p != 0 ? std::floor(static_cast<double>(kStart) / p + 0.5) : 0.0;
    // Covering about one pixel's worth of ink units averages out the rounding to whole pixels. If
    // 16888 converts to pixel 638, the ratio 26.47 becomes 26 and 26 conversions follow; a first
    // answer of 0 gives 25.
    int n = unitsPerPixel == 0.0 ? 25 : static_cast<int>(std::fmin(unitsPerPixel, 256.0));
    n = n < 1 ? 25 : n;
    double sum = 0.0;
    int used = 0;
    for (int i = kStart; i < kStart + n; ++i) {
        convert(i, i, px, py);
        const int v = yAxis ? py : px;
        if (v != 0) {
            sum += static_cast<double>(i) / v;
            ++used;
        }
    }
    return used > 0 && sum != 0.0 ? static_cast<float>(1.0 / (sum / used)) : 1.0f;
}

}  // namespace

void omInkEvents::measureScale() {
    if (m_converter == nullptr) {
        return;
    }
    m_scaleX = measureAxis(m_converter, false);
    m_scaleY = measureAxis(m_converter, true);
}

LPARAM omInkEvents::lastPixel() const {
    return packPosition(m_lastPixelX, m_lastPixelY);
}

void omInkEvents::postPenUp() {
    m_penDown = false;
    PostMessage(m_window, WM_INK_PEN_UP, 0, lastPixel());
}

void omInkEvents::checkEraser(bool inverted) {
    // Sent, so the window has the change before the posted pen-down or packets that follow.
    if (inverted && !m_eraser) {
        m_eraser = true;
        SendMessage(m_window, WM_INK_ERASER_BEGIN, 0, 0);
    } else if (!inverted && m_eraser) {
        m_eraser = false;
        SendMessage(m_window, WM_INK_ERASER_END, 0, 0);
    }
}

void omInkEvents::cursorDown(int cursorId, bool inverted, bool hardProximity, int pressureMinimum,
                             int pressureMaximum) {
    m_activity.store(tickCount());
    m_cursorId = cursorId;
    m_penDown = true;
    // Forgets the last raw position, so a stroke starting where the previous one ended still posts
    // its first packet.
    m_lastRawX = m_lastRawY = -1;
    m_pressureMinimum = pressureMinimum;
    m_pressureMaximum = pressureMaximum;
    // Returning here leaves m_penDown set, so packets are still posted; TpInkInput drops them, as
    // no pen-down gave it a contact.
    if (!hardProximity) {
        return;  // a mouse or a touch screen through ink
    }
    checkEraser(inverted);
    PostMessage(m_window, WM_INK_PEN_DOWN, 0, cursorId);
    measureScale();
}

void omInkEvents::newPackets(int packetCount, const std::int32_t* values, int valueCount) {
    // The watchdog only tests whether the stamp differs, so a counter serves here in place of the
    // clock. It advances even while paused.
    m_packetCounter += 10;
    m_activity.store(m_packetCounter);
    if (m_paused || values == nullptr || packetCount <= 0 || valueCount <= 0) {
        return;
    }
    // valueCount covers the whole batch: 12 values in 4 packets make 3 per packet.
    const int perPacket = packetCount > 1 ? valueCount / packetCount : valueCount;
    if (perPacket < 2) {
        return;
    }
    for (int p = 0; p < packetCount; ++p) {
        const std::int32_t* v = values + static_cast<std::ptrdiff_t>(p) * perPacket;
        const int x = v[0];
        const int y = v[1];
        // Fixed point with 8 fraction bits: x = 1000 at scale 0.0378 gives 9676, which is pixel 37
        // plus 204/256.
        const int xs = static_cast<int>(static_cast<double>(x) * m_scaleX * 256.0);
        const int ys = static_cast<int>(static_cast<double>(y) * m_scaleY * 256.0);
        // Without a pressure value 255 is sent, the top of the range rebuildPressureMapping falls
        // back to.
        const unsigned raw = perPacket >= 3 ? static_cast<unsigned>(v[2]) & 0xFFFF : 255;
        if (x == m_lastRawX && y == m_lastRawY) {
            continue;
        }
        m_lastRawX = x;
        m_lastRawY = y;
        m_lastPixelX = xs / 256;
        m_lastPixelY = ys / 256;
        const WPARAM wParam = (static_cast<WPARAM>(xs & 0xFF) << 24) | (static_cast<WPARAM>(ys & 0xFF) << 16) | raw;
        PostMessage(m_window, WM_INK_PACKET, wParam, lastPixel());
    }
}

void omInkEvents::newInAirPackets(int packetCount, const std::int32_t* values, int valueCount, bool inverted) {
    m_activity.store(tickCount());
    if (m_paused) {
        return;
    }
    // In-air packets mean the tip has lifted, so an open contact ends here; a later stroke event
    // finds m_penDown clear and posts nothing.
    if (m_penDown) {
        postPenUp();
    }
    // The eraser is tested on one call in twenty: the counter runs from 1 through 19 back to 0, so
    // calls 1, 21 and 41 check.
    if (m_inAirCounter == 0) {
        checkEraser(inverted);
        m_inAirCounter = 1;
    } else {
        m_inAirCounter = (m_inAirCounter + 1) % 20;
    }
    if (values != nullptr && packetCount > 0 && valueCount >= 2) {
        int x = values[0];
        int y = values[1];
        if (m_converter != nullptr) {
            m_converter(values[0], values[1], x, y);
        }
        PostMessage(m_window, WM_INK_IN_AIR, 0, packPosition(x, y));
    }
}

void omInkEvents::stroke(int cursorId) {
    m_activity.store(tickCount());
    if (cursorId == m_cursorId && m_penDown) {
        postPenUp();
    }
}

void omInkEvents::cursorOutOfRange(int cursorId) {
    stroke(cursorId);
}

void omInkEvents::cursorButtonUp(int cursorId, bool pressedButtonUp) {
    m_activity.store(tickCount());
    if (cursorId == m_cursorId && pressedButtonUp) {
        postPenUp();
    }
}

HRESULT omInkCapture::open(HWND window) {
    m_events.setWindow(window);
    return E_FAIL;  // no ink collector on this system
}

omInkHelper::omInkHelper(HWND window, omInkCapture* capture)
    : m_window(window), m_capture(capture), m_timer(100, &watchdogFired, this, true) {}

omInkHelper::~omInkHelper() {
    m_timer.stop();
}

void omInkHelper::start() {
    // Taking the current stamp as the baseline means only silence after the start can end the
    // stroke.
    m_lastStamp = m_capture != nullptr ? m_capture->events().activityStamp() : 0;
    m_timer.start();
}

void omInkHelper::stop() {
    m_timer.stop();
}

void omInkHelper::tick() {
    const int stamp = m_capture != nullptr ? m_capture->events().activityStamp() : 0;
    if (stamp != m_lastStamp) {
        m_lastStamp = stamp;
        return;
    }
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(m_window, &p);
    // Posted again on every quiet tick until the timer stops, which TpInkInput::penUp sees to.
    PostMessage(m_window, WM_INK_PEN_UP, 0, packPosition(p.x, p.y));
}

TpInkInput::~TpInkInput() {
    // The watchdog holds a bare pointer to the capture, so it has to go first.
    m_watchdog.reset();
    m_capture.reset();
}

bool TpInkInput::enable() {
    if (!omWinIsTabletPC()) {
        return false;
    }
    // An event handler answers for its own Wintab state, while a window is asked through its
    // Wintab input. Ink stays off when Wintab is active, so one pen does not feed two handlers.
    const bool wintab = eventHandler() != nullptr ? eventHandler()->isWintabActive()
                        : window() != nullptr && window()->wintabInput() != nullptr && window()->wintabInput()->isActive();
    if (wintab) {
        return false;
    }
    auto capture = std::make_unique<omInkCapture>();
    if (capture->open(windowHandle()) < 0) {
        return false;
    }
    enableWith(std::move(capture));
    return true;
}

void TpInkInput::enableWith(std::unique_ptr<omInkCapture> capture) {
    m_capture = std::move(capture);
    m_capture->events().setWindow(windowHandle());
    m_watchdog = std::make_unique<omInkHelper>(windowHandle(), m_capture.get());
    // Set before the mapping is rebuilt, since rebuildPressureMapping returns at once while
    // inactive.
    m_active = true;
    rebuildPressureMapping();
}

void TpInkInput::rebuildPressureMapping() {
    if (!m_active || m_capture == nullptr) {
        return;
    }
    int minimum = 0;
    int maximum = 0;
    m_capture->events().pressureRange(minimum, maximum);
    if (minimum >= 0 && maximum >= 0) {
        setRawPressureRange(TpTabletInterface::Ink, static_cast<std::uint16_t>(std::min(minimum, 65535)), maximum);
    } else {
        setRawPressureRange(TpTabletInterface::Ink, 0, 255);
    }
}

// Flips y to count up from the client bottom: height 600, pixel 100 and a y byte of 128 give
// 499.5. The pair holds the x fraction in its high byte and the y fraction in its low byte, the
// order newPackets packs them in.
TpPenEvent TpInkInput::inkEvent(LPARAM lParam, unsigned subPixelPair, float pressure) const {
    const float x = static_cast<float>(GET_X_LPARAM(lParam)) + static_cast<float>((subPixelPair >> 8) & 0xFF) / 256.0f;
    const float y = static_cast<float>(clientHeight()) -
                    (static_cast<float>(GET_Y_LPARAM(lParam)) + static_cast<float>(subPixelPair & 0xFF) / 256.0f);
    return TpPenEvent(x, y, pressure, 0.0f, 90.0f, 0.0f, makeModifierBits(), TpPenDevice::kPen, 1.0f);
}

void TpInkInput::penDown() {
    // The mask covers a right button held now or pressed since the previous query.
    if (m_contactDown || (GetAsyncKeyState(static_cast<int>(VK_RBUTTON)) & 0x8001) != 0) {
        return;
    }
    if (m_watchdog != nullptr) {
        m_watchdog->start();
    }
    m_contactDown = true;
    // cursorDown stores the cursor's pressure range before it posts the pen-down, so each stroke
    // picks up the range of its own cursor.
    rebuildPressureMapping();
    // The pen-down message carries a cursor id and no position, so the mouse cursor's place is
    // used, at zero pressure.
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(windowHandle(), &p);
    // The same press may also have arrived as mouse input; dropping the mouse queue and contact
    // keeps it from being delivered twice.
    if (window() != nullptr && window()->mouseManager() != nullptr) {
        window()->mouseManager()->cancelQueue();
        window()->mouseManager()->setContactDown(false);
    }
    deliverPenDown(inkEvent(MAKELPARAM(p.x, p.y), 0, 0.0f));
}

void TpInkInput::packet(LPARAM lParam, unsigned subPixelPair, unsigned rawPressure) {
    if (!m_contactDown) {
        return;
    }
    const float pressure = pressureConditioner(TpTabletInterface::Ink).Apply(static_cast<std::int32_t>(rawPressure));
    deliverPenMove(inkEvent(lParam, subPixelPair, pressure));
}

void TpInkInput::eraserBegin() {
    setEraserEnd(true);
}

void TpInkInput::eraserEnd() {
    setEraserEnd(false);
}

void TpInkInput::penUp(LPARAM lParam) {
    // The sink and the watchdog can both post a pen-up for one stroke; the first ends the contact
    // and the rest stop here.
    if (!m_contactDown) {
        return;
    }
    if (m_watchdog != nullptr) {
        m_watchdog->stop();
    }
    m_contactDown = false;
    // Done before delivery, so suppression is already in force if the pen-up's receiver runs a
    // nested message loop.
    if (window() != nullptr && window()->mouseManager() != nullptr) {
        window()->mouseManager()->suppressMouse();
    }
    deliverPenUp(inkEvent(lParam, 0, 0.0f));
}

void TpInkInput::pauseInput() {
    if (!m_active || m_capture == nullptr) {
        return;
    }
    m_capture->events().setPaused(true);
    if (m_contactDown) {
        if (m_watchdog != nullptr) {
            m_watchdog->stop();
        }
        // The contact ends with no pen-up delivered, and a pen-up message still under way is then
        // ignored.
        m_contactDown = false;
    }
}

void TpInkInput::resumeInput() {
    if (m_active && m_capture != nullptr) {
        m_capture->events().setPaused(false);
    }
}
