/*
 * Answers geometric questions about splines and curves with small integer codes: whether ends
 * meet, knots or control points agree, tangents join, points lie in a plane, or a point projects
 * onto a curve. The planarity queries gather Cartesian control points into a PointSet, let
 * points_plane pick three spanning points and test the rest, then may turn the normal by the
 * orientation of a closed shape. og_splines_plane builds on those results and on the point, line
 * and plane tests further down. Lengths and parameters are compared with the two fixed tolerances
 * below unless the caller passes one. Control points are read along the node list from node0, and
 * the code distinguishes stored weighted coordinates (rat of -1) from plain ones.
 */
#include "CurveKernel/Spline/OgSplinePredicates.h"

#include <cmath>
#include <vector>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// An absolute length. Where squared distances are compared, it has to be squared too.
constexpr double kSplinePredicatesPointTol = 1e-6;
// Absolute in parameter units and not scaled by the length of the domain.
constexpr double kKnotTol = 1e-10;

double dist_l1(const double* a, const double* b, int n) {
    return og_vec_dist_l1(a, b, n);
}

// Cartesian coordinates of a control point (homogeneous ones divided by the weight), three of them
// at most and zero-padded to three.
void cartesian3(const og_spline* s, const double* Pw, double* out) {
    // The weight sits right after the coordinates, at index dim, and divides them only when rat is
    // -1. With dim 2, (2, 4, 2) becomes (1, 2, 0). A zero weight leaves the coordinates undivided
    // instead of producing infinities.
    int n = s->dim < 3 ? s->dim : 3;
    double w = s->rat == -1 && Pw[s->dim] != 0.0 ? Pw[s->dim] : 1.0;
    for (int i = 0; i < 3; ++i) {
        out[i] = i < n ? Pw[i] / w : 0.0;
    }
}

// Distance of x from the line through p with unit direction d (three coordinates).
double line_distance(const double* x, const double* p, const double* d, int n) {
    // The buffer holds three doubles, so n must not exceed 3.
    double v[3] = {0, 0, 0};
    og_vec_sub(x, p, v, n);
    // Subtracting the part along d leaves the perpendicular offset. This is right only while d has
    // unit length, so callers normalise first.
    double along = og_vec_dot(v, d, n);
    og_vec_sub_scaled(v, along, d, v, n);
    return og_vec_length(v, n);
}

// The control points of a spline from node0.
template <class Fn>
void for_points(const og_spline* s, Fn fn) {
    for (const og_snode* p = s->node0; p != nullptr; p = p->next) {
        if (p->Pw != nullptr) {
            fn(p->Pw);
        }
    }
}

// The plane search over a run of points (Cartesian, three coordinates): -2 degenerate, -1 collinear,
// 0 not planar, 1 planar with the normal written.
template <class Points>
int points_plane(Points points, int count, double* normal) {
    // Picks the first point, the first one apart from it and the first one off their line, then
    // checks all points against the plane of these three. The normal is written before that check,
    // so a result of 0 leaves a normal behind, while -1 and -2 leave the caller's array untouched.
    if (count < 1) {
        return -2;
    }
    const double* p0 = points(0);
    int second = -1;
    for (int i = 1; i < count; ++i) {
        if (og_vec_dist(points(i), p0, 3) > kSplinePredicatesPointTol) {
            second = i;
            break;
        }
    }
    if (second < 0) {
        return -2;
    }
    const double* p1 = points(second);
    int third = -1;
    // Points before the second anchor lie within tolerance of p0 and cannot span a plane, so the
    // search starts after it.
    for (int i = second + 1; i < count; ++i) {
        int degenerate = 0;
        // The middle argument is the point under test; the line runs through p0 and p1.
        if (og_points_near_line(p0, points(i), p1, 3, &degenerate) == 0) {
            third = i;
            break;
        }
    }
    if (third < 0) {
        return -1;
    }
    og_plane_normal(p0, p1, points(third), 3, normal);
    for (int i = 0; i < count; ++i) {
        if (og_point_in_plane(points(i), p0, normal) == 0) {
            return 0;
        }
    }
    return 1;
}

