// The perspective record's defaults and text form, and the snap decision of the line and fisheye
// calculators on hand-made geometry.
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Commands/CommandManager/VanishingPointRecord.h"
#include "Tools/Guides/VanishingPointSnap.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Unit vector for an angle in degrees. At 90 degrees the first part comes out near 6e-17 and not
// as a true zero, so tests that expect an exact coordinate also cover that leftover.
void unit(double degrees, float out[2]) {
    out[0] = float(std::cos(degrees * kPi / 180)), out[1] = float(std::sin(degrees * kPi / 180));
}

TEST(PerspectiveGuidesData, DefaultsSpreadTheVanishingPointsOverTheCanvas) {
    TpPerspectiveGuidesData data;
    EXPECT_FALSE(data.initialised);
    data.initDefaults(10, 20, 805, 603);
    EXPECT_TRUE(data.initialised);
    EXPECT_EQ(data.mode, 1);
    // Integer arithmetic: 805 / 10 = 80, 603 / 2 = 301.
    const float expected[7][2] = {{412, 321}, {90, 321}, {735, 321}, {90, 80}, {735, 80}, {412, 563}, {412, 321}};
    // With the origin (10, 20) the centre is 10 + 402 = 412 and 20 + 301 = 321. The outer points
    // sit a tenth in from the edges: 10 + 80 = 90, 10 + 805 - 80 = 735, 20 + 60 = 80 and 20 + 603
    // - 60 = 563.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(data.points[i][0], expected[i][0]) << i;
        EXPECT_EQ(data.points[i][1], expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(data.radius, 0.4f * 603);
    // Points 8 and 9 lie on the circle around point 6, one radius of 241.2 away: the first in y,
    // the second in x towards the left.
    EXPECT_NEAR(data.points[8][0], 412, 1e-3);
    EXPECT_NEAR(data.points[8][1], 321 + 0.4f * 603, 1e-3);
    EXPECT_NEAR(data.points[9][0], 412 - 0.4f * 603, 1e-3);
    float p[2];
    // The first argument picks a block and the second an entry within it: entry 1 of the two-point
    // block is points[2], at x = 735.
    data.guidesPoint(2, 1, p);
    EXPECT_EQ(p[0], 735);
    data.guidesPoint(0, 1, p);  // outside the one-point block
    // p still held 735 from the call before, so the 0 was written by this call and is not a
    // leftover.
    EXPECT_EQ(p[0], 0);
}

TEST(PerspectiveGuidesData, TextRoundTripAndRejectedTexts) {
    TpPerspectiveGuidesData data;
    EXPECT_EQ(data.formatGuidesData(0, 0), "") << "a record never initialised is written as nothing";
    data.initDefaults(0, 0, 400, 300);
    data.mode = 3;
    // Four decimals, although the text carries three. It is written as 123.457, which is why the
    // values read back are compared within half of the last place, 0.0005.
    data.points[6][0] = 123.4567f;
    data.radius = 77.125f;
    const std::string text = data.formatGuidesData(0, 0);
    EXPECT_EQ(text.substr(0, 20), "3, {200.000, 150.000");

    TpPerspectiveGuidesData back;
    ASSERT_TRUE(back.parseGuidesData(text.c_str()));
    EXPECT_EQ(back.mode, 3);
    EXPECT_TRUE(back.initialised);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(back.points[i][0], data.points[i][0], 5e-4) << i;
        EXPECT_NEAR(back.points[i][1], data.points[i][1], 5e-4) << i;
    }
    EXPECT_NEAR(back.radius, 77.125f, 5e-4);
    // The text holds the mode, seven points and the radius. The circle's points are not in it and
    // must follow from the values read: 123.457 + 77.125 = 200.582.
    EXPECT_NEAR(back.points[7][0], 123.457f + 77.125f, 1e-3) << "circle points rebuilt from centre and radius";

    // A locale with a decimal comma (the program runs under the user's) changes nothing.
    const std::string savedLocale = std::setlocale(LC_NUMERIC, nullptr);
    // Skipped where this locale is not installed; setlocale then returns null and changes nothing.
    // The old name was copied into a string because a later setlocale call may overwrite the one
    // returned.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(data.formatGuidesData(0, 0), text);
        ASSERT_TRUE(back.parseGuidesData(text.c_str()));
        EXPECT_NEAR(back.radius, 77.125f, 5e-4);
        std::setlocale(LC_NUMERIC, savedLocale.c_str());
    }
    // The writer adds the canvas origin and the reader keeps it.
    ASSERT_TRUE(back.parseGuidesData(data.formatGuidesData(5, -7).c_str()));
    EXPECT_NEAR(back.points[1][0], data.points[1][0] + 5, 5e-4);
    EXPECT_NEAR(back.points[1][1], data.points[1][1] - 7, 5e-4);

    // Far-off vanishing points make a long line, which is still whole.
    for (int i = 1; i < 6; ++i) {
        // Written out in full, each of these takes 36 characters: a sign, 31 digits and three
        // decimals with their point. Five of them push the line past 256.
        data.points[i][0] = -3.0e30f;
    }
    ASSERT_GT(data.formatGuidesData(0, 0).size(), 256u);
    ASSERT_TRUE(back.parseGuidesData(data.formatGuidesData(0, 0).c_str()));
    EXPECT_FLOAT_EQ(back.points[3][0], -3.0e30f);

    // A full record has 16 numbers: the mode, 14 coordinates and the radius. Cutting at the last
    // comma drops the radius.
    const std::string fifteen = text.substr(0, text.rfind(','));
    for (const std::string& bad : {fifteen, std::string(""), std::string("7") + text.substr(1),
                                   std::string("-1") + text.substr(1), std::string("1, {nan, 1}") + text.substr(18),
                                   std::string("garbage")}) {
        SCOPED_TRACE(bad);
        TpPerspectiveGuidesData record;
        // The record starts out initialised, so the false flag below shows that a rejected text
        // clears it.
        record.initDefaults(0, 0, 10, 10);
        EXPECT_FALSE(record.parseGuidesData(bad.c_str()));
        EXPECT_FALSE(record.initialised) << "the defaults are built again when the guides are next shown";
    }
}

