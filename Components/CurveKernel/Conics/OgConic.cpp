/*
 * Finds out which conic a span of degree 2 is and measures it, and also goes between conics and
 * the coefficients of their implicit equations. og_conic_recognize reduces the control triangle to
 * a few products in og_conic_info; the measuring routines read that record and refill it when it
 * belongs to another spline or span. og_implicit_conic_classify turns an equation into axes and
 * radii, from which og_conic_from_implicit builds the arc between two points and has it recognised
 * again.
 */
#include "CurveKernel/Conics/OgConic.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Conics/OgLineSegment.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"

// Only the two pointers are compared. After control points or weights are changed in place, the
// record still counts as current and the caller has to run og_conic_recognize again.
int og_conic_info_current(const og_conic_info* info, const og_spline* spline) {
    return info != nullptr && spline != nullptr && info->spline == spline && info->span == spline->node ? 1
                                                                                                        : 0;
}

namespace {

// The type depends on k = w0 w2 / w1^2 - 1: positive for an ellipse, zero for a parabola, negative
// for a hyperbola. End weights of 1 with w1 = 0.7071, 1 and 2 give k = 1, 0 and -0.75. A spline
// without weights keeps 1, 1, 1 and is therefore a parabola. The products are stored before the
// triangle is tested, so they can be filled in although the answer is OG_CONIC_NONE.
int analyse(const og_spline* s, og_conic_info* info) {
    const og_snode* p[3];
    p[0] = s->node0;  // always a one-span spline here
    p[1] = p[0] != nullptr ? p[0]->next : nullptr;
    p[2] = p[1] != nullptr ? p[1]->next : nullptr;
    if (p[2] == nullptr || p[0]->Pw == nullptr || p[1]->Pw == nullptr || p[2]->Pw == nullptr || s->dim < 2 ||
        s->dim > 3) {
        return OG_CONIC_NONE;
    }
    double* P[3] = {info->P0, info->P1, info->P2};
    double w[3] = {1.0, 1.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        if (s->rat != 0) {
            w[i] = p[i]->Pw[s->dim];
        }
        // Homogeneous points are divided by their weight, so both rational forms give the same analysis.
        double scale = s->rat == -1 && w[i] != 0.0 ? 1.0 / w[i] : 1.0;
        for (int c = 0; c < 3; ++c) {
            P[i][c] = c < s->dim ? p[i]->Pw[c] * scale : 0.0;
        }
    }
    info->w0 = w[0];
    info->w1 = w[1];
    info->w2 = w[2];
    og_vec_sub(info->P0, info->P1, info->A, 3);
    og_vec_sub(info->P2, info->P1, info->B, 3);
    info->AA = og_vec_dot(info->A, info->A, 3);
    info->AB = og_vec_dot(info->A, info->B, 3);
    info->BB = og_vec_dot(info->B, info->B, 3);
    // D2 is the squared length of P2 - P0 and S2 that of A + B, both formed from the products
    // already at hand.
    info->D2 = info->AA + info->BB - 2.0 * info->AB;
    info->S2 = info->D2 + 4.0 * info->AB;
    info->v = w[1] != 0.0 ? w[0] * w[2] / (4.0 * w[1] * w[1]) : HUGE_VAL;
    info->k = 4.0 * info->v - 1.0;
    // The squared area of the parallelogram of A and B. It vanishes when the control points are
    // collinear or coincide, and the test further down then answers OG_CONIC_NONE.
    info->G = info->AA * info->BB - info->AB * info->AB;
    info->a_half = info->v * info->D2 + info->AB;
    info->b_prod = info->k * info->G;
    info->G_neg = -info->G;
    info->t0 = s->node0->t != nullptr ? *s->node0->t : 0.0;
    info->t1 = s->noden != nullptr && s->noden->t != nullptr ? *s->noden->t : 1.0;
    if (std::fabs(info->G_neg) < OG_TEN_EPS) {
        return OG_CONIC_NONE;
    }
    if (s->dim == 3) {
        og_vec_cross(info->B, info->A, info->normal);
        double length = og_vec_length(info->normal, 3);
        if (length < OG_EPS) {
            return OG_CONIC_NONE;
        }
        og_vec_scale(1.0 / length, info->normal, info->normal, 3);
    } else {
        double turn = info->A[0] * info->B[1] - info->A[1] * info->B[0];
        og_vec_set3(info->normal, 0.0, 0.0, turn > 0.0 ? 1.0 : -1.0);
    }
    // The axes belong to the roots of x^2 - 2 a_half x + b_prod, and a circle is the case of equal
    // roots, b_prod = a_half^2. The corner (1,0), (1,1), (0,1) with w1 = 0.7071 has a_half = 1 and
    // b_prod = 1, a circle. Stretched to (2,0), (2,1), (0,1) it has 2.5 and 4, so 1 - 4 / 6.25 =
    // 0.36 makes it an ellipse.
    if (info->k > 1e-12) {
        double a2 = info->a_half * info->a_half;
        return std::fabs(1.0 - info->b_prod / a2) < 1e-6 ? OG_CONIC_CIRCLE : OG_CONIC_ELLIPSE;
    }
    return info->k < -1e-12 ? OG_CONIC_HYPERBOLA : OG_CONIC_PARABOLA;
}

}  // namespace

