#pragma once
// TpGuideHandles: the handles a guide tool shows on the canvas, as one set: shown and hidden together,
// lit under the hovering pen, and the close handle among them, which takes the pen before the guide's
// snapped stroke does. A view over the tool's fixed array of handles (empty slots allowed), its
// active-handle number and its snapped stroke; it owns nothing.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>

#include "Tools/Brush/SnapTool.h"
#include "Tools/Manipulators/Manipulator.h"

class TpGuideHandles {
public:
    // tool: whose snapped stroke takes the pen the handles leave; close: the close handle's slot;
    // active: the tool's active-handle number, none when no handle has the pen.
    TpGuideHandles(TpSnapTool& tool, std::span<std::unique_ptr<TpManipulator>> slots, int32_t close,
                   int32_t& active, int32_t none)
        : m_tool(tool), m_slots(slots), m_close(size_t(close)), m_active(active), m_none(none) {}

    void setVisible(bool on);
    // Each handle lit when the pen hovers over it, unless the view is being panned or zoomed.
    void highlight(const TpPenEvent& event);
    bool isUnder(const TpPenEvent& event) const;

    // The tool's pen: a pen-down on the close handle, and what follows until the pen is up, goes to that
    // handle; any other to the snapped stroke.
    void penDown(const TpPenEvent& event);
    void penMove(const TpPenEvent& event);
    void penUp(const TpPenEvent& event);

private:
    bool closeIsActive() const { return m_active == int32_t(m_close); }

    TpSnapTool& m_tool;
    std::span<std::unique_ptr<TpManipulator>> m_slots;
    size_t m_close;
    int32_t& m_active;
    int32_t m_none;
};
