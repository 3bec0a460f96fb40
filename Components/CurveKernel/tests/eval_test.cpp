// Spline evaluation with derivatives: against Eigen's spline module, central differences and the
// quotient rule, one-sided limits at knots, and the degenerate cases.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <unsupported/Eigen/Splines>

#include "KernelFixture.h"
#include "SplineSamples.h"
#include "CurveKernel/Spline/OgBasis.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

class EvalTest : public KernelTest {
protected:
    // A clamped 2-D spline of degree m with random knots (some repeated) and points; weights when
    // rational (non-homogeneous form).
    og_spline* random_spline(int m, int n, int rat, std::mt19937& random) {
        // Callers pass one generator through all their splines, so its fixed seed makes the whole
        // run repeatable, but adding or removing a draw here changes every later spline and
        // parameter of the test.
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, m, n, rat, 0, 1);
        double t = 0.0;
        for (og_snode* p = s->node0->next; p != s->noden; p = p->next) {
            // About one inner node in four repeats the knot before it. Nodes with a common knot
            // hold the same t pointer, so comparing pointers tells whether the previous node still
            // belongs to the start knot; joining it there would raise the multiplicity of the
            // clamped end. Degree 1 gets no repeats, since a double knot would let the polyline
            // jump.
            if (m > 1 && random() % 4 == 0 && p->prev->t != s->node0->t) {
                // The node gives up its own knot before it takes over its neighbour's; in the
                // other order the shared knot would be the one released.
                og_snode_free_knot(p);
                og_snode_share_knot(p, p->prev);
            } else {
                // Distinct knots end up at least 0.2 apart, far more than the 1e-9 within which
                // at_knot takes a parameter for a knot.
                t += 0.2 + unit(random);
                *p->t = t;
            }
        }
        *s->noden->t = t + 0.2 + unit(random);
        // This loop runs to the end of the list and not just to noden, because the nodes after it
        // carry points too: n + m in all, the first at node0. Weights lie between 0.5 and 1.5, so
        // the denominator of a rational spline cannot vanish.
        for (og_snode* p = s->node0; p != nullptr; p = p->next) {
            p->Pw[0] = 4 * unit(random) - 2;
            p->Pw[1] = 4 * unit(random) - 2;
            if (rat != 0) {
                p->Pw[2] = 0.5 + unit(random);
            }
        }
        return s;
    }

    // Eigen's spline of the same knots over the given homogeneous (or plain) coordinates.
    template <int Dim>
    static Eigen::Spline<double, Dim> eigen_of(const og_spline* s, bool homogeneous) {
        // Eigen wants as many knots as points plus degree plus one, two more than the node list
        // holds. A cubic Bezier has the six knots 0 0 0 1 1 1 and four points, while Eigen expects
        // eight knots. The domain's end values fill the outermost places, whose values have no
        // influence inside the domain.
        std::vector<double> knots;
        knots.push_back(*s->node0->t);
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
            knots.push_back(*p->t);
        }
        knots.push_back(*s->noden->t);
        Eigen::Array<double, 1, Eigen::Dynamic> U(knots.size());
        for (size_t i = 0; i < knots.size(); ++i) {
            U(static_cast<Eigen::Index>(i)) = knots[i];
        }
        Eigen::Array<double, Dim, Eigen::Dynamic> P(Dim, s->n + s->m);
        int i = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
            // A weighted spline stores plain coordinates with the weight after them, whereas Eigen
            // must get (w x, w y, w) to treat the weight as one more coordinate. Dim therefore has
            // to be s->dim + 1 when homogeneous is set, and s->dim otherwise. A spline already in
            // homogeneous form must not be passed with the flag, or its weights would be
            // multiplied in twice.
            double w = homogeneous ? p->Pw[s->dim] : 1.0;
            for (int c = 0; c < s->dim; ++c) {
                P(c, i) = p->Pw[c] * w;
            }
            if (homogeneous) {
                P(s->dim, i) = w;
            }
        }
        return Eigen::Spline<double, Dim>(U, P);
    }

    // Lets a test pass over parameters at which derivatives may differ from side to side, so that
    // a reference and the evaluator cannot disagree merely by the side they take.
    static bool at_knot(const og_spline* s, double t) {
        for (og_snode* p = s->node0; p != nullptr; p = p->next) {
            if (std::fabs(*p->t - t) < 1e-9) {
                return true;
            }
        }
        return false;
    }
};

