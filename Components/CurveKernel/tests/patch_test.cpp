// Tensor-product patches: knots and spans, the odometer, evaluation against the spline evaluator and
// the identity map of Greville abscissae, the influence range and the entry limits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Fit/OgPatch.h"
#include "KernelFixture.h"

namespace {

// Degree 3 over 4 spans gives 3 + 4 = 7 control points. The status starts at -5 so that the later
// 0 can only have been written by the call.
TEST(Patch, UniformPatchHasClampedUniformKnots) {
    const int degree[1] = {3};
    const int spans[1] = {4};
    int st = -5;
    og_patch* p = og_patch_new_uniform(1, degree, spans, 2, &st);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(p->ncp[0], 7);
    EXPECT_EQ(og_patch_point_count(p), 7);
    const double expected[] = {0, 0, 0, 1, 2, 3, 4, 4, 4};
    // Knot indices start below zero: 0 is the domain start and 4, the span count, the domain end.
    // Each end value stands degree = 3 times, so the stored indices run from 1 - 3 = -2 to 4 + 3 -
    // 1 = 6.
    for (int l = -2; l <= 6; ++l) {
        EXPECT_EQ(p->knots[0][l], expected[l + 2]) << l;
    }
    og_patch_free(&p, &st);
    EXPECT_EQ(p, nullptr);
}

// Four directions are accepted and five are refused, as is a degree one above the maximum. A
// refusal returns null and sets the status to -1.
TEST(Patch, LimitsAreCheckedOnEntry) {
    const int ok[5] = {3, 3, 3, 3, 3};
    const int spans[5] = {2, 2, 2, 2, 2};
    const int too_high[1] = {OG_PATCH_MAX_DEGREE + 1};
    int st = 0;
    EXPECT_EQ(og_patch_new_uniform(5, ok, spans, 1, &st), nullptr);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(og_patch_new_uniform(1, too_high, spans, 1, &st), nullptr);
    EXPECT_EQ(st, -1);
    og_patch* p = og_patch_new_uniform(4, ok, spans, 1, &st);
    ASSERT_NE(p, nullptr);
    // A caller-made record beyond the limits is refused by evaluation rather than overrun.
    p->degree[0] = OG_PATCH_MAX_DEGREE + 1;
    double params[4] = {}, out[1];
    const int orders[4] = {};
    EXPECT_EQ(og_patch_eval(p, params, orders, out, &st), -1);
    EXPECT_EQ(st, -1);
    // The degree goes back to its created value first, so the free sees the record as the
    // constructor left it.
    p->degree[0] = 3;
    og_patch_free(&p, &st);
}

// The count passed is the index of the last knot, here 5 for six knots. Parameters outside the
// range fall into the first or last span: -1 gives span 0 and 7 gives span 4, which is [2, 3].
TEST(Patch, KnotSpanTakesTheLastEqualKnotAndWrapsPeriodically) {
    const double knots[] = {0, 1, 1, 1, 2, 3};
    int span = -1;
    double used = 0;
    EXPECT_EQ(og_knot_span(knots, 5, 0, 1.0, &span, &used, 0), 3);
    EXPECT_EQ(span, 3);
    EXPECT_EQ(og_knot_span(knots, 5, 0, -1.0, &span, &used, 0), 0);
    EXPECT_EQ(og_knot_span(knots, 5, 0, 7.0, &span, &used, 0), 4);
    EXPECT_EQ(og_knot_span(knots, 5, 0, 2.5, &span, &used, 0), 4);
    // Left-sided at the triple knot: the span that ends there.
    EXPECT_EQ(og_knot_span(knots, 5, 0, 1.0, &span, &used, -1), 0);
    EXPECT_NEAR(used, 1.0, 1e-15);
    // Seen from the left, 2 belongs to [1, 2], whose lower knot is the last of the three equal
    // ones, index 3.
    EXPECT_EQ(og_knot_span(knots, 5, 0, 2.0, &span, &used, -1), 3);

    // The period is 4, so 5 is evaluated at 1 and -1 at 3. The domain end itself is not wrapped: 4
    // stays 4 and lies in the last span, 3.
    const double periodic[] = {0, 1, 2, 3, 4};
    og_knot_span(periodic, 4, 1, 5.0, &span, &used, 0);
    EXPECT_EQ(span, 1);
    EXPECT_DOUBLE_EQ(used, 1.0);
    og_knot_span(periodic, 4, 1, 4.0, &span, &used, 0);
    EXPECT_EQ(span, 3);
    EXPECT_DOUBLE_EQ(used, 4.0);
    og_knot_span(periodic, 4, 1, -1.0, &span, &used, 0);
    EXPECT_DOUBLE_EQ(used, 3.0);
}

// The last digit turns fastest and the limits are exclusive. A zero return means the count has run
// over and the digits are back at their start, so the loop body sees each later combination once.
TEST(Patch, IndexNextCountsLikeAnOdometer) {
    const int limits[2] = {2, 3};
    const int mask[2] = {1, 1};
    int multi[2] = {0, 0};
    // The start position is entered by hand because the first call already moves on to (0, 1).
    std::vector<std::pair<int, int>> seen{{0, 0}};
    while (og_index_next(2, limits, multi, mask) != 0) {
        seen.emplace_back(multi[0], multi[1]);
    }
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(multi[0], 0);
    EXPECT_EQ(multi[1], 0);
    // A held digit never moves.
    const int face[2] = {0, 1};
    // With the first digit held at 1 only the second runs, 0 to 1 to 2, which makes two successful
    // steps before the overflow ends the loop.
    int at[2] = {1, 0};
    int steps = 0;
    while (og_index_next(2, limits, at, face) != 0) {
        EXPECT_EQ(at[0], 1);
        ++steps;
    }
    EXPECT_EQ(steps, 2);
}

// A Greville abscissa is the mean of degree consecutive knots; for point k these are knots k - 2
// to k. With knots 0, 0, 0, 1, 1, 1 point 1 gets (0 + 0 + 1) / 3 = 1/3. Control points placed
// there make the spline reproduce its own parameter.
TEST(Patch, GrevillePointsMakeTheIdentityMap) {
    const int degree[1] = {3};
    const int spans[1] = {1};
    og_patch* p = og_patch_new_uniform(1, degree, spans, 1, nullptr);
    p->knots[0][-2] = p->knots[0][-1] = p->knots[0][0] = 0;
    p->knots[0][1] = p->knots[0][2] = p->knots[0][3] = 1;
    og_patch_set_greville(p);
    const double abscissae[] = {0, 1.0 / 3, 2.0 / 3, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p->points[k][0], abscissae[k], 1e-15);
    }
    og_patch_free(&p, nullptr);

