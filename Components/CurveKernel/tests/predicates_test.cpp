// Spline predicates: ends, knots, shared control data, tangent joins, weights, planes and the small
// point-set tests.
#include <cmath>

#include "KernelFixture.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Spline/OgSplinePredicates.h"

namespace {

using Predicates = KernelTest;

// The reversal of a spline: points and knot intervals in the other order.
og_spline* reversed(const og_spline* s) {
    og_spline* r = og_spline_copy(s);
    // Points hang on the nodes from node0 on, while knots begin at og_spline_first_node, m - 1
    // nodes earlier for degree m, so the two walks differ in length. Swapping the Pw pointers
    // within the copy reverses the points and leaves s alone.
    std::vector<double*> points;
    for (og_snode* p = r->node0; p != nullptr; p = p->next) {
        points.push_back(p->Pw);
    }
    int i = static_cast<int>(points.size()) - 1;
    for (og_snode* p = r->node0; p != nullptr; p = p->next) {
        p->Pw = points[i--];
    }
    std::vector<double> knots;
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
        knots.push_back(*p->t);
    }
    // Mirrors the knots about the middle of the domain: 0 0 1 3 3 gives end 3 and becomes 0 0 2 3
    // 3. All values are read before the first write, because nodes of a repeated knot can share
    // one t.
    double end = knots.back() + knots.front();
    i = static_cast<int>(knots.size()) - 1;
    for (og_snode* p = og_spline_first_node(r); p != nullptr; p = p->next, --i) {
        *p->t = end - knots[i];
    }
    return r;
}

TEST_F(Predicates, EndsKnotsAndControlData) {
    og_spline* s = make(3, 3, 2, 1);
    // The answer is -1 at the start, 1 at the end, 0 elsewhere and -2 without a spline; 1e-11
    // still counts as the start.
    EXPECT_EQ(og_spline_param_end(s, 1e-11), -1);
    EXPECT_EQ(og_spline_param_end(s, 3.0), 1);
    EXPECT_EQ(og_spline_param_end(s, 1.5), 0);
    EXPECT_EQ(og_spline_param_end(nullptr, 0), -2);
    EXPECT_EQ(og_spline_has_knot(2.0, s), 1);
    EXPECT_EQ(og_spline_has_knot(2.5, s), 0);
    og_spline* copy = og_spline_copy(s);
    EXPECT_EQ(og_spline_same_knots(s, copy), 1);
    int dir = 0;
    EXPECT_EQ(og_spline_same_control(s, copy, 1e-12, &dir), 1);
    EXPECT_EQ(dir, 1);
    og_spline* back = reversed(s);
    EXPECT_EQ(og_spline_same_control(s, back, 1e-12, &dir), -1);
    EXPECT_EQ(dir, -1);
    // Moving one coordinate of one point spoils the match in both directions, so the checks that
    // need an equal copy stand above.
    copy->node0->Pw[0] += 1;
    EXPECT_EQ(og_spline_same_control(s, copy, 1e-12, &dir), 0);
    EXPECT_EQ(og_spline_ends_meet(s, back, 1e-12, 1, 0), 1);
    EXPECT_EQ(og_spline_has_weights(s, 1e-3), 1);
    // The conversion changes back itself, so the comparisons that need its weights come first.
    og_spline_to_homogeneous(back);
    EXPECT_EQ(og_spline_has_weights(back, 1e-3), 0);
    og_spline* line = make(1, 2);
    EXPECT_EQ(og_spline_is_clamped(line), 1);
    EXPECT_EQ(og_spline_is_closed(line), 0);
    og_free(&line);
    og_free(&s);
    og_free(&copy);
    og_free(&back);
}

TEST_F(Predicates, BezierSameUpToARationalReparametrisation) {
    og_spline* a = make(2, 1, 2, 1);
    og_spline* b = og_spline_copy(a);
    // Weights w0, w1 c, w2 c^2 describe the same conic.
    const double c = 1.7;
    // Pw[2] is the weight here, and the coordinates are not multiplied by it, so the points stay
    // put. The conic depends on w0 w2 / w1^2, where c^2 cancels.
    b->node0->next->Pw[2] *= c;
    og_spline_last_node(b)->Pw[2] *= c * c;
    EXPECT_EQ(og_bezier_same(a, b, 1e-12, 1), 1);
    // The extra 1.5 on w1 has no matching 1.5^2 on w2, so no c relates the two any more.
    b->node0->next->Pw[2] *= 1.5;
    EXPECT_EQ(og_bezier_same(a, b, 1e-12, 1), 0);
    og_free(&a);
    og_free(&b);
}

TEST_F(Predicates, TangentJoinAndSmoothness) {
    og_spline* a = make(1, 1);  // (0, 1) to (1, 2)
    og_spline* b = make(1, 1);
    b->node0->Pw[0] = 1;
    b->node0->Pw[1] = 2;
    b->noden->Pw[0] = 2;
    b->noden->Pw[1] = 3;
    EXPECT_EQ(og_spline_tangent_join(a, b), 1);
    // b now leaves the shared point along (1, 0), 45 degrees off the direction (1, 1) of a.
    b->noden->Pw[1] = 2;
    EXPECT_EQ(og_spline_tangent_join(a, b), 0);
    og_spline* smooth = make(3, 3);
    // The predicate takes its place from the current node, and must leave that node where it was.
    smooth->node = smooth->node0->next;
    EXPECT_EQ(og_spline_smooth_at_node(smooth, og_cos_angle_tol), 1);
    EXPECT_EQ(smooth->node, smooth->node0->next);
    og_free(&a);
    og_free(&b);
    og_free(&smooth);
}

