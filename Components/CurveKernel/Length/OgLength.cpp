#include "CurveKernel/Length/OgLength.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Length/OgIntegrate.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Projection/OgRoots.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

using point_array = og_local_array<double, 32>;

// Steps of the search for a length inside one span; the halvings bound it well below this.
constexpr int kMaxLengthSteps = 200;

bool length_complete(const og_spline* s) {
    return og_spline_has_domain(s) != 0 && s->node0->Pw != nullptr;
}

double start_knot(const og_spline* s) {
    return *s->node0->t;
}

double end_knot(const og_spline* s) {
    return *s->noden->t;
}

double floor_tol(double tol) {
    return tol > 1e-6 ? tol : 1e-6;
}

void set_flag(int* flag, int value) {
    if (flag != nullptr) {
        *flag = value;
    }
}

// Cartesian coordinates of a control point.
void length_cartesian(const og_spline* s, const double* Pw, double* out) {
    const double w = s->rat == -1 && Pw[s->dim] != 0.0 ? Pw[s->dim] : 1.0;
    for (int c = 0; c < s->dim; ++c) {
        out[c] = Pw[c] / w;
    }
}

bool in_span(const og_spline* s, double x) {
    const og_snode* p = s->node;
    return p != nullptr && p->next != nullptr && p->t != nullptr && p->next->t != nullptr && *p->t <= x &&
           x <= *p->next->t && p->t != p->next->t;
}

// Speed dips: a cusp, or a span running back along itself, has zero speed inside; the integrator's
// nodes may straddle such a point without seeing it. Cut there, the speed is smooth on either side.
constexpr int kMaxDipDegree = 15;
constexpr int kMaxDipDim = 4;
// A dip is a local minimum of the speed below this share of the derivative's largest Bezier point.
constexpr double kDip = 0.1;

// Parameters strictly inside (a, b), increasing, where the speed of the polynomial span at the spline's
// node dips; their count.
int speed_dips(og_spline* s, double a, double b, double* cuts) {
    const int m = s->m, d = s->dim;
    if (s->rat != 0 || m < 2 || m > kMaxDipDegree || d > kMaxDipDim || s->ctype == OG_POWER ||
        s->ctype == OG_POWER01) {
        return 0;
    }
    // The derivative on the span is a convex combination of m D[k]: when every D[k] leans the way of
    // their sum by kDip of the largest, the speed cannot dip, and the common case stops here.
    const og_snode* node = s->node;
    double knots[2 * kMaxDipDegree];
    const double* P[kMaxDipDegree + 1];
    const og_snode* q = node;
    for (int i = m - 1; i >= 0; --i, q = q->prev) {
        if (q == nullptr || q->t == nullptr) {
            return 0;
        }
        knots[i] = *q->t;
    }
    q = node->next;
    for (int i = m; i < 2 * m; ++i, q = q->next) {
        if (q == nullptr || q->t == nullptr) {
            return 0;
        }
        knots[i] = *q->t;
    }
    q = node;
    for (int k = 0; k <= m; ++k, q = q->next) {
        if (q == nullptr || q->Pw == nullptr) {
            return 0;
        }
        P[k] = q->Pw;
    }
    double D[kMaxDipDegree][kMaxDipDim], sum[kMaxDipDim] = {};
    double largest = 0.0;
    for (int k = 0; k < m; ++k) {
        const double gap = knots[k + m] - knots[k];
        if (!(gap > 0.0)) {
            return 0;
        }
        for (int c = 0; c < d; ++c) {
            D[k][c] = (P[k + 1][c] - P[k][c]) / gap;
            sum[c] += D[k][c];
        }
        largest = std::fmax(largest, std::sqrt(og_vec_dot(D[k], D[k], d)));
    }
    if (!(largest > 0.0)) {
        return 0;  // a point: no speed anywhere to cut
    }
    const double sum_length = std::sqrt(og_vec_dot(sum, sum, d));
    bool clear = sum_length > 0.0;
    for (int k = 0; k < m && clear; ++k) {
        clear = og_vec_dot(sum, D[k], d) >= kDip * sum_length * largest;
    }
    // A procedural spline's points need not be its curve's.
    if (clear || og_has_procedural(s) != 0) {
        return 0;
    }
    // The hodograph's Bezier points H, |H|^2 in Bernstein form of degree 2n, and the roots of its
    // differences: the minima of the speed are among them.
    double bez[(kMaxDipDegree + 1) * kMaxDipDim];
    if (og_spline_span_bezier(s, node, bez) != 0) {
        return 0;
    }
    const int n = m - 1;
    double H[kMaxDipDegree][kMaxDipDim];
    double top = 0.0;
    for (int i = 0; i <= n; ++i) {
        for (int c = 0; c < d; ++c) {
            H[i][c] = bez[(i + 1) * d + c] - bez[i * d + c];
        }
        top = std::fmax(top, og_vec_dot(H[i], H[i], d));
    }
    double square[2 * kMaxDipDegree - 1] = {};
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            square[i + j] += og_binomial(n, i) * og_binomial(n, j) / og_binomial(2 * n, i + j) *
                             og_vec_dot(H[i], H[j], d);
        }
    }
    double slope[2 * kMaxDipDegree - 2];
    og_bernstein_differences(square, 2 * n, slope);
    double roots[2 * kMaxDipDegree];
    const int found = og_bernstein_roots(slope, 2 * n - 1, 0.0, 0, 1.0, 0, roots);
    const double lo = knots[m - 1], hi = knots[m];
    int count = 0;
    for (int r = 0; r < found; ++r) {
        const double t = lo + roots[r] * (hi - lo);
        if (t > a && t < b && (count == 0 || t > cuts[count - 1]) &&
            og_bernstein_eval(square, 0.0, 1.0, 2 * n, roots[r]) <= kDip * kDip * top) {
            cuts[count++] = t;
        }
    }
    return count;
}

og_arc_table* table_of(const og_spline* s) {
    return static_cast<og_arc_table*>(og_find_attachment(s->data, OG_ATTACH_ARC_TABLE));
}

// The span at node as a rational quadratic Bezier arc: end points, middle point and end weights.
bool circle_span(og_spline* s, double* p, double* wp, double* q, double* r, double* wr) {
    if (s->m != 2) {
        return false;
    }
    const int w = og_spline_width(s), d = s->dim;
    double bez[12 * 3];
    if (w > 12 || og_spline_span_bezier(s, s->node, bez) != 0) {
        return false;
    }
    const double w0 = s->rat != 0 ? bez[d] : 1.0, w1 = s->rat != 0 ? bez[w + d] : 1.0;
    const double w2 = s->rat != 0 ? bez[2 * w + d] : 1.0;
    if (w0 == 0.0 || w1 == 0.0 || w2 == 0.0) {
        return false;
    }
    for (int c = 0; c < d; ++c) {
        p[c] = bez[c] / w0;
        q[c] = bez[w + c] / w1;
        r[c] = bez[2 * w + c] / w2;
    }
    // The arc's parameter depends only on the end weights relative to the middle one.
    *wp = w0 / w1;
    *wr = w2 / w1;
    return true;
}

}  // namespace

og_arc_table* og_arc_table_new(double tol) {
    auto* table = static_cast<og_arc_table*>(og_alloc(sizeof(og_arc_table)));
    table->tolerance = tol;
    table->total = 0.0;
    table->first = nullptr;
    return table;
}

og_arc_entry* og_arc_table_add(og_arc_entry* prev, og_snode* span) {
    auto* entry = static_cast<og_arc_entry*>(og_alloc(sizeof(og_arc_entry)));
    entry->span = span;
    entry->length = 0.0;
    if (prev == nullptr) {
        entry->next = entry;
        entry->prev = entry;
    } else {
        entry->next = prev->next;
        entry->prev = prev;
        prev->next->prev = entry;
        prev->next = entry;
    }
    return entry;
}

