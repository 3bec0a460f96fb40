/*
 * Builds circular arcs and full circles as rational splines by cutting the turn into pieces and
 * filling a new spline's nodes from left to right. The constructors reduce their input to a
 * centre, a plane normal and cut points on the circle; quadratic pieces then get a shoulder
 * between neighbouring cut points, quartic pieces get five control points. Filling starts with
 * og_spline_start_nodes and goes on with og_spline_next_node, since the position is kept in the
 * spline's own node pointer. The geometry runs on points padded to three coordinates, which are
 * cut back to the spline's dimension when stored.
 */
#include "CurveKernel/Conics/OgArc.h"

#include <cmath>

#include "CurveKernel/Objects/OgArgs.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Conics/OgLineSegment.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The cosine of 45 degrees. og_arc_from_center compares the cosine of half the sweep with it, so
// it marks the quarter turn and, negated, the three-quarter turn.
constexpr double kSqrtHalf = 0.7071067811865476;
// Radii and sweeps below this are no arc.
constexpr double kMinRadius = 1e-6;
// A shoulder closer than this to the centre has no weight.
constexpr double kShoulderAtCentre = 1e-12;
// The quartic circle: twelve pieces of a twelfth of the parameter each.
constexpr int kQuarticPieces = 12;
// These values belong to the piece count: 12 steps of pi / 6 make the full turn and 12 knot steps
// bring the parameter to 1. Changing the count means changing them together.
constexpr double kQuarticStep = 0.5235987755982988;      // pi / 6
constexpr double kQuarticHalfStep = 0.2617993877991494;  // pi / 12
constexpr double kQuarticKnotStep = 0.08333333333333333;

// The quadratic pieces through points[0..k] about C, appended to a spline whose nodes were made for
// them; 3 into status for a shoulder that failed (that piece is then straight with weight 1).
void fill_quadratic_pieces(og_spline* spline, const double (*points)[3], int k, const double* C, int* status) {
    og_spline_start_nodes(spline, 0.0, points[0], 1.0);
    double knot = 0.0;
    for (int j = 0; j < k; ++j) {
        const double* A = points[j];
        const double* B = points[j + 1];
        double S[3], w = 1.0;
        // S and w are preset to the chord's midpoint and 1 because the shoulder call returns
        // without writing them when A, B and C lie on one line.
        og_vec_mid(A, B, S, 3);
        int shoulder_status = 0;
        if (og_circle_arc_shoulder(A, B, C, S, &w, &shoulder_status) != 0) {
            *status = 3;
        }
        // The knot of the piece's end is set on the shoulder's node and shared by the end point's
        // node, which makes the double knot between pieces. Two quarter turns of radius 1 get the
        // knots 0, 1.5307 and 3.0615.
        knot += og_conic_chord_length(A, S, B, w, 3);
        og_spline_next_node(spline, &knot, S, w);
        og_spline_next_node(spline, nullptr, B, 1.0);
    }
    // Filling leaves node on the last node; it goes back so that the current span is the first
    // one.
    spline->node = spline->node0;
}

// The circle through three points of dimension dim, found in 3-D: the first point padded into a, the
// centre, unit normal and radius. False when there is none.
bool circle_in_space(const double* p1, const double* p2, const double* p3, int dim, double* a, double* C, double* N,
                     double* R) {
    double b[3], c[3];
    og_pad3(p1, dim, a);
    og_pad3(p2, dim, b);
    og_pad3(p3, dim, c);
    // The padded points go in with dimension 3 so that the centre comes back with three
    // coordinates; with 2 its third one would stay unwritten.
    return og_circle_through_points(a, b, c, 3, C, R, N) == 0;
}

// pieces_spans plus m is the number of control points to be filled: 3 + 2 = 5 for two quadratic
// pieces (a start point and two per piece), 45 + 4 = 49 for twelve quartic ones. With a smaller
// count og_spline_next_node would run out of nodes and drop points.
og_spline* new_circle_spline(int dim, int m, int pieces_spans, int form) {
    return og_spline_new(dim, nullptr, nullptr, OG_CIRCLE, m, pieces_spans, 1, form);
}

}  // namespace

