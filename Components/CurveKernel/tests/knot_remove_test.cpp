// Knot removal: the exact inverse of insertion, removal within a tolerance bounded by the sampled
// deviation, the domain ends kept, periodic data kept periodic, the clean-up of degenerate knot vectors
// and the refusal of splines beyond the removal's fixed arrays.
#include <vector>

#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Knots/OgKnotRemove.h"
#include "CurveKernel/Knots/OgKnotVector.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "SplineSamples.h"

namespace {

class KnotRemoveTest : public KernelTest {
protected:
    static void expect_same_points(og_spline* a, og_spline* b, double tol) {
        ASSERT_EQ(a->n, b->n);
        const int w = og_spline_width(a);
        og_snode* q = b->node0;
        for (og_snode* p = a->node0; p != nullptr; p = p->next, q = q->next) {
            for (int c = 0; c < w; ++c) {
                EXPECT_NEAR(p->Pw[c], q->Pw[c], tol);
            }
        }
    }
};

TEST_F(KnotRemoveTest, RemovalUndoesInsertion) {
    struct Case {
        int m, n, rat;
        double x;
    };
    for (Case c : {Case{3, 4, 0, 1.5}, Case{2, 3, 1, 2.25}, Case{4, 5, -1, 0.5}, Case{1, 3, 0, 2.5}}) {
        SCOPED_TRACE(c.m);
        og_spline* original = make(c.m, c.n, 2, c.rat);
        if (c.rat < 0) {
            og_spline_to_homogeneous(original);
        }
        og_spline* s = og_spline_copy(original);
        ASSERT_EQ(og_spline_insert_knot(c.x, 1, s, 1e-10), 1);
        s->node = og_spline_node_at_value(s, c.x);
        EXPECT_EQ(og_spline_remove_knot(s, 1e-12, 0), 1);  // a test alone changes nothing
        EXPECT_EQ(s->n, c.n + 1);
        EXPECT_EQ(og_spline_remove_knot(s, 1e-12, 1), 1);
        expect_same_points(s, original, 1e-12);
        EXPECT_EQ(og_check(s), 0);
        og_free(&original);
        og_free(&s);
    }
}

TEST_F(KnotRemoveTest, KnotJustInsertedBesideAnotherIsRemovable) {
    // A knot 1e-7 from its neighbour: removing it again sees only rounding error, from either side.
    for (int m : {1, 2, 3, 4, 5}) {
        for (int rat : {0, 1}) {
            for (double x : {1 + 1e-7, 3 - 1e-7}) {
                SCOPED_TRACE(testing::Message() << "m " << m << " rat " << rat << " x " << x);
                og_spline* original = make(m, 4, 2, rat);
                og_spline* s = og_spline_copy(original);
                ASSERT_EQ(og_spline_insert_knot(x, 1, s, 1e-10), 1);
                s->node = og_spline_node_at_value(s, x);
                ASSERT_EQ(*s->node->t, x);
                EXPECT_EQ(og_spline_remove_knot(s, 1e-8, 1), 1);
                expect_same_points(s, original, 1e-9);
                og_free(&original);
                og_free(&s);
            }
        }
    }
}

TEST_F(KnotRemoveTest, RemovalWithinToleranceKeepsTheDeviation) {
    // A fine cubic made from a coarse one, its interior points nudged.
    og_spline* coarse = make(3, 2);
    og_spline* s = og_spline_copy(coarse);
    for (double x : {0.25, 0.5, 0.75, 1.25, 1.5, 1.75}) {
        og_spline_insert_knot(x, 1, s, 1e-10);
    }
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[1] += std::sin(1.7 * i + 0.3) * 2e-5;
    }
    og_spline* nudged = og_spline_copy(s);
    const double tol = 1e-3;
    EXPECT_EQ(og_spline_remove_knots(s, tol), 1);
    EXPECT_EQ(s->node, s->node0);
    EXPECT_LT(s->n, nudged->n);
    EXPECT_LE(deviation(nudged, s), tol);
    // A strict tolerance refuses the same removals.
    og_spline* strict = og_spline_copy(nudged);
    EXPECT_EQ(og_spline_remove_knots(strict, 1e-9), 0);
    EXPECT_EQ(strict->n, nudged->n);
    og_free(&coarse);
    og_free(&s);
    og_free(&nudged);
    og_free(&strict);
}

