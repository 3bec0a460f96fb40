// Reparametrisation and knot vectors: linear domain maps, the Moebius map moving a point from a to b,
// end weights, chord-length and centripetal knots against hand-computed values, Greville abscissae,
// refined parameters, averaged knots and the normalisation of a spline's speed.
#include <cmath>
#include <vector>

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Knots/OgKnotVector.h"
#include "CurveKernel/Knots/OgReparam.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "SplineSamples.h"

namespace {

class ReparamTest : public KernelTest {
protected:
    // The knots of node0 .. noden.
    static std::vector<double> domain_knots(const og_spline* s) {
        std::vector<double> out;
        for (og_snode* p = s->node0;; p = p->next) {
            out.push_back(*p->t);
            if (p == s->noden) {
                return out;
            }
        }
    }

    // A chain of data nodes over the given points of dim coordinates (plus a parameter when given).
    static og_snode* chain(const std::vector<std::vector<double>>& points) {
        og_snode* first = nullptr;
        og_snode* last = nullptr;
        for (const std::vector<double>& p : points) {
            last = og_snode_new_copy(nullptr, last, static_cast<int>(p.size()), p.data());
            first = first != nullptr ? first : last;
        }
        return first;
    }
};

TEST_F(ReparamTest, LinearDomainMaps) {
    og_spline* s = make(3, 4, 2, 1);
    og_spline* original = og_spline_copy(s);
    og_spline_map_domain(s, 0.0, 1.0);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    og_spline_from_unit_domain(s, 0.0, 4.0);
    EXPECT_EQ(og_compare(s, original), 0);
    og_spline_map_domain(s, 3.0, 5.0);
    EXPECT_LT(deviation(original, s, [](double t) { return 3.0 + t / 2.0; }), 1e-12);
    og_spline_normalize_domain(s);
    EXPECT_EQ(domain_start(s), 0.0);
    EXPECT_EQ(domain_end(s), 1.0);
    og_free(&s);
    og_free(&original);
}

TEST_F(ReparamTest, MoebiusMovesParameters) {
    // x = 1 changes neither knots nor weights.
    og_spline* s = make(3, 4, 2, 1);
    og_spline* copy = og_spline_copy(s);
    EXPECT_EQ(og_spline_mobius(s, 1.0), 1);
    EXPECT_EQ(og_compare(s, copy), 0);
    // The point at a lies at b afterwards, and the whole curve follows the map.
    struct Case {
        int rat;
        double a, b;
    };
    for (Case c : {Case{0, 1.0, 2.0}, Case{1, 2.5, 1.2}, Case{-1, 0.7, 3.1}}) {
        SCOPED_TRACE(c.a);
        og_spline* before = make(3, 4, 2, c.rat);
        if (c.rat < 0) {
            og_spline_to_homogeneous(before);
        }
        og_spline* after = og_spline_copy(before);
        ASSERT_EQ(og_spline_move_parameter(after, c.a, c.b), 1);
        EXPECT_EQ(after->rat, c.rat == 0 ? 1 : c.rat);
        EXPECT_LT(distance(point_of(before, c.a), point_of(after, c.b)), 1e-12);
        const double x = c.a * (4.0 - c.b) / (c.b * (4.0 - c.a));
        auto map = [x](double t) {
            double v = t / 4.0;
            return 4.0 * v / ((1.0 - x) * v + x);
        };
        EXPECT_LT(deviation(before, after, map), 1e-12);
        EXPECT_EQ(og_check(after), 0);
        og_free(&before);
        og_free(&after);
    }
    og_free(&s);
    og_free(&copy);
}

TEST_F(ReparamTest, EndWeights) {
    // A polynomial spline with both end weights 2: rational, the same curve.
    og_spline* s = make(3, 3);
    og_spline* original = og_spline_copy(s);
    EXPECT_EQ(og_spline_set_end_weights(s, 2.0, 2.0), 1);
    EXPECT_EQ(s->rat, 1);
    EXPECT_EQ(s->node0->Pw[2], 2.0);
    EXPECT_EQ(og_spline_last_point(s)[2], 2.0);
    EXPECT_LT(deviation(original, s), 1e-12);
    // Unequal end weights move parameters but keep the point set.
    og_spline* r = make(2, 3, 2, 1);
    og_spline* before = og_spline_copy(r);
    const double c = r->node0->Pw[2], d = og_spline_last_point(r)[2];
    EXPECT_EQ(og_spline_set_end_weights(r, 1.0, 3.0), 1);
    EXPECT_DOUBLE_EQ(r->node0->Pw[2], 1.0);
    EXPECT_DOUBLE_EQ(og_spline_last_point(r)[2], 3.0);
    const double x = std::pow(3.0 / (1.0 / c * d), 0.5);
    EXPECT_LT(deviation(before, r,
                        [x](double t) {
                            double v = t / 3.0;
                            return 3.0 * v / ((1.0 - x) * v + x);
                        }),
              1e-12);
    // All ones already: nothing to do.
    og_spline* plain = make(2, 2);
    EXPECT_EQ(og_spline_set_end_weights(plain, 1.0, 1.0), 1);
    EXPECT_EQ(plain->rat, 0);
    for (og_spline** p : {&s, &original, &r, &before, &plain}) {
        og_free(p);
    }
}

TEST_F(ReparamTest, CurveDomainMap) {
    og_curve* curve = og_curve_new(2);
    og_spline* a = make(2, 2);
    og_spline* b = og_spline_copy(a);
    og_spline_shift(2.0, b);
    b->next = a;
    b->prev = a;
    a->next = b;
    a->prev = b;
    curve->bs0 = a;
    curve->nbs = 2;
    og_curve_map_domain(curve, 10.0, 20.0);
    EXPECT_EQ(domain_start(a), 10.0);
    EXPECT_EQ(domain_end(a), 15.0);
    EXPECT_EQ(domain_start(b), 15.0);
    EXPECT_EQ(domain_end(b), 20.0);
    og_free(&curve);
}

TEST_F(ReparamTest, ChordAndCentripetalKnots) {
    // Distances 5, 1 and 9 between consecutive points.
    const std::vector<std::vector<double>> data = {{0, 0}, {3, 4}, {3, 5}, {3, 14}};
    const double root5 = std::sqrt(5.0), scale = 15.0 / (root5 + 1.0 + 3.0);
    struct Case {
        int choice;
        std::vector<double> knots;
    };
    for (const Case& c : {Case{0, {0, 5, 6, 15}}, Case{1, {0, 1, 2, 3}},
                          Case{2, {0, root5 * scale, (root5 + 1.0) * scale, 15}}}) {
        SCOPED_TRACE(c.choice);
        og_spline* s = og_spline_new(2, nullptr, nullptr, 0, 3, 3, 0, 0);
        og_snode* points = chain(data);
        og_spline_parametrise(s, points, c.choice);
        std::vector<double> knots = domain_knots(s);
        for (size_t i = 0; i < knots.size(); ++i) {
            EXPECT_NEAR(knots[i], c.knots[i], 1e-14) << i;
        }
        EXPECT_EQ(og_spline_is_clamped(s), 1);
        og_snode_free_list(&points, 2);
        og_free(&s);
    }
}

TEST_F(ReparamTest, KnotChoiceEdges) {
    og_spline* s = og_spline_new(2, nullptr, nullptr, 0, 1, 2, 0, 0);
    // Coincident points still step by 1e-6; collinear equal spacing gives multiples of it.
    og_snode* same = chain({{1, 1}, {1, 1}, {1, 3}});
    og_spline_parametrise(s, same, 0);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{0, 1e-6, 1e-6 + 2}));
    // Given parameters, used when they rise; a falling one makes the knots uniform.
    og_snode* given = chain({{0, 0, 0.5}, {1, 0, 0.75}, {2, 0, 3.0}});
    og_spline_parametrise(s, given, 3);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{0.5, 0.75, 3.0}));
    og_snode* falling = chain({{0, 0, 0.5}, {1, 0, 0.25}, {2, 0, 3.0}});
    og_spline_parametrise(s, falling, 3);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{0, 1, 2}));
    og_spline_uniform_knots(2.0, 3.0, s);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{2, 2.5, 3}));
    og_snode_free_list(&same, 2);
    og_snode_free_list(&given, 3);
    og_snode_free_list(&falling, 3);
    og_free(&s);
    // Periodic uniform knots run on past the ends.
    og_spline* p = periodic_spline(3, 4);
    og_spline_uniform_knots(0.0, 2.0, p);
    EXPECT_EQ(*og_spline_first_node(p)->t, -1.0);
    EXPECT_EQ(*og_spline_last_node(p)->t, 3.0);
    EXPECT_EQ(og_check(p), 0);
    og_free(&p);
}

