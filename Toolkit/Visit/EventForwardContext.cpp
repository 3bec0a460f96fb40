#include "Toolkit/Visit/EventForwardContext.h"

#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {

EventForwardContext::EventForwardContext(InputEvent* event, std::int32_t forwardKind)
    : IWindowCustomVisitContext(kId), m_event(event), m_forwardKind(forwardKind) {}

void EventForwardContext::visit(WindowLayoutItem* item) {
    bool taken = false;
    switch (m_forwardKind) {
    case kMouse: {
        auto* mouse = dynamic_cast<MouseEvent*>(m_event);
        omLinear::Point2d offset;
        if (mouse == nullptr || !item->isVisible() || !pathOffsetFromRoot(offset)) {
            return;
        }
        // The offset from the start includes the item's own position; adding that back leaves the
        // position in the frame of the item's parent, where the item's frame is given.
        omLinear::Point2d pixels = item->toPixels(mouse->localPosition());
        int ownX = 0;
        int ownY = 0;
        item->pixelPosition(ownX, ownY);
        pixels.x += ownX - offset.x;
        pixels.y += ownY - offset.y;
        MouseEvent forwarded(*mouse, item->toLogical(pixels));
        forwarded.setForwarded();
        taken = item->handleMouse(forwarded);
        break;
    }
    case kWheel:
        if (auto* wheel = dynamic_cast<WheelEvent*>(m_event)) {
            taken = item->handleWheel(*wheel);
        }
        break;
    case kKey:
        if (auto* key = dynamic_cast<KeyEvent*>(m_event)) {
            taken = item->handleKey(*key);
        }
        break;
    case kEnter:
        taken = item->handleEnter();
        break;
    case kLeave:
        taken = item->handleLeave();
        break;
    default:
        break;
    }
    if (taken) {
        m_receiver = item;
        setContinueFlag(false);
    }
}

namespace {

WindowLayoutItem* runForward(WindowLayoutItem* start, InputEvent* event, std::int32_t kind) {
    if (start == nullptr) {
        return nullptr;
    }
    om::RefPtr<EventForwardContext> context(new EventForwardContext(event, kind));
    start->accept(*context);
    return context->receiver();
}

}  // namespace

WindowLayoutItem* forwardMouseEvent(WindowLayoutItem* start, MouseEvent& event) {
    return runForward(start, &event, EventForwardContext::kMouse);
}

WindowLayoutItem* forwardWheelEvent(WindowLayoutItem* start, WheelEvent& event) {
    return runForward(start, &event, EventForwardContext::kWheel);
}

WindowLayoutItem* forwardKeyEvent(WindowLayoutItem* start, KeyEvent& event) {
    return runForward(start, &event, EventForwardContext::kKey);
}

WindowLayoutItem* forwardEnter(WindowLayoutItem* start) {
    return runForward(start, nullptr, EventForwardContext::kEnter);
}

WindowLayoutItem* forwardLeave(WindowLayoutItem* start) {
    return runForward(start, nullptr, EventForwardContext::kLeave);
}

}  // namespace omUI