    // Two directions with interior knots and a third coordinate: (u, v) maps to itself, the partials are
    // the unit vectors, and a directional derivative is its direction.
    const int degrees[2] = {3, 2};
    const int spans2[2] = {4, 3};
    og_patch* q = og_patch_new_uniform(2, degrees, spans2, 3, nullptr);
    // The third coordinate is filled before the Greville call, so the value 7 found by the
    // evaluations below also shows that the call leaves coordinates beyond the number of
    // directions alone.
    for (int k = 0; k < og_patch_point_count(q); ++k) {
        q->points[k][2] = 7.0;
    }
    og_patch_set_greville(q);
    // The domain is [0, 4] by [0, 3]. The samples take in both ends of each direction and the
    // interior knot u = 2, where the span choice matters.
    for (double u : {0.0, 0.7, 2.0, 3.9, 4.0}) {
        for (double v : {0.0, 1.2, 3.0}) {
            const double params[2] = {u, v};
            double out[3];
            const int position[2] = {0, 0};
            ASSERT_EQ(og_patch_eval(q, params, position, out, nullptr), 0);
            EXPECT_NEAR(out[0], u, 1e-13);
            EXPECT_NEAR(out[1], v, 1e-13);
            EXPECT_NEAR(out[2], 7.0, 1e-13);
            const int du[2] = {1, 0};
            og_patch_eval(q, params, du, out, nullptr);
            EXPECT_NEAR(out[0], 1.0, 1e-12);
            EXPECT_NEAR(out[1], 0.0, 1e-12);
            EXPECT_NEAR(out[2], 0.0, 1e-12);
            const double direction[2] = {0.5, -2.0};
            ASSERT_EQ(og_patch_dir_deriv(q, params, direction, out), 0);
            EXPECT_NEAR(out[0], 0.5, 1e-12);
            EXPECT_NEAR(out[1], -2.0, 1e-12);
        }
    }
    // Without a destination the copy allocates a new patch, which the caller frees. A destination
    // of another shape, here degrees (2, 2) against (3, 2), is refused with null and still belongs
    // to the caller.
    og_patch* copy = og_patch_copy(q, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->points[5][0], q->points[5][0]);
    const int other_degrees[2] = {2, 2};
    og_patch* other = og_patch_new_uniform(2, other_degrees, spans2, 3, nullptr);
    EXPECT_EQ(og_patch_copy(q, other), nullptr);
    og_patch_free(&other, nullptr);
    og_patch_free(&copy, nullptr);
    og_patch_free(&q, nullptr);
}

