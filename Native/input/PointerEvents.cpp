/*
 * Turns Qt tablet and touch events into posted pointer messages and keeps the samples behind them
 * for the GetPointer calls. Each post stores its sample under a serial that travels in the upper
 * half of wParam. When a message leaves the queue, notePointerMessage has to run before its
 * handler: it makes that serial current, and the queries then answer for that message rather than
 * for the newest input. Messages that no handler takes can be posted again as mouse messages. All
 * of this shares one state object that has no lock, so it has to stay on one thread.
 */
#include "Native/input/PointerEvents.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTabletEvent>
#include <QTouchEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "Native/window/HostWidget.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Pointer.h"
#include "native/SystemVersion.h"
#include "native/Windows.h"

namespace native {

namespace {

// Frames kept for one update message that nobody takes (a window that stopped pumping).
constexpr std::size_t kMaxFramesPerMessage = 4096;

// One sample. Only the half that matches the Pointer's type is filled in, so check the type before
// reading either.
struct Frame {
    POINTER_PEN_INFO pen;
    POINTER_TOUCH_INFO touch;
};

// A pen keeps its entry, and so its id, across windows and proximity changes. A touch gets a new
// entry for each contact and loses it some time after its up message was taken.
struct Pointer {
    POINTER_INPUT_TYPE type = PT_PEN;
    HWND window = nullptr;       // the window the pointer is over (pens) or touches
    bool contact = false;
    bool retired = false;        // a touch whose up message was taken
    std::uintptr_t deviceKey = 0;
    int touchPoint = -1;
    // The frames of one message stand oldest first; more than one frame means that moves were
    // merged into an update.
    std::map<UINT32, std::vector<Frame>> messages;  // by serial, posted and not yet superseded
    // Zero means that no update is open, which works because post never hands out serial 0.
    UINT32 openUpdate = 0;       // the update message still taking moves
    UINT32 current = 0;          // the message being handled
    Frame last;                  // the latest sample
};

// Touch ids run from 2 to 0x7FFF and pen ids from 0x8000 to 0xFFFF. The ranges do not meet, so
// both kinds share one map, and every id fits the low word of wParam. Id 0 stands for "none".
struct PointerEventsState {
    std::map<UINT32, Pointer> pointers;
    UINT32 nextSerial = 1;
    UINT32 nextTouchId = 2;
    UINT32 nextPenId = 0x8000;
    std::map<std::uintptr_t, UINT32> penIds;  // by device
    std::map<std::pair<const void*, int>, UINT32> touchIds;  // live touch points by device and Qt id
    // QPointer turns null when Qt deletes the device, so an old handle is recognised instead of
    // reaching a dead object.
    std::map<UINT32, QPointer<QObject>> devices;  // source devices handed out, by handle value
};

PointerEventsState& pointerEventsState() {
    static PointerEventsState s;
    return s;
}

// The cast keeps the low 32 bits, so the value wraps about every 49.7 days. Compare two ticks by
// unsigned subtraction, not by size.
DWORD tickNow() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// HIMETRIC units per screen pixel.
double himetricPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->physicalDotsPerInch() : 96.0;
    // At 96 dpi this gives 2540 / 96, about 26.46 units per pixel. A density that is not finite or
    // not above 1 is replaced by 96, which keeps the division harmless.
    return 2540.0 / (std::isfinite(dpi) && dpi > 1.0 ? dpi : 96.0);
}

QRect virtualDesktop() {
    // Without a primary screen a 1920 by 1080 desktop at the origin stands in, so callers always
    // get a rectangle with an area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1920, 1080);
}

// The bounds keep the cast inside a 32-bit LONG, since converting a larger double would be
// undefined. The cast drops the fraction towards zero, so a caller that wants the floor or the
// nearest value rounds first.
LONG clampToLong(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<LONG>(std::clamp(v, -1.0e9, 1.0e9));
}

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

void fillLocation(POINTER_INFO& info, const QPointF& global) {
    const double gx = finiteOr(global.x(), 0.0);
    const double gy = finiteOr(global.y(), 0.0);
    // Floor rather than a plain cast: on a screen left of the origin, -0.5 belongs to pixel -1,
    // and a cast would give 0.
    info.ptPixelLocation = POINT{clampToLong(std::floor(gx)), clampToLong(std::floor(gy))};
    info.ptPixelLocationRaw = info.ptPixelLocation;
    const double k = himetricPerPixel();
    // Taken from the unrounded position, so movement within a pixel survives. At 96 dpi, x = 100
    // gives 2646 and x = 100.5 gives 2659.
    info.ptHimetricLocationRaw = POINT{clampToLong(std::lround(gx * k)), clampToLong(std::lround(gy * k))};
    info.ptHimetricLocation = info.ptHimetricLocationRaw;
    info.dwTime = tickNow();
}

DWORD keyStates(Qt::KeyboardModifiers modifiers) {
    DWORD keys = 0;
    keys |= (modifiers & Qt::ShiftModifier) ? POINTER_MOD_SHIFT : 0;
    keys |= (modifiers & Qt::ControlModifier) ? POINTER_MOD_CTRL : 0;
    return keys;
}

// The handle is the low 32 bits of the device's address, used only as a key into the devices map.
// The entry is written again on each call, so it follows the device seen last. A null device
// yields a null handle, which GetPointerDeviceRects refuses.
HANDLE deviceHandle(const QInputDevice* device) {
    PointerEventsState& s = pointerEventsState();
    const auto value = static_cast<UINT32>(reinterpret_cast<std::uintptr_t>(device) & 0xFFFFFFFF);
    s.devices[value] = const_cast<QInputDevice*>(device);
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

// Hands out ids in a circle: after high comes low again, and ids still in the pointers map are
// passed over. A freed id thus returns only after the rest of its range had a turn, which keeps
// late messages from meeting a new pointer. The loop tries each id of the range once and returns 0
// when all are taken.
UINT32 allocateId(UINT32& next, UINT32 low, UINT32 high) {
    PointerEventsState& s = pointerEventsState();
    for (UINT32 tries = 0; tries <= high - low; ++tries) {
        const UINT32 id = next;
        next = next >= high ? low : next + 1;
        if (s.pointers.count(id) == 0) {
            return id;
        }
    }
    return 0;
}

// Id 0x8000 with flags 0x0002 and serial 5 gives 0x0000000500028000. Handlers read the two low
// words as usual, and notePointerMessage takes the serial from the top, so WPARAM must be 64 bits
// wide.
WPARAM messageWParam(UINT32 id, unsigned flags, UINT32 serial) {
    return MAKEWPARAM(id, flags) | (static_cast<WPARAM>(serial) << 32);
}

LPARAM screenLParam(const POINTER_INFO& info) {
    return MAKELPARAM(info.ptPixelLocation.x, info.ptPixelLocation.y);
}

// Stores a sample and posts the message that announces it. With coalesce set, a sample joins the
// update that still waits in the queue, and no further message is posted; a slow window then gets
// one update with a history instead of a growing queue.
void post(UINT32 id, Pointer& p, UINT message, unsigned flags, const Frame& frame, bool coalesce) {
    PointerEventsState& s = pointerEventsState();
    if (coalesce && p.openUpdate != 0) {
        auto it = p.messages.find(p.openUpdate);
        if (it != p.messages.end()) {
            // At the limit the oldest frame gives way, so the history always ends with the newest
            // sample.
            if (it->second.size() >= kMaxFramesPerMessage) {
                it->second.erase(it->second.begin());
            }
            it->second.push_back(frame);
            return;
        }
    }
    const UINT32 serial = s.nextSerial++;
    // After the 32-bit counter wraps, 0 is skipped because openUpdate uses it for "no update
    // open".
    if (s.nextSerial == 0) {
        s.nextSerial = 1;
    }
    // The frame is in place before the message goes out, so whoever takes the message finds it. If
    // posting fails, the entry is removed again, as no message would ever lead to it.
    p.messages[serial].push_back(frame);
    // Any other message closes the open update. Otherwise a move made after a down or up would be
    // added to an update queued ahead of it, and the order would be lost.
    p.openUpdate = coalesce ? serial : 0;
    if (!PostMessage(p.window, message, messageWParam(id, flags, serial), screenLParam(frame.pen.pointerInfo))) {
        p.messages.erase(serial);
        if (p.openUpdate == serial) {
            p.openUpdate = 0;
        }
    }
}

void postPlain(UINT32 id, Pointer& p, UINT message, unsigned flags) {
    post(id, p, message, flags, p.last, false);
}

// Ends the pen's contact and presence in its window (another window took it, or proximity ended).
void leaveWindow(UINT32 id, Pointer& p) {
    if (p.window == nullptr) {
        return;
    }
    if (p.contact) {
        p.contact = false;
        // A copy is changed, so p.last keeps the real sample. The copy has no contact flag and no
        // pressure, as no Qt release event supplies these values here.
        Frame up = p.last;
        up.pen.pointerInfo.pointerFlags = POINTER_MESSAGE_FLAG_INRANGE;
        up.pen.pressure = 0;
        post(id, p, WM_POINTERUP, POINTER_MESSAGE_FLAG_INRANGE, up, false);
    }
    postPlain(id, p, WM_POINTERLEAVE, 0);
    p.openUpdate = 0;
    p.window = nullptr;
}

UINT32 penIdFor(const QPointingDevice* device) {
    PointerEventsState& s = pointerEventsState();
    const QPointingDeviceUniqueId unique = device != nullptr ? device->uniqueId() : QPointingDeviceUniqueId();
    // The tip and the eraser of one stylus are two devices of Qt sharing the stylus's serial.
    const std::uintptr_t key = unique.isValid() ? static_cast<std::uintptr_t>(unique.numericId())
                               : device != nullptr ? static_cast<std::uintptr_t>(device->systemId()) ^ (std::uintptr_t{1} << 62)
                                                   : 0;
    auto it = s.penIds.find(key);
    if (it != s.penIds.end() && s.pointers.count(it->second) != 0) {
        return it->second;
    }
    // When the range is exhausted, nothing is recorded and the caller receives 0, so it must check
    // before it indexes the pointers map.
    const UINT32 id = allocateId(s.nextPenId, 0x8000, 0xFFFF);
    if (id != 0) {
        s.penIds[key] = id;
        Pointer& p = s.pointers[id];
        p.type = PT_PEN;
        p.deviceKey = key;
    }
    return id;
}

// Answers the proximity events, which Qt sends to the application rather than to a widget.
class ProximityWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::TabletLeaveProximity && watched == QCoreApplication::instance()) {
            auto* tablet = static_cast<QTabletEvent*>(event);
            PointerEventsState& s = pointerEventsState();
            // For a pen not seen before this creates an entry, but its window is still null, so
            // leaveWindow returns without posting.
            const UINT32 id = penIdFor(tablet->pointingDevice());
            auto it = s.pointers.find(id);
            if (it != s.pointers.end()) {
                leaveWindow(id, it->second);
            }
        }
        // The filter only listens: false lets the event go on to its normal receiver.
        return false;
    }
};

