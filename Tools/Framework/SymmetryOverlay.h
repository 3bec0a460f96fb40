#pragma once
// The symmetry tool (13) as the tool manager, the commands and the canvas view reach it: its handles
// take pen samples before any tool, it follows view changes and newly attached documents, and the
// commands choose its modes before it starts. The tool lives above this library and implements this
// beside omTool; the manager finds it by id.
//
// Main thread only.

#include <cstdint>
#include <vector>

class TpPenEvent;

class TpSymmetryOverlay {
public:
    virtual ~TpSymmetryOverlay() = default;

    // True when the sample went down on (or moves with) a handle; the sample is then the tool's.
    virtual bool handlePenDown(const TpPenEvent& event) = 0;
    virtual bool handlePenMove(const TpPenEvent& event) = 0;
    // Lines and handles out of the way while the view moves, and back.
    virtual void setOverlayVisible(bool visible) = 0;
    // Handles and lines placed again for the current view.
    virtual void refresh(bool redraw) = 0;
    // A new document: the rotate handle is placed afresh.
    virtual void resetRotateHandle() = 0;

    // The modes the next activation applies.
    virtual void setXFlag(bool on) = 0;
    virtual void setYFlag(bool on) = 0;
    virtual void setFreeFlag(bool on) = 0;
    virtual void setRadialFlag(bool on) = 0;

    // What the canvas view draws: the guide lines in view pixels.
    virtual bool isLinesVisible() const = 0;
    virtual float lineOpacity() const = 0;
    virtual int32_t lineCount() const = 0;
    virtual void linePoints(int32_t index, std::vector<float>& points) const = 0;
};
