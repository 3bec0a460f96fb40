#pragma once
// omUI::IWindowInteractionHandler: how toolkit windows and layout items receive input (their second
// base). The platform window calls the entries: handleWheel for the wheel; handleMouse for presses,
// releases and double clicks; handleEnter and handleLeave when the pointer arrives and goes;
// deferMouseEvent for every pointer motion. The entries route to the on... handlers, which subclasses
// override; motion goes through the handler's deferred-dispatch center, which coalesces a burst into
// its latest event, delivered after a short delay (presses, releases, enter and leave flush it first).

namespace omUI {

class EventDeferDispatchCenter;
class KeyEvent;
class MouseEvent;
class WheelEvent;

class IWindowInteractionHandler {
public:
    IWindowInteractionHandler() = default;
    IWindowInteractionHandler(const IWindowInteractionHandler&) = delete;
    IWindowInteractionHandler& operator=(const IWindowInteractionHandler&) = delete;

    // Entries; each answers whether the event was taken.
    virtual bool handleKey(KeyEvent& event);
    virtual bool handleWheel(WheelEvent& event);
    // onMouseEvent, then updateCursor with the same event; answers onMouseEvent's answer.
    virtual bool handleMouse(MouseEvent& event);
    // Flush the waiting motion first.
    virtual bool handleEnter();
    virtual bool handleLeave();
    // Queues a motion for coalesced delivery (an initial press or a final release flushes and goes
    // to handleMouse at once); true.
    virtual bool deferMouseEvent(const MouseEvent& event);
    // Delivers the latest queued motion, if any, to handleMouse; true.
    virtual bool flushDeferredEvents();

    // Handlers: false unless overridden.
    virtual bool onKeyEvent(KeyEvent& event);
    virtual bool onMouseEvent(MouseEvent& event);
    virtual bool onWheelEvent(WheelEvent& event);
    virtual bool onEnter();
    virtual bool onLeave();
    // Panes apply their current cursor here.
    virtual bool updateCursor(MouseEvent& event);

    // Deletes the deferred-dispatch center: a motion still waiting is never delivered.
    virtual ~IWindowInteractionHandler();

    // Each creates the center when missing. With deferral off every motion is delivered at once
    // (panes switch it off for items that need every motion); the delay is 0.05 s at first.
    bool deferralEnabled();
    void setDeferralEnabled(bool enabled);
    double deferDelay();
    void setDeferDelay(double seconds);

private:
    EventDeferDispatchCenter& center();

    EventDeferDispatchCenter* m_center = nullptr;
};

}  // namespace omUI
