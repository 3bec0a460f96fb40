#pragma once
// The recorded gesture of a gradient fill: one activation of the linear or radial fill mode, from its
// begin through every press, drag and release on the canvas to its end, with the stops, tolerance and
// sample flag it started with. Each event is kept at its canvas position and performed at once through
// the gradient target, so a played-back recording repeats the same edits on the same gradient.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/Action.h"
#include "PaintOps/Fill/GradientFill.h"

class TpGradientFillAction;

// What the gradient actions drive: the fill-tool group's gradient modes. Points are view pixels.
class TpGradientFillActionTarget {
public:
    virtual ~TpGradientFillActionTarget() = default;
    // Makes mode 1 (linear) or 2 (radial) the group's mode; false when no gradient tool answers it.
    virtual bool selectGradientMode(int32_t mode) = 0;
    virtual void gradientBegin(TpGradientFillAction& action) = 0;
    virtual void gradientPress(float x, float y) = 0;
    virtual void gradientDrag(float x, float y) = 0;
    virtual void gradientRelease(float x, float y) = 0;
    virtual void gradientEnd() = 0;

    // Borrowed; null while no fill-tool group exists.
    static TpGradientFillActionTarget* current() { return s_current; }
    static void install(TpGradientFillActionTarget* target) { s_current = target; }

private:
    static inline TpGradientFillActionTarget* s_current = nullptr;
};

class TpGradientFillAction : public omPersistentAction {
public:
    TpGradientFillAction(const GradientStops& stops, bool useAllLayer, int32_t tolerance, bool pending);

    // Recording, at view positions already scaled by the pen event's pixel scale.
    void addBegin();
    void addPress(float x, float y);
    void addDrag(float x, float y);
    void addRelease(float x, float y);
    void addEnd();

    void applyEvent(omActionEvent& event) override;
    omDictionary* writeProperties() const override;
    // "colors" is merged into the stops the action holds (white at 0 and grey at 1 for a new one).
    void readProperties(const omDictionary& properties) override;
    // 1 linear, 2 radial.
    virtual int32_t fillMode() const = 0;

    GradientStops stops;
    bool useAllLayer = false;
    int32_t tolerance = 1;
};

class TpLinearFillAction : public TpGradientFillAction {
public:
    TpLinearFillAction() : TpGradientFillAction(GradientStops(), false, 1, false) {}
    TpLinearFillAction(const GradientStops& stops, bool useAllLayer, int32_t tolerance, bool pending)
        : TpGradientFillAction(stops, useAllLayer, tolerance, pending) {}
    omString::CString typeName() const override { return "LinearFillAction"; }
    int32_t fillMode() const override { return 1; }
    omPersistentAction* newEmpty() const override { return new TpLinearFillAction(stops, useAllLayer, tolerance, false); }
};

class TpRadialFillAction : public TpGradientFillAction {
public:
    TpRadialFillAction() : TpGradientFillAction(GradientStops(), false, 1, false) {}
    TpRadialFillAction(const GradientStops& stops, bool useAllLayer, int32_t tolerance, bool pending)
        : TpGradientFillAction(stops, useAllLayer, tolerance, pending) {}
    omString::CString typeName() const override { return "RadialFillAction"; }
    int32_t fillMode() const override { return 2; }
    omPersistentAction* newEmpty() const override { return new TpRadialFillAction(stops, useAllLayer, tolerance, false); }
};
