// fitStrokeToShape: which shape answers for a stroke at each level, and what comes back for strokes that
// cannot be fitted.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

#include "StrokeSamples.h"
#include "Tools/Fitting/ConfigurableEllipse.h"
#include "Tools/Fitting/ConfigurableQuad.h"
#include "Tools/Fitting/ConfigurableTriangle.h"
#include "Tools/Fitting/Kcurve.h"
#include "Tools/Fitting/ShapeFitting.h"

namespace {

using namespace PredictedPath;

enum Kind { kLine, kTriangle, kQuad, kEllipse, kCircle, kCurve, kOther };
const char* const kKindNames[] = {"line", "triangle", "rectangle", "ellipse", "circle", "free curve", "other"};

bool same(const std::vector<PathPoint>& a, const std::vector<PathPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].attributes != b[i].attributes) return false;
    }
    return true;
}

// Which shape's output the result is, found by fitting each shape alone.
Kind kindOf(const std::vector<PathPoint>& result, const std::vector<PathPoint>& input, bool snap,
            const ShapeFitParameters& level) {
    if (same(result, ConfigurableLine(input, snap, level.spacing).points())) return kLine;
    if (same(result, ConfigurableTriangle(input, snap, level.spacing).points())) return kTriangle;
    if (same(result, ConfigurableQuad(input, true, level.spacing).points())) return kQuad;
    const ConfigurableEllipse ellipse(input, snap, level.spacing, level.circleMargin);
    if (same(result, ellipse.points())) return ellipse.semiMajor() == ellipse.semiMinor() ? kCircle : kEllipse;
    if (same(result, Kcurve(input, level.spacing, level.smoothingFactor * 200.0).points())) return kCurve;
    return kOther;
}

// A stroke of 500 units bowed sideways by sag in the middle.
std::vector<PathPoint> bowed(double sag) {
    std::vector<PathPoint> points;
    for (int i = 0; i <= 200; ++i) {
        const double t = i / 200.0;
        points.push_back(stroke::at(static_cast<float>(200 + 500 * t), static_cast<float>(300 + 4 * sag * t * (1 - t))));
    }
    return stroke::finish(points, 0.5, 2);
}

// A superellipse |x / 300|^e + |y / 200|^e = 1, from a rounded ellipse (e = 2) towards a rectangle,
// started at a corner.
std::vector<PathPoint> superellipse(double e) {
    std::vector<PathPoint> points;
    for (int i = 0; i <= 600; ++i) {
        const double t = std::numbers::pi / 4 + 2 * std::numbers::pi * i / 600;
        const double c = std::cos(t);
        const double s = std::sin(t);
        points.push_back(stroke::at(static_cast<float>(600 + 300 * std::copysign(std::pow(std::fabs(c), 2 / e), c)),
                                    static_cast<float>(400 + 200 * std::copysign(std::pow(std::fabs(s), 2 / e), s))));
    }
    return stroke::finish(points, 0.5, 3);
}

// An equilateral triangle whose sides bow outwards by bulge in their middles.
std::vector<PathPoint> bulgedTriangle(double bulge) {
    const std::vector<Vec2f> c = stroke::equilateral(600, 400, 200, 90);
    std::vector<PathPoint> points;
    for (int j = 0; j < 3; ++j) {
        const Vec2f a = c[j];
        const Vec2f b = c[(j + 1) % 3];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = (b.y - a.y) / length;
        const double ny = -(b.x - a.x) / length;
        for (int i = 0; i < 150 + (j == 2 ? 1 : 0); ++i) {
            const double t = i / 150.0;
            const double out = -bulge * 4 * t * (1 - t);
            points.push_back(stroke::at(static_cast<float>(a.x + t * (b.x - a.x) + out * nx),
                                        static_cast<float>(a.y + t * (b.y - a.y) + out * ny)));
        }
    }
    return stroke::finish(points, 0.5, 4);
}

class FittingTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(&m_trace); }
    void TearDown() override { setFitTrace(&std::cout); }
    std::ostringstream m_trace;
};