// The Cartesian control points of the splines, as a flat array of three coordinates each.
struct PointSet {
    // The array never grows and add does not check for room, so the capacity must cover all points
    // that will be added. At least one point is reserved, even for a capacity of zero or less.
    explicit PointSet(int capacity) : data(3 * (capacity > 0 ? capacity : 1)) {}
    void add(const og_spline* s, const double* Pw, bool skip_repeats) {
        double c[3];
        cartesian3(s, Pw, c);
        // Compares with the last kept point, not with all earlier ones. This drops the doubled
        // point where one spline of a curve ends and the next begins.
        if (skip_repeats && count > 0 && og_vec_dist(c, &data[3 * (count - 1)], 3) <= kSplinePredicatesPointTol) {
            return;
        }
        og_vec_copy(c, &data[3 * count], 3);
        ++count;
    }
    const double* at(int i) { return &data[3 * i]; }
    og_work_array data;
    int count = 0;
};

}  // namespace

int og_spline_is_closed(og_spline* spline) {
    if (spline == nullptr || spline->dim < 1) {
        return 0;
    }
    og_work_array a(spline->dim), b(spline->dim);
    og_vec_zero(a.get(), spline->dim);
    og_vec_zero(b.get(), spline->dim);
    og_spline_end_point(spline, 0, a.get());
    og_spline_end_point(spline, 1, b.get());
    // Both sides are squared, which saves a root: a gap of 5e-7 gives 2.5e-13, below 1e-12, and
    // counts as closed.
    return og_vec_dist2(a.get(), b.get(), spline->dim) <= kSplinePredicatesPointTol * kSplinePredicatesPointTol ? 1 : 0;
}

// Gives -1 at the start, 1 at the end, 0 elsewhere and -2 without a domain. The 0 also covers
// parameters outside the domain: on [0, 1] a t of 2 yields 0. The start is tested first and wins
// when the domain is shorter than the tolerance.
int og_spline_param_end(const og_spline* spline, double t) {
    double interval[2];
    if (spline == nullptr || og_spline_domain(spline, interval) != 0) {
        return -2;
    }
    if (std::fabs(t - interval[0]) <= kKnotTol) {
        return -1;
    }
    return std::fabs(t - interval[1]) <= kKnotTol ? 1 : 0;
}

int og_spline_has_knot(double t, const og_spline* spline) {
    if (spline == nullptr) {
        return 0;
    }
    for (const og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->t != nullptr && std::fabs(*p->t - t) <= kKnotTol) {
            return 1;
        }
        // The break follows the test, so the knot at noden still counts while later ones, past the
        // end of the domain, do not.
        if (p == spline->noden) {
            break;
        }
    }
    return 0;
}

// Compares knot values themselves, so a shifted parametrisation differs here, while
// og_spline_same_control compares spacings and accepts it.
int og_spline_same_knots(const og_spline* a, const og_spline* b) {
    if (a == nullptr || b == nullptr || a->m != b->m || a->n != b->n || a->rat != b->rat) {
        return 0;
    }
    const og_snode *p = a->node0, *q = b->node0;
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
        if (p->t == nullptr || q->t == nullptr || std::fabs(*p->t - *q->t) > kKnotTol) {
            return 0;
        }
    }
    // Both walks must run out together; otherwise one list is longer than the other.
    return p == nullptr && q == nullptr ? 1 : 0;
}

