/*
 * Stamps, translates, classifies and prints input events, and routes each to a handler. Dispatch
 * takes two steps: the event's override picks the handler operation for its class, and that
 * operation answers false until a handler overrides it. A mouse event stores no press or release
 * state; its tests derive it from the changed button and the buttons held afterwards, while a
 * tablet event reads it from its type. The mouse view of a tablet event fills those two button
 * fields so that the same tests hold. Copies go through the base class, which gives them a new
 * timestamp and a zero tag.
 */
#include "Toolkit/Input/Events.h"

#include "Base/Stopwatch.h"
#include "Toolkit/Core/Trace.h"
#include "Toolkit/Input/KeyCodes.h"

namespace omUI {

namespace {

// The toolkit event clock: started by the first event constructed.
double eventClockNow() {
    // The initialiser runs once, on the first call, and hands back a watch that is already
    // running, so later events measure from that same start.
    static omStopwatch clock = [] {
        omStopwatch watch;
        watch.start();
        return watch;
    }();
    return clock.elapsed();
}

const char* boolText(bool flag) {
    return flag ? "true" : "false";
}

template <std::size_t N>
const char* nameIn(const char* const (&names)[N], std::int32_t value) {
    // Values count from 1 and the array from 0: with three names, 1 reads names[0] and 3 reads
    // names[2], while 0 and 4 give null.
    return value >= 1 && value <= std::int32_t(N) ? names[value - 1] : nullptr;
}

// The order in these three tables must follow the enumerators in TabletEvent, because the value
// itself is the index.
constexpr const char* kTypeNames[] = {"eTabletPress", "eTabletMove", "eTabletRelease"};
constexpr const char* kPointerKindNames[] = {"eTabletNone",     "eTabletStylus",     "eTabletPuck",
                                             "eTabletAirbrush", "eTabletFourDMouse", "eTabletRotationStylus"};
constexpr const char* kDeviceNames[] = {"eTabletPen", "eTabletEraser", "eTabletCursor"};

// A null pointer for %s is undefined in the printf family, so a missing name is replaced before it
// is printed.
const char* orNone(const char* name) {
    return name != nullptr ? name : "(null)";
}

}  // namespace

Event::Event() : m_timestamp(eventClockNow()) {}

// Nothing is taken from the source; the tag gets its member default. Derived copies run through
// here too, so passing an event by value restamps it, and the original's timestamp has to be read
// from the original.
Event::Event(const Event&) : m_timestamp(eventClockNow()) {}

// Even assigning an event to itself renews the timestamp and clears the tag.
Event& Event::operator=(const Event&) {
    m_timestamp = eventClockNow();
    m_tag = 0;
    return *this;
}

PositionEvent::PositionEvent(const omLinear::Point2d& local, const omLinear::Point2d& window,
                             const omLinear::Point2d& screen, std::int32_t modifiers)
    : InputEvent(modifiers), m_local(local), m_window(window), m_screen(screen) {}

// Local y grows upwards and window y downwards, so dy changes sign between them: moving by (10, 5)
// takes local (0, 0) to (10, 5) and window (100, 100) to (110, 95). The same move is
// translateWindow(10, -5).
void PositionEvent::translateLocal(double dx, double dy) {
    m_local.x += dx;
    m_local.y += dy;
    m_window.x += dx;
    m_window.y -= dy;
    m_screen.x += dx;
    m_screen.y -= dy;
}

void PositionEvent::translateWindow(double dx, double dy) {
    m_window.x += dx;
    m_window.y += dy;
    m_screen.x += dx;
    m_screen.y += dy;
    m_local.x += dx;
    m_local.y -= dy;
}

void PositionEvent::setClickMarks(std::uint8_t first, std::uint8_t second) {
    m_clickMarks[0] = first;
    m_clickMarks[1] = second;
}

// ---- mouse -------------------------------------------------------------------------------------------

MouseEvent::MouseEvent(const omLinear::Point2d& local, const omLinear::Point2d& window,
                       const omLinear::Point2d& screen, std::int32_t button, std::int32_t buttons,
                       std::int32_t clickCount, std::int32_t modifiers)
    : PositionEvent(local, window, screen, modifiers), m_button(button), m_buttons(buttons),
      m_clickCount(clickCount) {}

// Only the local position differs: window and screen positions, buttons, click marks and the
// forwarded flag come from the source. The flag is not set here; whoever re-issues the event calls
// setForwarded.
MouseEvent::MouseEvent(const MouseEvent& other, const omLinear::Point2d& local) : MouseEvent(other) {
    m_local = local;
}

// Pressure, tilt, rotation, pointer kind and device have no place in a mouse event and are
// dropped; the click marks are not carried over either and start at 0.
MouseEvent::MouseEvent(const TabletEvent& tablet)
    : PositionEvent(tablet.localPosition(), tablet.windowPosition(), tablet.screenPosition(), tablet.modifiers()),
      m_clickCount(tablet.clickCount()) {
    switch (tablet.type()) {
    case TabletEvent::eTabletPress:
        m_button = kLeftButton;
        m_buttons = kLeftButton;
        break;
    case TabletEvent::eTabletRelease:
        m_button = kLeftButton;
        // Set outright instead of being taken from isDown(), which is true for a release as well;
        // with 1 here the event would read as an initial press.
        m_buttons = 0;
        break;
    // Takes moves and any type outside the enumeration. A move with the pen down reads as a left
    // drag, otherwise as plain motion.
    default:
        m_button = 0;
        m_buttons = tablet.isDown() ? kLeftButton : 0;
        break;
    }
}

bool MouseEvent::dispatch(Handler& handler) {
    return handler.handleMouseEvent(*this);
}

// With the right button already held, pressing the left gives button 1 and buttons 5, and the
// answer is 1.
std::int32_t MouseEvent::pressButton() const {
    return (m_button & m_buttons) != 0 ? m_button : 0;
}

// Letting go of the left button while the right stays held gives button 1 and buttons 4: the
// answer is 1, though this is not a final release.
std::int32_t MouseEvent::releaseButton() const {
    if (m_button == 0 || (m_button & m_buttons) != 0) {
        return 0;
    }
    return m_button;
}

// Equality, not a bit test: button 1 with buttons 5 is a button press but not an initial one,
// because another button was down before it.
bool MouseEvent::isInitialPress() const {
    return m_button != 0 && m_button == m_buttons;
}

bool MouseEvent::isFinalRelease() const {
    return m_button != 0 && m_buttons == 0;
}

// Button 1 with buttons 0 becomes button 0 with buttons 1. A release that leaves another button
// held is not final and stays unchanged. The positions and the click count are kept.
void MouseEvent::suppressRelease() {
    if (isFinalRelease()) {
        m_buttons = m_button;
        m_button = 0;
    }
}

void MouseEvent::print(int level) const {
    // The order matters: an initial press also passes isButtonPress and a final release also
    // passes isButtonRelease, so the narrower tests come first. Once all four have failed, button
    // is 0 and the held buttons alone tell a drag from a motion.
    const char* what = isInitialPress()    ? "initialPress"
                       : isFinalRelease()  ? "finalRelease"
                       : isButtonPress()   ? "buttonPress"
                       : isButtonRelease() ? "buttonRelease"
                       : m_buttons != 0    ? "drag"
                                           : "motion";
    toolkitTrace().printf(level,
                          "MouseEvent: %s local (%.1f, %.1f) window (%.1f, %.1f) screen (%.1f, %.1f) btn %d btns %d "
                          "clickCount %d modifiers %d click %d:%d\n",
                          what, m_local.x, m_local.y, m_window.x, m_window.y, m_screen.x, m_screen.y, m_button,
                          m_buttons, m_clickCount, m_modifiers, int(m_clickMarks[0]), int(m_clickMarks[1]));
}

// ---- wheel -------------------------------------------------------------------------------------------

WheelEvent::WheelEvent(double delta, bool vertical, const omLinear::Point2d& local, const omLinear::Point2d& window,
                       const omLinear::Point2d& screen, std::int32_t buttons, std::int32_t modifiers)
    : MouseEvent(local, window, screen, 0, buttons, 0, modifiers), m_delta(delta), m_vertical(vertical ? 1 : 0) {}

// Although the class derives from MouseEvent, a wheel event goes to its own operation and not to
// handleMouseEvent. Its button is 0, so the press and release tests fail even while buttons are
// held.
bool WheelEvent::dispatch(Handler& handler) {
    return handler.handleWheelEvent(*this);
}

void WheelEvent::print(int level) const {
    toolkitTrace().printf(level,
                          "WheelEvent: delta %.3f vertical %s local (%.1f, %.1f) window (%.1f, %.1f) screen (%.1f, "
                          "%.1f) btns %d modifiers %d\n",
                          m_delta, boolText(m_vertical != 0), m_local.x, m_local.y, m_window.x, m_window.y,
                          m_screen.x, m_screen.y, m_buttons, m_modifiers);
}

// ---- tablet ------------------------------------------------------------------------------------------

TabletEvent::TabletEvent(std::int32_t type, std::int32_t pointerKind, std::int32_t device,
                         const omLinear::Point2d& local, const omLinear::Point2d& window,
                         const omLinear::Point2d& screen, const omLinear::Point2d& tilt, double pressure,
                         double rotation, bool down, std::int32_t clickCount, std::int32_t modifiers)
    : PositionEvent(local, window, screen, modifiers), m_tilt(tilt), m_pressure(pressure), m_rotation(rotation),
      m_type(type), m_pointerKind(pointerKind), m_device(device),
      m_down(down || type == eTabletPress || type == eTabletRelease ? 1 : 0), m_clickCount(clickCount) {}

// Written out by hand because acceptance must not pass to the copy. A new field has to be added
// both here and in the assignment below, or copies will silently lose it.
TabletEvent::TabletEvent(const TabletEvent& other)
    : PositionEvent(other), m_tilt(other.m_tilt), m_pressure(other.m_pressure), m_rotation(other.m_rotation),
      m_type(other.m_type), m_pointerKind(other.m_pointerKind), m_device(other.m_device), m_down(other.m_down),
      m_clickCount(other.m_clickCount), m_accepted(0) {}

TabletEvent& TabletEvent::operator=(const TabletEvent& other) {
    PositionEvent::operator=(other);
    m_tilt = other.m_tilt;
    m_pressure = other.m_pressure;
    m_rotation = other.m_rotation;
    m_type = other.m_type;
    m_pointerKind = other.m_pointerKind;
    m_device = other.m_device;
    m_down = other.m_down;
    m_clickCount = other.m_clickCount;
    // Clears acceptance on the target too, including one that had been accepted before the
    // assignment.
    m_accepted = 0;
    return *this;
}

bool TabletEvent::dispatch(Handler& handler) {
    return handler.handleTabletEvent(*this);
}

// The down flag stays set, since the constructor forces it for a release, so the mouse view of the
// changed event is a drag and not a motion.
void TabletEvent::suppressRelease() {
    if (m_type == eTabletRelease) {
        m_type = eTabletMove;
    }
}

void TabletEvent::print(int level) const {
    const char* type = orNone(tabletEventTypeName(m_type));
    const char* kind = orNone(tabletPointerKindName(m_pointerKind));
    const char* device = orNone(tabletDeviceName(m_device));
    // From level 4 on, the line also carries the window and screen positions. Tilt is cut to whole
    // numbers in both forms, so 12.9 prints as 12.
    if (level < 4) {
        toolkitTrace().printf(level,
                              "TabletEvent: %s %s %s local (%.1f, %.1f) tilt (%d, %d) pressure %f rotation %f "
                              "accepted %s down %s modifiers %d clickCount %d click %d:%d\n",
                              type, kind, device, m_local.x, m_local.y, int(m_tilt.x), int(m_tilt.y), m_pressure,
                              m_rotation, boolText(m_accepted != 0), boolText(m_down != 0), m_modifiers, m_clickCount,
                              int(m_clickMarks[0]), int(m_clickMarks[1]));
    } else {
        toolkitTrace().printf(level,
                              "TabletEvent: %s %s %s local (%.1f, %.1f) window (%.1f, %.1f) screen (%.1f, %.1f) "
                              "tilt (%d, %d) pressure %f rotation %f accepted %s down %s modifiers %d clickCount %d "
                              "click %d:%d\n",
                              type, kind, device, m_local.x, m_local.y, m_window.x, m_window.y, m_screen.x,
                              m_screen.y, int(m_tilt.x), int(m_tilt.y), m_pressure, m_rotation,
                              boolText(m_accepted != 0), boolText(m_down != 0), m_modifiers, m_clickCount,
                              int(m_clickMarks[0]), int(m_clickMarks[1]));
    }
}

// ---- keys --------------------------------------------------------------------------------------------

KeyEvent::KeyEvent(bool press, const omString::IString& text, std::int32_t keyCode, std::int32_t modifierKey,
                   std::int32_t modifiers, bool repeat)
    : InputEvent(modifiers), m_text(text), m_keyCode(keyCode), m_modifierKey(modifierKey), m_press(press ? 1 : 0),
      m_repeat(repeat ? 1 : 0) {}

bool KeyEvent::dispatch(Handler& handler) {
    return handler.handleKeyEvent(*this);
}

void KeyEvent::print(int level) const {
    const char* name = orNone(keyName(m_keyCode, false));
    // The first character's code is read only when there is text; keys that produce none take the
    // other form.
    if (!m_text.isEmpty()) {
        toolkitTrace().printf(level, "KeyEvent: press %s repeat %d text '%s' (%d) name %s (%d) modifier %d modifiers %d\n",
                              boolText(m_press != 0), int(m_repeat), m_text.asUTF8(), int(m_text.charAt(0)), name,
                              m_keyCode, m_modifierKey, m_modifiers);
    } else {
        toolkitTrace().printf(level, "KeyEvent: press %s repeat %d text <none> name %s (%d) modifier %d modifiers %d\n",
                              boolText(m_press != 0), int(m_repeat), name, m_keyCode, m_modifierKey, m_modifiers);
    }
}

// ---- handler -----------------------------------------------------------------------------------------

bool Handler::handleTabletEvent(TabletEvent&) {
    return false;
}
bool Handler::handleWheelEvent(WheelEvent&) {
    return false;
}
// The tablet and wheel defaults do not fall back to this operation, so a handler that overrides
// only this one answers false to both. To treat a pen as a mouse, build the MouseEvent from the
// tablet event and dispatch that.
bool Handler::handleMouseEvent(MouseEvent&) {
    return false;
}
bool Handler::handleKeyEvent(KeyEvent&) {
    return false;
}

// The result points to a string literal, so it stays valid and is not to be freed.
const char* tabletPointerKindName(std::int32_t kind) {
    return nameIn(kPointerKindNames, kind);
}
const char* tabletDeviceName(std::int32_t device) {
    return nameIn(kDeviceNames, device);
}
const char* tabletEventTypeName(std::int32_t type) {
    return nameIn(kTypeNames, type);
}

}  // namespace omUI