// Runs on each tablet event but installs the filter once, as soon as an application object exists.
// Tablet compression is switched off so that Qt does not merge moves itself, which would leave
// gaps in the pen history.
void watchProximity() {
    static ProximityWatch* watch = nullptr;
    if (watch == nullptr && QCoreApplication::instance() != nullptr) {
        QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
        watch = new ProximityWatch;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

}  // namespace

// The result is false only for event types other than press, move and release. It is true as well
// when the event is left to a child widget or dropped, so a caller must not take true to mean that
// a message was posted.
bool postTabletEvent(HWND window, QTabletEvent* event) {
    watchProximity();
    const QEvent::Type type = event->type();
    if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease) {
        return false;
    }
    PointerEventsState& s = pointerEventsState();
    const UINT32 id = penIdFor(event->pointingDevice());
    // No pen id is free: the event is accepted and dropped, so Qt does not turn it into mouse
    // input.
    if (id == 0) {
        event->accept();
        return true;
    }
    Pointer& p = s.pointers[id];
    // Over a Qt widget inside the window (and not in a stroke of the window's own) the pen stays that
    // widget's: left unaccepted, Qt gives it to the widget as the mouse.
    const HostWidget* host = hostOf(window);
    // The contact test comes first so that a stroke begun in this window keeps going when it
    // crosses a child widget.
    if (!(p.contact && p.window == window) && host != nullptr && host->childAt(event->position().toPoint()) != nullptr) {
        event->ignore();
        return true;
    }
    event->accept();  // no mouse events synthesised behind the pen's back
    // Qt does not announce a pen's change of window in these events, so it is noticed here: the
    // old window gets its up and leave, then the new one its enter. The enter frame is stored in
    // p.last first, because postPlain sends that.
    if (p.window != window) {
        leaveWindow(id, p);
        p.window = window;
        Frame enter;
        enter.pen.pointerInfo.pointerType = PT_PEN;
        enter.pen.pointerInfo.pointerId = id;
        fillLocation(enter.pen.pointerInfo, event->globalPosition());
        enter.pen.pointerInfo.hwndTarget = window;
        enter.pen.pointerInfo.sourceDevice = deviceHandle(event->pointingDevice());
        p.last = enter;
        postPlain(id, p, WM_POINTERENTER, POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_NEW);
    }

    const Qt::MouseButtons buttons = event->buttons();
    const bool barrel = (buttons & (Qt::RightButton | Qt::MiddleButton)) != 0;
    // A press (tip or barrel) starts a contact; the tip keeps it.
    const bool pressed = type == QEvent::TabletPress || (buttons & Qt::LeftButton) != 0;
    unsigned flags = POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_PRIMARY | POINTER_MESSAGE_FLAG_CONFIDENCE;
    if (pressed) {
        flags |= POINTER_MESSAGE_FLAG_INCONTACT;
        flags |= (buttons & Qt::LeftButton) ? POINTER_MESSAGE_FLAG_FIRSTBUTTON : 0;
        flags |= barrel ? POINTER_MESSAGE_FLAG_SECONDBUTTON : 0;
    }

    Frame frame;
    POINTER_PEN_INFO& pen = frame.pen;
    pen.pointerInfo.pointerType = PT_PEN;
    pen.pointerInfo.pointerId = id;
    pen.pointerInfo.frameId = s.nextSerial;
    pen.pointerInfo.pointerFlags = flags;
    pen.pointerInfo.hwndTarget = window;
    pen.pointerInfo.sourceDevice = deviceHandle(event->pointingDevice());
    pen.pointerInfo.dwKeyStates = keyStates(event->modifiers());
    fillLocation(pen.pointerInfo, event->globalPosition());
    const bool eraser = event->pointerType() == QPointingDevice::PointerType::Eraser;
    pen.penFlags = (eraser ? PEN_FLAG_ERASER | PEN_FLAG_INVERTED : 0) | (barrel ? PEN_FLAG_BARREL : 0);
    pen.penMask = PEN_MASK_PRESSURE | PEN_MASK_ROTATION | PEN_MASK_TILT_X | PEN_MASK_TILT_Y;
    // A hovering pen reports 0 whatever the device says. In contact, 0 to 1 maps to 0 to 1024, so
    // 0.5 becomes 512.
    const double pressure = pressed ? std::clamp(finiteOr(event->pressure(), 0.0), 0.0, 1.0) : 0.0;
    pen.pressure = static_cast<UINT32>(std::lround(pressure * 1024.0));
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative angle plus 360
    // can round to exactly 360, and the later remainder turns that into 0, which keeps the result
    // within 0 to 359.
    double rotation = std::fmod(finiteOr(event->rotation(), 0.0), 360.0);
    if (rotation < 0.0) {
        rotation += 360.0;
    }
    pen.rotation = static_cast<UINT32>(rotation) % 360;
    pen.tiltX = static_cast<INT32>(std::lround(std::clamp(finiteOr(event->xTilt(), 0.0), -90.0, 90.0)));
    pen.tiltY = static_cast<INT32>(std::lround(std::clamp(finiteOr(event->yTilt(), 0.0), -90.0, 90.0)));
    p.last = frame;

    // Messages follow the change of p.contact, not the Qt event type. A press with only the barrel
    // button sends a down; the next move has no left button, so pressed is false and it sends the
    // up. Moves that change nothing become updates, and these alone are merged.
    if (pressed && !p.contact) {
        p.contact = true;
        p.openUpdate = 0;
        post(id, p, WM_POINTERDOWN, flags | POINTER_MESSAGE_FLAG_NEW, frame, false);
    } else if (!pressed && p.contact) {
        p.contact = false;
        p.openUpdate = 0;
        post(id, p, WM_POINTERUP, flags, frame, false);
    } else {
        post(id, p, WM_POINTERUPDATE, flags, frame, true);
    }
    return true;
}

