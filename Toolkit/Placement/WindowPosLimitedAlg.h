#pragma once
// omUI::WindowPosLimitedAlg: a position algorithm that keeps a window inside an area (by default the
// main window's dock area): a move that would leave the area is cut at its edge, and a window outside
// it is brought back in. Available to windows; no window of the program installs it.

#include "Toolkit/Placement/WindowPosAlg.h"

namespace omUI {

class Rectangle;

class WindowPosLimitedAlg : public IWindowPosAlg {
public:
    // False for a minimized or invisible window. Clamps the move into the limit area when there is
    // one, else into the other area when there is one; true otherwise.
    bool adjustMove(Window* window, double& dx, double& dy) override;
    // The main window's dock area.
    virtual bool limitArea(Rectangle& area);
    // None.
    virtual bool hasOtherArea(Rectangle& area);
    // False, changing nothing, for a frame wider or taller than the area. A move that stays inside
    // the area (edges included) stands; one that leaves it stops at the edge it would cross; a frame
    // already outside is brought in, whatever the move.
    virtual bool clampMove(const Rectangle& area, const Rectangle& frame, double& dx, double& dy);
    // True.
    virtual bool clampMoveOther(const Rectangle& area, const Rectangle& frame, double& dx, double& dy);
};

}  // namespace omUI
