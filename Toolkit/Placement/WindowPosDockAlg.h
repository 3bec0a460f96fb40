#pragma once
// omUI::WindowPosDockAlg: the docking of toolkit windows (panes, the main-window proxy, the proxies
// of Qt windows). A window that is dragged snaps to the edges and corners of its allowed targets
// (its dock style) once it comes within the snap distance; after a move it becomes docked to the
// targets it touches; and every window docked to it follows it. Frames are desktop pixels, origin
// bottom-left, y up. A minimized window is neither snapped, nor docked, nor made to move its followers.
//
// The snap zones are built afresh for every call from the dock style: for mode 0 (or 2) a band of
// twice the snap distance across each allowed edge of the target and a square around each allowed
// corner, for mode 1 (or 2) the bands of the top and bottom edges where the window stacks on the
// target. The main window offers, in mode 0 only, its dock area: its frame without its caption and
// frame insets.

#include <cstdint>
#include <vector>

#include "Toolkit/Placement/DockZone.h"
#include "Toolkit/Placement/WindowPosAlg.h"

namespace omUI {

class Rectangle;

class WindowPosDockAlg : public IWindowPosAlg {
public:
    // Offers the window's frame to the zones in order; the first zone that snaps leaves its offsets in
    // dx, dy. True also when nothing snapped; false for a minimized or invisible window.
    bool adjustMove(Window* window, double& dx, double& dy) override;
    // Re-docks the window to the targets it touches (unless another window's after-move is moving
    // it), then moves its followers. False for a minimized window and while already running.
    bool afterMove(Window* window) override;
    // Snaps the window (forced) onto the first zone of the target with an edge in the mask and the
    // mode, and sets its frame there. True when its style has no targets at all.
    virtual bool dockTo(Window* window, Window* target, std::int32_t edgeMask, std::int32_t mode);
    // The rectangle a target offers to an entry of the mode: the main window's dock area for mode 0
    // only, nothing for the second window, any other window's frame.
    virtual bool targetFrame(Window* target, std::int32_t mode, std::int32_t edge, Rectangle& frame);

    // The zones of the window's dock style, with the style's snap distance in the window's pixels.
    void buildZones(Window* window, std::vector<DockZone>& zones);
    // The main window's frame less its insets (each in its pixels): (x + s, y + b, w - 2s,
    // h - t - b + 1); false without a main window or when it is lower than 51 of its units.
    static bool mainWindowDockArea(Rectangle& area);

    bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

}  // namespace omUI