TEST(VanishingPointSnap, DecisionDistanceFollowsTheSpreadOfTheLines) {
    struct Case {
        double a, b, c;  // directions in degrees
        float distance;
    };
    // The distance is 30 - 15 x angle / 60, with the smallest angle between two of the lines.
    // Direction does not count, so 0 and 180 degrees are one line with an angle of 0, giving 30.
    // Three lines can be at most 60 degrees apart, which gives the least distance, 15. For 10, 100
    // and 55 degrees the smallest angle is 45, giving 18.75.
    for (const Case& k : {Case{0, 0, 90, 30.0f}, Case{0, 60, 120, 15.0f}, Case{0, 90, 90, 30.0f},
                          Case{10, 100, 55, 30.0f - 15.0f * 45.0f / 60.0f}, Case{0, 90, 180, 30.0f}}) {
        SCOPED_TRACE(k.b);
        float d[3][2];
        unit(k.a, d[0]), unit(k.b, d[1]), unit(k.c, d[2]);
        TpSnapCalculator calc;
        const float s[2] = {100, 100};
        calc.setUp(s, d[0], d[1], d[2]);
        EXPECT_NEAR(calc.decisionDistance(), k.distance, 1e-4);
    }
    float d[3][2];
    unit(0, d[0]), unit(90, d[1]), unit(45, d[2]);
    // One calculator is now set up several times over, and each setUp() has to replace the
    // distance left by the one before.
    TpSnapCalculator calc;
    const float s[2] = {100, 100};
    calc.setUp(s, d[0], d[1], d[2]);
    EXPECT_NEAR(calc.decisionDistance(), 18.75f, 1e-4) << "45 degrees between the closest pair";
    unit(0, d[0]), unit(90, d[1]), unit(180, d[2]);
    calc.setUp(s, d[0], d[1], d[1]);
    EXPECT_NEAR(calc.decisionDistance(), 30.0f, 1e-4);
    calc.setUp(s, d[0], d[1], d[0]);
    unit(0, d[0]), unit(60, d[1]), unit(120, d[2]);
    calc.setUp(s, d[0], d[1], d[2]);
    // The start is at x = 100, so these moves are 14.9 and 15.1 pixels long, one on each side of
    // the limit.
    const float near[2] = {114.9f, 100}, far[2] = {115.1f, 100};
    EXPECT_FALSE(calc.decide(near)) << "60 degrees apart: undecided until 15 pixels";
    EXPECT_TRUE(calc.decide(far));
    EXPECT_EQ(calc.chosen(), 0);
}

