// Lazy form (open, closed, periodic) of splines and curves with tolerances scaled to the box, and the
// type of one-span splines from their weights.
#include <cmath>

#include "KernelFixture.h"
#include "CurveKernel/Spline/OgSplineForm.h"

namespace {

using FormTest = KernelTest;

// A closed cubic through the corners of a square of side `size`, its last point `gap` off the first.
og_spline* square(double size, double gap) {
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 3, 2, 0, -2, 1);
    const double P[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[0] = size * P[i][0];
        p->Pw[1] = size * P[i][1];
    }
    og_spline_last_node(s)->Pw[0] += size * gap;
    return s;
}

TEST_F(FormTest, ToleranceScalesWithTheBox) {
    struct Case {
        double size, gap;
        int form;
    } cases[] = {
        {1.0, 1e-7, 1}, {1.0, 1e-5, 0}, {1e-3, 1e-7, 1}, {1e-3, 1e-5, 0}, {5e-7, 0.0, 0},
    };
    for (const Case& c : cases) {
        og_spline* s = square(c.size, c.gap);
        EXPECT_EQ(og_spline_form_cached(s), c.form) << c.size << " " << c.gap;
        og_spline_form_reset(s);
        EXPECT_EQ(s->form, -2);
        og_free(&s);
    }
    // Periodic control data: a degree-1 ring repeating its first point.
    og_spline* ring = square(1.0, 0.0);
    EXPECT_EQ(og_spline_form(ring, 1e-10, 1e-6), 1);
    og_free(&ring);
    og_spline* periodic = og_spline_new_knots(2, nullptr, nullptr, 0, 1, 3, 0, 2, 1);
    const double P[4][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    int i = 0;
    for (og_snode* p = periodic->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[0] = P[i][0];
        p->Pw[1] = P[i][1];
    }
    EXPECT_EQ(og_spline_form(periodic, 1e-10, 1e-6), 2);
    og_free(&periodic);
}

TEST_F(FormTest, CurveFormAndCounting) {
    og_curve* c = og_curve_new(2);
    og_spline* a = og_spline_new_knots(2, nullptr, nullptr, 0, 1, 1, 0, -2, 1);
    og_spline* b = og_spline_new_knots(2, nullptr, a, 0, 1, 1, 0, -2, 1);
    *b->node0->t = 1;
    *b->noden->t = 2;
    a->noden->Pw[0] = 1;
    b->node0->Pw[0] = 1 + 1e-5;  // a gap
    b->noden->Pw[1] = 1;
    c->bs0 = a;
    EXPECT_EQ(og_curve_count_splines(c), 2);
    EXPECT_EQ(og_curve_form_cached(c), -1);
    b->node0->Pw[0] = 1;
    og_curve_form_reset(c);
    EXPECT_EQ(og_curve_form_cached(c), 0);
    b->noden->Pw[1] = 0;
    b->noden->Pw[0] = 0;
    og_curve_form_reset(c);
    EXPECT_EQ(og_curve_form_cached(c), 1);
    og_curve_set_form(c, 2);
    EXPECT_EQ(og_curve_form_compute(c), 2);  // a form of 2 stays
    og_free(&c);
}

TEST_F(FormTest, TypeFromTheWeights) {
    struct Case {
        double w1;
        int type;
    } cases[] = {{0.5, OG_ELLIPSE}, {1.0, OG_PARABOLA}, {2.0, OG_HYPERBOLA}, {0.0, 0}};
    for (const Case& c : cases) {
        og_spline* s = make(2, 1, 2, 1);
        s->node0->Pw[2] = 1;
        s->node0->next->Pw[2] = c.w1;
        og_spline_last_node(s)->Pw[2] = 1;
        EXPECT_EQ(og_spline_classify_type(s), c.type) << c.w1;
        EXPECT_EQ(s->ctype, c.type);
        og_free(&s);
    }
    og_spline* line = make(1, 1);
    EXPECT_EQ(og_spline_classify_type(line), OG_LINE);
    og_spline* quadratic = make(2, 1);
    EXPECT_EQ(og_spline_classify_type(quadratic), OG_PARABOLA);
    og_spline* cubic = make(3, 1);
    EXPECT_EQ(og_spline_classify_type(cubic), 0);
    og_free(&line);
    og_free(&quadratic);
    og_free(&cubic);
}

}  // namespace