double og_conic_chord_length(const double* P0, const double* S, const double* P2, double w, int dim) {
    // x is the share of S in the span's middle point (P0 + 2w S + P2) / (2 + 2w). A quarter turn
    // of radius 1 has w = 0.7071 and x = 0.4142, so Q is (0.7071, 0.7071) and the two chords add
    // up to 1.5307 against an arc length of 1.5708. A weight of -1 would divide by zero and falls
    // back to the chord's midpoint.
    double x = w != -1.0 ? w / (w + 1.0) : 0.0;
    og_work_array Q(dim);
    for (int i = 0; i < dim; ++i) {
        Q[i] = (1.0 - x) * 0.5 * (P0[i] + P2[i]) + x * S[i];
    }
    return og_vec_dist(P0, Q.get(), dim) + og_vec_dist(Q.get(), P2, dim);
}

int og_circle_arc_shoulder(const double* P0, const double* P2, const double* C, double* S, double* w, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    double a[3], b[3], n[3], t0[3], t2[3];
    og_vec_sub(P2, C, a, 3);
    og_vec_sub(P0, C, b, 3);
    // n vanishes when P0, P2 and C are collinear, as for a half turn, whose end tangents are
    // parallel. That exit leaves the status at 0, so a caller has to look at the return value too.
    og_vec_cross(a, b, n);
    if (og_vec_normalize(n, 3) == 0) {
        return 1;
    }
    // The tangents are the two radii turned by a right angle within the plane. They are normalised
    // because og_line_intersection takes unit directions.
    og_vec_cross(n, a, t2);
    og_vec_cross(b, n, t0);
    if (og_vec_normalize(t2, 3) == 0 || og_vec_normalize(t0, 3) == 0) {
        return 1;
    }
    double shoulder[3];
    og_line_intersection(P0, t0, P2, t2, shoulder, 3);
    // Centre, end point and shoulder form a right triangle, so the cosine of half the piece's
    // angle is radius / d; the two radii are averaged in case they differ slightly. A quarter turn
    // of radius 2 has d = 2.8284 and w = 0.7071.
    double d = og_vec_dist(shoulder, C, 3);
    og_vec_copy(shoulder, S, 3);
    if (d < kShoulderAtCentre) {
        og_raise_error(OG_ERROR_ARC_SHOULDER, OG_MODULE_GEOMETRY, 1, nullptr);
        *w = 1.0;
        *st = 1;
        return 1;
    }
    *w = 0.5 * (og_vec_length(a, 3) + og_vec_length(b, 3)) / d;
    return 0;
}

// P is stored as given, not multiplied by w. Just the spline's dim coordinates are read from it,
// which lets callers pass padded 3-D points for a 2-D spline. Without a node list the call does
// nothing.
void og_spline_start_nodes(og_spline* spline, double t0, const double* P, double w) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->node0 == nullptr) {
        return;
    }
    og_snode* node = spline->node0;
    spline->node = node;
    og_snode_new_knot(node, t0);
    // The nodes to the left share node0's knot object instead of getting equal values of their
    // own, which gives the start its multiplicity.
    for (og_snode* p = node->prev; p != nullptr; p = p->prev) {
        og_snode_share_knot(p, node);
    }
    og_vec_copy(P, node->Pw, spline->dim);
    if (spline->rat != 0) {
        node->Pw[spline->dim] = w;
    }
}

// Continues from wherever the last call left spline->node, so og_spline_start_nodes must come
// first. At the end of the list it returns without storing the point and without a signal.
void og_spline_next_node(og_spline* spline, const double* t, const double* P, double w) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->node == nullptr || spline->node->next == nullptr) {
        return;
    }
    og_snode* node = spline->node->next;
    spline->node = node;
    if (t != nullptr) {
        og_snode_new_knot(node, *t);
    } else {
        og_snode_share_knot(node, node->prev);
    }
    og_vec_copy(P, node->Pw, spline->dim);
    if (spline->rat != 0) {
        node->Pw[spline->dim] = w;
    }
}

