// Signed distance to a line and the point-in-quadrilateral test.

#include <gtest/gtest.h>

#include <cmath>

#include "Base/PlaneGeometry.h"

namespace {

TEST(PlaneGeometry, SignedDistanceIsPositiveToTheLeft) {
    EXPECT_FLOAT_EQ(omSignedDistanceToLine(0, 1, 0, 0, 1, 0), 1);
    EXPECT_FLOAT_EQ(omSignedDistanceToLine(0, -1, 0, 0, 1, 0), -1);
    EXPECT_FLOAT_EQ(omSignedDistanceToLine(7, 0, 0, 0, 1, 0), 0);
    // Reversing the line flips the sign; the distance is to the infinite line.
    EXPECT_FLOAT_EQ(omSignedDistanceToLine(0, 1, 1, 0, 0, 0), -1);
    EXPECT_FLOAT_EQ(omSignedDistanceToLine(5, 5, 0, 0, 1, 1), 0);
    EXPECT_NEAR(omSignedDistanceToLine(0, 2, 0, 0, 1, 1), std::sqrt(2.0f), 1e-6f);

    EXPECT_TRUE(omIsRightOfLine(0, -1, 0, 0, 1, 0));
    EXPECT_FALSE(omIsRightOfLine(0, 1, 0, 0, 1, 0));
    EXPECT_FALSE(omIsRightOfLine(3, 0, 0, 0, 1, 0));  // on the line

    float dx = 0, dy = 0;
    omVectorBetween(3, 5, 1, 1, dx, dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 4);
    EXPECT_EQ(omDot2(1, 2, 3, 4), 11);
    EXPECT_EQ(omLength2(3, 4), 5);
}

TEST(PlaneGeometry, PointInQuadNeedsClockwiseCorners) {
    // Clockwise with y up.
    EXPECT_TRUE(omPointInQuad(0.5f, 0.5f, 0, 0, 0, 1, 1, 1, 1, 0));
    EXPECT_FALSE(omPointInQuad(0.5f, 0.5f, 1, 0, 1, 1, 0, 1, 0, 0));  // counter-clockwise
    EXPECT_FALSE(omPointInQuad(0, 0.5f, 0, 0, 0, 1, 1, 1, 1, 0));     // on an edge
    EXPECT_FALSE(omPointInQuad(1.5f, 0.5f, 0, 0, 0, 1, 1, 1, 1, 0));
    // A skewed quadrilateral.
    EXPECT_TRUE(omPointInQuad(2, 1, 0, 0, 1, 2, 4, 2, 3, 0));
    EXPECT_FALSE(omPointInQuad(0.2f, 1.5f, 0, 0, 1, 2, 4, 2, 3, 0));
}

}  // namespace