// Each touch point becomes a pointer of its own with its own messages. A cancelled sequence is
// handled as a release of its points, so windows still see an up for each contact reported in it.
bool postTouchEvent(HWND window, QTouchEvent* event) {
    PointerEventsState& s = pointerEventsState();
    const QPointingDevice* device = event->pointingDevice();
    const bool cancel = event->type() == QEvent::TouchCancel;
    if (event->type() == QEvent::TouchBegin) {
        // A touch that begins on a Qt widget inside the window (a scroll bar, the menu bar, an embedded
        // control) is left unaccepted: Qt then gives it to that widget as the mouse.
        const HostWidget* host = hostOf(window);
        // One point over a child widget leaves the whole event to Qt, since an event can be
        // accepted or ignored only as a unit. No ids exist for it yet.
        for (const QEventPoint& point : event->points()) {
            if (host != nullptr && host->childAt(point.position().toPoint()) != nullptr) {
                event->ignore();
                return true;
            }
        }
    }
    event->accept();
    for (const QEventPoint& point : event->points()) {
        const auto key = std::make_pair(static_cast<const void*>(device), point.id());
        const QEventPoint::State st = cancel ? QEventPoint::State::Released : point.state();
        auto known = s.touchIds.find(key);
        UINT32 id = known != s.touchIds.end() ? known->second : 0;
        if (st == QEventPoint::State::Pressed) {
            if (id != 0) {
                // The same Qt id pressed again without a release: end the old contact first.
                Pointer& old = s.pointers[id];
                old.contact = false;
                // Only the lookup entry is removed. The old Pointer stays in the map, because its
                // up message is still queued and its handler will ask for the data.
                postPlain(id, old, WM_POINTERUP, POINTER_MESSAGE_FLAG_CONFIDENCE);
                s.touchIds.erase(known);
            }
            id = allocateId(s.nextTouchId, 2, 0x7FFF);
            if (id == 0) {
                continue;
            }
            s.touchIds[key] = id;
            Pointer& p = s.pointers[id];
            p = Pointer{};
            p.type = PT_TOUCH;
            p.window = window;
            p.touchPoint = point.id();
        } else if (id == 0 || st == QEventPoint::State::Stationary) {
            // Covers points that do not move and points without an id, such as those whose press
            // found no free id.
            continue;
        }
        Pointer& p = s.pointers[id];
        Frame frame;
        POINTER_TOUCH_INFO& touch = frame.touch;
        const bool up = st == QEventPoint::State::Released;
        unsigned flags = POINTER_MESSAGE_FLAG_CONFIDENCE | POINTER_MESSAGE_FLAG_INRANGE;
        if (!up) {
            flags |= POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON;
        }
        touch.pointerInfo.pointerType = PT_TOUCH;
        touch.pointerInfo.pointerId = id;
        touch.pointerInfo.pointerFlags = flags;
        // The target is the window of the press, not the one passed in, so a finger that slides
        // elsewhere keeps reporting to where it began.
        touch.pointerInfo.hwndTarget = p.window;
        touch.pointerInfo.sourceDevice = deviceHandle(device);
        touch.pointerInfo.dwKeyStates = keyStates(event->modifiers());
        fillLocation(touch.pointerInfo, point.globalPosition());
        const QSizeF diameters = point.ellipseDiameters();
        // The mask bit is set only for a usable size, so readers must check it before rcContact.
        // Diameters of 20 by 10 around (100, 50) give the rectangle 90, 45, 110, 55.
        if (std::isfinite(diameters.width()) && std::isfinite(diameters.height()) && diameters.width() > 0.0 &&
            diameters.height() > 0.0) {
            touch.touchMask |= TOUCH_MASK_CONTACTAREA;
            const QPointF g = point.globalPosition();
            touch.rcContact = RECT{clampToLong(g.x() - diameters.width() / 2), clampToLong(g.y() - diameters.height() / 2),
                                   clampToLong(g.x() + diameters.width() / 2), clampToLong(g.y() + diameters.height() / 2)};
            touch.rcContactRaw = touch.rcContact;
        }
        // A pressure that is not finite counts as full, 1024; the finite range 0 to 1 is scaled as
        // for pens.
        touch.pressure = static_cast<UINT32>(std::lround(std::clamp(finiteOr(point.pressure(), 1.0), 0.0, 1.0) * 1024.0));
        p.last = frame;
        if (st == QEventPoint::State::Pressed) {
            p.contact = true;
            post(id, p, WM_POINTERDOWN, flags | POINTER_MESSAGE_FLAG_NEW, frame, false);
        } else if (up) {
            p.contact = false;
            // Qt may use the same point id for the next touch, so the mapping ends here. The
            // Pointer lives on until its up message has been taken.
            s.touchIds.erase(key);
            post(id, p, WM_POINTERUP, flags, frame, false);
        } else {
            // Touch moves are not merged: every move gets a message with a single frame.
            post(id, p, WM_POINTERUPDATE, flags, frame, false);
        }
    }
    return true;
}

