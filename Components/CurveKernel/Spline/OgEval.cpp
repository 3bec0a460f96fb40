#include "CurveKernel/Spline/OgEval.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBaseClasses.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgSort.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// A work area for rows 0..R of W + 1 doubles: on the stack when it fits, else from the scratch chain,
// which the destructor releases.
class WorkArea {
public:
    WorkArea(int R, int W) {
        work_.R = R;
        work_.W = W;
        size_t row_doubles = static_cast<size_t>(R + 1) * static_cast<size_t>(W + 1);
        size_t doubles = row_doubles + 2 * static_cast<size_t>(R);
        double* block = local_;
        if (doubles * sizeof(double) > sizeof local_) {
            block = static_cast<double*>(og_scratch_alloc(&chain_, doubles * sizeof(double)));
        }
        double** pointers = pointers_;
        if (R + 1 > OG_EVAL_STACK_ROWS) {
            pointers = static_cast<double**>(og_scratch_alloc(&chain_, 2 * sizeof(double*) * static_cast<size_t>(R + 1)));
        }
        work_.rows = pointers;
        work_.out = pointers + (R + 1);
        for (int j = 0; j <= R; ++j) {
            work_.rows[j] = block + static_cast<size_t>(j) * static_cast<size_t>(W + 1);
            work_.out[j] = nullptr;
        }
        work_.knots = block + row_doubles;
    }
    ~WorkArea() { og_scratch_free_all(&chain_); }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    og_eval_work* get() { return &work_; }

private:
    og_eval_work work_{};
    og_scratch_record* chain_ = nullptr;
    double* pointers_[2 * OG_EVAL_STACK_ROWS];
    double local_[(OG_EVAL_STACK_BYTES - sizeof(pointers_)) / sizeof(double)];
};

// The m + 1 rows of q doubles that hold one order's derivative points: on the stack when they fit.
class DifferenceRows {
public:
    DifferenceRows(int m, int q) {
        const size_t count = static_cast<size_t>(m + 1);
        double* block = local_;
        if (count * static_cast<size_t>(q) > sizeof local_ / sizeof(double)) {
            block = static_cast<double*>(og_scratch_alloc(&chain_, count * static_cast<size_t>(q) * sizeof(double)));
        }
        rows_ = pointers_;
        if (count > sizeof pointers_ / sizeof(double*)) {
            rows_ = static_cast<double**>(og_scratch_alloc(&chain_, count * sizeof(double*)));
        }
        for (size_t j = 0; j < count; ++j) {
            rows_[j] = block + j * static_cast<size_t>(q);
        }
    }
    ~DifferenceRows() { og_scratch_free_all(&chain_); }
    DifferenceRows(const DifferenceRows&) = delete;
    DifferenceRows& operator=(const DifferenceRows&) = delete;

    double* const* rows() const { return rows_; }

private:
    og_scratch_record* chain_ = nullptr;
    double** rows_ = nullptr;
    double* pointers_[16];
    double local_[128];
};

int eval_max3(int a, int b, int c) {
    int m = a > b ? a : b;
    return m > c ? m : c;
}

bool power_form(const og_spline* s) {
    return s->ctype == OG_POWER || s->ctype == OG_POWER01;
}

// Power-form splines in the work area: the rows serve as the evaluator's work arrays.
int eval_power(double x, int d, og_spline* s, double* const* out, og_eval_work* work) {
    og_result_node nodes[OG_MAX_PARTIALS];
    if (d + 1 > OG_MAX_PARTIALS) {
        return -1;
    }
    for (int k = 0; k <= d; ++k) {
        nodes[k].data = out[k];
        nodes[k].prev = k > 0 ? &nodes[k - 1] : nullptr;
        nodes[k].next = k < d ? &nodes[k + 1] : nullptr;
    }
    return og_power_eval_core(x, d, s, nodes, work->rows[0]);
}

// C(n, k) as a double, for the quotient rule of the fixed-degree path.
constexpr double fixed_eval_binomial(int n, int k) {
    double r = 1.0;
    for (int i = 1; i <= k; ++i) {
        r = r * (n - k + i) / i;
    }
    return r;
}

