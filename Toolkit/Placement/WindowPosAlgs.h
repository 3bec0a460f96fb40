#pragma once
// omUI::WindowPosAlgs: the ordered position algorithms of one window (held with one reference each),
// and the window whose after-move step is moving this window right now, if any: while it names
// another window the dock algorithm keeps this window's own docking and only moves its followers.

#include <vector>

#include "Base/ReferenceCount.h"
#include "Toolkit/Placement/WindowPosAlg.h"

namespace omUI {

class WindowPosAlgs {
public:
    WindowPosAlgs() = default;
    virtual ~WindowPosAlgs();
    WindowPosAlgs(const WindowPosAlgs&) = delete;
    WindowPosAlgs& operator=(const WindowPosAlgs&) = delete;

    // Each algorithm in order, a null entry passing; false at the first refusal.
    virtual bool adjustMove(Window* window, double& dx, double& dy);
    // Each algorithm in order; true at the first that answers true.
    virtual bool afterMove(Window* window);

    void append(IWindowPosAlg* algorithm);
    void clear();
    const std::vector<om::RefPtr<IWindowPosAlg>>& algorithms() const { return m_algorithms; }

    Window* movingWindow() const { return m_movingWindow; }
    void setMovingWindow(Window* window) { m_movingWindow = window; }

private:
    std::vector<om::RefPtr<IWindowPosAlg>> m_algorithms;
    Window* m_movingWindow = nullptr;
};

}  // namespace omUI
