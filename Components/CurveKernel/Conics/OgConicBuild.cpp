/*
 * Builds conic arcs as rational quadratics with end weights 1, so the shape rests on the shoulder
 * point and its single weight w. Ellipse, parabola and hyperbola arcs are sampled at both ends and
 * the middle parameter; the end tangents meet at the shoulder, the middle point fixes w through
 * triangle areas, and og_conic_arc makes the spline. Ellipse arcs are first split into pieces of
 * at most a quarter turn, and very narrow pieces are cut out of a wider one. A caller's function
 * is approximated by recursive halving with the pieces joined in order. The remaining routines
 * find a shoulder, weight or shape value from points and tangents, and keep no state between
 * calls.
 */
#include "CurveKernel/Conics/OgConicBuild.h"

#include <cmath>

#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Objects/OgArgs.h"
#include "CurveKernel/Conics/OgConic.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Math/OgSolve.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplinePredicates.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

constexpr double kBuildPi = 3.141592653589793;
constexpr double kBuildTwoPi = 6.283185307179586;
// Sweeps and parameter ranges below this are no arc.
constexpr double kMinSweep = 1e-10;
// Ellipse pieces at most this wide are cut from a wider one: their tangents are too close to parallel.
constexpr double kShortPiece = 0.05;
// Weights of a fitted shoulder outside this range are not trusted.
constexpr double kMinWeight = 0.01;
constexpr double kMaxWeight = 99.0;
// Areas below this fraction of their sum count as zero.
constexpr double kSmallArea = 0.001;
// Halvings of the adaptive approximation before it gives up.
constexpr int kMaxDepth = 64;

// N . (a x b) of 3-D vectors.
double normal_area(const double* N, const double* a, const double* b) {
    double x[3];
    og_vec_cross(a, b, x);
    return og_vec_dot(N, x, 3);
}

// The three areas around Q of the triangles (P2, S), (P0, P2) and (S, P0): plane cross products, or in
// space triple products with N.
void areas_about(const double* P0, const double* S, const double* P2, const double* Q, const double* N,
                 int dim, double* b, double* c, double* d) {
    // The results are twice the signed areas, in proportion to the barycentric weights of P0, S
    // and P2 at Q. The three share a sign while Q is inside the triangle. An arc with unit end
    // weights and shoulder weight w satisfies c^2 = 4 w^2 b d, which is what the weight formulas
    // below solve for w.
    double u[3], v[3], x[3];
    double p0[3], s[3], p2[3], q[3];
    og_pad3(P0, dim, p0);
    og_pad3(S, dim, s);
    og_pad3(P2, dim, p2);
    og_pad3(Q, dim, q);
    og_vec_sub(p2, q, u, 3);
    og_vec_sub(s, q, v, 3);
    og_vec_sub(p0, q, x, 3);
    if (N == nullptr) {
        *b = og_cross2(u, v);
        *c = og_cross2(x, u);
        *d = og_cross2(v, x);
    } else {
        *b = normal_area(N, u, v);
        *c = normal_area(N, x, u);
        *d = normal_area(N, v, x);
    }
}

// The weight of the shoulder from its areas, |c| / (2 sqrt(|b d|)); 0 when the root vanishes.
double area_weight(double b, double c, double d) {
    double root = 2.0 * std::sqrt(std::fabs(b * d));
    return root < OG_TEN_EPS ? 0.0 : std::fabs(c) / root;
}

// The weight of the spatial and adaptive rules: 1 when an area is negligible, 0 when the signs differ.
double balanced_weight(double b, double c, double d) {
    if (og_same_sign3(b, c, d) == 0) {
        return 0.0;
    }
    double sum = std::fabs(b) + std::fabs(c) + std::fabs(d);
    // Q almost on a side of the triangle would drive the quotient towards 0 or a huge value, so
    // the parabola's weight is used instead. The test is relative to the sum, which makes it
    // independent of the model's size.
    if (std::fabs(b) < kSmallArea * sum || std::fabs(c) < kSmallArea * sum ||
        std::fabs(d) < kSmallArea * sum) {
        return 1.0;
    }
    double w = area_weight(b, c, d);
    return w > 0.0 ? w : 1.0;
}