void og_arc_table_free(void** table) {
    if (table == nullptr || *table == nullptr) {
        return;
    }
    auto* t = static_cast<og_arc_table*>(*table);
    og_arc_entry* e = t->first;
    if (e != nullptr) {
        e->prev->next = nullptr;
        while (e != nullptr) {
            og_arc_entry* next = e->next;
            og_release_ptr(&e, sizeof(og_arc_entry));
            e = next;
        }
    }
    og_release(table, sizeof(og_arc_table));
}

void og_spline_drop_lengths(og_spline* spline) {
    if (spline != nullptr) {
        void* table = og_take_attachment(&spline->data, OG_ATTACH_ARC_TABLE);
        og_arc_table_free(&table);
    }
}

double og_speed(double t, void* context) {
    auto* s = static_cast<og_spline*>(context);
    point_array P(s->dim), D1(s->dim);
    if (og_spline_point_d1(t, s, P.get(), D1.get()) != 0) {
        return 0.0;
    }
    return std::sqrt(og_vec_dot(D1.get(), D1.get(), s->dim));
}

double og_arc_length3(const double* p, const double* q, const double* r, int dim) {
    const double a = og_vec_dist(p, q, dim), d = og_vec_dist(q, r, dim), c = og_vec_dist(p, r, dim);
    if (a * d <= 1e-12) {
        return 0.0;
    }
    const double k = (d * d + a * a - c * c) / (2.0 * a * d);
    const double h = std::sqrt(std::fabs(1.0 - k * k));
    if (h < OG_ROOT_EPS) {
        return k < 0.0 ? a + d : a * M_PI;
    }
    return c * std::acos(-k) / h;
}