// og_spline_eval_span for one degree, point size and kind fixed at compile time, orders up to that
// degree: the same knot window, the same operations in the same order, so the same values. Every index
// is a constant, so the triangle stays in registers: the span's direction only selects which node feeds
// each row and knot, and the order only guards whole steps. -2: not for this path (procedural or power
// form), the general one answers.
template <int M, int Dim, bool Rational>
int eval_span_fixed(double x, int D, og_spline* s, double* const* out) {
    if ((s->data != nullptr && og_has_procedural(s)) || power_form(s)) {
        return -2;
    }
    constexpr int Q = Rational ? Dim + 1 : Dim;  // doubles a row: the point, and its weight
    const og_snode* N = s->node;
    if (N == nullptr || N->next == nullptr || N->t == nullptr || N->next->t == nullptr) {
        return -1;
    }
    const double a = *N->t, b = *N->next->t;
    if (a == b) {
        return -1;
    }
    // Points of nodes N..N+M, and the knots of N-(M-1)..N+M in node order.
    const double* points[M + 1];
    double knots[2 * M];
    const og_snode* right = N;
#pragma GCC unroll 8
    for (int j = 0; j <= M; ++j) {
        if (right == nullptr || right->Pw == nullptr || right->t == nullptr) {
            return -1;
        }
        points[j] = right->Pw;
        if (j >= 2) {
            knots[M - 1 + j] = *right->t;
        }
        right = right->next;
    }
    const og_snode* left = N;
#pragma GCC unroll 8
    for (int j = 1; j <= M - 1; ++j) {
        left = left->prev;
        if (left == nullptr || left->t == nullptr) {
            return -1;
        }
        knots[M - 1 - j] = *left->t;
    }
    knots[M - 1] = a;
    knots[M] = b;
    // The window: forwards U[i] is knot i + M, backwards the mirror, with the rows reversed.
    const bool forward = b - x >= x - a;
    double window[2 * M];
    double* U = window + M;
#pragma GCC unroll 8
    for (int i = -M; i < M; ++i) {
        U[i] = forward ? knots[i + M] : knots[M - 1 - i];
    }
    const bool weighted = Rational && s->rat == 1;
    double points_k[M + 1][Q];  // the points of the current order's derivative
#pragma GCC unroll 8
    for (int j = 0; j <= M; ++j) {
        const double* src = forward ? points[j] : points[M - j];
        if (weighted) {
#pragma GCC unroll 8
            for (int c = 0; c < Dim; ++c) {
                points_k[j][c] = src[c] * src[Dim];
            }
            points_k[j][Q - 1] = src[Dim];
        } else {
#pragma GCC unroll 8
            for (int c = 0; c < Q; ++c) {
                points_k[j][c] = src[c];
            }
        }
    }
    double rows[M + 1][Q];
#pragma GCC unroll 8
    for (int k = 0; k <= M; ++k) {
        if (k <= D) {
            const int p = M - k;
            if (k > 0) {
                const double g = p + 1;
#pragma GCC unroll 8
                for (int j = 0; j <= p; ++j) {
                    double delta = U[j] - U[j - p - 1];
                    double f = std::fabs(delta) > OG_EPS ? g / delta : 0.0;
#pragma GCC unroll 8
                    for (int c = 0; c < Q; ++c) {
                        points_k[j][c] = f * (points_k[j + 1][c] - points_k[j][c]);
                    }
                }
            }
#pragma GCC unroll 8
            for (int j = 0; j <= p; ++j) {
#pragma GCC unroll 8
                for (int c = 0; c < Q; ++c) {
                    rows[k + j][c] = points_k[j][c];
                }
            }
#pragma GCC unroll 8
            for (int r = p; r >= 1; --r) {
#pragma GCC unroll 8
                for (int i = 0; i < r; ++i) {
                    double delta = U[i] - U[i - r];
                    double alpha = std::fabs(delta) > OG_EPS ? (x - U[i - r]) / delta : 1.0;
#pragma GCC unroll 8
                    for (int c = 0; c < Q; ++c) {
                        rows[k + i][c] = (1.0 - alpha) * rows[k + i][c] + alpha * rows[k + i + 1][c];
                    }
                }
            }
        }
    }
    int result = 0;
    if constexpr (Rational) {
        // og_rational_derivatives, unrolled.
        const double w = rows[0][Dim];
        if (w == 0.0) {
            result = -1;
        } else {
            const double inverse = 1.0 / w;
#pragma GCC unroll 8
            for (int c = 0; c < Dim; ++c) {
                rows[0][c] *= inverse;
            }
#pragma GCC unroll 8
            for (int i = 1; i <= M; ++i) {
                if (i <= D) {
#pragma GCC unroll 8
                    for (int j = 1; j <= i; ++j) {
                        double f = fixed_eval_binomial(i, j) * rows[j][Dim];
#pragma GCC unroll 8
                        for (int c = 0; c < Dim; ++c) {
                            rows[i][c] -= f * rows[i - j][c];
                        }
                    }
#pragma GCC unroll 8
                    for (int c = 0; c < Dim; ++c) {
                        rows[i][c] *= inverse;
                    }
                }
            }
        }
    }
#pragma GCC unroll 8
    for (int k = 0; k <= M; ++k) {
        if (k <= D && out[k] != nullptr) {
#pragma GCC unroll 8
            for (int c = 0; c < Dim; ++c) {
                out[k][c] = rows[k][c];
            }
        }
    }
    return result;
}

}  // namespace

