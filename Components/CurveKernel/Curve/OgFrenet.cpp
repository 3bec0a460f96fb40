/*
 * Turns curve derivatives into the Frenet frame, curvature and torsion, and also gives a signed
 * curvature and a chord length. A spline query is passed on as a curve view. The curve query
 * evaluates the derivatives into the caller's own output arrays and has the frame computed in
 * place over them, so those arrays are scratch before they hold results.
 */
#include "CurveKernel/Curve/OgFrenet.h"

#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

void zero3(double* v) {
    if (v != nullptr) {
        og_vec_zero(v, 3);
    }
}

void set_scalar(double* out, double value) {
    if (out != nullptr) {
        *out = value;
    }
}

// Every output zero, for the failures.
int clear_all(int result, double* T, double* N, double* B, double* curvature, double* torsion) {
    zero3(T);
    zero3(N);
    zero3(B);
    set_scalar(curvature, 0.0);
    set_scalar(torsion, 0.0);
    return result;
}

}  // namespace

int og_frenet(const double* D1, const double* D2, const double* D3, double tol, double* T, double* N, double* B,
              double* curvature, double* torsion) {
    // The outputs may be the derivative buffers: everything is read before anything is written.
    double s2 = og_vec_length2(D1, 3);
    if (s2 <= tol * tol) {
        return clear_all(1, T, N, B, curvature, torsion);
    }
    double t[3], k[3], d3[3];
    og_vec_copy(D3, d3, 3);
    if (og_unit_tangent_curvature(D1, D2, tol, 3, t, k) != 0) {
        return clear_all(-1, T, N, B, curvature, torsion);
    }
    double kappa = og_vec_length(k, 3);
    if (T != nullptr) {
        og_vec_copy(t, T, 3);
    }
    set_scalar(curvature, kappa);
    // The normal is k / kappa, so an exactly zero curvature must leave before that division; the
    // tangent is already stored by then.
    if (kappa == 0.0) {
        zero3(N);
        zero3(B);
        set_scalar(torsion, 0.0);
        return 2;
    }
    double n[3], b[3];
    og_vec_scale(1.0 / kappa, k, n, 3);
    og_vec_cross(t, n, b);
    // With |D1 x D2| = kappa |D1|^3, the usual (D1 x D2) . D3 / |D1 x D2|^2 reduces to b . D3 /
    // (kappa |D1|^3). For the helix (cos t, sin t, t) at 0: s2 = 2, kappa = 0.5, b . D3 =
    // 1/sqrt(2), so the torsion is 0.5.
    set_scalar(torsion, og_vec_dot(b, d3, 3) / (s2 * std::sqrt(s2) * kappa));
    if (N != nullptr) {
        og_vec_copy(n, N, 3);
    }
    if (B != nullptr) {
        og_vec_copy(b, B, 3);
    }
    return 0;
}

int og_curve_frenet(double x, og_curve* curve, double* T, double* curvature, double* N, double* B, double* torsion) {
    if (curve == nullptr || curve->dim != 3) {
        return clear_all(-1, T, N, B, curvature, torsion);
    }
    double P[3], t[3], n[3], b[3];
    // A given T, N or B first receives the first, second or third derivative, so it must hold
    // three doubles; the locals stand in for null ones.
    double* d1 = T != nullptr ? T : t;
    double* d2 = N != nullptr ? N : n;
    double* d3 = B != nullptr ? B : b;
    og_snode chain[4] = {};
    double* rows[4] = {P, d1, d2, d3};
    for (int i = 0; i < 4; ++i) {
        chain[i].Pw = rows[i];
        chain[i].next = i < 3 ? &chain[i + 1] : nullptr;
    }
    // Only a negative result is a failure; the positive one for a joint still leaves usable
    // derivatives.
    if (og_curve_eval(x, 3, curve, chain) < 0) {
        return clear_all(-1, T, N, B, curvature, torsion);
    }
    switch (og_frenet(d1, d2, d3, OG_TEN_EPS, d1, d2, d3, curvature, torsion)) {
        case 0:
            return 0;
        case 2:
            return 1;
        default:
            return -1;
    }
}

int og_spline_frenet(double x, og_spline* spline, double* T, double* curvature, double* N, double* B,
                     double* torsion) {
    return og_curve_frenet(x, og_curve_view_of_spline(spline), T, curvature, N, B, torsion);
}

int og_curvature_from_side(double x, void* object, int left, double* curvature, double* K) {
    if (object == nullptr) {
        return -1;
    }
    int n = og_dimension(object);
    og_work_array local(K == nullptr ? n : 0);
    double* k = K != nullptr ? K : local.get();
    int result = og_point_frame(x, object, left != 0 ? -1 : 1, nullptr, nullptr, k);
    // A failed evaluation must not leave a partial vector whose length would then be reported as
    // curvature.
    if (result < 0 && n > 0) {
        og_vec_zero(k, n);
    }
    set_scalar(curvature, n > 0 ? og_vec_length(k, n) : 0.0);
    return result;
}

// The normal is used as given, so its length scales the result. D1 = (2,0,0), D2 = (0,4,0) and
// normal (0,0,1) give 8 / 2^3 = 1.
double og_signed_curvature(const double* D1, const double* D2, const double* normal, int negate) {
    double c;
    double speed;
    if (normal != nullptr) {
        double w[3];
        og_vec_cross(D1, D2, w);
        c = og_vec_dot(w, normal, 3);
        speed = og_vec_length(D1, 3);
    } else {
        c = og_cross2(D1, D2);
        speed = og_vec_length(D1, 2);
    }
    // This return comes before the negation, so the marker value is the same whatever negate says.
    if (speed < OG_EPS) {
        return -1e10;
    }
    double k = c / (speed * speed * speed);
    return negate != 0 ? -k : k;
}

double og_spline_chord_length(og_spline* spline) {
    if (spline == nullptr || spline->node0 == nullptr || spline->noden == nullptr || spline->node0->t == nullptr ||
        spline->dim < 1) {
        return 0.0;
    }
    const int dim = spline->dim;
    og_work_array work(3 * dim);
    double* S = work.get();
    double* M = S + dim;
    double* E = M + dim;
    og_spline_end_point(spline, 0, S);
    double u_prev = *spline->node0->t;
    double length = 0.0;
    // Repeated knots add nothing. When an evaluation fails, S and u_prev stay at the last good
    // point, so the next chord pair starts there and bridges the gap.
    for (og_snode* p = spline->node0->next; p != nullptr && p->t != nullptr; p = p->next) {
        double u = *p->t;
        if (u != u_prev && og_point_at(u, spline, E) >= 0 && og_point_at(0.5 * (u_prev + u), spline, M) >= 0) {
            length += og_vec_dist(M, S, dim) + og_vec_dist(E, M, dim);
            og_vec_copy(E, S, dim);
            u_prev = u;
        }
        if (p == spline->noden) {
            break;
        }
    }
    return length;
}