namespace {

// [a, b] inside the span at the spline's node, the speeds at its ends given: cut at the speed's dips,
// each piece to its share of the tolerance.
double length_inside(og_spline* spline, double a, double b, double fa, double fb, double tol, int* flag,
                     og_integrand speed = og_speed, void* context = nullptr) {
    if (context == nullptr) {
        context = spline;
    }
    double cuts[2 * kMaxDipDegree];
    const int count = a < b ? speed_dips(spline, a, b, cuts) : 0;
    const double share = tol / (count + 1);
    double total = 0.0, from = a, f_from = fa;
    int problem = 0;
    for (int k = 0; k <= count; ++k) {
        const double to = k < count ? cuts[k] : b;
        const double f_to = k < count ? speed(to, context) : fb;
        double length = 0.0;
        problem |= og_integrate_ends(speed, context, from, to, f_from, f_to, share, &length);
        total += length;
        from = to;
        f_from = f_to;
    }
    set_flag(flag, problem);
    return total;
}

// Knots equal in value to the one at p, p among them: unlike og_knot_multiplicity, equal knots that
// do not share storage count too, so a corner is never taken for a smooth joint.
int multiplicity(const og_snode* p) {
    int count = 1;
    for (const og_snode* q = p->prev; q != nullptr && q->t != nullptr && *q->t == *p->t; q = q->prev) {
        ++count;
    }
    for (const og_snode* q = p->next; q != nullptr && q->t != nullptr && *q->t == *p->t; q = q->next) {
        ++count;
    }
    return count;
}

// A polynomial span in Bezier form, with its hodograph in powers of u = (t - e) / (f - e): its speed and
// points cost a few multiplications, where a spline evaluation walks the knots every time.
struct SpanForm {
    int m = 0, dim = 0;
    double e = 0.0, inverse = 0.0, scale = 0.0;  // span start, 1 / width, m / width
    double inverse_scale = 0.0;                    // width / m
    double bezier[(kMaxDipDegree + 1) * kMaxDipDim];
    double power[kMaxDipDegree][kMaxDipDim];  // power[k] multiplies u^k
    double point[kMaxDipDegree + 1][kMaxDipDim];  // the span itself in powers of u
};

// Where a form was made: the spline, its revision and the span's node. No two splines ever hold the same
// revision, so a match means the span is unchanged, even for a spline made at a freed one's address. A
// record without a revision is matched by the knots and control points themselves.
struct FormKey {
    const og_spline* spline = nullptr;
    uint64_t revision = 0;
    const og_snode* node = nullptr;
};

// The span a carried walk used last, with what its form was made from: a walk takes several steps in
// one span, and the Bezier points cost more than a step.
struct SpanFormCache {
    FormKey key;
    int m = 0, dim = 0, ctype = -1;
    double knots[2 * kMaxDipDegree];
    double control[(kMaxDipDegree + 1) * kMaxDipDim];
    SpanForm form;
    bool valid = false;
    bool smooth = false;  // no speed dip inside the span
    uint64_t generation = 0;  // counts the forms this cache has held
};

thread_local SpanFormCache t_span_form;

// The forms of the spans walked lately, for the cubics and lower of two and three coordinates that most
// guides are: the next stroke along a guide meets its spans again. Each thread that walks holds one table,
// in sets of four chosen by the node a form was made at, so that spans whose nodes hash alike all stay (with
// one place per node a hundred-span guide lost a tenth of its forms on every stroke); the least recently
// used of a set makes room. Like the current form, a kept one serves only a span of the same knots and
// control points.
constexpr int kKeptDegree = 3;
constexpr int kKeptDim = 3;
constexpr int kKeptSetBits = 6;
constexpr int kKeptWays = 4;

struct KeptForm {
    FormKey key;
    int m = 0, dim = 0, ctype = -1;
    bool smooth = false;
    double knots[2 * kKeptDegree];
    double control[(kKeptDegree + 1) * kKeptDim];
    double e = 0.0, inverse = 0.0, scale = 0.0, inverse_scale = 0.0;
    double bezier[(kKeptDegree + 1) * kKeptDim];
    double power[kKeptDegree][kKeptDim];
    double point[kKeptDegree + 1][kKeptDim];
    uint64_t used = 0;  // when it last served or was made; 0 while empty
};

thread_local std::unique_ptr<KeptForm[]> t_kept_forms;
thread_local uint64_t t_kept_clock = 0;

// The knots and control points a span's form is made from; false when one is missing.
bool span_inputs(const og_spline* s, const og_snode* node, double* knots, double* control) {
    const int m = s->m, d = s->dim;
    const og_snode* q = node;
    for (int a = m - 1; a >= 0; --a, q = q->prev) {
        if (q == nullptr || q->t == nullptr) {
            return false;
        }
        knots[a] = *q->t;
    }
    q = node->next;
    for (int a = m; a < 2 * m; ++a, q = q->next) {
        if (q == nullptr || q->t == nullptr) {
            return false;
        }
        knots[a] = *q->t;
    }
    q = node;
    for (int k = 0; k <= m; ++k, q = q->next) {
        if (q == nullptr || q->Pw == nullptr) {
            return false;
        }
        for (int c = 0; c < d; ++c) {
            control[k * d + c] = q->Pw[c];
        }
    }
    return true;
}

// og_spline_span_bezier for a polynomial cubic from its gathered knots and control points, operation for
// operation, with each blend factor worked out once for both span ends.
void cubic_span_bezier(const double* knots, const double* control, int d, double* out) {
    constexpr int m = 3;
    const double ends[2] = {knots[m - 1], knots[m]};
    double alpha[2][m + 1][m + 1];
    for (int e = 0; e < 2; ++e) {
        for (int r = 1; r <= m; ++r) {
            for (int k = m; k >= r; --k) {
                const double left = knots[k - 1], right = knots[k + m - r];
                alpha[e][r][k] = right != left ? (ends[e] - left) / (right - left) : 0.0;
            }
        }
    }
    for (int b = 0; b <= m; ++b) {
        double p[(m + 1) * kMaxDipDim];
        for (int i = 0; i < (m + 1) * d; ++i) {
            p[i] = control[i];
        }
        for (int r = 1; r <= m; ++r) {
            const int e = r <= m - b ? 0 : 1;
            for (int k = m; k >= r; --k) {
                const double a = alpha[e][r][k];
                for (int c = 0; c < d; ++c) {
                    p[k * d + c] = (1.0 - a) * p[(k - 1) * d + c] + a * p[k * d + c];
                }
            }
        }
        for (int c = 0; c < d; ++c) {
            out[b * d + c] = p[m * d + c];
        }
    }
}

// Whether the span at node is made from these knots and control points, as span_inputs gathers them.
bool same_inputs(const og_snode* node, int m, int d, const double* knots, const double* control) {
    // One walk each way; the values are compared without a branch each, as a hit is the rule.
    bool same = true;
    const og_snode* q = node;
    for (int a = m - 1; a >= 0; --a, q = q->prev) {
        if (q == nullptr || q->t == nullptr) {
            return false;
        }
        same &= *q->t == knots[a];
    }
    q = node;
    for (int k = 0; k <= m; ++k, q = q->next) {
        if (q == nullptr || q->Pw == nullptr || (k > 0 && q->t == nullptr)) {
            return false;
        }
        if (k > 0) {
            same &= *q->t == knots[m + k - 1];
        }
        for (int c = 0; c < d; ++c) {
            same &= q->Pw[c] == control[k * d + c];
        }
    }
    return same;
}

// Whether the span at node of s is the one a form was made from: by revision, else by value.
bool same_span(const FormKey& key, const og_spline* s, const og_snode* node, const double* knots, const double* control) {
    if (s->revision != 0) {
        return key.revision == s->revision && key.spline == s && key.node == node;
    }
    return key.revision == 0 && same_inputs(node, s->m, s->dim, knots, control);
}

// The kept form of the span at node of s, or null; *room: where a new form of it goes (null when forms of
// its degree or dimension are not kept).
KeptForm* kept_form(const og_spline* s, const og_snode* node, KeptForm** room) {
    *room = nullptr;
    const int m = s->m, d = s->dim;
    if (m > kKeptDegree || d > kKeptDim) {
        return nullptr;
    }
    if (!t_kept_forms) {
        t_kept_forms = std::make_unique<KeptForm[]>(size_t(kKeptWays) << kKeptSetBits);
    }
    const auto hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull;
    KeptForm* set = &t_kept_forms[(hash >> (64 - kKeptSetBits)) * kKeptWays];
    KeptForm* oldest = set;
    for (int w = 0; w < kKeptWays; ++w) {
        KeptForm* kept = &set[w];
        if (kept->used != 0 && kept->m == m && kept->dim == d && kept->ctype == s->ctype &&
            same_span(kept->key, s, node, kept->knots, kept->control)) {
            kept->used = ++t_kept_clock;
            return kept;
        }
        oldest = kept->used < oldest->used ? kept : oldest;
    }
    *room = oldest;
    return nullptr;
}

// N doubles, all loaded before any is stored: no library call, and no overlap to guard against.
template <int N>
inline void copy_kept_row(const double* from, double* to) {
    double row[N];
    for (int i = 0; i < N; ++i) {
        row[i] = from[i];
    }
    for (int i = 0; i < N; ++i) {
        to[i] = row[i];
    }
}

// The fast form of the span at node, null where it does not hold the curve: rational, procedural or
// power-form spans. smooth: the speed has no dip inside the span. Valid until the next call.
const SpanForm* span_form(og_spline* s, og_snode* node, bool* smooth) {
    const int m = s->m, d = s->dim;
    if (s->rat != 0 || m < 1 || m > kMaxDipDegree || d < 1 || d > kMaxDipDim || s->ctype == OG_POWER ||
        s->ctype == OG_POWER01 || og_has_procedural(s) != 0 || node == nullptr || node->next == nullptr ||
        node->t == nullptr || node->next->t == nullptr) {
        return nullptr;
    }
    SpanFormCache& cache = t_span_form;
    if (cache.valid && cache.m == m && cache.dim == d && cache.ctype == s->ctype &&
        same_span(cache.key, s, node, cache.knots, cache.control)) {
        *smooth = cache.smooth;
        return &cache.form;
    }
    const size_t knot_count = size_t(2 * m), control_count = size_t((m + 1) * d);
    KeptForm* room = nullptr;
    if (const KeptForm* kept = kept_form(s, node, &room)) {
        SpanForm& form = cache.form;
        form.m = m;
        form.dim = d;
        form.e = kept->e;
        form.inverse = kept->inverse;
        form.scale = kept->scale;
        form.inverse_scale = kept->inverse_scale;
        // Whole kept rows, a size known here: moved inline, where copies of the span's own size were
        // library calls at every span change. The cells beyond the span's degree and dimension go unread.
        copy_kept_row<(kKeptDegree + 1) * kKeptDim>(kept->bezier, form.bezier);
        for (int k = 0; k < kKeptDegree; ++k) {
            copy_kept_row<kKeptDim>(kept->power[k], form.power[k]);
        }
        for (int k = 0; k <= kKeptDegree; ++k) {
            copy_kept_row<kKeptDim>(kept->point[k], form.point[k]);
        }
        cache.key = kept->key;
        cache.m = m;
        cache.dim = d;
        cache.ctype = s->ctype;
        cache.smooth = kept->smooth;
        if (kept->key.revision == 0) {
            std::copy(kept->knots, kept->knots + knot_count, cache.knots);
            std::copy(kept->control, kept->control + control_count, cache.control);
        }
        cache.valid = true;
        ++cache.generation;
        *smooth = cache.smooth;
        return &form;
    }
    double knots[2 * kMaxDipDegree];
    double control[(kMaxDipDegree + 1) * kMaxDipDim];
    if (!span_inputs(s, node, knots, control)) {
        return nullptr;
    }
    cache.valid = false;
    SpanForm* out = &cache.form;
    if (m == 3) {
        cubic_span_bezier(knots, control, d, out->bezier);
    } else if (og_spline_span_bezier(s, node, out->bezier) != 0) {
        return nullptr;
    }
    const double e = *node->t, f = *node->next->t;
    if (!(f > e)) {
        return nullptr;
    }
    out->m = m;
    out->dim = d;
    out->e = e;
    out->inverse = 1.0 / (f - e);
    out->scale = m / (f - e);
    // Bernstein to powers: c_k = C(n, k) sum_i (-1)^(k - i) C(k, i) H_i over the hodograph H of degree n.
    const int n = m - 1;
    for (int k = 0; k <= n; ++k) {
        for (int c = 0; c < d; ++c) {
            double sum = 0.0;
            for (int i = 0; i <= k; ++i) {
                const double h = out->bezier[(i + 1) * d + c] - out->bezier[i * d + c];
                sum += ((k - i) % 2 == 0 ? 1.0 : -1.0) * og_binomial(k, i) * h;
            }
            out->power[k][c] = og_binomial(n, k) * sum;
        }
    }
    // C(u) = B_0 + m (integral of H from 0 to u).
    out->inverse_scale = (f - e) / m;
    for (int c = 0; c < d; ++c) {
        out->point[0][c] = out->bezier[c];
        for (int k = 0; k <= n; ++k) {
            out->point[k + 1][c] = m * out->power[k][c] / (k + 1);
        }
    }
    og_snode* const current = s->node;
    s->node = node;
    double cuts[2 * kMaxDipDegree];
    cache.smooth = speed_dips(s, e, f, cuts) == 0;
    s->node = current;
    cache.key = {s, s->revision, node};
    cache.m = m;
    cache.dim = d;
    cache.ctype = s->ctype;
    std::copy(knots, knots + knot_count, cache.knots);
    std::copy(control, control + control_count, cache.control);
    cache.valid = true;
    ++cache.generation;
    if (KeptForm* kept = room) {
        kept->used = ++t_kept_clock;
        kept->key = cache.key;
        kept->m = m;
        kept->dim = d;
        kept->ctype = s->ctype;
        kept->smooth = cache.smooth;
        std::copy(knots, knots + knot_count, kept->knots);
        std::copy(control, control + control_count, kept->control);
        kept->e = out->e;
        kept->inverse = out->inverse;
        kept->scale = out->scale;
        kept->inverse_scale = out->inverse_scale;
        std::copy(out->bezier, out->bezier + control_count, kept->bezier);
        for (int k = 0; k < m; ++k) {
            std::copy(out->power[k], out->power[k] + d, kept->power[k]);
        }
        for (int k = 0; k <= m; ++k) {
            std::copy(out->point[k], out->point[k] + d, kept->point[k]);
        }
    }
    *smooth = cache.smooth;
    return out;
}

inline double form_speed(const SpanForm& form, double t) {
    const double u = (t - form.e) * form.inverse;
    if (form.m == 3 && form.dim == 2) {
        // The planar cubic of most guides, unrolled: the same operations as the loops below.
        const double x = (form.power[2][0] * u + form.power[1][0]) * u + form.power[0][0];
        const double y = (form.power[2][1] * u + form.power[1][1]) * u + form.power[0][1];
        return form.scale * std::sqrt(x * x + y * y);
    }
    double square = 0.0;
    for (int c = 0; c < form.dim; ++c) {
        double v = form.power[form.m - 1][c];
        for (int k = form.m - 2; k >= 0; --k) {
            v = v * u + form.power[k][c];
        }
        square += v * v;
    }
    return form.scale * std::sqrt(square);
}

double span_form_speed(double t, void* context) {
    return form_speed(*static_cast<const SpanForm*>(context), t);
}

// The speed and its first two derivatives in t: v = scale |H|, v' = scale inverse (H . H') / |H|,
// v'' = scale inverse^2 ((H' . H' + H . H'') / |H| - (H . H')^2 / |H|^3). False where the span stands still.
bool span_form_jet(const SpanForm& form, double t, double* v, double* v1, double* v2, double* inverse_v = nullptr) {
    const double u = (t - form.e) * form.inverse;
    double hh = 0.0, hd = 0.0, dd = 0.0, hs = 0.0;
    if (form.m == 3 && form.dim == 2) {
        // The planar cubic: H = p2 u^2 + p1 u + p0, H' = 2 p2 u + p1, H'' = 2 p2.
        const double* p0 = form.power[0];
        const double* p1 = form.power[1];
        const double* p2 = form.power[2];
        const double hx = (p2[0] * u + p1[0]) * u + p0[0], hy = (p2[1] * u + p1[1]) * u + p0[1];
        const double dx = 2.0 * p2[0] * u + p1[0], dy = 2.0 * p2[1] * u + p1[1];
        hh = hx * hx + hy * hy;
        hd = hx * dx + hy * dy;
        dd = dx * dx + dy * dy;
        hs = 2.0 * (hx * p2[0] + hy * p2[1]);
    } else {
        for (int c = 0; c < form.dim; ++c) {
            double h = form.power[form.m - 1][c], dh = 0.0, sh = 0.0;
            for (int k = form.m - 2; k >= 0; --k) {
                sh = sh * u + 2.0 * dh;
                dh = dh * u + h;
                h = h * u + form.power[k][c];
            }
            hh += h * h;
            hd += h * dh;
            dd += dh * dh;
            hs += h * sh;
        }
    }
    if (!(hh > 0.0)) {
        return false;
    }
    const double norm = std::sqrt(hh), in = 1.0 / norm, si = form.scale * form.inverse;
    *v = form.scale * norm;
    *v1 = si * hd * in;
    *v2 = si * form.inverse * ((dd + hs) * in - hd * hd * in * in * in);
    if (inverse_v != nullptr) {
        *inverse_v = in * form.inverse_scale;
    }
    return true;
}

// d|C'|/dt = C' . C'' / |C'|, 0 where the span stands still.
double span_form_slope(const SpanForm& form, double t) {
    const double u = (t - form.e) * form.inverse;
    double dot = 0.0, square = 0.0;
    for (int c = 0; c < form.dim; ++c) {
        double v = form.power[form.m - 1][c], dv = 0.0;
        for (int k = form.m - 2; k >= 0; --k) {
            dv = dv * u + v;
            v = v * u + form.power[k][c];
        }
        dot += v * dv;
        square += v * v;
    }
    // C' = scale H(u), C'' = scale inverse H'(u).
    return square > 0.0 ? form.scale * form.inverse * dot / std::sqrt(square) : 0.0;
}

// C'(t) = scale H(u).
void span_form_tangent(const SpanForm& form, double t, double* tangent) {
    const double u = (t - form.e) * form.inverse;
    for (int c = 0; c < form.dim; ++c) {
        double v = form.power[form.m - 1][c];
        for (int k = form.m - 2; k >= 0; --k) {
            v = v * u + form.power[k][c];
        }
        tangent[c] = form.scale * v;
    }
}

// Horner on the power form: m multiply-adds per coordinate where de Casteljau takes m(m + 1) / 2.
void span_form_point(const SpanForm& form, double t, double* point) {
    const double u = (t - form.e) * form.inverse;
    for (int c = 0; c < form.dim; ++c) {
        double v = form.point[form.m][c];
        for (int k = form.m - 1; k >= 0; --k) {
            v = v * u + form.point[k][c];
        }
        point[c] = v;
    }
}

}  // namespace