// Returns 1 for the same order, -1 for the reversed order and 0 for no match, with the same value
// in dir. The forward order is tried first, so a spline that matches both ways reports 1.
int og_spline_same_control(const og_spline* a, const og_spline* b, double tol, int* dir) {
    if (dir != nullptr) {
        *dir = 0;
    }
    if (a == nullptr || b == nullptr || a->dim != b->dim || a->n != b->n || a->m != b->m || a->rat != b->rat ||
        a->node0 == nullptr || b->node0 == nullptr) {
        return 0;
    }
    const int w = og_spline_width(a);
    const int count = a->n + a->m;
    // With n spans of degree m there are n + m points and n + 2m - 1 knots: two cubic spans have 5
    // points and 7 knots.
    const int knots = a->n + 2 * a->m - 1;
    og_work_array ka(knots), kb(knots);
    std::vector<const double*> pa, pb;
    for (const og_snode* p = a->node0; p != nullptr; p = p->next) {
        pa.push_back(p->Pw);
    }
    for (const og_snode* p = b->node0; p != nullptr; p = p->next) {
        pb.push_back(p->Pw);
    }
    int i = 0;
    // Knots are collected from og_spline_first_node and points from node0, because the knot
    // sequence has m - 1 more entries than there are points.
    for (const og_snode* p = og_spline_first_node(a); p != nullptr && i < knots; p = p->next) {
        ka[i++] = *p->t;
    }
    i = 0;
    for (const og_snode* p = og_spline_first_node(b); p != nullptr && i < knots; p = p->next) {
        kb[i++] = *p->t;
    }
    if (static_cast<int>(pa.size()) != count || static_cast<int>(pb.size()) != count) {
        return 0;
    }
    for (int direction : {1, -1}) {
        bool same = true;
        for (int k = 0; k < count && same; ++k) {
            const double* q = direction == 1 ? pb[k] : pb[count - 1 - k];
            // The tolerance bounds the sum of the coordinate differences, not the largest one.
            same = pa[k] != nullptr && q != nullptr && dist_l1(pa[k], q, w) <= tol;
        }
        for (int k = 0; k + 1 < knots && same; ++k) {
            double da = ka[k + 1] - ka[k];
            // Reversal reads the spacings of b from the back. Knots 0, 1, 3 against 0, 2, 3 give
            // spacings 1, 2 on both sides and match as reversed. A scaled parametrisation does not
            // match.
            double db = direction == 1 ? kb[k + 1] - kb[k] : kb[knots - 1 - k] - kb[knots - 2 - k];
            same = std::fabs(da - db) <= kKnotTol;
        }
        if (same) {
            if (dir != nullptr) {
                *dir = direction;
            }
            return direction;
        }
    }
    return 0;
}

// Handles clamped one-span splines of equal degree. A direction of 1 compares in order, and any
// other value compares against b reversed.
int og_bezier_same(const og_spline* a, const og_spline* b, double tol, int direction) {
    if (a == nullptr || b == nullptr || a->n != 1 || b->n != 1 || a->dim != b->dim || a->m != b->m ||
        a->rat != b->rat || og_spline_is_clamped(a) == 0 || og_spline_is_clamped(b) == 0) {
        return 0;
    }
    const int m = a->m, d = a->dim;
    std::vector<const double*> pa, pb;
    for (const og_snode* p = a->node0; p != nullptr; p = p->next) {
        pa.push_back(p->Pw);
    }
    for (const og_snode* p = b->node0; p != nullptr; p = p->next) {
        pb.push_back(p->Pw);
    }
    if (static_cast<int>(pa.size()) != m + 1 || static_cast<int>(pb.size()) != m + 1) {
        return 0;
    }
    auto other = [&](int i) { return direction == 1 ? pb[i] : pb[m - i]; };
    for (int i = 0; i <= m; ++i) {
        // The first d values are compared here; weights are judged separately below, since
        // different weights can still give the same curve.
        if (og_vec_dist(pa[i], other(i), d) > tol) {
            return 0;
        }
    }
    if (a->rat == 0) {
        return 1;
    }
    // Neighbouring weights are checked in threes around each interior one. For degree 1 there is
    // none, so matching end points suffice.
    for (int i = 1; i < m; ++i) {
        double wa0 = pa[i - 1][d], wa1 = pa[i][d], wa2 = pa[i + 1][d];
        double wb0 = other(i - 1)[d], wb1 = other(i)[d], wb2 = other(i + 1)[d];
        bool equal = std::fabs(wa0 - wb0) <= OG_ROOT_EPS && std::fabs(wa1 - wb1) <= OG_ROOT_EPS &&
                     std::fabs(wa2 - wb2) <= OG_ROOT_EPS;
        // The value w0 * w2 / (w1 * w1) does not change when the weights are multiplied by a
        // geometric sequence. Cross-multiplying compares it without division: weights 1, 1, 1 and
        // 1, 2, 4 both give 4 here.
        double first = wa2 * wa0 * wb1 * wb1, second = wb2 * wb0 * wa1 * wa1;
        // Weights that differ by a rational reparametrisation describe the same curve.
        bool reparametrised = std::fabs(first - second) < 100 * OG_ROOT_EPS * (std::fabs(first) + std::fabs(second));
        if (!equal && !reparametrised) {
            return 0;
        }
    }
    return 1;
}

