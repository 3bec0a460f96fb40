#pragma once
// A guide curve as the stroke settings carry it to the brush engine: a shared spline or curve of the
// kernel, which the guide tools and the curve ruler keep drawing from while strokes walk copies of it.
#include <utility>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "CurveKernel/Objects/OgObjectRef.h"

class GuideCurve : public Resource {
public:
    explicit GuideCurve(om::RefPtr<OgSplineRef> spline) : spline_(std::move(spline)) {}
    explicit GuideCurve(om::RefPtr<OgCurveRef> curve) : curve_(std::move(curve)) {}

    og_spline* spline() const { return spline_ ? spline_->get() : nullptr; }
    og_curve* curve() const { return curve_ ? curve_->get() : nullptr; }

private:
    om::RefPtr<OgSplineRef> spline_;
    om::RefPtr<OgCurveRef> curve_;
};