TEST_F(Predicates, Planes) {
    og_spline* flat = make(2, 3, 3);  // (i, i^2 + 1, i^2 + 2): the plane y - z = -1
    double n[3];
    EXPECT_EQ(og_spline_plane(flat, n), 1);
    // The unit normal is (0, 1, -1) / sqrt(2); its sign is left open.
    EXPECT_NEAR(std::fabs(n[1]), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(n[0], 0.0, 1e-12);
    og_snode* last = og_spline_last_node(flat);
    last->Pw[2] += 1;
    EXPECT_EQ(og_spline_plane(flat, n), 0);
    og_spline* straight = make(1, 2, 3);
    for (og_snode* p = straight->node0; p != nullptr; p = p->next) {
        // Points with x = y = z lie on a line, which fits in many planes, hence -1 and not 1.
        p->Pw[1] = p->Pw[2] = p->Pw[0];
    }
    EXPECT_EQ(og_spline_plane(straight, n), -1);
    og_curve* planar = og_curve_new(2);
    EXPECT_EQ(og_curve_plane(planar, n), -2);
    // The spline is hung on by hand, so nbs has to be set with it. A curve in two coordinates has
    // the exact normal (0, 0, 1).
    planar->bs0 = make(1, 1);
    planar->nbs = 1;
    EXPECT_EQ(og_curve_plane(planar, n), 1);
    EXPECT_EQ(n[2], 1.0);
    og_free(&planar);
    og_free(&flat);
    og_free(&straight);

    // p, q, r, s are the corners of the unit square in z = 0; up is s raised by 1.
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {1, 1, 0}, s[3] = {0, 1, 0}, up[3] = {0, 1, 1};
    EXPECT_EQ(og_points_coplanar4(p, q, r, s), 1);
    EXPECT_EQ(og_points_coplanar4(p, q, r, up), 0);
    EXPECT_EQ(og_lines_plane(p, q, s, r, n), 1);
    EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-15);
    EXPECT_EQ(og_lines_plane(p, q, q, q, n), -1);
    EXPECT_EQ(og_quad_planar(p, q, r, s), 4);
    const double half[3] = {0.5, 0, 0}, off[3] = {0.5, 1e-3, 0};
    int degenerate = 0;
    EXPECT_EQ(og_points_near_line(p, half, q, 3, &degenerate), 1);
    EXPECT_EQ(og_points_near_line(p, off, q, 3, &degenerate), 0);
    // With both ends at p there is no line to measure from: the answer is 1, and the flag tells
    // this case apart.
    EXPECT_EQ(og_points_near_line(p, off, p, 3, &degenerate), 1);
    EXPECT_EQ(degenerate, 1);
    EXPECT_EQ(og_angle_class3(p, half, q, 0.01, 1e-6, 3), 1);
    EXPECT_EQ(og_angle_class3(p, r, q, 0.01, 1e-6, 3), 0);
    const double x[3] = {1, 0, 0}, far[3] = {3, 0, 0};
    EXPECT_EQ(og_segments_near(p, x, q, far, x, 1e-9, 3), 1);
    // The segment from s to far passes x = 1 at height 2/3, well away from the point (1, 0).
    EXPECT_EQ(og_segments_near(p, x, s, far, x, 1e-9, 3), 0);
}

TEST_F(Predicates, CurveEndsAndRatios) {
    og_curve* c = og_curve_new(2);
    c->bs0 = make(2, 2);
    c->nbs = 1;
    const double start[2] = {0, 1}, end[2] = {3, 10};
    double t = -1;
    EXPECT_EQ(og_curve_end_near(start, c, 1e-9, &t), -1);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(og_curve_end_near(end, c, 1e-9, &t), 1);
    EXPECT_EQ(t, 2.0);
    int flag = 5;
    EXPECT_EQ(og_curve_project(end, c, 1e-9, &t, &flag), 1);
    EXPECT_EQ(flag, 0);
    // With knots 0 0 1 2 2 the curve at t = 1 is halfway between the control points (1, 2) and (2,
    // 5).
    const double middle[2] = {1.5, 3.5};  // the point at t = 1
    EXPECT_EQ(og_curve_project(middle, c, 1e-9, &t, &flag), 1);
    EXPECT_NEAR(t, 1.0, 1e-12);
    // The tangent there is along (1, 3), so a shift of 0.01 in y is about 0.0032 from the curve,
    // beyond the tolerance of 1e-3.
    const double off[2] = {1.5, 3.51};
    EXPECT_EQ(og_curve_project(off, c, 1e-3, &t, &flag), 0);
    og_free(&c);

    int code = -1;
    EXPECT_EQ(og_ratio_difference(1e-9, 2e-9, 0.1, 1e6, 0, &code), 0.0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(og_ratio_difference(1e-9, 5.0, 0.1, 1e6, 0, &code), 1.0);
    EXPECT_EQ(code, 4);
    // With the flag 0 the reciprocals are compared, |1/2 - 1/4| / (1/2 + 1/4); with 1 the values
    // themselves, |2 - 4| / (2 + 4). Both come to 1/3 here.
    EXPECT_NEAR(og_ratio_difference(2.0, 4.0, 0.01, 1e6, 0, &code), 0.25 / 0.75, 1e-15);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(og_ratio_difference(2.0, 4.0, 0.0, 1e6, 1, &code), 2.0 / 6.0, 1e-15);
}

}  // namespace