int og_conic_recognize(og_spline* spline, og_conic_info* info) {
    if (spline == nullptr || info == nullptr) {
        return OG_CONIC_NONE;
    }
    // Cleared first, so nothing of an earlier spline survives an early return. The record has to
    // stay a plain structure for this to be valid.
    std::memset(info, 0, sizeof *info);
    info->spline = spline;
    info->span = spline->node;
    info->dim = spline->dim;
    if (spline->m == 1) {
        info->type = OG_CONIC_LINE;
        return info->type;
    }
    if (spline->m != 2 || spline->node0 == nullptr) {
        return OG_CONIC_NONE;
    }
    if (spline->n > 1) {
        // The current span alone, as a one-span Bezier spline with Cartesian points and its weights.
        if (spline->node == nullptr) {
            spline->node = spline->node0;
            info->span = spline->node;
        }
        og_spline* piece = og_spline_extract_span(spline, nullptr);
        if (piece == nullptr) {
            return OG_CONIC_NONE;
        }
        // The record holds copies of the numbers and keeps pointing at the original spline, so the
        // extracted piece can go right after the analysis.
        info->type = analyse(piece, info);
        og_pool_spline_free(&piece);
    } else {
        info->type = analyse(spline, info);
    }
    return info->type;
}

int og_conic_type(og_spline* spline) {
    og_conic_info info;
    return og_conic_recognize(spline, &info);
}

namespace {

constexpr double kConicTwoPi = 6.283185307179586;
constexpr double kPointTol = 1e-6;

// info when it is current for the spline, else refilled; a null info uses the temporary.
og_conic_info* current_info(og_spline* spline, og_conic_info* info, og_conic_info* temp) {
    og_conic_info* i = info != nullptr ? info : temp;
    if (og_conic_info_current(i, spline) == 0) {
        og_conic_recognize(spline, i);
    }
    return i;
}

void put(const double* p, double* out, int dim) {
    if (out != nullptr) {
        og_vec_copy(p, out, dim);
    }
}

void put_value(double x, double* out) {
    if (out != nullptr) {
        *out = x;
    }
}

// alpha A + beta B.
void combine(const og_conic_info* i, double alpha, double beta, double* out) {
    og_vec_combine2(alpha, i->A, beta, i->B, out, 3);
}

// The centre P1 + (2v / k)(A + B) of an ellipse or hyperbola.
void central_point(const og_conic_info* i, double* C) {
    double AB[3];
    og_vec_add(i->A, i->B, AB, 3);
    // k is not zero here, since both callers have already excluded the parabola. For the quarter
    // of the unit circle the factor is 2 * 0.5 / 1 = 1 and (1,1) + (-1,-1) gives (0,0).
    og_vec_add_scaled(i->P1, 2.0 * i->v / i->k, AB, C, 3);
}

// The unit axis of eigenvalue lambda, turned so that P2 lies on its positive side of C.
bool axis_towards_p2(const og_conic_info* i, const double* C, double lambda, double* w) {
    double alpha = 0.0, beta = 0.0, x[3];
    og_conic_axis_dir(i->AA, i->AB, i->BB, i->v, i->G, lambda, &alpha, &beta);
    combine(i, alpha, beta, w);
    if (og_vec_normalize(w, 3) == 0) {
        return false;
    }
    og_vec_sub(i->P2, C, x, 3);
    if (og_vec_dot(x, w, 3) < 0.0) {
        og_vec_negate(w, w, 3);
    }
    return true;
}

double root_of(double x) {
    return std::sqrt(std::fmax(x, 0.0));
}

}  // namespace

// Either row of the singular 2 x 2 system yields the same direction, (gp, M) or (L, gp). The row
// with the larger diagonal entry is taken, because the other may vanish. For a circle both vanish:
// A = (0,-1), B = (-1,0), v = 0.5 and lambda = 1 make L, M and gp zero, and alpha and beta come
// back as 0.
void og_conic_axis_dir(double AA, double AB, double BB, double v, double G, double lambda, double* alpha,
                       double* beta) {
    double g = (2.0 * v - 1.0) * G;
    double L = BB * lambda - 2.0 * v * G;
    double M = AA * lambda - 2.0 * v * G;
    double gp = g - AB * lambda;
    double x = gp, y = M;
    if (std::fabs(L) > std::fabs(M)) {
        x = L;
        y = gp;
    }
    // The length of x A + y B, so the direction is a unit vector whichever pair was taken.
    double length = std::sqrt(std::fmax(AA * x * x + 2.0 * AB * x * y + BB * y * y, 0.0));
    *alpha = length > 0.0 ? x / length : 0.0;
    *beta = length > 0.0 ? y / length : 0.0;
}