// Three independent results are compared at each parameter: the evaluator under test, Eigen, and a
// sum of basis functions times points. When one expectation fails and the other holds, the failing
// one tells whether the evaluator or the basis functions are off.
TEST_F(EvalTest, PolynomialAgreesWithEigenForDegreesOneToSeven) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int m = 1; m <= 7; ++m) {
        og_spline* s = random_spline(m, 6, 0, random);
        auto reference = eigen_of<2>(s, false);
        double t0 = *s->node0->t, t1 = *s->noden->t;
        for (int sample = 0; sample < 40; ++sample) {
            double t = t0 + (t1 - t0) * unit(random);
            if (at_knot(s, t)) {
                continue;
            }
            // One flat buffer holds all orders, with order k at values[2 * k] and values[2 * k +
            // 1]; the evaluator receives only pointers into it.
            std::vector<double> values(2 * (m + 1));
            std::vector<double*> out(m + 1);
            for (int k = 0; k <= m; ++k) {
                out[k] = &values[2 * k];
            }
            // Zero and positive codes both mean that values were written; a negative code is a
            // failure.
            ASSERT_GE(og_spline_evaluate(t, s, 1, m, out.data()), 0);
            auto derivatives = reference.derivatives(t, m);
            // The sum of basis functions times control points is the second reference.
            std::vector<double> knots{*s->node0->t};
            for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
                knots.push_back(*p->t);
            }
            knots.push_back(t1);
            // Index m is node0's knot, because one extra knot was put in front of the list. The
            // half-open test passes over empty spans between repeated knots, and the search ends
            // because t lies below t1.
            size_t span = static_cast<size_t>(m);
            while (!(knots[span] <= t && t < knots[span + 1])) {
                ++span;
            }
            std::vector<double> basis((m + 1) * (m + 1));
            std::vector<double*> rows(m + 1);
            for (int k = 0; k <= m; ++k) {
                rows[k] = &basis[k * (m + 1)];
            }
            // The routine gets a pointer into the middle of the knots, at the start of the span,
            // and needs neighbours on both sides of it. That is why the vector was padded at its
            // ends like Eigen's.
            og_basis_derivs(&knots[span], m, t, rows.data(), m);
            std::vector<const double*> points;
            for (og_snode* p = s->node0; p != nullptr; p = p->next) {
                points.push_back(p->Pw);
            }
            for (int k = 0; k <= m; ++k) {
                // Derivative errors grow with the order through the cancellation of differences.
                double scale = std::pow(4.0, k);
                for (int c = 0; c < 2; ++c) {
                    double expected = derivatives(c, k);
                    double sum = 0.0;
                    for (int j = 0; j <= m; ++j) {
                        // On a span only m + 1 basis functions differ from zero, and they belong
                        // to the points span - m to span. For a cubic on its first span, span is 3
                        // and the sum runs over points 0 to 3.
                        sum += rows[k][j] * points[span - m + j][c];
                    }
                    EXPECT_NEAR(out[k][c], expected, 1e-12 * scale * (1.0 + std::fabs(expected)))
                        << "degree " << m << " t " << t << " order " << k;
                    EXPECT_NEAR(sum, expected, 1e-12 * scale * (1.0 + std::fabs(expected)))
                        << "degree " << m << " t " << t << " order " << k;
                }
            }
        }
        og_free(&s);
    }
}

