// The curve ruler over a stand-in canvas view and a real paint manager: the default curve extended to the
// view, snapping against the kernel's closest point, the handle layout, and its handles as a table of drags
// and double taps, refused and shortened edits included.
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Commands/tests/ActionTestSupport.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "Tools/Guides/CurveRulerTool.h"
#include "Tools/Guides/tests/GuideTestSupport.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Drives the curve ruler with simulated pen events and checks its three control points, its
// handles and its overlay picture. The fixture builds a fake 1000 by 600 view, then activates the
// tool, and steps a hand-driven clock so that the tool can tell single taps from double taps.
// Snapping is checked independently against the spline kernel and against a dense sampling of the
// curve. Most expected positions follow from the default curve through (350, 210), (500, 390) and
// (650, 210), which resets and double taps return to. The last two tests need no tool: they call
// the renderer and the range clamp directly.
constexpr double kPi = std::numbers::pi;
double g_now = 100.0;
// Time stands still between pen events unless a test moves g_now.
double testClock() { return g_now; }

float distance(CurveRulerPoint a, CurveRulerPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

class CurveRulerToolTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        TpTool::setClock(&testClock);
        // g_now outlives each test, so the jump keeps the first tap here from pairing with the
        // last one of the test before.
        g_now += 10;
        scene = std::make_unique<HandleScene>();
        scene->services.height = 600;  // a 1000 by 600 canvas window
        for (const char16_t* name : {u"tool_CurveRuler_handle.png", u"tool_CurveRuler_handle_over.png"}) {
            scene->resources.sizes[name] = {42, 42};
        }
        scene->resources.sizes[u"tool_CurveRuler_handle_small.png"] = {32, 32};
        tool = std::make_unique<TpCurveRulerTool>(nullptr);
        // Comes last, because activating lays out handles from the view size and the image sizes
        // set above.
        tool->activate();
    }
    void TearDown() override {
        // The tool goes before the scene, since its picture and handles are overlays in the
        // scene's view.
        tool.reset();
        scene.reset();
        TpTool::setClock(nullptr);
        TpSnapTool::clearCurrent();
        RecorderFixture::TearDown();
    }
    // Presses on the handle's own position, walks the path and releases on its last point, so the
    // path must not be empty.
    void drag(int handle, std::vector<CurveRulerPoint> path) {
        const TpManipulatorPoint p = tool->handle(handle)->position();
        tool->penDown(pen(float(p.x), float(p.y)));
        for (CurveRulerPoint q : path) {
            tool->penMove(pen(q.x, q.y));
        }
        tool->penUp(pen(path.back().x, path.back().y));
        // Puts enough time between drags that the next press is not taken as the second of a
        // double tap.
        g_now += 1.0;
    }
    void doubleTap(int handle) {
        // Read once before the first tap, so both taps fall on the same spot even if the first one
        // moves the handle.
        const TpManipulatorPoint p = tool->handle(handle)->position();
        for (int i = 0; i < 2; ++i) {
            tool->penDown(pen(float(p.x), float(p.y)));
            tool->penUp(pen(float(p.x), float(p.y)));
            // The second press comes 0.1 after the first; the longer step after the loop closes
            // the pair, so a third tap does not join it.
            g_now += 0.1;
        }
        g_now += 1.0;
    }
    void expectPoints(CurveRulerPoint p0, CurveRulerPoint p1, CurveRulerPoint p2, float tolerance) {
        const CurveRulerPoint want[3] = {p0, p1, p2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(tool->point(i).x, want[i].x, tolerance) << i;
            EXPECT_NEAR(tool->point(i).y, want[i].y, tolerance) << i;
        }
    }
    // A point on the circle of radius r about P1, a turn of radians from the handle's direction.
    CurveRulerPoint around(int handle, double radians, double r) {
        // Starting from the handle's real direction lets tests avoid hard-coding where the layout
        // puts it. Zero radians with r = 190 on a handle 175 pixels out gives a point about 15
        // pixels further along the same ray.
        const TpManipulatorPoint h = tool->handle(handle)->position();
        const CurveRulerPoint c = tool->point(1);
        const double a = std::atan2(h.y - c.y, h.x - c.x) + radians;
        return {float(c.x + r * std::cos(a)), float(c.y + r * std::sin(a))};
    }

    guide_test::GuideHost host;
    std::unique_ptr<HandleScene> scene;
    std::unique_ptr<TpCurveRulerTool> tool;
};