int og_conic_circle(og_spline* spline, og_conic_info* info, double* centre, double* radius, double* normal) {
    og_conic_info temp;
    const og_conic_info* i = current_info(spline, info, &temp);
    // The null test has to come before i->type, because for a null spline the record was not
    // filled.
    if (spline == nullptr || i->type != OG_CONIC_CIRCLE || i->AA <= 0.0) {
        return 0;
    }
    double q[3], chord[3], C[3];
    // A is the tangent at P0, so the part of B perpendicular to it points from P0 to the centre.
    og_vec_add_scaled(i->B, -i->AB / i->AA, i->A, q, 3);
    if (og_vec_normalize(q, 3) == 0) {
        return 0;
    }
    double bq = og_vec_dot(i->B, q, 3);
    if (bq == 0.0) {
        return 0;
    }
    og_vec_sub(i->P2, i->P0, chord, 3);
    // The centre P0 + x q must also lie on the normal at P2, so (P2 - centre) . B = 0, which gives
    // x. As q is a unit vector, x is the radius too. For (1,0), (1,1), (0,1): q = (-1,0), x = 1 /
    // 1 and the centre is (0,0).
    double x = og_vec_dot(i->B, chord, 3) / bq;
    og_vec_add_scaled(i->P0, x, q, C, 3);
    put(C, centre, i->dim);
    put_value(x, radius);
    put(i->normal, normal, 3);
    return 1;
}

// The outputs are written after both axes have been found, so an answer of 0 leaves them as they
// were. Points get the spline's dimension, the normal gets three coordinates.
int og_conic_ellipse(og_spline* spline, og_conic_info* info, double* centre, double* focus1, double* focus2,
                     double* major_end, double* minor_end, double* r1, double* r2, double* normal) {
    og_conic_info temp;
    const og_conic_info* i = current_info(spline, info, &temp);
    if (spline == nullptr || i->type != OG_CONIC_ELLIPSE) {
        return 0;
    }
    // Rounding can push the discriminant of a nearly circular ellipse below zero; root_of then
    // takes it as 0.
    double m = root_of(i->a_half * i->a_half - i->b_prod);
    double low = 0.0, high = 0.0;
    // The root of the larger magnitude first; the other from the product, which keeps its precision.
    if (i->a_half > 0.0) {
        high = i->a_half + m;
        low = i->b_prod / high;
    } else {
        low = i->a_half - m;
        high = i->b_prod / low;
    }
    double scale = 2.0 * i->v / i->k * i->G;
    if (!(low > 0.0 && high > 0.0)) {
        return 0;
    }
    // A squared radius is scale / root, so the smaller root belongs to the major axis. For (2,0),
    // (2,1), (0,1) with w1 = 0.7071 the roots are 1 and 4 and scale is 4, which gives the radii 2
    // and 1.
    double major = root_of(scale / low), minor = root_of(scale / high);
    double C[3], w1[3], w2[3], P[3];
    central_point(i, C);
    if (!axis_towards_p2(i, C, low, w1) || !axis_towards_p2(i, C, high, w2)) {
        return 0;
    }
    put(C, centre, i->dim);
    // The distance from centre to focus; radii 2 and 1 give 1.7321.
    double e = root_of(major * major - minor * minor);
    og_vec_add_scaled(C, e, w1, P, 3);
    put(P, focus1, i->dim);
    og_vec_add_scaled(C, -e, w1, P, 3);
    put(P, focus2, i->dim);
    og_vec_add_scaled(C, major, w1, P, 3);
    put(P, major_end, i->dim);
    og_vec_add_scaled(C, minor, w2, P, 3);
    put(P, minor_end, i->dim);
    put_value(major, r1);
    put_value(minor, r2);
    put(i->normal, normal, 3);
    return 1;
}