// A nonzero end flag selects the last control point, zero the first. These stand for the curve's
// ends when the spline is clamped there, and they are compared as stored.
int og_spline_ends_meet(const og_spline* a, const og_spline* b, double tol, int a_end, int b_end) {
    if (a == nullptr || b == nullptr || a->dim != b->dim || a->node0 == nullptr || b->node0 == nullptr) {
        return 0;
    }
    const double* pa = a_end != 0 ? og_spline_last_point(a) : a->node0->Pw;
    const double* pb = b_end != 0 ? og_spline_last_point(b) : b->node0->Pw;
    return pa != nullptr && pb != nullptr && og_vec_dist(pa, pb, a->dim) <= tol ? 1 : 0;
}

// Wants the end of a to meet the start of b and both unit tangents to point the same way. Opposite
// tangents have a cosine near -1 and give 0.
int og_spline_tangent_join(og_spline* a, og_spline* b) {
    if (a == nullptr || b == nullptr || a->dim != b->dim || a->dim < 1 || a->node0 == nullptr ||
        b->node0 == nullptr) {
        return 0;
    }
    const int n = a->dim;
    og_work_array work(4 * n);
    double* end_a = work.get();
    double* start_b = end_a + n;
    double* ta = start_b + n;
    double* tb = ta + n;
    og_vec_zero(work.get(), 4 * n);
    og_spline_end_point(a, 1, end_a);
    og_spline_end_point(b, 0, start_b);
    if (og_vec_dist(end_a, start_b, n) > kSplinePredicatesPointTol) {
        return 0;
    }
    // At a clamped end the tangent follows the outermost leg of the control polygon, so no
    // evaluation is needed. If either end is not clamped, both tangents are evaluated at the
    // domain ends instead.
    if (og_spline_end_clamped(a, 1) != 0 && og_spline_end_clamped(b, 0) != 0) {
        const og_snode* last = a->noden;
        // noden closes the domain and m - 1 further nodes follow it, so a cubic takes two steps to
        // reach the last control point.
        for (int i = 1; i < a->m && last != nullptr; ++i) {
            last = last->next;
        }
        if (last == nullptr || last->prev == nullptr || b->node0->next == nullptr) {
            return 0;
        }
        auto point = [](const og_spline* s, const double* Pw, double* out) {
            for (int i = 0; i < s->dim; ++i) {
                out[i] = s->rat == -1 && Pw[s->dim] != 0.0 ? Pw[i] / Pw[s->dim] : Pw[i];
            }
        };
        point(a, last->prev->Pw, ta);
        // Subtracts the earlier point from the later one, as the start of b does below, so both
        // vectors run along the curve's sense.
        og_vec_sub(end_a, ta, ta, n);
        point(b, b->node0->next->Pw, tb);
        og_vec_sub(tb, start_b, tb, n);
        // A repeated control point at the end makes its leg zero and leaves no direction to
        // compare, which counts as no join.
        if (og_vec_normalize(ta, n) == 0 || og_vec_normalize(tb, n) == 0) {
            return 0;
        }
    } else {
        double da[2], db[2];
        // The domains must be read first, since the tangent calls further along the condition use
        // them. The tangent of a is taken from the left, the side on which its curve lies.
        if (og_spline_domain(a, da) != 0 || og_spline_domain(b, db) != 0 || og_unit_tangent_left(da[1], a, ta) < 0 ||
            og_unit_tangent_at(db[0], b, tb) < 0) {
            return 0;
        }
    }
    return og_vec_dot(ta, tb, n) >= og_cos_angle_tol ? 1 : 0;
}

int og_spline_smooth_at_node(og_spline* spline, double cosine) {
    if (spline == nullptr || spline->node == nullptr || spline->node->t == nullptr) {
        return 0;
    }
    // A degree m spline keeps m minus the multiplicity continuous derivatives at a knot, so a
    // cubic with a double knot is still smooth there and needs no evaluation.
    if (og_knot_multiplicity(spline->node) < spline->m) {
        return 1;
    }
    // The cursor is put back after the check, so the caller finds the spline at the same node.
    og_snode* node = spline->node;
    int result = og_is_g1_at(spline, *node->t, cosine);
    spline->node = node;
    return result;
}

// Looks at splines with rat equal to 1; for others, including the homogeneous form, the answer is
// 0. Weights that are all 1 within the tolerance also give 0.
int og_spline_has_weights(const og_spline* spline, double tol) {
    if (spline == nullptr || spline->rat != 1) {
        return 0;
    }
    int found = 0;
    for_points(spline, [&](const double* Pw) { found |= std::fabs(Pw[spline->dim] - 1.0) > tol ? 1 : 0; });
    return found;
}

