// Degree elevation, Bezier form and one-span de Casteljau, coordinates and weights, and compatibility
// of splines and curves: every change of representation keeps the sampled curve.
#include <vector>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Knots/OgReparam.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Curve/OgSplineDegree.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplinePredicates.h"
#include "SplineSamples.h"

namespace {

// Checks that changing a spline's degree, knots, weights or ends leaves the sampled curve where it
// was. A test builds a sample, applies one or more kernel calls and measures the result against a
// reference. Elevation returns a second spline, so its source can serve as the reference; calls
// that work in place need a copy taken first. For a clamped spline, n is the count of interior
// knots with their repeats, plus one. Splines of a curve form a loop through next, and nbs has to
// agree with that loop.
class SplineDegreeTest : public KernelTest {};

std::vector<double> control_points(const og_spline* s) {
    std::vector<double> out;
    const int w = og_spline_width(s);
    for (const og_snode* p = s->node0; p != nullptr; p = p->next) {
        out.insert(out.end(), p->Pw, p->Pw + w);
    }
    return out;
}

TEST_F(SplineDegreeTest, ElevationKeepsTheCurve) {
    struct Case {
        int m, n, rat;
    };
    for (Case c : {Case{1, 3, 0}, Case{2, 4, 1}, Case{3, 5, 0}, Case{3, 4, -1}, Case{4, 2, 1}}) {
        SCOPED_TRACE(c.m * 10 + c.rat);
        og_spline* s = make(c.m, c.n, 2, c.rat);
        // A double interior knot as well, so that runs longer than one grow too.
        og_spline_insert_knot(1.5, 2 < c.m ? 2 : c.m, s, 1e-10);
        og_spline* e = og_spline_elevate(s);
        ASSERT_NE(e, nullptr);
        if (c.m > 1) {  // a polyline raised to degree 2 keeps its corners, which the G1 rule refuses
            EXPECT_EQ(og_check(e), 0);
        }
        EXPECT_EQ(e->m, c.m + 1);
        EXPECT_EQ(e->rat, c.rat);
        // Raising the degree repeats each distinct interior knot once more, or the curve would
        // have to be smoother there, and there is one such knot fewer than distinct spans. For m =
        // 3, n = 5 the double knot at 1.5 makes n = 7 with 6 distinct spans, so 7 + 6 - 1 = 12.
        EXPECT_EQ(e->n, s->n + og_spline_distinct_spans(s) - 1);
        EXPECT_LT(deviation(s, e), 1e-12);
        og_free(&e);
        og_free(&s);
    }
}

TEST_F(SplineDegreeTest, OneSpanElevationIsTheClassicBezierElevation) {
    const std::vector<double> P = {0, 0, 1, 3, 4, 3, 6, -1};
    std::vector<double> Q = {P[0], P[1]};
    for (int i = 1; i <= 3; ++i) {
        for (int c = 0; c < 2; ++c) {
            // New point i mixes two neighbouring old points with weights i/4 and 1 - i/4, where 4
            // is the new degree. For i = 1 this is 0.25 * (0, 0) + 0.75 * (1, 3) = (0.75, 2.25).
            Q.push_back(i / 4.0 * P[(i - 1) * 2 + c] + (1 - i / 4.0) * P[i * 2 + c]);
        }
    }
    Q.insert(Q.end(), {P[6], P[7]});
    og_spline* s = spline_from(2, 3, 0, {0, 0, 0, 1, 1, 1}, P);
    og_spline* e = og_spline_elevate(s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->n, 1);
    std::vector<double> got = control_points(e);
    ASSERT_EQ(got.size(), Q.size());
    for (size_t i = 0; i < Q.size(); ++i) {
        EXPECT_NEAR(got[i], Q[i], 1e-14) << i;
    }
    // The in-place Bezier elevation gives the same points.
    og_bezier_elevate(s);
    EXPECT_EQ(s->m, 4);
    got = control_points(s);
    for (size_t i = 0; i < Q.size(); ++i) {
        EXPECT_NEAR(got[i], Q[i], 1e-14) << i;
    }
    og_free(&e);
    og_free(&s);
}

TEST_F(SplineDegreeTest, RaiseDegreeAndBezierForm) {
    og_spline* s = make(2, 4, 2, 1);
    og_spline* original = og_spline_copy(s);
    // Asking for the present degree succeeds and changes nothing, a lower degree gives -1, and a
    // null spline gives 2. So s still has degree 2 when it is raised to 4.
    EXPECT_EQ(og_spline_raise_degree(s, 2), 0);
    EXPECT_EQ(og_spline_compare(s, original), 0);
    EXPECT_EQ(og_spline_raise_degree(s, 1), -1);
    EXPECT_EQ(og_spline_raise_degree(nullptr, 3), 2);
    EXPECT_EQ(og_spline_raise_degree(s, 4), 0);
    EXPECT_EQ(s->m, 4);
    EXPECT_EQ(og_check(s), 0);
    EXPECT_LT(deviation(original, s), 1e-12);

    og_spline_to_bezier(s);
    EXPECT_EQ(og_check(s), 0);
    // The end test compares knot pointers, not values. Multiplicity 4 equals the degree by now,
    // which makes neighbouring spans share just one control point, as Bezier form needs.
    for (og_snode* p = s->node0->next; p->t != s->noden->t; p = p->next) {
        EXPECT_EQ(og_knot_multiplicity(p), 4);
    }
    EXPECT_LT(deviation(original, s), 1e-12);
    og_bezier_elevate(s);
    EXPECT_EQ(s->m, 5);
    EXPECT_EQ(og_check(s), 0);
    EXPECT_LT(deviation(original, s), 1e-12);
    og_free(&s);
    og_free(&original);
}

TEST_F(SplineDegreeTest, SetEndsOfOneBezierSpan) {
    og_spline* original = spline_from(2, 3, 1, {0, 0, 0, 2, 2, 2}, {0, 0, 1, 1, 3, 2, 4, 0.5, 3, 1, 5, -1, 2, 1});
    og_spline* s = og_spline_copy(original);
    og_bezier_set_end(s, 1.5);
    og_bezier_set_start(s, 0.5);
    EXPECT_DOUBLE_EQ(domain_start(s), 0.5);
    EXPECT_DOUBLE_EQ(domain_end(s), 1.5);
    EXPECT_LT(deviation(s, original), 1e-12);
    // Beyond the end the segment is continued.
    og_bezier_set_end(s, 2.5);
    EXPECT_LT(distance(point_of(s, 2.0), point_of(original, 2.0)), 1e-12);
    og_free(&s);
    og_free(&original);
}

TEST_F(SplineDegreeTest, CoordinatesAndWeights) {
    og_spline* s = make(2, 3, 2, 1);
    og_get_box(s);
    og_spline_add_coordinate(s, 5.0);
    EXPECT_EQ(s->dim, 3);
    EXPECT_EQ(og_check(s), 0);
    ASSERT_NE(s->box, nullptr);
    EXPECT_EQ(s->box->min[2], 5.0);
    EXPECT_EQ(s->box->max[2], 5.0);
    // The new coordinate is stored as 5.0 although this point's weight is 1.1, so with rat 1 the
    // coordinates are not multiplied by the weight.
    EXPECT_EQ(s->node0->next->Pw[2], 5.0);
    EXPECT_DOUBLE_EQ(s->node0->next->Pw[3], 1.1);  // the weight stays last
    og_spline_drop_coordinate(s, 0);
    EXPECT_EQ(s->dim, 2);
    EXPECT_EQ(s->node0->next->Pw[0], 2.0);
    EXPECT_EQ(s->node0->next->Pw[1], 5.0);
    EXPECT_EQ(og_check(s), 0);
    og_free(&s);

    og_spline* w = spline_from(2, 2, 1, {0, 0, 1, 1}, {0, 0, 2, 1, 1, 2, 2, 0, 2});
    og_spline* before = og_spline_copy(w);
    og_spline_normalize_weights(w);
    for (const og_snode* p = w->node0; p != nullptr; p = p->next) {
        EXPECT_DOUBLE_EQ(p->Pw[2], 1.0);
    }
    EXPECT_LT(deviation(w, before), 1e-14);
    og_spline_set_end_weights(w, 2.0, 0.5);
    og_free(&before);
    before = og_spline_copy(w);
    og_spline_to_homogeneous(w);
    og_spline_normalize_weights(w);
    double sum = 0.0;
    for (const og_snode* p = w->node0; p != nullptr; p = p->next) {
        sum += p->Pw[2];
    }
    // Normalized weights need not be equal; they add up to the number of control points, here 3,
    // so their average is 1. The equal weights of 2 above become 1 each, which fits the same sum.
    EXPECT_NEAR(sum, 3.0, 1e-14);
    EXPECT_LT(deviation(w, before), 1e-12);
    og_free(&w);
    og_free(&before);
}

TEST_F(SplineDegreeTest, CompatibleSplinesShareDegreeWeightsDomainAndKnots) {
    og_spline* a = make(3, 3, 2, 1);
    og_spline* b = spline_from(2, 2, 0, {0, 0, 0.5, 2, 2}, {0, 0, 1, 1, 2, 0, 3, 1});
    og_spline* a0 = og_spline_copy(a);
    og_spline* b0 = og_spline_copy(b);
    ASSERT_EQ(og_spline_make_compatible_tol(a, b), 0);
    EXPECT_EQ(og_check(a), 0);
    EXPECT_EQ(og_check(b), 0);
    EXPECT_EQ(a->m, 3);
    EXPECT_EQ(b->m, 3);
    EXPECT_NE(a->rat, 0);
    EXPECT_NE(b->rat, 0);
    EXPECT_DOUBLE_EQ(a->node0->Pw[2], 1.0);
    EXPECT_DOUBLE_EQ(og_spline_last_point(b)[2], 1.0);
    EXPECT_DOUBLE_EQ(domain_start(a), 0.0);
    // The common domain averages the two: both starts are 0, and the ends 3 and 2 give 2.5.
    EXPECT_DOUBLE_EQ(domain_end(a), 2.5);
    EXPECT_EQ(og_spline_same_knots(a, b), 1);
    // Both still trace their old point sets (the rational reparametrisation moves the parameters).
    for (auto [now, old] : {std::pair{a, a0}, std::pair{b, b0}}) {
        for (int i = 0; i <= 20; ++i) {
            std::vector<double> P = point_of(now, 2.5 * i / 20);
            double t = 0.0;
            // Equal parameters no longer mean equal points, so the old parameter is looked up by
            // closest point before the two are compared.
            ASSERT_EQ(og_spline_closest_parameter(old, P.data(), &t), 0);
            EXPECT_LT(distance(P, point_of(old, t)), 1e-9) << i;
        }
    }
    og_free(&a);
    og_free(&b);
    og_free(&a0);
    og_free(&b0);
}

TEST_F(SplineDegreeTest, LoopsAndCurvesMadeCompatible) {
    // A line and a quadratic meeting end to start become one quadratic over one domain.
    og_spline* line = spline_from(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    og_spline* arc = spline_from(2, 2, 0, {5, 5, 6, 6}, {1, 0, 2, 0, 3, 1});
    og_loop_splice(line, arc);
    og_spline* s = og_loop_unify(line);
    ASSERT_EQ(s, line);
    EXPECT_EQ(s->next, s);
    EXPECT_EQ(s->m, 2);
    EXPECT_EQ(og_check(s), 0);
    EXPECT_LT(distance(point_of(s, 0.5), {0.5, 0}), 1e-12);
    // The arc's domain 5 to 6 now follows the line's 0 to 1, so 1.5 is the arc's middle: 0.25 *
    // (1, 0) + 0.5 * (2, 0) + 0.25 * (3, 1) = (2, 0.25).
    EXPECT_LT(distance(point_of(s, 1.5), {2, 0.25}), 1e-12);
    og_free(&s);

    // The splines of a curve take the first one's knots.
    og_spline* first = make(3, 2);
    og_spline* second = spline_from(2, 3, 0, {4, 4, 4, 4.5, 5, 5, 5}, {0, 0, 1, 2, 2, 2, 3, 1, 4, 0});
    og_spline* second0 = og_spline_copy(second);
    og_curve* c = og_curve_new(2);
    c->bs0 = first;
    c->bs = first;
    og_loop_splice(first, second);
    c->nbs = 2;
    EXPECT_EQ(og_curve_make_compatible(c, 1e-10), 0);
    EXPECT_EQ(og_spline_same_knots(first, second), 1);
    // The function carries an old parameter to the new domain: 4, 4.5 and 5 become 0, 1 and 2, the
    // knots of first.
    EXPECT_LT(deviation(second0, second, [](double t) { return (t - 4.0) * 2.0; }), 1e-12);
    og_free(&c);
    og_free(&second0);
}

TEST_F(SplineDegreeTest, SmoothJoinsOfACurve) {
    // Two pieces of one cubic join back into one spline; a corner stays.
    og_spline* whole = make(3, 4);
    og_spline* right = og_spline_copy(whole);
    // The split hands back the part before 2.0, already linked ahead of the rest, so no
    // og_loop_splice is needed as it is below.
    og_spline* left = og_spline_split(right, 2.0);
    og_curve* c = og_curve_new(2);
    c->bs0 = left;
    c->bs = left;
    c->nbs = 2;
    og_curve_join_smooth(c);
    EXPECT_EQ(c->nbs, 1);
    EXPECT_EQ(c->bs0->next, c->bs0);
    EXPECT_LT(deviation(whole, c->bs0), 1e-12);
    og_free(&c);
    og_free(&whole);

    og_spline* a = spline_from(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    // Starts upwards from (1, 0) while the line arrives along x, so the ends meet but the tangents
    // differ, and both splines remain.
    og_spline* b = spline_from(2, 2, 0, {1, 1, 2, 2}, {1, 0, 1, 1, 2, 2});
    og_loop_splice(a, b);
    og_curve* corner = og_curve_new(2);
    corner->bs0 = a;
    corner->nbs = 2;
    og_curve_join_smooth(corner);
    EXPECT_EQ(corner->nbs, 2);
    og_free(&corner);
}

}  // namespace