// The reference is a polynomial curve in three coordinates, the weighted x and y and the weight w
// itself. Its derivatives come from Eigen, and the quotient rule turns them into those of the
// projected curve.
TEST_F(EvalTest, RationalFollowsTheQuotientRule) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int m = 1; m <= 5; ++m) {
        og_spline* s = random_spline(m, 4, 1, random);
        auto homogeneous = eigen_of<3>(s, true);
        double t0 = *s->node0->t, t1 = *s->noden->t;
        for (int sample = 0; sample < 20; ++sample) {
            double t = t0 + (t1 - t0) * unit(random);
            double P[2], D1[2], D2[2];
            double* out[3] = {P, D1, D2};
            ASSERT_GE(og_spline_evaluate(t, s, 1, 2, out), 0);
            // Eigen answers orders up to the degree; the homogeneous ones above it vanish.
            int top = m < 2 ? m : 2;
            auto A = homogeneous.derivatives(t, top);
            // For degree 1 the second order is beyond what Eigen is asked for, so the lambda
            // supplies the zero that a linear polynomial has there.
            auto a = [&](int c, int k) { return k <= top ? A(c, k) : 0.0; };
            double w = a(2, 0), w1 = a(2, 1), w2 = a(2, 2);
            for (int c = 0; c < 2; ++c) {
                // Each line solves the product rule for A = w C for its highest derivative and
                // uses the lower ones already found. With A = 4, A' = 5, A'' = 6, w = 2, w' = 1
                // and w'' = 0 it gives C = 2, C1 = (5 - 2) / 2 = 1.5 and C2 = (6 - 3 - 0) / 2 =
                // 1.5.
                double C = a(c, 0) / w;
                double C1 = (a(c, 1) - C * w1) / w;
                double C2 = (a(c, 2) - 2 * C1 * w1 - C * w2) / w;
                // The tolerance widens with the order, since C1 carries the rounding of C, and C2
                // that of both.
                EXPECT_NEAR(P[c], C, 1e-12 * (1 + std::fabs(C)));
                EXPECT_NEAR(D1[c], C1, 1e-10 * (1 + std::fabs(C1)));
                EXPECT_NEAR(D2[c], C2, 1e-9 * (1 + std::fabs(C2)));
            }
            // Central differences agree with the first derivative.
            double h = 1e-6, Pa[2], Pb[2];
            // Both shifted parameters must stay in the domain, and t itself must not be a knot,
            // where the two halves of the difference would belong to different polynomials.
            if (t - h > t0 && t + h < t1 && !at_knot(s, t)) {
                og_spline_point(t + h, s, Pa);
                // s->node is the hint at which the next search starts, and each evaluation leaves
                // the span it found there. Going back to node0 frees the following search from the
                // previous result.
                s->node = s->node0;
                double* oa[1] = {Pa};
                og_spline_evaluate(t + h, s, 1, 0, oa);
                double* ob[1] = {Pb};
                og_spline_evaluate(t - h, s, 1, 0, ob);
                for (int c = 0; c < 2; ++c) {
                    // Rounding of about 1e-16 in the points grows to about 1e-10 when divided by
                    // 2e-6, so 1e-5 leaves ample room while still catching a wrong derivative.
                    EXPECT_NEAR(D1[c], (Pa[c] - Pb[c]) / (2 * h), 1e-5 * (1 + std::fabs(D1[c])));
                }
            }
        }
        og_free(&s);
    }
}

TEST_F(EvalTest, EqualWeightsAndHomogeneousFormEqualThePolynomial) {
    std::mt19937 random(3);
    og_spline* poly = random_spline(3, 4, 0, random);
    // The argument after the continuity-free zeros selects the form: -1 stores coordinates already
    // multiplied by the weight, 1 stores plain coordinates with the weight beside them. Both
    // copies get their points in the loop below.
    og_spline* homogeneous = og_spline_new_like(poly, 2, nullptr, nullptr, 0, -1, 0, 0.0);
    og_spline* weighted = og_spline_new_like(poly, 2, nullptr, nullptr, 0, 1, 0, 0.0);
    // The three lists are walked in step and only p is tested for the end, so the copies must have
    // as many nodes as poly.
    for (og_snode *p = poly->node0, *q = homogeneous->node0, *r = weighted->node0; p != nullptr;
         p = p->next, q = q->next, r = r->next) {
        // A constant weight cancels in the quotient and its derivatives are zero. The point (1,
        // -1) becomes (2.5, -2.5, 2.5) in the homogeneous spline and (1, -1, 2.5) in the weighted
        // one, and both project back to (1, -1) at every order.
        q->Pw[0] = 2.5 * p->Pw[0];
        q->Pw[1] = 2.5 * p->Pw[1];
        q->Pw[2] = 2.5;
        r->Pw[0] = p->Pw[0];
        r->Pw[1] = p->Pw[1];
        r->Pw[2] = 2.5;
    }
    for (double t = 0.05; t < *poly->noden->t; t += 0.37) {
        double a[3][2], b[3][2], c[3][2];
        double* oa[3] = {a[0], a[1], a[2]};
        double* ob[3] = {b[0], b[1], b[2]};
        double* oc[3] = {c[0], c[1], c[2]};
        og_spline_evaluate(t, poly, 1, 2, oa);
        og_spline_evaluate(t, homogeneous, 1, 2, ob);
        og_spline_evaluate(t, weighted, 1, 2, oc);
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_NEAR(a[k][i], b[k][i], 1e-11 * (1 + std::fabs(a[k][i])));
                EXPECT_NEAR(a[k][i], c[k][i], 1e-11 * (1 + std::fabs(a[k][i])));
            }
        }
    }
    og_free(&poly);
    og_free(&homogeneous);
    og_free(&weighted);
}

