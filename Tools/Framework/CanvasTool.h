#pragma once
// TpTool: the base of every tool that works on the canvas. It adds to omTool the pen pipeline most tools
// share (samples from the tool manager's lists are fed to the tool's own coalescer, which calls penDown,
// penMove and penUp with moves thinned to one per 10 ms), the questions the program asks of every tool,
// double-tap timing, the straight-line constraints and the invalidation of a moving on-canvas item.
//
// How a tool connects to pen input: in activate (and resume where overridden), when listenersConnected
// is false, connect the handlers to the manager's lists with the tool's trackingCallbacks and keep the
// connections, then setListenersConnected(true); setActive(true), setModeIndicator, setToolPaneState(true)
// and show the options. The handlers pass down, move and up on to feedPenDown/Move/Up. In deactivate
// (and suspend) disconnect each kept connection, clear listenersConnected and isActive,
// setToolPaneState(false) and clear the options.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Base/Tile.h"
#include "Tools/Framework/EventCompressHelper.h"
#include "Tools/Framework/Tool.h"

class TpPindleToolManager;

class TpTool : public omTool {
public:
    // withCoalescer: a coalescer of 0.01 s whose lists call penDown, penMove and penUp.
    TpTool(omToolManager* manager, bool withCoalescer);
    ~TpTool() override;

    // isActive and busy.
    virtual bool isInUse() const { return isActive() && m_busy; }
    // Tools that change how strokes are drawn and stay active beside the brush.
    virtual bool isStrokeModifier() const { return false; }
    // Finishes the pending on-canvas operation, committing it or discarding it (see commitOnFinish).
    virtual void finishOperation(bool commit) { (void)commit; }
    // Exactly one layer selected, and the current layer unlocked, visible, not text and not a group.
    virtual bool canPaintOnCurrentLayer() const;
    // Selected layers exist and none is locked (nor a group holding a locked layer), and the current
    // layer is unlocked and visible.
    virtual bool canEditSelectedLayers() const;
    virtual void penDown(const TpPenEvent& event) { (void)event; }
    virtual void penMove(const TpPenEvent& event) { (void)event; }
    virtual void penUp(const TpPenEvent& event) { (void)event; }
    // The view controller does not restart its settle timer while the current tool answers true.
    virtual bool isInteractiveTransform() const { return false; }
    // An unfinished on-canvas operation that the commit key can finish.
    virtual bool hasPendingOperation() const { return false; }
    virtual void commitPending() {}
    // Tool groups: their current member.
    virtual int32_t currentSubToolId() const { return -1; }
    virtual void setCurrentSubTool(int32_t id) { (void)id; }
    // Moves the view point onto the nearest 45-degree diagonal through diagonalAnchor, keeping its quadrant.
    virtual void constrainToDiagonal(float point[2]) const;
    // Redraws the rectangle (view pixels) together with the previous one of any tool, so a moving item
    // leaves no trail. The first call of the process redraws the whole canvas.
    virtual void invalidate(const ilTile& rect);

    void feedPenDown(const TpPenEvent& event);
    void feedPenMove(const TpPenEvent& event);
    void feedPenUp(const TpPenEvent& event);
    // Two presses (or two releases) less than 0.4 s apart make doubleTap true.
    void updateDoubleTap(bool isPress);
    bool isDoubleTap() const { return m_doubleTap; }
    void clearDoubleTap() { m_doubleTap = false; }
    // With Shift the sample's view position is put on the horizontal or vertical line through the anchor
    // (vertical when the distances are equal); without, it is the view position.
    static void constrainToAxis(const TpPenEvent& event, const float anchor[2], float out[2]);
    // The tool pane shows this tool's button on or off.
    void setToolPaneState(bool active) const;
    // The lagoon shows the image as the current-tool indicator.
    static void setModeIndicator(const omString::IString& image);
    TpPindleToolManager* pindleToolManager() const;

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    void setDiagonalAnchor(float x, float y) { m_diagonalAnchor[0] = x, m_diagonalAnchor[1] = y; }
    bool commitOnFinish() const { return m_commitOnFinish; }
    void setCommitOnFinish(bool commit) { m_commitOnFinish = commit; }
    EventCompressHelper* coalescer() const { return m_coalescer.get(); }

    // The clock of double taps, in seconds; tests install their own (null returns to the system's).
    using Clock = double (*)();
    static void setClock(Clock clock);
    // Forgets the shared previous rectangle of invalidate, as at start.
    static void resetInvalidateState();

private:
    bool m_busy = false;
    float m_diagonalAnchor[2] = {0.0f, 0.0f};
    double m_lastPressTime = 0.0;
    double m_lastReleaseTime = 0.0;
    bool m_doubleTap = false;
    bool m_commitOnFinish = true;
    std::unique_ptr<EventCompressHelper> m_coalescer;
};