TEST_F(CurveRulerToolTest, DefaultCurveRunsThroughThreePointsToTheViewBorder) {
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-4f);
    EXPECT_EQ(tool->snapKind(), TpSnapTool::kAlongCurve);
    EXPECT_EQ(TpSnapTool::current(), tool.get());
    om::RefPtr<OgSplineRef> copy = tool->copySpline();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->get(), tool->guideCurve()) << "a copy, not the tool's own";
    double range[2] = {0, 0}, a[2] = {0, 0}, b[2] = {0, 0};
    og_spline_domain(copy->get(), range);
    ASSERT_EQ(og_spline_point(range[0], copy->get(), a), 0);
    ASSERT_EQ(og_spline_point(range[1], copy->get(), b), 0);
    // Both ends just past the view's border: outside, and less than one extension step beyond it.
    for (const double* end : {a, b}) {
        const bool outside = end[0] < 0 || end[0] > 1000 || end[1] < 0 || end[1] > 600;
        EXPECT_TRUE(outside) << end[0] << ", " << end[1];
        // Both arms run from P1 towards y = 0, so it is the lower border they overshoot.
        EXPECT_GT(end[1], -60);
    }
    // The part between the outer control points covers 0 to 1; the extensions widen the range at
    // both ends.
    EXPECT_LT(range[0], 0.0);
    EXPECT_GT(range[1], 1.0);
    ASSERT_NE(tool->overlayImage(), nullptr);
    EXPECT_EQ(scene->view.overlayCount(), 12) << "the picture and eleven handles";
    // The picture reaches from the view origin to 56 pixels past the furthest sample.
    EXPECT_EQ(tool->overlayImage()->size.x >= 650 + 56 && tool->overlayImage()->size.x <= 1000 + 56, true);
    const std::vector<uint8_t> px = guide_test::rgba(tool->overlayImage());
    const int32_t w = tool->overlayImage()->size.x;
    // P1 at y = 390 sits on the edge between rows 389 and 390, so ink in either row counts.
    EXPECT_GT(guide_test::alphaAt(px, w, 500, 390) + guide_test::alphaAt(px, w, 500, 389), 0) << "through P1";
}

TEST_F(CurveRulerToolTest, StrokePointsLandOnTheKernelsNearestPointOfTheExtendedCurve) {
    // The fixed seed repeats the same points on each run with the same library.
    std::mt19937 random(35);
    // Reaches far beyond the 1000 by 600 view, so many points have to land on the extended ends.
    std::uniform_real_distribution<float> anywhere(-1500.0f, 2500.0f);
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        if (shape == 1) {
            tool->setPoints({200, 100}, {450, 420}, {900, 300});
        } else if (shape == 2) {
            tool->setPoints({100, 500}, {500, 150}, {640, 520});
        }
        // The copy is taken after setPoints, because each shape has its own extended spline.
        om::RefPtr<OgSplineRef> copy = tool->copySpline();
        og_spline* curve = copy->get();
        double range[2] = {0, 0};
        og_spline_domain(curve, range);
        // The curve densely sampled, to check that the kernel's answer is the nearest point.
        std::vector<CurveRulerPoint> dense;
        for (int i = 0; i <= 20000; ++i) {
            double q[2];
            og_spline_point(range[0] + (range[1] - range[0]) * i / 20000, curve, q);
            dense.push_back({float(q[0]), float(q[1])});
        }
        for (int i = 0; i < 100; ++i) {
            const CurveRulerPoint p{anywhere(random), anywhere(random)};
            const double at[2] = {p.x, p.y};
            double t = 0, q[2] = {0, 0};
            ASSERT_EQ(og_spline_closest_parameter(curve, at, &t), 0);
            ASSERT_EQ(og_spline_point(t, curve, q), 0);
            float x = p.x, y = p.y;
            // Replaces x and y in place, which is why p is kept for the comparisons.
            tool->snapPoint(x, y, nullptr);
            EXPECT_NEAR(x, q[0], 1e-3) << i;
            EXPECT_NEAR(y, q[1], 1e-3) << i;
            float nearest = 1e30f;
            for (CurveRulerPoint d : dense) {
                nearest = std::min(nearest, distance(d, p));
            }
            // The samples lie on the curve, so the true nearest distance cannot exceed the best of
            // them. The check is therefore one-sided, with 0.05 to absorb rounding.
            EXPECT_LE(distance({x, y}, p), nearest + 0.05f) << i;
        }
    }
    float x = 2000, y = -900;
    tool->snapPoint(x, y, nullptr);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << "far strokes land on the extension";
}

