#pragma once
// Small queries on the splines of a curve that the curve's building and its operations share.
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"

namespace og_curve_parts {

inline bool has_domain(const og_spline* s) {
    return og_spline_has_domain(s) != 0;
}

inline double start_of(const og_spline* s) {
    return *s->node0->t;
}

inline double end_of(const og_spline* s) {
    return *s->noden->t;
}

inline og_spline* last_of(const og_curve* c) {
    return c->bs0 != nullptr ? c->bs0->prev : nullptr;
}

}  // namespace og_curve_parts
