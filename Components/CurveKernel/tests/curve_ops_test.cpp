// Curves built from splines and their operations: splits, trims and cut-outs keep the point set,
// joins and concatenation find the meeting ends, evaluation picks the spline on the requested side of
// a joint, breakpoints and break insertion, compatibility, boxes, near points and lengths over a ring.
#include <cmath>
#include <vector>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Curve/OgCurveOps.h"
#include "CurveKernel/Length/OgIntegrate.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "SplineSamples.h"

namespace {

// Fixture for curves whose pieces come from one spline, so that any split or trim can be compared
// with the same smooth shape. The helpers below it evaluate a curve at one parameter and build
// polylines.
class CurveOpsTest : public KernelTest {
protected:
    // Three cubic pieces of one smooth curve on [0, 1], [1, 2], [2, 3].
    static og_curve* three_cubics() {
        og_spline* whole = make(3, 3);
        og_spline* right = og_spline_copy(whole);
        // The split returns the part before the parameter and leaves the rest in right. The second
        // result can be ignored, because that part is already in the ring between a and right.
        og_spline* a = og_spline_split(right, 1.0);  // each left part is linked before the rest
        og_spline_split(right, 2.0);
        og_free(&whole);
        // The curve takes the whole ring and starts at a, so its splines follow in parameter
        // order.
        return og_curve_from_spline(a);
    }
};

// At a joint, side 1 evaluates the spline that starts there and -1 the one that ends there. One
// output row is enough because no derivatives are requested.
std::vector<double> curve_point(og_curve* c, double t, int side = 1) {
    std::vector<double> P(static_cast<size_t>(c->dim));
    double* out[1] = {P.data()};
    og_evaluate(t, c, side, 0, out);
    return P;
}

// A curve of straight segments through the points, one spline per segment, each of length-one
// domain from 0.
og_curve* polyline(const std::vector<std::vector<double>>& pts) {
    og_curve* c = og_curve_new(2);
    // Writing i + 1 < size avoids the wrap of size() - 1 for an empty list. Each added spline is
    // moved to follow the previous one, so segment i covers [i, i + 1] of the curve and 1.5 is the
    // middle of the second segment.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        og_curve_add_loop(c, spline_from(2, 1, 0, {0, 1}, {pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]}));
    }
    return c;
}