int og_conic_hyperbola(og_spline* spline, og_conic_info* info, double* centre, double* focus, double* vertex,
                       double* a, double* side1, double* side2, double* normal) {
    og_conic_info temp;
    const og_conic_info* i = current_info(spline, info, &temp);
    if (spline == nullptr || i->type != OG_CONIC_HYPERBOLA) {
        return 0;
    }
    double m = root_of(i->a_half * i->a_half - i->b_prod);
    // b_prod is negative here, so the roots have opposite signs and the negative one belongs to
    // the axis through the vertices. With a positive a_half it is taken from the product, which
    // avoids subtracting two nearly equal numbers.
    double lambda = i->a_half > 0.0 ? i->b_prod / (i->a_half + m) : i->a_half - m;
    if (lambda == 0.0) {
        return 0;
    }
    double t = root_of(2.0 * i->v / i->k * i->G / lambda);
    double C[3], w[3], V[3], u[3], n[3], P[3];
    central_point(i, C);
    // Turning the axis towards P2 also chooses the branch: V below is the vertex on the side of
    // the given span.
    if (!axis_towards_p2(i, C, lambda, w)) {
        return 0;
    }
    og_vec_add_scaled(C, t, w, V, 3);
    og_vec_sub(i->P2, V, u, 3);
    // With P2 in the vertex itself there would be nothing to measure, so P0 takes its place.
    if (og_vec_length(u, 3) < kPointTol) {
        og_vec_sub(i->P0, V, u, 3);
    }
    double c = std::fabs(og_vec_dot(u, w, 3));
    double denominator = (2.0 * t + c) * c;
    if (!(denominator > 0.0)) {
        return 0;
    }
    // For a point c beyond the vertex and y off the axis, the equation of the hyperbola gives (b /
    // t)^2 = y^2 / ((2t + c) c). With t = 1 and the point (2, 1.7321) that is 3 / 3 = 1, so b = 1
    // and the focus lies 1.4142 from the centre.
    double ratio2 = (og_vec_dot(u, u, 3) - c * c) / denominator;
    if (i->dim == 3) {
        double ab[3];
        og_vec_cross(i->A, i->B, ab);
        og_vec_normalize(ab, 3);
        og_vec_cross(ab, w, n);
    } else {
        og_vec_set3(n, -w[1], w[0], 0.0);
    }
    put(C, centre, i->dim);
    put(V, vertex, i->dim);
    og_vec_add_scaled(C, std::sqrt(ratio2 + 1.0) * t, w, P, 3);
    put(P, focus, i->dim);
    double b = root_of(ratio2) * t;
    // The two side points lie beside the vertex at the distance b, so the lines from C through
    // them are the asymptotes.
    og_vec_add_scaled(V, b, n, P, 3);
    put(P, side1, i->dim);
    og_vec_add_scaled(V, -b, n, P, 3);
    put(P, side2, i->dim);
    put_value(t, a);
    put(i->normal, normal, 3);
    return 1;
}

int og_conic_parabola(og_spline* spline, og_conic_info* info, double* focus, double* vertex, double* normal) {
    og_conic_info temp;
    const og_conic_info* i = current_info(spline, info, &temp);
    if (spline == nullptr || i->type != OG_CONIC_PARABOLA || !(i->S2 > 0.0)) {
        return 0;
    }
    double P[3];
    // x + y = 1, and y is the parameter of the vertex when the weights are equal, as a point of
    // the parabola is P1 + (1 - t)^2 A + t^2 B. For (-1,1), (0,-1), (1,1) S2 is 16, x = y = 0.5,
    // the vertex is (0,0) and the focus (0,0.25).
    double x = (i->BB + i->AB) / i->S2, y = (i->AB + i->AA) / i->S2;
    og_vec_combine2_plus(x * x, i->A, y * y, i->B, i->P1, P, 3);
    put(P, vertex, i->dim);
    og_vec_combine2_plus(i->BB / i->S2, i->A, i->AA / i->S2, i->B, i->P1, P, 3);
    put(P, focus, i->dim);
    put(i->normal, normal, 3);
    return 1;
}

int og_conic_describe(og_spline* spline, og_conic* conic, int* status) {
    int local = 0;
    int* st = status != nullptr ? status : &local;
    *st = 0;
    if (conic == nullptr) {
        return OG_CONIC_NONE;
    }
    // Fields that the type found does not use stay zero, such as r2 of a circle or a hyperbola.
    std::memset(conic, 0, sizeof *conic);
    og_conic_info info;
    int type = og_conic_recognize(spline, &info);
    conic->dim = info.dim;
    conic->spline = spline;
    conic->span = info.span;
    og_vec_copy(info.normal, conic->normal, 3);
    int found = 0;
    // The routines get the record just filled, so the span is not analysed again. They are given
    // no place for the normal because it has been copied above.
    switch (type) {
    case OG_CONIC_LINE:
        found = 1;
        break;
    case OG_CONIC_PARABOLA:
        found = og_conic_parabola(spline, &info, conic->focus, conic->vertex, nullptr);
        break;
    case OG_CONIC_CIRCLE:
        found = og_conic_circle(spline, &info, conic->centre, &conic->r1, nullptr);
        break;
    case OG_CONIC_ELLIPSE:
        found = og_conic_ellipse(spline, &info, conic->centre, conic->focus, conic->focus2, conic->major_end,
                                 conic->minor_end, &conic->r1, &conic->r2, nullptr);
        break;
    case OG_CONIC_HYPERBOLA:
        found = og_conic_hyperbola(spline, &info, conic->centre, conic->focus, conic->vertex, &conic->r1,
                                   conic->side[0], conic->side[1], nullptr);
        break;
    default:
        break;
    }
    // Status 1 separates a span that was recognised but could not be measured from one that is no
    // conic; both are described as OG_CONIC_NONE.
    if (type != OG_CONIC_NONE && found == 0) {
        *st = 1;
    }
    conic->type = found != 0 ? type : OG_CONIC_NONE;
    return conic->type;
}

