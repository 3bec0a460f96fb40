// Sampled boxes and chord deviations: the sample positions of each doubling, convergence and margins,
// limits, the procedural defaults and callbacks, and the chord samplers.
#include <cmath>
#include <vector>

#include "KernelFixture.h"
#include "ProceduralCurves.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Length/OgSampledBounds.h"

namespace {

constexpr double kPi = 3.141592653589793;

std::vector<double>& sampled_at() {
    static std::vector<double> xs;
    return xs;
}

int record_x(void*, double x, void*, double* out) {
    sampled_at().push_back(x);
    out[0] = x;
    return 0;
}

int constant(void*, double, void*, double* out) {
    out[0] = 5.0;
    out[1] = -1.0;
    return 0;
}

// From (0, 0) to (2, 1), not uniformly in the parameter.
int line(double x, int d, og_spline*, double* const* out) {
    const double u = x * x + x;
    put(out, d, 0, u, u / 2);
    put(out, d, 1, 2 * x + 1, x + 0.5);
    put(out, d, 2, 2, 1);
    return 0;
}

// The upper unit half circle from (1, 0) to (-1, 0).
int half_circle(double x, int d, og_spline*, double* const* out) {
    put(out, d, 0, std::cos(x), std::sin(x));
    put(out, d, 1, -std::sin(x), std::cos(x));
    put(out, d, 2, -std::cos(x), -std::sin(x));
    return 0;
}

int s_bounds_calls = 0;
int fixed_bounds(og_spline*, int one_span, og_box* box) {
    ++s_bounds_calls;
    box->min[0] = box->min[1] = -one_span;
    box->max[0] = box->max[1] = 1.0;
    return 0;
}

class SampledBoundsTest : public KernelTest {
protected:
    struct Box {
        double lo[3] = {1, 1, 1};
        double hi[3] = {-1, -1, -1};
        og_box box{lo, hi};
    };
};

TEST_F(SampledBoundsTest, SampleBoxTakesTheOddPointsOfEachDoubling) {
    Box b;
    double growth = -1;
    sampled_at().clear();
    EXPECT_EQ(og_sample_box(nullptr, 0.0, 8.0, 1, 1, record_x, nullptr, &b.box, &growth, 0, nullptr), 0);
    EXPECT_EQ(b.lo[0], 0.0);
    EXPECT_EQ(b.hi[0], 8.0);
    EXPECT_EQ(growth, 0.0);
    b.lo[0] = 3;  // pretend the box was narrower, to see the growth
    b.hi[0] = 5;
    EXPECT_EQ(og_sample_box(nullptr, 0.0, 8.0, 4, 1, record_x, nullptr, &b.box, &growth, 0, nullptr), 0);
    EXPECT_EQ(sampled_at(), (std::vector<double>{0, 8, 2, 6}));
    EXPECT_EQ(growth, 1.0);
    EXPECT_EQ(b.lo[0], 2.0);
    EXPECT_EQ(b.hi[0], 6.0);
    EXPECT_EQ(og_sample_box(nullptr, 0.0, 8.0, 1, 1, record_x, nullptr, nullptr, &growth, 0, nullptr), -1);

    // Limits stop the sampling once a side passes them.
    const int check_min[1] = {0}, check_max[1] = {1};
    const double lower[1] = {0}, upper[1] = {5};
    const og_sample_limits limits = {check_min, check_max, lower, upper};
    sampled_at().clear();
    EXPECT_EQ(og_sampled_box(nullptr, 0.0, 4.0, 1, record_x, nullptr, 1e-6, &b.box, 1, &limits), 0);
    EXPECT_EQ(og_sampled_box(nullptr, 0.0, 8.0, 1, record_x, nullptr, 1e-6, &b.box, 1, &limits), 1);
    EXPECT_EQ(og_sampled_box(nullptr, 0.0, 8.0, 1, record_x, nullptr, 1e-6, &b.box, 0, &limits), 0);
}

TEST_F(SampledBoundsTest, ConvergenceAndMargins) {
    // A constant converges after the eight-interval step and is widened by tol / 10.
    Box b;
    EXPECT_EQ(og_sampled_box(nullptr, 0.0, 1.0, 2, constant, nullptr, 1e-3, &b.box, 0, nullptr), 0);
    EXPECT_DOUBLE_EQ(b.lo[0], 5.0 - 1e-4);
    EXPECT_DOUBLE_EQ(b.hi[0], 5.0 + 1e-4);
    EXPECT_DOUBLE_EQ(b.lo[1], -1.0 - 1e-4);

    // A sampler still growing at the last step: widened by ten times the largest of the last three
    // growths. x^1 on [0, 1] grows by nothing after its ends; sin(20x) keeps finding new extremes.
    Box s;
    auto wavy = [](void*, double x, void*, double* out) {
        out[0] = std::sin(20 * x);
        return 0;
    };
    EXPECT_EQ(og_sampled_box(nullptr, 0.0, 1.0, 1, wavy, nullptr, 1e-9, &s.box, 0, nullptr), 0);
    double lo = 1, hi = -1;
    for (int i = 0; i <= 16; ++i) {
        double v = std::sin(20.0 * i / 16);
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    }
    EXPECT_LT(s.lo[0], lo - 1e-3);
    EXPECT_GT(s.hi[0], hi + 1e-3);
    EXPECT_LE(s.lo[0], -1.0);  // the margin covers the true extremes here
    EXPECT_GE(s.hi[0], 1.0);
}

TEST_F(SampledBoundsTest, ProceduralBox) {
    og_procedural* definition = nullptr;
    og_spline* s = procedural_spline(2, 2, 0.0, 1.0, line, &definition);
    Box b;
    ASSERT_EQ(og_procedural_box(s, 0, &b.box), 0);
    EXPECT_NEAR(b.lo[0], 0.0, 1e-6);
    EXPECT_NEAR(b.hi[0], 2.0, 1e-6);
    EXPECT_NEAR(b.hi[1], 1.0, 1e-6);
    EXPECT_LE(b.lo[0], 0.0);
    EXPECT_GE(b.hi[0], 2.0);
    // The spline's own box is the sampled one, not that of its (unused) control data.
    og_box* own = og_get_box(s);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->max[0], b.hi[0]);
    EXPECT_EQ(own->min[1], b.lo[1]);
    // One span: only [0, 0.5], which ends at (0.75, 0.375).
    s->node = s->node0;
    ASSERT_EQ(og_procedural_box(s, 1, &b.box), 0);
    EXPECT_NEAR(b.hi[0], 0.75, 1e-6);
    EXPECT_NEAR(b.hi[1], 0.375, 1e-6);
    // A start at the domain's end, and no definition.
    s->node = s->noden;
    EXPECT_EQ(og_procedural_box(s, 1, &b.box), 1);
    og_spline* plain = make(1, 1);
    EXPECT_EQ(og_procedural_box(plain, 0, &b.box), 1);
    EXPECT_EQ(og_procedural_box(nullptr, 0, &b.box), 1);
    // The definition's own callback wins.
    definition->ops->bounds_fn = fixed_bounds;
    s_bounds_calls = 0;
    EXPECT_EQ(og_procedural_box(s, 1, &b.box), 0);
    EXPECT_EQ(s_bounds_calls, 1);
    EXPECT_EQ(b.lo[0], -1.0);
    og_free(&s);
    og_free(&plain);
}