double og_length_between(og_spline* spline, double a, double b, double tol, int* flag) {
    set_flag(flag, 0);
    if (spline == nullptr) {
        return 0.0;
    }
    if (!in_span(spline, 0.5 * (a + b))) {
        og_spline_find_span(0.5 * (a + b), spline);
    }
    return length_inside(spline, a, b, og_speed(a, spline), og_speed(b, spline), tol, flag);
}

double og_span_length(og_spline* spline, double tol, int* flag) {
    set_flag(flag, 0);
    if (spline == nullptr || spline->node == nullptr || spline->node->next == nullptr) {
        return 0.0;
    }
    og_snode* p = spline->node;
    if (p->t == p->next->t || *p->t == *p->next->t) {
        return 0.0;
    }
    const int d = spline->dim;
    point_array A(d), B(d), C(d);
    if (spline->m == 1) {
        length_cartesian(spline, p->Pw, A.get());
        length_cartesian(spline, p->next->Pw, B.get());
        return og_vec_dist(A.get(), B.get(), d);
    }
    const double a = *p->t, b = *p->next->t;
    if (spline->ctype == OG_CIRCLE) {
        og_spline_point(a, spline, A.get());
        og_spline_point(0.5 * (a + b), spline, B.get());
        og_spline_point(b, spline, C.get());
        return og_arc_length3(A.get(), B.get(), C.get(), d);
    }
    return og_length_between(spline, a, b, tol, flag);
}