// The equation is a x^2 + b xy + c y^2 + d x + e y + f = 0. The axes are turned until the mixed
// term is gone, then the two square coefficients that remain decide: both give a central conic,
// one a parabola, none a line. For a hyperbola r1 and dir1 belong to the axis through the
// vertices; for a parabola dir1 is the opening direction, r1 the focal distance and r2 is 0.
int og_implicit_conic_classify(double a, double b, double c, double d, double e, double f, int dim,
                               double* centre, double* dir1, double* r1, double* dir2, double* r2) {
    const int n = dim < 3 ? dim : 3;
    double zero[3] = {0.0, 0.0, 0.0};
    double u[3] = {1.0, 0.0, 0.0}, w[3] = {0.0, 1.0, 0.0};
    double Ap = a, Cp = c, L = d, M = e;
    if (std::fabs(b) >= OG_EPS) {
        double r = std::sqrt((a - c) * (a - c) + b * b);
        double t = 0.0, s = 1.0;
        if (r >= 1e-12) {
            // t and s are the cosine and sine of twice the rotation angle. For a negative b both
            // signs are turned, which keeps the angle between 0 and 90 degrees and lets sn and cs
            // be taken as positive roots.
            t = (b > 0.0 ? a - c : c - a) / r;
            s = std::fabs(b / r);
        }
        double sin2 = 0.5 * (1.0 - t);
        double cos2 = 1.0 - sin2;
        double sn = std::sqrt(std::fmax(sin2, 0.0)), cs = std::sqrt(std::fmax(cos2, 0.0));
        og_vec_set3(u, cs, sn, 0.0);
        og_vec_set3(w, -sn, cs, 0.0);
        // For xy - 1 = 0 the angle is 45 degrees, Ap = 0.5 and Cp = -0.5. Cp follows from the sum
        // of the two, which a rotation does not change.
        Ap = 0.5 * s * b + cos2 * a + sin2 * c;
        Cp = a + c - Ap;
        L = cs * d + sn * e;
        M = cs * e - sn * d;
    }
    // Every result leaves through here, so the outputs that were asked for are set in each case,
    // with zeros when there is no conic.
    auto answer = [&](int type, const double* point, const double* axis1, double radius1, const double* axis2,
                      double radius2) {
        put(point, centre, n);
        put(axis1, dir1, n);
        put(axis2, dir2, n);
        put_value(radius1, r1);
        put_value(radius2, r2);
        return type;
    };
    double P[3];
    bool a_big = std::fabs(Ap) > OG_EPS, c_big = std::fabs(Cp) > OG_EPS;
    if (a_big && c_big) {
        // F is what remains on the right side after completing the squares, and su and sw are the
        // signed squares of the radii. For xy - 1 = 0 they are 2 and -2: a hyperbola with radius
        // 1.4142 along (0.7071, 0.7071).
        double F = -(f - L * L / (4.0 * Ap) - M * M / (4.0 * Cp));
        double su = F / Ap, sw = F / Cp;
        // No real curve: nothing spans, or both squared radii are negative.
        if ((std::fabs(su) <= OG_EPS && std::fabs(sw) <= OG_EPS) || (su < 0.0 && sw < 0.0)) {
            return answer(OG_CONIC_NONE, zero, zero, 0.0, zero, 0.0);
        }
        og_vec_combine2(-L / (2.0 * Ap), u, -M / (2.0 * Cp), w, P, 3);
        // The roots keep their signs so that a hyperbola with equal radii, here 1.4142 and
        // -1.4142, is not taken for a circle.
        double ru = std::copysign(std::sqrt(std::fabs(su)), su), rw = std::copysign(std::sqrt(std::fabs(sw)), sw);
        if (std::fabs(ru - rw) < 1e-6) {
            double radius = std::sqrt(std::fmax((d * d + e * e - 4.0 * Ap * f) / (4.0 * Ap * Ap), 0.0));
            return answer(OG_CONIC_CIRCLE, P, u, radius, w, radius);
        }
        int type = su * sw > 0.0 ? OG_CONIC_ELLIPSE : OG_CONIC_HYPERBOLA;
        // Putting the larger signed square first gives the major axis of an ellipse and the axis
        // through the vertices of a hyperbola, whose other square is negative.
        if (su >= sw) {
            return answer(type, P, u, std::sqrt(std::fabs(su)), w, std::sqrt(std::fabs(sw)));
        }
        return answer(type, P, w, std::sqrt(std::fabs(sw)), u, std::sqrt(std::fabs(su)));
    }
    if (a_big) {
        // A' X^2 + L X + M Y + f = 0: the axis along w, opening where -A' / M points.
        if (std::fabs(M) < OG_EPS) {
            return answer(OG_CONIC_NONE, zero, zero, 0.0, zero, 0.0);
        }
        // The vertex comes from completing the square in X. For x^2 - y = 0 it is (0,0), -Ap / M =
        // 1 keeps the axis at +y and the focal distance is 1 / 4.
        og_vec_combine2(-L / (2.0 * Ap), u, (L * L / (4.0 * Ap) - f) / M, w, P, 3);
        double axis[3];
        og_vec_scale(-Ap / M > 0.0 ? 1.0 : -1.0, w, axis, 3);
        return answer(OG_CONIC_PARABOLA, P, axis, std::fabs(M / (4.0 * Ap)), u, 0.0);
    }
    if (c_big) {
        // C' Y^2 + L X + M Y + f = 0: the axis along u; without L there is no parabola.
        if (std::fabs(L) < OG_EPS) {
            return answer(OG_CONIC_NONE, zero, zero, 0.0, zero, 0.0);
        }
        og_vec_combine2((M * M / (4.0 * Cp) - f) / L, u, -M / (2.0 * Cp), w, P, 3);
        double axis[3];
        og_vec_scale(-Cp / L > 0.0 ? 1.0 : -1.0, u, axis, 3);
        return answer(OG_CONIC_PARABOLA, P, axis, std::fabs(L / (4.0 * Cp)), w, 0.0);
    }
    double D[3];
    if (std::fabs(M) > OG_EPS) {
        // The point where the line crosses the w axis; x + 2y - 4 = 0 gives (0,2) and the
        // direction (2,-1) before scaling.
        og_vec_scale(-f / M, w, P, 3);
        og_vec_combine2(M, u, -L, w, D, 3);
    } else if (std::fabs(L) > OG_EPS) {
        og_vec_scale(-f / L, u, P, 3);
        og_vec_copy(w, D, 3);
    } else {
        return answer(OG_CONIC_NONE, zero, zero, 0.0, zero, 0.0);
    }
    og_vec_normalize(D, 3);
    double side[3] = {-D[1], D[0], 0.0};
    return answer(OG_CONIC_LINE, P, D, 0.0, side, 0.0);
}

