// Arc lengths: exact cases (straight spans, circular arcs), cubics against an adaptive outside
// integral of |C'(t)|, the round trip between length and parameter, the per-span table and its reuse,
// and the integrators' convergence reports.
#include <gsl/gsl_integration.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Length/OgIntegrate.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "SplineSamples.h"

namespace {

class LengthTest : public KernelTest {};

// |C'(t)| integrated span by span with GSL's adaptive Gauss-Kronrod integrator.
double outside_length(og_spline* s) {
    struct Ctx {
        og_spline* s;
    } ctx{s};
    gsl_function F;
    F.function = [](double t, void* p) {
        og_spline* s = static_cast<Ctx*>(p)->s;
        og_spline_find_span(t, s);
        double P[3], D[3];
        og_spline_point_d1(t, s, P, D);
        double sum = 0.0;
        for (int c = 0; c < s->dim; ++c) {
            sum += D[c] * D[c];
        }
        return std::sqrt(sum);
    };
    F.params = &ctx;
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
    double total = 0.0;
    for (og_snode* p = s->node0; p != s->noden; p = p->next) {
        if (*p->t == *p->next->t) {
            continue;
        }
        double result = 0.0, err = 0.0;
        gsl_integration_qags(&F, *p->t, *p->next->t, 1e-13, 1e-13, 1000, w, &result, &err);
        total += result;
    }
    gsl_integration_workspace_free(w);
    return total;
}

// |C'(t)| integrated on [a, b] with GSL's adaptive Gauss-Kronrod integrator.
double outside_between(og_spline* s, double a, double b) {
    gsl_function F;
    F.function = [](double t, void* p) {
        auto* s = static_cast<og_spline*>(p);
        og_spline_find_span(t, s);
        double P[3], D[3];
        og_spline_point_d1(t, s, P, D);
        return std::hypot(D[0], D[1]);
    };
    F.params = s;
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
    double result = 0.0, err = 0.0;
    gsl_integration_qags(&F, a, b, 1e-13, 1e-13, 1000, w, &result, &err);
    gsl_integration_workspace_free(w);
    return result;
}

og_spline* quarter_circle(double r, int ctype) {
    const double h = std::sqrt(0.5);
    og_spline* s = spline_from(2, 2, 1, {0, 0, 1, 1}, {r, 0, 1, r, r, h, 0, r, 1});
    s->ctype = ctype;
    return s;
}

TEST_F(LengthTest, ExactLengths) {
    // Straight cubic spans, evenly and unevenly parametrised, and a polyline.
    og_spline* even = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 10 / 3.0, 0, 20 / 3.0, 0, 10, 0});
    og_spline* uneven = spline_from(2, 3, 0, {0, 0, 0, 2, 2, 2}, {0, 0, 1, 0, 2, 0, 10, 0});
    og_spline* poly = spline_from(2, 1, 0, {0, 1, 3}, {0, 0, 3, 4, 3, 0});
    int count = -1;
    EXPECT_NEAR(og_spline_length(even, 1e-6, &count), 10.0, 1e-9);
    EXPECT_EQ(count, 0);
    EXPECT_NEAR(og_spline_length(uneven, 1e-9, &count), 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(og_spline_length(poly, 1e-6, &count), 9.0);
    double P[2], t = 0.0;
    int flag = -1;
    EXPECT_EQ(og_spline_point_at_length(even, 5.0, 1e-6, P, &t, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(P[0], 5.0, 1e-6);
    EXPECT_NEAR(t, 0.5, 1e-6);
    // On a polyline the length to a parameter is the distance from the span's start point.
    EXPECT_DOUBLE_EQ(og_spline_length_to_param(poly, 2.0, 1e-6, &flag), 5.0 + 2.0);
    EXPECT_EQ(og_spline_point_at_length(poly, 7.0, 1e-6, P, &t, &flag), 1);
    EXPECT_DOUBLE_EQ(t, 2.0);
    // A rational straight segment with weights 1 and 3 reaches half its length at u = 0.25.
    og_spline* weighted = spline_from(2, 1, 1, {0, 4}, {0, 0, 1, 8, 0, 3});
    EXPECT_EQ(og_spline_point_at_fraction(weighted, 0.5, 1e-6, P, &t, &flag), 1);
    EXPECT_DOUBLE_EQ(t, 1.0);
    EXPECT_NEAR(P[0], 4.0, 1e-12);
    for (og_spline* s : {even, uneven, poly, weighted}) {
        og_free(&s);
    }
}

TEST_F(LengthTest, CircularArcs) {
    const double r = 2.5;
    for (int ctype : {static_cast<int>(OG_CIRCLE), 0}) {
        SCOPED_TRACE(ctype);
        og_spline* s = quarter_circle(r, ctype);
        int count = -1, flag = -1;
        // The circle type measures in closed form; a general conic through the integrator.
        const double tol = ctype == OG_CIRCLE ? 1e-12 : 1e-10;
        EXPECT_NEAR(og_spline_length(s, 1e-12, &count), M_PI / 2 * r, tol);
        EXPECT_EQ(count, 0);
        double P[2], t = 0.0;
        EXPECT_EQ(og_spline_point_at_fraction(s, 0.5, 1e-9, P, &t, &flag), 1);
        EXPECT_EQ(flag, 0);
        EXPECT_NEAR(P[0], r * std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(P[1], r * std::sqrt(0.5), 1e-6);
        // Beyond the middle the arc is measured from its end.
        EXPECT_EQ(og_spline_point_at_length(s, M_PI / 3 * r, 1e-9, P, &t, &flag), 1);
        EXPECT_NEAR(std::atan2(P[1], P[0]), M_PI / 3, 1e-6);
        EXPECT_NEAR(og_spline_length_to_param(s, t, 1e-9, &flag), M_PI / 3 * r, 1e-6);
        og_free(&s);
    }
    // Three points on a line, and points too close to tell.
    const double p[2] = {0, 0}, q[2] = {1, 0}, a[2] = {3, 0};
    EXPECT_DOUBLE_EQ(og_arc_length3(p, q, a, 2), 3.0);
    EXPECT_EQ(og_arc_length3(p, p, a, 2), 0.0);
}

TEST_F(LengthTest, CubicsAgreeWithAnAdaptiveIntegral) {
    og_spline* a = make(3, 6);
    og_spline* b = spline_from(2, 3, 1, {0, 0, 0, 0.5, 1.5, 1.5, 3, 3, 3},
                               {0, 0, 1, 2, 1, 2, 3, 1, 0.5, 4, -1, 2, 5, 2, 1, 6, 0, 1, 7, 1, 1});
    // A cubic with a cusp: its speed falls to zero in the middle of the span.
    og_spline* cusp = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 0, 1, 1, 0});
    for (og_spline* s : {a, b, cusp}) {
        int count = -1;
        const double expected = outside_length(s);
        EXPECT_NEAR(og_spline_length(s, 1e-9, &count), expected, 1e-8);
        EXPECT_GE(count, 0);
        og_free(&s);
    }
}

TEST_F(LengthTest, RandomSpansMeetTheirToleranceOrSayNot) {
    constexpr double tol = 1e-6;
    // A near-cusp whose early Romberg rows agree on a wrong value.
    og_spline* hard = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, {-0.3, 0, -0.3, -0.4, -0.8, 0.8, -0.3, 0.4});
    int count = -1;
    EXPECT_NEAR(og_spline_length(hard, tol, &count), 0.9294538, 1e-6);
    EXPECT_EQ(count, 0);
    og_free(&hard);

    std::mt19937 random(38);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0), weight(0.3, 3.0), unit(0.0, 1.0);
    int flagged = 0, cases = 0;
    for (int rat : {0, 1}) {
        for (double size : {1.0, 1000.0}) {
            for (int i = 0; i < 150; ++i, ++cases) {
                std::vector<double> points;
                for (int k = 0; k < 4; ++k) {
                    const double w = rat != 0 ? weight(random) : 1.0;
                    points.push_back(size * coordinate(random));
                    points.push_back(size * coordinate(random));
                    if (rat != 0) {
                        points.push_back(w);
                    }
                }
                og_spline* s = spline_from(2, 3, rat, {0, 0, 0, 1, 1, 1}, points);
                const double total = outside_between(s, 0.0, 1.0);
                count = 0;
                const double length = og_spline_length(s, tol, &count);
                if (count != 0) {
                    ++flagged;
                } else {
                    EXPECT_NEAR(length, total, tol) << rat << " " << size << " " << i;
                }
                // The length to a parameter, and the parameter at a length, within the same tolerance.
                const double t = unit(random);
                int flag = 0;
                const double to_t = og_spline_length_to_param(s, t, tol, &flag);
                if (flag == 0) {
                    EXPECT_NEAR(to_t, outside_between(s, 0.0, t), tol) << rat << " " << size << " " << i;
                }
                const double target = unit(random) * length;
                double P[2], u = 0.0;
                flag = 0;
                if (og_spline_point_at_length(s, target, tol, P, &u, &flag) == 1 && flag == 0) {
                    EXPECT_NEAR(outside_between(s, 0.0, u), target, tol) << rat << " " << size << " " << i;
                }
                og_free(&s);
            }
        }
    }
    // Saying "not met" is for what cannot be met, not a way out.
    EXPECT_LT(flagged, cases / 50);
}