// Here 1 means success, unlike og_circle_through_points, where 0 does. The midpoint is written
// even when the answer is 0; og_circle_arc_shoulder relies on that and ignores the answer. Only n
// <= 0 leaves out untouched.
int og_line_intersection(const double* P1, const double* D1, const double* P2, const double* D2, double* out, int n) {
    if (n <= 0) {
        return 0;
    }
    og_work_array work(2 * n);
    double* X1 = work.get();
    double* X2 = X1 + n;
    double gap = 0.0;
    int parallel = og_line_line_closest(P1, D1, P2, D2, &gap, X1, X2, n);
    og_vec_mid(X1, X2, out, n);
    return parallel == 0 && gap < og_point_tol ? 1 : 0;
}

// The centre is the meeting point of the bisectors of p1 p2 and p2 p3. For (1,0), (0,1), (-1,0)
// the normal is (0,0,-1), and the bisectors from (0.5,0.5) along (-1,-1) and from (-0.5,0.5) along
// (1,-1) meet in (0,0). Seen from the tip of this normal the points run clockwise, which is the
// sense og_arc_from_center expects.
int og_circle_through_points(const double* p1, const double* p2, const double* p3, int dim, double* centre,
                             double* radius, double* normal) {
    if (radius != nullptr) {
        *radius = 0.0;
    }
    if (!og_plane_dim(dim)) {
        return -1;
    }
    double a[3], b[3], c[3];
    og_pad3(p1, dim, a);
    og_pad3(p2, dim, b);
    og_pad3(p3, dim, c);
    if (og_plane_normal(a, b, c, dim, normal) != 0) {
        return 3;
    }
    double m1[3], m2[3], b1[3], b2[3], d[3];
    og_vec_mid(a, b, m1, 3);
    og_vec_mid(b, c, m2, 3);
    og_vec_sub(b, a, d, 3);
    og_vec_cross(d, normal, b1);
    og_vec_sub(c, b, d, 3);
    og_vec_cross(d, normal, b2);
    if (og_vec_normalize(b2, 3) == 0) {
        og_vec_copy(p1, centre, dim);
        return 2;
    }
    if (og_vec_normalize(b1, 3) == 0) {
        og_vec_copy(p1, centre, dim);
        return 1;
    }
    double C[3];
    // Centre and radius are filled in even when the bisectors miss each other, so the result has
    // to be tested before they are used.
    int met = og_line_intersection(m1, b1, m2, b2, C, 3);
    og_vec_copy(C, centre, dim);
    if (radius != nullptr) {
        *radius = og_vec_dist(C, b, 3);
    }
    return met != 0 ? 0 : 4;
}

// m points from the centre to the middle of the arc and e is the cosine of half the sweep, so e
// alone decides the number of pieces. Equal end points give no m and end in status 2, which means
// a full circle cannot be made here. N must have unit length, because the three-piece case uses n
// x m without normalising it.
og_spline* og_arc_from_center(const double* P0, const double* P1, const double* C, const double* N, double R,
                              int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    double a0[3], a1[3], c[3], n[3], m[3], q[3], d[3];
    og_pad3(P0, dim, a0);
    og_pad3(P1, dim, a1);
    og_pad3(C, dim, c);
    og_vec_copy(N, n, 3);
    og_vec_sub(a1, a0, d, 3);
    og_vec_cross(n, d, m);
    og_vec_sub(a1, c, q, 3);
    if (og_vec_normalize(m, 3) == 0 || og_vec_normalize(q, 3) == 0) {
        *st = 2;
        return nullptr;
    }
    const double e = og_vec_dot(m, q, 3);
    // The tolerance keeps exact quarter, half and three-quarter turns in the lower count: at 90
    // degrees e may come out a rounding error below 0.7071 and still gives one piece.
    const double s = OG_ROOT_EPS;
    double points[5][3];
    int k;
    og_vec_copy(a0, points[0], 3);
    if (e > kSqrtHalf - s) {
        k = 1;
    } else if (e > -s) {
        k = 2;
        og_vec_add_scaled(c, R, m, points[1], 3);
    } else if (e > -kSqrtHalf - s) {
        k = 3;
        double side[3];
        // side points from the middle of the arc back towards P0, so the cut point with +side
        // comes first. A sweep of 240 degrees has e = -0.5 and angle = 120 / 3 = 40 degrees; cuts
        // 40 degrees either side of m leave three pieces of 80.
        og_vec_cross(n, m, side);
        double angle = std::acos(e) / 3.0;
        og_vec_combine2_plus(R * std::sin(angle), side, R * std::cos(angle), m, c, points[1], 3);
        og_vec_combine2_plus(-R * std::sin(angle), side, R * std::cos(angle), m, c, points[2], 3);
    } else {
        k = 4;
        double M[3], u1[3], u3[3];
        // M halves the arc, and the normals of the two half chords lead to the middles of the
        // halves. A sweep of 300 degrees becomes four pieces of 75.
        og_vec_add_scaled(c, R, m, M, 3);
        og_vec_sub(M, a0, d, 3);
        og_vec_cross(n, d, u1);
        og_vec_sub(a1, M, d, 3);
        og_vec_cross(n, d, u3);
        if (og_vec_normalize(u1, 3) == 0 || og_vec_normalize(u3, 3) == 0) {
            *st = 2;
            return nullptr;
        }
        og_vec_add_scaled(c, R, u1, points[1], 3);
        og_vec_copy(M, points[2], 3);
        og_vec_add_scaled(c, R, u3, points[3], 3);
    }
    // Both ends are copied from the input rather than computed from R, so the arc starts and stops
    // exactly in the given points.
    og_vec_copy(a1, points[k], 3);
    og_spline* spline = new_circle_spline(dim, 2, 2 * k - 1, 0);
    fill_quadratic_pieces(spline, points, k, c, st);
    return spline;
}