LRESULT promotePointerToMouse(HWND window, UINT message, WPARAM wParam) {
    PointerEventsState& s = pointerEventsState();
    const UINT32 id = LOWORD(wParam);
    auto it = s.pointers.find(id);
    if (it == s.pointers.end()) {
        return 0;
    }
    Pointer& p = it->second;
    static UINT32 promotedTouch = 0;  // the touch contact acting as the mouse
    static bool rightDown = false;    // the pen's barrel made the last press a right one
    if (p.type == PT_TOUCH) {
        // The first finger down claims the mouse and holds it until its own up. Others are ignored
        // meanwhile, and one that was down already does not take over, since only a down message
        // can claim.
        if (message == WM_POINTERDOWN && promotedTouch == 0) {
            promotedTouch = id;
        }
        if (promotedTouch != id) {
            return 0;
        }
        if (message == WM_POINTERUP) {
            promotedTouch = 0;
        }
    }
    POINTER_INFO info;
    // Answers from the frame of the message in hand, so a queued move gives the position it was
    // made at and not the latest one.
    if (!GetPointerInfo(id, &info)) {
        return 0;
    }
    POINT client = info.ptPixelLocation;
    ScreenToClient(window, &client);
    const unsigned flags = HIWORD(wParam);
    WPARAM keys = 0;
    keys |= (info.dwKeyStates & POINTER_MOD_SHIFT) != 0 ? MK_SHIFT : 0;
    keys |= (info.dwKeyStates & POINTER_MOD_CTRL) != 0 ? MK_CONTROL : 0;
    UINT mouse = 0;
    switch (message) {
    case WM_POINTERDOWN:
        // Remembered from the down, because the up carries no second-button flag. A barrel press
        // thus sends WM_RBUTTONDOWN and ends with WM_RBUTTONUP instead of a left release.
        rightDown = (flags & POINTER_MESSAGE_FLAG_SECONDBUTTON) != 0 && p.type == PT_PEN;
        mouse = rightDown ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        keys |= rightDown ? MK_RBUTTON : MK_LBUTTON;
        break;
    case WM_POINTERUPDATE:
        mouse = WM_MOUSEMOVE;
        if ((flags & POINTER_MESSAGE_FLAG_INCONTACT) != 0) {
            keys |= rightDown ? MK_RBUTTON : MK_LBUTTON;
        }
        break;
    case WM_POINTERUP:
        mouse = rightDown ? WM_RBUTTONUP : WM_LBUTTONUP;
        rightDown = false;
        break;
    default:
        // Enter, leave and the other pointer messages have no mouse counterpart here.
        return 0;
    }
    PostMessage(window, mouse, keys, MAKELPARAM(client.x, client.y));
    return 0;
}