// S = 2 Q - F with F the foot of Q on the chord P0 P2; false for a chord with |h|^2 below limit2.
bool mirrored_shoulder(const double* P0, const double* Q, const double* P2, int dim, double limit2,
                       double* S) {
    // Q ends up halfway between F and S. With F at the fraction t of the chord, the areas around Q
    // then give w = 1 / (2 sqrt(t (1 - t))): t = 0.5 gives 1, t = 0.2 gives 1.25. S is left
    // untouched when the result is false.
    double h[3], q[3], F[3];
    og_vec_sub(P2, P0, h, dim);
    double hh = og_vec_dot(h, h, dim);
    if (hh < limit2) {
        return false;
    }
    og_vec_sub(Q, P0, q, dim);
    og_vec_add_scaled(P0, og_vec_dot(q, h, dim) / hh, h, F, dim);
    for (int i = 0; i < dim; ++i) {
        S[i] = 2.0 * Q[i] - F[i];
    }
    return true;
}

// The conic of the curve point(x), tangent(x) from x0 to x1: its ends, the meeting point of the end
// tangents and the point at the middle parameter. Null for a zero tangent or tangents that do not meet.
template <class Point, class Tangent>
og_spline* arc_of_curve(Point point, Tangent tangent, double x0, double x1, int dim) {
    // Two ends, their tangents and one more point determine a conic, so for a curve that is a
    // conic the arc is exact, not a fit. For the unit circle from 0 to pi/2 the tangents meet at
    // (1, 1), the middle point is (0.7071, 0.7071) and the weight comes out as 0.7071. Ends half a
    // turn apart on an ellipse have parallel tangents and give null, so callers must keep the
    // sweep below that.
    double P0[3], P2[3], T0[3], T2[3], M[3], S[3];
    point(x0, P0);
    point(x1, P2);
    tangent(x0, T0);
    tangent(x1, T2);
    point(0.5 * (x0 + x1), M);
    if (og_vec_normalize(T0, dim) == 0 || og_vec_normalize(T2, dim) == 0 ||
        og_line_intersection(P0, T0, P2, T2, S, dim) == 0) {
        return nullptr;
    }
    return og_conic_arc_through_point(P0, S, P2, M, dim);
}

void ellipse_point(const double* C, const double* U, const double* V, double a, int dim, double* P) {
    og_vec_combine2_plus(std::cos(a), U, std::sin(a), V, C, P, dim);
}

void ellipse_tangent(const double* U, const double* V, double a, int dim, double* T) {
    og_vec_combine2(-std::sin(a), U, std::cos(a), V, T, dim);
}

struct Evaluation {
    double P[3];
    double T[3];
};

