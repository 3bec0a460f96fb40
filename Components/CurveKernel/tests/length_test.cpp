// Arc lengths: exact cases (straight spans, circular arcs), cubics against an adaptive outside
// integral of |C'(t)|, the round trip between length and parameter, the per-span table and its reuse,
// and the integrators' convergence reports.
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <algorithm>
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

// Bezier points of the cubic c0 + c1 t + c2 t^2 + c3 t^3 on [0, 1], two coordinates each.
std::vector<double> bezier_of(const double* c0, const double* c1, const double* c2, const double* c3) {
    std::vector<double> points;
    for (int k = 0; k < 4; ++k) {
        for (int d = 0; d < 2; ++d) {
            const double p[4] = {c0[d], c0[d] + c1[d] / 3, c0[d] + 2 * c1[d] / 3 + c2[d] / 3,
                                 c0[d] + c1[d] + c2[d] + c3[d]};
            points.push_back(p[k]);
        }
    }
    return points;
}

TEST_F(LengthTest, CuspsAndDegenerateSpansMeetTheTolerance) {
    constexpr double tol = 1e-6;
    gsl_error_handler_t* handler = gsl_set_error_handler_off();
    std::mt19937 random(61);
    std::uniform_real_distribution<double> c(-1.0, 1.0), unit(0.0, 1.0);
    enum Kind { Cusp, NearCusp, Reversal, StillEnds, Point, Tiny, Kinds };
    for (int kind = 0; kind < Kinds; ++kind) {
        for (int i = 0; i < 60; ++i) {
            const double size = i % 2 == 0 ? 1.0 : 500.0;
            // Around t0 the cubic A + B s^2 + D s^3 (s = t - t0) has zero speed: a cusp inside the span.
            const double t0 = 0.05 + 0.9 * unit(random);
            double A[2], B[2], D[2], E[2];
            for (int d = 0; d < 2; ++d) {
                A[d] = size * c(random);
                B[d] = size * c(random);
                D[d] = size * c(random);
                E[d] = size * c(random);
            }
            std::vector<double> points;
            // Where the speed falls to (near) zero: the outside integral is taken piecewise between
            // these, and around a near-cusp's narrow dip at every scale it may have.
            std::vector<double> zeros;
            if (kind == Cusp || kind == NearCusp) {
                zeros.push_back(t0);
                for (double scale = 1e-1; kind == NearCusp && scale > 1e-7; scale *= 0.1) {
                    for (double z : {t0 - scale, t0 + scale}) {
                        if (z > 0.0 && z < 1.0) {
                            zeros.push_back(z);
                        }
                    }
                }
                const double nudge = kind == NearCusp ? std::pow(10.0, -2.0 - 4.0 * unit(random)) : 0.0;
                double c0[2], c1[2], c2[2], c3[2];
                for (int d = 0; d < 2; ++d) {
                    c0[d] = A[d] + B[d] * t0 * t0 - D[d] * t0 * t0 * t0;
                    c1[d] = -2 * B[d] * t0 + 3 * D[d] * t0 * t0 + nudge * E[d];
                    c2[d] = B[d] - 3 * D[d] * t0;
                    c3[d] = D[d];
                }
                points = bezier_of(c0, c1, c2, c3);
            } else if (kind == Reversal) {
                // On one line, running back on itself: the speed touches zero where it turns.
                const double along[4] = {0.0, 3.0 * unit(random), -2.0 * unit(random), unit(random)};
                for (double x : along) {
                    points.push_back(A[0] + x * B[0]);
                    points.push_back(A[1] + x * B[1]);
                }
                // The roots of the derivative's quadratic qa t^2 + qb t + qc.
                const double d0 = along[1] - along[0], d1 = along[2] - along[1], d2 = along[3] - along[2];
                const double qa = d0 - 2 * d1 + d2, qb = 2 * (d1 - d0), qc = d0;
                const double disc = std::sqrt(std::fmax(0.0, qb * qb - 4 * qa * qc));
                for (double root : {(-qb - disc) / (2 * qa), (-qb + disc) / (2 * qa)}) {
                    if (root > 0.0 && root < 1.0) {
                        zeros.push_back(root);
                    }
                }
            } else if (kind == StillEnds) {
                points = {A[0], A[1], A[0], A[1], B[0], B[1], B[0], B[1]};
            } else if (kind == Point) {
                points = {A[0], A[1], A[0], A[1], A[0], A[1], A[0], A[1]};
            } else {
                points = {A[0], A[1], A[0] + 1e-7 * B[0], A[1], A[0], A[1] + 1e-7 * D[1], A[0] + 1e-7, A[1]};
            }
            og_spline* s = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, points);
            std::sort(zeros.begin(), zeros.end());
            auto reference_to = [&](double end) {
                double sum = 0.0, from = 0.0;
                for (double z : zeros) {
                    if (z < end) {
                        sum += outside_between(s, from, z);
                        from = z;
                    }
                }
                return sum + outside_between(s, from, end);
            };
            const double reference = reference_to(1.0);
            int count = -1, flag = -1;
            EXPECT_NEAR(og_spline_length(s, tol, &count), reference, tol) << kind << " " << i;
            EXPECT_EQ(count, 0) << kind << " " << i;
            const double t = unit(random);
            const double to_t = og_spline_length_to_param(s, t, tol, &flag);
            EXPECT_NEAR(to_t, reference_to(t), tol) << kind << " " << i;
            EXPECT_EQ(flag, 0) << kind << " " << i;
            og_free(&s);
        }
    }
    gsl_set_error_handler(handler);
}