TEST_F(LengthTest, PointAtLengthEndsInFewIntegrations) {
    // One control point far out: the proportional guesses alone would creep along one side.
    og_spline* s = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 3, 1e10, 4, 0});
    int count = 0;
    const double total = og_spline_length(s, 1e-6, &count);
    for (double fraction : {0.01, 0.3, 0.5, 0.97}) {
        double P[2], t = 0.0;
        int flag = 0;
        const int64_t before = og_romberg_count();
        EXPECT_EQ(og_spline_point_at_length(s, fraction * total, 1e-6, P, &t, &flag), 1);
        EXPECT_LT(og_romberg_count() - before, 400) << fraction;
        EXPECT_NEAR(outside_between(s, 0.0, t), fraction * total, 1e-9 * total) << fraction;
    }
    og_free(&s);
}

TEST_F(LengthTest, EmptyEndSpanStillGivesTheEndPoint) {
    // An unclamped quadratic on [1, 2] whose last span [2, 2] is empty.
    og_spline* s = spline_from(2, 2, 0, {0, 1, 2, 2, 3}, {0, 0, 1, 2, 3, 1, 4, 4});
    ASSERT_EQ(og_check(s), 0);
    int count = 0, flag = 0;
    const double total = og_spline_length(s, 1e-9, &count);
    double end[2];
    ASSERT_EQ(og_spline_point(2.0, s, end), 0);
    double P[2] = {std::nan(""), std::nan("")}, t = 0.0;
    EXPECT_EQ(og_spline_point_at_length(s, total + 1.0, 1e-9, P, &t, &flag), 3);
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(P[0], end[0]);
    EXPECT_EQ(P[1], end[1]);
    og_free(&s);
}