TEST(VanishingPointSnap, ChoiceTiesLockAndProjection) {
    float d[3][2];
    unit(0, d[0]), unit(90, d[1]), unit(90, d[2]);
    const float s[2] = {10, 20};
    TpSnapCalculator calc;
    calc.setUp(s, d[0], d[1], d[2]);
    // 60 pixels along the line that 1 and 2 share. Equal lines make the limit 30, so this is far
    // enough to decide.
    const float up[2] = {10, 80};
    ASSERT_TRUE(calc.decide(up));
    EXPECT_EQ(calc.chosen(), 1) << "equal lines: the first entered wins";
    float x = 33, y = 71;
    calc.project(x, y);
    EXPECT_EQ(x, 10.0f) << "a vertical line sets x exactly";
    EXPECT_EQ(y, 71.0f);

    // Against the movement 45 degrees between 0 and 90: the lower-numbered line.
    calc.setUp(s, d[0], d[1], d[2]);
    // A move of (30, 30) is 42.4 pixels long, past the limit of 30, and equally far from both
    // directions.
    const float diagonal[2] = {40, 50};
    ASSERT_TRUE(calc.decide(diagonal));
    EXPECT_EQ(calc.chosen(), 0);

    // Within 0.01 in both coordinates nothing is decided, whatever the distance.
    calc.setUp(s, d[0], d[1], d[2]);
    const float still[2] = {10.005f, 20.005f};
    EXPECT_FALSE(calc.decide(still));

    // A locked direction decides at the first move, however short.
    calc.setForced(2);
    calc.setUp(s, d[0], d[1], d[2]);
    const float nudge[2] = {10.5f, 20};
    EXPECT_TRUE(calc.decide(nudge));
    EXPECT_EQ(calc.chosen(), 2);

    // Oblique: the foot of the perpendicular.
    unit(30, d[0]);
    // The lock outlasts setUp(), so it has to be released explicitly before the lines compete
    // again.
    calc.setForced(-1);
    calc.setUp(s, d[0], d[1], d[1]);
    const float along[2] = {10 + 40 * d[0][0], 20 + 40 * d[0][1] + 3};
    ASSERT_TRUE(calc.decide(along));
    // A point 100 pixels along the 30-degree line and 5 to its side. Projection has to take away
    // the 5 and keep the 100.
    x = 10 + 100 * d[0][0] - 5 * d[0][1], y = 20 + 100 * d[0][1] + 5 * d[0][0];
    calc.project(x, y);
    EXPECT_NEAR(x, 10 + 100 * d[0][0], 1e-3);
    EXPECT_NEAR(y, 20 + 100 * d[0][1], 1e-3);

    // The straight modifier: two lines and 15 pixels.
    calc.setUpStraight(s, d[0], d[1]);
    const float short14[2] = {24, 20};
    EXPECT_FALSE(calc.decide(short14));
    const float long16[2] = {10, 36};
    EXPECT_TRUE(calc.decide(long16));
    EXPECT_EQ(calc.chosen(), 1);
}