int digitizerMetrics() {
    if (QCoreApplication::instance() == nullptr) {
        return 0;
    }
    for (const QInputDevice* device : QInputDevice::devices()) {
        const auto* pointing = qobject_cast<const QPointingDevice*>(device);
        if (device->type() == QInputDevice::DeviceType::TouchScreen && pointing != nullptr &&
            pointing->maximumPoints() >= 2) {
            return NID_MULTI_INPUT | NID_READY;
        }
    }
    return 0;
}

int screenMetrics(int index) {
    if (QCoreApplication::instance() == nullptr) {
        return 0;
    }
    const QRect desk = virtualDesktop();
    switch (index) {
    case SM_XVIRTUALSCREEN:
        return desk.left();
    case SM_YVIRTUALSCREEN:
        return desk.top();
    case SM_CXVIRTUALSCREEN:
        return desk.width();
    case SM_CYVIRTUALSCREEN:
        return desk.height();
    case SM_CMONITORS:
        return static_cast<int>(QGuiApplication::screens().size());
    default:
        return 0;
    }
}

// Has to run for a message before its handler does, since it selects the frames that the
// GetPointer calls return. The range test relies on the pointer messages being numbered without a
// gap between the two bounds.
void notePointerMessage(const MSG& msg) {
    if (msg.message < WM_POINTERUPDATE || msg.message > WM_POINTERCAPTURECHANGED) {
        return;
    }
    PointerEventsState& s = pointerEventsState();
    const UINT32 id = LOWORD(msg.wParam);
    const auto serial = static_cast<UINT32>(static_cast<std::uint64_t>(msg.wParam) >> 32);
    // Touches whose up was handled before are gone now.
    for (auto it = s.pointers.begin(); it != s.pointers.end();) {
        // The pointer of this very message is spared even when retired, because a handler may
        // still ask about it.
        it = it->second.retired && it->first != id ? s.pointers.erase(it) : std::next(it);
    }
    auto it = s.pointers.find(id);
    if (it == s.pointers.end()) {
        return;
    }
    Pointer& p = it->second;
    p.current = serial;
    // An update that has been taken accepts no more samples, so the history cannot change while a
    // handler reads it. The next move opens a new message.
    if (p.openUpdate == serial) {
        p.openUpdate = 0;
    }
    // Serials rise, so everything below this one is done with. With 5, 7 and 9 stored, taking 7
    // drops 5 and keeps 7 for the handler and 9 for later.
    p.messages.erase(p.messages.begin(), p.messages.lower_bound(serial));
    if (p.type == PT_TOUCH && msg.message == WM_POINTERUP && !p.contact) {
        // Only marked, not erased: the handler of this up message has yet to query the pointer. A
        // later message of another pointer removes it.
        p.retired = true;
    }
}