TEST_F(LengthTest, LengthAndParameterRoundTrip) {
    og_spline* s = spline_from(2, 3, 0, {0, 0, 0, 1, 2, 2.5, 4, 4, 4},
                               {0, 0, 1, 3, 3, 4, 5, 1, 6, -2, 8, 0, 9, 3});
    int count = 0, flag = 0;
    const double total = og_spline_length(s, 1e-9, &count);
    double previous = -1.0;
    for (int i = 0; i <= 40; ++i) {
        const double t = 4.0 * i / 40;
        const double length = og_spline_length_to_param(s, t, 1e-9, &flag);
        EXPECT_GT(length, previous) << t;
        previous = length;
    }
    EXPECT_NEAR(previous, total, 1e-9);
    for (double length : {0.5, 3.0, 7.7, total / 2, total - 0.01}) {
        double P[2], t = 0.0;
        EXPECT_EQ(og_spline_point_at_length(s, length, 1e-9, P, &t, &flag), 1);
        EXPECT_NEAR(og_spline_length_to_param(s, t, 1e-9, &flag), length, 1e-6) << length;
        std::vector<double> Q = point_of(s, t);
        EXPECT_LT(distance(Q, {P[0], P[1]}), 1e-12);
    }
    double P[2], t = 0.0;
    EXPECT_EQ(og_spline_point_at_length(s, 0.0, 1e-9, P, &t, &flag), 2);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(og_spline_point_at_length(s, total + 1.0, 1e-9, P, &t, &flag), 3);
    EXPECT_EQ(t, 4.0);
    EXPECT_DOUBLE_EQ(P[0], 9.0);
    og_free(&s);
}

