// The spline class's geometric and one-parameter slots through the generic operations: boxes (with
// rational Bezier boxes whose weights change sign), drawing, reflection, scaling, translation,
// affine and perspective transforms, parameter classification and the closest parameter.
#include <cmath>
#include <vector>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "SplineSamples.h"

namespace {

// Drawing goes through a hook that stays set after a call, so this fixture collects what the hook
// receives and clears the hook after each test.
class SplineSlotsTest : public KernelTest {
protected:
    void TearDown() override {
        // The hook is unset even for tests that never set it; the drawing test expects -1 from its
        // first og_draw, which a leftover hook would spoil.
        og_set_draw_hook(nullptr);
        KernelTest::TearDown();
    }

    // Checks as many coordinates as P has, so the box must have at least that many dimensions. The
    // tolerance widens the box on both sides and absorbs rounding in the evaluated point.
    static bool inside(const og_box* box, const std::vector<double>& P, double tol) {
        for (size_t c = 0; c < P.size(); ++c) {
            if (P[c] < box->min[c] - tol || P[c] > box->max[c] + tol) {
                return false;
            }
        }
        return true;
    }

    // The store is a function-local static because the hook is a plain function without access to
    // the fixture. It outlives a single draw, so a test must clear it before each drawing it wants
    // to count.
    static std::vector<std::vector<double>>& segments() {
        static std::vector<std::vector<double>> drawn;
        return drawn;
    }
    // A point arrives as four doubles (x, y, z, w). They are copied, so the recorded segments do
    // not depend on the caller's buffer after the return.
    static int record(int count, double* points, void*, void*) {
        segments().emplace_back(points, points + 4 * count);
        return 0;
    }
};

TEST_F(SplineSlotsTest, BoxesOfControlPoints) {
    og_spline* s = make(2, 3, 2, -1);  // weights stored with the points as given: homogeneous
    og_box* box = og_get_box(s);
    ASSERT_NE(box, nullptr);
    // Homogeneous points count divided by their weights: the last is (4, 17) / 1.4.
    double min[2], max[2];
    EXPECT_EQ(og_get_box_corners(s, min, max), 0);
    EXPECT_DOUBLE_EQ(min[0], 0.0);
    EXPECT_DOUBLE_EQ(max[1], 17.0 / 1.4);
    for (int i = 0; i <= 40; ++i) {
        // Three spans give the domain [0, 3], sampled here at 41 parameters including both ends.
        EXPECT_TRUE(inside(box, point_of(s, 3.0 * i / 40), 1e-12));
    }
    EXPECT_EQ(og_invalidate_box(s), 0);
    EXPECT_EQ(og_box_is_valid(s->box), 0);
    const double lo[2] = {-5, -5}, hi[2] = {5, 5};
    EXPECT_EQ(og_set_box(s, lo, hi), 0);
    // The curve itself reaches only x = 4 / 1.4, about 2.86, so 5 shows that the box set by hand
    // is returned and not computed again.
    EXPECT_EQ(og_get_box(s)->max[0], 5.0);
    og_spline* power = make(2, 1);
    // Power coefficients are not points around the curve, so no box can be taken from them and the
    // result is null.
    power->ctype = OG_POWER;
    EXPECT_EQ(og_get_box(power), nullptr);
    og_free(&s);
    og_free(&power);
}

TEST_F(SplineSlotsTest, BoxesWithWeightsOfBothSigns) {
    // Homogeneous quadratics with a negative middle weight: one span, then three.
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        og_spline* s = make(2, n, 2, -1);
        int i = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
            // The negative weight pushes the curve out of the hull of its control points. For n =
            // 1 the points are (0, 0), (1, 1), (2, 0); at u = 0.5 the denominator is 0.25 - 0.2 +
            // 0.25 = 0.3 and y = -0.2 / 0.3, about -0.67, below all three. A box of the divided
            // points would miss it.
            double w = i == 1 ? -0.4 : 1.0;
            p->Pw[0] = i * w;
            p->Pw[1] = (i % 2) * w;
            p->Pw[2] = w;
        }
        og_box* box = og_get_box(s);
        ASSERT_NE(box, nullptr);
        for (int k = 0; k <= 200; ++k) {
            EXPECT_TRUE(inside(box, point_of(s, n * k / 200.0), 1e-9)) << k;
        }
        og_free(&s);
    }
    // End weights of different signs have no Bezier box; halving answers its argument codes.
    const double points[] = {0, 0, 1, 1, 1, -1, 2, 0, -1};
    double min[2], max[2];
    // The weights are 1, -1, -1. A denominator that runs from 1 to -1 passes through zero, where
    // the curve has no finite point.
    EXPECT_EQ(og_bezier_box(2, 1, 2, points, min, max), -1);
    double halves[5];
    const double line[] = {0, 4, 8};
    // One value per point, degree 2: the midpoints of 0, 4, 8 are 2 and 6, and their midpoint is
    // 4. The two halves share that middle point, so 2 * 2 + 1 = 5 values are written.
    EXPECT_EQ(og_bezier_halve(1, 2, line, halves), 0);
    EXPECT_EQ(std::vector<double>(halves, halves + 5), (std::vector<double>{0, 2, 4, 6, 8}));
    // The code is the negated position of the argument that was refused.
    EXPECT_EQ(og_bezier_halve(0, 2, line, halves), -1);
    EXPECT_EQ(og_bezier_halve(1, 0, line, halves), -2);
    EXPECT_EQ(og_bezier_halve(1, 2, nullptr, halves), -3);
    EXPECT_EQ(og_bezier_halve(1, 2, line, nullptr), -4);
}