og_spline* og_arc_through_points(const double* p1, const double* p2, const double* p3, int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    double a[3], C[3], N[3], R;
    if (!circle_in_space(p1, p2, p3, dim, a, C, N, &R)) {
        *st = 2;
        return nullptr;
    }
    // p2 is no longer needed: the normal found with the circle already carries the sense that
    // leads from p1 through p2 to p3.
    return og_arc_from_center(p1, p3, C, N, R, dim, st);
}

og_spline* og_arc_by_angles(const double* C, const double* N, double R, const double* ref, double a0, double a1,
                            int dim) {
    // Written as a negated comparison so that a NaN radius is refused as well. In 2-D the normal
    // is not read and may be null.
    if (!(R >= kMinRadius) || C == nullptr || ref == nullptr || !og_plane_dim(dim) || (dim == 3 && N == nullptr)) {
        return nullptr;
    }
    double sweep = a1 - a0;
    // The angle that spans an arc of length 1e-6 on this radius, for example 1e-7 for R = 10. It
    // serves as tolerance for empty and full sweeps and for the piece count.
    const double d = kMinRadius / R;
    bool full = false;
    double c[3], r[3], u[3], v[3];
    og_pad3(C, dim, c);
    og_pad3(ref, dim, r);
    // ref is used as a point: angle zero lies along ref - C.
    og_vec_sub(r, c, r, 3);
    if (dim == 2) {
        if (std::fabs(sweep) < d) {
            return nullptr;
        }
        if (std::fabs(sweep) > 2.0 * kPi - d) {
            sweep = std::copysign(2.0 * kPi, sweep);
            full = true;
        }
        og_vec_copy(r, u, 3);
        if (og_vec_normalize(u, 3) == 0) {
            return nullptr;
        }
        og_vec_set3(v, -u[1], u[0], 0.0);
    } else {
        if (sweep < d) {
            return nullptr;
        }
        if (sweep > 2.0 * kPi - d) {
            sweep = 2.0 * kPi;
            full = true;
        }
        // u becomes the part of ref - C that is perpendicular to N, so ref may lie off the plane
        // and N may have any length. If ref - C is parallel to N there is no zero direction and
        // the answer is null.
        og_vec_cross(N, r, v);
        if (og_vec_normalize(v, 3) == 0) {
            return nullptr;
        }
        og_vec_cross(v, N, u);
        if (og_vec_normalize(u, 3) == 0) {
            return nullptr;
        }
    }
    const double span = std::fabs(sweep);
    // A sweep of 2 radians exceeds pi / 2 and gives k = 2, pieces of 1 radian and the weight cos
    // 0.5 = 0.8776. Holding pieces to about a quarter turn keeps w near 0.7071 or above, and R is
    // divided by it below.
    const int k = span < d + kPi / 2 ? 1 : span < d + kPi ? 2 : span < d + 1.5 * kPi ? 3 : 4;
    double points[5][3];
    for (int j = 0; j <= k; ++j) {
        double angle = a0 + j * sweep / k;
        og_vec_combine2_plus(R * std::cos(angle), u, R * std::sin(angle), v, c, points[j], 3);
        og_vec_clean(points[j], points[j], 3);
    }
    if (full) {
        // Sine and cosine of a0 and a0 + 2 pi can differ by rounding; copying the first point
        // closes the circle exactly.
        og_vec_copy(points[0], points[k], 3);
    }
    og_spline* spline = new_circle_spline(dim, 2, 2 * k - 1, 0);
    const double w = std::cos(sweep / (2 * k));
    og_spline_start_nodes(spline, 0.0, points[0], 1.0);
    double knot = 0.0;
    for (int j = 1; j <= k; ++j) {
        double S[3];
        // For pieces this short the chord's midpoint lies in the direction of the shoulder, whose
        // distance from the centre is R / w, or 1.4142 R for a quarter turn.
        og_vec_mid(points[j - 1], points[j], S, 3);
        og_vec_sub(S, c, S, 3);
        if (og_vec_normalize(S, 3) == 0) {
            og_spline_free(&spline);
            return nullptr;
        }
        og_vec_scale_add(R / w, S, c, S, 3);
        og_vec_clean(S, S, 3);
        knot += og_conic_chord_length(points[j - 1], S, points[j], w, 3);
        og_spline_next_node(spline, &knot, S, w);
        og_spline_next_node(spline, nullptr, points[j], 1.0);
    }
    spline->node = spline->node0;
    og_spline_form_reset(spline);
    return spline;
}