TEST_F(LengthTest, SpanTableIsReusedAndDroppedAfterAnEdit) {
    og_spline* s = make(3, 100);
    int count = 0, flag = 0;
    int64_t before = og_romberg_count();
    const double total = og_spline_length(s, 1e-6, &count);
    EXPECT_EQ(og_romberg_count() - before, 100);  // one integration per span
    auto* table = static_cast<og_arc_table*>(og_find_attachment(s->data, OG_ATTACH_ARC_TABLE));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->total, total);

    // Coarser or equal requests read the table; the length to a parameter integrates one partial span.
    before = og_romberg_count();
    EXPECT_EQ(og_spline_length(s, 1e-3, &count), total);
    EXPECT_EQ(og_romberg_count() - before, 0);
    og_spline_length_to_param(s, 57.3, 1e-6, &flag);
    EXPECT_EQ(og_romberg_count() - before, 1);
    EXPECT_EQ(og_spline_length_to_param(s, 57.0, 1e-6, &flag), og_spline_length_to_param(s, 57.0, 1e-6, &flag));

    // A stricter request rebuilds the table.
    og_spline* coarse = make(3, 4);
    og_spline_length(coarse, 1e-3, &count);
    before = og_romberg_count();
    og_spline_length(coarse, 1e-5, &count);
    EXPECT_EQ(og_romberg_count() - before, 4);
    // However little the tolerances differ in absolute terms.
    og_spline_length(coarse, 1e-6, &count);
    before = og_romberg_count();
    og_spline_length(coarse, 1e-9, &count);
    EXPECT_EQ(og_romberg_count() - before, 4);
    auto* rebuilt = static_cast<og_arc_table*>(og_find_attachment(coarse->data, OG_ATTACH_ARC_TABLE));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->tolerance, 1e-9);
    before = og_romberg_count();
    og_spline_length(coarse, 1e-9, &count);
    EXPECT_EQ(og_romberg_count() - before, 0);

    // An edit releases the table; the next request measures the changed spline.
    og_spline_insert_knot(10.5, 1, s, 1e-10);
    EXPECT_EQ(og_find_attachment(s->data, OG_ATTACH_ARC_TABLE), nullptr);
    before = og_romberg_count();
    EXPECT_NEAR(og_spline_length(s, 1e-6, &count), total, 1e-6);
    EXPECT_EQ(og_romberg_count() - before, 101);
    og_free(&s);
    og_free(&coarse);
}

TEST_F(LengthTest, RombergReportsConvergence) {
    double result = -1.0;
    auto constant = [](double, void*) { return 3.0; };
    EXPECT_EQ(og_romberg(constant, nullptr, 1.0, 3.0, 1e-12, &result), 0);
    EXPECT_EQ(result, 6.0);
    auto smooth = [](double x, void*) { return std::exp(x); };
    EXPECT_EQ(og_romberg(smooth, nullptr, 0.0, 1.0, 1e-12, &result), 0);
    EXPECT_NEAR(result, M_E - 1.0, 1e-12);
    // Noise keeps the extrapolation from settling: not converged after 20 rows, yet the best estimate
    // reached is returned rather than 0.
    auto noisy = [](double x, void*) {
        const double h = std::sin(x * 12345.678) * 43758.5453;
        return x + (h - std::floor(h));
    };
    EXPECT_EQ(og_romberg(noisy, nullptr, 0.0, 1.0, 0.0, &result), 1);
    EXPECT_NEAR(result, 1.0, 1e-3);
}

