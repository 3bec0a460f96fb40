#pragma once
// omUI::ResizeBar: a thin item along one edge of a target item; dragging it reports the size the
// target should take, held between a minimum and a maximum. The bar resizes nothing itself: its owner
// applies the reported sizes. It takes the target's length once, when the target first has a size.
// Pointer positions are native screen positions (y down), mapped through the window.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {

class Message;
class Window;

class ResizeBar : public WindowLayoutItem {
public:
    enum Edge : std::int32_t { kTopEdge = 0, kBottomEdge = 1, kLeftEdge = 2, kRightEdge = 3 };

    // window maps the pointer; target is the item whose size is dragged. Neither is owned.
    ResizeBar(Window* window, WindowLayoutItem* target, std::int32_t edgeKind, std::int32_t thickness);
    ~ResizeBar() override;

    void setLimits(std::int32_t minimum, std::int32_t maximum);
    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }
    bool isDragging() const { return m_dragging; }

    bool onMouseEvent(MouseEvent& event) override;
    bool onLeave() override;

    // No argument.
    CallbackList dragStarted;
    // std::int32_t: the size the target should take.
    CallbackList sizeChanged;
    // No argument.
    CallbackList dragEnded;

private:
    void onTargetMessage(const Message& message);
    omLinear::Point2d mapped(const MouseEvent& event) const;

    Window* m_window;
    std::int32_t m_edgeKind;
    WindowLayoutItem* m_target;
    std::int32_t m_thickness;
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 0;
    bool m_dragging = false;
    CallbackConnection* m_targetConnection = nullptr;
};

}  // namespace omUI