double og_spline_length(og_spline* spline, double tol, int* count) {
    if (count != nullptr) {
        *count = 0;
    }
    if (!length_complete(spline)) {
        return 0.0;
    }
    if (tol <= 0.0) {
        tol = 1e-6;
    }
    if (og_arc_table* table = table_of(spline)) {
        // Only a table measured at least as tightly answers; a stricter request measures again.
        if (tol >= table->tolerance) {
            return table->total;
        }
        og_spline_drop_lengths(spline);
    }
    og_arc_table* table = og_arc_table_new(tol);
    const double span_tol = tol / spline->n;
    og_snode* saved = spline->node;
    const og_snode* carried_at = nullptr;
    double carried = 0.0;
    og_arc_entry* last = nullptr;
    int problems = 0;
    double total = 0.0;
    for (og_snode* p = spline->node0; p != spline->noden && p->next != nullptr; p = p->next) {
        if (p->t == p->next->t || *p->t == *p->next->t) {
            continue;
        }
        // Evaluated in place: the spline's own window on the span costs no more than a Bezier copy.
        spline->node = p;
        int flag = 0;
        double length = 0.0;
        if (spline->m >= 2 && spline->ctype != OG_CIRCLE) {
            // Where the derivative is continuous the speed at a knot ends one span and starts the next.
            const double a = *p->t, b = *p->next->t;
            const double fa = carried_at == p && multiplicity(p) < spline->m ? carried : og_speed(a, spline);
            carried = og_speed(b, spline);
            carried_at = p->next;
            length = length_inside(spline, a, b, fa, carried, span_tol, &flag);
        } else {
            length = og_span_length(spline, span_tol, &flag);
        }
        last = og_arc_table_add(last, p);
        last->length = length;
        if (table->first == nullptr) {
            table->first = last;
        }
        total += length;
        problems += flag != 0 ? 1 : 0;
    }
    spline->node = saved;
    table->total = total;
    og_attach(&spline->data, table, OG_ATTACH_ARC_TABLE, sizeof(og_arc_table), 3);
    if (count != nullptr) {
        *count = problems;
    }
    return total;
}

double og_curve_length(og_curve* curve, double tol, int* count) {
    if (count != nullptr) {
        *count = 0;
    }
    if (curve == nullptr || curve->bs0 == nullptr || curve->nbs < 1) {
        return 0.0;
    }
    const double t = floor_tol(tol) / curve->nbs;
    double total = 0.0;
    int problems = 0;
    og_spline* s = curve->bs0;
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        int c = 0;
        total += og_spline_length(s, t, &c);
        problems += c != 0 ? 1 : 0;
    }
    if (count != nullptr) {
        *count = problems;
    }
    return total;
}

double og_span_length_to_param(og_spline* spline, double t, double tol, int* flag) {
    set_flag(flag, 0);
    if (spline == nullptr || spline->node == nullptr || spline->node->t == nullptr) {
        return 0.0;
    }
    const double ts = *spline->node->t;
    const int d = spline->dim;
    point_array A(d), B(d), C(d);
    if (spline->m == 1) {
        length_cartesian(spline, spline->node->Pw, A.get());
        og_spline_point(t, spline, B.get());
        return og_vec_dist(A.get(), B.get(), d);
    }
    if (spline->ctype == OG_CIRCLE) {
        og_spline_point(ts, spline, A.get());
        og_spline_point(0.5 * (ts + t), spline, B.get());
        og_spline_point(t, spline, C.get());
        return og_arc_length3(A.get(), B.get(), C.get(), d);
    }
    return og_length_between(spline, ts, t, tol, flag);
}

double og_spline_length_to_param(og_spline* spline, double t, double tol, int* flag) {
    set_flag(flag, 0);
    if (!length_complete(spline)) {
        return 0.0;
    }
    og_spline_form_cached(spline);
    int count = 0;
    og_spline_length(spline, tol, &count);
    spline->node = spline->node0;
    if (og_spline_find_span(t, spline) == 0) {
        return 0.0;
    }
    og_arc_table* table = table_of(spline);
    double sum = 0.0;
    if (table != nullptr && table->first != nullptr) {
        og_arc_entry* e = table->first;
        do {
            if (e->span == spline->node) {
                break;
            }
            sum += e->length;
            e = e->next;
        } while (e != table->first);
    }
    int partial = 0;
    sum += og_span_length_to_param(spline, t, tol, &partial);
    set_flag(flag, count != 0 || partial != 0 ? 1 : 0);
    return sum;
}

double og_curve_length_to_param(og_curve* curve, double t, double tol, int* flag) {
    set_flag(flag, 0);
    if (curve == nullptr || curve->bs0 == nullptr || !length_complete(curve->bs0)) {
        return 0.0;
    }
    const double h = OG_PARAM_TOL;
    if (t < start_knot(curve->bs0) + h) {
        return 0.0;
    }
    int count = 0;
    const double total = og_curve_length(curve, tol, &count);
    int problems = count;
    og_spline* last = curve->bs0->prev;
    if (length_complete(last) && t > end_knot(last) - h) {
        set_flag(flag, problems != 0 ? 1 : 0);
        return total;
    }
    double sum = 0.0;
    og_spline* s = curve->bs0;
    for (int i = 1; i < curve->nbs && length_complete(s) && t > end_knot(s) + h; ++i) {
        sum += og_spline_length(s, tol, &count);
        problems += count;
        s = s->next;
    }
    if (length_complete(s) && t > start_knot(s) + h) {
        int f = 0;
        sum += og_spline_length_to_param(s, t, tol, &f);
        problems += f;
    }
    set_flag(flag, problems != 0 ? 1 : 0);
    return sum;
}

double og_arc_param_at_length(const double* p, double wp, const double* q, const double* r, double wr, double f,
                              double* u, int dim, int* flag) {
    const double eps = OG_EPS;
    auto degenerate = [&]() {
        set_flag(flag, 1);
        if (u != nullptr) {
            *u = f;
        }
        return f;
    };
    set_flag(flag, 0);
    const double c = og_vec_dist(p, r, dim), L2 = og_vec_dist2(p, q, dim), L = std::sqrt(L2);
    if (!(L2 > eps)) {
        return degenerate();
    }
    const double k = std::fmax(0.0, 1.0 - c * c / (4.0 * L2));
    const double alpha = std::acos(std::sqrt(k));
    const double o = (M_PI - 2.0 * alpha) / 2.0, beta = f * o;
    const double su = std::sin((2.0 * alpha + M_PI) / 2.0);
    if (!(su > eps)) {
        return degenerate();
    }
    const double x = std::sin(beta) * c / su;
    const double V = std::fmax(0.0, x * x + L2 - 2.0 * x * L * std::cos(beta));
    const double w = std::sqrt(V);
    if (!(w > eps)) {
        return degenerate();
    }
    const double s = x * std::sin(beta) / w;
    double B = std::sqrt(std::fmax(0.0, 1.0 - s * s));
    if (x * x > V + L2) {
        B = -B;
    }
    const double C = std::sin(M_PI - ((1.0 - f) * o + beta + std::acos(B)));
    if (!(C > eps) || !(c > eps)) {
        return degenerate();
    }
    const double g = s * L / C / c;
    const double D = std::sqrt(std::fmax(0.0, g * wp));
    if ((1.0 - g) * wr < 0.0) {
        return degenerate();
    }
    const double E = std::sqrt((1.0 - g) * wr);
    if (!(E + D > eps)) {
        return degenerate();
    }
    const double result = D / (E + D);
    if (u != nullptr) {
        *u = result;
    }
    return result;
}