// A closed spline's normal is turned against its sense of rotation; an open one keeps the direction of its
// first three points. The cached form and the span cursor are the only state the orientation touches.
int og_spline_plane(const og_spline* spline, double* normal) {
    if (spline == nullptr || spline->node0 == nullptr || spline->n < 1 || normal == nullptr) {
        return -2;
    }
    if (spline->dim < 3) {
        og_vec_set3(normal, 0.0, 0.0, 1.0);
        return 1;
    }
    PointSet points(spline->n + spline->m);
    for_points(spline, [&](const double* Pw) { points.add(spline, Pw, false); });
    int result = points_plane([&](int i) { return points.at(i); }, points.count, normal);
    auto* s = const_cast<og_spline*>(spline);
    // The order of the tests matters: the normal is filled in only for a planar result, and the
    // orientation call reads it.
    if (result == 1 && spline->dim == 3 && og_spline_is_closed(s) != 0 &&
        og_spline_orientation(s, normal) == 1) {
        og_vec_negate(normal, normal, 3);
    }
    return result;
}

int og_curve_plane(const og_curve* curve, double* normal) {
    if (normal == nullptr) {
        return -2;
    }
    // Set before the other checks, so a missing or two-dimensional curve still gets the z axis as
    // its normal.
    og_vec_set3(normal, 0.0, 0.0, 1.0);
    if (curve == nullptr || curve->bs0 == nullptr) {
        return -2;
    }
    if (curve->dim == 2) {
        return 1;
    }
    int capacity = 0;
    const og_spline* s = curve->bs0;
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        capacity += s->n + s->m;
    }
    PointSet points(capacity);
    s = curve->bs0;
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        for_points(s, [&](const double* Pw) { points.add(s, Pw, true); });
    }
    int result = points_plane([&](int i) { return points.at(i); }, points.count, normal);
    // A result of 0 has left the normal of the three spanning points behind, so it is replaced by
    // the z axis. With -1 the preset value is still in place.
    if (result != 1 && result != -1) {
        og_vec_set3(normal, 0.0, 0.0, 1.0);
    }
    auto* c = const_cast<og_curve*>(curve);
    if (result == 1 && curve->dim == 3 && og_curve_form_cached(c) >= 1 &&
        og_curve_orientation(c, normal) == 1) {
        og_vec_negate(normal, normal, 3);
    }
    return result;
}

int og_splines_plane(const og_spline* a, const og_spline* b, double* normal) {
    double na[3], nb[3];
    int ra = og_spline_plane(a, na), rb = og_spline_plane(b, nb);
    if (ra == 0 || ra == -2 || rb == 0 || rb == -2) {
        return 0;
    }
    double a0[3], b0[3], mid[3];
    cartesian3(a, a->node0->Pw, a0);
    cartesian3(b, b->node0->Pw, b0);
    // If both splines share a plane, the midpoint of their first points lies in it too, so it
    // serves as the common reference point.
    og_vec_mid(a0, b0, mid, 3);
    if (ra == -1 && rb == -1) {
        double a1[3], b1[3];
        cartesian3(a, og_spline_last_point(a), a1);
        cartesian3(b, og_spline_last_point(b), b1);
        // Two straight splines on one common line give -1 there, which fixes no single plane and
        // becomes 0.
        return og_lines_plane(a0, a1, b0, b1, normal) == 1 ? 1 : 0;
    }
    if (ra == -1 || rb == -1) {
        og_vec_copy(ra == 1 ? na : nb, normal, 3);
        // Testing the straight spline is enough. The reference is midway between the two first
        // points, so when the straight one's first point is in the plane, the planar one's is
        // equally close on the other side.
        return og_spline_in_plane(ra == 1 ? b : a, mid, normal);
    }
    double cross[3];
    og_vec_cross(na, nb, cross);
    // Both normals have unit length, so the length of the cross product is the sine of the angle
    // between them.
    if (og_vec_length(cross, 3) > og_sin_angle_tol) {
        return 0;
    }
    // Normals may point opposite ways for the same plane. Without the flip (0, 0, 1) and (0, 0,
    // -1) would average to zero.
    if (og_vec_dot(na, nb, 3) < 0.0) {
        og_vec_negate(nb, nb, 3);
    }
    og_vec_mid(na, nb, normal, 3);
    og_vec_normalize(normal, 3);
    return og_spline_in_plane(a, mid, normal) != 0 && og_spline_in_plane(b, mid, normal) != 0 ? 1 : 0;
}