TEST_F(CurveOpsTest, SplitsKeepThePoints) {
    og_curve* c = three_cubics();
    ASSERT_EQ(c->nbs, 3);
    // The splits shorten c itself, so an untouched copy serves as the reference.
    og_curve* original = og_curve_copy(c, nullptr);
    double d[2];
    ASSERT_EQ(og_curve_domain(c, d), 0);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 3.0);

    // At the end of the domain nothing would remain, so the curve itself comes back and must not
    // be freed a second time. At the start there is no left part and the result is null.
    EXPECT_EQ(og_curve_split(c, 3.0), c);
    EXPECT_EQ(og_curve_split(c, 0.0), nullptr);
    // 1.0 is a joint, so the ring is only divided: one spline goes to the result and two stay in
    // c.
    og_curve* first = og_curve_split(c, 1.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nbs, 1);
    EXPECT_EQ(c->nbs, 2);
    EXPECT_EQ(og_check(first), 0);
    EXPECT_EQ(og_check(c), 0);
    for (double t : {0.0, 0.3, 1.0}) {
        EXPECT_LT(distance(curve_point(first, t), curve_point(original, t)), 1e-12);
    }
    // c now covers [1, 3]. The result takes [1, 1.5], and c keeps [1.5, 2] and [2, 3].
    og_curve* middle = og_curve_split(c, 1.5);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->nbs, 1);
    for (double t : {1.5, 2.2, 3.0}) {
        EXPECT_LT(distance(curve_point(c, t), curve_point(original, t)), 1e-12);
    }

    // Trimming and cutting out return new curves and leave the source whole, so original can be
    // used for all three calls.
    og_curve* trimmed = og_curve_trim(original, 0.5, 2.5);
    ASSERT_NE(trimmed, nullptr);
    ASSERT_EQ(og_curve_domain(trimmed, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 0.5);
    EXPECT_DOUBLE_EQ(d[1], 2.5);
    EXPECT_LT(distance(curve_point(trimmed, 1.7), curve_point(original, 1.7)), 1e-12);
    // Cutting out from the start leaves the part after b alone; from the middle, both parts with a gap.
    og_curve* tail = og_curve_cut_out(original, 0.0, 1.2);
    ASSERT_NE(tail, nullptr);
    ASSERT_EQ(og_curve_domain_of(tail, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 1.2);
    og_curve* gap = og_curve_cut_out(original, 1.0, 2.0);
    ASSERT_NE(gap, nullptr);
    // The pieces [0, 1] and [2, 3] do not meet, which is recorded as form -1.
    EXPECT_EQ(og_curve_form_cached(gap), -1);
    EXPECT_EQ(gap->nbs, 2);
    EXPECT_DOUBLE_EQ(*gap->bs0->noden->t, 1.0);
    EXPECT_DOUBLE_EQ(*gap->bs0->next->node0->t, 2.0);
    // The loop frees through a copy of each pointer, so the named variables are not cleared and
    // must not be used afterwards.
    for (og_curve* x : {c, original, first, middle, trimmed, tail, gap}) {
        og_free(&x);
    }
}

TEST_F(CurveOpsTest, ConcatenationFindsTheMeetingEnds) {
    // Two polylines that share one end, and where the joined curve must start and finish.
    struct Case {
        std::vector<std::vector<double>> a, b;
        std::vector<double> start, end;
    };
    // The first curve keeps its direction in all four cases. In the third, b runs from (2, 2) to
    // (0, 0) and goes in front, so the result starts at (2, 2) and ends at (1, 0).
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {0, 0}, {1, 1}},  // end to start
        {{{0, 0}, {1, 0}}, {{1, 1}, {1, 0}}, {0, 0}, {1, 1}},  // end to end
        {{{0, 0}, {1, 0}}, {{2, 2}, {0, 0}}, {2, 2}, {1, 0}},  // start to end
        {{{0, 0}, {1, 0}}, {{0, 0}, {0, 2}}, {0, 2}, {1, 0}},  // start to start: b reversed, first
    };
    for (const Case& k : cases) {
        og_curve* a = polyline(k.a);
        og_curve* b = polyline(k.b);
        // On success both inputs are used up and their pointers cleared; only the joined curve is
        // left to free.
        og_curve* joined = og_curve_concat(&a, &b);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(joined->nbs, 2);
        double d[2];
        ASSERT_EQ(og_curve_domain(joined, d), 0);
        EXPECT_LT(distance(curve_point(joined, d[0]), k.start), 1e-12);
        EXPECT_LT(distance(curve_point(joined, d[1], -1), k.end), 1e-12);
        EXPECT_EQ(og_check(joined), 0);
        og_free(&joined);
    }
    og_curve* a = polyline({{0, 0}, {1, 0}});
    og_curve* b = polyline({{5, 5}, {6, 6}});
    // No ends meet here, so nothing is joined and both curves stay with the caller.
    EXPECT_EQ(og_curve_concat(&a, &b), nullptr);
    EXPECT_NE(a, nullptr);
    og_free(&a);
    og_free(&b);
}

TEST_F(CurveOpsTest, ChainsJoinsAndReversal) {
    // Three segments forming two separate polylines.
    og_curve* c = og_curve_new(2);
    og_curve_add_loop(c, spline_from(2, 1, 0, {0, 1}, {0, 0, 1, 0}));
    og_curve_add_loop(c, spline_from(2, 1, 0, {0, 1}, {5, 5, 6, 5}));
    // This segment starts at (1, 0), where the first one ends, although another lies between them
    // in the ring.
    og_curve_add_loop(c, spline_from(2, 1, 0, {0, 1}, {1, 0, 1, 1}));
    // The form is cached, so it is reset after the ring was built and computed anew from the
    // splines.
    og_curve_form_reset(c);
    ASSERT_EQ(og_curve_form_cached(c), -1);
    og_curve_list* list = nullptr;
    // The splines move out of c into the list, one curve per chain; c stays behind empty and still
    // has to be freed.
    og_curve_split_chains(0.0, c, 1, &list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(c->nbs, 0);
    EXPECT_EQ(list->first->curve->nbs, 1);  // the two touching segments joined into one spline
    EXPECT_EQ(list->first->curve->bs0->n, 2);
    // Merging gathers the splines of both chains in one curve, but the list object remains and is
    // freed on its own.
    og_curve* merged = og_curve_list_merge(list);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->nbs, 2);
    og_free(&merged);
    og_free(&list);
    og_free(&c);

    og_curve* poly = polyline({{0, 0}, {1, 0}, {1, 1}, {2, 1}});
    og_curve* before = og_curve_copy(poly, nullptr);
    // Reversal works in place and keeps the domain [0, 3], so parameter t now shows the old point
    // at 3 - t: 2.5 gives the point that was at 0.5.
    og_curve_reverse(poly);
    EXPECT_LT(distance(curve_point(poly, 0.0), {2, 1}), 1e-12);
    EXPECT_LT(distance(curve_point(poly, 2.5), curve_point(before, 0.5)), 1e-12);
    og_curve_reverse(poly);
    for (double t : {0.0, 0.7, 1.5, 3.0}) {
        // Side -1 on both curves makes sure that at the joints the same piece is compared.
        EXPECT_LT(distance(curve_point(poly, t, -1), curve_point(before, t, -1)), 1e-12);
    }
    // One spline from the ring, with the same points.
    og_spline* s = og_curve_to_spline(poly);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->next, s);
    EXPECT_EQ(s->n, 3);
    EXPECT_LT(distance(point_of(s, 1.5), {1, 0.5}), 1e-12);
    og_free(&s);
    // Every corner of the polyline: the joints are not split, the spline's interior knots are.
    og_spline* one = spline_from(2, 1, 0, {0, 1, 2, 3}, {0, 0, 1, 0, 1, 1, 2, 1});
    og_curve* cornered = og_curve_from_spline(one);
    // The direction changes at the knots 1 and 2, so two splits are reported and three splines
    // result.
    EXPECT_EQ(og_curve_split_at_corners(cornered), 2);
    EXPECT_EQ(cornered->nbs, 3);
    EXPECT_EQ(og_check(cornered), 0);
    og_free(&cornered);
    og_free(&poly);
    og_free(&before);
}

