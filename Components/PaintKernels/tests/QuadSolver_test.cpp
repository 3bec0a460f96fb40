// The quadrilateral solvers against the forward maps they invert.

#include <gtest/gtest.h>

#include <cmath>

#include "PaintKernels/QuadSolver.h"

namespace {

// The bilinear forward map Q(s, t) of a quad.
void bilinear(const float q[8], float s, float t, float& x, float& y) {
    x = q[0] + s * (q[6] - q[0]) + t * (q[2] - q[0]) + s * t * (q[0] - q[2] + q[4] - q[6]);
    y = q[1] + s * (q[7] - q[1]) + t * (q[3] - q[1]) + s * t * (q[1] - q[3] + q[5] - q[7]);
}

TEST(QuadSolver, RectangleCornersMapToTheUnitSquare) {
    float rect[8];
    QuadSolver::quadFromRect(0, 0, 100, 50, rect);
    EXPECT_TRUE(QuadSolver::isParallelogram(rect));
    const CornerWarpSolver corner(100, 50, 1, 1, rect);
    const PerspectiveWarpSolver perspective(100, 50, 1, 1, rect);
    struct Case {
        float x, y, s, t;
    };
    for (const QuadSolver* solver : {static_cast<const QuadSolver*>(&corner), static_cast<const QuadSolver*>(&perspective)}) {
        for (const Case& c : {Case{0, 0, 0, 0}, Case{100, 0, 1, 0}, Case{100, 50, 1, 1}, Case{0, 50, 0, 1},
                              Case{25, 10, 0.25f, 0.2f}}) {
            float s = c.x, t = c.y;
            ASSERT_TRUE(solver->solve(s, t));
            EXPECT_NEAR(s, c.s, 1e-5);
            EXPECT_NEAR(t, c.t, 1e-5);
        }
    }
}

// Each branch of the corner solver inverts the forward map inside the quad.
TEST(QuadSolver, CornerSolverInvertsTheBilinearMap) {
    struct Case {
        const char* name;
        float q[8];
    };
    const Case cases[] = {
        {"p0p3 parallel to p1p2", {0, 0, -10, 50, 110, 50, 100, 0}},
        {"p0p1 parallel to p3p2", {0, 0, 0, 50, 100, 70, 100, -20}},
        {"general convex", {0, 0, 5, 60, 90, 45, 110, -5}},
        {"general, other orientation", {10, 5, 0, 80, 120, 90, 100, 0}},
    };
    for (const Case& c : cases) {
        const CornerWarpSolver solver(1, 1, 1, 1, c.q);
        for (float s : {0.1f, 0.5f, 0.9f}) {
            for (float t : {0.2f, 0.5f, 0.8f}) {
                float x, y;
                bilinear(c.q, s, t, x, y);
                ASSERT_TRUE(solver.solve(x, y)) << c.name;
                EXPECT_NEAR(x, s, 1e-3) << c.name;
                EXPECT_NEAR(y, t, 1e-3) << c.name;
            }
        }
    }
}

TEST(QuadSolver, DegenerateAndHorizonCases) {
    // Every corner at one point: no solution, and the point keeps its value.
    const float point[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    const CornerWarpSolver degenerate(10, 10, 1, 1, point);
    float x = 3, y = 4;
    EXPECT_FALSE(degenerate.solve(x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // A strongly concave quad and a point far outside: a negative discriminant.
    const float concave[8] = {0, 0, 40, 10, 0, 100, 100, 40};
    const CornerWarpSolver dart(1, 1, 1, 1, concave);
    int32_t unsolved = 0;
    for (float px = -1000; px <= 1000; px += 50) {
        for (float py = -1000; py <= 1000; py += 50) {
            x = px, y = py;
            if (!dart.solve(x, y)) {
                ++unsolved;
                EXPECT_EQ(x, px);
                EXPECT_EQ(y, py);
            }
        }
    }
    EXPECT_GT(unsolved, 0);

    // A trapezoid in perspective: its corners come back, and a point on the horizon is marked outside.
    const float trapezoid[8] = {40, 0, 0, 100, 100, 100, 60, 0};
    const PerspectiveWarpSolver perspective(100, 100, 1, 1, trapezoid);
    const float corners[4][4] = {{40, 0, 0, 0}, {0, 100, 0, 1}, {100, 100, 1, 1}, {60, 0, 1, 0}};
    for (const auto& c : corners) {
        float s = c[0], t = c[1];
        ASSERT_TRUE(perspective.solve(s, t));
        EXPECT_NEAR(s, c[2], 1e-4);
        EXPECT_NEAR(t, c[3], 1e-4);
    }
    float s = 50, t = -25;  // where the legs meet, on the horizon
    ASSERT_TRUE(perspective.solve(s, t));
    EXPECT_TRUE(s == 101 || t == 101);
}

}  // namespace

namespace {

TEST(QuadSolver, APerspectiveQuadWithoutAreaHasNoSolution) {
    const float flat[8] = {0, 0, 5, 5, 10, 10, 5, 5};  // all four on one line
    const float point[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    for (const float* q : {flat, point}) {
        const PerspectiveWarpSolver solver(10, 10, 1, 1, q);
        float x = 1, y = 2;
        EXPECT_FALSE(solver.solve(x, y));
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
    }
}

}  // namespace