TEST_F(KnotRemoveTest, DomainEndsAreNeverRemoved) {
    og_spline* s = make(2, 3);
    og_spline* copy = og_spline_copy(s);
    for (og_snode* at : {s->node0, s->noden, s->node0->prev, s->noden->next}) {
        s->node = at;
        for (int mode : {0, 1, 2}) {
            EXPECT_EQ(og_spline_remove_knot(s, 1e9, mode), 0);
        }
    }
    s->node = s->node0->next;
    EXPECT_EQ(og_spline_remove_knot(s, 1e9, 3), 0);  // unknown mode
    EXPECT_EQ(og_compare(s, copy), 0);
    og_free(&s);
    og_free(&copy);
}

TEST_F(KnotRemoveTest, PeriodicRemovalKeepsThePeriodicData) {
    for (double x : {0.5, 2.5, 5.5}) {
        SCOPED_TRACE(x);
        og_spline* original = periodic_spline(3, 6);
        og_spline* s = og_spline_copy(original);
        ASSERT_EQ(og_spline_insert_knot(x, 1, s, 1e-10), 1);
        s->node = og_spline_node_at_value(s, x);
        ASSERT_EQ(og_spline_remove_knot(s, 1e-10, 1), 1);
        EXPECT_EQ(s->n, 6);
        EXPECT_LT(deviation(original, s), 1e-10);
        EXPECT_EQ(og_spline_form(s, 1e-10, 1e-6), 2);
        EXPECT_EQ(og_check(s), 0);
        og_free(&original);
        og_free(&s);
    }
}

TEST_F(KnotRemoveTest, FewSpansAreRemovedByARefit) {
    og_spline* original = periodic_spline(5, 3);
    og_spline* s = og_spline_copy(original);
    og_spline_insert_knot(1.5, 1, s, 1e-10);
    ASSERT_LT(s->n, s->m + 1);
    s->node = og_spline_node_at_value(s, 1.5);
    const int before = s->n;
    // The refit through the samples of the curve finds the curve again: the original lies in the space.
    EXPECT_EQ(og_spline_remove_knot(s, 1e-6, 1), 1);
    EXPECT_EQ(s->n, before - 1);
    EXPECT_LT(deviation(original, s), 1e-8);
    EXPECT_EQ(og_check(s), 0);
    og_free(&s);
    og_free(&original);
}

TEST_F(KnotRemoveTest, DegenerateKnotVectorsAreCleaned) {
    // First two knot values equal: one empty span at the start.
    og_spline* s = spline_from(1, 2, 0, {0, 0, 0, 1, 2, 2}, {5, 0, 1, 2, 3});
    ASSERT_EQ(s->n, 3);
    og_spline* before = og_spline_copy(s);
    EXPECT_EQ(og_spline_drop_empty_end_spans(s), 1);
    EXPECT_EQ(s->n, 2);
    EXPECT_EQ(og_check(s), 0);
    EXPECT_LT(deviation(before, s), 1e-14);
    // A quadratic with an interior knot of multiplicity 3 keeps 2.
    og_spline* q = spline_from(1, 2, 0, {0, 0, 1, 1, 1, 2, 2}, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(og_spline_drop_excess_knots(q), 1);
    EXPECT_EQ(og_knot_multiplicity(og_spline_node_at_value(q, 1.0)), 2);
    EXPECT_EQ(og_check(q), 0);
    og_spline* empty = spline_from(1, 1, 0, {1, 1}, {0, 1});
    EXPECT_EQ(og_spline_drop_empty_end_spans(empty), -1);
    EXPECT_EQ(og_spline_drop_excess_knots(empty), -1);
    og_free(&s);
    og_free(&before);
    og_free(&q);
    og_free(&empty);
}

TEST_F(KnotRemoveTest, SplinesBeyondTheFixedArraysAreRefused) {
    // Five coordinates, and degree 65: refused whatever the caller, normalisation included.
    og_spline* wide = make(2, 3, 5);
    og_spline_insert_knot(1.5, 1, wide, 1e-10);
    og_spline* high = make(65, 2, 1);
    og_spline_insert_knot(0.5, 1, high, 1e-10);
    for (og_spline* s : {wide, high}) {
        og_spline* copy = og_spline_copy(s);
        s->node = s->node0->next;
        EXPECT_EQ(og_spline_remove_knot(s, 1e9, 2), 0);
        EXPECT_EQ(og_spline_remove_knots(s, 1e9), 0);
        og_spline_normalize(s, 0, 0, 1, 1e9);
        EXPECT_EQ(s->n, copy->n);
        og_free(&copy);
    }
    og_free(&wide);
    og_free(&high);
}

}  // namespace