// Starts from 1, so a spline without points counts as inside, while a null one gives 0.
int og_spline_in_plane(const og_spline* spline, const double* point, const double* normal) {
    if (spline == nullptr) {
        return 0;
    }
    int inside = 1;
    for_points(spline, [&](const double* Pw) {
        double c[3];
        cartesian3(spline, Pw, c);
        inside &= og_point_in_plane(c, point, normal);
    });
    return inside;
}

// The normal must have unit length, or the product is not a distance.
int og_point_in_plane(const double* p, const double* point, const double* normal) {
    return std::fabs(og_vec_dot_diff(p, point, normal, 3)) <= kSplinePredicatesPointTol ? 1 : 0;
}

// Tests q against the unbounded line through p and r, not the segment between them. When p and r
// nearly coincide there is no line, and the answer is 1 wherever q lies, so callers that care must
// read degenerate.
int og_points_near_line(const double* p, const double* q, const double* r, int dim, int* degenerate) {
    og_work_array d(dim);
    og_vec_sub(r, p, d.get(), dim);
    double length = og_vec_length(d.get(), dim);
    if (length < kSplinePredicatesPointTol) {
        if (degenerate != nullptr) {
            *degenerate = 1;
        }
        return 1;
    }
    if (degenerate != nullptr) {
        *degenerate = 0;
    }
    og_vec_scale(1.0 / length, d.get(), d.get(), dim);
    og_work_array v(dim);
    og_vec_sub(q, p, v.get(), dim);
    og_vec_sub_scaled(v.get(), og_vec_dot(v.get(), d.get(), dim), d.get(), v.get(), dim);
    return og_vec_length(v.get(), dim) < kSplinePredicatesPointTol ? 1 : 0;
}

int og_lines_plane(const double* p, const double* q, const double* r, const double* s, double* normal) {
    double pq[3], rs[3];
    og_vec_sub(q, p, pq, 3);
    og_vec_sub(s, r, rs, 3);
    // The longer segment supplies the base line, because its direction suffers less from small
    // errors in the points.
    bool first_longer = og_vec_length(pq, 3) >= og_vec_length(rs, 3);
    const double* base = first_longer ? p : r;
    double direction[3];
    og_vec_copy(first_longer ? pq : rs, direction, 3);
    if (og_vec_length(direction, 3) < kSplinePredicatesPointTol) {
        return -2;
    }
    og_vec_normalize(direction, 3);
    const double* a = first_longer ? r : p;
    const double* b = first_longer ? s : q;
    double da = line_distance(a, base, direction, 3), db = line_distance(b, base, direction, 3);
    if (da <= kSplinePredicatesPointTol && db <= kSplinePredicatesPointTol) {
        return -1;
    }
    // The farther end gives the better defined normal, and the nearer end decides. For
    // (0,0,0)-(4,0,0) and (0,1,0)-(1,1,1) the distances are 1 and 1.414, the normal is (0, -0.707,
    // 0.707), and the remaining point is 0.707 off the plane, so the result is 0.
    const double* far = da >= db ? a : b;
    const double* rest = da >= db ? b : a;
    double v[3];
    og_vec_sub(far, base, v, 3);
    og_vec_cross(direction, v, normal);
    og_vec_normalize(normal, 3);
    return og_point_in_plane(rest, base, normal);
}

int og_points_coplanar4(const double* p, const double* q, const double* r, const double* s) {
    double u[3], v[3], n[3], w[3];
    og_vec_sub(p, q, u, 3);
    og_vec_sub(r, q, v, 3);
    og_vec_cross(u, v, n);
    double length = og_vec_length(n, 3);
    // With p, q and r on one line, some plane holds that line and any fourth point.
    if (length <= OG_EPS) {
        return 1;
    }
    og_vec_sub(s, q, w, 3);
    return std::fabs(og_vec_dot(w, n, 3) / length) < kSplinePredicatesPointTol ? 1 : 0;
}