namespace {

// Sets *pointer for a known id even when it returns null for lack of frames. For an unknown id
// *pointer is left alone, so callers must start it at null to tell the two cases apart.
const std::vector<Frame>* currentFrames(UINT32 pointerId, const Pointer** pointer) {
    PointerEventsState& s = pointerEventsState();
    auto it = s.pointers.find(pointerId);
    if (it == s.pointers.end()) {
        return nullptr;
    }
    *pointer = &it->second;
    auto message = it->second.messages.find(it->second.current);
    return message != it->second.messages.end() && !message->second.empty() ? &message->second : nullptr;
}

// Falls back to the latest sample when the current message has no stored frames, for instance
// before any message of the pointer was taken. The result points into the shared state, so copy it
// before anything is posted or taken.
const Frame* currentFrame(UINT32 pointerId, const Pointer** pointer) {
    const std::vector<Frame>* frames = currentFrames(pointerId, pointer);
    if (frames != nullptr) {
        return &frames->back();
    }
    return *pointer != nullptr ? &(*pointer)->last : nullptr;
}

}  // namespace

bool GetPointerType(UINT32 pointerId, POINTER_INPUT_TYPE* type) {
    auto it = pointerEventsState().pointers.find(pointerId);
    if (it == pointerEventsState().pointers.end() || type == nullptr) {
        return false;
    }
    *type = it->second.type;
    return true;
}

