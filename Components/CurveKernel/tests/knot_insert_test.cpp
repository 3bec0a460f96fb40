// Knot insertion: the curve stays as it was (polynomial, rational, homogeneous, periodic), full
// multiplicity gives Bezier pieces, snapping to existing knots, the periodic copies, end clamping and
// the knot-pointer upkeep.
#include <vector>

#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "SplineSamples.h"

namespace {

class KnotInsertTest : public KernelTest {};

struct InsertCase {
    const char* name;
    int m, n, rat, periodic;
    double x;
    int r;
    int inserted;
};

TEST_F(KnotInsertTest, InsertionKeepsTheCurve) {
    const InsertCase cases[] = {
        {"cubic, once", 3, 4, 0, 0, 1.3, 1, 1},
        {"cubic, to full multiplicity", 3, 4, 0, 0, 2.5, 3, 3},
        {"quadratic rational", 2, 3, 1, 0, 0.7, 2, 2},
        {"quintic homogeneous", 5, 6, -1, 0, 3.25, 4, 4},
        {"linear", 1, 3, 0, 0, 1.5, 1, 1},
        {"onto an existing knot", 3, 4, 0, 0, 2.0, 3, 2},
        {"periodic cubic, inside", 3, 8, 0, 1, 4.5, 1, 1},
        {"periodic cubic, near the seam", 3, 5, 0, 1, 0.4, 2, 2},
        {"periodic cubic, at the seam", 3, 5, 0, 1, 0.0, 2, 1},
        {"periodic rational quadratic, end span", 2, 4, 1, 1, 3.6, 1, 1},
        {"periodic quartic, fewer spans than degree", 4, 3, 0, 1, 1.5, 1, 1},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        og_spline* before = c.periodic != 0 ? periodic_spline(c.m, c.n, c.rat) : make(c.m, c.n, 2, c.rat);
        if (c.rat < 0) {
            og_spline_to_homogeneous(before);
        }
        og_spline* after = og_spline_copy(before);
        ASSERT_EQ(og_spline_insert_knot(c.x, c.r, after, 1e-10), c.inserted);
        EXPECT_EQ(after->n, before->n + c.inserted);
        EXPECT_EQ(og_check(after), 0);
        EXPECT_LT(deviation(before, after), 1e-12);
        EXPECT_EQ(og_knot_multiplicity(og_spline_node_at_value(after, c.x)), c.r);
        if (c.periodic != 0) {
            EXPECT_EQ(og_spline_form(after, 1e-10, 1e-6), 2);
            // The knots right of noden repeat those right of node0 one period on.
            const double h = domain_end(after) - domain_start(after);
            og_snode* p = after->node0;
            for (og_snode* q = after->noden; q->next != nullptr; q = q->next, p = p->next) {
                EXPECT_NEAR(*q->next->t, *p->next->t + h, 1e-12);
                EXPECT_EQ(q->next->t == q->t, p->next->t == p->t);
            }
        }
        og_free(&before);
        og_free(&after);
    }
}

TEST_F(KnotInsertTest, FullMultiplicityGivesBezierPiecesOnTheCurve) {
    og_spline* s = make(3, 4, 2, 1);
    og_spline* original = og_spline_copy(s);
    for (double x : {1.0, 2.0, 3.0}) {
        og_spline_insert_knot(x, 3, s, 1e-10);
    }
    // Every joint's control point is the curve point there.
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        if (i % 3 == 0) {
            double t = i / 3;
            std::vector<double> on_curve = point_of(original, t);
            EXPECT_NEAR(p->Pw[0], on_curve[0], 1e-12) << t;
            EXPECT_NEAR(p->Pw[1], on_curve[1], 1e-12) << t;
        }
    }
    EXPECT_EQ(s->n, 10);
    og_free(&s);
    og_free(&original);
}

TEST_F(KnotInsertTest, NothingInsertedAtEndsOrExistingMultiplicity) {
    og_spline* s = make(3, 4);
    og_spline_insert_knot(2.0, 2, s, 1e-10);
    og_spline* copy = og_spline_copy(s);
    EXPECT_EQ(og_spline_insert_knot(2.0 + 5e-11, 2, s, 1e-10), 0);
    EXPECT_EQ(og_spline_insert_knot(2.0 - 5e-11, 1, s, 1e-10), 0);
    EXPECT_EQ(og_spline_insert_knot(5e-11, 1, s, 1e-10), 0);
    EXPECT_EQ(og_spline_insert_knot(4.0, 1, s, 1e-10), 0);
    EXPECT_EQ(og_spline_insert_knot(7.0, 1, s, 1e-10), 0);
    EXPECT_EQ(og_spline_insert_knot(1.0, 1, nullptr, 1e-10), 0);
    EXPECT_EQ(og_compare(s, copy), 0);
    og_free(&s);
    og_free(&copy);
}