TEST_F(ReparamTest, ChordRedistributionOfASpan) {
    // The two knots inside [0, 3] follow the chord lengths through the given points.
    og_spline* s = spline_from(2, 1, 0, {0, 1, 2, 3}, {0, 0, 1, 0, 2, 0, 3, 0});
    og_snode* points = chain({{0.5, 0}, {2.5, 0}});
    s->node = s->node0;
    og_spline_chord_reparam_span(s, 2, points);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{0, 0.5, 2.5, 3}));
    EXPECT_EQ(s->node, s->node0);
    og_snode_free_list(&points, 2);
    og_free(&s);
}

TEST_F(ReparamTest, GrevilleAndRefinedParameters) {
    og_spline* s = make(3, 3);
    int count = 0;
    double* g = og_spline_greville(s, nullptr, &count);
    ASSERT_EQ(count, 6);
    const double expected[] = {0, 1.0 / 3, 1, 2, 8.0 / 3, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(g[i], expected[i], 1e-15);
    }
    double small[2];
    int wrong = 2;
    EXPECT_EQ(og_spline_greville(s, small, &wrong), nullptr);
    const double values[] = {0, 1, 3};
    int n1 = 0, n2 = 0;
    double* same = og_refine_parameters(values, 3, nullptr, &n1, 1);
    double* halves = og_refine_parameters(values, 3, nullptr, &n2, 2);
    EXPECT_EQ(std::vector<double>(same, same + n1), (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(std::vector<double>(halves, halves + n2), (std::vector<double>{0, 0.5, 1, 2, 3}));
    og_free_doubles(&g, count);
    og_free_doubles(&same, n1);
    og_free_doubles(&halves, n2);
    og_free(&s);
}

TEST_F(ReparamTest, AveragedKnots) {
    og_spline* a = make(2, 2);
    og_spline* b = make(2, 2);
    og_spline_map_domain(b, 0.0, 4.0);
    og_spline* target = make(2, 2);
    og_spline* both[] = {a, b};
    og_average_knots(2, both, target);
    EXPECT_EQ(domain_knots(target), (std::vector<double>{0, 1.5, 3}));
    EXPECT_EQ(og_check(target), 0);
    // Sections one apart in x give unit steps.
    og_spline* s0 = make(1, 2);
    og_spline* s1 = og_spline_copy(s0);
    og_spline* s2 = og_spline_copy(s0);
    for (og_snode* p = s1->node0; p != nullptr; p = p->next) {
        p->Pw[0] += 1.0;
    }
    for (og_snode* p = s2->node0; p != nullptr; p = p->next) {
        p->Pw[0] += 3.0;
    }
    s0->next = s1;
    s1->next = s2;
    og_average_chord_knots(s0, target);
    EXPECT_EQ(domain_knots(target), (std::vector<double>{0, 1, 3}));
    s0->next = s0;
    s1->next = s1;
    EXPECT_DOUBLE_EQ(og_control_polygon_length(s0),
                     std::sqrt(2.0) + std::sqrt(10.0));  // (0, 1) (1, 2) (2, 5)
    for (og_spline** p : {&a, &b, &target, &s0, &s1, &s2}) {
        og_free(p);
    }
}

TEST_F(ReparamTest, NormalizationEvensTheSpeed) {
    // A polyline whose second leg runs twice as fast.
    og_spline* s = spline_from(2, 1, 0, {0, 1, 2}, {0, 0, 1, 0, 3, 0});
    og_spline_normalize(s, 0, 1, 0, 1e-10);
    EXPECT_EQ(domain_knots(s), (std::vector<double>{0, 2.0 / 3, 2}));
    double P[2], left[2], right[2];
    og_point_tangent_left(2.0 / 3, s, P, left);
    og_point_tangent(2.0 / 3, s, P, right);
    EXPECT_NEAR(left[0], right[0], 1e-12);
    // Chord: the domain becomes the control polygon's length; removal takes the superfluous knot.
    og_spline* line = spline_from(2, 1, 0, {0, 1, 2}, {0, 0, 1, 1, 2, 2});
    og_spline_normalize(line, 1, 0, 1, 1e-10);
    EXPECT_EQ(line->n, 1);
    EXPECT_NEAR(domain_end(line), 2.0 * std::sqrt(2.0), 1e-14);
    og_free(&s);
    og_free(&line);
}

}  // namespace