TEST_F(LengthTest, CubatureOverABox) {
    auto f = [](const double* x, void*, double* v) {
        v[0] = 1.0;
        v[1] = x[0] * x[1];
        v[2] = std::exp(x[0] + x[1]);
    };
    const double lo[2] = {0, 0}, hi[2] = {1, 2}, abs_tol[3] = {1e-12, 1e-12, 1e-10}, rel_tol[3] = {0, 0, 0};
    double result[3], err[3];
    EXPECT_EQ(og_cubature(f, nullptr, lo, hi, 2, 3, abs_tol, rel_tol, 12, result, err), 0);
    EXPECT_NEAR(result[0], 2.0, 1e-12);
    EXPECT_NEAR(result[1], 1.0, 1e-12);
    EXPECT_NEAR(result[2], (M_E - 1.0) * (M_E * M_E - 1.0), 1e-9);
    // Too few levels for the tolerance: not converged, the newest values still returned.
    const double tight[3] = {1e-30, 1e-30, 1e-30};
    EXPECT_EQ(og_cubature(f, nullptr, lo, hi, 2, 3, tight, rel_tol, 3, result, err), 1);
    EXPECT_NEAR(result[2], (M_E - 1.0) * (M_E * M_E - 1.0), 1e-4);
    EXPECT_EQ(og_cubature(f, nullptr, lo, hi, 6, 3, abs_tol, rel_tol, 4, result, err), -1);
}

// The integrator as it was before its pieces read their parent's samples: results and answers must
// stay the same, bit for bit.
constexpr int kOldPieceRows = 7;
constexpr int kOldMinRows = 4;
constexpr int kOldMaxDepth = 30;
constexpr int64_t kOldMaxEvaluations = int64_t(1) << 19;

struct OldRombergRun {
    og_integrand f;
    void* user;
    int64_t evaluations;
    bool short_of_tolerance;  // some piece settled only at the rounding level, above its tolerance
};

// Romberg on [a, b] from its end values: true with the estimate when the last two changes of the
// diagonal and the last two values of the row agree within tol (or within rounding), from row kOldMinRows
// on; false with Simpson's value on the finest level, which unlike the extrapolated ones does not
// amplify noise. One small change alone proves little: a pole of the integrand near the interval lets
// the coarse rows settle on a wrong value.
bool old_romberg_piece(OldRombergRun& run, double a, double b, double fa, double fb, double tol, double* estimate) {
    double prev[kOldPieceRows], row[kOldPieceRows];
    double h = b - a;
    prev[0] = 0.5 * (fa + fb) * h;
    double last_change = HUGE_VAL;
    for (int i = 1; i < kOldPieceRows; ++i) {
        // The 2^(i-1) midpoints of the previous level.
        const int count = 1 << (i - 1);
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            sum += run.f(a + (k + 0.5) * h, run.user);
        }
        run.evaluations += count;
        row[0] = 0.5 * (prev[0] + h * sum);
        double factor = 1.0;
        for (int k = 1; k <= i; ++k) {
            factor *= 4.0;
            row[k] = (factor * row[k - 1] - prev[k - 1]) / (factor - 1.0);
        }
        *estimate = row[i];
        const double change = std::fmax(std::fabs(row[i] - prev[i - 1]), std::fabs(row[i] - row[i - 1]));
        const double worst = std::fmax(change, last_change);
        last_change = change;
        if (i + 1 >= kOldMinRows) {
            if (worst < tol) {
                return true;
            }
            if (worst <= 64.0 * OG_EPS * std::fabs(row[i])) {
                run.short_of_tolerance = true;
                return true;
            }
        }
        for (int k = 0; k <= i; ++k) {
            prev[k] = row[k];
        }
        h *= 0.5;
    }
    *estimate = prev[1];
    return false;
}