// Gives 2 when the shortest side is negligible against the longest, 1 when the corners are nearly
// in line, 3 when the whole triangle is smaller than tol, otherwise 0. Three coincident points
// give 2, because 0 <= 0 holds in the first test.
int og_angle_class3(const double* p, const double* q, const double* r, double angle, double tol, int dim) {
    const double* pts[3] = {p, q, r};
    double d2[3] = {og_vec_dist2(q, r, dim), og_vec_dist2(p, r, dim), og_vec_dist2(p, q, dim)};  // opposite each
    int longest = 0, shortest = 0;
    for (int i = 1; i < 3; ++i) {
        longest = d2[i] > d2[longest] ? i : longest;
        shortest = d2[i] < d2[shortest] ? i : shortest;
    }
    if (d2[shortest] <= tol * tol * d2[longest]) {
        return 2;
    }
    // The widest angle lies opposite the longest side. For points at 0, 1 and 2 on a line the
    // squared sides are 1, 4, 1, so the middle point is the vertex.
    const double* vertex = pts[longest];
    const double* a = pts[(longest + 1) % 3];
    const double* b = pts[(longest + 2) % 3];
    og_work_array ua(dim), ub(dim);
    og_vec_sub(a, vertex, ua.get(), dim);
    og_vec_sub(b, vertex, ub.get(), dim);
    og_vec_normalize(ua.get(), dim);
    og_vec_normalize(ub.get(), dim);
    // Rounding can push the cosine just past 1 in size, where acos yields no number.
    double c = og_clamp(og_vec_dot(ua.get(), ub.get(), dim), -1.0, 1.0);
    if (angle >= M_PI - std::acos(c)) {
        return 1;
    }
    return d2[longest] <= tol * tol ? 3 : 0;
}

// Takes the normal at p from the sides to q and s. It returns 1 with a unit normal; without one it
// returns 3 if the three points tried still form a proper triangle, and 0 if not.
int og_corner_normal(const double* p, const double* q, const double* r, const double* s, double* normal) {
    double u[3], v[3];
    og_vec_sub(q, p, u, 3);
    og_vec_sub(s, p, v, 3);
    int code = og_vec_cross_classified(u, v, normal);
    if (code == 0 && og_vec_normalize(normal, 3) != 0) {
        return 1;
    }
    // A corner without a proper normal: the neighbouring corner when one side vanishes.
    const double* a = p;
    const double* b = q;
    const double* c = r;
    if (code == 1) {
        // The replacement corners keep the cyclic order of the four points, so the normal keeps
        // its sense of rotation.
        a = q, b = r, c = s;
    } else if (code == 2) {
        a = p, b = q, c = r;
    } else {
        return og_angle_class3(p, q, s, og_sin_angle_tol, OG_TEN_EPS, 3) == 0 ? 3 : 0;
    }
    og_vec_sub(b, a, u, 3);
    og_vec_sub(c, a, v, 3);
    if (og_vec_cross_classified(u, v, normal) == 0 && og_vec_normalize(normal, 3) != 0) {
        return 1;
    }
    return og_angle_class3(a, b, c, og_sin_angle_tol, OG_TEN_EPS, 3) == 0 ? 3 : 0;
}