TEST_F(CurveRulerToolTest, HandlesSitAroundTheMiddlePointClearOfTheCurve) {
    // All but the control points are offsets from P1 at (500, 390): move is 200 below in y, close
    // 300 below, and flip 175 above at 565. The three big point handles sit on their points.
    const struct {
        int handle;
        int x, y;
    } fixed[] = {{TpCurveRulerTool::kMove, 500, 190},  {TpCurveRulerTool::kClose, 500, 90},
                 {TpCurveRulerTool::kFlip, 500, 565},  {TpCurveRulerTool::kPoint0, 350, 210},
                 {TpCurveRulerTool::kPoint1, 500, 390}, {TpCurveRulerTool::kPoint2, 650, 210}};
    for (const auto& f : fixed) {
        EXPECT_EQ(tool->handle(f.handle)->position().x, f.x) << f.handle;
        EXPECT_EQ(tool->handle(f.handle)->position().y, f.y) << f.handle;
    }
    // The dots stay hidden until a refused drag or a finished stroke brings them out.
    for (int dot = TpCurveRulerTool::kDot0; dot <= TpCurveRulerTool::kDot2; ++dot) {
        EXPECT_FALSE(tool->handle(dot)->isVisible()) << dot;
    }
    // Rotate and scale on the 175-pixel circle, whole 55-degree steps from the flip direction (0, 1).
    for (int h : {int(TpCurveRulerTool::kRotate), int(TpCurveRulerTool::kScale)}) {
        const TpManipulatorPoint p = tool->handle(h)->position();
        const double dx = p.x - 500.0, dy = p.y - 390.0;
        // The tolerances here and on the step count leave room for coordinate rounding; one pixel
        // at this radius is about a third of a degree.
        EXPECT_NEAR(std::hypot(dx, dy), 175, 1.5) << h;
        // The arguments are swapped on purpose to measure from the y axis: a handle at (500, 565)
        // gives 0 and one at (675, 390) gives 90.
        const double turn = std::atan2(dx, dy) * 180 / kPi;  // from (0, 1), counter-clockwise negative
        const double steps = std::fabs(turn) / 55;
        EXPECT_NEAR(steps, std::round(steps), 0.02) << h;
        // Step zero is the flip handle's own place.
        EXPECT_GE(std::round(steps), 1) << h;
        float x = float(p.x), y = float(p.y);
        tool->snapPoint(x, y, nullptr);
        // Snapping the handle's position gives its nearest curve point, so the distance moved is
        // its clearance.
        EXPECT_GE(std::hypot(x - p.x, y - p.y), 49) << "clear of the curve: " << h;
    }
    // atan2(v, 1) has the sign of v, so the product is negative only when the two handles lie on
    // opposite sides of x = 500.
    EXPECT_LT(std::atan2(tool->handle(TpCurveRulerTool::kRotate)->position().x - 500.0, 1.0) *
                  std::atan2(tool->handle(TpCurveRulerTool::kScale)->position().x - 500.0, 1.0),
              0)
        << "on either side";
}

TEST_F(CurveRulerToolTest, ControlPointDragsKeepTheShapeValid) {
    // Diagonally towards P1: the walk stops at the last valid step, just outside 150 pixels.
    drag(TpCurveRulerTool::kPoint0, {{450, 330}});
    // The pen ends hypot(50, 60), about 78 pixels, from P1, which is too close. The point starts
    // about 234 away and has to stop on the way.
    EXPECT_GE(distance(tool->point(0), tool->point(1)), 150.0f);
    EXPECT_LT(distance(tool->point(0), tool->point(1)), 153.0f);
    EXPECT_TRUE(TpCurveRulerTool::isValidShape(tool->point(0), tool->point(1), tool->point(2)));
    // The refused drag below starts from the default curve again.
    tool->reset();

    // Purely sideways into a sharp bend: no intermediate steps, the curve stays and the big handle follows
    // the pen at most 100 pixels from the point, the dot marking where the point stayed.
    const TpManipulatorPoint p = tool->handle(TpCurveRulerTool::kPoint0)->position();
    tool->penDown(pen(float(p.x), float(p.y)));
    // The pen moves 270 pixels sideways while the handle may leave its point by only 100, hence
    // 350 + 100 = 450 below.
    tool->penMove(pen(620, 210));
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-4f);
    EXPECT_EQ(tool->handle(TpCurveRulerTool::kPoint0)->position().x, 450);
    EXPECT_EQ(tool->handle(TpCurveRulerTool::kPoint0)->position().y, 210);
    EXPECT_TRUE(tool->handle(TpCurveRulerTool::kDot0)->isVisible());
    EXPECT_EQ(tool->handle(TpCurveRulerTool::kDot0)->position().x, 350);
    tool->penUp(pen(620, 210));
    EXPECT_FALSE(tool->handle(TpCurveRulerTool::kDot0)->isVisible()) << "the release lays the handles out again";
    EXPECT_EQ(tool->handle(TpCurveRulerTool::kPoint0)->position().x, 350);

    // A valid place is taken at once; the move handle shifts all three.
    g_now += 1.0;
    drag(TpCurveRulerTool::kPoint2, {{700, 180}});
    expectPoints({350, 210}, {500, 390}, {700, 180}, 1e-4f);
    const TpManipulatorPoint m = tool->handle(TpCurveRulerTool::kMove)->position();
    // The shift counts from the press and does not add up over moves: the result is (30, -40), not
    // (50, -50), and P0 goes from (350, 210) to (380, 170).
    drag(TpCurveRulerTool::kMove, {{m.x + 20.0f, m.y - 10.0f}, {m.x + 30.0f, m.y - 40.0f}});
    expectPoints({380, 170}, {530, 350}, {730, 140}, 1e-4f);
    const std::string text = tool->hudText().asUTF8();
    EXPECT_NE(text.find("x, y: ( 30, -40 )"), std::string::npos) << text;
    doubleTap(TpCurveRulerTool::kMove);
    // The double tap undoes the earlier P2 drag as well as the move.
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-4f);
}