og_spline* og_arc_by_angles_2d(const double* C, double R, const double* ref, double a0, double a1) {
    return og_arc_by_angles(C, nullptr, R, ref, a0, a1, 2);
}

og_spline* og_arc_by_angles_3d(const double* C, const double* N, double R, const double* ref, double a0, double a1) {
    return og_arc_by_angles(C, N, R, ref, a0, a1, 3);
}

og_spline* og_circle_closed_through_points(const double* p1, const double* p2, const double* p3, int dim,
                                           int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    double a[3], C[3], N[3], R, e[3], f[3];
    if (!circle_in_space(p1, p2, p3, dim, a, C, N, &R)) {
        *st = 2;
        return nullptr;
    }
    // e runs from p1 through the centre and f is a quarter turn on from p1 in the order of the
    // points. For (1,0), (0,1), (-1,0) they are (-1,0) and (0,1), so the corners are (1,0), (0,1),
    // (-1,0), (0,-1) and p1 again.
    og_vec_sub(C, a, e, 3);
    if (og_vec_normalize(e, 3) == 0) {
        *st = 2;
        return nullptr;
    }
    og_vec_cross(N, e, f);
    if (og_vec_normalize(f, 3) == 0) {
        *st = 2;
        return nullptr;
    }
    double points[5][3];
    og_vec_copy(a, points[0], 3);
    og_vec_add_scaled(C, R, f, points[1], 3);   // X2
    og_vec_add_scaled(C, R, e, points[2], 3);   // X1, opposite p1
    og_vec_sub_scaled(C, R, f, points[3], 3);   // X3
    og_vec_copy(a, points[4], 3);
    og_spline* spline = new_circle_spline(dim, 2, 7, 1);
    fill_quadratic_pieces(spline, points, 4, C, st);
    og_spline_form_reset(spline);
    return spline;
}

