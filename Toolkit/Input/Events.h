#pragma once
// The toolkit's input events: small value objects that windows and layout items receive through the
// interaction handler. Positions come three times: local (logical units of the receiving window,
// origin bottom-left, y upwards), window (pixels from the window's top-left, y downwards) and screen
// (screen pixels, y counted upwards from the bottom of the screen).
//
// Button bits: 1 left, 2 middle, 4 right, 8 and 16 the extra buttons. Modifier bits: 1 Shift, 2 Ctrl,
// 4 Alt, 8 Meta. Every event is stamped on one process-wide event clock, started by the first event,
// so timestamps compare with each other and not with wall-clock time.

#include <cstdint>

#include "Base/Linear/Vector2.h"
#include "Base/String.h"

namespace omUI {

class Handler;

enum ButtonBit : std::int32_t {
    kLeftButton = 1,
    kMiddleButton = 2,
    kRightButton = 4,
    kExtraButton1 = 8,
    kExtraButton2 = 16,
};

enum ModifierBit : std::int32_t {
    kShiftModifier = 1,
    kCtrlModifier = 2,
    kAltModifier = 4,
    kMetaModifier = 8,
};

class Event {
public:
    // Stamped with the event clock; tag 0.
    Event();
    // A copy is a new event: a fresh timestamp, tag 0.
    Event(const Event&);
    Event& operator=(const Event&);
    virtual ~Event() = default;

    // Calls the one handler operation of the event's class with the event; answers its result.
    virtual bool dispatch(Handler& handler) = 0;

    double timestamp() const { return m_timestamp; }
    std::int32_t tag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }

private:
    double m_timestamp;
    std::int32_t m_tag = 0;
};

class InputEvent : public Event {
public:
    explicit InputEvent(std::int32_t modifiers = 0) : m_modifiers(modifiers) {}

    // One line on the toolkit's debug channel when its level is at least the given one.
    virtual void print(int level) const = 0;

    std::int32_t modifiers() const { return m_modifiers; }
    bool hasShift() const { return (m_modifiers & kShiftModifier) != 0; }
    bool hasCtrl() const { return (m_modifiers & kCtrlModifier) != 0; }
    bool hasAlt() const { return (m_modifiers & kAltModifier) != 0; }
    bool hasMeta() const { return (m_modifiers & kMetaModifier) != 0; }

protected:
    std::int32_t m_modifiers;
};

class PositionEvent : public InputEvent {
public:
    // Modifiers and click marks 0; the positions are left to be assigned.
    PositionEvent() = default;
    PositionEvent(const omLinear::Point2d& local, const omLinear::Point2d& window, const omLinear::Point2d& screen,
                  std::int32_t modifiers);
    // Copies the modifiers, the three positions and the click marks (with a fresh timestamp).
    PositionEvent(const PositionEvent& other) = default;
    PositionEvent& operator=(const PositionEvent& other) = default;

    virtual bool isInitialPress() const = 0;
    virtual bool isFinalRelease() const = 0;
    virtual void suppressRelease() = 0;
    virtual bool isDown() const = 0;
    virtual bool isMouseEvent() const { return false; }
    virtual bool isTabletEvent() const { return false; }

    const omLinear::Point2d& localPosition() const { return m_local; }
    const omLinear::Point2d& windowPosition() const { return m_window; }
    const omLinear::Point2d& screenPosition() const { return m_screen; }
    void setLocalPosition(const omLinear::Point2d& local) { m_local = local; }
    void setWindowPosition(const omLinear::Point2d& window) { m_window = window; }
    void setScreenPosition(const omLinear::Point2d& screen) { m_screen = screen; }

    // local += (dx, dy); window and screen += (dx, -dy).
    void translateLocal(double dx, double dy);
    // window and screen += (dx, dy); local += (dx, -dy).
    void translateWindow(double dx, double dy);