// De Boor's triangle on the span at node, in a knot window laid out so that the knots on the far side
// of x divide (the nearer span end is U[-1]); each derivative from the differenced points and, for a
// rational spline, the quotient rule over the homogeneous rows.
int og_spline_eval_span(double x, int d, og_spline* s, double* const* out, og_eval_work* work) {
    if (s == nullptr) {
        return -4;
    }
    if (og_has_procedural(s)) {
        return og_procedural_eval(x, d, s, out) != 0 ? -3 : 0;
    }
    const int m = s->m, dim = s->dim;
    const int D = d > 0 ? d : 0;
    if (m < 1 || dim < 1 || D > work->R || m > work->R || dim > work->W) {
        return -1;
    }
    if (power_form(s)) {
        return eval_power(x, D, s, out, work);
    }
    const og_snode* N = s->node;
    if (N == nullptr || N->next == nullptr || N->t == nullptr || N->next->t == nullptr) {
        return -1;
    }
    const double a = *N->t, b = *N->next->t;
    if (a == b) {
        return -1;
    }
    const bool rational = s->rat != 0;
    const int q = rational ? dim + 1 : dim;
    double* U = work->knots + work->R;
    double* const* P = work->rows;
    DifferenceRows differences(m, q);
    double* const* points = differences.rows();
    const bool forward = b - x >= x - a;
    // Knots and points right and left of N.
    const og_snode* right = N;
    for (int j = 0; j <= m; ++j) {
        if (right == nullptr || right->Pw == nullptr || right->t == nullptr) {
            return -1;
        }
        const double* src = right->Pw;
        double* row = forward ? points[j] : points[m - j];
        if (s->rat == 1) {
            for (int c = 0; c < dim; ++c) {
                row[c] = src[c] * src[dim];
            }
            row[dim] = src[dim];
        } else {
            std::memcpy(row, src, sizeof(double) * static_cast<size_t>(q));
        }
        if (j >= 1) {
            if (forward) {
                if (j >= 2 && j - 1 <= m - 1) {
                    U[j - 1] = *right->t;  // node j right of N is U[j - 1]
                }
            } else if (j >= 2) {
                U[-j] = *right->t;
            }
        }
        right = right->next;
    }
    const og_snode* left = N;
    for (int j = 1; j <= m; ++j) {
        left = left->prev;
        int index = forward ? -(j + 1) : j;
        bool wanted = forward ? j + 1 <= m : j <= m - 1;
        if (!wanted) {
            continue;
        }
        if (left == nullptr || left->t == nullptr) {
            return -1;
        }
        U[index] = *left->t;
    }
    if (forward) {
        U[-1] = a;
        U[0] = b;
    } else {
        U[0] = a;
        U[-1] = b;
    }
    // Order k: the points of the k-th derivative, differences of the points over their knot spans, then
    // the triangle of degree m - k on them into row k. Differencing the points first keeps the precision
    // that differences of the triangle's values lose on a short span far from the origin.
    const size_t row_bytes = sizeof(double) * static_cast<size_t>(q);
    const int E = D < m ? D : m;
    for (int k = 0; k <= E; ++k) {
        const int p = m - k;
        if (k > 0) {
            const double g = p + 1;
            for (int j = 0; j <= p; ++j) {
                double delta = U[j] - U[j - p - 1];
                double f = std::fabs(delta) > OG_EPS ? g / delta : 0.0;
                for (int c = 0; c < q; ++c) {
                    points[j][c] = f * (points[j + 1][c] - points[j][c]);
                }
            }
        }
        double* const* T = P + k;
        for (int j = 0; j <= p; ++j) {
            std::memcpy(T[j], points[j], row_bytes);
        }
        for (int r = p; r >= 1; --r) {
            for (int i = 0; i < r; ++i) {
                double delta = U[i] - U[i - r];
                double alpha = std::fabs(delta) > OG_EPS ? (x - U[i - r]) / delta : 1.0;
                for (int c = 0; c < q; ++c) {
                    T[i][c] = (1.0 - alpha) * T[i][c] + alpha * T[i + 1][c];
                }
            }
        }
    }
    int result = 0;
    int top = E;
    if (rational) {
        for (int k = m + 1; k <= D; ++k) {
            std::memset(P[k], 0, sizeof(double) * static_cast<size_t>(q));
        }
        result = og_rational_derivatives(D, P, dim);
        top = D;
    }
    for (int k = 0; k <= D; ++k) {
        if (out[k] == nullptr) {
            continue;
        }
        if (k <= top) {
            std::memcpy(out[k], P[k], sizeof(double) * static_cast<size_t>(dim));
        } else {
            std::memset(out[k], 0, sizeof(double) * static_cast<size_t>(dim));
        }
    }
    return result;
}

