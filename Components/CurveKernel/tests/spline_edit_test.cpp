// Spline editing: split and join give back the curve, reversal, shifts, sub-splines, appending,
// extension and extrapolation, periodic domain steps and the end join of two splines.
#include <vector>

#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"
#include "SplineSamples.h"

namespace {

class SplineEditTest : public KernelTest {};

TEST_F(SplineEditTest, SplitThenJoinGivesTheSameCurve) {
    struct Case {
        int m, n, rat;
        double t;
    };
    for (Case c : {Case{3, 4, 0, 1.7}, Case{2, 3, 1, 2.0}, Case{3, 1, 0, 0.5}, Case{4, 5, -1, 3.3}}) {
        SCOPED_TRACE(c.t);
        og_spline* original = make(c.m, c.n, 2, c.rat);
        og_spline* s = og_spline_copy(original);
        og_spline* left = og_spline_split(s, c.t);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(left, s);
        EXPECT_EQ(left->next, s);  // linked before the spline
        EXPECT_EQ(og_check(left), 0);
        EXPECT_EQ(og_check(s), 0);
        EXPECT_DOUBLE_EQ(domain_end(left), c.t);
        EXPECT_DOUBLE_EQ(domain_start(s), c.t);
        EXPECT_EQ(og_spline_is_clamped(left), 1);
        EXPECT_EQ(og_spline_is_clamped(s), 1);
        EXPECT_LT(distance(point_of(left, c.t), point_of(original, c.t)), 1e-12);
        EXPECT_LT(deviation(left, original), 1e-12);
        EXPECT_LT(deviation(s, original), 1e-12);
        EXPECT_EQ(og_spline_join(left, &s), 0);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(left->next, left);
        EXPECT_EQ(og_check(left), 0);
        EXPECT_LT(deviation(original, left), 1e-12);
        og_free(&original);
        og_free(&left);
    }
}

TEST_F(SplineEditTest, SplitEdges) {
    // Just above the start: nothing on the left, but the ends are clamped.
    og_spline* s = spline_from(2, 3, 0, {-2, -1, 0, 1, 2, 3, 4, 5}, {0, 0, 1, 2, 2, 3, 3, 1, 4, 0, 5, 1});
    EXPECT_EQ(og_spline_split(s, 5e-11), nullptr);
    EXPECT_EQ(og_spline_is_clamped(s), 1);
    EXPECT_EQ(og_spline_split(s, 3.0), s);
    // At an existing simple knot of a cubic the run grows to four before the cut; each part keeps three.
    og_spline* cubic = make(3, 4);
    og_spline* left = og_spline_split(cubic, 2.0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->n, 2);
    EXPECT_EQ(cubic->n, 2);
    EXPECT_EQ(og_knot_multiplicity(left->noden), 3);
    EXPECT_EQ(og_knot_multiplicity(cubic->node0), 3);
    // A one-span cubic cut in the middle: two one-span cubics sharing the midpoint.
    og_spline* one = make(3, 1);
    og_spline* whole = og_spline_copy(one);
    og_spline* half = og_spline_split(one, 0.5);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->n, 1);
    EXPECT_EQ(one->n, 1);
    std::vector<double> mid = point_of(whole, 0.5);
    EXPECT_NEAR(og_spline_last_point(half)[0], mid[0], 1e-14);
    EXPECT_NEAR(one->node0->Pw[1], mid[1], 1e-14);
    // Through the class slot: a periodic spline's split parameter wraps into its domain.
    og_spline* p = periodic_spline(3, 5);
    auto* piece = static_cast<og_spline*>(og_split_at(p, 2.5));
    ASSERT_NE(piece, nullptr);
    EXPECT_DOUBLE_EQ(domain_end(piece), 2.5);
    og_free(&s);
    og_free(&cubic);
    og_free(&left);
    og_free(&one);
    og_free(&whole);
    og_free(&half);
    og_free(&p);
    og_free(&piece);
}

TEST_F(SplineEditTest, SubSplines) {
    og_spline* s = make(3, 4, 2, 1);
    auto* sub = static_cast<og_spline*>(og_sub_object(s, 0.6, 3.1));
    ASSERT_NE(sub, nullptr);
    EXPECT_DOUBLE_EQ(domain_start(sub), 0.6);
    EXPECT_DOUBLE_EQ(domain_end(sub), 3.1);
    EXPECT_EQ(sub->next, sub);
    EXPECT_LT(deviation(sub, s), 1e-12);
    og_spline* tail = og_spline_sub(s, 1.5, 9.0);
    ASSERT_NE(tail, nullptr);
    EXPECT_DOUBLE_EQ(domain_start(tail), 1.5);
    EXPECT_DOUBLE_EQ(domain_end(tail), 4.0);
    EXPECT_EQ(og_spline_sub(s, 4.0, 5.0), nullptr);
    EXPECT_EQ(og_spline_sub(s, 2.0, 2.0), nullptr);
    EXPECT_EQ(s->n, 4);  // the source is untouched
    og_free(&s);
    og_free(&sub);
    og_free(&tail);
}