TEST_F(CurveOpsTest, EvaluationAtJoints) {
    og_curve* open = polyline({{0, 0}, {1, 0}, {1, 1}});
    double P[2], D[2];
    // One row per derivative order: the point first, then the first derivative.
    double* out[2] = {P, D};
    // The parameter is the joint, so the side decides: -1 gives the first segment with direction
    // (1, 0), 1 the second with (0, 1). The return value 1 marks the joint; the start of the open
    // curve and an interior parameter give 0.
    EXPECT_EQ(og_evaluate(1.0, open, -1, 1, out), 1);
    EXPECT_EQ(open->bs, open->bs0);
    EXPECT_DOUBLE_EQ(D[0], 1.0);
    EXPECT_EQ(og_evaluate(1.0, open, 1, 1, out), 1);
    EXPECT_EQ(open->bs, open->bs0->next);
    EXPECT_DOUBLE_EQ(D[1], 1.0);
    EXPECT_EQ(og_evaluate(0.0, open, 1, 1, out), 0);
    EXPECT_EQ(og_evaluate(0.5, open, 1, 0, out), 0);
    EXPECT_DOUBLE_EQ(P[0], 0.5);

    og_curve* closed = polyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ASSERT_GT(og_curve_form_cached(closed), 0);
    // A closed curve has a piece before its start, so side -1 wraps to the last segment, which
    // runs from (1, 1) to (0, 0).
    og_evaluate(0.0, closed, -1, 1, out);
    EXPECT_EQ(closed->bs, closed->bs0->prev);
    EXPECT_DOUBLE_EQ(D[0], -1.0);  // the last segment's direction
    // 7.0 lies beyond [0, 3] but still counts as inside, because the curve is closed.
    EXPECT_EQ(og_classify_parameter(closed, 7.0), 1);

    og_curve* unit = polyline({{0, 0}, {0.5, 0}});
    struct Case {
        double t;
        int expected;
    };
    // On an open curve 0 means outside, 1 inside, 2 exactly on the start, and 3 just outside but
    // within tolerance of an end, as with 5e-11 here.
    for (Case c : {Case{-5e-11, 3}, Case{0.0, 2}, Case{0.5, 1}, Case{1 + 5e-11, 3}, Case{2.0, 0}}) {
        EXPECT_EQ(og_classify_parameter(unit, c.t), c.expected) << c.t;
    }
    og_free(&open);
    og_free(&closed);
    og_free(&unit);
}

