// Circular arcs and circles as rational splines: every construction lies exactly on its circle, with
// the piece counts, knots, shoulders and weights of its layout, and refuses degenerate input.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// Builds circular arcs and circles with the kernel's constructors and compares the resulting
// splines with circle geometry worked out independently. The fixture's helpers read a spline in
// two ways: by evaluating it over its domain, and by walking its node chain for knots and control
// points. A table test puts many constructions through one set of checks, and the remaining tests
// fix exact layouts, return codes and the refusal of degenerate input. A constructor hands back a
// spline that the test must release with og_free, or null with a reason in the status argument
// where it takes one.
constexpr double kPi = 3.141592653589793;

// The helpers are static and leave ownership with the caller, so the test that built a spline
// still frees it.
class ArcTest : public KernelTest {
protected:
    // The largest distance from R of the spline's points about C, sampled densely over its domain.
    static double radius_error(og_spline* s, const double* C, double R) {
        // The domain has to be asked for, because it depends on the construction: the quadratic
        // arcs run over summed chord lengths, while the quartic circle runs from 0 to 1.
        double interval[2];
        EXPECT_EQ(og_spline_domain(s, interval), 0);
        double worst = 0.0;
        // Both ends are included. As 997 is prime, no inner sample falls on a joint of the quartic
        // circle, whose joints sit at twelfths of the domain.
        for (int i = 0; i <= 997; ++i) {
            double x = interval[0] + (interval[1] - interval[0]) * i / 997;
            double P[3] = {};
            EXPECT_GE(og_point_at(x, s, P), 0);
            // Only s->dim coordinates may be compared, since C can be a two-element array. The
            // absolute value catches points inside the circle as well as outside it.
            worst = std::fmax(worst, std::fabs(og_vec_dist(P, C, s->dim) - R));
        }
        return worst;
    }

    // Starts at the leftmost node, which lies before node0 when the degree is above one, so the
    // outer knots are included and a repeated knot appears once per node. A spline of degree m
    // with n spans gives n + 2m - 1 values: 4 for a single quadratic piece.
    static std::vector<double> knots(const og_spline* s) {
        std::vector<double> out;
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
            out.push_back(*p->t);
        }
        return out;
    }

    // Pw holds plain coordinates followed by the weight, not coordinates multiplied by it: the
    // shoulder of a unit quarter circle reads 1, 1, 0 with weight cos(pi/4). Pass the dimension as
    // n for the position alone, or one more to include the weight.
    static std::vector<double> point(const og_snode* p, int n) { return {p->Pw, p->Pw + n}; }

    // Index 0 is node0, the first control point, not the leftmost node. Past the end of the chain
    // the result is null, and the callers dereference it directly, so i must stay below the number
    // of control points.
    static og_snode* node_at(const og_spline* s, int i) {
        og_snode* p = s->node0;
        for (int k = 0; k < i && p != nullptr; ++k) {
            p = p->next;
        }
        return p;
    }
};