bool GetPointerInfo(UINT32 pointerId, POINTER_INFO* info) {
    const Pointer* p = nullptr;
    const Frame* frame = currentFrame(pointerId, &p);
    if (frame == nullptr || info == nullptr) {
        return false;
    }
    *info = p->type == PT_PEN ? frame->pen.pointerInfo : frame->touch.pointerInfo;
    return true;
}

bool GetPointerPenInfo(UINT32 pointerId, POINTER_PEN_INFO* info) {
    const Pointer* p = nullptr;
    const Frame* frame = currentFrame(pointerId, &p);
    if (frame == nullptr || info == nullptr || p->type != PT_PEN) {
        return false;
    }
    *info = frame->pen;
    return true;
}

bool GetPointerTouchInfo(UINT32 pointerId, POINTER_TOUCH_INFO* info) {
    const Pointer* p = nullptr;
    const Frame* frame = currentFrame(pointerId, &p);
    if (frame == nullptr || info == nullptr || p->type != PT_TOUCH) {
        return false;
    }
    *info = frame->touch;
    return true;
}

// Meant to be called twice: with a null buffer it reports the count, then it fills a buffer of at
// least that size. A smaller buffer fails and leaves both counts untouched. Unlike the single
// queries it does not fall back to the latest sample, so a message without frames yields 0 entries
// and true.
bool GetPointerFramePenInfoHistory(UINT32 pointerId, UINT32* entriesCount, UINT32* pointerCount,
                                   POINTER_PEN_INFO* penInfo) {
    const Pointer* p = nullptr;
    const std::vector<Frame>* frames = currentFrames(pointerId, &p);
    if (p == nullptr || p->type != PT_PEN || entriesCount == nullptr || pointerCount == nullptr) {
        return false;
    }
    const auto count = static_cast<UINT32>(frames != nullptr ? frames->size() : 0);
    if (penInfo == nullptr) {
        *entriesCount = count;
        *pointerCount = 1;
        return true;
    }
    if (*entriesCount < count) {
        return false;
    }
    for (UINT32 i = 0; i < count; ++i) {
        // Newest first, while the frames are stored oldest first: of three frames, entry 0 is the
        // third and entry 2 the first.
        penInfo[i] = (*frames)[count - 1 - i].pen;
    }
    *entriesCount = count;
    *pointerCount = 1;
    return true;
}

