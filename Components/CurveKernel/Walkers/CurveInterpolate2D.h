#pragma once
// The path walker along a guide curve: every pen sample is projected onto a curve of the kernel, and
// points are walked along that curve by arc length, so that stamps lie at a fixed spacing on the guide
// whatever the pen's path. On a closed curve a segment takes the shorter way round, across the seam
// when that is shorter. The kernel is reached through the entries of the paint core's platform hooks
// (the kernel's own when the shell installed none). Planar curves only (2 or 3 coordinates); a walker
// without such a curve emits nothing.
#include <cstdint>

#include "Base/ReferenceCount.h"
#include "CurveKernel/Walkers/Interpolate2D.h"
#include "CurveKernel/Objects/OgObjectRef.h"

struct og_program_calls;

class CurveInterpolate2D : public Interpolate2D {
public:
    // Takes over the caller's reference (pass it with std::move to leave the caller's empty).
    explicit CurveInterpolate2D(om::RefPtr<OgCurveRef> curve);
    // Walks a curve made from a lone copy of the spline; the spline reference is released.
    explicit CurveInterpolate2D(om::RefPtr<OgSplineRef> spline);

    void addPoint(const float point[2]) override;
    bool endPoint(float point[2], float* fraction) override;
    bool nextPoint(float step, float point[2], float* fraction) override;
    bool direction(float* dx, float* dy) override;
    int32_t kind() const override { return 2; }

    og_curve* curve() const { return curve_ ? curve_->get() : nullptr; }
    bool closed() const { return closed_; }
    double length() const { return length_; }
    // The arc length of the last emitted point's position, as walked (not yet wrapped onto the curve).
    double arcLength() const { return s_; }

    // The kernel entries the walkers call: the platform hooks' table, or the kernel's own.
    static const og_program_calls& kernel();

private:
    void reset();
    // The point at the current arc length, wrapped onto a closed curve or clamped to an open one.
    void emit(float point[2]);

    int32_t count_ = 0;
    double a_ = 0.0;       // segment start
    double b_ = 0.0;       // target
    double s_ = 0.0;       // current arc length
    double t_ = 0.0;       // curve parameter of the current position
    double at_ = 0.0;      // its arc length on the curve
    int32_t carried_ = -1;  // points carried on from the last lookup; -1 when t_ cannot be carried on
    double tangent_[3] = {0.0, 0.0, 0.0};  // the derivative at t_, from the carried step
    bool tangentKnown_ = false;
    double length_ = 0.0;  // L
    om::RefPtr<OgCurveRef> curve_;
    bool started_ = false;
    bool closed_ = false;
};
