/*
 * Lets tests drive the input handlers through real window messages instead of direct calls. A
 * Stylus sends Qt tablet events to the window's host widget, and drain() passes queued native
 * messages to the static procedure. The procedure finds the PenWindow for the handle in a shared
 * map and calls its mouse, ink or pointer handler. What these deliver is recorded by the base
 * class, so a test drains first and then checks the log.
 */
#pragma once
// A real native window whose procedure routes input messages to the pen input handlers the way the
// window base does, recording what they deliver; and synthetic tablet events for its host.

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include <map>
#include <memory>

#include "Canvas/Input/PointerInput.h"
#include "Canvas/Input/tests/RecordingWindow.h"
#include "Native/tests/EventLoop.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Pointer.h"
#include "native/Windows.h"

class PenWindow : public RecordingWindow {
public:
    // The base gets height 0 because the client height is known only once the native window
    // exists.
    PenWindow(int width = 300, int height = 200) : RecordingWindow(0) {
        handle = native::CreateWindowExW(0, windowClass(), u"pen", native::WS_OVERLAPPEDWINDOW, 40, 50, width, height,
                                         nullptr, nullptr, nullptr, nullptr);
        // Messages sent while the window is being created arrive before this entry exists and get
        // the default handling.
        windows()[handle] = this;
        native::ShowWindow(handle, native::SW_SHOW);
        native::RECT client;
        native::GetClientRect(handle, &client);
        // The client height, not the outer one passed in, which includes the caption and borders.
        // Positions counted from the bottom depend on it.
        this->height = client.bottom - client.top;
        // Has to exist before drain(), since the procedure calls through it for pointer messages.
        pointer = std::make_unique<TpPointerInput>(this);
        pointer->enable();
        drain();
    }
    ~PenWindow() override {
        // Unregisters first, so messages sent during DestroyWindow no longer reach an object that
        // is being torn down.
        windows().erase(handle);
        native::DestroyWindow(handle);
    }

    // The window base's default: a pointer-down is not taken as a mouse click.
    bool acceptPointerDown(const TpPenEvent&) override { return false; }

    QWidget* host() const { return native::hostWidget(handle); }
    // A screen position for a client position (top-down, fractional).
    QPointF global(double x, double y) const {
        // Only the whole-pixel origin goes through the integer POINT; adding x and y afterwards
        // keeps their fractions. With the client origin at (48, 80), (10.25, 5) gives (58.25, 85).
        native::POINT origin{0, 0};
        native::ClientToScreen(handle, &origin);
        return QPointF(origin.x + x, origin.y + y);
    }

    // Hands every queued message to the procedure.
    static void drain() {
        // Qt's pending events run first, as they may queue native messages of their own. The loop
        // then goes on until the queue is empty, including messages queued by the handlers it
        // calls.
        QCoreApplication::processEvents();
        native::MSG msg;
        while (native::PeekMessage(&msg, nullptr, 0, 0, native::PM_REMOVE)) {
            native::deliverMessage(msg);
        }
    }

    std::unique_ptr<TpPointerInput> pointer;
    // When set, the procedure offers pointer messages here first.
    std::function<bool(native::UINT, native::WPARAM, native::LPARAM)> touchFilter;

private:
    // The procedure is static and receives only a handle, so this map leads it back to the object.
    // As a local static it needs no definition outside the header.
    static std::map<native::HWND, PenWindow*>& windows() {
        static std::map<native::HWND, PenWindow*> map;
        return map;
    }