TEST_F(ArcTest, EveryConstructionLiesOnItsCircle) {
    const double O2[2] = {0, 0}, O3[3] = {0, 0, 0};
    const double C3[3] = {1, -2, 0.5}, N3[3] = {1, 2, 2};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    // Points of the circle of radius 2.5 about C3 in the plane of N3, at angles from a reference.
    auto tilted = [&](double angle, double* P) {
        // N3 has length 3, so the frame has to supply unit axes: the cosine and sine terms trace a
        // circle of radius 2.5 only if u and v are perpendicular and of length one.
        double n[3], u[3], v[3];
        og_vec_frame(N3, n, u, v);
        og_vec_combine2_plus(2.5 * std::cos(angle), u, 2.5 * std::sin(angle), v, C3, P, 3);
    };
    double t0[3], t1[3], t2[3], ref3[3];
    tilted(0.3, t0);
    tilted(2.0, t1);
    tilted(4.4, t2);
    tilted(0.0, ref3);
    // near2 lies 0.1 rad clockwise of a2, so the counterclockwise arc from a2 to near2 sweeps 2 pi
    // - 0.1 and nearly closes.
    const double a2[2] = {2.5, 0}, b2[2] = {0, 2.5}, c2[2] = {-2.5, 0}, near2[2] = {2.5 * std::cos(-0.1), 2.5 * std::sin(-0.1)};
    const double q0[3] = {1, 0, 0}, q1[3] = {0, 1, 0};

    // One construction with its expected result. The centre is a borrowed pointer to an array of
    // the enclosing test, and empty end points mean that the ends are not compared.
    struct Case {
        std::string what;
        std::function<og_spline*(int*)> build;
        const double* centre;
        double radius;
        int degree;
        // Counts zero-length spans too. Quadratic pieces meet at double knots, so k pieces give 2k
        // - 1 spans; twelve quartic pieces meeting at fourfold knots give 4 * 12 - 3 = 45.
        int spans;
        std::vector<double> first = {};  // the end points, when the case fixes them
        std::vector<double> last = {};
    };
    // Angles count from the +x axis, which is also the direction of the reference a2 passed to the
    // 2-D angle constructions.
    auto at = [](const double* C, double R, double angle) {
        return std::vector<double>{C[0] + R * std::cos(angle), C[1] + R * std::sin(angle)};
    };
    auto on_tilted = [&](double angle) {
        double P[3];
        tilted(angle, P);
        return std::vector<double>(P, P + 3);
    };
    // The expected spans follow from pieces of at most a quarter turn. The tilted points at 0.3
    // and 4.4 enclose 4.1 rad, about 235 degrees, which takes three pieces and so 5 spans; the
    // clockwise case turns 2.5 rad, about 143 degrees, which takes two pieces and 3 spans. With a
    // centre given, the normal picks the side: from +x to +y, down gives the quarter and up the
    // other three quarters.
    const std::vector<Case> cases = {
        {"quarter about -z", [&](int* st) { return og_arc_from_center(q0, q1, O3, down, 1.0, 3, st); }, O3, 1.0, 2, 1,
         {1, 0, 0}, {0, 1, 0}},
        {"three quarters about +z", [&](int* st) { return og_arc_from_center(q0, q1, O3, up, 1.0, 3, st); }, O3, 1.0, 2, 5},
        {"half in 2-D", [&](int* st) { return og_arc_from_center(a2, c2, O2, down, 2.5, 2, st); }, O2, 2.5, 2, 3},
        {"nearly full", [&](int* st) { return og_arc_from_center(a2, near2, O2, down, 2.5, 2, st); }, O2, 2.5, 2, 7},
        {"through three tilted points", [&](int* st) { return og_arc_through_points(t0, t1, t2, 3, st); }, C3, 2.5, 2, 5,
         on_tilted(0.3), on_tilted(4.4)},
        {"through three 2-D points", [&](int* st) { return og_arc_through_points(a2, b2, c2, 2, st); }, O2, 2.5, 2, 3},
        {"angles 2-D pi/3", [&](int*) { return og_arc_by_angles_2d(O2, 2.5, a2, 0.5, 0.5 + kPi / 3); }, O2, 2.5, 2, 1,
         at(O2, 2.5, 0.5), at(O2, 2.5, 0.5 + kPi / 3)},
        {"angles 2-D clockwise", [&](int*) { return og_arc_by_angles_2d(O2, 2.5, a2, 1.0, -1.5); }, O2, 2.5, 2, 3,
         at(O2, 2.5, 1.0), at(O2, 2.5, -1.5)},
        {"angles 2-D 4 rad", [&](int*) { return og_arc_by_angles_2d(O2, 2.5, a2, -1.0, 3.0); }, O2, 2.5, 2, 5,
         at(O2, 2.5, -1.0), at(O2, 2.5, 3.0)},
        {"angles 2-D full", [&](int*) { return og_arc_by_angles_2d(O2, 2.5, a2, 0.0, 2 * kPi); }, O2, 2.5, 2, 7},
        {"angles 3-D tilted", [&](int*) { return og_arc_by_angles_3d(C3, N3, 2.5, ref3, 0.2, 5.9); }, C3, 2.5, 2, 7,
         on_tilted(0.2), on_tilted(5.9)},
        {"closed through 2-D points", [&](int* st) { return og_circle_closed_through_points(a2, b2, c2, 2, st); }, O2, 2.5, 2, 7},
        {"closed through tilted points", [&](int* st) { return og_circle_closed_through_points(t0, t1, t2, 3, st); }, C3, 2.5, 2, 7,
         on_tilted(0.3), on_tilted(0.3)},
        {"from centre 2-D", [&](int* st) { return og_circle_from_center(O2, 2.5, nullptr, 2, st); }, O2, 2.5, 2, 7},
        {"from centre tilted", [&](int* st) { return og_circle_from_center(C3, 2.5, N3, 3, st); }, C3, 2.5, 2, 7},
        {"quartic 2-D", [&](int* st) { return og_circle_quartic(a2, b2, c2, 2, st); }, O2, 2.5, 4, 45},
        {"quartic tilted", [&](int* st) { return og_circle_quartic(t0, t1, t2, 3, st); }, C3, 2.5, 4, 45},
    };
    for (const Case& c : cases) {
        // The builders by angles have no status argument, so -1 survives the call and marks that
        // there is no status to compare.
        int status = -1;
        og_spline* s = c.build(&status);
        ASSERT_NE(s, nullptr) << c.what;
        if (status != -1) {
            EXPECT_EQ(status, 0) << c.what;
        }
        EXPECT_EQ(s->ctype, OG_CIRCLE) << c.what;
        EXPECT_EQ(s->rat, 1) << c.what;
        EXPECT_EQ(s->m, c.degree) << c.what;
        EXPECT_EQ(s->n, c.spans) << c.what;
        EXPECT_EQ(s->node, s->node0) << c.what;
        EXPECT_EQ(og_check(s), 0) << c.what << ": " << og_message(s, og_check(s));
        // The bound is only a couple of dozen rounding units at radius 2.5, so a polynomial
        // approximation of the circle would not pass; the rational form has to be exact.
        EXPECT_LE(radius_error(s, c.centre, c.radius), 1e-14) << c.what;
        double P[3];
        for (int end = 0; end < 2; ++end) {
            // An empty vector makes the comparison loop run zero times, leaving that case to the
            // radius and layout checks.
            const std::vector<double>& expected = end == 0 ? c.first : c.last;
            og_spline_end_point(s, end, P);
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(P[i], expected[i], 1e-14) << c.what << " end " << end;
            }
        }
        og_free(&s);
    }
}