TEST_F(EvalTest, OneSidedLimitsAtAKnotAndTheCode) {
    // Quadratic with a double knot at 1 (continuity 0): a corner at P2.
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 2, 3, 0, 0, 1);
    // The third node takes over the knot of the second, which leaves the knots 0, 1, 1, 3 from
    // node0 to noden: a span of length 1, an empty one and a span of length 2.
    og_snode* second = s->node0->next->next;
    og_snode_free_knot(second);
    og_snode_share_knot(second, s->node0->next);
    const double P[5][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[0] = P[i][0];
        p->Pw[1] = P[i][1];
    }
    double right[2][2], left[2][2];
    double* r[2] = {right[0], right[1]};
    double* l[2] = {left[0], left[1]};
    // The code 1 reports that a requested derivative jumps at this knot, and it is the same from
    // either side. Callers that only look for failure must therefore test for a negative code, not
    // for a nonzero one.
    EXPECT_EQ(og_spline_evaluate(1.0, s, 1, 1, r), 1);
    EXPECT_EQ(og_spline_evaluate(1.0, s, -1, 1, l), 1);
    EXPECT_EQ(right[0][0], 2.0);
    EXPECT_EQ(left[0][0], 2.0);
    // The first span is a quadratic Bezier on [0, 1] ending in (1, 0), (2, 0), so its end slope is
    // 2 * (2 - 1) / 1 = 2 along x.
    EXPECT_NEAR(left[1][0], 2.0, 1e-14);   // along x into the corner
    EXPECT_NEAR(left[1][1], 0.0, 1e-14);
    // The span to the right starts with (2, 0), (2, 1) and is 2 long, so its slope is 2 * (1 - 0)
    // / 2 = 1 along y.
    EXPECT_NEAR(right[1][0], 0.0, 1e-14);  // along y out of it
    EXPECT_NEAR(right[1][1], 1.0, 1e-14);
    EXPECT_EQ(og_spline_evaluate(1.0, s, 1, 0, r), 0);  // positions are continuous
    EXPECT_EQ(og_spline_evaluate(0.5, s, 1, 1, r), 0);
    // The evaluate slot is the one-parameter evaluation of the spline class.
    EXPECT_EQ(og_class_record_of(OG_SPLINE)->pob1.evaluate(1.0, s, -1, 1, l), 1);
    og_free(&s);
}

TEST_F(EvalTest, OrdersAboveTheDegreeAndZeroWeights) {
    std::mt19937 random(9);
    og_spline* cubic = random_spline(3, 3, 0, random);
    og_spline* rational = random_spline(3, 3, 1, random);
    double values[5][2];
    double* out[5] = {values[0], values[1], values[2], values[3], values[4]};
    // The fourth derivative of a cubic is zero by definition and must be written as an exact 0,
    // not left as rounding or as whatever the buffer held. A quotient of two cubics has no such
    // limit, so the rational spline must give a real value there.
    og_spline_evaluate(0.3, cubic, 1, 4, out);
    EXPECT_EQ(values[4][0], 0.0);
    EXPECT_EQ(values[4][1], 0.0);
    og_spline_evaluate(0.3, rational, 1, 4, out);
    EXPECT_NE(values[4][0], 0.0);
    // A homogeneous spline whose weight vanishes at x.
    og_spline* line = og_spline_new_knots(1, nullptr, nullptr, 0, 1, 1, -1, 0, 1);
    line->node0->Pw[0] = 1;
    line->node0->Pw[1] = 1;
    line->noden->Pw[0] = -1;
    line->noden->Pw[1] = -1;
    double P[1];
    EXPECT_EQ(og_spline_point(0.5, line, P), -1);
    // An empty span.
    cubic->node = cubic->node0->prev;
    EXPECT_EQ(og_spline_point(0.0, cubic, P), -1);
    EXPECT_EQ(og_spline_point(0.0, nullptr, P), -4);
    og_free(&line);
    og_free(&cubic);
    og_free(&rational);
}