og_spline* og_circle_from_center(const double* C, double R, const double* N, int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!(R > kMinRadius)) {
        *st = 1;
        return nullptr;
    }
    double n[3];
    if (dim == 2) {
        og_vec_set3(n, 0.0, 0.0, 1.0);
    } else if (dim == 3) {
        og_vec_copy(N, n, 3);
        if (og_vec_normalize(n, 3) == 0) {
            *st = 2;
            return nullptr;
        }
    } else {
        *st = 4;
        return nullptr;
    }
    double axis[3], u[3], w[3], c[3], p1[3], p2[3], p3[3];
    og_vec_frame(n, axis, u, w);
    og_pad3(C, dim, c);
    // One point along w and two opposite ones along u form a right-angled triangle, which fixes
    // the circle well. The circle starts in the first, c + R w.
    og_vec_add_scaled(c, R, w, p1, 3);
    og_vec_add_scaled(c, R, u, p2, 3);
    og_vec_sub_scaled(c, R, u, p3, 3);
    int inner = 0;
    og_spline* spline = og_circle_closed_through_points(p1, p2, p3, dim, &inner);
    // The inner reasons are folded into 3. After a failed shoulder the spline still comes back
    // with that status.
    if (inner != 0) {
        *st = 3;
    }
    return spline;
}

og_spline* og_circle_quartic(const double* p1, const double* p2, const double* p3, int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    double centre[3] = {}, N[3], R;
    if (og_circle_through_points(p1, p2, p3, dim, centre, &R, N) != 0) {
        *st = 2;
        return nullptr;
    }
    double c[3], a[3], e1[3], e2[3], minus_n[3];
    og_pad3(centre, dim, c);
    og_pad3(p1, dim, a);
    og_vec_sub(a, c, e1, 3);
    og_vec_negate(N, minus_n, 3);
    bool frame = og_vec_normalize(e1, 3) != 0;
    // The points run clockwise about N, so the opposite normal is used to make the angles grow
    // from p1 towards p2.
    og_vec_cross(minus_n, e1, e2);
    if (!frame || og_vec_normalize(e2, 3) == 0) {
        *st = 2;
        return nullptr;
    }
    double points[kQuarticPieces][3];
    for (int i = 0; i < kQuarticPieces; ++i) {
        og_vec_combine2_plus(R * std::cos(i * kQuarticStep), e1, R * std::sin(i * kQuarticStep), e2, c, points[i],
                             3);
    }
    int shape_status = 0;
    const double x = og_arc_shape_factor(kQuarticHalfStep, &shape_status);
    if (shape_status != 0) {
        *st = 3;
        return nullptr;
    }
    og_spline* spline = new_circle_spline(dim, 4, 45, 0);
    og_spline_start_nodes(spline, 0.0, points[0], 1.0);
    double knot = 0.0;
    bool failed = false;
    for (int i = 0; i < kQuarticPieces && !failed; ++i) {
        double Q[5][3], w[5];
        int piece_status = 0;
        // The index wraps, so the twelfth piece ends in points[0] itself. Q[0] is not stored,
        // since it is the end of the piece before or the start node.
        if (og_arc_quartic_piece(points[i], points[(i + 1) % kQuarticPieces], c, x, 3, Q[0], w, &piece_status) != 0) {
            failed = true;
            break;
        }
        knot += kQuarticKnotStep;
        // One new knot shared by the three nodes after it gives fourfold knots where the quartic
        // pieces join.
        og_spline_next_node(spline, &knot, Q[1], w[1]);
        og_spline_next_node(spline, nullptr, Q[2], w[2]);
        og_spline_next_node(spline, nullptr, Q[3], w[3]);
        og_spline_next_node(spline, nullptr, Q[4], 1.0);
    }
    spline->node = spline->node0;
    if (failed) {
        og_spline_free(&spline);
        *st = 1;
        return nullptr;
    }
    // The circle closes on itself: an "open" form would fail the spline's check, so the form is left to
    // be determined.
    og_spline_form_reset(spline);
    return spline;
}