int og_spline_eval_list(double x, int d, og_spline* spline, og_snode* chain, og_eval_work* work) {
    if (spline == nullptr) {
        return -4;
    }
    int D = d > 0 ? d : 0;
    og_snode* p = chain;
    for (int k = 0; k <= D && k <= work->R; ++k) {
        work->out[k] = p != nullptr ? p->Pw : nullptr;
        p = p != nullptr ? p->next : nullptr;
    }
    return og_spline_eval_span(x, d, spline, work->out, work);
}

int og_spline_eval(double x, int d, og_spline* spline, og_snode* chain) {
    if (spline == nullptr) {
        return -4;
    }
    int R = spline->m > 6 ? spline->m : 6;
    if (d > R) {
        return -1;
    }
    WorkArea area(R, spline->dim > 4 ? spline->dim : 4);
    return og_spline_eval_list(x, d, spline, chain, area.get());
}

int og_spline_eval_array(double x, int d, og_spline* spline, double* const* out) {
    if (spline == nullptr) {
        return -4;
    }
    // Cubics of up to four doubles a point, the common case, on the fixed-degree path.
    if (spline->m == 3 && d <= 3 && spline->dim >= 1) {
        const int D = d > 0 ? d : 0;
        int result = -2;
        if (spline->rat == 0) {
            switch (spline->dim) {
                case 2: result = eval_span_fixed<3, 2, false>(x, D, spline, out); break;
                case 3: result = eval_span_fixed<3, 3, false>(x, D, spline, out); break;
                case 4: result = eval_span_fixed<3, 4, false>(x, D, spline, out); break;
                default: break;
            }
        } else {
            switch (spline->dim) {
                case 1: result = eval_span_fixed<3, 1, true>(x, D, spline, out); break;
                case 2: result = eval_span_fixed<3, 2, true>(x, D, spline, out); break;
                case 3: result = eval_span_fixed<3, 3, true>(x, D, spline, out); break;
                default: break;
            }
        }
        if (result != -2) {
            return result;
        }
    }
    WorkArea area(eval_max3(6, spline->m, d), spline->dim > 4 ? spline->dim : 4);
    return og_spline_eval_span(x, d, spline, out, area.get());
}