TEST_F(EvalTest, ChainsPowerFormAndHomogeneousOutput) {
    og_spline* s = make(2, 1, 1, 1);  // rational quadratic Bezier on [0, 1]
    double p0[2], p1[2], h[2];
    // Output goes to a chain of nodes in which the first receives the point and the next one the
    // first derivative. An evaluation of order k needs k + 1 linked nodes, and the later node is
    // declared first because the earlier one stores its address.
    og_snode second{nullptr, nullptr, p1, nullptr};
    og_snode first{&second, nullptr, p0, nullptr};
    EXPECT_EQ(og_spline_eval(0.25, 1, s, &first), 0);
    og_snode hom{nullptr, nullptr, h, nullptr};
    // Homogeneous output has one double more than the dimension: h is (w x, w), and dividing gives
    // back the point. The spline itself keeps its weighted form, as the check of rat shows.
    EXPECT_EQ(og_spline_eval_homogeneous(0.25, 0, s, &hom), 0);
    EXPECT_NEAR(h[0] / h[1], p0[0], 1e-15);
    EXPECT_EQ(s->rat, 1);
    // These two routines answer 1 on success where og_spline_eval answers 0, so their results
    // cannot be tested in the same way.
    EXPECT_EQ(og_spline_eval_in_span(0.25, 0, s, &first), 1);
    EXPECT_EQ(og_spline_eval_via_curve(0.25, 1, s, &first), 1);
    double q[2], T[1];
    EXPECT_EQ(og_spline_pos_d1(0.25, s, q, q + 1), 0);
    EXPECT_EQ(q[0], p0[0]);
    EXPECT_EQ(og_spline_pos_tan(0.25, s, q, T), 0);
    // In one dimension a unit tangent keeps only the sign of the derivative.
    EXPECT_EQ(T[0], p1[0] > 0 ? 1.0 : -1.0);

    // The power form of the same span evaluates alike, and its first derivative too.
    og_spline* power = og_span_to_power(s, nullptr, nullptr);
    ASSERT_NE(power, nullptr);
    double q0[2], q1[2], d1[1];
    og_snode qs{nullptr, nullptr, q1, nullptr};
    og_snode qf{&qs, nullptr, q0, nullptr};
    EXPECT_EQ(og_power_eval(0.25, 1, power, &qf), 0);
    EXPECT_NEAR(q0[0], p0[0], 1e-14);
    EXPECT_NEAR(q1[0], p1[0], 1e-13);
    EXPECT_EQ(og_power_derivative(0.25, power, d1), 0);
    EXPECT_NEAR(d1[0], p1[0], 1e-13);
    og_free(&power);

    og_spline* poly = make(3, 1, 1);
    // This conversion works in place. og_spline_eval still accepts poly afterwards, so the
    // derivative it gives can serve as the reference for og_power_derivative on the same object.
    og_bezier_to_power(poly);
    double e0[1], e1[1];
    og_snode es{nullptr, nullptr, e1, nullptr};
    og_snode ef{&es, nullptr, e0, nullptr};
    EXPECT_EQ(og_spline_eval(0.5, 1, poly, &ef), 0);
    EXPECT_EQ(og_power_derivative(0.5, poly, d1), 0);
    EXPECT_NEAR(d1[0], e1[0], 1e-13);
    og_free(&poly);
    og_free(&s);
}