int og_span_param_at_length(og_spline* spline, double s, double L, double tol, double* point, double* t,
                            int* flag) {
    set_flag(flag, 0);
    if (spline == nullptr || spline->node == nullptr || spline->node->next == nullptr || spline->node->t == nullptr ||
        spline->node->next->t == nullptr) {
        return 0;
    }
    og_snode* node = spline->node;
    const double e = *node->t, f = *node->next->t, d = floor_tol(tol);
    const int dim = spline->dim;
    double x = e;
    if (s < d) {
        x = e;
    } else if (L - s < d) {
        x = f;
    } else if (spline->m == 1) {
        const double g = s / L;
        double u = g;
        if (spline->rat != 0) {
            const double w0 = node->Pw[dim], w1 = node->next->Pw[dim];
            u = g * w0 / (g * w0 + (1.0 - g) * w1);
        }
        x = e + u * (f - e);
    } else if (spline->ctype == OG_CIRCLE) {
        point_array p(dim), q(dim), r(dim);
        double wp = 1.0, wr = 1.0, u = 0.0;
        int degenerate = 0;
        if (!circle_span(spline, p.get(), &wp, q.get(), r.get(), &wr)) {
            degenerate = 1;
            u = s / L;
            x = e + u * (f - e);
        } else if (s / L < 0.506571) {
            og_arc_param_at_length(p.get(), wp, q.get(), r.get(), wr, s / L, &u, dim, &degenerate);
            x = e + u * (f - e);
        } else {
            og_arc_param_at_length(r.get(), wr, q.get(), p.get(), wp, 1.0 - s / L, &u, dim, &degenerate);
            x = e + (1.0 - u) * (f - e);
        }
        set_flag(flag, degenerate);
    } else {
        // Successive division: a guess in proportion to the length, then the side holding the target.
        // The same side moving twice running means the guesses creep (one end bends far out): the
        // Illinois step weighs the end that stays at half, and a fourth move halves the bracket, so every
        // query ends within a bounded number of steps.
        const double part_tol = 0.5 * d;
        double lo = e, hi = f, target = s, length = L;
        int same_side = 0, last_side = 0;
        bool found = false;
        for (int step = 0; step < kMaxLengthSteps; ++step) {
            double below = target, above = length - target;  // the distances from the target of lo and hi
            if (same_side >= 2) {
                (last_side < 0 ? above : below) *= 0.5;
            }
            double guess = lo + (hi - lo) * below / (below + above);
            if (same_side >= 4 || !(guess > lo && guess < hi)) {
                guess = 0.5 * (lo + hi);
                same_side = 0;
            }
            int problem = 0;
            double part = 0.0;
            if (target < 0.5 * length) {
                part = og_length_between(spline, lo, guess, part_tol, &problem);
            } else {
                part = length - og_length_between(spline, guess, hi, part_tol, &problem);
            }
            x = guess;
            if (problem != 0) {
                set_flag(flag, 1);
            }
            if (std::fabs(part - target) < 0.5 * d) {
                found = true;
                break;
            }
            const int side = part > target ? 1 : -1;
            same_side = side == last_side ? same_side + 1 : 1;
            last_side = side;
            if (side > 0) {
                hi = guess;
                length = part;
            } else {
                lo = guess;
                target -= part;
                length -= part;
            }
            if (hi - lo < OG_TEN_EPS * std::fmax(1.0, std::fabs(hi)) || length <= 0.0) {
                found = true;
                break;
            }
        }
        if (!found) {
            set_flag(flag, 1);
        }
        spline->node = node;
    }
    if (t != nullptr) {
        *t = x;
    }
    if (point != nullptr && og_spline_point(x, spline, point) != 0) {
        return 0;
    }
    return 1;
}

int og_spline_point_at_length(og_spline* spline, double s, double tol, double* point, double* t, int* flag) {
    set_flag(flag, 0);
    if (!length_complete(spline)) {
        return 0;
    }
    const double c = floor_tol(tol);
    int count = 0;
    const double total = og_spline_length(spline, c, &count);
    int problem = count != 0 ? 1 : 0;
    int result = 1;
    double x = 0.0;
    if (s < c) {
        x = start_knot(spline);
        og_spline_find_span(x, spline);
        result = 2;
    } else if (s > total - c) {
        x = end_knot(spline);
        og_spline_find_span(x, spline);
        result = 3;
    } else {
        og_arc_table* table = table_of(spline);
        og_arc_entry* e = table->first;
        double passed = 0.0;
        while (e->next != table->first && passed + e->length < s) {
            passed += e->length;
            e = e->next;
        }
        spline->node = e->span;
        int f = 0;
        result = og_span_param_at_length(spline, s - passed, e->length, c, point, &x, &f);
        problem |= f;
    }
    // Success is never reported over a point left unwritten.
    if (result > 1 && point != nullptr && og_spline_point(x, spline, point) != 0) {
        result = 0;
    }
    if (t != nullptr) {
        *t = x;
    }
    set_flag(flag, problem);
    return result;
}

namespace {

// The spline of the curve holding arc length s (the last one past the end), and the length before it.
og_spline* spline_at_length(og_curve* curve, double s, double tol, double* passed) {
    og_spline* sp = curve->bs0;
    int count = 0;
    *passed = 0.0;
    for (int i = 1; i < curve->nbs; ++i) {
        const double length = og_spline_length(sp, tol, &count);
        if (*passed + length >= s) {
            break;
        }
        *passed += length;
        sp = sp->next;
    }
    return sp;
}

}  // namespace

int og_curve_point_at_length(og_curve* curve, double s, double tol, double* point, double* t, int* flag) {
    set_flag(flag, 0);
    if (curve == nullptr || curve->bs0 == nullptr || curve->nbs < 1 || !length_complete(curve->bs0)) {
        return 0;
    }
    const double c = floor_tol(tol);
    int count = 0;
    const double total = og_curve_length(curve, c, &count);
    int problem = count != 0 ? 1 : 0;
    og_spline* last = curve->bs0->prev;
    if (s < c || s > total - c) {
        og_spline* end = s < c ? curve->bs0 : last;
        const double x = s < c ? start_knot(end) : end_knot(end);
        og_spline_find_span(x, end);
        if (t != nullptr) {
            *t = x;
        }
        curve->bs = end;
        set_flag(flag, problem);
        if (point != nullptr && og_spline_point(x, end, point) != 0) {
            return 0;
        }
        return s < c ? 2 : 3;
    }
    double passed = 0.0;
    og_spline* sp = spline_at_length(curve, s, c, &passed);
    int f = 0;
    const int found = og_spline_point_at_length(sp, s - passed, c, point, t, &f);
    curve->bs = sp;
    set_flag(flag, problem | f);
    return found != 0 ? 1 : 0;
}

int og_curve_point_at_length_from(og_curve* curve, double t0, double s, double tol, double* point, double* t,
                                  int* flag) {
    int before = 0, after = 0;
    const double start = og_curve_length_to_param(curve, t0, floor_tol(tol), &before);
    const int result = og_curve_point_at_length(curve, s + start, tol, point, t, &after);
    set_flag(flag, before | after);
    return result;
}