TEST_F(CurveRulerToolTest, ScaleRotateAndFlip) {
    // Scaling stops at ten times the reset size; a double tap returns to it.
    const CurveRulerPoint far = around(TpCurveRulerTool::kScale, 0, 175 * 20);
    // The pen ends 3500 pixels from P1, over 18 times either the 175 or the 190 it started from,
    // so the limit of ten decides the result.
    drag(TpCurveRulerTool::kScale, {around(TpCurveRulerTool::kScale, 0, 190), far});
    EXPECT_NEAR(tool->totalScale(), 10.0f, 1e-4);
    EXPECT_NEAR(distance(tool->point(0), tool->point(1)), 10 * std::hypot(150.0f, 180.0f), 0.1);
    EXPECT_NEAR(tool->point(1).x, 500, 1e-4) << "P1 stays";
    doubleTap(TpCurveRulerTool::kScale);
    // A looser tolerance than elsewhere, because the points were scaled up and back in floating
    // point.
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-2f);
    EXPECT_NEAR(tool->totalScale(), 1.0f, 1e-6);

    // Less than 0.017 radians from the first angle does nothing; more turns both arms about P1.
    const TpManipulatorPoint r = tool->handle(TpCurveRulerTool::kRotate)->position();
    const CurveRulerPoint first = around(TpCurveRulerTool::kRotate, 0, 180);
    const CurveRulerPoint tiny = around(TpCurveRulerTool::kRotate, 0.01, 180);
    const CurveRulerPoint turned = around(TpCurveRulerTool::kRotate, 0.5, 180);
    tool->penDown(pen(float(r.x), float(r.y)));
    // The first move only sets the angle that later moves are measured from.
    tool->penMove(pen(first.x, first.y));
    tool->penMove(pen(tiny.x, tiny.y));
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-4f);
    tool->penMove(pen(turned.x, turned.y));
    tool->penUp(pen(turned.x, turned.y));
    g_now += 1.0;
    const double a0 = std::atan2(210.0 - 390, 350.0 - 500);
    const double a1 = std::atan2(tool->point(0).y - 390.0, tool->point(0).x - 500.0);
    // remainder folds the difference into -pi to pi, so a turn across the atan2 seam is not
    // misread by a full circle.
    EXPECT_NEAR(std::remainder(a1 - a0, 2 * kPi), 0.5, 0.02);
    // A rotation must leave the arm's length of about 234 unchanged.
    EXPECT_NEAR(distance(tool->point(0), tool->point(1)), std::hypot(150.0f, 180.0f), 1e-2);
    doubleTap(TpCurveRulerTool::kRotate);
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-2f);

    // The symmetric U flips onto itself; a lopsided curve becomes its mirror with its ends exchanged.
    const TpManipulatorPoint f = tool->handle(TpCurveRulerTool::kFlip)->position();
    tool->penDown(pen(float(f.x), float(f.y)));
    tool->penUp(pen(float(f.x), float(f.y)));
    g_now += 1.0;
    // Mirroring about x = 500 swaps 350 and 650, and exchanging the ends swaps them back.
    expectPoints({350, 210}, {500, 390}, {650, 210}, 1e-4f);
    tool->setPoints({300, 200}, {500, 390}, {650, 260});
    tool->flip();
    // P0's x of 300 mirrors to 700 and P2's 650 to 350; the ends then change places, so the old P2
    // comes first.
    expectPoints({350, 260}, {500, 390}, {700, 200}, 1e-4f);
}