TEST_F(LengthTest, PointAtLengthEndsInFewIntegrations) {
    // One control point far out: the proportional guesses alone would creep along one side.
    og_spline* s = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 3, 1e10, 4, 0});
    int count = 0;
    const double total = og_spline_length(s, 1e-6, &count);
    for (double fraction : {0.01, 0.3, 0.5, 0.97}) {
        double P[2], t = 0.0;
        int flag = 0;
        const int64_t before = og_integration_count();
        EXPECT_EQ(og_spline_point_at_length(s, fraction * total, 1e-6, P, &t, &flag), 1);
        EXPECT_LT(og_integration_count() - before, 400) << fraction;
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
    int64_t before = og_integration_count();
    const double total = og_spline_length(s, 1e-6, &count);
    EXPECT_EQ(og_integration_count() - before, 100);  // one integration per span
    auto* table = static_cast<og_arc_table*>(og_find_attachment(s->data, OG_ATTACH_ARC_TABLE));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->total, total);

    // Coarser or equal requests read the table; the length to a parameter integrates one partial span.
    before = og_integration_count();
    EXPECT_EQ(og_spline_length(s, 1e-3, &count), total);
    EXPECT_EQ(og_integration_count() - before, 0);
    og_spline_length_to_param(s, 57.3, 1e-6, &flag);
    EXPECT_EQ(og_integration_count() - before, 1);
    EXPECT_EQ(og_spline_length_to_param(s, 57.0, 1e-6, &flag), og_spline_length_to_param(s, 57.0, 1e-6, &flag));

    // A stricter request rebuilds the table.
    og_spline* coarse = make(3, 4);
    og_spline_length(coarse, 1e-3, &count);
    before = og_integration_count();
    og_spline_length(coarse, 1e-5, &count);
    EXPECT_EQ(og_integration_count() - before, 4);
    // However little the tolerances differ in absolute terms.
    og_spline_length(coarse, 1e-6, &count);
    before = og_integration_count();
    og_spline_length(coarse, 1e-9, &count);
    EXPECT_EQ(og_integration_count() - before, 4);
    auto* rebuilt = static_cast<og_arc_table*>(og_find_attachment(coarse->data, OG_ATTACH_ARC_TABLE));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->tolerance, 1e-9);
    before = og_integration_count();
    og_spline_length(coarse, 1e-9, &count);
    EXPECT_EQ(og_integration_count() - before, 0);

    // An edit releases the table; the next request measures the changed spline.
    og_spline_insert_knot(10.5, 1, s, 1e-10);
    EXPECT_EQ(og_find_attachment(s->data, OG_ATTACH_ARC_TABLE), nullptr);
    before = og_integration_count();
    EXPECT_NEAR(og_spline_length(s, 1e-6, &count), total, 1e-6);
    EXPECT_EQ(og_integration_count() - before, 101);
    og_free(&s);
    og_free(&coarse);
}