TEST_F(SplineSlotsTest, DrawHandsOverBezierSegments) {
    og_spline* s = make(3, 3, 2, 1);
    EXPECT_EQ(og_draw(s), -1);  // no hook
    segments().clear();
    og_set_draw_hook(record);
    EXPECT_EQ(og_draw(s), 0);
    ASSERT_EQ(segments().size(), 3u);
    for (int span = 0; span < 3; ++span) {
        const std::vector<double>& q = segments()[static_cast<size_t>(span)];
        // A cubic segment has four points of four doubles, so its last point starts at index 12.
        ASSERT_EQ(q.size(), 16u);
        std::vector<double> start = point_of(s, span), end = point_of(s, span + 1, -1);
        EXPECT_NEAR(q[0] / q[3], start[0], 1e-12);
        EXPECT_NEAR(q[1] / q[3], start[1], 1e-12);
        // The planar curve is handed over with z filled in as zero.
        EXPECT_EQ(q[2], 0.0);
        EXPECT_NEAR(q[12] / q[15], end[0], 1e-12);
        EXPECT_NEAR(q[13] / q[15], end[1], 1e-12);
    }
    // A rational function is drawn as its graph, one degree higher.
    og_spline* f = make(2, 1, 1, 1);
    segments().clear();
    EXPECT_EQ(og_draw(f), 0);
    ASSERT_EQ(segments().size(), 1u);
    // A copy, because the reduction below overwrites the points.
    std::vector<double> q = segments()[0];
    ASSERT_EQ(q.size(), 16u);
    // de Casteljau at the midpoint of the cubic graph segment: (0.5, f(0.5)).
    for (int r = 1; r <= 3; ++r) {
        // Round r leaves 4 - r points. Going up in j reads point j + 1 before this round replaces
        // it, so one buffer is enough and q[0..3] ends as the midpoint, still homogeneous; hence
        // the divisions by q[3].
        for (int j = 0; j + r <= 3; ++j) {
            for (int c = 0; c < 4; ++c) {
                q[4 * j + c] = 0.5 * (q[4 * j + c] + q[4 * (j + 1) + c]);
            }
        }
    }
    EXPECT_NEAR(q[0] / q[3], 0.5, 1e-14);
    EXPECT_NEAR(q[1] / q[3], point_of(f, 0.5)[0], 1e-14);
    og_free(&s);
    og_free(&f);
}

TEST_F(SplineSlotsTest, RigidAndAffineMoves) {
    og_spline* s = make(2, 2, 2, 1);
    og_spline* original = og_spline_copy(s);
    const double t = 1.3;
    std::vector<double> P = point_of(s, t);
    const double point[2] = {0, 1}, normal[2] = {0, 1};
    // The mirror is the line y = 1, so y becomes 2 - y and x stays.
    EXPECT_EQ(og_reflect(s, point, normal), 0);
    std::vector<double> R = point_of(s, t);
    EXPECT_NEAR(R[0], P[0], 1e-12);
    EXPECT_NEAR(R[1], 2.0 - P[1], 1e-12);
    // Reflecting twice restores the points, so P is again the right reference for the scaling
    // below.
    og_spline_reflect(s, point, normal);
    // Builds the box before the scaling, so that there is a valid one to carry along.
    og_get_box(s);
    const double centre[2] = {1, 1};
    EXPECT_EQ(og_scale(s, centre, 2.0), 0);
    EXPECT_EQ(og_box_is_valid(s->box), 1);  // moved with the points
    std::vector<double> S = point_of(s, t);
    EXPECT_NEAR(S[0], 1.0 + 2.0 * (P[0] - 1.0), 1e-12);
    const double shift[2] = {3, -1};
    EXPECT_EQ(og_translate(s, shift), 0);
    EXPECT_NEAR(point_of(s, t)[1], S[1] - 1.0, 1e-12);
    // The lowest control point is the first, with y = 1. Scaling about 1 leaves it at 1 and the
    // shift by -1 takes it to 0, which must also be the lower edge of the moved box.
    EXPECT_NEAR(s->box->min[1], 2.0 * (original->node0->Pw[1] - 1.0) + 1.0 - 1.0, 1e-12);
    // Rotation about (1, 1) by 90 degrees takes (2, 1) to (1, 2).
    og_spline* line = spline_from(2, 1, 0, {0, 1}, {2, 1, 3, 1});
    const double c3[3] = {1, 1, 0}, axis[3] = {0, 0, 1};
    EXPECT_EQ(og_rotate(line, c3, axis, 90.0), 0);
    EXPECT_NEAR(line->node0->Pw[0], 1.0, 1e-15);
    EXPECT_NEAR(line->node0->Pw[1], 2.0, 1e-15);
    og_free(&s);
    og_free(&original);
    og_free(&line);
}