// Tries one conic over [a, b] and otherwise halves the range and joins the halves. Status 1 means
// that a call of fn failed or the depth ran out somewhere; status 2 means that nothing was built
// because the points coincide. With status 1 the result can still be a spline that lacks the
// failed part, so a caller must look at both.
og_spline* conic_from_function(double a, double b, og_point_tangent_fn fn, void* user, int dim, int depth,
                               int* status) {
    *status = 0;
    Evaluation ea{}, eb{}, ef{};
    double f = 0.5 * (a + b);
    if (depth > kMaxDepth || fn(a, user, ea.P, ea.T) != 0 || fn(b, user, eb.P, eb.T) != 0 ||
        fn(f, user, ef.P, ef.T) != 0) {
        *status = 1;
        return nullptr;
    }
    // Tangents are taken along increasing parameter; a run from a down to b travels against them,
    // and the corner test below needs them to point along the travel.
    if (a > b) {
        og_vec_negate(ea.T, ea.T, dim);
        og_vec_negate(eb.T, eb.T, dim);
        og_vec_negate(ef.T, ef.T, dim);
    }
    // The middle point is compared too, since a closed loop also has coincident ends but must be
    // subdivided, not dropped.
    if (og_vec_dist(ea.P, eb.P, dim) <= 1e-6 && og_vec_dist(ea.P, ef.P, dim) <= 1e-6 &&
        og_vec_dist(eb.P, ef.P, dim) <= 1e-6) {
        *status = 2;
        return nullptr;
    }
    // Knots must rise: a backward run carries the negated parameter.
    double ta = a <= b ? a : -a;
    double tb = a <= b ? b : -b;
    const double* Ta = ea.T;
    const double* Tb = eb.T;
    double D[3];
    og_vec_sub(eb.P, ea.P, D, dim);
    // Normal equations of lambda Ta + mu Tb = D, with g as their determinant. The corner is then
    // P(a) + lambda Ta, which is also P(b) - mu Tb when the tangent lines meet. The tangents are
    // not normalized, so g scales with their lengths as well as with the angle between them.
    double aa = og_vec_dot(Ta, Ta, dim), bb = og_vec_dot(Tb, Tb, dim), ab = og_vec_dot(Ta, Tb, dim);
    double da = og_vec_dot(D, Ta, dim), db = og_vec_dot(D, Tb, dim);
    double g = aa * bb - ab * ab;
    double lambda = 0.0, mu = 0.0;
    if (std::fabs(g) > OG_ROOT_EPS) {
        lambda = (bb * da - db * ab) / g;
        mu = (db * aa - da * ab) / g;
    }
    // Both factors must be positive: the corner has to lie ahead of the start and behind the end.
    // Otherwise the piece turns too far or has an inflection, and one arc of this kind cannot
    // follow it.
    if (std::fabs(g) > OG_ROOT_EPS && lambda > 1e-7 && mu > 1e-7) {
        double S[3], N[3];
        og_vec_add_scaled(ea.P, lambda, Ta, S, dim);
        const double* normal = nullptr;
        if (dim == 3) {
            og_plane_normal(ea.P, ef.P, eb.P, 3, N);
            normal = N;
        }
        double E = 0.0, F = 0.0, G = 0.0;
        areas_about(ea.P, S, eb.P, ef.P, normal, dim, &E, &F, &G);
        double w = balanced_weight(E, F, G);
        // A low weight means a wide sweep: on a circle the weight is cos(sweep / 2), so 0.3 is
        // about 145 degrees. Such pieces are halved, and so are those with weight 0, where the
        // middle point falls outside the triangle.
        if (w > 0.3) {
            return og_conic_arc(ea.P, S, eb.P, w, &ta, &tb, dim, -1);
        }
    } else {
        // Without a usable corner the piece may still be straight. The shoulder at the chord's
        // middle with weight 1 then gives a line segment run through at constant speed.
        double M[3];
        og_vec_mid(ea.P, eb.P, M, dim);
        if (og_segments_near(ea.P, Ta, ef.P, eb.P, Tb, 1e-6, dim) != 0) {
            return og_conic_arc(ea.P, M, eb.P, 1.0, &ta, &tb, dim, -1);
        }
    }
    int left_status = 0, right_status = 0;
    // Both halves evaluate fn at f again, so they share that end point and the join has matching
    // ends. The order matters: left must precede right for the knots to rise.
    og_spline* left = conic_from_function(a, f, fn, user, dim, depth + 1, &left_status);
    og_spline* right = conic_from_function(f, b, fn, user, dim, depth + 1, &right_status);
    if (left_status == 1 || right_status == 1) {
        *status = 1;
    }
    // A half that vanished or failed does not discard the other one; the caller gets what was
    // built, with the status telling which case it was.
    if (left == nullptr) {
        if (right == nullptr && *status == 0) {
            *status = 2;
        }
        return right;
    }
    if (right != nullptr) {
        og_spline_join(left, &right);
    }
    return left;
}

}  // namespace

// Classifies by the shoulder weight, assuming end weights of 1. Circles come out as OG_ELLIPSE,
// because the weight alone cannot tell them apart.
int og_conic_weight_type(double w) {
    if (w < 1.0 - OG_TEN_EPS) {
        return OG_ELLIPSE;
    }
    return w > 1.0 + OG_TEN_EPS ? OG_HYPERBOLA : OG_PARABOLA;
}

// Null t0 starts the domain at 0, and null t1 makes it as long as og_conic_chord_length gives. A
// negative ctype has the type derived from w; any other value is stored unchecked, so it must
// agree with w.
og_spline* og_conic_arc(const double* P0, const double* S, const double* P2, double w, const double* t0,
                        const double* t1, int dim, int ctype) {
    if (P0 == nullptr || S == nullptr || P2 == nullptr || dim < 1) {
        return nullptr;
    }
    double start = t0 != nullptr ? *t0 : 0.0;
    double end = t1 != nullptr ? *t1 : start + og_conic_chord_length(P0, S, P2, w, dim);
    // Written as a negation so that a NaN parameter or length is refused as well.
    if (!(end > start)) {
        return nullptr;  // coincident ends and shoulder give no domain
    }
    og_spline* s =
        og_spline_new(dim, nullptr, nullptr, ctype < 0 ? og_conic_weight_type(w) : ctype, 2, 1, 1, 0);
    og_spline_start_nodes(s, start, P0, 1.0);
    og_spline_next_node(s, &end, S, w);
    og_spline_next_node(s, nullptr, P2, 1.0);
    s->node = s->node0;
    s->form = 0;
    return s;
}