TEST_F(LengthTest, IntegratorReportsConvergence) {
    double result = -1.0;
    auto constant = [](double, void*) { return 3.0; };
    EXPECT_EQ(og_integrate(constant, nullptr, 1.0, 3.0, 1e-12, &result), 0);
    EXPECT_NEAR(result, 6.0, 1e-14);
    auto smooth = [](double x, void*) { return std::exp(x); };
    EXPECT_EQ(og_integrate(smooth, nullptr, 0.0, 1.0, 1e-12, &result), 0);
    EXPECT_NEAR(result, M_E - 1.0, 1e-12);
    // Noise keeps the rules from agreeing: not converged within the budget, yet the best estimate
    // reached is returned rather than 0 (its leaves weigh about 2e5 samples: a spread near 7e-4).
    auto noisy = [](double x, void*) {
        const double h = std::sin(x * 12345.678) * 43758.5453;
        return x + (h - std::floor(h));
    };
    EXPECT_EQ(og_integrate(noisy, nullptr, 0.0, 1.0, 0.0, &result), 1);
    EXPECT_NEAR(result, 1.0, 4e-3);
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

struct RandomIntegrand {
    int kind;
    double c[4];
};

double randomIntegrand(double x, void* user) {
    const auto* r = static_cast<const RandomIntegrand*>(user);
    switch (r->kind) {
        case 0:  // smooth
            return std::sqrt(r->c[0] + std::fabs(r->c[1]) * x * x + 1.0 + std::sin(r->c[2] * x));
        case 1:  // a sharp peak
            return 1.0 / (r->c[0] * 1e-4 + (x - r->c[1]) * (x - r->c[1]));
        case 2:  // a kink with unbounded slope
            return std::sqrt(std::fabs(x - r->c[1])) + r->c[2];
        case 4:  // a kink: the speed at a cusp
            return std::fabs(x - r->c[1]) * (1.0 + r->c[0] * x * x) + r->c[2];
        default:  // rough: never settles
            return std::fmod(std::fabs(std::sin(1e4 * x * r->c[3])) * 977.0, 1.0);
    }
}

// The exact integral on [a, b] where one is known in closed form, else GSL's at 1e-13.
double exactIntegral(const RandomIntegrand& r, double a, double b) {
    switch (r.kind) {
        case 1: {
            const double e = std::sqrt(r.c[0] * 1e-4);
            return (std::atan((b - r.c[1]) / e) - std::atan((a - r.c[1]) / e)) / e;
        }
        case 2: {
            auto part = [&](double x) {
                const double d = x - r.c[1];
                return std::copysign(2.0 / 3.0 * std::pow(std::fabs(d), 1.5), d) + r.c[2] * x;
            };
            return part(b) - part(a);
        }
        case 4: {
            // F' = (x - c)(1 + k x^2), taken with the sign of x - c on each side of c.
            const double k = r.c[0], c = r.c[1];
            auto F = [&](double x) { return x * x / 2 + k * x * x * x * x / 4 - c * x - c * k * x * x * x / 3; };
            const double kinked = b <= c ? F(a) - F(b) : a >= c ? F(b) - F(a) : F(b) + F(a) - 2 * F(c);
            return kinked + r.c[2] * (b - a);
        }
        default: {
            gsl_function F;
            F.function = randomIntegrand;
            F.params = const_cast<RandomIntegrand*>(&r);
            gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
            double result = 0.0, err = 0.0;
            gsl_integration_qags(&F, a, b, 1e-13, 1e-13, 1000, w, &result, &err);
            gsl_integration_workspace_free(w);
            return result;
        }
    }
}

TEST(Integrator, MeetsItsToleranceOrSaysNot) {
    // The outside integral at 1e-13 often cannot prove that tolerance, though its value holds it.
    gsl_error_handler_t* handler = gsl_set_error_handler_off();
    std::mt19937 random(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 900; ++round) {
        RandomIntegrand r{round % 100 == 99 ? 3 : round % 4 == 3 ? 4 : round % 4, {0.1 + u(random), u(random) * 4, u(random) * 20, 1 + u(random)}};
        const double a = u(random) * 3 - 1, b = a + 1e-3 + u(random) * 4;
        r.c[1] = a + (b - a) * u(random);
        const double tol = std::pow(10.0, -2.0 - 10.0 * u(random));
        double have = 0.0;
        const int code = og_integrate(randomIntegrand, &r, a, b, tol, &have);
        if (r.kind == 3) {
            EXPECT_EQ(code, 1) << "round " << round;  // noise never settles
            continue;
        }
        const double exact = exactIntegral(r, a, b);
        if (code == 0) {
            // The sums themselves round at about 1e-15 of the integral's magnitude.
            EXPECT_LE(std::fabs(have - exact), tol + 1e-14 * std::fabs(exact))
                << "round " << round << " kind " << r.kind << " tol " << tol;
        } else {
            // Only tolerances far below the integral go unmet (a kink needs more halvings than the
            // budget allows, a peak's sums round above them), and the estimate is still close.
            EXPECT_LT(tol, 1e-5 * std::fabs(exact)) << "round " << round << " kind " << r.kind;
            EXPECT_LE(std::fabs(have - exact), 1e-7 * std::fabs(exact)) << "round " << round << " kind " << r.kind;
        }
    }
    gsl_set_error_handler(handler);
}

}  // namespace