TEST_F(SplineEditTest, ReverseAndShift) {
    og_spline* original = make(3, 5, 2, 1);
    og_spline* s = og_spline_copy(original);
    ASSERT_EQ(og_spline_reverse(s), 0);
    EXPECT_DOUBLE_EQ(domain_start(s), -5.0);
    EXPECT_DOUBLE_EQ(domain_end(s), 0.0);
    EXPECT_EQ(og_check(s), 0);
    EXPECT_LT(deviation(original, s, [](double t) { return -t; }), 1e-12);
    ASSERT_EQ(og_spline_reverse(s), 0);
    EXPECT_EQ(og_compare(s, original), 0);
    // Bit for bit: reversing twice is the identity.
    og_snode* q = original->node0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, q = q->next) {
        EXPECT_EQ(*p->t, *q->t);
        EXPECT_EQ(p->Pw[0], q->Pw[0]);
        EXPECT_EQ(p->Pw[2], q->Pw[2]);
    }
    ASSERT_EQ(og_spline_reverse_keep(s), 0);
    EXPECT_DOUBLE_EQ(domain_start(s), 0.0);
    EXPECT_DOUBLE_EQ(og_spline_shift(10.0, s), 15.0);
    EXPECT_DOUBLE_EQ(og_spline_shift(10.0, s), 0.0);
    EXPECT_EQ(og_spline_reverse(nullptr), -1);
    og_free(&original);
    og_free(&s);
}

