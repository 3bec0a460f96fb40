// Span search on splines and curves, in its three flavours, and the knot-run queries.
#include <cmath>
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

namespace {

using SpanTest = KernelTest;

// Reads the start knot of the span the last search left in s->node, so that pointer must not be
// null.
double start_of(const og_spline* s) {
    return *s->node->t;
}

// The searches return 1 when x belongs to a span and 0 otherwise, and they also move s->node. The
// closed flavour accepts both ends of the domain, left takes spans as (a, b] and right as [a, b).
// So 0.0 fails only for left and 4.0 only for right. A miss still parks the node on the nearest
// end span: 5.0 returns 0 with start 3.
TEST_F(SpanTest, ThreeFlavoursAtKnotsAndOutside) {
    og_spline* s = make(2, 4);  // knots 0 0 1 2 3 4 4
    struct Case {
        double x;
        int closed, left, right;        // results
        double closed_at, left_at, right_at;  // span starts
    } cases[] = {
        {1.5, 1, 1, 1, 1, 1, 1},  {2.0, 1, 1, 1, 1, 1, 2},   {0.0, 1, 0, 1, 0, 0, 0},
        {4.0, 1, 1, 0, 3, 3, 3},  {-1.0, 0, 0, 0, 0, 0, 0},  {5.0, 0, 0, 0, 3, 3, 3},
    };
    for (const Case& c : cases) {
        // The knot 2.0 lies in both [1, 2] and [2, 3]; from this hint the closed search answers
        // with start 1.
        s->node = s->node0->next;  // hint on the span [1, 2]
        EXPECT_EQ(og_spline_find_span(c.x, s), c.closed) << c.x;
        EXPECT_EQ(start_of(s), c.closed_at) << c.x;
        // The left search starts from the first span and the right search from the last, so most
        // answers require moving off the hint.
        s->node = s->node0;
        EXPECT_EQ(og_spline_find_span_left(c.x, s), c.left) << c.x;
        EXPECT_EQ(start_of(s), c.left_at) << c.x;
        s->node = s->noden->prev;
        EXPECT_EQ(og_spline_find_span_right(c.x, s), c.right) << c.x;
        EXPECT_EQ(start_of(s), c.right_at) << c.x;
    }
    double x = 2.0;
    EXPECT_EQ(*og_spline_node_at(s, &x)->t, 2.0);
    EXPECT_EQ(*og_spline_node_at_value(s, 3.999)->t, 3.0);
    EXPECT_EQ(og_spline_node_at_value(s, -7.0), s->node0);
    og_free(&s);
}

TEST_F(SpanTest, EmptyEndSpansAreNeverTheAnswer) {
    // Unclamped quadratics on [1, 2] whose last (knots 0 1 2 2 3) or first (0 1 1 2 3) span is empty.
    for (const std::vector<double>& knots : {std::vector<double>{0, 1, 2, 2, 3}, std::vector<double>{0, 1, 1, 2, 3}}) {
        SCOPED_TRACE(knots[2]);
        og_spline* s = og_spline_new(2, nullptr, nullptr, 0, 2, 2, 0, -2);
        size_t i = 0;
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next, ++i) {
            // Equal neighbours share one knot pointer instead of holding equal copies. An empty
            // span is therefore one whose two nodes have the same t, which the pointer comparison
            // after each search relies on.
            if (p->prev != nullptr && *p->prev->t == knots[i]) {
                p->t = p->prev->t;
            } else {
                og_snode_new_knot(p, knots[i]);
            }
        }
        i = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
            p->Pw[0] = static_cast<double>(i);
            p->Pw[1] = static_cast<double>(i * i);
        }
        s->node = s->node0;
        ASSERT_EQ(og_check(s), 0);
        for (double x : {0.5, 1.0, 1.5, 2.0, 2.5}) {
            for (auto* search : {og_spline_find_span, og_spline_find_span_left, og_spline_find_span_right}) {
                // The cast gives the list a single element type; a bare nullptr would break its
                // deduction. A null hint must still end on a real span.
                for (og_snode* hint : {s->node0, s->noden->prev, static_cast<og_snode*>(nullptr)}) {
                    s->node = hint;
                    // The result is ignored because 0.5 and 2.5 lie outside the domain; only the
                    // node left behind matters.
                    search(x, s);
                    ASSERT_NE(s->node, nullptr) << x;
                    EXPECT_NE(s->node->t, s->node->next->t) << x;
                    // Evaluation works on the span the search left.
                    double P[2];
                    EXPECT_EQ(og_spline_point(std::fmin(std::fmax(x, 1.0), 2.0), s, P), 0) << x;
                }
            }
        }
        og_free(&s);
    }
}

