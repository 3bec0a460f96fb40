/*
 * Builds straight pieces as degree-1 splines and wraps them as curves. The segment over its own
 * length measures the points and hands on to the version with a given domain; the polyline fills
 * its nodes from a point list and takes its knots afterwards. The curve forms pass the spline
 * straight to og_curve_from_spline, which turns a null spline into a null curve.
 */
#include "CurveKernel/Conics/OgLineSegment.h"

#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Knots/OgKnotVector.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgVectorList.h"

namespace {

// Points closer than this are one point.
constexpr double kCoincident = 1e-6;

}  // namespace

og_spline* og_line_segment(const double* P0, const double* P1, int dim) {
    if (P0 == nullptr || P1 == nullptr || dim < 1) {
        return nullptr;
    }
    double length = og_vec_dist(P0, P1, dim);
    if (length < kCoincident) {
        return nullptr;
    }
    return og_line_segment_param(0.0, length, P0, P1, dim);
}

og_spline* og_line_segment_param(double t0, double t1, const double* P0, const double* P1, int dim) {
    // Written as !(t1 > t0) so that a NaN bound is refused along with an empty or reversed domain.
    if (P0 == nullptr || P1 == nullptr || dim < 1 || !(t1 > t0)) {
        return nullptr;
    }
    og_spline* s = og_spline_new(dim, nullptr, nullptr, OG_LINE, 1, 1, 0, 0);
    og_spline_start_nodes(s, t0, P0, 1.0);
    og_spline_next_node(s, &t1, P1, 1.0);
    s->node = s->node0;
    return s;
}

og_spline* og_polyline(const og_vec_list* points) {
    if (points == nullptr || points->count <= 1 || points->len < 1 || points->first == nullptr) {
        return nullptr;
    }
    const int dim = points->len;
    // Stops at a null link or back at the first point, so open and circular lists both work; the
    // gap from last to first is not tested.
    for (const og_vec_node* p = points->first; p->next != nullptr && p->next != points->first; p = p->next) {
        if (og_vec_dist(p->v, p->next->v, dim) < kCoincident) {
            return nullptr;
        }
    }
    const int spans = points->count - 1;
    og_spline* s = og_spline_new(dim, nullptr, nullptr, spans == 1 ? OG_LINE : 0, 1, spans, 0, 0);
    const og_vec_node* p = points->first;
    for (og_snode* node = s->node0; node != nullptr && p != nullptr; node = node->next, p = p->next) {
        og_vec_copy(p->v, node->Pw, dim);
    }
    // The knots come from the distances between control points, so these must be in place first.
    og_spline_parametrise(s, s->node0, 0);
    return s;
}

og_curve* og_line_curve(const double* P0, const double* P1, int dim) {
    return og_curve_from_spline(og_line_segment(P0, P1, dim));
}

og_curve* og_line_curve_param(double t0, double t1, const double* P0, const double* P1, int dim) {
    // og_line_segment_param does not compare the points, so coincident ones are refused here.
    if (P0 == nullptr || P1 == nullptr || dim < 1 || og_vec_dist(P0, P1, dim) <= 1e-6) {
        return nullptr;
    }
    return og_curve_from_spline(og_line_segment_param(t0, t1, P0, P1, dim));
}

og_curve* og_polyline_curve(const og_vec_list* points) {
    return og_curve_from_spline(og_polyline(points));
}