class PatchOfSpline : public KernelTest {};

TEST_F(PatchOfSpline, SharesPointsAndEvaluatesLikeTheSpline) {
    for (int rat : {0, 1}) {
        og_spline* s = make(3, 5, 2, rat);
        og_patch p{};
        int st = -1;
        ASSERT_EQ(og_patch_from_spline(&p, s, &st), 0);
        EXPECT_EQ(p.ncp[0], 8);
        // This compares addresses, not values: the patch points into the spline's nodes, so the
        // spline must outlive the patch and changes to its points show in both.
        EXPECT_EQ(p.points[0], s->node0->Pw);
        EXPECT_EQ(p.source, s);
        if (rat == 0) {
            for (double t : {0.0, 0.3, 1.0, 2.5, 4.99, 5.0}) {
                double P[2], D[2], Q[2], E[2];
                og_spline_pos_d1(t, s, P, D);
                const int o0[1] = {0};
                const int o1[1] = {1};
                og_patch_eval(&p, &t, o0, Q, nullptr);
                og_patch_eval(&p, &t, o1, E, nullptr);
                EXPECT_NEAR(Q[0], P[0], 1e-12);
                EXPECT_NEAR(Q[1], P[1], 1e-12);
                EXPECT_NEAR(E[0], D[0], 1e-11);
                EXPECT_NEAR(E[1], D[1], 1e-11);
            }
        }
        // The record is a local variable, so it is released rather than freed, and before the
        // spline whose points it borrows.
        og_patch_release(&p, &st);
        EXPECT_EQ(p.ndir, 0);
        og_spline_free(&s);
    }
}

// The fourth argument limits how many points are kept; range[0] and range[2] are the first and
// last of them. With a limit of 2, point 5 is dropped and 3 to 4 remain.
TEST_F(PatchOfSpline, InfluenceKeepsTheLargestBasisFunctions) {
    og_spline* s = make(3, 6);
    og_patch p{};
    og_patch_from_spline(&p, s, nullptr);
    int range[3];
    int st = -9;
    // At the uniform knot 3 three cubic basis functions are nonzero: 1/6, 2/3, 1/6 on points 3, 4, 5; of
    // two ends of equal value the right one goes.
    og_patch_influence(&p, 3.0, 0, 2, range, &st, 0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(range[0], 3);
    EXPECT_EQ(range[1], 4);
    EXPECT_EQ(range[2], 4);
    // A limit of 5 exceeds the three nonzero functions, so nothing is dropped, the range is 3 to 5
    // and the status is 1 instead of 0.
    og_patch_influence(&p, 3.0, 0, 5, range, &st, 0);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(range[0], 3);
    EXPECT_EQ(range[2], 5);
    // A limit of zero is rejected with -2, and so is a last argument of 1 on this one-direction
    // patch.
    og_patch_influence(&p, 2.0, 0, 0, range, &st, 0);
    EXPECT_EQ(st, -2);
    og_patch_influence(&p, 2.0, 0, 2, range, &st, 1);
    EXPECT_EQ(st, -2);
    og_patch_release(&p, nullptr);
    og_spline_free(&s);
}

}  // namespace
