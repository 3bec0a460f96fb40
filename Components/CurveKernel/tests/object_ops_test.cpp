// Generic geometric and parametric operations: argument and level checks, evaluation through the class
// slot, frames and fallbacks, splitting guards, rotation, tangent continuity and osculating circles.
#include <cmath>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgObjectOps.h"

namespace {

using ObjectOps = KernelTest;

// A degree-1 polyline (0, 0), (1, 0), (1 + cos a, sin a).
og_spline* corner(double degrees) {
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 1, 2, 0, 0, 1);
    double a = degrees * M_PI / 180.0;
    s->node0->next->Pw[0] = 1;
    s->noden->Pw[0] = 1 + std::cos(a);
    s->noden->Pw[1] = std::sin(a);
    return s;
}

TEST_F(ObjectOps, ArgumentsAndLevels) {
    og_spline* line = make(1, 1, 1);
    auto* list = static_cast<og_list*>(og_create(OG_LIST));
    og_list_insert(list, make(1, 1, 3), 1);
    // The list reports the dimension of the spline it holds. It has no parameter range of its own,
    // so the parametric queries below fail for it.
    EXPECT_EQ(og_dimension(list), 3);
    EXPECT_EQ(og_dimension(nullptr), -1);
    const double p[1] = {0}, n[1] = {1};
    EXPECT_EQ(og_reflect(line, p, n), -1);  // needs two dimensions
    EXPECT_EQ(og_near_point(line, p, 1.0, list), -1);
    EXPECT_EQ(og_domain(list, nullptr), -1);
    EXPECT_EQ(og_parametric_dimension(line), 1);
    EXPECT_EQ(og_parametric_dimension(list), -1);
    double interval[2];
    EXPECT_EQ(og_domain(line, interval), 0);
    EXPECT_EQ(interval[1], 1.0);
    double m[16] = {};
    og_spline* four = make(1, 1, 4);
    // A four-dimensional object does not fit a 4 x 4 homogeneous transform, which handles three
    // coordinates, so it is refused.
    EXPECT_EQ(og_transform_4x4(four, m), -1);
    og_free(&four);
    og_free(&list);
    og_free(&line);
}

TEST_F(ObjectOps, EvaluateLowersTheOrder) {
    og_spline* s = make(3, 2);
    double P[2] = {-1, -1};
    // Slot k receives derivative k, and a null slot means it is not wanted. The call asks for
    // order 2 with only the position slot set and must still succeed.
    double* position_only[3] = {P, nullptr, nullptr};
    EXPECT_EQ(og_evaluate(0.5, s, 1, 2, position_only), 0);
    EXPECT_NE(P[0], -1);
    double* none[3] = {nullptr, nullptr, nullptr};
    // With no slots there is nothing to deliver, which counts as success. A negative order is an
    // error.
    EXPECT_EQ(og_evaluate(0.5, s, 1, 2, none), 0);
    EXPECT_EQ(og_evaluate(0.5, s, 1, -1, none), -1);
    double T[2], K[2];
    EXPECT_EQ(og_point_frame(0.5, s, 1, P, T, K), 0);
    EXPECT_NEAR(T[0] * T[0] + T[1] * T[1], 1.0, 1e-15);
    // T is a unit vector and the curvature vector K is perpendicular to it.
    EXPECT_NEAR(T[0] * K[0] + T[1] * K[1], 0.0, 1e-12);
    og_free(&s);
}

TEST_F(ObjectOps, SplitAndSubObjectGuards) {
    og_spline* s = make(2, 1);
    // A split this close to the start yields nothing. Near the end the call returns s itself, so
    // the single og_free below releases everything.
    EXPECT_EQ(og_split_at(s, 1e-11), nullptr);
    EXPECT_EQ(og_split_at(s, 1 - 1e-11), s);
    EXPECT_EQ(og_sub_object(s, 0.3, 0.3), nullptr);
    og_free(&s);
}