og_spline* og_conic_from_implicit(double a, double b, double c, double d, double e, double f, const double* p,
                                  const double* q, int dim, int* status) {
    int local = 0;
    int* st = status != nullptr ? status : &local;
    *st = 0;
    // Missing points or another dimension give null with status 0, the same as an equation without
    // a conic. Status -1 is kept for a conic whose arc could not be built, so callers have to test
    // the pointer.
    if (p == nullptr || q == nullptr || (dim != 2 && dim != 3)) {
        return nullptr;
    }
    double C[3] = {}, d1[3] = {}, d2[3] = {}, r1 = 0.0, r2 = 0.0;
    int type = og_implicit_conic_classify(a, b, c, d, e, f, 3, C, d1, &r1, d2, &r2);
    og_spline* built = nullptr;
    switch (type) {
    case OG_CONIC_LINE: {
        double x[3], P0[3], P1[3];
        // The segment joins the feet of the perpendiculars from p and q, so the points need not
        // lie on the line.
        og_vec_sub(p, C, x, dim);
        og_vec_add_scaled(C, og_vec_dot(x, d1, dim), d1, P0, dim);
        og_vec_sub(q, C, x, dim);
        og_vec_add_scaled(C, og_vec_dot(x, d1, dim), d1, P1, dim);
        built = og_line_segment(P0, P1, dim);
        break;
    }
    case OG_CONIC_PARABOLA:
        built = og_parabola_arc_between_points(C, d2, d1, r1, p, q, dim);
        break;
    case OG_CONIC_CIRCLE: {
        auto angle = [&](const double* P) {
            double x[3] = {};
            og_vec_sub(P, C, x, dim);
            og_vec_normalize(x, dim);
            // Rounding can take the product of two unit vectors just past 1, where acos has no
            // value. The sign along d2 then tells the two halves of the circle apart.
            double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, og_vec_dot(x, d1, dim))));
            return og_vec_dot(x, d2, dim) < 0.0 ? kConicTwoPi - theta : theta;
        };
        double a0 = angle(p), a1 = angle(q);
        // Keeps the sweep from being negative: from 350 to 10 degrees becomes 350 to 370, an arc
        // of 20.
        if (a1 < a0) {
            a1 += kConicTwoPi;
        }
        double N[3];
        og_vec_cross(d1, d2, N);
        built = og_arc_by_angles(C, N, r1, d1, a0, a1, dim);
        break;
    }
    case OG_CONIC_ELLIPSE: {
        int ellipse_status = 0;
        built = og_ellipse_arc_between_points(C, d1, r1, d2, r2, p, q, dim, &ellipse_status);
        if (ellipse_status != 0 && built != nullptr) {
            og_free(&built);
        }
        break;
    }
    case OG_CONIC_HYPERBOLA: {
        // The branch of p: the transverse direction turned towards it.
        double x[3], V[3];
        og_vec_sub(p, C, x, dim);
        og_vec_scale(og_vec_dot(x, d1, dim) < 0.0 ? -1.0 : 1.0, d1, V, 3);
        built = og_hyperbola_arc_between_points(C, d2, r2, V, r1, p, q, dim);
        break;
    }
    default:
        return nullptr;
    }
    if (built == nullptr) {
        *st = -1;
        return nullptr;
    }
    // The current span of the result is analysed as a check. If another type comes out, the status
    // carries that type's code and the spline is still answered, so a status other than -1 does
    // not mean null.
    int recognised = og_conic_type(built);
    if (recognised != type) {
        *st = recognised;
    }
    return built;
}

