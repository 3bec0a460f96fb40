#pragma once
// The two gestures of the recognisers: a two-finger double tap (fits the view) and a two-finger
// free transform (pans, zooms and rotates the view with the fingers). Each gesture instance keeps
// its own states; a recogniser feeds them from its one thread.

#include <memory>
#include <vector>

#include "Canvas/Input/Touch/TouchData.h"

class TpWinGestureNotificationCenter;

class TpGesture {
public:
    virtual ~TpGesture() = default;
    // True when the gesture claims the touch sequence.
    virtual bool feed(const TouchData& sample) = 0;
    // Back to idle; a transform that runs ends at once.
    virtual void reset() = 0;
};

namespace tfdts {

namespace helper {

// Results of the internal states.
inline constexpr int kComplete = 0;
inline constexpr int kWaiting = 1;
inline constexpr int kFailed = 2;

class _InternalState {
public:
    virtual ~_InternalState() = default;
    virtual double timeout() const = 0;
    void clear() {
        fingers.clear();
        startTime = -1.0;
    }
    bool started() const { return startTime >= 0.0; }
    const TouchData* tracked(int contactId) const;

    std::vector<TouchData> fingers;
    double startTime = -1.0;
};

// Two fingers coming down within 0.15 s.
class _WaitForDownState : public _InternalState {
public:
    double timeout() const override { return 0.15; }
    int processSample(const TouchData& sample);
};

// The tracked fingers lifting within 0.12 s, none moving more than half its contact size.
class _WaitForUpState : public _InternalState {
public:
    double timeout() const override { return 0.12; }
    int processSample(const TouchData& sample);
};

}  // namespace helper

class Context;

class State {
public:
    virtual ~State() = default;
    virtual void handle(Context& context, const TouchData& sample) = 0;
    virtual void enter() = 0;
};

class StateIdle : public State {
public:
    void handle(Context& context, const TouchData& sample) override;
    void enter() override { wait.clear(); }
    helper::_WaitForDownState wait;
};

class StateDown1 : public State {
public:
    void handle(Context& context, const TouchData& sample) override;
    void enter() override { wait.clear(); }
    helper::_WaitForUpState wait;
};

class StateUp1 : public State {
public:
    void handle(Context& context, const TouchData& sample) override;
    void enter() override { wait.clear(); }
    helper::_WaitForDownState wait;
};

class StateDown2 : public State {
public:
    void handle(Context& context, const TouchData& sample) override;
    void enter() override { wait.clear(); }
    helper::_WaitForUpState wait;
};

class Context {
public:
    Context();
    // Fetching a state enters it (clears its wait data) and makes it current.
    template <class S>
    S& go(S& state) {
        state.enter();
        current = &state;
        return state;
    }
    void handle(const TouchData& sample) { current->handle(*this, sample); }

    StateIdle idle;
    StateDown1 down1;
    StateUp1 up1;
    StateDown2 down2;
    State* current = nullptr;
};

}  // namespace tfdts

class TpTwoFingerDblTapGes : public TpGesture {
public:
    // Never claims: other gestures see the same samples.
    bool feed(const TouchData& sample) override;
    void reset() override;
    tfdts::Context& context() { return m_context; }

private:
    tfdts::Context m_context;
};

namespace tffxs {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// Follows two fingers from the last transform sent; a step counts only when it moves the view by
// more than 2 pixels, 1 % of scale or 1 degree, so small movements add up.
class TransformTracker {
public:
    // start: the view's transform; a and b: the fingers.
    void begin(const GestureTransform& start, Point a, Point b, bool rotationAllowed);
    // True when the fingers at a and b make a new transform (then lastSent()).
    bool step(Point a, Point b);
    const GestureTransform& lastSent() const { return m_lastSent; }

    GestureTransform m_start;
    GestureTransform m_proposed;
    GestureTransform m_lastSent;
    Point m_a0;
    Point m_b0;
    float m_distance = 0.0f;
    bool m_rotationAllowed = false;
};

class Context;

class State {
public:
    virtual ~State() = default;
    // The claim.
    virtual bool handle(Context& context, const TouchData& sample) = 0;
    virtual void enter() {}
    virtual void reset(Context& context);
};

class IdleState : public State {
public:
    bool handle(Context& context, const TouchData& sample) override;
};

class OneFingerHoldState : public State {
public:
    bool handle(Context& context, const TouchData& sample) override;
    TouchData held;
};

class TwoFingersHoldState : public State {
public:
    bool handle(Context& context, const TouchData& sample) override;
    void reset(Context& context) override;
    TouchData firstA;
    TouchData firstB;
    TouchData latestA;
    TouchData latestB;
    TransformTracker tracker;
    bool transforming = false;
    bool fingersApart = false;
};

class Context {
public:
    Context() : current(&idle) {}
    State& go(State& state) {
        state.enter();
        current = &state;
        return state;
    }
    IdleState idle;
    OneFingerHoldState oneFinger;
    TwoFingersHoldState twoFingers;
    State* current;
};

}  // namespace tffxs

class TpTwoFingerFreeXformGes : public TpGesture {
public:
    bool feed(const TouchData& sample) override;
    void reset() override;
    tffxs::Context& context() { return m_context; }

private:
    tffxs::Context m_context;
};
