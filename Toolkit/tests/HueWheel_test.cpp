#include "Toolkit/Graphics/HueWheel.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double pi = std::numbers::pi;

TEST(HueWheel, AnglesAndHuesMapThroughTheTable) {
    EXPECT_EQ(omUI::hueWheelMap().size(), 13u);
    const struct Case {
        const char* what;
        double angle;
        double hue;
    } cases[] = {
        {"0", 0, 0},
        {"pi / 2", pi / 2, 47},
        {"pi", pi, 117},
        {"2 pi", 2 * pi, 360},
        {"-pi / 2 is one turn down", -pi / 2, 235 - 360},
        {"between two points: linear", pi / 12, 11.5},
        {"5 pi / 2 is one turn up", 5 * pi / 2, 47 + 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(omUI::wheelAngleToHue(c.angle), c.hue, 1e-9);
    }
    const struct Back {
        const char* what;
        double hue;
        double angle;
    } backs[] = {
        {"60", 60, 2 * pi / 3},
        {"390: 30 lies between the hues 23 and 34, plus one turn", 390, pi / 6 + (pi / 6) * 7 / 11 + 2 * pi},
        {"360", 360, 2 * pi},
        {"720 keeps one turn and ends on the last point", 720, 2 * pi},
        {"-10", -10, pi * 11 / 6 + (pi / 6) * 27 / 37 - 2 * pi},
    };
    for (const auto& c : backs) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(omUI::hueToWheelAngle(c.hue), c.angle, 1e-9);
    }
    for (double hue = -400; hue < 800; hue += 17.25) {  // the two are inverse
        EXPECT_NEAR(omUI::wheelAngleToHue(omUI::hueToWheelAngle(hue)), hue, 1e-9) << hue;
    }
    EXPECT_TRUE(std::isfinite(omUI::wheelAngleToHue(1e300)));  // a huge angle ends
}

TEST(HueWheel, UnitDegreeAndPercentConversionsClamp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(omUI::unitToDegrees(1.2), 360);
    EXPECT_EQ(omUI::unitToDegrees(0.5), 180);
    EXPECT_EQ(omUI::unitToDegrees(-0.1), 0);
    EXPECT_EQ(omUI::unitToDegrees(1e300), 360);
    EXPECT_EQ(omUI::unitToDegrees(nan), 0);
    EXPECT_EQ(omUI::unitToPercent(0.555), 56);
    EXPECT_EQ(omUI::unitToPercent(0.554), 55);
    EXPECT_EQ(omUI::unitToPercent(-3), 0);
    EXPECT_EQ(omUI::unitToPercent(7), 100);
    EXPECT_DOUBLE_EQ(omUI::percentToUnit(150), 1);
    EXPECT_DOUBLE_EQ(omUI::percentToUnit(25), 0.25);
    EXPECT_DOUBLE_EQ(omUI::percentToUnit(-1), 0);
    EXPECT_NEAR(omUI::degreesToUnit(90), 0.25, 1e-8);
    EXPECT_DOUBLE_EQ(omUI::degreesToUnit(400), 1);
    EXPECT_DOUBLE_EQ(omUI::degreesToUnit(-5), 0);
}

}  // namespace