// The shape value s is the fraction of the way from the chord's middle to S at which the arc
// crosses that line. It maps to w = s / (1 - s): 0.25 gives 1/3 (ellipse), 0.5 gives 1 (parabola),
// 0.75 gives 3 (hyperbola). Values within tolerance of 0.5 are snapped so that w is exactly 1.
og_spline* og_conic_arc_shape(const double* P0, const double* S, const double* P2, double s, int dim) {
    if (!(s > 0.0 && s < 1.0)) {
        return nullptr;
    }
    int type = OG_PARABOLA;
    if (s < 0.5 - OG_TEN_EPS) {
        type = OG_ELLIPSE;
    } else if (s > 0.5 + OG_TEN_EPS) {
        type = OG_HYPERBOLA;
    } else {
        s = 0.5;
    }
    return og_conic_arc(P0, S, P2, s / (1.0 - s), nullptr, nullptr, dim, type);
}

// For P0 (0, 0), S (1, 1), P2 (2, 0) and Q (1, 1/3) all three areas are 2/3, so w = (2/3) / (2 *
// 2/3) = 0.5, an ellipse; Q (1, 1/2) gives 0.5, 1 and 0.5 and hence w = 1. Absolute values are
// used, so the direction of N does not matter.
og_spline* og_conic_arc_through_point(const double* P0, const double* S, const double* P2, const double* Q,
                                      int dim) {
    if (!og_plane_dim(dim)) {
        return nullptr;
    }
    double p0[3], s[3], p2[3], N[3];
    og_pad3(P0, dim, p0);
    og_pad3(S, dim, s);
    og_pad3(P2, dim, p2);
    if (og_plane_normal(p0, s, p2, 3, N) != 0) {
        return nullptr;
    }
    double ab = 0.0, ca = 0.0, bc = 0.0;
    // areas_about gives (P2, S), (P0, P2), (S, P0) around Q: a x b, c x a and b x c.
    areas_about(P0, S, P2, Q, N, dim, &ab, &ca, &bc);
    double w = 1.0;
    double product = std::fabs(ab) * std::fabs(bc);
    // When Q is on a side of the triangle the quotient has no meaning, and the weight stays 1; the
    // arc then need not pass through Q.
    if (product > OG_EPS && std::fabs(ca) > OG_EPS) {
        w = std::fabs(ca) / (2.0 * std::sqrt(product));
    }
    int type = og_conic_weight_type(w);
    if (type == OG_PARABOLA) {
        w = 1.0;
    }
    return og_conic_arc(P0, S, P2, w, nullptr, nullptr, dim, type);
}

// Brings the end weights to 1 by a change of parameter that keeps w1^2 / (w0 w2) and so the
// curve's shape: weights 4, 3, 1 become 1, 1.5, 1. Points at inner parameters do move along the
// curve. End weights of opposite sign or zero have no such form and are left alone.
void og_conic_normalize_weights(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->m != 2 || spline->rat != 1 || spline->node0 == nullptr) {
        return;
    }
    og_snode* p0 = spline->node0;
    og_snode* p1 = p0->next;
    og_snode* p2 = p1 != nullptr ? p1->next : nullptr;
    if (p2 == nullptr) {
        return;
    }
    const int d = spline->dim;
    double w0 = p0->Pw[d], w2 = p2->Pw[d];
    if ((w0 == 1.0 && w2 == 1.0) || !(w0 * w2 > 0.0)) {
        return;
    }
    p1->Pw[d] /= std::sqrt(w0 * w2);
    p0->Pw[d] = 1.0;
    p2->Pw[d] = 1.0;
}

