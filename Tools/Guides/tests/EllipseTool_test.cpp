// The ellipse guide driven through its handles over a stand-in canvas view: each handle's drag and its
// double-tap reset, the close handle, and a snapped stroke that hides the handles while it lasts.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Canvas/Render/LayerStackView.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Drives TpEllipseTool with made-up pen events and reads the outcome from its definition, its
// handle positions and the view's overlays. The fixture makes an activated tool for each test, and
// drag() and doubleTap() turn canvas coordinates into press, move and release. Time stands still
// unless a line here changes g_now, which the tool reads through testClock(), so the gap between
// two presses is exactly what the test chose. g_now is not reset between tests.
double g_now = 100.0;
double testClock() { return g_now; }

class EllipseToolTest : public RecorderFixture {
protected:
    // The clock and the scene are in place before the tool is made and activated. The step of 10
    // keeps the first press of a test well clear of the last release of the test before.
    void SetUp() override {
        RecorderFixture::SetUp();
        TpTool::setClock(&testClock);
        g_now += 10;
        scene = std::make_unique<HandleScene>();  // a 1000 by 800 canvas window
        tool = std::make_unique<TpEllipseTool>(nullptr);
        tool->activate();
    }
    // The tool goes before the scene whose view shows its overlays. The clock and the current snap
    // tool are static in their classes, so they are cleared here or they would reach into the next
    // test.
    void TearDown() override {
        tool.reset();
        scene.reset();
        TpTool::setClock(nullptr);
        TpSnapTool::clearCurrent();
        RecorderFixture::TearDown();
    }
    // Moves in four equal steps, the last one on the end point itself, so the release adds no
    // distance: 500 to 600 goes through 525, 550, 575 and 600. The second added at the end keeps
    // the next press from pairing with this one.
    void drag(float x0, float y0, float x1, float y1) {
        tool->penDown(pen(x0, y0));
        for (int i = 1; i <= 4; ++i) {
            tool->penMove(pen(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4));
        }
        tool->penUp(pen(x1, y1));
        g_now += 1.0;
    }
    // The position is read once, so both taps land on the same spot even if the first one were to
    // shift the handle. The taps are 0.1 apart.
    void doubleTap(int handle) {
        const TpManipulatorPoint p = tool->handle(handle)->position();
        tool->penDown(pen(float(p.x), float(p.y)));
        tool->penUp(pen(float(p.x), float(p.y)));
        g_now += 0.1;
        tool->penDown(pen(float(p.x), float(p.y)));
        tool->penUp(pen(float(p.x), float(p.y)));
        g_now += 1.0;
    }
    TpEllipseDefinition& d() { return *tool->definition(); }

    std::unique_ptr<HandleScene> scene;
    std::unique_ptr<TpEllipseTool> tool;
};

TEST_F(EllipseToolTest, ShowsCentredWithHandlesAndRegistersAsSnapTool) {
    ASSERT_NE(tool->definition(), nullptr);
    EXPECT_TRUE(tool->isActive());
    EXPECT_EQ(TpSnapTool::current(), tool.get());
    EXPECT_FLOAT_EQ(d().center().x, 500);
    EXPECT_FLOAT_EQ(d().center().y, 400);
    // Listed by handle index. The outer handles sit 42 beyond the half-axes of 300 and 100: 500 +
    // 300 + 42 = 842 and 400 + 100 + 42 = 542.
    const int expected[5][2] = {{500, 400}, {842, 400}, {158, 400}, {500, 542}, {500, 258}};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(tool->handle(i), nullptr);
        EXPECT_EQ(tool->handle(i)->position().x, expected[i][0]) << i;
        EXPECT_EQ(tool->handle(i)->position().y, expected[i][1]) << i;
    }
    EXPECT_EQ(scene->view.overlayCount(), 6) << "the guide image and five handles";
    const std::string text = tool->readoutText().asUTF8();
    EXPECT_NE(text.find("Ellipse: 20"), std::string::npos) << text;
    EXPECT_NE(text.find("Rotation: 0"), std::string::npos) << text;
}

