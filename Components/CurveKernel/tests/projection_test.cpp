// Point projection: the global search against dense sampling polished by Newton, points on the curve,
// beyond open ends, ties between spans, curves of several splines, the Newton projection and its codes.
#include <algorithm>
#include <cmath>
#include <random>

#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "KernelFixture.h"

namespace {

class Projection : public KernelTest {
protected:
    // A clamped 2-D spline with knots 0..n, random points in [-2, 2]^2, weights in [0.5, 1.5] when
    // rational, and optionally a double knot at 2.
    static og_spline* random_spline(int m, int n, int rat, bool double_knot, std::mt19937& random) {
        std::uniform_real_distribution<double> coord(-2.0, 2.0), weight(0.5, 1.5);
        og_spline* s = make(m, n, 2, rat);
        for (og_snode* p = s->node0; p != nullptr; p = p->next) {
            p->Pw[0] = coord(random);
            p->Pw[1] = coord(random);
            if (rat != 0) {
                p->Pw[2] = weight(random);
            }
        }
        if (double_knot && m >= 2) {
            og_snode* p = s->node0->next->next;  // knot 2
            og_snode_free_knot(p->next);
            og_snode_share_knot(p->next, p);
            *p->next->next->t = 3.5;  // keep the knots rising after the merge
        }
        return s;
    }

    static double dist2_at(og_spline* s, double t, const double* P) {
        double C[2];
        og_point_at(t, s, C);
        return (C[0] - P[0]) * (C[0] - P[0]) + (C[1] - P[1]) * (C[1] - P[1]);
    }

    // Dense sampling, then Newton on (C - P) . C' from the best sample, clamped to the domain.
    static double reference_dist2(og_spline* s, const double* P) {
        double a = *s->node0->t, b = *s->noden->t;
        const int samples = 4000;
        double best_t = a, best = dist2_at(s, a, P);
        for (int i = 1; i <= samples; ++i) {
            double t = a + (b - a) * i / samples;
            double d = dist2_at(s, t, P);
            if (d < best) {
                best = d;
                best_t = t;
            }
        }
        double t = best_t;
        for (int k = 0; k < 30; ++k) {
            double C[2], D1[2], D2[2];
            og_point_d1_d2(t, s, C, D1, D2);
            double f = (C[0] - P[0]) * D1[0] + (C[1] - P[1]) * D1[1];
            double g = D1[0] * D1[0] + D1[1] * D1[1] + (C[0] - P[0]) * D2[0] + (C[1] - P[1]) * D2[1];
            if (g <= 0.0) {
                break;
            }
            t = std::clamp(t - f / g, a, b);
        }
        return std::min(best, dist2_at(s, t, P));
    }
};

TEST_F(Projection, NeverFartherThanPolishedDenseSampling) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> query(-3.0, 3.0);
    struct shape {
        int m, n, rat;
        bool double_knot;
        int queries;
    };
    for (const shape& sh :
         {shape{3, 12, 0, false, 1000}, shape{2, 6, 1, false, 300}, shape{3, 8, 0, true, 300},
          shape{1, 5, 0, false, 200}, shape{5, 4, 1, true, 200}}) {
        SCOPED_TRACE(testing::Message() << "degree " << sh.m << " rational " << sh.rat);
        og_spline* s = random_spline(sh.m, sh.n, sh.rat, sh.double_knot, random);
        for (int q = 0; q < sh.queries; ++q) {
            const double P[2] = {query(random), query(random)};
            double t = -100;
            int status = -7;
            ASSERT_EQ(og_spline_closest_point(s, P, &t, &status), 1);
            EXPECT_EQ(status, 0);
            EXPECT_GE(t, *s->node0->t);
            EXPECT_LE(t, *s->noden->t);
            double ref = reference_dist2(s, P);
            EXPECT_LE(dist2_at(s, t, P), ref + 1e-12) << "query " << P[0] << ", " << P[1];
            // The node is left at the span of the answer.
            ASSERT_NE(s->node, nullptr);
            EXPECT_LE(*s->node->t, t);
            EXPECT_GE(*s->node->next->t, t);
        }
        og_free(&s);
    }
}