// Cubics take a fixed-degree path, and a parameter nearer the end of the domain than the search's start is
// found from noden backwards: both give what the general triangle gives on the span a forward search from
// a hint just left of t finds, bit for bit, at knots (single and double), beside them, between them and
// beyond the ends, from either side and for orders 0 to 3, polynomial, rational and homogeneous.
TEST_F(EvalTest, CubicPathAndEverySearchRouteMatchTheGeneralForms) {
    std::mt19937 random(21);
    for (int rat : {0, 1, -1, 2}) {
        // 2: an unclamped polynomial cubic, whose list holds nodes left of node0 and right of noden.
        og_spline* s = rat == 2 ? spline_from(2, 3, 0, {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9},
                                              {0, 0, 1, 2, 2, 1, 3, 3, 4, 0, 5, 2, 6, 1, 7, 3, 8, 0})
                                : random_spline(3, 14, rat != 0 ? 1 : 0, random);
        if (rat == -1) {
            og_spline_to_homogeneous(s);
        }
        const double t0 = *s->node0->t, t1 = *s->noden->t;
        std::vector<double> ts = {t0 - 1.0, t0, t1, t1 + 1.0};
        for (og_snode* p = s->node0; p != s->noden; p = p->next) {
            const double k = *p->t, next = *p->next->t;
            // The two nextafter calls give the closest doubles on either side of the knot, where a
            // search that mixes up < and <= picks the wrong span. Their targets lie outside the
            // domain, so even the first knot gets a neighbour on its left.
            ts.insert(ts.end(), {k, std::nextafter(k, t1 + 2), std::nextafter(k, t0 - 2), (k + next) / 2});
        }
        for (double t : ts) {
            for (int side : {-1, 1}) {
                for (int order = 0; order <= 3; ++order) {
                    double got[2][4][3] = {};
                    double* out[2][4];
                    og_snode* found[2];
                    int code[2];
                    for (int route = 0; route < 2; ++route) {
                        for (int k = 0; k < 4; ++k) {
                            out[route][k] = got[route][k];
                        }
                        // Route 0 from node0 (backwards for t in the upper half), route 1 forwards from the
                        // last node well left of t.
                        s->node = s->node0;
                        if (route == 1) {
                            // The walk stops before any knot that reaches t - 1e-9, so the hint
                            // stays strictly left of t and the search has to cross the knot
                            // itself. With t = 3 in the unclamped spline the hint stays at knot 2.
                            for (og_snode* p = s->node0; p->next != nullptr && *p->next->t < t - 1e-9; p = p->next) {
                                s->node = p->next;
                            }
                        }
                        code[route] = og_spline_evaluate(t, s, side, order, out[route]);
                        found[route] = s->node;
                    }
                    const std::string where = "rat " + std::to_string(rat) + " t " + std::to_string(t) + " side " +
                                              std::to_string(side) + " order " + std::to_string(order);
                    ASSERT_EQ(code[0], code[1]) << where;
                    // The node is compared, not only its parameter: at a double knot two nodes
                    // hold the same value, but they start different spans.
                    ASSERT_EQ(found[0], found[1]) << where;
                    // Any node as the hint, on either side of t, inside the domain or not: the same span and
                    // the same values.
                    for (og_snode* hint = og_spline_first_node(s); hint != nullptr; hint = hint->next) {
                        double again[4][3] = {};
                        double* againOut[4] = {again[0], again[1], again[2], again[3]};
                        s->node = hint;
                        ASSERT_EQ(og_spline_evaluate(t, s, side, order, againOut), code[0]) << where;
                        ASSERT_EQ(s->node, found[0]) << where << " hint " << *hint->t;
                        for (int k = 0; k <= order; ++k) {
                            for (int c = 0; c < 2; ++c) {
                                EXPECT_EQ(again[k][c], got[0][k][c]) << where;
                            }
                        }
                    }
                    // The general triangle on that span, through a work area of its own.
                    double rows[8][8], knots[16];
                    double* rowPointers[8];
                    double* outs[8] = {};
                    for (int k = 0; k < 8; ++k) {
                        rowPointers[k] = rows[k];
                    }
                    // The work area is made of pointers to the local arrays above, so it must not
                    // be used after they go out of scope.
                    og_eval_work work{rowPointers, outs, knots, 7, 7};
                    double general[4][3] = {};
                    double* generalOut[4] = {general[0], general[1], general[2], general[3]};
                    // The general routine does not search; it evaluates on the span that s->node
                    // names, which must be the one found above.
                    s->node = found[0];
                    if (code[0] >= 0) {
                        ASSERT_EQ(og_spline_eval_span(t, order, s, generalOut, &work), 0) << where;
                    }
                    for (int k = 0; k <= order; ++k) {
                        for (int c = 0; c < 2; ++c) {
                            EXPECT_EQ(got[0][k][c], got[1][k][c]) << where;
                            EXPECT_EQ(got[0][k][c], general[k][c]) << where << " k " << k;
                        }
                    }
                }
            }
        }
        og_free(&s);
    }
}