int og_power_eval(double x, int d, og_spline* spline, og_snode* chain) {
    if (spline == nullptr) {
        return -4;
    }
    int D = d > 0 ? d : 0;
    WorkArea area(eval_max3(6, spline->m, D), spline->dim > 4 ? spline->dim : 4);
    og_snode* p = chain;
    for (int k = 0; k <= D; ++k) {
        area.get()->out[k] = p != nullptr ? p->Pw : nullptr;
        p = p != nullptr ? p->next : nullptr;
    }
    return eval_power(x, D, spline, area.get()->out, area.get());
}

int og_spline_point(double x, og_spline* spline, double* P) {
    double* out[1] = {P};
    return og_spline_eval_array(x, 0, spline, out);
}

int og_spline_point_d1(double x, og_spline* spline, double* P, double* D1) {
    double* out[2] = {P, D1};
    return og_spline_eval_array(x, 1, spline, out);
}

int og_spline_point_d1_d2(double x, og_spline* spline, double* P, double* D1, double* D2) {
    double* out[3] = {P, D1, D2};
    return og_spline_eval_array(x, 2, spline, out);
}

int og_spline_eval_homogeneous(double x, int d, og_spline* spline, og_snode* chain) {
    if (spline == nullptr) {
        return -4;
    }
    if (spline->rat == 0) {
        return og_spline_eval(x, d, spline, chain);
    }
    if (spline->rat == 1) {
        // A non-homogeneous spline goes through a homogeneous copy, so its own points stay untouched.
        og_spline* copy = og_spline_copy(spline);
        if (copy == nullptr) {
            return -1;
        }
        og_spline_to_homogeneous(copy);
        for (og_snode *p = spline->node0, *q = copy->node0; p != nullptr && q != nullptr; p = p->next, q = q->next) {
            if (p == spline->node) {
                copy->node = q;
            }
        }
        int result = og_spline_eval_homogeneous(x, d, copy, chain);
        og_spline_free(&copy);
        return result;
    }
    spline->rat = 0;
    spline->dim += 1;
    int result = og_spline_eval(x, d, spline, chain);
    spline->dim -= 1;
    spline->rat = -1;
    return result;
}

int og_power_derivative(double x, og_spline* spline, double* D1) {
    if (spline == nullptr || D1 == nullptr || spline->node0 == nullptr) {
        return -1;
    }
    if (spline->rat != 0) {
        double position[OG_CHECK_STACK_DIM + 1];
        double* buffer = spline->dim < OG_CHECK_STACK_DIM ? position : og_alloc_doubles(spline->dim + 1);
        og_snode second{nullptr, nullptr, D1, nullptr};
        og_snode first{&second, nullptr, buffer, nullptr};
        og_power_eval(x, 1, spline, &first);
        if (buffer != position) {
            og_free_doubles(&buffer, spline->dim + 1);
        }
        return 0;
    }
    const int m = spline->m, dim = spline->dim;
    const og_snode* c[OG_SPAN_POINTS_MAX_DEGREE + 1];
    if (m > OG_SPAN_POINTS_MAX_DEGREE) {
        return -1;
    }
    const og_snode* p = spline->node0;
    for (int k = 0; k <= m; ++k, p = p->next) {
        if (p == nullptr || p->Pw == nullptr) {
            return -1;
        }
        c[k] = p;
    }
    double u = x, scale = 1.0;
    if (spline->ctype == OG_POWER && spline->node0->t != nullptr && spline->node0->next->t != nullptr) {
        double a = *spline->node0->t;
        double difference = *spline->node0->next->t - a;
        if (std::fabs(difference) > OG_EPS) {
            scale = 1.0 / difference;
            u = (x - a) * scale;
        }
    }
    for (int i = 0; i < dim; ++i) {
        double v = m * c[m]->Pw[i];
        if (m == 1) {
            v = c[1]->Pw[i];
        } else {
            for (int k = m - 1; k >= 2; --k) {
                v = k * c[k]->Pw[i] + u * v;
            }
            v = u * v + c[1]->Pw[i];
        }
        D1[i] = v * scale;
    }
    return 0;
}

