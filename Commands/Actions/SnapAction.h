#pragma once
// The recorded stroke of a guide: "SnapAction" keeps a pen-down, its stroke points and the pen-up at
// document positions between a begin and an end step, and performs each on the current snap target (the
// guide that is shown), so a played-back stroke reaches whichever guide is current at playback time.
// "SnapSwitch" records a guide's snapping being switched on or off.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/Action.h"
#include "Commands/Actions/GestureActions.h"

// What snap actions drive: the current guide. Samples are view positions, pressures 0 to 1.
class TpSnapActionTarget {
public:
    virtual ~TpSnapActionTarget() = default;
    virtual void beginSnapAction() = 0;
    // modifiers: the pen's modifier bits at the stroke-down, as recorded.
    virtual void snapStrokeDown(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                                std::uint32_t modifiers) = 0;
    virtual void snapStrokeMove(float x, float y, float pressure, float rotation, float altitude, float azimuth) = 0;
    virtual void snapStrokeUp(float x, float y, float pressure, float rotation, float altitude, float azimuth) = 0;
    virtual void endSnapAction() = 0;
    virtual void setSnapEnabled(bool value) = 0;

    // The current target, or null when no guide is shown. Borrowed.
    static TpSnapActionTarget* current() { return s_current; }
    static void setCurrent(TpSnapActionTarget* target) { s_current = target; }

private:
    static inline TpSnapActionTarget* s_current = nullptr;
};

class TpSnapAction : public TpPersistentLayerStackAction {
public:
    // Always pending, also when made by the registry or by newEmpty.
    TpSnapAction() : TpPersistentLayerStackAction(true) {}

    // The stroke's pen samples become stroke events in document coordinates; begin and end stay the
    // base's steps.
    void recordPress(const TpGesturePen& pen) override;
    void recordDrag(const TpGesturePen& pen) override;
    void recordRelease(const TpGesturePen& pen) override;

    // Replays every event at its time, giving each stroke-down its brush and colour first.
    bool perform() override;
    omString::CString typeName() const override { return "SnapAction"; }
    void applyEvent(omActionEvent& event) override;
    omPersistentAction* newEmpty() const override { return new TpSnapAction(); }
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
};

class TpSnapSwitchAction : public omAction {
public:
    TpSnapSwitchAction() = default;
    explicit TpSnapSwitchAction(bool snap) : snap(snap) {}

    // Fails without a current snap target.
    bool perform() override;
    omString::CString typeName() const override { return "SnapSwitch"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;

    bool snap = true;
};