// The cubic path for every point size it takes (one to four doubles a point with the weight), plain,
// weighted and homogeneous: bit for bit what the general triangle gives on the same span, at random
// parameters and at knots, for orders 0 to 3; a homogeneous weight of zero at x fails the same way on
// both, with the same unscaled rows.
TEST_F(EvalTest, CubicPathMatchesTheGeneralTriangleForEveryPointSize) {
    // Evaluates through the search and the cubic path, then the general triangle on the span found; the
    // cubic path's code.
    auto compare = [](og_spline* s, double t, int order, const std::string& where) {
        double got[4][4] = {}, general[4][4] = {};
        double* out[4] = {got[0], got[1], got[2], got[3]};
        double* generalOut[4] = {general[0], general[1], general[2], general[3]};
        // Each comparison starts from the same hint, so its result does not depend on the
        // parameter tested before it. The evaluation then leaves the span in s->node, and the
        // general triangle relies on that.
        s->node = s->node0;
        const int code = og_spline_evaluate(t, s, 1, order, out);
        double rows[8][8], knots[16];
        double* rowPointers[8];
        double* outs[8] = {};
        for (int k = 0; k < 8; ++k) {
            rowPointers[k] = rows[k];
        }
        og_eval_work work{rowPointers, outs, knots, 7, 7};
        const int generalCode = og_spline_eval_span(t, order, s, generalOut, &work);
        // Only the signs are compared, because the full evaluation may answer 1 for a derivative
        // that jumps at a knot, while the general triangle sees a single span and answers 0.
        EXPECT_EQ(code < 0, generalCode < 0) << where;
        // The rows are compared after a failure as well, so both routines must leave the same
        // values behind when the weight is zero.
        for (int k = 0; k <= order; ++k) {
            for (int i = 0; i < s->dim; ++i) {
                EXPECT_EQ(got[k][i], general[k][i]) << where << " k " << k;
            }
        }
        return code;
    };
    struct Case {
        int dim;
        int rat;
    };
    const Case cases[] = {{2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {1, -1}, {3, -1}};
    std::mt19937 random(37);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : cases) {
        og_spline* s = og_spline_new_knots(c.dim, nullptr, nullptr, 0, 3, 9, c.rat != 0 ? 1 : 0, 0, 1);
        double knot = 0.0;
        // Unlike the inner knots, noden's is never shared with its predecessor, so the last span
        // cannot be empty.
        for (og_snode* p = s->node0->next; p != s->noden->next; p = p->next) {
            if (p != s->noden && random() % 4 == 0 && p->prev->t != s->node0->t) {
                og_snode_free_knot(p);
                og_snode_share_knot(p, p->prev);
            } else {
                knot += 0.2 + unit(random);
                *p->t = knot;
            }
        }
        for (og_snode* p = s->node0; p != nullptr; p = p->next) {
            for (int k = 0; k < c.dim; ++k) {
                p->Pw[k] = 4 * unit(random) - 2;
            }
            if (c.rat != 0) {
                p->Pw[c.dim] = 0.5 + unit(random);
            }
        }
        // The homogeneous case is built with weights first and converted afterwards, which keeps
        // its weights positive and its coordinates consistent with them.
        if (c.rat == -1) {
            og_spline_to_homogeneous(s);
        }
        const double t0 = *s->node0->t, t1 = *s->noden->t;
        std::vector<double> ts;
        for (int k = 0; k < 60; ++k) {
            ts.push_back(t0 + (t1 - t0) * unit(random));
        }
        for (og_snode* p = s->node0; p != s->noden; p = p->next) {
            // Besides the knot itself, the next double towards t1 is taken, the first parameter
            // that lies strictly inside the span.
            ts.insert(ts.end(), {*p->t, std::nextafter(*p->t, t1)});
        }
        for (double t : ts) {
            for (int order = 0; order <= 3; ++order) {
                compare(s, t, order,
                        "dim " + std::to_string(c.dim) + " rat " + std::to_string(c.rat) + " t " + std::to_string(t) +
                            " order " + std::to_string(order));
            }
        }
        og_free(&s);
    }
    // A homogeneous Bezier cubic of weights 1, -1, 1, -1: w = (1 - 2t)^3 vanishes exactly halfway.
    og_spline* s = spline_from(2, 3, -1, {0, 0, 0, 1, 1, 1}, {1, 2, 1, -3, 0, -1, 4, 2, 1, 1, 2, -1});
    for (int order = 0; order <= 3; ++order) {
        EXPECT_EQ(compare(s, 0.5, order, "zero weight, order " + std::to_string(order)), -1);
    }
    og_free(&s);
}

}  // namespace