TEST_F(ArcTest, CircleThroughPoints) {
    const double p1[2] = {1, 0}, p2[2] = {0, 1}, p3[2] = {-1, 0};
    // The preset values show which outputs a call writes; the third 9 has to survive the 2-D call.
    double centre[3] = {9, 9, 9}, radius = -1, normal[3];
    EXPECT_EQ(og_circle_through_points(p1, p2, p3, 2, centre, &radius, normal), 0);
    EXPECT_NEAR(centre[0], 0.0, 1e-15);
    EXPECT_NEAR(centre[1], 0.0, 1e-15);
    EXPECT_EQ(centre[2], 9.0);  // two coordinates in 2-D
    EXPECT_NEAR(radius, 1.0, 1e-15);
    // The three points run counterclockwise, and the normal for that sense is -z. This agrees with
    // og_arc_from_center, where the -z normal also turns from +x towards +y.
    EXPECT_EQ(std::vector<double>(normal, normal + 3), (std::vector<double>{0, 0, -1}));

    const double q1[3] = {3, 1, 1}, q2[3] = {1, 3, 1}, q3[3] = {1, 1, 3};  // an equilateral triangle
    EXPECT_EQ(og_circle_through_points(q1, q2, q3, 3, centre, &radius, normal), 0);
    EXPECT_NEAR(centre[0], 5.0 / 3.0, 1e-14);  // its centroid
    EXPECT_NEAR(og_vec_dist(centre, q1, 3), radius, 1e-14);
    EXPECT_NEAR(og_vec_dist(centre, q3, 3), radius, 1e-14);
    EXPECT_NEAR(og_vec_length(normal, 3), 1.0, 1e-15);

    const double l1[2] = {0, 0}, l2[2] = {1, 1}, l3[2] = {3, 3};
    // Collinear and coincident points share code 3, and the radius is set to 0 rather than left at
    // its earlier value. An unsupported dimension is reported separately as -1.
    EXPECT_EQ(og_circle_through_points(l1, l2, l3, 2, centre, &radius, normal), 3);
    EXPECT_EQ(radius, 0.0);
    EXPECT_EQ(og_circle_through_points(l1, l1, l3, 2, centre, &radius, normal), 3);
    EXPECT_EQ(og_circle_through_points(l1, l2, l3, 4, centre, &radius, normal), -1);
    int status = 0;
    // The arc builder has its own codes: the collinear points that gave 3 above give status 2
    // here. Status starts at 0, so the 2 must come from this call.
    EXPECT_EQ(og_arc_through_points(l1, l2, l3, 2, &status), nullptr);
    EXPECT_EQ(status, 2);

    // The arc through the three points passes through the middle one at its joint.
    og_spline* arc = og_arc_through_points(p1, p2, p3, 2, &status);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->n, 3);
    double P[2];
    // Node 2 holds the last control point of the first piece and the knot where the two pieces
    // meet. The half circle splits into equal quarters, so that joint falls on p2.
    ASSERT_GE(og_point_at(*node_at(arc, 2)->t, arc, P), 0);
    EXPECT_NEAR(P[0], 0.0, 1e-15);
    EXPECT_NEAR(P[1], 1.0, 1e-15);
    og_free(&arc);
}

