// Arcs, conic spans, segments and polylines handed back as curves, and the arc figures closed by their
// chord or by two radii.
#include <gtest/gtest.h>

#include <cmath>

#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Conics/OgLineSegment.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Objects/OgVectorList.h"
#include "KernelFixture.h"

namespace {

// Other tests rebuild the class table with only the classes they need: register what these use.
class CurveWrappers : public KernelTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the registration on the next line adds to the class table
        // it leaves behind.
        KernelTest::SetUp();
        og_register_vec_list_classes();
    }
};

double distance2d(const double* a, const double* b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Every sampled point of the curve lies within the tolerance of the predicate's answer 0.
template <class F>
void sampleCurve(og_curve* c, F f) {
    // The ASSERT macros return from this helper alone, so after a failure here the calling test
    // still goes on with its next statement.
    double domain[2];
    ASSERT_EQ(og_domain(c, domain), 0);
    // With 201 samples both ends of the domain are covered: i = 0 gives domain[0], i = 100 the
    // middle and i = 200 domain[1].
    for (int i = 0; i <= 200; ++i) {
        double p[3] = {0, 0, 0};
        ASSERT_GE(og_point_at(domain[0] + (domain[1] - domain[0]) * i / 200.0, c, p), 0) << i;
        f(p);
    }
}

TEST_F(CurveWrappers, ArcCurvesKeepTheirCircle) {
    const double p1[2] = {1, 0}, p2[2] = {0, 1}, p3[2] = {-1, 0}, centre[2] = {0, 0};
    // The odd start value shows that the call wrote the status: an untouched -7 would fail the
    // check for 0.
    int status = -7;
    og_curve* arc = og_arc_curve_through_points(p1, p2, p3, 2, &status);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(status, 0);
    sampleCurve(arc, [&](const double* p) { EXPECT_NEAR(distance2d(p, centre), 1.0, 1e-14); });
    double a[2], b[2];
    og_start_point(arc, a);
    og_end_point(arc, b);
    EXPECT_NEAR(distance2d(a, p1), 0, 1e-14);
    EXPECT_NEAR(distance2d(b, p3), 0, 1e-14);
    og_curve_free(&arc);

    const double ref[2] = {1, 0};
    og_curve* quarter = og_arc_curve_by_angles(centre, nullptr, 2.0, ref, 0.0, M_PI / 2, 2);
    ASSERT_NE(quarter, nullptr);
    sampleCurve(quarter, [&](const double* p) { EXPECT_NEAR(distance2d(p, centre), 2.0, 1e-14); });
    og_curve_free(&quarter);

    // Collinear points have no circle: no curve, the arc's status.
    const double q[2] = {0.5, 0};
    // All three points have y = 0. The same status variable still holds 0 from the first call, so
    // the positive value checked next must come from this one.
    EXPECT_EQ(og_arc_curve_through_points(p1, q, p3, 2, &status), nullptr);
    EXPECT_GT(status, 0);
    // A radius of zero is refused like the collinear points, with a null curve.
    EXPECT_EQ(og_arc_curve_by_angles(centre, nullptr, 0.0, ref, 0.0, 1.0, 2), nullptr);
}

TEST_F(CurveWrappers, ArcFiguresCloseByTheirChordOrByTwoRadii) {
    const double p1[2] = {1, 0}, p2[2] = {0, 1}, p3[2] = {-1, 0};
    struct Case {
        int kind, splines;
        bool closed;
    };
    // The three points span the upper half of the unit circle. Kind 0 is the bare arc, kind 1 adds
    // the chord from p3 back to p1, and kind 2 adds a radius to the centre and another out to p1,
    // which gives one, two and three splines.
    for (const Case c : {Case{0, 1, false}, Case{1, 2, true}, Case{2, 3, true}}) {
        int status = -7;
        og_curve* figure = og_arc_figure_through_points(p1, p2, p3, c.kind, 2, &status);
        ASSERT_NE(figure, nullptr) << c.kind;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(og_curve_count(figure), c.splines) << c.kind;
        double a[2], b[2];
        og_start_point(figure, a);
        og_end_point(figure, b);
        // Both sides are truth values, so the open arc is checked as well: its ends (1, 0) and
        // (-1, 0) lie 2 apart and must not count as closed.
        EXPECT_EQ(distance2d(a, b) < 1e-12, c.closed) << c.kind;
        if (c.kind == 2) {
            // The second piece runs from p3 to the centre.
            double mid[2];
            og_end_point(og_curve_item(figure, 1), mid);
            EXPECT_NEAR(std::hypot(mid[0], mid[1]), 0.0, 1e-14);
        }
        og_curve_free(&figure);
    }
    // Ends within 1e-6 stay open whatever the kind.
    const double almost[2] = {1, 1e-8};
    int status = 0;
    // The last point lies 1e-8 from p1, so the chord of kind 1 would be shorter than the limit. A
    // null result is accepted too; a curve, if there is one, must be the single arc without its
    // chord.
    og_curve* open = og_arc_figure_through_points(p1, p2, almost, 1, 2, &status);
    if (open != nullptr) {
        EXPECT_EQ(og_curve_count(open), 1);
        og_curve_free(&open);
    }
}

TEST_F(CurveWrappers, ConicSegmentAndPolylineCurves) {
    const double P0[2] = {0, 0}, S[2] = {1, 1}, P2[2] = {2, 0};
    og_curve* conic = og_conic_curve(P0, S, P2, 1.0, nullptr, nullptr, 2, -1);
    ASSERT_NE(conic, nullptr);
    EXPECT_EQ(og_curve_count(conic), 1);
    double end[2];
    og_end_point(conic, end);
    EXPECT_NEAR(distance2d(end, P2), 0, 1e-14);
    og_curve_free(&conic);

    const double A[2] = {1, 2}, B[2] = {4, 6};
    og_curve* line = og_line_curve(A, B, 2);
    ASSERT_NE(line, nullptr);
    double domain[2];
    og_domain(line, domain);
    // B - A is (3, 4), so a domain of length 5 shows that this form is parametrised by arc length.
    EXPECT_NEAR(domain[1] - domain[0], 5.0, 1e-12);
    og_curve_free(&line);
    // Here the caller chooses the domain: [2, 3] is kept as given, although the segment is 5 long.
    og_curve* param = og_line_curve_param(2.0, 3.0, A, B, 2);
    ASSERT_NE(param, nullptr);
    og_domain(param, domain);
    EXPECT_DOUBLE_EQ(domain[0], 2.0);
    EXPECT_DOUBLE_EQ(domain[1], 3.0);
    og_curve_free(&param);
    const double Anear[2] = {1, 2 + 1e-7};
    // The ends are only 1e-7 apart. Both forms refuse such a segment, even this one, whose domain
    // [0, 1] does not depend on the length.
    EXPECT_EQ(og_line_curve_param(0.0, 1.0, A, Anear, 2), nullptr);
    EXPECT_EQ(og_line_curve(A, Anear, 2), nullptr);

    og_vec_list* points = og_vec_list_new(nullptr, nullptr, 0, 2);
    for (const double* p : {A, B, P2}) og_vec_list_append_copy(points, p, 2);
    og_curve* poly = og_polyline_curve(points);
    ASSERT_NE(poly, nullptr);
    og_end_point(poly, end);
    EXPECT_NEAR(distance2d(end, P2), 0, 1e-14);
    og_curve_free(&poly);
    // The list remains the caller's to free after the curve has been built from it.
    og_free(&points);
}

}  // namespace