// A span a millionth long among spans of length one, with points near 1000: the derivatives keep their
// precision (Eigen on the points moved to the origin is the reference; derivatives do not move).
TEST_F(EvalTest, DerivativesOnAVeryShortSpanFarFromTheOriginKeepTheirPrecision) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double shortSpan = 1e-6;
    for (int m = 2; m <= 5; ++m) {
        for (int rat : {0, 1}) {
            // For degree 3 the knots are 0 0 1 1.000001 2 3 4 4. The domain begins at the m-th
            // knot, here 1, so the short span is its first one, and the zeros lie to the left of
            // it.
            std::vector<double> knots(static_cast<size_t>(m - 1), 0.0);
            for (double t : {1.0, 1.0 + shortSpan, 2.0, 3.0}) {
                knots.push_back(t);
            }
            knots.insert(knots.end(), static_cast<size_t>(m - 1), 4.0);
            // A list of k knots carries k - m + 1 points: eight knots of a cubic give six.
            const size_t count = knots.size() - static_cast<size_t>(m) + 1;
            const int width = rat != 0 ? 3 : 2;
            std::vector<double> points, moved;
            for (size_t i = 0; i < count; ++i) {
                for (int c = 0; c < 2; ++c) {
                    points.push_back(1000.0 + unit(random));
                    // The shift is taken from the stored, already rounded coordinate, and that
                    // subtraction is exact. Subtracting nothing from the random draw instead would
                    // leave the two splines slightly different curves.
                    moved.push_back(points.back() - 1000.0);
                }
                if (rat != 0) {
                    points.push_back(1.0 + 0.5 * unit(random));
                    moved.push_back(points.back());
                }
            }
            ASSERT_EQ(points.size(), count * static_cast<size_t>(width));
            og_spline* s = spline_from(2, m, rat, knots, points);
            og_spline* origin = spline_from(2, m, rat, knots, moved);
            const int top = m < 3 ? m : 3;
            for (double fraction : {0.25, 0.5, 0.75}) {
                const double t = 1.0 + fraction * shortSpan;
                const std::string where = "degree " + std::to_string(m) + " rat " + std::to_string(rat) +
                                          " at " + std::to_string(fraction);
                double values[4][2] = {};
                double* out[4] = {values[0], values[1], values[2], values[3]};
                s->node = s->node0;
                ASSERT_GE(og_spline_evaluate(t, s, 1, top, out), 0) << where;
                double expected[4][2] = {};
                if (rat == 0) {
                    auto reference = eigen_of<2>(origin, false).derivatives(t, top);
                    for (int k = 0; k <= top; ++k) {
                        for (int c = 0; c < 2; ++c) {
                            // Moving all points by 1000 moves the position by 1000 and leaves the
                            // derivatives alone, so only order 0 is corrected.
                            expected[k][c] = reference(c, k) + (k == 0 ? 1000.0 : 0.0);
                        }
                    }
                } else {
                    // The weights are the same in both splines, so the shift adds 1000 w to each
                    // weighted coordinate and comes out of the quotient as a plain 1000.
                    auto A = eigen_of<3>(origin, true).derivatives(t, top);
                    const double w = A(2, 0), w1 = A(2, 1), w2 = top >= 2 ? A(2, 2) : 0.0;
                    for (int c = 0; c < 2; ++c) {
                        const double C = A(c, 0) / w;
                        const double C1 = (A(c, 1) - C * w1) / w;
                        expected[0][c] = C + 1000.0;
                        expected[1][c] = C1;
                        if (top >= 2) {
                            expected[2][c] = (A(c, 2) - 2 * C1 * w1 - C * w2) / w;
                        }
                    }
                }
                // The quotient rule above stops at the second derivative, so for rational splines
                // the third is evaluated but not compared; its expected entry was never filled.
                const int checked = rat == 0 ? top : (top < 2 ? top : 2);
                for (int k = 0; k <= checked; ++k) {
                    for (int c = 0; c < 2; ++c) {
                        // Coordinates near 1000 are rounded to about 1e-13. Differences of such
                        // positions taken over a length of 1e-6 would carry errors near 1e-7, far
                        // beyond this bound, so the test fails if the evaluator forms its
                        // derivatives in that way.
                        EXPECT_NEAR(values[k][c], expected[k][c], 1e-11 * (1.0 + std::fabs(expected[k][c])))
                            << where << " order " << k;
                    }
                }
            }
            og_free(&s);
            og_free(&origin);
        }
    }
}