TEST_F(SpanTest, PeriodicSplinesWrapOnePeriodAway) {
    og_spline* s = make(3, 4, 2, 0, 2);  // distinct knots, domain [0, 4]
    s->form = 2;
    for (double x : {0.5, 1.25, 3.75}) {
        EXPECT_EQ(og_spline_find_span(x, s), 1);
        og_snode* here = s->node;
        // 1.25 + 4 = 5.25 is beyond the domain, yet it returns 1 and lands on the node found for
        // 1.25.
        EXPECT_EQ(og_spline_find_span(x + 4.0, s), 1);
        EXPECT_EQ(s->node, here) << x;
        EXPECT_EQ(og_spline_find_span(x - 8.0, s), 1);
        EXPECT_EQ(s->node, here) << x;
        // The parameter goes in by address because it is reduced into the domain in place: 5.25
        // comes back as 1.25.
        double y = x + 4.0;
        EXPECT_EQ(og_spline_node_at(s, &y), here);
        EXPECT_DOUBLE_EQ(y, x);
    }
    og_free(&s);
}

TEST_F(SpanTest, CurveSearch) {
    og_curve* c = og_curve_new(2);
    og_spline* a = make(2, 2);  // [0, 2]
    og_spline* b = make(2, 3);  // [0, 3] moved to [2, 5]
    for (og_snode* p = og_spline_first_node(b); p != nullptr; p = p->next) {
        // Shifts each shared knot once. The clamped start has two nodes on one knot, so adding 2
        // per node would move it from 0 to 4.
        if (p->prev == nullptr || p->prev->t != p->t) {
            *p->t += 2.0;
        }
    }
    c->bs0 = a;
    // The splines form a circular list, so with two of them each is both next and prev of the
    // other.
    a->next = a->prev = b;
    b->next = b->prev = a;
    c->nbs = 2;
    c->form = 0;
    double x = 3.5;
    EXPECT_EQ(og_curve_find_span(c, &x), 1);
    EXPECT_EQ(c->bs, b);
    EXPECT_EQ(*b->node->t, 3.0);
    x = 0.5;
    EXPECT_EQ(og_curve_find_span(c, &x), 1);
    EXPECT_EQ(c->bs, a);
    EXPECT_EQ(*a->node->t, 0.0);
    x = 9.0;
    EXPECT_EQ(og_curve_find_span(c, &x), 0);
    EXPECT_EQ(og_curve_find_span(nullptr, &x), -1);

    // Clears the current spline so that the search has no hint. The joint 2.0 belongs to both
    // splines: closed and left choose a, which ends there, and right chooses b, which starts
    // there.
    c->bs = nullptr;
    EXPECT_EQ(og_curve_find_spline(2.0, c), 1);
    EXPECT_EQ(c->bs, a);
    EXPECT_EQ(og_curve_find_spline_right(2.0, c), 1);
    EXPECT_EQ(c->bs, b);
    EXPECT_EQ(og_curve_find_spline_left(2.0, c), 1);
    EXPECT_EQ(c->bs, a);
    // A miss past the end returns 0 but leaves the last spline current.
    EXPECT_EQ(og_curve_find_spline(7.0, c), 0);
    EXPECT_EQ(c->bs, b);
    EXPECT_EQ(og_curve_distinct_spans(c), 5);
    og_free(&c);
}

TEST_F(SpanTest, KnotArraysAndRuns) {
    const double U[] = {0, 0, 0, 1, 2, 2, 3, 3, 3};
    // The result is the last index whose knot is not above x, so repeated knots give the end of
    // their run: 2.0 gives 5. Below the array it is -1, above it the count 9, and a one-knot array
    // gives -2.
    EXPECT_EQ(og_find_interval(0.5, U, 9), 2);
    EXPECT_EQ(og_find_interval(2.0, U, 9), 5);
    EXPECT_EQ(og_find_interval(1.0, U, 9), 3);
    EXPECT_EQ(og_find_interval(-1.0, U, 9), -1);
    EXPECT_EQ(og_find_interval(3.0, U, 9), 8);
    EXPECT_EQ(og_find_interval(4.0, U, 9), 9);
    EXPECT_EQ(og_find_interval(1.0, U, 1), -2);

    og_spline* s = make(3, 3);  // knots 0 0 0 1 2 3 3 3
    // node0 is the last of the three nodes at 0, and the whole run is still counted.
    EXPECT_EQ(og_knot_multiplicity(s->node0), 3);
    EXPECT_EQ(og_knot_multiplicity(s->node0->next), 1);
    EXPECT_EQ(og_nodes_for_spans(s->node0->prev->prev, 2, 10), 14);
    EXPECT_EQ(og_spline_distinct_spans(s), 3);
    std::vector<double> knots(8);
    // The pointer marks the slot of node0's knot, so two slots are left before it for the earlier
    // knots.
    og_spline_get_knots(s, &knots[2]);
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(og_spline_last_point(s), og_spline_last_node(s)->Pw);
    og_free(&s);
}

}  // namespace
