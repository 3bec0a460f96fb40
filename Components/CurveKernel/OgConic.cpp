#include "CurveKernel/OgConic.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/OgConstants.h"
#include "CurveKernel/OgPool.h"
#include "CurveKernel/OgSpline.h"
#include "CurveKernel/OgSplineNodes.h"
#include "CurveKernel/OgVector.h"

int og_conic_info_current(const og_conic_info* info, const og_spline* spline) {
    return info != nullptr && spline != nullptr && info->spline == spline && info->span == spline->node ? 1
                                                                                                        : 0;
}

namespace {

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
    info->D2 = info->AA + info->BB - 2.0 * info->AB;
    info->S2 = info->D2 + 4.0 * info->AB;
    info->v = w[1] != 0.0 ? w[0] * w[2] / (4.0 * w[1] * w[1]) : HUGE_VAL;
    info->k = 4.0 * info->v - 1.0;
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
        info->type = analyse(piece, info);
        og_pool_spline_free(&piece);
    } else {
        info->type = analyse(spline, info);
    }
    return info->type;
}