TEST_F(ArcTest, LineIntersection) {
    const double A[3] = {0, 0, 0}, u[3] = {1, 0, 0}, B[3] = {2, -1, 0}, v[3] = {0, 1, 0};
    const double C[3] = {2, -1, 1};
    double out[3];
    // The return value tells whether the lines meet: the x axis and the vertical through x = 2
    // cross at (2, 0, 0). Skew and parallel lines both return 0, so the value alone does not
    // separate them.
    EXPECT_EQ(og_line_intersection(A, u, B, v, out, 3), 1);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 0, 0}));
    EXPECT_EQ(og_line_intersection(A, u, C, v, out, 3), 0);  // skew: the middle of the gap
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 0, 0.5}));
    EXPECT_EQ(og_line_intersection(A, u, B, u, out, 3), 0);  // parallel
    // In two dimensions only the first two coordinates take part.
    EXPECT_EQ(og_line_intersection(A, u, B, v, out, 2), 1);
    EXPECT_EQ(out[0], 2.0);
}

TEST_F(ArcTest, ShoulderAndChordLength) {
    const double P0[3] = {1, 0, 0}, P2[3] = {0, 1, 0}, C[3] = {0, 0, 0};
    double S[3] = {9, 9, 9}, w = 0;
    int status = -1;
    // The shoulder is where the end tangents meet, (1, 1) for this quarter, and the weight is the
    // cosine of half the arc's angle, cos 45 degrees.
    EXPECT_EQ(og_circle_arc_shoulder(P0, P2, C, S, &w, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(S[0], 1.0, 1e-15);
    EXPECT_NEAR(S[1], 1.0, 1e-15);
    EXPECT_NEAR(w, std::cos(kPi / 4), 1e-15);
    // Overwriting S[0] lets the last check show that a refused call leaves the shoulder alone. The
    // refusal comes through the return value while status stays 0.
    S[0] = 9;
    EXPECT_EQ(og_circle_arc_shoulder(P0, P0, C, S, &w, &status), 1);  // no plane
    EXPECT_EQ(status, 0);
    EXPECT_EQ(S[0], 9.0);

    // A straight span, a parabola (its midpoint half way to the shoulder) and the quarter circle.
    const double M[3] = {0.5, 0.5, 0};
    // The length is the sum of the two chords through the point at the middle parameter, (P0 + 2wS
    // + P2) / (2 (1 + w)) for shoulder S. With S = (1, 1) and w = 1 that point is (0.75, 0.75),
    // giving two chords of hypot(0.25, 0.75).
    EXPECT_NEAR(og_conic_chord_length(P0, M, P2, 1.0, 3), std::sqrt(2.0), 1e-15);
    const double far[3] = {1, 1, 0};
    EXPECT_NEAR(og_conic_chord_length(P0, far, P2, 1.0, 3), 2 * std::hypot(0.25, 0.75), 1e-15);
    EXPECT_NEAR(og_conic_chord_length(P0, far, P2, std::cos(kPi / 4), 3), 4 * std::sin(kPi / 8), 1e-15);
    // At w = -1 the divisor 1 + w vanishes and there is no finite middle point, so the expected
    // result is the straight distance from P0 to P2.
    EXPECT_NEAR(og_conic_chord_length(P0, far, P2, -1.0, 3), std::sqrt(2.0), 1e-15);
}

TEST_F(ArcTest, ArcFromCentreLayouts) {
    const double P0[3] = {1, 0, 0}, P1[3] = {0, 1, 0}, C[3] = {0, 0, 0};
    const double down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    int status = -1;
    og_spline* quarter = og_arc_from_center(P0, P1, C, down, 1.0, 3, &status);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(status, 0);
    const double K = 4 * std::sin(kPi / 8);  // the chords through the arc's midpoint
    std::vector<double> k = knots(quarter);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0], 0.0);
    EXPECT_EQ(k[1], 0.0);
    EXPECT_NEAR(k[2], K, 1e-15);
    EXPECT_EQ(k[3], k[2]);
    // Compares the pointers, not the values: both nodes refer to the same double, so changing the
    // knot through one changes it for the other.
    EXPECT_EQ(quarter->noden->t, quarter->noden->next->t);  // one shared double knot
    // End points are compared exactly, as they must be the caller's coordinates with weight 1,
    // while the computed shoulder gets a tolerance.
    EXPECT_EQ(point(quarter->node0, 4), (std::vector<double>{1, 0, 0, 1}));
    std::vector<double> shoulder = point(node_at(quarter, 1), 4);
    EXPECT_NEAR(shoulder[0], 1.0, 1e-15);
    EXPECT_NEAR(shoulder[1], 1.0, 1e-15);
    EXPECT_NEAR(shoulder[3], std::cos(kPi / 4), 1e-15);
    EXPECT_EQ(point(node_at(quarter, 2), 4), (std::vector<double>{0, 1, 0, 1}));
    og_free(&quarter);

    og_spline* rest = og_arc_from_center(P0, P1, C, up, 1.0, 3, &status);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->n, 5);
    // Even nodes lie on the circle and odd ones are shoulders. The long way round from (1, 0) to
    // (0, 1) therefore has joints at (0, -1) and (-1, 0), and three equal pieces add up to a last
    // knot of 3K.
    std::vector<double> A = point(node_at(rest, 2), 3), B = point(node_at(rest, 4), 3);
    EXPECT_NEAR(A[0], 0.0, 1e-15);
    EXPECT_NEAR(A[1], -1.0, 1e-15);
    EXPECT_NEAR(B[0], -1.0, 1e-15);
    EXPECT_NEAR(B[1], 0.0, 1e-15);
    EXPECT_NEAR(*rest->noden->t, 3 * K, 1e-14);
    og_free(&rest);

    EXPECT_EQ(og_arc_from_center(P0, P0, C, up, 1.0, 3, &status), nullptr);  // no direction
    EXPECT_EQ(status, 2);
    EXPECT_EQ(og_arc_from_center(P0, P1, C, up, 1.0, 4, &status), nullptr);
    EXPECT_EQ(status, 1);
}