TEST_F(ObjectOps, RotationThroughTheTransformSlot) {
    og_spline* s = make(1, 1);
    s->node0->Pw[0] = 2;
    s->node0->Pw[1] = 1;
    const double centre[3] = {1, 1, 0}, axis[3] = {0, 0, 1};
    // The angle is in degrees, unlike the radians of og_mat_rotation. The offset (1, 0) from the
    // centre turns into (0, 1), so (2, 1) moves to (1, 2).
    EXPECT_EQ(og_rotate(s, centre, axis, 90.0), 0);
    EXPECT_NEAR(s->node0->Pw[0], 1.0, 1e-15);
    EXPECT_NEAR(s->node0->Pw[1], 2.0, 1e-15);
    EXPECT_EQ(og_rotate(nullptr, centre, axis, 0.0), 0);
    og_free(&s);
}

TEST_F(ObjectOps, TangentContinuityOfPolylines) {
    og_spline* sharp = corner(1.0);
    og_spline* soft = corner(0.4);
    // The limit for a smooth joint lies between the two turns: 1 degree counts as a corner, 0.4
    // degrees does not.
    EXPECT_EQ(og_is_g1(sharp), 0);
    EXPECT_EQ(og_is_g1(soft), 1);
    EXPECT_EQ(og_is_g1_at(sharp, 1.0, 0.0), 1);
    EXPECT_EQ(og_is_g1_at(sharp, 1.0, 1.0), 0);
    EXPECT_EQ(og_is_g1_at(sharp, 0.5, 1.0), 1);
    og_free(&sharp);
    og_free(&soft);
}

TEST_F(ObjectOps, FramesAndCircles) {
    const double zero[2] = {0, 0};
    double T[2] = {5, 5}, K[2] = {5, 5};
    // With zero derivatives no direction exists, so the call returns 1 and clears both vectors,
    // which the initial 5s make visible.
    EXPECT_EQ(og_unit_tangent_curvature(zero, zero, 0.0, 2, T, K), 1);
    EXPECT_EQ(T[0], 0);
    EXPECT_EQ(K[1], 0);
    const double P[2] = {1, 0}, D1[2] = {0, 1}, D2[2] = {-1, 0};
    double centre[2], radius;
    // These are the derivatives of the unit circle at (1, 0): speed 1 and curvature 1, so the
    // centre lies one unit along D2, at the origin.
    EXPECT_EQ(og_osculating_circle_from_derivatives(P, D1, D2, centre, &radius, 2), 0);
    EXPECT_NEAR(centre[0], 0, 1e-15);
    EXPECT_NEAR(radius, 1, 1e-15);
    // A zero second derivative means no curvature and no finite circle, which is reported as
    // status 2 with radius 0.
    EXPECT_EQ(og_osculating_circle_from_derivatives(P, D1, zero, centre, &radius, 2), 2);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(og_osculating_circle(nullptr, 0, centre, &radius), 3);

    // A clamped cubic whose first two points coincide: the tangent at the start falls back to the
    // direction to the next distinct point.
    og_spline* s = make(3, 1);
    // At a clamped start the first derivative is proportional to the difference of the first two
    // points, so it vanishes here. The expected direction runs from (0, 1) to the third point (2,
    // 5): (2, 4) / sqrt(20), about (0.447, 0.894).
    s->node0->next->Pw[0] = s->node0->Pw[0];
    s->node0->next->Pw[1] = s->node0->Pw[1];
    s->node = s->node0;
    EXPECT_EQ(og_unit_tangent_at(0.0, s, T), 0);
    double dx = 2 - 0, dy = 5 - 1, l = std::sqrt(dx * dx + dy * dy);
    EXPECT_NEAR(T[0], dx / l, 1e-14);
    EXPECT_NEAR(T[1], dy / l, 1e-14);
    og_free(&s);
}

}  // namespace