// Writes the conic in the frame ex, ey of its axes as X x^2 + Y y^2 - X Y = 0 and expands that in
// plane coordinates. Only the first two coordinates of the centre and axes are read. Axes or radii
// below the tolerance set the coefficients to 0; axes that are not perpendicular return 1 with the
// coefficients unwritten.
int og_implicit_from_central(const double* centre, const double* axis1, double r1, const double* axis2, double r2,
                             int hyperbola, int /*dim*/, double* a, double* b, double* c, double* d, double* e,
                             double* f) {
    double u1[2] = {axis1[0], axis1[1]}, u2[2] = {axis2[0], axis2[1]};
    double l1 = og_vec_length(u1, 2), l2 = og_vec_length(u2, 2);
    if (l1 < kPointTol || l2 < kPointTol || r1 < kPointTol || r2 < kPointTol) {
        *a = *b = *c = *d = *e = *f = 0.0;
        return 1;
    }
    og_vec_scale(1.0 / l1, u1, u1, 2);
    og_vec_scale(1.0 / l2, u2, u2, 2);
    if (std::fabs(og_vec_dot(u1, u2, 2)) > og_sin_angle_tol) {
        return 1;
    }
    double X = r1 * r1, Y = r2 * r2, L = 0.0, H = 0.0;
    double ex[2], ey[2];
    // The square along an axis is multiplied by the other axis's squared radius, so X and Y change
    // places when ex is the first axis. L and H are the hyperbola's pair and must be taken before
    // the swap. Radii 2 and 1 along x and y give x^2 + 4y^2 - 4 = 0, or for a hyperbola -x^2 +
    // 4y^2 + 4 = 0.
    auto exchange = [&]() {
        L = -Y;
        H = X;
        std::swap(X, Y);
    };
    if (std::fabs(u1[0]) < OG_EPS || std::fabs(u2[0]) < OG_EPS) {
        og_vec_set2(ex, 1.0, 0.0);
        og_vec_set2(ey, 0.0, 1.0);
        if (std::fabs(u1[0]) < OG_EPS) {
            L = X;
            H = -Y;
        } else {
            exchange();
        }
    } else {
        // With both axes in the upper half plane, the one leaning right becomes ex and the other
        // is ex turned by a quarter turn to the left. The formulas below need this, as they read
        // ey as (-t, uu).
        for (double* axis : {u1, u2}) {
            if (axis[1] < -OG_EPS) {
                og_vec_negate(axis, axis, 2);
            }
        }
        if (u1[0] < -OG_EPS) {
            og_vec_copy(u2, ex, 2);
            og_vec_copy(u1, ey, 2);
            L = X;
            H = -Y;
        } else {
            og_vec_copy(u1, ex, 2);
            og_vec_copy(u2, ey, 2);
            exchange();
        }
    }
    if (hyperbola != 0) {
        X = L;
        Y = H;
    }
    double uu = ex[0], t = ex[1];
    // The centre's coordinates in the frame of the axes.
    double m = og_vec_dot(ex, centre, 2), o = og_vec_dot(ey, centre, 2);
    *a = t * t * Y + uu * uu * X;
    *b = 2.0 * (X - Y) * t * uu;
    *c = t * t * X + uu * uu * Y;
    *d = 2.0 * Y * o * t - 2.0 * X * m * uu;
    *e = -2.0 * X * m * t - 2.0 * Y * o * uu;
    *f = o * o * Y + m * m * X - X * Y;
    return 0;
}

