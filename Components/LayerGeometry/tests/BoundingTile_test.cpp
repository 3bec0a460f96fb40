// The whole-pixel box around mapped points.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LayerGeometry/BoundingTile.h"

namespace {

// Runs boundingTile over a table of point lists, covering rounding, NaN and saturation, then over
// an empty list.
TEST(BoundingTile, Table) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        std::vector<omLinear::Point2f> points;
        int x, y, width, height;
    };
    const Case cases[] = {
        {{{2.4f, 3.6f}}, 2, 4, 0, 0},
        {{{0, 0}, {100, 50}}, 0, 0, 100, 50},
        {{{10.5f, 3.49f}, {-0.7f, -1.6f}, {4, 2}}, 0, -1, 11, 4},  // trunc toward zero: -0.2 gives 0
        {{{-2.5f, -2.5f}, {-1.2f, -0.6f}}, -2, -2, 2, 2},
        {{{NAN, 5}, {3, NAN}, {7, 9}}, 3, 5, 4, 4},  // NaN coordinates are passed over
        {{{NAN, NAN}}, 0, 0, 0, 0},
        {{{-1e10f, 0}, {1e10f, 1}}, kMin, 0, kMax, 1},
        {{{INFINITY, -INFINITY}}, kMax, kMin, 0, 0},
    };
    for (const Case& c : cases) {
        const ilTile tile = boundingTile(c.points);
        // The first point's x labels a failure, so every case needs at least one point; the empty
        // list is checked separately.
        EXPECT_EQ(tile.x, c.x) << c.points[0].x;
        EXPECT_EQ(tile.y, c.y) << c.points[0].x;
        // For -1e10 to 1e10 the corners saturate at kMin and kMax; their distance, 4294967295,
        // does not fit an int, so the width is held at kMax.
        EXPECT_EQ(tile.nx, c.width) << c.points[0].x;
        EXPECT_EQ(tile.ny, c.height) << c.points[0].x;
        EXPECT_EQ(tile.z, 0);
        EXPECT_EQ(tile.nz, 1);
    }

    const ilTile none = boundingTile({});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.nz, 1);
}

}  // namespace