bool SkipPointerFrameMessages(UINT32 pointerId) {
    return pointerEventsState().pointers.count(pointerId) != 0;
}

bool GetPointerDeviceRects(HANDLE device, RECT* pointerDeviceRect, RECT* displayRect) {
    const auto value = static_cast<UINT32>(reinterpret_cast<std::uintptr_t>(device));
    auto it = pointerEventsState().devices.find(value);
    if (device == nullptr || it == pointerEventsState().devices.end() || it->second.isNull() || pointerDeviceRect == nullptr ||
        displayRect == nullptr) {
        return false;
    }
    // The right and bottom edges are computed as left plus width and top plus height, because
    // QRect's own right() and bottom() lie one pixel further in. The device rectangle is the same
    // area in HIMETRIC units, so scaling a HIMETRIC location from one to the other gives back
    // pixels: at 96 dpi a width of 1920 becomes 50800.
    const QRect desk = virtualDesktop();
    const double k = himetricPerPixel();
    *displayRect = RECT{desk.left(), desk.top(), desk.left() + desk.width(), desk.top() + desk.height()};
    *pointerDeviceRect = RECT{clampToLong(std::lround(displayRect->left * k)), clampToLong(std::lround(displayRect->top * k)),
                              clampToLong(std::lround(displayRect->right * k)),
                              clampToLong(std::lround(displayRect->bottom * k))};
    return true;
}

}  // namespace native