TEST_F(FittingTest, ShapesByLevel) {
    struct Case {
        const char* name;
        std::vector<PathPoint> input;
        Kind expected[5];  // levels 1 to 5
    };
    const Case cases[] = {
        {"noisy line", stroke::line(100, 200, 700, 260, 2, 1.0), {kLine, kLine, kLine, kLine, kLine}},
        // A thin full ellipse passes the ellipse fit too, but the line is tried first.
        {"thin ellipse", stroke::ellipse(500, 300, 300, 3, 10, 0, 360, 2, 0.3), {kLine, kLine, kLine, kLine, kLine}},
        {"triangle", stroke::polygon(stroke::equilateral(600, 400, 200, 30), 2, 1.0), {kTriangle, kTriangle, kTriangle, kTriangle, kTriangle}},
        {"rectangle", stroke::polygon(stroke::rectangle(700, 500, 500, 300), 2, 1.0), {kQuad, kQuad, kQuad, kQuad, kQuad}},
        {"square on a corner", stroke::polygon(stroke::rectangle(700, 500, 300, 300, 45), 2, 1.0), {kQuad, kQuad, kQuad, kQuad, kQuad}},
        {"ellipse", stroke::ellipse(1500, 900, 300, 160, 35, 0, 365, 2, 1.0), {kEllipse, kEllipse, kEllipse, kEllipse, kEllipse}},
        {"circle", stroke::ellipse(800, 600, 180, 180, 0, 0, 365, 2, 1.0), {kCircle, kCircle, kCircle, kCircle, kCircle}},
        // An axis ratio of 1.25 is a circle only with the wider margin of levels 4 and 5.
        {"ellipse of ratio 1.25", stroke::ellipse(800, 600, 250, 200, 30, 0, 365, 2, 0.5), {kEllipse, kEllipse, kEllipse, kCircle, kCircle}},
        // Near misses: a bowed line is a line only where its error is allowed...
        {"line bowed by 10", bowed(10), {kCurve, kCurve, kLine, kLine, kLine}},
        {"line bowed by 14", bowed(14), {kCurve, kCurve, kCurve, kLine, kLine}},
        {"line bowed by 18", bowed(18), {kCurve, kCurve, kCurve, kCurve, kLine}},
        {"line bowed by 22", bowed(22), {kCurve, kCurve, kCurve, kCurve, kCurve}},
        // ...a triangle with bulging sides is a triangle only at the more tolerant levels...
        {"triangle bulged by 10", bulgedTriangle(10), {kTriangle, kTriangle, kTriangle, kTriangle, kTriangle}},
        {"triangle bulged by 15", bulgedTriangle(15), {kCurve, kTriangle, kTriangle, kTriangle, kTriangle}},
        {"triangle bulged by 30", bulgedTriangle(30), {kCurve, kCurve, kCurve, kTriangle, kTriangle}},
        {"triangle bulged by 40", bulgedTriangle(40), {kCurve, kCurve, kCurve, kCurve, kTriangle}},
        // ...and between the ellipse and the rectangle, the ellipse wins where both pass and it fits better.
        {"superellipse 2", superellipse(2), {kEllipse, kEllipse, kEllipse, kEllipse, kEllipse}},
        {"superellipse 3.5", superellipse(3.5), {kQuad, kEllipse, kEllipse, kEllipse, kEllipse}},
        {"superellipse 5", superellipse(5), {kQuad, kEllipse, kEllipse, kEllipse, kEllipse}},
        {"superellipse 12", superellipse(12), {kQuad, kQuad, kQuad, kQuad, kQuad}},
    };
    for (const Case& c : cases) {
        for (int level = 1; level <= 5; ++level) {
            const std::vector<PathPoint> result = fitStrokeToShape(c.input, true, shapeFitParameters(level));
            EXPECT_STREQ(kKindNames[kindOf(result, c.input, true, shapeFitParameters(level))],
                         kKindNames[c.expected[level - 1]])
                << c.name << " at level " << level;
        }
    }
}

TEST_F(FittingTest, ClosedShapeDecisionTable) {
    const ShapeFitParameters& level = shapeFitParameters(2);  // rectangle 0.01, ellipse 0.0008
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double quad, ellipse;
        ClosedShapeChoice expected;
    };
    const Case cases[] = {
        {0.0005, 0.0005, ClosedShapeChoice::Ellipse},  // a tie goes to the ellipse
        {0.0004, 0.0006, ClosedShapeChoice::Quad},     // both pass, the ellipse fits worse
        {0.009, 0.0009, ClosedShapeChoice::Quad},      // the ellipse fails its threshold
        {0.01f, 0.0007, ClosedShapeChoice::Ellipse},   // the rectangle at its threshold fails
        {0.02, 0.0007, ClosedShapeChoice::Ellipse},
        {0.02, 0.0008f, ClosedShapeChoice::Neither},   // the ellipse at its threshold fails
        {kRejected, kRejected, ClosedShapeChoice::Neither},
        {kNaN, 0.0001, ClosedShapeChoice::Ellipse},
        {0.001, kNaN, ClosedShapeChoice::Quad},
        {kNaN, kNaN, ClosedShapeChoice::Neither},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseClosedShape(c.quad, c.ellipse, level), c.expected) << c.quad << " " << c.ellipse;
    }
}