TEST_F(KnotInsertTest, InsertionFollowUps) {
    og_spline* s = make(3, 1);
    s->ctype = OG_BEZIER;
    ASSERT_EQ(og_spline_insert_knot(0.25, 1, s, 1e-10), 1);
    EXPECT_EQ(s->ctype, 0);
    EXPECT_EQ(*s->node->t, 0.25);
    // The plain entry leaves both alone.
    og_spline* t = make(3, 1);
    t->ctype = OG_BEZIER;
    ASSERT_EQ(og_spline_insert_knot_default(0.5, 1, t), 1);
    EXPECT_EQ(t->ctype, OG_BEZIER);
    // Nodes only: the knot run grows, the points are left for the caller.
    og_spline* u = make(2, 2);
    EXPECT_EQ(og_spline_insert_knot_nodes(1.0, 2, u), 1);
    EXPECT_EQ(u->n, 3);
    EXPECT_EQ(og_knot_multiplicity(og_spline_node_at_value(u, 1.0)), 2);
    og_free(&s);
    og_free(&t);
    og_free(&u);
}

TEST_F(KnotInsertTest, ClampEnds) {
    // Clamped already: nothing changes.
    og_spline* clamped = make(3, 3);
    og_spline* copy = og_spline_copy(clamped);
    EXPECT_EQ(og_spline_clamp_ends(clamped, 0), 0);
    EXPECT_EQ(og_compare(clamped, copy), 0);
    // Unclamped ends get full multiplicity and the curve stays.
    og_spline* open = spline_from(2, 3, 0, {-2, -1, 0, 1, 2, 3, 4, 5}, {0, 0, 1, 2, 2, 3, 3, 1, 4, 0, 5, 1});
    og_spline* before = og_spline_copy(open);
    EXPECT_EQ(og_spline_clamp_ends(open, 0), 0);
    EXPECT_EQ(og_spline_is_clamped(open), 1);
    EXPECT_LT(deviation(before, open), 1e-12);
    EXPECT_EQ(og_check(open), 0);
    // Bad arguments, and an end that cannot be clamped (an empty first span).
    EXPECT_EQ(og_spline_clamp_ends(open, 2), 1);
    EXPECT_EQ(og_spline_clamp_ends(nullptr, 0), 1);
    og_spline* over = spline_from(1, 2, 0, {-1, 0, 0, 1, 2}, {0, 1, 2, 3});
    EXPECT_EQ(og_spline_clamp_ends(over, -1), 2);
    og_free(&clamped);
    og_free(&copy);
    og_free(&open);
    og_free(&before);
    og_free(&over);
}

TEST_F(KnotInsertTest, KnotPointerUpkeep) {
    og_spline* s = make(3, 4);
    og_snode* a = s->node0->next;  // knot 1
    og_snode_join_next_knot(a);    // knot 2's run takes knot 1's pointer
    EXPECT_EQ(a->next->t, a->t);
    og_snode_split_next_knot(a);
    EXPECT_NE(a->next->t, a->t);
    EXPECT_EQ(*a->next->t, *a->t);
    *a->next->t = 2.0;
    // Copied knots keep the sharing but own their values.
    og_spline* other = make(3, 4);
    *s->noden->t = 4.5;
    og_spline_copy_knots(other, s);
    EXPECT_EQ(*other->noden->t, 4.5);
    EXPECT_NE(other->noden->t, s->noden->t);
    EXPECT_EQ(other->noden->next->t, other->noden->t);
    // Wrapping rewrites the outer knots of a periodic list from the inner ones.
    og_spline* p = periodic_spline(3, 5);
    *p->noden->next->t = 99.0;
    *p->node0->prev->t = -99.0;
    og_spline_wrap_knots(p);
    EXPECT_EQ(*p->noden->next->t, 6.0);
    EXPECT_EQ(*p->node0->prev->t, -1.0);
    EXPECT_EQ(og_check(p), 0);
    og_free(&s);
    og_free(&other);
    og_free(&p);
}

}  // namespace