// a0 and a1 are parameters of C + cos(a) U + sin(a) V, not geometric angles unless U and V are
// perpendicular and equally long. The arc runs from a0 to a1 in either direction. A sweep too
// small or a dim that is refused gives null with status 0, unlike a failed piece.
og_spline* og_ellipse_arc(const double* C, const double* U, const double* V, double a0, double a1, int dim,
                          int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    double d = std::fabs(a0 - a1);
    if (d <= kMinSweep || !og_plane_dim(dim)) {
        return nullptr;
    }
    if (d > kBuildTwoPi) {
        // More than one turn is cut to exactly one, keeping the start and the direction.
        a1 = a1 > a0 ? a0 + kBuildTwoPi : a0 - kBuildTwoPi;
        d = kBuildTwoPi;
    }
    int pieces = 4;
    // At most a quarter turn per piece keeps the end tangents well away from parallel: a sweep of
    // 2.0 takes two pieces of 1.0. The added tolerance stops rounding from splitting an exact
    // quarter, half or three-quarter turn once more.
    if (d <= 0.5 * kBuildPi + kMinSweep) {
        pieces = 1;
    } else if (d <= kBuildPi + kMinSweep) {
        pieces = 2;
    } else if (d <= 1.5 * kBuildPi + kMinSweep) {
        pieces = 3;
    }
    og_spline* result = nullptr;
    for (int j = 0; j < pieces; ++j) {
        // The outer ends use a0 and a1 themselves, so rounding in the interpolation cannot shift
        // them.
        double from = j == 0 ? a0 : a0 + (a1 - a0) * j / pieces;
        double to = j == pieces - 1 ? a1 : a0 + (a1 - a0) * (j + 1) / pieces;
        int piece_status = 0;
        og_spline* piece = og_ellipse_arc_piece(C, U, V, from, to, dim, &piece_status);
        // The loop goes on after a failure, so status 1 together with a result means that a piece
        // is absent from the arc.
        if (piece == nullptr) {
            *st = 1;
        } else if (result == nullptr) {
            result = piece;
        } else {
            og_spline_join(result, &piece);
        }
    }
    if (result != nullptr) {
        og_spline_form_reset(result);
    }
    return result;
}

og_spline* og_ellipse_arc_piece(const double* C, const double* U, const double* V, double a0, double a1,
                                int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    // og_ellipse_arc_short calls back into this function with a range at least 1 wide, far above
    // kShortPiece, so the two do not recurse any further.
    if (std::fabs(a0 - a1) <= kShortPiece) {
        return og_ellipse_arc_short(C, U, V, a0, a1, dim, st);
    }
    og_spline* piece =
        arc_of_curve([&](double a, double* P) { ellipse_point(C, U, V, a, dim, P); },
                     [&](double a, double* T) { ellipse_tangent(U, V, a, dim, T); }, a0, a1, dim);
    if (piece == nullptr) {
        *st = 1;
    }
    return piece;
}

og_spline* og_ellipse_arc_short(const double* C, const double* U, const double* V, double a0, double a1,
                                int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    double P0[3], P2[3];
    ellipse_point(C, U, V, a0, dim, P0);
    ellipse_point(C, U, V, a1, dim, P2);
    // Ends this close are joined by a straight segment, as locating them on the wider arc to
    // within a tolerance could not separate them reliably.
    if (og_vec_dist(P0, P2, dim) <= 1e-6) {
        double M[3];
        og_vec_mid(P0, P2, M, dim);
        return og_conic_arc(P0, M, P2, 1.0, nullptr, nullptr, dim, -1);
    }
    // Widened outwards on both sides, whichever way the arc runs, so both ends lie inside.
    double out = a1 >= a0 ? 0.5 : -0.5;
    int wide_status = 0;
    // A run from 1.0 to 0.98 is built from 1.5 to 0.48, a sweep of 1.02 whose tangents meet
    // cleanly.
    og_spline* wide = og_ellipse_arc_piece(C, U, V, a0 - out, a1 + out, dim, &wide_status);
    if (wide == nullptr) {
        *st = 1;
        return nullptr;
    }
    og_conic_info info;
    double t0 = 0.0, t1 = 0.0;
    int query_status = 0;
    og_spline* piece = nullptr;
    if (og_conic_point_parameter(wide, &info, P0, &t0, 1e-7, &query_status) == 1 &&
        og_conic_point_parameter(wide, &info, P2, &t1, 1e-7, &query_status) == 1) {
        piece = og_spline_sub(wide, t0, t1);
    }
    og_free(&wide);
    if (piece == nullptr) {
        *st = 1;
        return nullptr;
    }
    // A part cut from a rational arc generally has end weights other than 1, so they are restored
    // before the shoulder weight is compared. For a tiny sweep, cos(sweep / 2) can round to
    // exactly 1, and the stored type has to follow the weight.
    og_conic_normalize_weights(piece);
    if (piece->node0->next->Pw[dim] == 1.0) {
        piece->ctype = OG_PARABOLA;
    }
    return piece;
}