TEST_F(ArcTest, ArcsByAngles) {
    const double C[2] = {0, 0}, ref[2] = {1, 0};
    og_spline* quarter = og_arc_by_angles_2d(C, 1.0, ref, 0.0, kPi / 2);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->n, 1);
    EXPECT_EQ(quarter->form, -2);
    og_free(&quarter);

    // A sweep 1e-7 short of a full turn counts as closed: the last control point must equal the
    // first exactly, where an open arc would end about 1e-7 away in y.
    og_spline* full = og_arc_by_angles_2d(C, 1.0, ref, 0.0, 2 * kPi - 1e-7);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->n, 7);
    // A quadratic spline has one node after noden, and that node carries the last control point.
    og_snode* last = full->noden->next;
    EXPECT_EQ(point(last, 3), point(full->node0, 3));
    EXPECT_EQ(point(full->node0, 3), (std::vector<double>{1, 0, 1}));
    og_free(&full);

    const double C3[3] = {0, 0, 0}, N[3] = {0, 0, 1}, ref3[3] = {1, 0, 0};
    EXPECT_EQ(og_arc_by_angles_3d(C3, N, 1.0, ref3, 1.0, 0.5), nullptr);  // 3-D arcs turn one way
    og_spline* ccw = og_arc_by_angles_3d(C3, N, 1.0, ref3, 0.0, kPi / 2);
    ASSERT_NE(ccw, nullptr);
    // The exact comparison is deliberate: cos(kPi / 2) in doubles is about 6e-17, so an end point
    // taken straight from the cosine would fail.
    EXPECT_EQ(point(ccw->noden->next, 3), (std::vector<double>{0, 1, 0}));
    og_free(&ccw);
    // A radius of 1e-7 and a sweep of 1e-7 are both refused as too small.
    EXPECT_EQ(og_arc_by_angles_2d(C, 1e-7, ref, 0.0, 1.0), nullptr);
    EXPECT_EQ(og_arc_by_angles_2d(C, 1.0, ref, 1.0, 1.0 + 1e-7), nullptr);
    EXPECT_EQ(og_arc_by_angles_2d(C, 1.0, C, 0.0, 1.0), nullptr);  // no reference direction
    EXPECT_EQ(og_arc_by_angles_3d(C3, nullptr, 1.0, ref3, 0.0, 1.0), nullptr);
    EXPECT_EQ(og_arc_by_angles(C3, N, 1.0, ref3, 0.0, 1.0, 4), nullptr);
}