int og_arc_quartic_piece(const double* A, const double* B, const double* C, double x, int dim, double* Q, double* w,
                         int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return 1;
    }
    double a[3], b[3], c[3], S[3], v = 1.0;
    og_pad3(A, dim, a);
    og_pad3(B, dim, b);
    og_pad3(C, dim, c);
    og_vec_mid(a, b, S, 3);
    if (og_circle_arc_shoulder(a, b, c, S, &v, nullptr) != 0) {
        *st = 1;
        return 1;
    }
    // By the law of cosines v is the cosine of the angle at a between chord and tangent, which is
    // half the piece's angle. A quarter turn of radius 1 has lb = ld = 1 and lc = 1.4142, so v =
    // 0.7071.
    const double lb = og_vec_dist(b, S, 3), lc = og_vec_dist(b, a, 3), ld = og_vec_dist(a, S, 3);
    if (2.0 * lc * ld < OG_EPS) {
        *st = 1;
        return 1;
    }
    v = (lc * lc + ld * ld - lb * lb) / (2.0 * lc * ld);
    // The factors of a, S and b in the middle point add up to 2h, hence the division by it. With x
    // = 1 and v = 0.7071 the weights are 1, 0.8536, 0.8047, 0.8536, 1; another x moves the
    // parameter along the same arc and leaves the end weights at 1.
    const double g = x * x, f = 1.0 / (v + 1.0), h = v * g + g + v;
    double q[5][3];
    og_vec_copy(a, q[0], 3);
    og_vec_combine2(f, a, f * v, S, q[1], 3);
    for (int i = 0; i < 3; ++i) {
        q[2][i] = (g * a[i] + 2.0 * v * (g + 1.0) * S[i] + g * b[i]) * 0.5 / h;
    }
    og_vec_combine2(f, b, f * v, S, q[3], 3);
    og_vec_copy(b, q[4], 3);
    for (int j = 0; j < 5; ++j) {
        og_vec_copy(q[j], Q + j * dim, dim);
    }
    w[0] = w[4] = 1.0;
    w[1] = w[3] = (v + 1.0) * 0.5 * x;
    w[2] = h / 3.0;
    return 0;
}

double og_arc_shape_factor(double angle, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    // The argument is clamped, not the cosine. An angle of 0 gives a = 1 and 3 / 3 = 1, the 15
    // degrees used by og_circle_quartic give about 1.0115. At a half turn 0.2 * angle is 36
    // degrees and b reaches 0, so the test below refuses such pieces.
    const double a = std::cos(og_clamp(0.2 * angle, -1.0, 1.0));
    const double a3 = a * a * a;
    const double b = 8.0 * a3 - 1.0 - 4.0 * a;
    if (b < OG_EPS) {
        *st = 1;
        return 1.0;
    }
    return (4.0 - 2.0 * a3 + a) / b;
}

og_curve* og_arc_curve_through_points(const double* p1, const double* p2, const double* p3, int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    og_spline* arc = og_arc_through_points(p1, p2, p3, dim, st);
    if (*st > 0) {
        og_spline_free(&arc);  // a failed shoulder still answered a spline
        return nullptr;
    }
    return og_curve_from_spline(arc);
}

og_curve* og_arc_curve_by_angles(const double* C, const double* N, double R, const double* ref, double a0,
                                 double a1, int dim) {
    return og_curve_from_spline(og_arc_by_angles(C, N, R, ref, a0, a1, dim));
}

og_curve* og_arc_figure_through_points(const double* p1, const double* p2, const double* p3, int kind, int dim,
                                       int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    og_spline* arc = og_arc_through_points(p1, p2, p3, dim, st);
    if (*st > 0 || arc == nullptr) {
        og_spline_free(&arc);
        return nullptr;
    }
    og_curve* curve = og_curve_new(dim);
    if (curve == nullptr) {
        og_spline_free(&arc);
        return nullptr;
    }
    // From here the curve owns the arc: later failures free the curve alone, while the exits above
    // had to free the arc themselves.
    og_curve_add_loop(curve, arc);
    if (kind > 0 && og_vec_dist(p1, p3, dim) > 1e-6) {
        if (kind == 1) {
            // The closing segments run from p3 back to p1, so the loops follow each other head to
            // tail.
            if (og_spline* chord = og_line_segment(p3, p1, dim)) {
                og_curve_add_loop(curve, chord);
            }
        } else if (kind == 2) {
            double centre[3] = {0, 0, 0}, radius = 0, normal[3] = {0, 0, 0};
            if (og_circle_through_points(p1, p2, p3, dim, centre, &radius, normal) != 0) {
                *st = 4;
                og_curve_free(&curve);
                return nullptr;
            }
            if (og_spline* in = og_line_segment(p3, centre, dim)) {
                og_curve_add_loop(curve, in);
            }
            if (og_spline* out = og_line_segment(centre, p1, dim)) {
                og_curve_add_loop(curve, out);
            }
        }
    }
    og_curve_form_reset(curve);
    return curve;
}