TEST_F(SampledBoundsTest, ProceduralDeviation) {
    og_spline* straight = procedural_spline(2, 2, 0.0, 1.0, line);
    double start[2] = {9, 9};
    og_chord_record chord{start, {}, 0, 0, 0};
    ASSERT_EQ(og_procedural_deviation(straight, -1.0, 2.0, &chord), 0);  // clipped to [0, 1]
    EXPECT_EQ(start[0], 0.0);
    EXPECT_NEAR(chord.length, std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(chord.direction[0], 2 / std::sqrt(5.0), 1e-15);
    EXPECT_EQ(chord.direction[2], 0.0);
    EXPECT_LT(chord.max_distance, 1e-6);
    EXPECT_NEAR(chord.max_sin2, 0.0, 1e-15);

    og_spline* arc = procedural_spline(2, 1, 0.0, kPi, half_circle);
    ASSERT_EQ(og_procedural_deviation(arc, 0.0, kPi, &chord), 0);
    EXPECT_NEAR(chord.length, 2.0, 1e-15);
    EXPECT_NEAR(chord.direction[0], -1.0, 1e-15);
    EXPECT_NEAR(chord.max_distance, 1.0, 1e-6);
    EXPECT_GE(chord.max_distance, 1.0);
    EXPECT_NEAR(chord.max_sin2, 1.0, 1e-15);  // tangents at the ends stand square on the chord

    // A degenerate chord points along x.
    ASSERT_EQ(og_procedural_deviation(arc, 1.0, 1.0, &chord), 0);
    EXPECT_EQ(chord.direction[0], 1.0);
    EXPECT_EQ(chord.length, 0.0);

    og_spline* plain = make(1, 1);
    EXPECT_EQ(og_procedural_deviation(plain, 0.0, 1.0, &chord), 1);
    og_free(&straight);
    og_free(&arc);
    og_free(&plain);
}

TEST_F(SampledBoundsTest, ChordSamplers) {
    // The horizontal segment y = 2 from x = 0 to x = 4, against the chord (1, 0) - (3, 0).
    og_spline* s = make(1, 1);
    s->node0->Pw[0] = 0;
    s->node0->Pw[1] = 2;
    s->noden->Pw[0] = 4;
    s->noden->Pw[1] = 2;
    const double S[2] = {1, 0}, E[2] = {3, 0}, P[2] = {1, 0};
    const double* chord[2] = {S, E};
    const double* point[2] = {S, P};
    struct Case {
        double x;
        const double* const* ends;
        double expected;
    };
    for (const Case& c : {Case{0.0, chord, 5.0}, Case{0.5, chord, 4.0}, Case{1.0, chord, 5.0},
                          Case{0.375, chord, 4.0}, Case{0.5, point, 5.0}}) {
        double out = -1;
        EXPECT_EQ(og_chord_distance_sq(s, c.x, const_cast<const double**>(c.ends), &out), 0);
        EXPECT_NEAR(out, c.expected, 1e-15) << c.x;
    }
    const double along[3] = {1, 0, 0}, diagonal[3] = {std::sqrt(0.5), std::sqrt(0.5), 0};
    double out = -1;
    EXPECT_EQ(og_chord_angle_sin_sq(s, 0.5, const_cast<double*>(along), &out), 0);
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(og_chord_angle_sin_sq(s, 0.5, const_cast<double*>(diagonal), &out), 0);
    EXPECT_NEAR(out, 0.5, 1e-15);
    EXPECT_EQ(og_chord_distance_sq(s, 0.5, nullptr, &out), -1);
    og_free(&s);
}

TEST_F(SampledBoundsTest, PointsAtKnots) {
    og_spline* arc = procedural_spline(2, 4, 0.0, kPi, half_circle);
    ASSERT_EQ(og_spline_points_at_knots(arc), 0);
    int i = 0;
    for (og_snode* p = arc->node0; p != nullptr; p = p->next, ++i) {
        EXPECT_NEAR(p->Pw[0], std::cos(kPi * i / 4), 1e-15);
        EXPECT_NEAR(p->Pw[1], std::sin(kPi * i / 4), 1e-15);
    }
    EXPECT_EQ(i, 5);
    // An ordinary spline keeps the curve it had: every point comes from the control data before any is
    // written, and a line's points at its knots are its control points.
    og_spline* line = make(1, 3);
    std::vector<double> before;
    for (og_snode* p = line->node0; p != nullptr; p = p->next) {
        before.insert(before.end(), p->Pw, p->Pw + 2);
    }
    ASSERT_EQ(og_spline_points_at_knots(line), 0);
    std::vector<double> after;
    for (og_snode* p = line->node0; p != nullptr; p = p->next) {
        after.insert(after.end(), p->Pw, p->Pw + 2);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(og_spline_points_at_knots(nullptr), -1);
    og_free(&arc);
    og_free(&line);
}

}  // namespace