int og_implicit_from_parabola(const double* axis, const double* vertex, double focal, int /*dim*/, double* a,
                              double* b, double* c, double* d, double* e, double* f) {
    double n[2] = {axis[0], axis[1]};
    double length = og_vec_length(n, 2);
    if (length < kPointTol) {
        return 1;
    }
    const double vx = vertex[0], vy = vertex[1];
    // Without a focal distance the parabola shrinks to its axis, so the answer is the line through
    // the vertex along the axis, with return value 2.
    if (focal < kPointTol) {
        *a = *b = *c = 0.0;
        *d = axis[1];
        *e = -axis[0];
        *f = vy * axis[0] - vx * axis[1];
        return 2;
    }
    // ((X - V) . t)^2 = 4 focal (X - V) . n with n the unit axis and t = (-n.y, n.x).
    const double nx = n[0] / length, ny = n[1] / length;
    // For the axis (0,1), the vertex (0,0) and focal = 0.25 the result is x^2 - y = 0, which
    // og_implicit_conic_classify turns back into the same vertex, direction and distance.
    const double p4 = 4.0 * focal;
    *a = ny * ny;
    *b = -2.0 * nx * ny;
    *c = nx * nx;
    *d = -2.0 * ny * ny * vx + 2.0 * nx * ny * vy - p4 * nx;
    *e = -2.0 * nx * nx * vy + 2.0 * nx * ny * vx - p4 * ny;
    double cross = nx * vy - ny * vx;
    *f = cross * cross + p4 * (nx * vx + ny * vy);
    return 0;
}

// Reads the first three control points as the end tangents of an arc whose apex stands over the
// middle of the chord. Weights serve to divide homogeneous points and do not enter the shape.
// start and chord_len are set even when the answer is 0; the directions, sagitta and normal are
// written once the triangle has proved usable.
int og_arc_from_polygon(og_spline* spline, double* start, double* chord_dir, double* apex_dir, double* chord_len,
                        double* sagitta, double* normal) {
    if (spline == nullptr || spline->m != 2 || spline->node0 == nullptr || spline->node0->next == nullptr ||
        spline->node0->next->next == nullptr || spline->dim < 2 || spline->dim > 3) {
        return 0;
    }
    const int dim = spline->dim;
    double P[3][3] = {};
    const og_snode* node = spline->node0;
    for (int k = 0; k < 3; ++k, node = node->next) {
        double scale = spline->rat == -1 && node->Pw[dim] != 0.0 ? 1.0 / node->Pw[dim] : 1.0;
        og_vec_scale(scale, node->Pw, P[k], dim);
    }
    double M[3], x[3], h[3];
    og_vec_mid(P[0], P[2], M, 3);
    og_vec_copy(P[0], start, dim);
    // The squares of half the chord and of the apex height. Values below the tolerance become
    // exactly 0, which the test below uses to refuse a closed chord or a flat triangle before
    // dividing by h2.
    double s2 = og_vec_dist2(M, P[0], 3), h2 = og_vec_dist2(M, P[1], 3);
    if (s2 < OG_EPS) {
        s2 = 0.0;
    }
    if (h2 < OG_EPS) {
        h2 = 0.0;
    }
    og_vec_sub(P[1], M, h, 3);
    og_vec_sub(P[2], P[0], x, 3);
    double length = og_vec_length(x, 3);
    *chord_len = length < OG_EPS ? 0.0 : length;
    if (s2 == 0.0 || h2 == 0.0 || *chord_len == 0.0 || og_vec_normalize(h, 3) == 0) {
        return 0;
    }
    // With half chord s and apex height h the radius is s sqrt(s^2 + h^2) / h and the centre lies
    // s^2 / h from the chord; their difference is the sagitta. For (1,0), (1,1), (0,1) both
    // squares are 0.5, so it is 1 - 0.7071 = 0.2929.
    og_vec_scale(1.0 / length, x, x, 3);
    og_vec_copy(x, chord_dir, dim);
    og_vec_copy(h, apex_dir, dim);
    *sagitta = std::sqrt(s2 * (s2 / h2 + 1.0)) - s2 / std::sqrt(h2);
    if (dim == 3) {
        og_vec_cross(x, h, normal);
    } else {
        og_vec_set3(normal, 0.0, 0.0, 1.0);
    }
    return 1;
}
