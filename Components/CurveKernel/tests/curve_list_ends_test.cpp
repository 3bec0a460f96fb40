// End points, plane normals and curve lists.
#include <cmath>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

using EndsTest = KernelTest;

TEST_F(EndsTest, EndPointsOfClampedAndOpenEnds) {
    og_spline* s = make(2, 2, 2, -1);  // homogeneous, clamped
    og_snode* last = og_spline_last_node(s);
    last->Pw[0] = 6;
    last->Pw[1] = 8;
    // The weight follows the two coordinates, so the end must come back divided by it: (6 / 2, 8 /
    // 2) = (3, 4).
    last->Pw[2] = 2;
    double P[2];
    og_spline_end_point(s, 1, P);
    EXPECT_EQ(P[0], 3);
    EXPECT_EQ(P[1], 4);
    og_spline_end_point(s, 0, P);
    EXPECT_EQ(P[0], 0);
    // Periodic knots: the end is evaluated, here at the point of the uniform quadratic.
    og_spline* open = make(2, 2, 1, 0, 2);
    og_spline_end_point(open, 0, P);
    // At the start of its domain a uniform quadratic is the mean of its first two control points.
    EXPECT_NEAR(P[0], 0.5 * (open->node0->Pw[0] + open->node0->next->Pw[0]), 1e-15);
    og_curve* c = og_curve_new(2);
    // The curve takes the spline over, so only the curve and open are released below.
    c->bs0 = s;
    c->nbs = 1;
    og_curve_terminal_point(c, 1, P);
    EXPECT_EQ(P[0], 3);
    og_free(&c);
    og_free(&open);
}

TEST_F(EndsTest, PlaneNormals) {
    const double P[3] = {1, 0, 0}, Q[3] = {0, 0, 0}, R[3] = {0, 1, 0}, S[3] = {2, 0, 0};
    double N[3];
    EXPECT_EQ(og_plane_normal3(P, Q, R, N), 0);
    EXPECT_EQ(N[2], 1.0);  // (P - Q) x (R - Q) = x x y
    // Swapping the outer points flips the sign. N needs three elements here too, although the
    // points count as 2-D.
    EXPECT_EQ(og_plane_normal(R, Q, P, 2, N), 0);
    EXPECT_EQ(N[2], -1.0);
    EXPECT_EQ(og_plane_normal(P, Q, R, 2, N), 0);
    EXPECT_EQ(N[2], 1.0);
    // The cross product is zero; the call reports this with 1 and still leaves a unit vector
    // perpendicular to the line.
    EXPECT_EQ(og_plane_normal3(P, Q, S, N), 1);  // collinear
    EXPECT_NEAR(og_vec_length(N, 3), 1.0, 1e-15);
    EXPECT_NEAR(N[0], 0.0, 1e-15);
}

TEST_F(EndsTest, CurveListsAndLinks) {
    og_curve* a = og_curve_new(2);
    og_curve_list* list = og_curve_list_new(a);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->current, list->first);
    og_curve_link* second = og_curve_link_new(nullptr, list->first, og_curve_new(2));
    og_curve_link* third = og_curve_link_new(nullptr, second, og_curve_new(2));
    // The link calls are not given the list, so its count is set by hand.
    list->count = 3;
    og_curve_link* ends[2] = {list->first, third};
    og_link_ring_reverse(ends);
    EXPECT_EQ(ends[0], third);
    EXPECT_EQ(third->next, second);
    EXPECT_EQ(second->next, ends[1]);
    EXPECT_EQ(ends[1]->next, nullptr);
    // The reversal does not touch the list. Left on the old head, whose next is now null, it would
    // reach one link only.
    list->first = ends[0];
    EXPECT_GT(og_byte_size(list), 0);
    void* empty = og_curve_list_new(nullptr);
    EXPECT_EQ(static_cast<og_curve_list*>(empty)->count, 0);
    og_object_free(&empty);
    og_free(&list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
