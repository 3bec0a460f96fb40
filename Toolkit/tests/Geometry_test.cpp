#include "Toolkit/Geometry/Rectangle.h"

#include <gtest/gtest.h>

#include "Toolkit/Geometry/Rounding.h"

namespace {

using omLinear::Point2d;
using omUI::Rectangle;

TEST(Rounding, HalvesGoAwayFromZero) {
    const struct {
        double in;
        int out;
    } cases[] = {{0.5, 1}, {-0.5, -1}, {1.4999, 1}, {2.5, 3}, {-2.5, -3}, {4.5, 5}, {-4.5, -5}, {0.0, 0},
                 {-0.49, 0}, {7.0, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(omUI::roundToInt(c.in), c.out) << c.in;
    }
}

TEST(Rectangle, ContainmentIsHalfOpen) {
    const Rectangle r(0, 0, 10, 10);
    const struct {
        Point2d point;
        bool inside;
    } points[] = {{{0, 0}, true},   {{9.9, 9.9}, true}, {{10, 5}, false}, {{5, 10}, false},
                  {{-0.1, 5}, false}, {{5, 0}, true}};
    for (const auto& p : points) {
        EXPECT_EQ(r.containsPoint(p.point), p.inside) << p.point.x << ", " << p.point.y;
    }
    EXPECT_FALSE(Rectangle(0, 0, 0, 10).containsPoint(Point2d(0, 5))) << "zero width holds nothing";

    EXPECT_FALSE(r.containsRect(r)) << "the far corner lies on the right and top edges";
    EXPECT_TRUE(r.containsRect(Rectangle(1, 1, 8, 8)));
    EXPECT_FALSE(r.containsRect(Rectangle(1, 1, 9, 8)));
}

TEST(Rectangle, IntersectAndUnite) {
    const Rectangle base(0, 0, 10, 10);
    const struct {
        Rectangle other;
        bool answer;
        Rectangle result;  // (-1, ...) keeps the sentinel: the result is left alone
    } cases[] = {
        {{10, 0, 5, 5}, false, {-1, -1, -1, -1}},  // touching on the right edge
        {{0, 10, 5, 5}, false, {-1, -1, -1, -1}},  // touching on the top edge
        {{-5, 0, 5, 5}, false, {-1, -1, -1, -1}},  // touching on the left edge
        {{5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{-2, -2, 20, 20}, true, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        Rectangle result(-1, -1, -1, -1);
        EXPECT_EQ(base.intersect(c.other, result), c.answer) << c.other.x();
        EXPECT_EQ(result, c.result) << c.other.x();
    }

    Rectangle united;
    EXPECT_TRUE(base.unite(Rectangle(20, -5, 5, 5), united));
    EXPECT_EQ(united, Rectangle(0, -5, 25, 15));
    EXPECT_FALSE(Rectangle().unite(Rectangle(), united));

    EXPECT_TRUE(Rectangle(3, 4, 0, 1e-13).isEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 0, 5).isEmpty()) << "one zero side alone is not empty";
    EXPECT_NE(Rectangle(0, 0, 1, 1), Rectangle(0, 0, 1, 1.0000001));
}

}  // namespace