int og_rational_derivatives(int d, double* const* rows, int dim) {
    double w = rows[0][dim];
    if (w == 0.0) {
        return -1;
    }
    double inverse = 1.0 / w;
    for (int c = 0; c < dim; ++c) {
        rows[0][c] *= inverse;
    }
    for (int i = 1; i <= d; ++i) {
        for (int j = 1; j <= i; ++j) {
            double f = og_binomial(i, j) * rows[j][dim];
            for (int c = 0; c < dim; ++c) {
                rows[i][c] -= f * rows[i - j][c];
            }
        }
        for (int c = 0; c < dim; ++c) {
            rows[i][c] *= inverse;
        }
    }
    return 0;
}

int og_spline_eval_in_span(double x, int d, og_spline* spline, og_snode* chain) {
    if (spline == nullptr) {
        return -2;
    }
    og_snode* node = spline->node;
    if (node == nullptr || node->next == nullptr || node->t == nullptr || node->next->t == nullptr) {
        return -1;
    }
    double a = *node->t, b = *node->next->t;
    bool unit = spline->ctype == OG_BEZIER01;
    if (unit) {
        *node->t = 0.0;
        *node->next->t = 1.0;
    }
    double lo = *node->t, hi = *node->next->t;
    int result = og_spline_eval(x, d, spline, chain);
    if (unit) {
        *node->t = a;
        *node->next->t = b;
    }
    if (result != 0) {
        return -1;
    }
    return lo <= x && x <= hi ? 1 : 0;
}

og_curve* og_curve_view_of_spline(og_spline* spline) {
    static og_curve view;
    if (spline == nullptr) {
        return nullptr;
    }
    view.class_id = OG_CURVE;
    view.dim = spline->dim;
    view.nbs = 1;
    view.form = og_spline_form_cached(spline) > 0 ? 1 : 0;
    view.bs0 = spline;
    view.bs = spline;
    view.box = spline->box;
    return &view;
}

int og_curve_eval(double x, int d, og_curve* curve, og_snode* chain) {
    int located = og_curve_find_span(curve, &x);
    if (located < 0 || og_spline_eval(x, d, curve->bs, chain) != 0) {
        return -1;
    }
    return located;
}

int og_spline_eval_via_curve(double x, int d, og_spline* spline, og_snode* chain) {
    og_curve* view = og_curve_view_of_spline(spline);
    if (view == nullptr) {
        return -1;
    }
    // The view shares the spline's ring links: a lone spline is its own ring.
    return og_curve_eval(x, d, view, chain);
}