TEST_F(SplineEditTest, AppendAndJoin) {
    // A start 1e-11 after the end is not shifted but made identical.
    og_spline* a = make(2, 2);
    og_spline* b = make(2, 2);
    og_spline_shift(2.0 + 1e-11, b);
    double* last = og_spline_last_point(a);
    og_vec_copy(last, b->node0->Pw, 2);
    double* old_value = b->node0->next->t;
    double second = *old_value;
    og_spline_append(a, &b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(a->n, 2 + 2 + 2 - 1);
    EXPECT_EQ(*old_value, second);  // next's interior knots kept their values
    og_g1_check_off();              // the joint is a corner
    EXPECT_EQ(og_check(a), 0);
    og_g1_check_on();
    // Rational joints get one weight.
    og_spline* r = make(2, 2, 2, 1);
    og_spline* s = make(2, 2, 2, 1);
    og_vec_copy(og_spline_last_point(r), s->node0->Pw, 2);
    og_spline* s_copy = og_spline_copy(s);
    og_spline_append(r, &s);
    EXPECT_LT(deviation(s_copy, r, [](double t) { return t + 2.0; }), 1e-12);
    // Joining when continuous.
    og_spline* c = make(3, 2);
    og_spline* closed = periodic_spline(3, 5);
    EXPECT_EQ(og_spline_join_if_continuous(c, &closed), -2);
    og_spline* gap = make(3, 2);
    EXPECT_EQ(og_spline_join_if_continuous(c, &gap), -2);
    og_spline* other = make(2, 2);
    og_vec_copy(og_spline_last_point(c), other->node0->Pw, 2);
    EXPECT_EQ(og_spline_join_if_continuous(c, &other), -1);
    og_spline* fits = make(3, 2);
    og_vec_copy(og_spline_last_point(c), fits->node0->Pw, 2);
    EXPECT_EQ(og_spline_join_if_continuous(c, &fits), 0);
    EXPECT_EQ(c->n, 2 + 3 + 2 - 1);
    // Meeting ends move to their midpoint.
    og_spline* u = make(1, 1);
    og_spline* v = make(1, 1);
    og_spline_meet(u, v);
    EXPECT_EQ(og_spline_last_point(u)[0], 0.5);
    EXPECT_EQ(v->node0->Pw[0], 0.5);
    for (og_spline** x : {&a, &r, &s_copy, &c, &closed, &gap, &other, &u, &v}) {
        og_free(x);
    }
}

TEST_F(SplineEditTest, ExtensionContinuesTheEndPolynomial) {
    og_spline* original = make(3, 4, 2, 1);
    og_spline* s = og_spline_copy(original);
    ASSERT_EQ(og_spline_extend_end(s, 4.5), 1);
    ASSERT_EQ(og_spline_extend_start(s, -0.5), 1);
    EXPECT_EQ(og_spline_is_clamped(s), 1);
    EXPECT_DOUBLE_EQ(domain_start(s), -0.5);
    EXPECT_DOUBLE_EQ(domain_end(s), 4.5);
    // Inside the old domain the curve is unchanged.
    EXPECT_LT(deviation(original, s), 1e-12);
    // The end control point is the curve point at the new end.
    EXPECT_LT(
        distance(point_of(s, 4.5), std::vector<double>(og_spline_last_point(s), og_spline_last_point(s) + 2)),
        1e-12);
    // Cutting back to the old ends brings the old control points back.
    og_spline_extend(0.0, 4.0, s);
    EXPECT_EQ(og_compare(s, original), 0);
    // Not beyond the interior knots.
    EXPECT_EQ(og_spline_extend_end(s, 3.0), 0);
    EXPECT_EQ(og_spline_extend_start(s, 1.0 - 5e-11), 0);
    og_free(&original);
    og_free(&s);
}

TEST_F(SplineEditTest, ExtensionToAPoint) {
    og_spline* s = make(3, 2);
    const double target[2] = {4.0, 6.0};
    EXPECT_EQ(og_spline_extend_to_point(s, target, 1), 1);
    std::vector<double> end(2);
    og_spline_end_point(s, 1, end.data());
    EXPECT_EQ(end[0], 4.0);
    EXPECT_EQ(end[1], 6.0);
    EXPECT_GT(domain_end(s), 2.0);
    EXPECT_EQ(og_check(s), 0);
    const double before[2] = {-1.0, 0.0};
    EXPECT_EQ(og_spline_extend_to_point(s, before, 0), 1);
    og_spline_end_point(s, 0, end.data());
    EXPECT_EQ(end[0], -1.0);
    EXPECT_LT(domain_start(s), 0.0);
    EXPECT_EQ(og_spline_extend_to_point(nullptr, before, 0), 0);
    og_free(&s);
}

TEST_F(SplineEditTest, PeriodicDomainSteps) {
    for (int m : {2, 3, 4}) {
        SCOPED_TRACE(m);
        og_spline* original = periodic_spline(m, 5, m == 2 ? 1 : 0);
        og_spline* s = og_spline_copy(original);
        ASSERT_EQ(og_spline_shift_period(s), 1);
        EXPECT_DOUBLE_EQ(domain_start(s), 1.0);
        EXPECT_DOUBLE_EQ(domain_end(s), 6.0);
        EXPECT_EQ(og_check(s), 0);
        EXPECT_EQ(og_spline_form(s, 1e-10, 1e-6), 2);
        EXPECT_LT(deviation(original, s), 1e-12);
        ASSERT_EQ(og_spline_shift_period_back(s), 1);
        ASSERT_EQ(og_spline_shift_period_back(s), 1);
        EXPECT_DOUBLE_EQ(domain_start(s), -1.0);
        EXPECT_EQ(og_check(s), 0);
        EXPECT_LT(deviation(original, s), 1e-12);
        og_free(&original);
        og_free(&s);
    }
    og_spline* open = make(3, 5);
    EXPECT_EQ(og_spline_shift_period(open), 0);
    og_free(&open);
}

TEST_F(SplineEditTest, JoinEndsOfCollinearLines) {
    // Two lines with a gap of a tenth of their lengths meet in the middle.
    og_spline* a = spline_from(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    og_spline* b = spline_from(2, 1, 0, {0, 1}, {1.1, 0, 2.1, 0});
    EXPECT_EQ(og_spline_join_ends(a, b), 0);
    EXPECT_NEAR(a->node0->next->Pw[0], 1.05, 1e-14);
    EXPECT_NEAR(b->node0->Pw[0], 1.05, 1e-14);
    EXPECT_DOUBLE_EQ(domain_end(a), 1.0);
    // A gap beyond a quarter span still meets, but reports it.
    og_spline* c = spline_from(2, 1, 0, {0, 1}, {3.0, 0, 4.0, 0});
    EXPECT_EQ(og_spline_join_ends(b, c), 2);
    EXPECT_EQ(og_spline_last_point(b)[0], c->node0->Pw[0]);
    og_spline* flat = spline_from(2, 1, 0, {0, 1}, {4.0, 0, 4.0, 0});
    EXPECT_EQ(og_spline_join_ends(c, flat), 1);
    og_spline* solid = make(2, 2, 3);
    EXPECT_EQ(og_spline_join_ends(a, solid), -1);
    for (og_spline** x : {&a, &b, &c, &flat, &solid}) {
        og_free(x);
    }
}

}  // namespace