TEST_F(ArcTest, TwelvePieceQuarticCircle) {
    const double p1[2] = {3, 1}, p2[2] = {1, 3}, p3[2] = {-1, 1};  // about (1, 1), radius 2
    int status = -1;
    og_spline* s = og_circle_quartic(p1, p2, p3, 2, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(og_spline_count(s), 49);
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        // Each piece adds four control points and shares its joint with the next, giving 12 * 4 +
        // 1 = 49. The joints have weight exactly 1, the three points between them do not.
        if (i % 4 == 0) {
            EXPECT_EQ(p->Pw[2], 1.0) << i;
        } else {
            EXPECT_GT(p->Pw[2], 0.9) << i;
            EXPECT_NE(p->Pw[2], 1.0) << i;
        }
    }
    EXPECT_EQ(i, 49);
    std::vector<double> k = knots(s);
    // Thirteen breakpoints with four equal knots each make 52, so j = 0 to 3 map to 0 and j = 48
    // to 51 map to 1.
    ASSERT_EQ(k.size(), 52u);
    for (int j = 0; j < 52; ++j) {
        int piece = j / 4;  // three outer nodes and node0 at 0, then runs of four
        EXPECT_NEAR(k[j], piece / 12.0, 1e-15) << j;
    }
    EXPECT_EQ(k.back(), 1.0);
    EXPECT_EQ(point(s->node0, 2), (std::vector<double>{3, 1}));
    og_snode* end = s->noden;
    // Degree four leaves three nodes after noden, so the last control point is found by walking to
    // the end of the chain.
    while (end->next != nullptr) {
        end = end->next;
    }
    EXPECT_EQ(point(end, 3), point(s->node0, 3));

    // A nearly uniform parameter: equal parameter steps turn by nearly equal angles.
    double P[2], previous = 0.0, smallest = 1.0, largest = 0.0;
    for (int j = 1; j <= 240; ++j) {
        ASSERT_GE(og_point_at(j / 240.0, s, P), 0);
        double angle = std::atan2(P[1] - 1, P[0] - 1);
        // atan2 jumps from pi to -pi once per turn. The remainder folds that jump away: from 3.13
        // to -3.13 is -6.26, which becomes about 0.023. An even step would be 1.5 degrees, or
        // 0.0262 rad.
        double step = std::remainder(angle - previous, 2 * kPi);
        previous = angle;
        if (j > 1) {
            smallest = std::fmin(smallest, std::fabs(step));
            largest = std::fmax(largest, std::fabs(step));
        }
    }
    EXPECT_LT(largest / smallest, 1.001);
    og_free(&s);

    const double l[2] = {0, 0};
    EXPECT_EQ(og_circle_quartic(l, p1, l, 2, &status), nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(og_circle_quartic(p1, p2, p3, 1, &status), nullptr);
    EXPECT_EQ(status, 1);
}

TEST_F(ArcTest, QuarticPiecesAndShapeFactor) {
    int status = -1;
    EXPECT_EQ(og_arc_shape_factor(0.0, &status), 1.0);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(og_arc_shape_factor(0.2617993877991494, &status), 1.0115067282016217, 1e-15);
    // The out-of-range case still returns a usable factor; only the status tells it apart from an
    // ordinary result.
    EXPECT_EQ(og_arc_shape_factor(5.0, &status), 1.0);  // clamped to cos(1): no factor
    EXPECT_EQ(status, 1);

    // With x = 1 the piece is the quadratic arc raised to degree four.
    const double A[2] = {1, 0}, B[2] = {0, 1}, C[2] = {0, 0};
    // Five control points of two coordinates, stored one after another, and their five weights.
    double Q[10], w[5];
    ASSERT_EQ(og_arc_quartic_piece(A, B, C, 1.0, 2, Q, w, &status), 0);
    const double v = std::cos(kPi / 4);
    // Raising the degree of weights 1, v, 1 averages them to (1 + v) / 2 and (2 + 4v) / 6, about
    // 0.854 and 0.805. The middle point is (A + 4v S + B) / 6 divided by its weight, so its x is
    // about 0.793.
    EXPECT_NEAR(w[1], (1 + v) / 2, 1e-15);
    EXPECT_NEAR(w[2], (1 + 2 * v) / 3, 1e-15);
    EXPECT_NEAR(Q[2], (1 + v) / (1 + v), 1e-15);  // Q1 = (A + v S) / (1 + v), S = (1, 1)
    EXPECT_NEAR(Q[3], v / (1 + v), 1e-15);
    EXPECT_NEAR(Q[4], (1 + 4 * v) / (2 * (1 + 2 * v)), 1e-15);
    EXPECT_EQ(og_arc_quartic_piece(A, A, C, 1.0, 2, Q, w, &status), 1);
    EXPECT_EQ(status, 1);
}

TEST_F(ArcTest, CircleFromCentre) {
    const double C[3] = {1, 2, 3}, N[3] = {0, 3, 4}, zero[3] = {0, 0, 0};
    int status = -1;
    og_spline* s = og_circle_from_center(C, 1.5, N, 3, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(status, 0);
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        // Shoulders are tested along with the points on the circle. N has length 5 and is not
        // normalised here, which only scales the residual.
        EXPECT_NEAR(og_vec_dot_diff(p->Pw, C, N, 3), 0.0, 1e-14);  // in the plane of N
    }
    og_free(&s);
    EXPECT_EQ(og_circle_from_center(C, 1e-7, N, 3, &status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(og_circle_from_center(C, 1.0, zero, 3, &status), nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(og_circle_from_center(C, 1.0, N, 4, &status), nullptr);
    EXPECT_EQ(status, 4);
    // All three points coincide and the dimension is wrong as well; status 1 shows that the
    // dimension is reported first.
    EXPECT_EQ(og_circle_closed_through_points(C, C, C, 5, &status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(og_circle_closed_through_points(C, C, N, 3, &status), nullptr);
    EXPECT_EQ(status, 2);
}

}  // namespace