TEST_F(EllipseToolTest, HandleDragsAndDoubleTapResets) {
    // The expected sizes follow from the pen's distance to the centre. Scale goes from 342 away to
    // 500 + 184 = 684, a factor of 2 on both half-axes; reshape goes from 142 to 284, also 2, but
    // on the second half-axis alone.
    struct Case {
        const char* name;
        int handle;
        float toX, toY;
        float centerX, centerY, halfX, halfY, rotation;
    } cases[] = {
        {"move", TpEllipseTool::kMove, 600, 450, 600, 450, 300, 100, 0},
        {"turn a quarter counter-clockwise", TpEllipseTool::kRotate, 500, 742, 500, 400, 300, 100, -90},
        {"scale twice", TpEllipseTool::kScale, -184, 400, 500, 400, 600, 200, 0},
        {"reshape", TpEllipseTool::kProportion, 500, 684, 500, 400, 300, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tool for each case, since the handle positions and expected values assume the
        // starting ellipse.
        tool.reset();
        TpSnapTool::clearCurrent();
        tool = std::make_unique<TpEllipseTool>(nullptr);
        tool->activate();
        const TpManipulatorPoint p = tool->handle(c.handle)->position();
        drag(float(p.x), float(p.y), c.toX, c.toY);
        EXPECT_NEAR(d().center().x, c.centerX, 1e-3);
        EXPECT_NEAR(d().center().y, c.centerY, 1e-3);
        EXPECT_NEAR(d().halfAxisX(), c.halfX, 1e-2);
        EXPECT_NEAR(d().halfAxisY(), c.halfY, 1e-2);
        EXPECT_NEAR(d().rotation(), c.rotation, 1e-3);
        EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
    }
    // On the reshaped ellipse (half-axes 300, 200): the rotate handle resets the turn, the scale handle
    // makes a circle of the first half-axis, the proportion handle one of the second.
    drag(842, 400, 500, 742);
    ASSERT_NEAR(d().rotation(), -90, 1e-3);
    const std::string text = tool->readoutText().asUTF8();
    // The readout shows the turn without the sign: the definition holds -90 here.
    EXPECT_NE(text.find("Rotation: 90"), std::string::npos) << text;
    doubleTap(TpEllipseTool::kRotate);
    EXPECT_EQ(d().rotation(), 0);
    doubleTap(TpEllipseTool::kScale);
    // The second half-axis goes from 200 to 300, so the proportion handle now sits at 400 + 300 +
    // 42 = 742, where the next drag picks it up. Ending at 571 is 171 from the centre, half of
    // 342.
    EXPECT_NEAR(d().halfAxisY(), 300, 1e-3);
    drag(500, 742, 500, 571);  // proportion back to half: 150
    ASSERT_NEAR(d().halfAxisY(), 150, 1e-2);
    doubleTap(TpEllipseTool::kProportion);
    EXPECT_NEAR(d().halfAxisX(), 150, 1e-2);
    // A stroke right after a double tap is an ordinary stroke that ends at its pen-up.
    doubleTap(TpEllipseTool::kRotate);
    // doubleTap() has moved the clock on by 1.0, so this leaves 0.1 since the last release, the
    // same gap that makes two taps a pair. The press must still start a stroke.
    g_now -= 0.9;
    tool->penDown(pen(900, 700));
    EXPECT_TRUE(tool->isPaintingStroke());
    tool->penUp(pen(905, 705));
    EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
    EXPECT_FALSE(tool->isOutlineOnly());
    g_now += 1.0;
    drag(500, 400, 300, 300);
    ASSERT_NEAR(d().center().x, 300, 1e-3);
    doubleTap(TpEllipseTool::kMove);
    EXPECT_NEAR(d().center().x, 500, 1e-3);
    EXPECT_NEAR(d().center().y, 400, 1e-3);
}

TEST_F(EllipseToolTest, ADragStepBeyondTheCanvasLimitsIsUndone) {
    // The pen ends 201 times as far from the centre as it began, and the first of the four steps
    // is already 51 times as far, which would be a half-axis of 15300.
    drag(158, 400, 158 - 342 * 200.0f, 400);
    EXPECT_NEAR(d().halfAxisX(), 300, 1e-2) << "three times the box would not fit: the ellipse stays";
}

TEST_F(EllipseToolTest, SnappedStrokeHidesHandlesAndDimsTheGuide) {
    // This point is away from the five handles, so the press starts a stroke instead of a handle
    // drag.
    tool->penDown(pen(700, 650));
    EXPECT_TRUE(tool->isPaintingStroke());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(tool->handle(i)->isVisible()) << i;
    }
    float opacity = 0;
    ASSERT_TRUE(scene->view.overlayInfo(tool->shownImage(), nullptr, nullptr, &opacity, nullptr));
    EXPECT_FLOAT_EQ(opacity, 0.3f);
    EXPECT_TRUE(tool->isOutlineOnly());
    tool->penMove(pen(710, 660));
    tool->penUp(pen(720, 670));
    EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(tool->handle(i)->isVisible()) << i;
    }
    ASSERT_TRUE(scene->view.overlayInfo(tool->shownImage(), nullptr, nullptr, &opacity, nullptr));
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    EXPECT_FALSE(tool->isOutlineOnly());

    float x = 700, y = 650;
    tool->snapPoint(x, y, nullptr);
    // The offset from the centre is (200, 250), so tan t = 1.25 * 3 = 3.75 and the point is about
    // (577.3, 496.6). Its offset has the same slope of 1.25 as the pen's.
    const double t = std::atan((250.0 / 200.0) * (300.0 / 100.0));  // along the ray, not the nearest point
    EXPECT_NEAR(x, 500 + 300 * std::cos(t), 1e-3);
    EXPECT_NEAR(y, 400 + 100 * std::sin(t), 1e-3);
}

TEST_F(EllipseToolTest, CloseHandleHidesTheGuideAndKeepsItsGeometry) {
    drag(500, 400, 520, 420);
    const TpManipulatorPoint close = tool->handle(TpEllipseTool::kClose)->position();
    // The close handle moved along with the centre: 258 + 20.
    EXPECT_EQ(close.y, 278);
    tool->penDown(pen(float(close.x), float(close.y)));
    tool->penUp(pen(float(close.x), float(close.y)));
    EXPECT_FALSE(tool->isActive());
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    EXPECT_EQ(scene->view.overlayCount(), 0);
    tool->activate();
    EXPECT_NEAR(d().center().x, 520, 1e-3) << "the geometry survives hiding";
}

}  // namespace