TEST_F(Projection, PointOnTheCurveProjectsToItself) {
    std::mt19937 random(5);
    og_spline* s = random_spline(3, 6, 1, false, random);
    for (double t : {0.0, 0.37, 1.0, 2.5, 4.999, 6.0}) {
        double P[2], found = -1;
        og_point_at(t, s, P);
        int status = 0;
        ASSERT_EQ(og_spline_closest_point(s, P, &found, &status), 1);
        EXPECT_LT(dist2_at(s, found, P), 1e-24) << t;
    }
    og_free(&s);
}

TEST_F(Projection, BeyondAnOpenEndProjectsToTheEnd) {
    og_spline* s = make(1, 2);  // (0, 1), (1, 2), (2, 5)
    double t = -1;
    int status = 0;
    const double before[2] = {-3, -1};
    ASSERT_EQ(og_spline_closest_point(s, before, &t, &status), 1);
    EXPECT_EQ(t, 0.0);
    const double after[2] = {4, 11};
    ASSERT_EQ(og_spline_closest_point(s, after, &t, &status), 1);
    EXPECT_EQ(t, 2.0);
    og_free(&s);
}

// Two splines of one curve at the same distance from the query: the one with the nearer box is visited
// first and keeps the answer, whatever their order in the ring.
TEST_F(Projection, TiesGoToTheSplineVisitedFirst) {
    auto segment = [](double x0, double y0, double x1, double y1) {
        og_spline* s = make(1, 1);
        s->node0->Pw[0] = x0;
        s->node0->Pw[1] = y0;
        s->noden->Pw[0] = x1;
        s->noden->Pw[1] = y1;
        return s;
    };
    for (int order = 0; order < 2; ++order) {
        og_spline* near_box = segment(2, 0, 0, 2);     // foot (1, 1), box touching the query
        og_spline* far_box = segment(-1, -3, -1, -1);  // nearest at its end (-1, -1), box 2 away
        og_curve* c = og_curve_new(2);
        og_spline* first = order == 0 ? near_box : far_box;
        og_spline* second = order == 0 ? far_box : near_box;
        first->next = first->prev = second;
        second->next = second->prev = first;
        c->bs0 = first;
        c->nbs = 2;
        const double Q[2] = {0, 0};
        double t = -1;
        int status = 0;
        ASSERT_EQ(og_curve_closest_point(c, Q, &t, &status), 1);
        EXPECT_EQ(c->bs, near_box);
        EXPECT_EQ(t, 0.5);
        og_free(&c);
    }
}