// The piece [a, b] to tol within budget integrand values, halved with half the tolerance and half the
// budget left each while it does not settle; false when a piece could not be split further. The even
// split of the budget keeps an integrand that never settles (noise) sampled evenly to the end.
bool old_romberg_adaptive(OldRombergRun& run, double a, double b, double fa, double fb, double tol, int64_t budget,
                      int depth, double* result) {
    const int64_t start = run.evaluations;
    double estimate = 0.0;
    if (old_romberg_piece(run, a, b, fa, fb, tol, &estimate)) {
        *result = estimate;
        return true;
    }
    const int64_t left_over = budget - (run.evaluations - start) - 1;
    const double mid = 0.5 * (a + b);
    if (depth >= kOldMaxDepth || left_over < 2 * (int64_t(1) << (kOldPieceRows - 1)) || mid == a || mid == b) {
        *result = estimate;
        return false;
    }
    const double fm = run.f(mid, run.user);
    ++run.evaluations;
    double left = 0.0, right = 0.0;
    const bool ok_left = old_romberg_adaptive(run, a, mid, fa, fm, 0.5 * tol, left_over / 2, depth + 1, &left);
    const bool ok_right = old_romberg_adaptive(run, mid, b, fm, fb, 0.5 * tol, left_over / 2, depth + 1, &right);
    *result = left + right;
    return ok_left && ok_right;
}


int old_romberg(og_integrand f, void* user, double a, double b, double tol, double* result) {
    OldRombergRun run{f, user, 2, false};
    const double limit = tol > OG_EPS ? tol : OG_EPS;
    double value = 0.0;
    const bool settled = old_romberg_adaptive(run, a, b, f(a, user), f(b, user), limit, kOldMaxEvaluations, 0, &value);
    *result = value;
    return settled && !run.short_of_tolerance ? 0 : 1;
}

struct RandomIntegrand {
    int kind;
    double c[4];
};

double randomIntegrand(double x, void* user) {
    const auto* r = static_cast<const RandomIntegrand*>(user);
    switch (r->kind) {
        case 0:  // smooth
            return std::sqrt(r->c[0] + r->c[1] * x * x + std::sin(r->c[2] * x));
        case 1:  // a sharp peak
            return 1.0 / (r->c[0] * 1e-4 + (x - r->c[1]) * (x - r->c[1]));
        case 2:  // a kink: the speed of a cusp
            return std::sqrt(std::fabs(x - r->c[1])) + r->c[2];
        default:  // rough: never settles
            return std::fmod(std::fabs(std::sin(1e4 * x * r->c[3])) * 977.0, 1.0);
    }
}

TEST(RombergSamples, ResultsEqualTheIntegratorThatEvaluatedEveryPoint) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 400; ++round) {
        RandomIntegrand r{round % 10 == 9 ? 3 : round % 3, {0.1 + u(random), u(random) * 4, u(random) * 20, 1 + u(random)}};
        const double a = u(random) * 3 - 1, b = a + 1e-3 + u(random) * 4;
        r.c[1] = a + (b - a) * u(random);
        const double tol = std::pow(10.0, -2.0 - 10.0 * u(random));
        double want = 0.0, have = 0.0;
        const int wantCode = old_romberg(randomIntegrand, &r, a, b, tol, &want);
        const int haveCode = og_romberg(randomIntegrand, &r, a, b, tol, &have);
        ASSERT_EQ(haveCode, wantCode) << "round " << round;
        ASSERT_EQ(std::memcmp(&have, &want, sizeof want), 0) << "round " << round << ": " << have << " " << want;
    }
}

}  // namespace