TEST(VanishingPointSnap, FisheyeArcsRadialLineAndOutside) {
    const float c[2] = {500, 400};
    const float R = 200;
    float axes[2][2];
    unit(0, axes[0]), unit(90, axes[1]);
    TpFishEyeSnapCalculator calc;

    const float outside[2] = {800, 400};
    // The start is 300 pixels from the centre of a circle of radius 200. No line or arc applies
    // there, which shows as chosen -1 and kind 1, and project() leaves points as they are.
    calc.setUp(outside, c, R, axes);
    const float anywhere[2] = {900, 500};
    EXPECT_TRUE(calc.decide(anywhere)) << "outside the circle: decided at once, and free";
    EXPECT_EQ(calc.chosen(), -1);
    EXPECT_EQ(calc.kind(), 1);
    float x = 901, y = 502;
    calc.project(x, y);
    EXPECT_EQ(x, 901.0f);
    calc.setForced(1);
    calc.setUp(outside, c, R, axes);
    EXPECT_TRUE(calc.decide(anywhere));
    EXPECT_EQ(calc.chosen(), -1) << "a locked direction leaves an outside stroke free";
    // Released here, or the lock on 1 would decide the inside cases that follow.
    calc.setForced(-1);

    // Start above the centre: arc 1 bends through the ends of the horizontal axis.
    const float s[2] = {500, 500};
    calc.setUp(s, c, R, axes);
    const float sideways[2] = {520, 502};
    EXPECT_FALSE(calc.decide(sideways)) << "30 pixels before deciding";
    const float further[2] = {540, 497};
    calc.setUp(s, c, R, axes);
    // This move is 31.0 pixels long, just past the limit of 30; the sideways one above was 20.1.
    const float far[2] = {531, 499};
    ASSERT_TRUE(calc.decide(far));
    ASSERT_EQ(calc.chosen(), 1);
    EXPECT_EQ(calc.kind(), 2);
    // The arc is the circle through both ends of an axis and the start of the stroke, so it is
    // fixed by setUp() and does not depend on the move.
    const TpPGCircle& arc = calc.arc(1);
    // Through (300, 400), (700, 400) and (500, 500): centre (500, 250), radius 250.
    EXPECT_NEAR(arc.center[0], 500, 1e-3);
    EXPECT_NEAR(arc.center[1], 250, 1e-3);
    EXPECT_NEAR(arc.radius, 250, 1e-3);
    // The point (560, 467) is 225 pixels from the arc's centre, inside the circle, and has to move
    // out to 250.
    x = further[0] + 20, y = further[1] - 30;
    calc.project(x, y);
    EXPECT_NEAR(std::hypot(x - 500, y - 250), 250, 1e-2);
    x = 1000, y = 0;  // beyond the arc's end: its end point
    calc.project(x, y);
    EXPECT_NEAR(x, 700, 1e-3);
    EXPECT_NEAR(y, 400, 1e-3);

    // Radially outwards.
    calc.setUp(s, c, R, axes);
    // Forty pixels almost straight away from the centre. Candidate 0 is the radial line through
    // the start, here x = 500, and kind 0 marks a straight line.
    const float out[2] = {501, 540};
    ASSERT_TRUE(calc.decide(out));
    EXPECT_EQ(calc.chosen(), 0);
    EXPECT_EQ(calc.kind(), 0);
    x = 520, y = 590;
    calc.project(x, y);
    EXPECT_EQ(x, 500.0f);

    // On an axis the arc is the axis itself; at the centre only the axes compete.
    const float onAxis[2] = {600, 400};
    calc.setUp(onAxis, c, R, axes);
    const float right[2] = {640, 401};
    ASSERT_TRUE(calc.decide(right));
    EXPECT_EQ(calc.chosen(), 0) << "the radial line there runs along the axis and comes first";
    calc.setForced(1);
    calc.setUp(onAxis, c, R, axes);
    ASSERT_TRUE(calc.decide(right));
    // The start and the two axis ends lie on one line, through which no finite circle passes, so
    // the locked arc is treated as a straight line. The finite x below checks that no division by
    // zero reached the result.
    EXPECT_EQ(calc.kind(), 0);
    x = 650, y = 410;
    calc.project(x, y);
    EXPECT_EQ(y, 400.0f);
    EXPECT_TRUE(std::isfinite(x));
    calc.setForced(-1);
    // A start at the centre has no radial direction, so candidate 0 drops out.
    calc.setUp(c, c, R, axes);
    const float diagonal[2] = {530, 440};
    ASSERT_TRUE(calc.decide(diagonal));
    // The move (30, 40) points at 53 degrees, 37 from the vertical axis and 53 from the horizontal
    // one, so the vertical axis, candidate 2, wins.
    EXPECT_EQ(calc.chosen(), 2);
}

}  // namespace