TEST_F(CurveRulerToolTest, SnappedStrokeHidesTheHandlesAndShowsTheDotsAfterwards) {
    // Far from each handle, so the press starts a stroke and not a drag.
    tool->penDown(pen(900, 550));
    EXPECT_TRUE(tool->isPaintingStroke());
    // kNone follows the last handle, so it serves as their count.
    for (int i = 0; i < TpCurveRulerTool::kNone; ++i) {
        EXPECT_FALSE(tool->handle(i)->isVisible()) << i;
    }
    float opacity = 0;
    ASSERT_TRUE(scene->view.overlayInfo(tool->overlayImage(), nullptr, nullptr, &opacity, nullptr));
    // The picture is dimmed while the stroke runs and is opaque again after the release.
    EXPECT_FLOAT_EQ(opacity, 0.3f);
    tool->penMove(pen(905, 545));
    tool->penUp(pen(910, 540));
    for (int i = 0; i < TpCurveRulerTool::kNone; ++i) {
        EXPECT_TRUE(tool->handle(i)->isVisible()) << "all eleven, the dots included: " << i;
    }
    ASSERT_TRUE(scene->view.overlayInfo(tool->overlayImage(), nullptr, nullptr, &opacity, nullptr));
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    // Close: off, and back where it was.
    tool->setPoints({300, 200}, {500, 390}, {650, 260});
    const TpManipulatorPoint c = tool->handle(TpCurveRulerTool::kClose)->position();
    tool->penDown(pen(float(c.x), float(c.y)));
    tool->penUp(pen(float(c.x), float(c.y)));
    // Closing deactivates the tool but keeps its points, as the activation below shows.
    EXPECT_FALSE(tool->isActive());
    EXPECT_EQ(scene->view.overlayCount(), 0);
    tool->activate();
    expectPoints({300, 200}, {500, 390}, {650, 260}, 1e-4f);
}

TEST(CurveRulerRenderer, TrimsToTheViewGrownBy1000AndDrawsNothingFarAway) {
    std::vector<TpGuidePoint> points = {{-2000, 0}, {-1100, 0}, {-900, 0}, {500, 3000}, {600, 0}, {1500, 1600}, {9000, 0}};
    TpCurveRulerRenderer::trimToRect(points, -1000, -1000, 2000, 1600);
    // The first two points and the last lie outside in x and are cut. (500, 3000) is outside too
    // but stays, as cutting it would break the line. (1500, 1600) on the border counts as inside.
    ASSERT_EQ(points.size(), 4u) << "outside points between inside ones stay";
    EXPECT_FLOAT_EQ(points.front().x, -900);
    EXPECT_FLOAT_EQ(points.back().x, 1500);
    // The segment crosses the rectangle, yet nothing remains: trimming looks at points and not at
    // the lines between them.
    points = {{-2000, 0}, {5000, 0}};
    TpCurveRulerRenderer::trimToRect(points, -1000, -1000, 2000, 1600);
    EXPECT_TRUE(points.empty());

    guide_test::GuideHost host;
    // The control points all start at 5000 or beyond, while the grown view ends at 2000 by 1600.
    const double p0[2] = {5000, 5000}, c[2] = {6000, 7000}, p2[2] = {7000, 5000}, t0 = 0, t1 = 1;
    og_spline* farAway = og_conic_arc(p0, c, p2, 1.0, &t0, &t1, 2, -1);
    TpCurveRulerRenderer renderer;
    EXPECT_EQ(renderer.render(farAway, 1000, 600), nullptr);
    // The caller owns the spline that the kernel built and has to free it.
    og_spline_free(&farAway);
}

TEST(ClampToRange, ClampsInPlaceAndAnswersTheOldValue) {
    const struct {
        float value, low, high, clamped;
    } cases[] = {{5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {0, 0, 10, 0}};
    for (const auto& c : cases) {
        float v = c.value;
        // The answer is the value before clamping: 12 in 0 to 10 answers 12 and leaves 10 in v.
        EXPECT_EQ(clampToRange(v, c.low, c.high), c.value);
        EXPECT_EQ(v, c.clamped);
    }
}

}  // namespace