TEST_F(Projection, FeetFromAnotherPointAndTheUnitSegment) {
    og_spline* s = make(1, 1);  // (0, 1) to (1, 2): direction (1, 1)
    const double A[2] = {0, 2}, Q[2] = {5, 5};
    double t = -1;
    int status = 0;
    // The only foot from A is at t = 0.5, however far Q is.
    ASSERT_EQ(og_spline_closest_point_from(s, A, Q, &t, &status), 1);
    EXPECT_NEAR(t, 0.5, 1e-15);
    // The whole spline as one power-form segment: a parabola x = u, y = u^2 over the domain [2, 4].
    og_spline* p = og_spline_new_knots(2, nullptr, nullptr, OG_POWER, 2, 1, 0, 0, 1);
    *p->node0->t = 2;
    *p->noden->t = 4;
    const double coeff[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    int k = 0;
    for (og_snode* n = p->node0; n != nullptr; n = n->next, ++k) {
        n->Pw[0] = coeff[k][0];
        n->Pw[1] = coeff[k][1];
    }
    const double below[2] = {0.5, -1};
    ASSERT_EQ(og_spline_closest_unit(p, below, &t), 1);
    double u = (t - 2) / 2;  // the stationary point: 4u^3 + 6u - 1 = 0
    EXPECT_NEAR(4 * u * u * u + 6 * u - 1, 0.0, 1e-14);
    EXPECT_EQ(*p->node0->t, 2.0);
    EXPECT_EQ(p->ctype, OG_POWER);
    og_free(&p);
    og_free(&s);
}

TEST_F(Projection, NewtonAndTheCombinedEntry) {
    std::mt19937 random(2);
    og_spline* s = random_spline(3, 5, 0, false, random);
    std::uniform_real_distribution<double> param(0.0, 5.0);
    for (int i = 0; i < 50; ++i) {
        double t0 = param(random);
        double P[2];
        og_point_at(t0, s, P);
        double t = std::clamp(t0 + 0.01, 0.0, 5.0);
        int r = og_project_newton(s, P, &t, 20);
        ASSERT_GE(r, 0);
        EXPECT_LT(dist2_at(s, t, P), 1e-14) << t0;  // steps stop below sqrt(eps) of the span
        double u = t0 + 0.02;
        ASSERT_EQ(og_closest_point(s, P, 10, &u), 0);
        EXPECT_LT(dist2_at(s, u, P), 1e-14);
    }
    // Without a guess the global search answers.
    const double Q[2] = {0.1, 0.2};
    double u = 0;
    ASSERT_EQ(og_closest_point(s, Q, 0, &u), 0);
    EXPECT_LE(dist2_at(s, u, Q), reference_dist2(s, Q) + 1e-12);

    // A spline collapsed to a point has no derivative.
    og_spline* dot = make(2, 2);
    for (og_snode* p = dot->node0; p != nullptr; p = p->next) {
        p->Pw[0] = 1;
        p->Pw[1] = 1;
    }
    double t = 0.5;
    EXPECT_EQ(og_project_newton(dot, Q, &t, 5), -2);
    EXPECT_EQ(og_closest_point(nullptr, Q, 5, &t), -1);
    og_list* list = og_list_create();
    EXPECT_EQ(og_closest_point(list, Q, 5, &t), -4);
    EXPECT_EQ(og_closest_point(list, Q, 0, &t), -6);
    og_free(&list);
    og_free(&dot);
    og_free(&s);
}

// A closed square, start and end at (1, 0): a guess near the end keeps the answer at the end.
TEST_F(Projection, ClosedSplineKeepsTheSeamPointNearTheGuess) {
    og_spline* s = make(1, 4);
    const double pts[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    int k = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
        p->Pw[0] = pts[k][0];
        p->Pw[1] = pts[k][1];
    }
    og_spline_form_reset(s);
    ASSERT_GE(og_spline_form_cached(s), 1);
    const double P[2] = {2, 0};
    double t = 3.9;
    ASSERT_EQ(og_closest_point(s, P, 5, &t), 0);
    EXPECT_EQ(t, 4.0);
    t = 0.1;
    ASSERT_EQ(og_closest_point(s, P, 5, &t), 0);
    EXPECT_EQ(t, 0.0);
    og_free(&s);
}

TEST_F(Projection, DistanceExtremaRootsAndPlaneSide) {
    og_spline* s = make(1, 2);  // (0, 1), (1, 2), (2, 5)
    const double P[2] = {0, 2};
    double out[5];
    // The foot on the first span at t = 0.5, none on the second.
    ASSERT_EQ(og_spline_distance_extrema(P, s, 0, 2, out, 5), 1);
    EXPECT_NEAR(out[0], 0.5, 1e-14);
    ASSERT_EQ(og_find_roots(s, og_distance_derivative, const_cast<double*>(P), 0, 1, 5, out), 1);
    EXPECT_NEAR(out[0], 0.5, 1e-8);
    // Touching the point (0, 1) at its start, the spline lies above the plane y = 1.
    const double start[2] = {0, 1}, up[2] = {0, 1}, down[2] = {0, -1};
    EXPECT_EQ(og_spline_plane_side(start, up, s, -1), 1);
    EXPECT_EQ(og_spline_plane_side(start, down, s, -1), -1);
    EXPECT_EQ(og_spline_plane_side(start, up, s, 1), 0);
    og_free(&s);
}

}  // namespace
