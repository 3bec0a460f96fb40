#pragma once
// omUI::EventForwardContext: the custom walk "com.hlvn.qsp.eventForwardContext" that offers one input
// event to the items of a tree, layouts before their children, until one takes it. A mouse event
// reaches only visible items below the start item, moved into the coordinates of the item's parent
// and marked forwarded; wheel and key events go unchanged, enter and leave carry none.

#include <cstdint>

#include "Toolkit/Visit/WindowCustomVisitContext.h"

namespace omUI {

class InputEvent;
class KeyEvent;
class MouseEvent;
class WheelEvent;

class EventForwardContext : public IWindowCustomVisitContext {
public:
    static constexpr const char* kId = "com.hlvn.qsp.eventForwardContext";
    enum ForwardKind : std::int32_t { kMouse = 0, kWheel = 1, kKey = 2, kEnter = 3, kLeave = 4 };

    // The event is not owned and may be null for enter and leave.
    EventForwardContext(InputEvent* event, std::int32_t forwardKind);

    void visit(WindowLayoutItem* item) override;

    WindowLayoutItem* receiver() const { return m_receiver; }
    std::int32_t forwardKind() const { return m_forwardKind; }

private:
    InputEvent* m_event;
    WindowLayoutItem* m_receiver = nullptr;
    std::int32_t m_forwardKind;
};

// Each walks the start item's tree with a new context and answers the item that took the event, or null.
WindowLayoutItem* forwardMouseEvent(WindowLayoutItem* start, MouseEvent& event);
WindowLayoutItem* forwardWheelEvent(WindowLayoutItem* start, WheelEvent& event);
WindowLayoutItem* forwardKeyEvent(WindowLayoutItem* start, KeyEvent& event);
WindowLayoutItem* forwardEnter(WindowLayoutItem* start);
WindowLayoutItem* forwardLeave(WindowLayoutItem* start);

}  // namespace omUI