TEST_F(CurveOpsTest, BreakpointsAndCompatibility) {
    og_curve* c = polyline({{0, 0}, {1, 0}, {2, 0}});
    double out[8];
    // Two splines give three breakpoints, since the joint they share is listed once.
    EXPECT_EQ(og_breakpoints(c, out), 3);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], 2.0);
    EXPECT_EQ(og_span_count(c), 2);
    // This value is so close to the joint at 1 that it counts as present. Splitting there would
    // leave a piece only 1e-12 long.
    const double existing[] = {1.0 + 1e-12};
    EXPECT_EQ(og_curve_insert_breaks(c, -1.0, 1, existing), 0);
    EXPECT_EQ(c->nbs, 2);
    const double fresh[] = {0.25, 1.5};
    // Each value falls inside a different spline, which gives [0, 0.25], [0.25, 1], [1, 1.5] and
    // [1.5, 2].
    EXPECT_EQ(og_curve_insert_breaks(c, -1.0, 2, fresh), 0);
    EXPECT_EQ(c->nbs, 4);
    EXPECT_EQ(og_check(c), 0);
    EXPECT_LT(distance(curve_point(c, 1.75), {1.75, 0}), 1e-12);

    // Domains [0, 2] and [0, 3] both go to [0, 1] and share their breakpoints.
    og_curve* a = polyline({{0, 0}, {1, 0}, {1, 1}});
    og_curve* b = polyline({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
    og_curve* both[2] = {a, b};
    EXPECT_EQ(og_curves_make_compatible(2, both), 0);
    double da[2], db[2];
    og_curve_domain(a, da);
    og_curve_domain(b, db);
    EXPECT_DOUBLE_EQ(da[1], 1.0);
    EXPECT_DOUBLE_EQ(db[1], 1.0);
    EXPECT_EQ(a->nbs, 4);  // breaks at 1/3, 1/2, 2/3
    EXPECT_EQ(b->nbs, 4);
    // Both curves already have the same number of splines with equal domains, so they can be
    // matched one by one around the two rings.
    EXPECT_EQ(og_curves_make_splines_compatible(2, both), 0);
    og_spline* sa = a->bs0;
    og_spline* sb = b->bs0;
    for (int i = 0; i < 4; ++i, sa = sa->next, sb = sb->next) {
        EXPECT_DOUBLE_EQ(*sa->node0->t, *sb->node0->t);
        EXPECT_DOUBLE_EQ(*sa->noden->t, *sb->noden->t);
    }
    og_curve* none[2] = {a, nullptr};
    // A null entry is reported as the complement of its index, here ~1 = -2.
    EXPECT_EQ(og_curves_make_compatible(2, none), ~1);
    EXPECT_EQ(og_curves_make_compatible(2, nullptr), -1);
    og_free(&a);
    og_free(&b);
    og_free(&c);
}

TEST_F(CurveOpsTest, BoxTransformsAndNearPoints) {
    og_curve* c = polyline({{0, 0}, {2, 0}, {2, 1}});
    double lo[2], hi[2];
    ASSERT_EQ(og_get_box_corners(c, lo, hi), 0);
    EXPECT_EQ(lo[0], 0.0);
    EXPECT_EQ(hi[0], 2.0);
    EXPECT_EQ(hi[1], 1.0);
    const double shift[2] = {1, 1};
    // The corners were read before the move, so this also shows that a kept box does not survive
    // the translation unchanged.
    EXPECT_EQ(og_translate(c, shift), 0);
    ASSERT_EQ(og_get_box_corners(c, lo, hi), 0);
    EXPECT_EQ(lo[0], 1.0);
    EXPECT_EQ(hi[1], 2.0);
    EXPECT_LT(distance(curve_point(c, 1.5), {3, 1.5}), 1e-12);
    const double origin[2] = {0, 0};
    // Scaling about the origin doubles the moved coordinates: the corners become (2, 2), (6, 2)
    // and (6, 4).
    EXPECT_EQ(og_scale(c, origin, 2.0), 0);
    ASSERT_EQ(og_get_box_corners(c, lo, hi), 0);
    EXPECT_EQ(hi[0], 6.0);

    double t = -1.0;
    // near is 0.05 from the middle of the second segment, within the tolerance of 0.1. far lies
    // outside the box altogether. inside_box lies within [2, 6] by [2, 4] but 1.9 from the nearest
    // curve point, so a box test alone would accept it wrongly.
    const double near[2] = {6.05, 3.0}, far[2] = {20, 20}, inside_box[2] = {2.0, 3.9};
    EXPECT_EQ(og_near_point(c, near, 0.1, &t), 1);
    EXPECT_NEAR(t, 1.5, 1e-9);
    EXPECT_EQ(og_near_point(c, far, 0.1, &t), 0);
    EXPECT_EQ(og_near_point(c, inside_box, 0.1, &t), 0);
    og_free(&c);
}

TEST_F(CurveOpsTest, KnotWalkAndClamping) {
    og_curve* c = og_curve_new(2);
    // Two spans in the first spline and one in the second give steps both within a spline and
    // across a joint.
    og_curve_add_loop(c, spline_from(2, 1, 0, {0, 1, 2}, {0, 0, 1, 0, 2, 0}));
    og_curve_add_loop(c, spline_from(2, 1, 0, {0, 1}, {2, 0, 2, 1}));
    og_spline* s = c->bs0;
    og_snode* p = s->node0;
    std::vector<double> forward = {*p->t};
    // Spline and node advance together; a result other than 1 means there was no further span, and
    // both stay where they are.
    while (og_curve_next_knot(c, &s, &p) == 1) {
        forward.push_back(*p->t);
    }
    // The walk visits the start of every span, across the joint, and stops on the last span.
    EXPECT_EQ(forward, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(s, c->bs0->next);
    std::vector<double> back = {*p->t};
    while (og_curve_prev_knot(c, &s, &p) == 1) {
        back.push_back(*p->t);
    }
    EXPECT_EQ(back, (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(s, c->bs0);
    double t = -1.0;
    // The parameter is corrected in place and the result tells which end it was set to: -1 for the
    // start, 1 for the end, 0 if unchanged. A value within 1e-12 of the end snaps to it exactly.
    EXPECT_EQ(og_curve_clamp_param(c, &t), -1);
    EXPECT_EQ(t, 0.0);
    t = 3.0 - 1e-12;
    EXPECT_EQ(og_curve_clamp_param(c, &t), 1);
    EXPECT_EQ(t, 3.0);
    t = 1.5;
    EXPECT_EQ(og_curve_clamp_param(c, &t), 0);
    EXPECT_EQ(og_curve_clamp_param(nullptr, &t), -2);
    og_free(&c);
}

TEST_F(CurveOpsTest, LengthsOverARing) {
    og_curve* c = polyline({{0, 0}, {3, 4}, {3, 0}});
    int count = -1, flag = -1;
    // The segments measure 5 and 4, and being straight they leave the count at 0.
    EXPECT_DOUBLE_EQ(og_curve_length(c, 1e-6, &count), 9.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(og_curve_length_to_param(c, 0.0, 1e-6, &flag), 0.0);
    EXPECT_EQ(og_curve_length_to_param(c, 2.0, 1e-6, &flag), og_curve_length(c, 1e-6, &count));
    // The whole first segment plus half of the second: 5 + 2 = 7.
    EXPECT_DOUBLE_EQ(og_curve_length_to_param(c, 1.5, 1e-6, &flag), 7.0);
    double P[2], t = 0.0;
    // The result tells where the length fell: 2 for the start, 3 for beyond the end, which is held
    // at the last point, and 1 for inside.
    EXPECT_EQ(og_curve_point_at_length(c, 0.0, 1e-6, P, &t, &flag), 2);
    EXPECT_EQ(P[0], 0.0);
    EXPECT_EQ(og_curve_point_at_length(c, 12.0, 1e-6, P, &t, &flag), 3);
    EXPECT_EQ(P[0], 3.0);
    EXPECT_EQ(P[1], 0.0);
    // Length 6 is 1 into the second segment of 4, so t = 1 + 1 / 4 and y = 4 - 1 = 3.
    EXPECT_EQ(og_curve_point_at_length(c, 6.0, 1e-6, P, &t, &flag), 1);
    EXPECT_DOUBLE_EQ(t, 1.25);
    EXPECT_DOUBLE_EQ(P[1], 3.0);
    // Measured from the joint at 1, a length of 2 is half of the second segment.
    EXPECT_EQ(og_curve_point_at_length_from(c, 1.0, 2.0, 1e-6, P, &t, &flag), 1);
    EXPECT_DOUBLE_EQ(t, 1.5);
    // Half of 9 is 4.5, still on the first segment: y = 4 * 4.5 / 5 = 3.6.
    EXPECT_EQ(og_curve_point_at_fraction(c, 0.5, 1e-6, P, &t, &flag), 1);
    EXPECT_DOUBLE_EQ(P[1], 3.6);

    // A curved ring: the length to a parameter integrates one partial span per query.
    og_curve* cubics = three_cubics();
    // The total is taken before the counter is read. The full pieces are then known, and only [2,
    // 2.4] of the last one has to be integrated.
    const double total = og_curve_length(cubics, 1e-6, &count);
    const int64_t before = og_integration_count();
    const double part = og_curve_length_to_param(cubics, 2.4, 1e-6, &flag);
    EXPECT_EQ(og_integration_count() - before, 1);
    // The round trip from parameter to length and back must return to 2.4.
    EXPECT_EQ(og_curve_point_at_length(cubics, part, 1e-9, P, &t, &flag), 1);
    EXPECT_NEAR(t, 2.4, 1e-6);
    EXPECT_LT(part, total);
    og_free(&c);
    og_free(&cubics);
}

}  // namespace