int og_spline_evaluate(double t, og_spline* s, int side, int nder, double* const* out) {
    if (s == nullptr || s->node0 == nullptr || s->noden == nullptr || s->node0->t == nullptr ||
        s->noden->t == nullptr || nder < 0) {
        return -1;
    }
    const double t0 = *s->node0->t, t1 = *s->noden->t;
    if (og_spline_form_cached(s) > 0) {
        og_wrap_parameter(t0, t1, &t);
    }
    const double eps = (t1 - t0) * OG_EPS;
    auto run_end = [](og_snode* q) {
        while (q->next != nullptr && q->next->t == q->t) {
            q = q->next;
        }
        return q;
    };
    auto holds_noden = [s](og_snode* q) {
        for (og_snode* r = q; r != nullptr && r->t == q->t; r = r->next) {
            if (r == s->noden) {
                return true;
            }
        }
        return false;
    };
    // From the hint when it starts a span left of t, else from node0; p is always the last node of a run.
    og_snode* p = s->node0;
    if (s->node != nullptr && s->node->Pw != nullptr && s->node->t != nullptr && *s->node->t < t - eps &&
        !holds_noden(s->node)) {
        p = s->node;
    }
    int multiplicity = 0;
    const og_snode* const noden = s->noden;
    const double below = t - eps, above = t + eps;
    // The search stops at the first run of nodes after node0's that holds noden or whose knot is not
    // below t - eps. Knots rise along the list, so when t lies nearer the end of the domain than the start
    // of the forward walk, that run is found as well from noden's run backwards: runs are passed while the
    // one before is not node0's and its knot is not below t - eps.
    // The backward walk may start from the hint's run instead, when that run lies inside the domain, at
    // or right of t and nearer it than noden: queries come near each other, and the hint is the last
    // one's span.
    og_snode* back = s->noden;
    double back_distance = t1 - t;
    if (s->node != nullptr && s->node->Pw != nullptr && s->node->t != nullptr && *s->node->t > t0 &&
        *s->node->t >= below && *s->node->t - t < back_distance) {
        back = s->node;
        back_distance = *s->node->t - t;
    }
    if (back_distance < t - *p->t && s->node0->t != noden->t) {
        og_snode* first = back;  // the found run's first node
        bool holds = back == s->noden, usable = true;  // a hint lies left of noden's run
        og_snode* end = holds ? nullptr : run_end(back);  // its last node when it is not noden's run
        while (first->prev != nullptr && first->prev->t == first->t) {
            first = first->prev;
            usable = usable && first != s->node0;
        }
        for (;;) {
            og_snode* x = first->prev;
            if (x == nullptr || x->t == nullptr) {
                usable = false;
                break;
            }
            og_snode* start = x;
            bool initial = x == s->node0;
            while (start->prev != nullptr && start->prev->t == x->t) {
                start = start->prev;
                initial = initial || start == s->node0;
            }
            if (initial || *x->t < below) {
                break;
            }
            end = x;
            first = start;
            holds = false;
        }
        if (usable) {
            p = first->prev;
            if (!holds && *first->t <= above) {
                multiplicity = og_knot_multiplicity(first);
                if (side >= 0) {
                    p = end;
                }
            }
            s->node = p;
            if (og_spline_eval_array(t, nder, s, out) != 0) {
                return -1;
            }
            return multiplicity > 0 && s->m - multiplicity < nder ? 1 : 0;
        }
    }
    p = run_end(p);
    for (;;) {
        og_snode* q = p->next;
        if (q == nullptr || q->t == nullptr) {
            return -1;
        }
        // One pass over the run that q starts: its last node, and whether noden is in it.
        const double* knot = q->t;
        og_snode* end = q;
        bool last = q == noden;
        while (end->next != nullptr && end->next->t == knot) {
            end = end->next;
            last = last || end == noden;
        }
        if (last || *knot > above) {
            break;
        }
        if (*knot >= below) {
            // t is this interior knot: the span right of it, or the one left of it.
            multiplicity = og_knot_multiplicity(q);
            if (side >= 0) {
                p = end;
            }
            break;
        }
        p = end;
    }
    s->node = p;
    if (og_spline_eval_array(t, nder, s, out) != 0) {
        return -1;
    }
    return multiplicity > 0 && s->m - multiplicity < nder ? 1 : 0;
}

int og_spline_pos(double x, og_spline* spline, double* P) {
    return og_point_at(x, spline, P);
}

int og_spline_pos_tan(double x, og_spline* spline, double* P, double* T) {
    return og_point_frame(x, spline, 1, P, T, nullptr);
}

int og_spline_pos_tan_curv(double x, og_spline* spline, double* P, double* T, double* K) {
    return og_point_frame(x, spline, 1, P, T, K);
}

int og_spline_pos_d1(double x, og_spline* spline, double* P, double* D1) {
    return og_point_tangent(x, spline, P, D1);
}

int og_spline_pos_d1_d2(double x, og_spline* spline, double* P, double* D1, double* D2) {
    return og_point_d1_d2(x, spline, P, D1, D2);
}

int og_curve_pos(double x, og_curve* curve, double* P) {
    return og_point_at(x, curve, P);
}

int og_curve_pos_tan(double x, og_curve* curve, double* P, double* T) {
    return og_point_frame(x, curve, 1, P, T, nullptr);
}

int og_curve_pos_d1(double x, og_curve* curve, double* P, double* D1) {
    return og_point_tangent(x, curve, P, D1);
}

int og_curve_unit_tangent(double x, og_curve* curve, double* T) {
    return og_unit_tangent_at(x, curve, T);
}