TEST_F(FittingTest, ShapesAreTriedLazily) {
    // A line stroke builds only the line; an open bowed stroke tries every shape (the triangle and the
    // rectangle reject an open stroke before they report) and ends as the free curve.
    fitStrokeToShape(stroke::line(100, 100, 600, 100, 2, 0.5), true, shapeFitParameters(2));
    const std::string lineOnly = m_trace.str();
    EXPECT_EQ(lineOnly.rfind("line error ", 0), 0u);
    EXPECT_EQ(std::count(lineOnly.begin(), lineOnly.end(), '\n'), 1);

    m_trace.str("");
    fitStrokeToShape(bowed(22), true, shapeFitParameters(2));
    std::istringstream lines(m_trace.str());
    std::vector<std::string> labels;
    for (std::string line; std::getline(lines, line);) {
        labels.push_back(line.substr(0, line.find(" error ")));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"line", "ellipse", "kcurve"}));

    m_trace.str("");
    fitStrokeToShape(stroke::polygon(stroke::equilateral(600, 400, 200, 30), 2), true, shapeFitParameters(2));
    EXPECT_EQ(m_trace.str().find("quad"), std::string::npos);
    EXPECT_NE(m_trace.str().find("triangle error "), std::string::npos);
}

TEST_F(FittingTest, StrokesThatCannotBeFitted) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::vector<PathPoint> huge = stroke::line(0, 0, 30000, 40000, 1);
    huge.push_back(stroke::at(0, 0));  // 20002 points
    std::vector<PathPoint> withNaN = stroke::ellipse(500, 400, 200, 120, 0, 0, 360, 2);
    withNaN[40].x = kNaN;
    std::vector<PathPoint> withInf = stroke::line(0, 0, 400, 0, 2);
    withInf[3].y = kInf;
    const std::vector<PathPoint> far = {stroke::at(0, 0), stroke::at(3e37f, 0), stroke::at(3e37f, 3e37f)};
    struct Case {
        const char* name;
        std::vector<PathPoint> input;
    };
    const Case unchanged[] = {
        {"more than 20000 points", huge},
        {"a NaN coordinate", withNaN},
        {"an infinite coordinate", withInf},
        {"too long to resample", far},
        {"nothing", {}},
    };
    for (const Case& c : unchanged) {
        const std::vector<PathPoint> result = fitStrokeToShape(c.input, true, shapeFitParameters(3));
        ASSERT_EQ(result.size(), c.input.size()) << c.name;
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_TRUE(result[i].x == c.input[i].x || (std::isnan(result[i].x) && std::isnan(c.input[i].x))) << c.name;
            EXPECT_EQ(result[i].y, c.input[i].y) << c.name;
            EXPECT_EQ(result[i].attributes, c.input[i].attributes) << c.name;
        }
    }
    // A bad spacing is refused too.
    ShapeFitParameters zeroSpacing = shapeFitParameters(1);
    zeroSpacing.spacing = 0;
    EXPECT_TRUE(same(fitStrokeToShape(bowed(30), false, zeroSpacing), bowed(30)));

    // Degenerate strokes come back as the free curve of their points.
    const Case degenerate[] = {
        {"one point", {stroke::at(5, 6)}},
        {"all points equal", std::vector<PathPoint>(300, stroke::at(250, 250))},
    };
    for (const Case& c : degenerate) {
        const std::vector<PathPoint> result = fitStrokeToShape(c.input, true, shapeFitParameters(3));
        EXPECT_TRUE(same(result, Kcurve(c.input, 10, 1200).points())) << c.name;
        EXPECT_FALSE(result.empty()) << c.name;
    }
    // Two distinct points are a line of themselves.
    const std::vector<PathPoint> two = {stroke::at(5, 6), stroke::at(5, 6.5f)};
    EXPECT_TRUE(same(fitStrokeToShape(two, true, shapeFitParameters(3)), two));
}

TEST_F(FittingTest, TheLargestInputIsFittedAndTheInputStaysAsItWas) {
    std::vector<PathPoint> input = stroke::ellipse(1500, 900, 400, 250, 20, 0, 362, 0.1);
    input.resize(kMaxFitPoints);
    const std::vector<PathPoint> copy = input;
    const std::vector<PathPoint> result = fitStrokeToShape(input, false, shapeFitParameters(2));
    EXPECT_TRUE(same(input, copy));
    EXPECT_EQ(kindOf(result, input, false, shapeFitParameters(2)), kEllipse);
}

}  // namespace
