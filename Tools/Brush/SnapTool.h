#pragma once
// TpSnapTool: the contract between a guide, the brush tool and the paint core. A shown guide registers as
// the process-wide current snap tool; the brush tool then hands it its pen-downs and pen-moves and passes
// every stroke point through snapPoint. The guide's own pen handling runs a snapped stroke through a
// recorded "SnapAction", whose performed events come back here and either drive a brush stroke (state 1)
// or one of the guide's handles (state 2).
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/SnapAction.h"

class TpPenEvent;
struct og_spline;

class TpSnapTool : public TpSnapActionTarget {
public:
    enum State : int32_t { kIdle = 0, kPainting = 1, kDraggingHandle = 2 };
    enum Kind : int32_t { kStraight = 0, kFree = 1, kAlongCurve = 2 };

    TpSnapTool() = default;
    // Withdraws and deletes a snap action still in progress, and leaves the registration.
    ~TpSnapTool() override;

    virtual int32_t snapKind() const = 0;
    // The curve strokes follow while this guide is current; not owned by the caller.
    virtual og_spline* guideCurve() { return nullptr; }
    // Moves the view point onto the guide; curve is the brush's copy of guideCurve, or null.
    virtual void snapPoint(float& x, float& y, og_spline* curve) = 0;
    virtual void dismiss() = 0;
    virtual bool cursorAt(float x, float y, int32_t& cursorId) { return (void)x, (void)y, (void)cursorId, false; }
    virtual void brushSuspended() {}
    virtual void brushResumed() {}
    virtual void brushPenDown(const TpPenEvent& pen) = 0;
    virtual void brushPenMove(const TpPenEvent& pen) = 0;
    void beginSnapAction() override { m_state = kIdle; }
    virtual void snapStrokeDown(const TpPenEvent& pen) { (void)pen; }
    virtual void snapStrokeMove(const TpPenEvent& pen) { (void)pen; }
    virtual void snapStrokeUp(const TpPenEvent& pen) { (void)pen; }
    void endSnapAction() override {}
    void setSnapEnabled(bool value) override { (void)value; }
    virtual bool isOnHandle(const TpPenEvent& pen) = 0;

    // ---- registration ----------------------------------------------------------------------------
    static void setCurrent(TpSnapTool* tool);
    static TpSnapTool* current();
    static void clearCurrent();
    // The pan/zoom tool holds the pen.
    static bool isPanZoomActive();

    // ---- the snapped stroke ----------------------------------------------------------------------
    void beginSnapStroke(const TpPenEvent& pen);
    bool continueSnapStroke(const TpPenEvent& pen);
    void endSnapStroke(const TpPenEvent& pen);
    void startBrushStroke(const TpPenEvent& pen);
    void continueBrushStroke(const TpPenEvent& pen);
    void endBrushStroke();
    void setDraggingHandle() { m_state = kDraggingHandle; }
    bool isPaintingStroke() const { return m_state == kPainting; }
    bool isDraggingHandle() const { return m_state == kDraggingHandle; }
    int32_t snapState() const { return m_state; }
    void resetState() { m_state = kIdle; }
    TpSnapAction* snapAction() const { return m_action; }
    // The modifier bits recorded with the current stroke's pen-down; the samples themselves carry none.
    uint32_t strokeDownModifiers() const { return m_downModifiers; }

private:
    // The recorded events come back as samples of modifier bits 0 and pixel scale 1.
    void snapStrokeDown(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                        uint32_t modifiers) override;
    void snapStrokeMove(float x, float y, float pressure, float rotation, float altitude, float azimuth) override;
    void snapStrokeUp(float x, float y, float pressure, float rotation, float altitude, float azimuth) override;
    void dropAction();

    TpSnapAction* m_action = nullptr;
    int32_t m_state = kIdle;
    uint32_t m_downModifiers = 0;
};