    // Two bytes carried, copied and printed ("click %d:%d"); nothing gives them a meaning.
    void setClickMarks(std::uint8_t first, std::uint8_t second);
    std::uint8_t firstClickMark() const { return m_clickMarks[0]; }
    std::uint8_t secondClickMark() const { return m_clickMarks[1]; }

protected:
    omLinear::Point2d m_local;
    omLinear::Point2d m_window;
    omLinear::Point2d m_screen;
    std::uint8_t m_clickMarks[2] = {0, 0};
};

class TabletEvent;

class MouseEvent : public PositionEvent {
public:
    // Button, buttons, click count and forwarded 0.
    MouseEvent() = default;
    // button: the one button whose state changed (0 for none); buttons: those held after the event;
    // clickCount: 0 for a single press, 2 for a double click, 3 for a triple click.
    MouseEvent(const omLinear::Point2d& local, const omLinear::Point2d& window, const omLinear::Point2d& screen,
               std::int32_t button, std::int32_t buttons, std::int32_t clickCount, std::int32_t modifiers);
    MouseEvent(const MouseEvent& other) = default;
    MouseEvent& operator=(const MouseEvent& other) = default;
    // A copy with another local position (what an event-forwarding visit hands a nested item).
    MouseEvent(const MouseEvent& other, const omLinear::Point2d& local);
    // The mouse view of a tablet event: a press is button 1 with buttons 1, a move button 0 with
    // buttons 1 while the pen is down (else 0), a release button 1 with buttons 0.
    explicit MouseEvent(const TabletEvent& tablet);

    bool dispatch(Handler& handler) override;
    void print(int level) const override;
    // The changed button is the only one held.
    bool isInitialPress() const override;
    // A button changed and none is held.
    bool isFinalRelease() const override;
    // A final release then reads as a drag: buttons becomes the button, button becomes 0.
    void suppressRelease() override;
    bool isDown() const override { return m_buttons != 0; }
    bool isMouseEvent() const override { return true; }

    std::int32_t button() const { return m_button; }
    std::int32_t buttons() const { return m_buttons; }
    std::int32_t clickCount() const { return m_clickCount; }
    // The button when it is among the held buttons, else 0.
    std::int32_t pressButton() const;
    // The button when it changed and is no longer held, else 0.
    std::int32_t releaseButton() const;
    bool isButtonPress() const { return pressButton() != 0; }
    bool isButtonRelease() const { return releaseButton() != 0; }
    bool isDoubleClick() const { return m_clickCount == 2; }
    bool isTripleClick() const { return m_clickCount == 3; }
    bool hasButtonActivity() const { return m_buttons != 0 || m_button != 0; }
    // Marks a copy that a container re-issued to a nested item at translated local coordinates.
    void setForwarded(bool forwarded = true) { m_forwarded = forwarded ? 1 : 0; }
    bool isForwarded() const { return m_forwarded != 0; }

protected:
    std::int32_t m_button = 0;
    std::int32_t m_buttons = 0;
    std::int32_t m_clickCount = 0;
    std::int32_t m_forwarded = 0;
};

class WheelEvent : public MouseEvent {
public:
    WheelEvent() = default;
    // delta: positive away from the user, 15 per standard notch; button and click count 0.
    WheelEvent(double delta, bool vertical, const omLinear::Point2d& local, const omLinear::Point2d& window,
               const omLinear::Point2d& screen, std::int32_t buttons, std::int32_t modifiers);

    bool dispatch(Handler& handler) override;
    void print(int level) const override;

    double delta() const { return m_delta; }
    bool isVertical() const { return m_vertical != 0; }

private:
    double m_delta = 0;
    std::int32_t m_vertical = 1;
};

