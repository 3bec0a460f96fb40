// Point, segment and parallelogram distances, with touching and parallel cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CurveKernel/Math/OgDistance.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

TEST(PointDistances, LinesAndPlanes) {
    double p[3] = {1, 2, 3}, q[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, foot[3];
    EXPECT_DOUBLE_EQ(og_point_line_distance(p, q, x), std::sqrt(13.0));
    EXPECT_DOUBLE_EQ(og_project_point_plane(p, q, z, foot), 3);
    EXPECT_EQ(foot[0], 1);
    EXPECT_EQ(foot[1], 2);
    EXPECT_EQ(foot[2], 0);
    double below[3] = {1, 2, -4};
    EXPECT_DOUBLE_EQ(og_point_plane_distance_abs(below, q, z, 3), 4);
}

TEST(PointDistances, ProjectOntoSegment) {
    struct Case {
        double p[2];
        bool clamped;
        double foot[2], t;
        int status;
        double distance;
    } cases[] = {
        {{2, 1}, true, {1, 0}, 1, 2, std::sqrt(2.0)},  // the distance to the clamped foot
        {{0.5, 1}, true, {0.5, 0}, 0.5, 0, 1},
        {{-3, 4}, true, {0, 0}, 0, 2, 5},
        {{2, 1}, false, {2, 0}, 2, 0, 1},
        {{1, 0}, true, {1, 0}, 1, 0, 0},  // on the end itself
    };
    double a[2] = {0, 0}, b[2] = {1, 0};
    for (const Case& c : cases) {
        double foot[2], t = -9;
        int status = -9;
        double d = c.clamped ? og_project_point_segment_clamped(a, b, c.p, foot, &t, 2, &status)
                             : og_project_point_segment(a, b, c.p, foot, &t, 2, &status);
        EXPECT_DOUBLE_EQ(d, c.distance) << c.p[0] << "," << c.p[1];
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_EQ(status, c.status);
        EXPECT_DOUBLE_EQ(foot[0], c.foot[0]);
        EXPECT_DOUBLE_EQ(foot[1], c.foot[1]);
    }
    // A degenerate segment answers its start, and the foot may be written over the query point.
    double p[2] = {3, 4}, t = 9;
    int status = 0;
    EXPECT_DOUBLE_EQ(og_project_point_segment(a, a, p, p, &t, 2, &status), 5);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(p[0], 0);
    // Higher dimensions work the same.
    double a5[5] = {0, 0, 0, 0, 0}, b5[5] = {0, 0, 0, 0, 2}, p5[5] = {1, 0, 0, 0, 1}, f5[5];
    EXPECT_DOUBLE_EQ(og_project_point_segment(a5, b5, p5, f5, &t, 5, &status), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
}

// Brute-force squared distance between two segments, the reference.
double sampled_segment_distance2(const double* p, const double* u, double len1, const double* q,
                                 const double* v, double len2) {
    double best = INFINITY;
    const int steps = 400;
    for (int i = 0; i <= steps; ++i) {
        double t = len1 * i / steps;
        // The inner minimum along the second segment is exact: project and clamp.
        double a[3];
        og_vec_add_scaled(p, t, u, a, 3);
        double o = og_clamp(og_vec_dot_diff(a, q, v, 3), 0.0, len2);
        double b[3];
        og_vec_add_scaled(q, o, v, b, 3);
        best = std::min(best, og_vec_dist2(a, b, 3));
    }
    return best;
}

TEST(SegmentDistances, StatedAndParallelCases) {
    double t, o, t2, o2;
    int parallel, single;
    // Crossing perpendicular unit segments one apart.
    double p[3] = {0, 0, 0}, x[3] = {1, 0, 0}, q[3] = {0.5, -0.5, 1}, y[3] = {0, 1, 0};
    EXPECT_DOUBLE_EQ(og_segment_segment_distance2(p, x, 1, q, y, 1, &t, &o, &t2, &o2, &parallel, &single, 3),
                     1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(o, 0.5);
    EXPECT_EQ(parallel, 0);
    EXPECT_EQ(single, 1);

    struct Case {
        double q[3], v[3], len2;
        double distance2;
        int parallel, single;
        double t, o;
    } cases[] = {
        // Collinear and overlapping: a stretch, not one pair.
        {{0.5, 0, 0}, {1, 0, 0}, 1, 0, 1, 0, 0.5, 0},
        // Parallel, overlapping, one apart: the stretch [0.5, 1] of the first.
        {{0.5, 1, 0}, {1, 0, 0}, 2, 1, 1, 0, 0.5, 0},
        // Parallel, opposite direction, beyond the end of the first: end to nearest end.
        {{4, 0, 0}, {-1, 0, 0}, 1, 4, 1, 1, 1, 1},
        // Parallel, entirely before the start.
        {{-3, 0, 0}, {1, 0, 0}, 1, 4, 1, 1, 0, 1},
        // Collinear, touching end to start: a stretch of length 0, both pairs within reach.
        {{1, 0, 0}, {1, 0, 0}, 1, 0, 1, 0, 1, 0},
        // Skew, clamped at both ends.
        {{2, 1, 0}, {0, 1, 0}, 1, 2, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        double d2 =
            og_segment_segment_distance2(p, x, 1, c.q, c.v, c.len2, &t, &o, &t2, &o2, &parallel, &single, 3);
        EXPECT_NEAR(d2, c.distance2, 1e-15) << c.q[0] << "," << c.q[1];
        EXPECT_EQ(parallel, c.parallel) << c.q[0];
        EXPECT_EQ(single, c.single) << c.q[0];
        EXPECT_DOUBLE_EQ(t, c.t) << c.q[0];
        EXPECT_DOUBLE_EQ(o, c.o) << c.q[0];
    }

    // Random segments against a dense sampling.
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> dist(-2, 2);
    for (int i = 0; i < 200; ++i) {
        double a[3] = {dist(rng), dist(rng), dist(rng)}, u[3] = {dist(rng), dist(rng), dist(rng)};
        double b[3] = {dist(rng), dist(rng), dist(rng)}, v[3] = {dist(rng), dist(rng), dist(rng)};
        og_vec_normalize(u, 3);
        og_vec_normalize(v, 3);
        double l1 = 0.2 + std::fabs(dist(rng)), l2 = 0.2 + std::fabs(dist(rng));
        double d2 =
            og_segment_segment_distance2(a, u, l1, b, v, l2, &t, &o, nullptr, nullptr, nullptr, nullptr, 3);
        double ref = sampled_segment_distance2(a, u, l1, b, v, l2);
        EXPECT_LE(d2, ref + 1e-12);
        EXPECT_NEAR(std::sqrt(d2), std::sqrt(ref), 2e-2 * (l1 + l2) / 400 + 1e-9);
        EXPECT_GE(t, 0);
        EXPECT_LE(t, l1);
        EXPECT_GE(o, 0);
        EXPECT_LE(o, l2);
    }
}

TEST(SegmentDistances, InPlaneForm) {
    double p[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, params[2];
    struct Case {
        double q[3];
        double distance2, g, l;
    } cases[] = {
        {{0.5, -0.5, 0}, 0, 0.5, 0.5},  // crossing inside both
        {{0.5, -0.5, 2}, 4, 0.5, 0.5},  // the same two apart along S
        {{2, -0.5, 0}, 1, 1, 0.5},      // beyond the first's end
        {{0.5, 1, 0}, 1, 0.5, 0},       // beyond the second's start
        {{2, 1, 0}, 2, 1, 0},           // both beyond: corner to corner
    };
    for (const Case& c : cases) {
        double d2 = og_segment_segment_distance2_plane(p, x, y, z, 1, 1, c.q, params);
        EXPECT_NEAR(d2, c.distance2, 1e-15) << c.q[0] << "," << c.q[1];
        EXPECT_NEAR(params[0], c.g, 1e-15);
        EXPECT_NEAR(params[1], c.l, 1e-15);
    }
    // Parallel directions have no crossing; the answer falls back to the general routine.
    double q[3] = {0.5, 1, 0};
    EXPECT_NEAR(og_segment_segment_distance2_plane(p, x, x, z, 1, 1, q, params), 1, 1e-15);
    EXPECT_TRUE(std::isfinite(params[0]) && std::isfinite(params[1]));
}

TEST(ParallelogramDistances, SegmentAgainstUnitSquare) {
    double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0};
    struct Case {
        double p[3], d[3], len, distance;
    } cases[] = {
        {{0.5, 0.5, -1}, {0, 0, 1}, 2, 0},          // crosses the interior
        {{0.25, 0.5, 2}, {1, 0, 0}, 0.5, 2},        // parallel, above the centre
        {{0.5, 0.5, 0}, {0, 0, 1}, 1, 0},           // starts on the face
        {{3, 0.5, -1}, {0, 0, 1}, 2, 2},            // crosses the plane outside: nearest edge x = 1
        {{2, 2, 0}, {1, 1, 0}, 1, std::sqrt(2.0)},  // in the plane, off the corner
        {{1, 0.5, 1}, {0, 0, -1}, 1, 0},            // touches the edge x = 1
    };
    for (const Case& k : cases) {
        double d[3];
        og_vec_copy(k.d, d, 3);
        og_vec_normalize(d, 3);
        EXPECT_NEAR(og_segment_parallelogram_distance(c, n, e1, e2, 1, 1, k.p, d, k.len), k.distance, 1e-14)
            << k.p[0] << "," << k.p[1] << "," << k.p[2];
    }
    // A skewed parallelogram: edges (1, 0, 0) and (0.6, 0.8, 0).
    double f[3] = {0.6, 0.8, 0}, inside[3] = {1.2, 0.4, 1}, outside[3] = {0.1, 0.7, 1}, down[3] = {0, 0, -1};
    EXPECT_NEAR(og_segment_parallelogram_distance(c, n, e1, f, 1, 1, inside, down, 2), 0, 1e-15);
    EXPECT_GT(og_segment_parallelogram_distance(c, n, e1, f, 1, 1, outside, down, 2), 0.1);
}

TEST(ParallelogramDistances, TwoParallelograms) {
    double c1[3] = {0, 0, 0}, c2[3] = {0, 0, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    EXPECT_EQ(og_parallelograms_within(c1, x, y, 1, 1, z, c2, x, y, z, 1, 1, 0.5), 0);
    EXPECT_EQ(og_parallelograms_within(c1, x, y, 1, 1, z, c2, x, y, z, 1, 1, 1), 1);
    // Side by side in one plane, a gap of 0.5 between them.
    double c3[3] = {1.5, 0, 0};
    EXPECT_EQ(og_parallelograms_within(c1, x, y, 1, 1, z, c3, x, y, z, 1, 1, 0.4), 0);
    EXPECT_EQ(og_parallelograms_within(c1, x, y, 1, 1, z, c3, x, y, z, 1, 1, 0.5), 1);
    // Crossing squares: the second stands upright through the first, off its centre.
    double c4[3] = {0, 0.5, -0.25}, yz_normal[3] = {0, -1, 0};
    EXPECT_EQ(og_parallelograms_within(c1, x, y, 1, 1, z, c4, x, z, yz_normal, 2, 1, 1e-9), 1);
    // Far apart along the line of centres.
    double c5[3] = {10, 10, 10};
    EXPECT_EQ(og_parallelograms_within(c1, x, y, 1, 1, z, c5, x, y, z, 1, 1, 1), 0);
}

}  // namespace