// Returns 4 when the unit normals at neighbouring corners agree, going round the cycle, and 0 when
// a pair differs. A corner without a normal ends the test with its own code. A 4 thus also tells
// that the corners turn the same way.
int og_quad_planar(const double* p, const double* q, const double* r, const double* s) {
    const double* pts[4] = {p, q, r, s};
    double normals[4][3];
    for (int i = 0; i < 4; ++i) {
        int code = og_corner_normal(pts[i], pts[(i + 1) % 4], pts[(i + 2) % 4], pts[(i + 3) % 4], normals[i]);
        if (code != 1) {
            return code;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (og_vec_dot(normals[i], normals[(i + 1) % 4], 3) < og_cos_angle_tol) {
            return 0;
        }
    }
    return 4;
}

// Here q and u are directions, belonging to the lines through p and s, while p, r and s are
// points. They are copied before normalising, so the caller's vectors stay as they are.
int og_segments_near(const double* p, const double* q, const double* r, const double* s, const double* u, double tol,
                     int dim) {
    og_work_array dq(dim), du(dim);
    og_vec_copy(q, dq.get(), dim);
    og_vec_copy(u, du.get(), dim);
    if (og_vec_normalize(dq.get(), dim) == 0 || og_vec_normalize(du.get(), dim) == 0) {
        return 0;
    }
    if (line_distance(s, p, dq.get(), dim) > tol || line_distance(p, s, du.get(), dim) > tol ||
        line_distance(r, p, dq.get(), dim) > tol) {
        return 0;
    }
    // Opposite directions count as parallel as well.
    int parallel = og_compare_directions(q, u, 0.05 * og_sin2_angle_tol, dim);
    return parallel == 1 || parallel == -1 ? 1 : 0;
}

int og_curve_end_point(og_curve* curve, int at_end, double* point) {
    og_curve_terminal_point(curve, at_end, point);
    return 0;
}

// Returns -1 for the start, 1 for the end and 0 for neither. The start is tried first, so on a
// closed curve a point at the seam reports the start and its parameter.
int og_curve_end_near(const double* point, og_curve* curve, double tol, double* t) {
    if (point == nullptr || curve == nullptr || curve->bs0 == nullptr || curve->dim < 1) {
        return 0;
    }
    og_work_array end(curve->dim);
    for (int at_end = 0; at_end <= 1; ++at_end) {
        og_vec_zero(end.get(), curve->dim);
        og_curve_terminal_point(curve, at_end, end.get());
        if (og_vec_dist(point, end.get(), curve->dim) <= tol) {
            // The prev link of the first spline leads to the last one.
            const og_spline* s = at_end != 0 ? curve->bs0->prev : curve->bs0;
            double interval[2];
            if (t != nullptr && og_spline_domain(s, interval) == 0) {
                *t = interval[at_end];
            }
            return at_end != 0 ? 1 : -1;
        }
    }
    return 0;
}

int og_curve_project(const double* point, og_curve* curve, double tol, double* t, int* flag) {
    if (flag != nullptr) {
        *flag = 0;
    }
    // A hit on an end settles the projection without a search, and flag then stays 0.
    if (og_curve_end_near(point, curve, tol, t) != 0) {
        return 1;
    }
    // The search keeps only points nearer than the tolerance: the squared tolerance is its first best.
    double best = tol * tol;
    double found = 0.0;
    // Without t there is nowhere to put a parameter, so only the end test above can succeed.
    if (t == nullptr ||
        og_curve_closest_search(curve, og_default_candidates, nullptr, point, &best, &found, flag) == 0) {
        return 0;
    }
    *t = found;
    return 1;
}

// Mode 0 compares the reciprocals of the magnitudes and treats values up to 1 / d as zero; other
// modes compare the values directly. The code tells agreement with equal signs (1), opposite signs
// (2 when both are tiny, 3 otherwise), only a tiny (4), only b tiny (5), or a measured difference
// (0).
double og_ratio_difference(double a, double b, double c, double d, int mode, int* code) {
    int local = 0;
    int* out = code != nullptr ? code : &local;
    bool same_sign = (a >= 0.0) == (b >= 0.0);
    if (mode == 0) {
        double D = 1.0 / d;
        bool small_a = std::fabs(a) <= D, small_b = std::fabs(b) <= D;
        if (small_a && small_b) {
            *out = same_sign ? 1 : 2;
            return 0.0;
        }
        if (small_a) {
            *out = 4;
            return 1.0;
        }
        if (small_b) {
            *out = 5;
            return 1.0;
        }
        double ra = 1.0 / std::fabs(a), rb = 1.0 / std::fabs(b);
        double e = std::fabs(ra - rb);
        if (e <= c) {
            *out = same_sign ? 1 : 3;
            return 0.0;
        }
        *out = 0;
        // For a = 2, b = 4 and a small c, the reciprocals 0.5 and 0.25 give 0.25 / 0.75, one
        // third.
        return e / (ra + rb);
    }
    *out = 0;
    double g = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    double e = std::fabs(a - b);
    double r = e / (std::fabs(a) + std::fabs(b));
    if (g <= 1.0) {
        // Below 1 / d the absolute difference is returned. This also covers two zeros, for which r
        // is 0 / 0.
        if (1.0 / d > g) {
            return e;
        }
        // Blends from relative at g = 1 to absolute at g = 1 / d on a logarithmic scale. With d =
        // 100, a = 0.1 and b = 0.05 the ratio is 0.5, and the result is 0.333 * 0.5 + 0.05 * 0.5,
        // about 0.19.
        double ratio = std::log(g) / std::log(1.0 / d);
        return r * (1.0 - ratio) + e * ratio;
    }
    return r;
}