TEST_F(SplineSlotsTest, TransformsAffineAndPerspective) {
    og_spline* s = make(3, 2);
    // The last row is (0, 0, 2), so w is 2 at every point and dividing by it gives x' = (2x + 1) /
    // 2 and y' = (y - 1) / 2.
    double a0[3] = {2, 0, 1}, a1[3] = {0, 1, -1}, a2[3] = {0, 0, 2};
    double* affine[3] = {a0, a1, a2};
    std::vector<double> P = point_of(s, 0.7);
    EXPECT_EQ(og_transform(s, affine), 0);
    EXPECT_EQ(s->rat, 0);  // divided by the last entry, still polynomial
    std::vector<double> Q = point_of(s, 0.7);
    EXPECT_NEAR(Q[0], (2 * P[0] + 1) / 2, 1e-12);
    EXPECT_NEAR(Q[1], (P[1] - 1) / 2, 1e-12);
    // A perspective matrix makes the spline rational; each point maps projectively.
    og_spline* r = make(3, 2);
    double p0[3] = {1, 0, 0}, p1[3] = {0, 1, 0}, p2[3] = {0.1, 0.05, 1};
    double* perspective[3] = {p0, p1, p2};
    // The reference point has to be evaluated before the transform changes the spline in place.
    P = point_of(r, 1.6);
    EXPECT_EQ(og_transform(r, perspective), 0);
    EXPECT_EQ(r->rat, 1);
    double w = 0.1 * P[0] + 0.05 * P[1] + 1;
    Q = point_of(r, 1.6);
    EXPECT_NEAR(Q[0], P[0] / w, 1e-12);
    EXPECT_NEAR(Q[1], P[1] / w, 1e-12);
    // With a zero last row every point would get w = 0, so the matrix is refused.
    double z0[3] = {1, 0, 0}, z1[3] = {0, 1, 0}, z2[3] = {0, 0, 0};
    double* singular[3] = {z0, z1, z2};
    EXPECT_EQ(og_transform(s, singular), -1);
    og_free(&s);
    og_free(&r);
}

TEST_F(SplineSlotsTest, ParameterClassification) {
    og_spline* s = make(2, 4);
    struct Case {
        double t;
        int expected;
    };
    // The domain is [0, 4]. Codes: 0 outside, 1 interior, 2 at an end, 3 just outside but within
    // tolerance. So 2e-10 still counts as the start, while -1e-10 lies past it and gives 3.
    for (Case c : {Case{-1, 0}, Case{-1e-10, 3}, Case{0, 2}, Case{2e-10, 2}, Case{2, 1}, Case{4, 2},
                   Case{4 + 3e-10, 3}, Case{4.1, 0}}) {
        EXPECT_EQ(og_classify_parameter(s, c.t), c.expected) << c.t;
    }
    og_spline* closed = periodic_spline(3, 5);
    // A periodic spline has no ends to run past, so a parameter this large still counts as
    // interior.
    EXPECT_EQ(og_classify_parameter(closed, 100.0), 1);
    og_free(&s);
    og_free(&closed);
}

TEST_F(SplineSlotsTest, ClosestParameter) {
    og_spline* line = spline_from(2, 1, 0, {2, 4}, {0, 0, 4, 0});
    struct Case {
        double x, y, t;
    };
    double t = 0;
    // The line runs from (0, 0) to (4, 0) over [2, 4]: x = 1 is a quarter of the way, so t = 2 + 2
    // / 4 = 2.5. The feet for x = -3 and x = 9 fall off the line and are held at the ends 2 and 4.
    for (Case c : {Case{1, 5, 2.5}, Case{-3, 1, 2}, Case{9, -1, 4}}) {
        const double p[2] = {c.x, c.y};
        EXPECT_EQ(og_closest_parameter(line, p, &t), 0);
        EXPECT_DOUBLE_EQ(t, c.t);
    }
    // Curved splines through the point projection: no sampled parameter is nearer.
    og_spline* curved = make(3, 2);
    const double p[2] = {1, 1};
    ASSERT_EQ(og_closest_parameter(curved, p, &t), 0);
    double domain[2], at[2], best[2];
    ASSERT_EQ(og_spline_domain(curved, domain), 0);
    og_point_at(t, curved, best);
    const double found = std::hypot(best[0] - p[0], best[1] - p[1]);
    for (int i = 0; i <= 1000; ++i) {
        og_point_at(domain[0] + (domain[1] - domain[0]) * i / 1000.0, curved, at);
        // Comparing with samples over the whole domain catches a projection that stops at a merely
        // local minimum.
        EXPECT_GE(std::hypot(at[0] - p[0], at[1] - p[1]), found - 1e-12) << i;
    }
    og_free(&line);
    og_free(&curved);
}

}  // namespace