namespace {

// A Newton step whose estimated residual is below this share of the tolerance is taken unconfirmed.
constexpr double kConfirmShare = 0.01;

// The speed and its derivatives where the last short step ended, carried on by Taylor from where its
// correction evaluated them: the next step starts there and seeds its guess from them instead of a new
// evaluation. They seed only the guess, which the step then checks, so their error (far below the
// tolerance's share over a correction's length) costs no accuracy.
struct CarriedJet {
    bool valid = false;
    uint64_t generation = 0;  // of the current form
    double t = 0.0, v = 0.0, v1 = 0.0, v2 = 0.0;
    double inverse_v = 0.0;  // 1 / v carried on too, so the next guess waits on no divide
};

// A sixth, for the Taylor terms: a product where a divide would hold up the step that waits on it.
constexpr double kSixth = 1.0 / 6.0;

thread_local CarriedJet t_carried_jet;

// fmin and fmax for the step, which are library calls at this optimisation: the piece's ends wait on
// them. A NaN second argument gives the first, as fmin and fmax do.
inline double lesser(double a, double b) {
    return b < a ? b : a;
}

inline double greater(double a, double b) {
    return b > a ? b : a;
}

// How the search for a length from t0 inside one span ended.
enum class SpanSearch { found, failed, beyond };

// The 7-point Kronrod rule and the 3-point Gauss rule it extends, on [-1, 1] from the middle out: exact
// for polynomials of degree 11 and 5. Their difference bounds the Kronrod value's error by far on the
// short, smooth pieces of a walk.
constexpr double kK7Nodes[4] = {0.0, 0.4342437493468025580021, 0.7745966692414833770359, 0.9604912687080202834235};
constexpr double kK7Weights[4] = {0.4509165386584741423451, 0.4013974147759622229051, 0.2684880898683334407286,
                                  0.1046562260264672651938};
constexpr double kG3Weights[2] = {0.8888888888888888888889, 0.5555555555555555555556};  // at nodes 0 and 2

// The length of [from, to] in a span without speed dips, by the 7-point Kronrod rule of the inlined
// speed; false when its difference from the Gauss rule is not below tol.
bool one_piece(const SpanForm& form, double from, double to, double tol, double* length) {
    const double centre = 0.5 * (from + to), half = 0.5 * (to - from);
    double left[4], right[4];
#if defined(__SSE2__)
    if (form.m == 3 && form.dim == 2) {
        // Both nodes of a pair at once, lane by lane the operations of form_speed.
        const __m128d e = _mm_set1_pd(form.e), inverse = _mm_set1_pd(form.inverse), scale = _mm_set1_pd(form.scale);
        const __m128d x2 = _mm_set1_pd(form.power[2][0]), x1 = _mm_set1_pd(form.power[1][0]);
        const __m128d x0 = _mm_set1_pd(form.power[0][0]), y2 = _mm_set1_pd(form.power[2][1]);
        const __m128d y1 = _mm_set1_pd(form.power[1][1]), y0 = _mm_set1_pd(form.power[0][1]);
        for (int i = 1; i < 4; ++i) {
            const double dx = half * kK7Nodes[i];
            // Lane 0 the left node, lane 1 the right.
            const __m128d u = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(centre + dx, centre - dx), e), inverse);
            const __m128d x = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(x2, u), x1), u), x0);
            const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(y2, u), y1), u), y0);
            const __m128d v = _mm_mul_pd(scale, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y))));
            _mm_storel_pd(&left[i], v);
            _mm_storeh_pd(&right[i], v);
        }
    } else
#endif
    {
        for (int i = 1; i < 4; ++i) {
            const double dx = half * kK7Nodes[i];
            left[i] = form_speed(form, centre - dx);
            right[i] = form_speed(form, centre + dx);
        }
    }
    const double f0 = form_speed(form, centre);
    double kronrod = kK7Weights[0] * f0;
    for (int i = 1; i < 4; ++i) {
        kronrod += kK7Weights[i] * (left[i] + right[i]);
    }
    const double gauss = kG3Weights[0] * f0 + kG3Weights[1] * (left[2] + right[2]);
    og_note_integration();
    if (!(std::fabs(half) * std::fabs(kronrod - gauss) < greater(OG_EPS, tol))) {
        return false;
    }
    *length = half * kronrod;
    return true;
}

// The usual short step of a walk, where the speed has no dip: one 7-point Kronrod piece on [t0, x] from
// the guess x, then a second-order correction r + v h + v' h^2 / 2 = 0 whose left-over
// v' (h1 h2 + h2^2 / 2) + v'' h^3 / 6 (h1 = -r / v, h2 the second-order part, h = h1 + h2) is far below
// the tolerance. False: the search below decides.
bool settle_short_step(const SpanForm& form, double t0, double ds, double x, double d, double lo,
                       double hi, double* out) {
    const double from = lesser(t0, x), to = greater(t0, x);
    double part = 0.0;
    if (!one_piece(form, from, to, 0.5 * d, &part)) {
        return false;
    }
    const double r = (x >= t0 ? part : -part) - ds;
    if (std::fabs(r) < 0.5 * d) {
        *out = x;
        return true;
    }
    double v = 0.0, v1 = 0.0, v2 = 0.0, iv = 0.0;
    if (!span_form_jet(form, x, &v, &v1, &v2, &iv) || !(v > 0.0)) {
        return false;
    }
    const double h1 = -r * iv;
    const double h2 = -0.5 * v1 * h1 * h1 * iv;
    const double h = h1 + h2;
    const double left =
        std::fabs(v1) * (std::fabs(h1 * h2) + 0.5 * h2 * h2) + std::fabs(v2) * std::fabs(h * h * h) * kSixth;
    const double next = x + h;
    if (!(left < kConfirmShare * 0.5 * d) || !(next > lo && next < hi)) {
        return false;
    }
    // 1 / (v + dv) = (1 - dv / v + (dv / v)^2 ...) / v: the correction h is small, so dv / v is too.
    const double dv = h * (v1 + 0.5 * h * v2), share = dv * iv;
    t_carried_jet = {true, t_span_form.generation, next, v + dv, v1 + h * v2, v2, iv * (1.0 - share + share * share)};
    *out = next;
    return true;
}

// The parameter x at arc length ds (either sign) from t0 in the span at node: found, failed, or beyond
// its end with remaining the length still to go past that end (of the sign of ds).
SpanSearch search_span(og_spline* sp, og_snode* node, double t0, double ds, double d, const SpanForm* form,
                       bool smooth, double* x_out, double* remaining, int* problem) {
    // g(x) = length from t0 to x (negative before t0) - ds rises with x; its root lies in [lo, hi].
    double lo = ds >= 0.0 ? t0 : *node->t;
    double hi = ds >= 0.0 ? *node->next->t : t0;
    const og_integrand speed_at = form != nullptr ? span_form_speed : og_speed;
    void* context = form != nullptr ? const_cast<SpanForm*>(form) : static_cast<void*>(sp);
    const auto speed = [&](double x) {
        sp->node = node;
        return form != nullptr ? form_speed(*form, x) : speed_at(x, context);
    };
    double v = 0.0, v1 = 0.0, v2 = 0.0, iv = 0.0;
    const CarriedJet carried = t_carried_jet;
    t_carried_jet.valid = false;
    const bool use_carried = form != nullptr && smooth && carried.valid && carried.t == t0 &&
                             carried.generation == t_span_form.generation && carried.v > 0.0 &&
                             carried.inverse_v > 0.0;
    bool jet = use_carried;
    if (use_carried) {
        v = carried.v;
        v1 = carried.v1;
        v2 = carried.v2;
        iv = carried.inverse_v;
    } else {
        jet = form != nullptr && smooth && span_form_jet(*form, t0, &v, &v1, &v2, &iv);
    }
    // A fresh jet's speed is form_speed's, operation for operation; a carried one's is only near it, and
    // the integrations below take the exact one when they need it.
    bool speed0_known = !use_carried;
    double speed0 = jet ? v : speed(t0);
    const auto start_speed = [&]() {
        if (!speed0_known) {
            speed0 = speed(t0);
            speed0_known = true;
        }
        return speed0;
    };
    const auto g = [&](double x) {
        sp->node = node;
        const double from = lesser(t0, x), to = greater(t0, x);
        double part = 0.0;
        if (!(form != nullptr && smooth && one_piece(*form, from, to, 0.5 * d, &part))) {
            int p = 0;
            part = length_inside(sp, from, to, from == t0 ? start_speed() : speed(from),
                                 to == t0 ? start_speed() : speed(to), 0.5 * d, &p, speed_at, context);
            *problem |= p;
        }
        return (x >= t0 ? part : -part) - ds;
    };
    const double end = ds >= 0.0 ? hi : lo;
    bool end_checked = false;
    // Whether the target lies beyond the span's end; asked once, when the search heads past it.
    const auto beyond_end = [&]() {
        end_checked = true;
        const double at_end = g(end);
        *remaining = -at_end;
        return ds >= 0.0 ? at_end < 0.0 : at_end > 0.0;
    };
    if (std::fabs(ds) < 0.5 * d) {
        *x_out = t0;
        return SpanSearch::found;
    }
    double x = end;
    if (jet) {
        // Third order in the length: dt/ds = 1 / v, d2t/ds2 = -v' / v^3, d3t/ds3 = (3 v'^2 - v v'') / v^5.
        const double step = ds * iv;
        x = t0 + step - 0.5 * v1 * step * step * iv + (3.0 * v1 * v1 - v * v2) * step * step * step * iv * iv * kSixth;
    } else if (speed0 > 0.0) {
        // Second order in the length: dt/ds = 1 / v, d2t/ds2 = -v' / v^3.
        const double step = ds / speed0;
        x = t0 + step - (form != nullptr ? 0.5 * span_form_slope(*form, t0) * step * step / speed0 : 0.0);
    }
    if (!(x > lo && x < hi)) {
        if (beyond_end()) {
            return SpanSearch::beyond;
        }
        x = 0.5 * (lo + hi);
    } else if (form != nullptr && smooth && settle_short_step(*form, t0, ds, x, d, lo, hi, x_out)) {
        return SpanSearch::found;
    }
    for (int step = 0; step < kMaxLengthSteps; ++step) {
        const double r = g(x);
        if (std::fabs(r) < 0.5 * d) {
            *x_out = x;
            return SpanSearch::found;
        }
        (r > 0.0 ? hi : lo) = x;
        if (hi - lo < OG_TEN_EPS * std::fmax(1.0, std::fabs(hi))) {
            break;
        }
        // Newton on the length, whose derivative is the speed; halving when it leaves the bracket.
        const double slope = speed(x);
        double next = slope > 0.0 ? x - r / slope : 0.5 * (lo + hi);
        // Newton's step leaves the residual 0.5 v' (r / v)^2: far below the tolerance it needs no
        // integration to confirm it.
        if (form != nullptr && slope > 0.0 && next > lo && next < hi) {
            const double left = r / slope;
            if (0.5 * std::fabs(span_form_slope(*form, x)) * left * left < kConfirmShare * 0.5 * d) {
                *x_out = next;
                return SpanSearch::found;
            }
        }
        if (!(next > lo && next < hi)) {
            const bool past_end = ds >= 0.0 ? !(next < hi) && hi == end : !(next > lo) && lo == end;
            if (past_end && !end_checked && beyond_end()) {
                return SpanSearch::beyond;
            }
            next = 0.5 * (lo + hi);
        }
        x = next;
    }
    return SpanSearch::failed;
}