    static native::LRESULT procedure(native::HWND hwnd, native::UINT message, native::WPARAM wParam,
                                     native::LPARAM lParam) {
        using namespace native;
        auto it = windows().find(hwnd);
        if (it == windows().end()) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        PenWindow& w = *it->second;
        switch (message) {
        case WM_LBUTTONDOWN:
            w.mouse->buttonDown(lParam, wParam);
            return 0;
        case WM_LBUTTONUP:
            w.mouse->buttonUp(lParam, wParam);
            return 0;
        case WM_MOUSEMOVE:
            w.mouse->move(lParam, wParam);
            return 0;
        case 0x8001:
            w.ink->penDown();
            return 0;
        case 0x8003:
            // One wParam carries two 16-bit values, the high half passed first: 0x00050007 gives
            // 5, then 7.
            w.ink->packet(lParam, HIWORD(wParam), LOWORD(wParam));
            return 0;
        case 0x8004:
            w.ink->eraserBegin();
            return 0;
        case 0x8006:
            w.ink->eraserEnd();
            return 0;
        case 0x8007:
            w.ink->penUp(lParam);
            return 0;
        case WM_POINTERDOWN: {
            // Pointer messages carry screen coordinates while the mouse manager expects client
            // ones, so the position is converted and packed again. GET_X_LPARAM keeps the sign,
            // which matters on monitors left of or above the primary one.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            if (w.mouse->pointerDown(MAKELPARAM(p.x, p.y), wParam)) {
                return 0;
            }
            // A pointer-down the mouse manager declines goes on to the same handlers as the other
            // pointer messages.
            [[fallthrough]];
        }
        case WM_POINTERUPDATE:
        case WM_POINTERUP:
        case WM_POINTERENTER:
        case WM_POINTERLEAVE:
            // The filter is tested before the call because calling an empty std::function throws.
            // Only when it returns false does the pointer handler see the message, and the default
            // procedure comes last.
            if (w.touchFilter && w.touchFilter(message, wParam, lParam)) {
                return 0;
            }
            if (w.pointer->handleMessage(message, wParam, lParam)) {
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    static const char16_t* windowClass() {
        // The initialiser runs once, on the first window, so the class is registered a single time
        // however many windows the tests create.
        static const char16_t* const name = [] {
            native::WNDCLASSEXW c;
            c.lpfnWndProc = &procedure;
            c.lpszClassName = u"qs.test.PenWindow";
            native::RegisterClassExW(&c);
            return u"qs.test.PenWindow";
        }();
        return name;
    }
};

// A stylus of Qt: the tip and the eraser are two devices sharing the stylus's serial.
struct Stylus {
    QPointingDevice tip{"pen", 41, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                            QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
                            QInputDevice::Capability::Rotation,
                        1, 3, QString(), QPointingDeviceUniqueId::fromNumericId(77)};
    QPointingDevice eraser{"eraser", 41, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3, QString(),
                           QPointingDeviceUniqueId::fromNumericId(77)};

    // The defaults describe a pen in contact at half pressure; hover and release override the
    // buttons and pressure themselves.
    struct Sample {
        double x = 0, y = 0;  // client, top-down
        double pressure = 0.5;
        float tiltX = 0, tiltY = 0;
        double rotation = 0;
        Qt::MouseButtons buttons = Qt::LeftButton;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool eraserEnd = false;
    };

    // Both positions come from the same client point, so they agree. The button argument names the
    // one that changed, while s.buttons is the state after the event.
    void send(PenWindow& window, QEvent::Type type, const Sample& s, Qt::MouseButton button = Qt::NoButton) {
        const QPointF global = window.global(s.x, s.y);
        const QPointF local = window.host()->mapFromGlobal(global);
        QTabletEvent event(type, s.eraserEnd ? &eraser : &tip, local, global, s.pressure, s.tiltX, s.tiltY, 0.0f,
                           s.rotation, 0.0f, s.modifiers, button, s.buttons);
        QCoreApplication::sendEvent(window.host(), &event);
    }
    void press(PenWindow& w, Sample s) { send(w, QEvent::TabletPress, s, Qt::LeftButton); }
    void move(PenWindow& w, Sample s) { send(w, QEvent::TabletMove, s); }
    void hover(PenWindow& w, Sample s) {
        s.buttons = Qt::NoButton;
        s.pressure = 0;
        send(w, QEvent::TabletMove, s);
    }
    void release(PenWindow& w, Sample s) {
        // After a release no button is held any more, so the state is empty although the event
        // still names the left button.
        s.buttons = Qt::NoButton;
        s.pressure = 0;
        send(w, QEvent::TabletRelease, s, Qt::LeftButton);
    }
    void leaveProximity() {
        QTabletEvent event(QEvent::TabletLeaveProximity, &tip, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                           Qt::NoButton, Qt::NoButton);
        // Qt sends proximity events to the application object rather than to a widget, hence no
        // window parameter.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
};