// Works from the angles of P0 and P2 alone: points off the ellipse are replaced by the ellipse
// points at the same parameters. U and V are taken as perpendicular unit axes with radii a and b.
og_spline* og_ellipse_arc_between_points(const double* C, const double* U, double a, const double* V,
                                         double b, const double* P0, const double* P2, int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (!og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    auto angle = [&](const double* P) {
        double x[3];
        og_vec_sub(P, C, x, dim);
        // With x = a cos(t) U + b sin(t) V both arguments become a b times the sine and cosine,
        // which recovers the parameter t, not the polar angle. Tiny angles snap to 0 so that a
        // slightly negative one does not turn into almost a full turn.
        double theta = std::atan2(og_vec_dot(x, V, dim) * a, og_vec_dot(x, U, dim) * b);
        if (std::fabs(theta) < OG_TEN_EPS) {
            theta = 0.0;
        }
        return theta < 0.0 ? theta + kBuildTwoPi : theta;
    };
    double theta0 = angle(P0), theta2 = angle(P2);
    // Coincident ends mean the whole ellipse. Otherwise the run goes from theta0 to theta2 without
    // wrapping past 0, and backwards when theta2 is smaller.
    if (std::fabs(theta2 - theta0) < 1e-6) {
        theta2 = theta0 + kBuildTwoPi;
    }
    double aU[3], bV[3];
    og_vec_scale(a, U, aU, dim);
    og_vec_scale(b, V, bV, dim);
    return og_ellipse_arc(C, aU, bV, theta0, theta2, dim, st);
}

// The curve is p + s q + s^2 r, so p is the vertex only when q and r are perpendicular.
og_spline* og_parabola_arc(const double* p, const double* q, const double* r, double x0, double x1, int dim) {
    if (!og_plane_dim(dim)) {
        return nullptr;
    }
    auto point = [&](double s, double* P) { og_vec_combine2_plus(s, q, s * s, r, p, P, dim); };
    auto tangent = [&](double s, double* T) { og_vec_add_scaled(q, 2.0 * s, r, T, dim); };
    return arc_of_curve(point, tangent, x0, x1, dim);
}

// Here axis is the tangent direction at the vertex, along which s is measured, and dir is the
// direction of opening. The curve is Vx + s u + s^2 / (4 f) dir: with f = 1, s = 2 lies 2 along u
// and 1 along dir. The ends are placed by their s alone, so points off the parabola are moved onto
// it along dir.
og_spline* og_parabola_arc_between_points(const double* Vx, const double* axis, const double* dir, double f,
                                          const double* P0, const double* P2, int dim) {
    if (!og_plane_dim(dim) || std::fabs(f) < OG_EPS) {
        return nullptr;
    }
    double u[3], r[3], x[3];
    og_vec_copy(axis, u, dim);
    og_vec_copy(dir, r, dim);
    if (og_vec_normalize(u, dim) == 0 || og_vec_normalize(r, dim) == 0) {
        return nullptr;
    }
    og_vec_scale(0.25 / f, r, r, dim);
    og_vec_sub(P0, Vx, x, dim);
    double s0 = og_vec_dot(u, x, dim);
    og_vec_sub(P2, Vx, x, dim);
    double s2 = og_vec_dot(u, x, dim);
    if (std::fabs(s0 - s2) <= kMinSweep) {
        return nullptr;
    }
    return og_parabola_arc(Vx, u, r, s0, s2, dim);
}

// The curve is p + s q + sqrt(1 + s^2) r, one branch on the side of r with its vertex at p + r for
// perpendicular q and r. The other branch needs r negated.
og_spline* og_hyperbola_arc(const double* p, const double* q, const double* r, double x0, double x1,
                            int dim) {
    if (!og_plane_dim(dim) || std::fabs(x0 - x1) <= kMinSweep) {
        return nullptr;
    }
    auto point = [&](double s, double* P) {
        og_vec_combine2_plus(s, q, std::sqrt(1.0 + s * s), r, p, P, dim);
    };
    auto tangent = [&](double s, double* T) { og_vec_add_scaled(q, s / std::sqrt(1.0 + s * s), r, T, dim); };
    return arc_of_curve(point, tangent, x0, x1, dim);
}

// U with a is the conjugate axis and V with b points to the vertex, the reverse of the usual a and
// b. The parameter is the component along U divided by a, hence the check on a. Which branch P0
// and P2 lie on is not read from them; V's direction decides it.
og_spline* og_hyperbola_arc_between_points(const double* C, const double* U, double a, const double* V,
                                           double b, const double* P0, const double* P2, int dim) {
    if (!og_plane_dim(dim) || std::fabs(a) < OG_EPS) {
        return nullptr;
    }
    double x[3], aU[3], bV[3];
    og_vec_sub(P0, C, x, dim);
    double s0 = og_vec_dot(x, U, dim) / a;
    og_vec_sub(P2, C, x, dim);
    double s2 = og_vec_dot(x, U, dim) / a;
    og_vec_scale(a, U, aU, dim);
    og_vec_scale(b, V, bV, dim);
    return og_hyperbola_arc(C, aU, bV, s0, s2, dim);
}

// Returns 1 when S is the corner of the end tangents, and 0 when S is the mirrored fallback or
// nothing could be found. The status separates the last two: on an error S and w are not set.
int og_conic_shoulder_2d(const double* P0, const double* T0, const double* Q, const double* P2,
                         const double* T2, double* S, double* w, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    double corner[2];
    if (og_tangent_corner_n(P0, T0, P2, T2, corner, 2) == 1) {
        double b = 0.0, c = 0.0, d = 0.0;
        areas_about(P0, corner, P2, Q, nullptr, 2, &b, &c, &d);
        if (og_same_sign3(b, c, d) != 0 && std::fabs(b) > OG_TEN_EPS && std::fabs(c) > OG_TEN_EPS &&
            std::fabs(d) > OG_TEN_EPS) {
            double x = area_weight(b, c, d);
            if (x == 0.0) {
                og_raise_error(OG_ERROR_CONIC_SHOULDER_2D, OG_MODULE_GEOMETRY, 2, st);
                return 0;
            }
            if (x >= kMinWeight && x <= kMaxWeight) {
                og_vec_copy(corner, S, 2);
                *w = x;
                return 1;
            }
        }
    }
    // Reached when the tangents have no usable corner, Q is outside the triangle or the weight is
    // out of range. The arc then keeps its ends but gives up the given tangents.
    if (!mirrored_shoulder(P0, Q, P2, 2, OG_TEN_EPS, S)) {
        og_raise_error(OG_ERROR_CONIC_SHOULDER_2D, OG_MODULE_GEOMETRY, 2, st);
        return 0;
    }
    double b = 0.0, c = 0.0, d = 0.0;
    areas_about(P0, S, P2, Q, nullptr, 2, &b, &c, &d);
    double x = 0.0;
    if (og_same_sign3(b, c, d) != 0 && std::fabs(b) > OG_TEN_EPS && std::fabs(c) > OG_TEN_EPS &&
        std::fabs(d) > OG_TEN_EPS) {
        x = area_weight(b, c, d);
    }
    *w = x >= kMinWeight && x <= kMaxWeight ? x : 1.0;
    return 0;
}

// Unlike the 2-D rule, a corner of the tangents is kept whatever the areas say, with weight 1 when
// Q is outside the triangle; the fallback's weight is 1 too. S and w are set on every path: for
// coincident ends S is Q, with status 3 and result 0.
int og_conic_shoulder_3d(const double* P0, const double* T0, const double* Q, const double* P2,
                         const double* T2, const double* N, double* S, double* w, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    double corner[3];
    if (og_tangent_corner_n(P0, T0, P2, T2, corner, 3) == 1) {
        double b = 0.0, c = 0.0, d = 0.0;
        areas_about(P0, corner, P2, Q, N, 3, &b, &c, &d);
        double x = balanced_weight(b, c, d);
        og_vec_copy(corner, S, 3);
        *w = x > 0.0 ? x : 1.0;
        return 1;
    }
    *w = 1.0;
    if (!mirrored_shoulder(P0, Q, P2, 3, 1e-12, S)) {
        og_vec_copy(Q, S, 3);
        og_raise_error(OG_ERROR_CONIC_SHOULDER_3D, OG_MODULE_GEOMETRY, 3, st);
        *st = 3;
    }
    return 0;
}

// ratio is how far X lies from R towards the chord P Q, u where the line through R and X meets the
// chord. Both default to 0.5. With kind 1 the chord's middle is imposed, and ratio may already be
// changed when the result is 0 because X is off the line from R to that middle.
int og_conic_mid_parameter(const double* P, const double* Q, int kind, const double* R, const double* X,
                           double tol, double* ratio, double* u) {
    *ratio = 0.5;
    *u = 0.5;
    if (kind == 0 || og_vec_dist(X, R, 3) <= 1e-6) {
        return 0;
    }
    if (kind == 1) {
        double M[3], E[3], D[3], F[3];
        og_vec_mid(P, Q, M, 3);
        og_vec_sub(M, R, E, 3);
        og_vec_sub(X, R, D, 3);
        double ee = og_vec_dot(E, E, 3);
        double r = ee < OG_EPS ? 0.5 : og_vec_dot(D, E, 3) / ee;
        if (!(r > 0.1 && r < 0.9)) {
            return 0;
        }
        *ratio = r;
        og_vec_add_scaled(R, r, E, F, 3);
        return og_vec_dist(X, F, 3) <= 1e-6 ? 1 : 0;
    }
    // Closest points of R + x (X - R) and P + y (Q - P).
    double a[3], b[3], c[3], xy[2];
    og_vec_sub(X, R, a, 3);
    og_vec_sub(Q, P, b, 3);
    og_vec_sub(P, R, c, 3);
    double aa = og_vec_dot(a, a, 3), ab = og_vec_dot(a, b, 3), bb = og_vec_dot(b, b, 3);
    if (og_solve2(xy, aa, -ab, og_vec_dot(c, a, 3), ab, -bb, og_vec_dot(c, b, 3)) == 0 || xy[0] == 0.0) {
        return 0;
    }
    // The solution x scales X - R up to the chord, so its reciprocal is X's share of that
    // distance: x = 2 means X is halfway.
    double r = 1.0 / xy[0], y = xy[1];
    if (!(r > 0.1 && r < 0.9 && y > 0.0 && y < 1.0)) {
        return 0;
    }
    double length = std::sqrt(bb);
    if (length < 2.0 * tol) {
        y = 0.5;
    } else if (y < 0.45) {
        // Moves u towards the middle by twice tol measured along the chord, but not past 0.5:
        // length 10, tol 0.01 and y = 0.3 give 0.302. Values from 0.45 to 0.55 stay as they are.
        y = std::fmin(y + 2.0 * tol / length, 0.5);
    } else if (y > 0.55) {
        y = std::fmax(y - 2.0 * tol / length, 0.5);
    }
    *ratio = r;
    *u = y;
    return 1;
}

// Inverse of og_conic_arc_shape: s = c / (2 sqrt(b d) + c) equals w / (1 + w). For P0 (0, 0), S
// (1, 1), P2 (2, 0) and Q (1, 1/3) the parts are 2/3 each and s = 1/3, that is w = 0.5.
int og_conic_shape_from_areas(const double* P0, const double* S, const double* P2, const double* Q, double* s,
                              int dim) {
    *s = 0.5;
    double p0[3], sh[3], p2[3], q[3], x[3], y[3];
    og_pad3(P0, dim, p0);
    og_pad3(S, dim, sh);
    og_pad3(P2, dim, p2);
    og_pad3(Q, dim, q);
    auto area = [&](const double* from, const double* to1, const double* to2) {
        og_vec_sub(to1, from, x, 3);
        og_vec_sub(to2, from, y, 3);
        return og_cross_length(x, y);
    };
    double a = area(p0, p2, sh);
    double b = area(q, p2, sh);
    double c = area(q, p0, p2);
    double d = area(q, sh, p0);
    double root = 2.0 * std::sqrt(b * d);
    // The areas are unsigned, so a point outside the triangle shows as two parts adding up to more
    // than the whole. It is refused, as is Q almost on a side, and s stays 0.5.
    if (a < b + c || a < b + d || a < c + d || b < kSmallArea * a || c < kSmallArea * a ||
        d < kSmallArea * a || root + c < OG_TEN_EPS) {
        return 0;
    }
    *s = c / (root + c);
    return 1;
}

int og_same_sign3(double a, double b, double c) {
    return (a >= 0.0 && b > 0.0 && c >= 0.0) || (a <= 0.0 && b <= 0.0 && c <= 0.0) ? 1 : 0;
}

// fn must return 0 on success and fill the point and the tangent for increasing parameter, even
// when a > b. In that case the result's domain runs from -a to -b.
og_spline* og_conic_arc_from_function(double a, double b, og_point_tangent_fn fn, void* user, int dim,
                                      int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (fn == nullptr || !og_plane_dim(dim)) {
        *st = 1;
        return nullptr;
    }
    return conic_from_function(a, b, fn, user, dim, 0, st);
}

og_curve* og_conic_curve(const double* P0, const double* S, const double* P2, double w, const double* t0,
                         const double* t1, int dim, int ctype) {
    return og_curve_from_spline(og_conic_arc(P0, S, P2, w, t0, t1, dim, ctype));
}