// The span after (forward) or before node, skipping empty ones; null at the spline's end.
og_snode* neighbour_span(og_snode* node, bool forward) {
    if (forward) {
        for (og_snode* q = node->next; q != nullptr && q->next != nullptr && q->t != nullptr && q->next->t != nullptr;
             q = q->next) {
            if (*q->next->t > *q->t) {
                return q;
            }
        }
        return nullptr;
    }
    for (og_snode* q = node->prev; q != nullptr && q->t != nullptr && q->next != nullptr && q->next->t != nullptr;
         q = q->prev) {
        if (*q->next->t > *q->t) {
            return q;
        }
    }
    return nullptr;
}

// Spans a carried length may cross before the caller is sent to the lookup from the start.
constexpr int kMaxSpansCrossed = 4;

}  // namespace

int og_curve_point_after(og_curve* curve, double t0, double ds, double tol, double* point, double* t, int* flag,
                         double* tangent) {
    set_flag(flag, 0);
    if (curve == nullptr || curve->bs0 == nullptr || curve->nbs < 1 || !std::isfinite(ds)) {
        return 0;
    }
    // The spline holding t0: the current one as a rule, else the walk along the curve finds it.
    og_spline* sp = curve->bs != nullptr ? curve->bs : curve->bs0;
    const auto holds = [t0](const og_spline* s) {
        return length_complete(s) && t0 >= start_knot(s) && t0 <= end_knot(s);
    };
    if (!holds(sp)) {
        sp = curve->bs0;
        for (int i = 1; i < curve->nbs && !holds(sp); ++i) {
            sp = sp->next;
        }
        if (!holds(sp)) {
            return 0;
        }
    }
    curve->bs = sp;
    if (!in_span(sp, t0)) {
        og_spline_find_span(t0, sp);
        if (!in_span(sp, t0)) {
            return 0;
        }
    }
    og_snode* node = sp->node;
    const double d = floor_tol(tol);
    int problem = 0;
    const SpanForm* form = nullptr;
    double x = t0;
    SpanSearch result = SpanSearch::failed;
    for (int crossed = 0; crossed <= kMaxSpansCrossed; ++crossed) {
        bool smooth = false;
        form = span_form(sp, node, &smooth);
        double remaining = 0.0;
        result = search_span(sp, node, t0, ds, d, form, smooth, &x, &remaining, &problem);
        if (result != SpanSearch::beyond) {
            break;
        }
        // On into the neighbouring span with what is left, from its near end.
        og_snode* next = neighbour_span(node, ds >= 0.0);
        if (next == nullptr) {
            result = SpanSearch::failed;
            break;
        }
        t0 = ds >= 0.0 ? *next->t : *next->next->t;
        ds = remaining;
        node = next;
    }
    sp->node = node;
    if (result != SpanSearch::found) {
        return 0;
    }
    if (t != nullptr) {
        *t = x;
    }
    set_flag(flag, problem);
    if (point != nullptr) {
        if (form != nullptr) {
            span_form_point(*form, x, point);
        } else if (og_spline_point(x, sp, point) != 0) {
            return 0;
        }
    }
    if (tangent != nullptr) {
        if (form != nullptr) {
            span_form_tangent(*form, x, tangent);
        } else if (og_curve_eval_tangent(curve, x, tangent) != 0) {
            return 0;
        }
    }
    return 1;
}

int og_curve_point_at_length_stepped(og_curve* curve, double s, double tol, double* point, double* t, int* flag,
                                     double* tangent) {
    set_flag(flag, 0);
    if (curve == nullptr || curve->bs0 == nullptr || curve->nbs < 1 || !length_complete(curve->bs0) ||
        !std::isfinite(s)) {
        return 0;
    }
    const double c = floor_tol(tol);
    int count = 0;
    const double total = og_curve_length(curve, c, &count);
    const int problem = count != 0 ? 1 : 0;
    if (s < c || s > total - c) {
        return 0;
    }
    // The spline and the span holding s by their kept lengths, as og_curve_point_at_length finds them.
    double passed = 0.0;
    og_spline* sp = spline_at_length(curve, s, c, &passed);
    og_spline_length(sp, c, &count);
    og_arc_table* table = length_complete(sp) ? table_of(sp) : nullptr;
    if (table == nullptr || table->first == nullptr) {
        return 0;
    }
    og_arc_entry* e = table->first;
    while (e->next != table->first && passed + e->length < s) {
        passed += e->length;
        e = e->next;
    }
    if (e->span == nullptr || e->span->t == nullptr) {
        return 0;
    }
    curve->bs = sp;
    sp->node = e->span;
    int f = 0;
    const int found = og_curve_point_after(curve, *e->span->t, s - passed, tol, point, t, &f, tangent);
    set_flag(flag, problem | f);
    return found;
}

int og_spline_point_at_fraction(og_spline* spline, double f, double tol, double* point, double* t, int* flag) {
    int count = 0;
    const double total = og_spline_length(spline, floor_tol(tol), &count);
    return og_spline_point_at_length(spline, f * total, tol, point, t, flag);
}

int og_curve_point_at_fraction(og_curve* curve, double f, double tol, double* point, double* t, int* flag) {
    int count = 0;
    const double total = og_curve_length(curve, floor_tol(tol), &count);
    return og_curve_point_at_length(curve, f * total, tol, point, t, flag);
}
