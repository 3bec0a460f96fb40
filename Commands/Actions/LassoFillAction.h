#pragma once
// The recorded lasso fill, "LassoFill": the five steps of one lasso stroke (begin, press, drags, release,
// end) as simple float events at canvas positions. Each event is performed as it is added, and again at
// its recorded time on playback, by switching the fill-tool group to the lasso mode and calling the lasso
// fill tool's step with the point mapped back into the view; without a lasso tool a step does nothing.
// Begin sets the recorder's operation-in-progress flag and end clears it, so a replay runs the whole
// stroke even after playback is stopped.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/Action.h"

// The lasso fill tool's steps as the action calls them; points are view positions.
class TpLassoFillTarget {
public:
    virtual ~TpLassoFillTarget() = default;
    virtual void beginLasso() = 0;
    virtual void startAt(float x, float y) = 0;
    virtual void extendTo(float x, float y) = 0;
    virtual void finishAt(float x, float y) = 0;
    virtual void endLasso() = 0;
};

class TpLassoFillAction : public omPersistentAction {
public:
    // Event kinds of the simple float events.
    enum : std::int8_t { kPress = 0, kRelease = 1, kDrag = 2, kBegin = 3, kEnd = 4 };

    // Switches the fill-tool group to the lasso mode. The tool makes its stroke's action pending; one
    // read from a recording is not.
    explicit TpLassoFillAction(bool pending = false);

    // Recording, at view positions already scaled by the pen event's pixel scale.
    void recordBegin(float x, float y);
    void recordPress(float x, float y);
    void recordDrag(float x, float y);
    void recordRelease(float x, float y);
    void recordEnd(float x, float y);

    omString::CString typeName() const override { return "LassoFill"; }
    // Events of other classes and unknown kinds are ignored.
    void applyEvent(omActionEvent& event) override;
    omPersistentAction* newEmpty() const override { return new TpLassoFillAction(false); }

private:
    void record(std::int8_t kind, float x, float y);
};
