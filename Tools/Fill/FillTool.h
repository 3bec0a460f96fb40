#pragma once
// The fill tools: TpFillTool is the common base of the four fill modes of the fill-tool group (solid,
// linear, radial, lasso). It connects a mode tool to the tool manager's pen lists and the view's
// notifications while the mode is active, chooses the cursor, keeps the tolerance and the sample flag of
// the next fill and carries the fill description the paint manager fills through. The group owns the
// mode tools; they are not registered with the tool manager (id -1).
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "PaintManager/Edits/FillOperation.h"
#include "Tools/Framework/CanvasTool.h"

class CallbackConnection;
class TpPenEvent;

// The fill colour as the fills take it: premultiplied, each component rounded from x * 255, red in the low
// byte; 0 is the transparent colour.
uint32_t packFillColor(const PaintColor& c);

class TpFillTool : public TpTool {
public:
    // 0 solid, 1 linear, 2 radial, 3 lasso.
    TpFillTool(omToolManager* manager, int32_t fillType);
    ~TpFillTool() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override { updateCursor(m_hover[0], m_hover[1]); }
    // At a view point: cursor 33 when the current layer cannot be painted, else the mode's.
    virtual void updateCursor(float x, float y);
    int32_t id() const override { return -1; }
    const char* name() const override { return ""; }
    omString::IString modeIndicatorImage() const override;
    void finishOperation(bool commit) override { (void)commit; }
    void commitPending() override {}
    // The base only offers the samples to the colour puck.
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;

    virtual void onActivated() {}
    virtual void onDeactivated() {}
    virtual void penHover(const TpPenEvent& event);
    virtual void penDownRaw(const TpPenEvent& event) { feedPenDown(event); }
    virtual void penUpRaw(const TpPenEvent& event) { feedPenUp(event); }
    virtual void penMoveRaw(const TpPenEvent& event) { feedPenMove(event); }
    virtual void viewTransformChanged() {}
    virtual void toolManagerNotified() {}
    virtual void viewRefreshed() {}
    virtual void viewGestureBegan() {}
    virtual void viewGestureEnded() {}
    virtual void colorChanged(const PaintColor& color, const void* source) { (void)color, (void)source; }
    virtual void cancelPending(bool deferred) { (void)deferred; }
    virtual void refreshStopColor() {}
    // 35 solid, 36 linear, 37 radial, 38 lasso.
    virtual int32_t cursorId() const { return 35 + m_fillType; }
    virtual bool hasPendingFill() const { return false; }
    virtual void setTolerance(int32_t tolerance) { m_tolerance = tolerance; }
    virtual void setSampleAllLayers(bool on) { m_sampleAllLayers = on; }

    int32_t tolerance() const { return m_tolerance; }
    bool sampleAllLayers() const { return m_sampleAllLayers; }
    int32_t fillType() const { return m_fillType; }
    // The fill description: the region record of the last flood region computed.
    FillRegionRecord& fillDescription() { return *m_description; }

    // Callbacks taking bool: an editable fill became pending (true) or ended (false).
    CallbackList pendingChanged;

protected:
    // The colour puck took the sample.
    // phase 0 press, 1 move, 2 release.
    bool colorPuckTakes(const TpPenEvent& event, int32_t phase) const;
    // The puck took the hover (its look follows the pen).
    bool colorPuckHovered(const TpPenEvent& event) const;
    // A fresh region record for the next fill, with the fill type set.
    FillRegionRecord& newDescription();
    // The description handed to the paint manager as a fill to commit, which the commit releases.
    FillOperation takeFillOperation();

private:
    void connectPen();
    void disconnectPen();
    void connectView();
    void disconnectView();

    int32_t m_fillType;
    bool m_sampleAllLayers = false;
    int32_t m_tolerance = 1;
    float m_hover[2] = {0.0f, 0.0f};
    std::unique_ptr<FillRegionRecord> m_description;
    bool m_penConnected = false;
    bool m_viewConnected = false;
    // The last press landed on the colour puck.
    mutable bool m_puckGesture = false;
    CallbackConnection* m_down = nullptr;
    CallbackConnection* m_up = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_move = nullptr;
    CallbackConnection* m_notified = nullptr;
    CallbackConnection* m_transform = nullptr;
    CallbackConnection* m_refreshed = nullptr;
    CallbackConnection* m_gestureBegan = nullptr;
    CallbackConnection* m_gestureEnded = nullptr;
};

// A tap fills the flood region under it with the brush colour, as one recorded, undoable fill.
class TpSolidFillTool : public TpFillTool {
public:
    explicit TpSolidFillTool(omToolManager* manager) : TpFillTool(manager, 0) {}

    void penDown(const TpPenEvent& event) override;
    // Back to the previous tool.
    void cancelPending(bool deferred) override;
    // The recorded fill's perform step: the region around the seed (current layer pixels), sampled from
    // all layers or the current one, filled with the colour. True when a fill was committed.
    bool fillAt(int32_t x, int32_t y, int32_t tolerance, const PaintColor& color, bool sampleAllLayers);
};