class TabletEvent : public PositionEvent {
public:
    enum Type : std::int32_t { eTabletPress = 1, eTabletMove = 2, eTabletRelease = 3 };
    enum PointerKind : std::int32_t {
        eTabletNone = 1,
        eTabletStylus = 2,
        eTabletPuck = 3,
        eTabletAirbrush = 4,
        eTabletFourDMouse = 5,
        eTabletRotationStylus = 6,
    };
    enum Device : std::int32_t { eTabletPen = 1, eTabletEraser = 2, eTabletCursor = 3 };

    TabletEvent() = default;
    // Not accepted; down is forced true for a press or a release.
    TabletEvent(std::int32_t type, std::int32_t pointerKind, std::int32_t device, const omLinear::Point2d& local,
                const omLinear::Point2d& window, const omLinear::Point2d& screen, const omLinear::Point2d& tilt,
                double pressure, double rotation, bool down, std::int32_t clickCount, std::int32_t modifiers);
    // Every field, except that the copy is not accepted.
    TabletEvent(const TabletEvent& other);
    TabletEvent& operator=(const TabletEvent& other);

    bool dispatch(Handler& handler) override;
    void print(int level) const override;
    bool isInitialPress() const override { return m_type == eTabletPress; }
    bool isFinalRelease() const override { return m_type == eTabletRelease; }
    // A release becomes a move.
    void suppressRelease() override;
    bool isDown() const override { return m_down != 0; }
    bool isTabletEvent() const override { return true; }

    std::int32_t type() const { return m_type; }
    std::int32_t pointerKind() const { return m_pointerKind; }
    std::int32_t device() const { return m_device; }
    const omLinear::Point2d& tilt() const { return m_tilt; }
    double pressure() const { return m_pressure; }
    double rotation() const { return m_rotation; }
    std::int32_t clickCount() const { return m_clickCount; }
    bool isDoubleClick() const { return m_clickCount == 2; }
    bool isTripleClick() const { return m_clickCount == 3; }
    void accept() { m_accepted = 1; }
    bool isAccepted() const { return m_accepted != 0; }

private:
    omLinear::Point2d m_tilt;
    double m_pressure = 0;
    double m_rotation = 0;
    std::int32_t m_type = eTabletMove;
    std::int32_t m_pointerKind = eTabletNone;
    std::int32_t m_device = eTabletPen;
    std::uint8_t m_down = 0;
    std::int32_t m_clickCount = 0;
    std::uint8_t m_accepted = 0;
};

class KeyEvent : public InputEvent {
public:
    // text: the characters the key produced (may be empty); keyCode: see KeyCodes.h; modifierKey: the
    // modifier bit of the key itself when it is Shift, Ctrl, Alt or Meta, else 0.
    KeyEvent(bool press, const omString::IString& text, std::int32_t keyCode, std::int32_t modifierKey,
             std::int32_t modifiers, bool repeat);

    bool dispatch(Handler& handler) override;
    void print(int level) const override;

    bool isPress() const { return m_press != 0; }
    bool isRepeat() const { return m_repeat != 0; }
    const omString::IString& text() const { return m_text; }
    std::int32_t keyCode() const { return m_keyCode; }
    std::int32_t modifierKey() const { return m_modifierKey; }

private:
    omString::IString m_text;
    std::int32_t m_keyCode;
    std::int32_t m_modifierKey;
    std::uint8_t m_press;
    std::uint8_t m_repeat;
};

// The receiving side of Event::dispatch; every operation answers false unless overridden.
class Handler {
public:
    virtual ~Handler() = default;
    virtual bool handleTabletEvent(TabletEvent& event);
    virtual bool handleWheelEvent(WheelEvent& event);
    virtual bool handleMouseEvent(MouseEvent& event);
    virtual bool handleKeyEvent(KeyEvent& event);
};

// The enumerator names of the tablet values ("eTabletStylus"), null outside their ranges.
const char* tabletPointerKindName(std::int32_t kind);
const char* tabletDeviceName(std::int32_t device);
const char* tabletEventTypeName(std::int32_t type);

}  // namespace omUI
