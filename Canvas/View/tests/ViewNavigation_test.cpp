// View navigation: window-to-canvas mapping against an independent affine model, the zoom ladder, wheel
// steps, fit, actual size, rotation, scrolling and scroll bars, window resizes and gestures.
#include <gtest/gtest.h>

#include <cmath>

#include "ViewTestSupport.h"

namespace {

// The view as a plain 3 x 3 matrix from canvas to window: w = R(a) (s p - t - c) + c.
struct Affine {
    // Indexed as row, then column, with the offsets in the third column. The last row stays 0, 0,
    // 1 for an affine map, so apply can leave it out.
    double m[3][3];

    static Affine of(double s, double degrees, double cx, double cy, double tx, double ty) {
        const double r = degrees * M_PI / 180.0;
        const double cs = std::cos(r);
        const double sn = std::sin(r);
        // translate(c) * rotate(a) * translate(-c - t) * scale(s)
        Affine a{};
        a.m[0][0] = cs * s;
        a.m[0][1] = -sn * s;
        a.m[1][0] = sn * s;
        a.m[1][1] = cs * s;
        // The offsets are subtracted, so a positive x moves the canvas to the left. For scale 3,
        // 90 degrees, centre (64, 48) and offset (100, 60), ox is -164 and oy is -108; rotating
        // and adding the centre back puts canvas point (0, 0) at window point (172, -116).
        const double ox = -cx - tx;
        const double oy = -cy - ty;
        a.m[0][2] = cs * ox - sn * oy + cx;
        a.m[1][2] = sn * ox + cs * oy + cy;
        a.m[2][2] = 1.0;
        return a;
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = m[0][0] * x + m[0][1] * y + m[0][2];
        oy = m[1][0] * x + m[1][1] * y + m[1][2];
    }
};

bool glOn() { return true; }
bool glOff() { return false; }

TEST(ViewMapping, WindowToCanvasMatchesTheAffineModelUnderZoomScrollAndRotation) {
    ViewFixture f;
    struct View {
        float s, angle, cx, cy, x, y;
    };
    // Vertical flips come from the bottom-up window coordinates and are part of every case.
    for (const View v : {View{1, 0, 0, 0, 0, 0}, View{2, 0, 0, 0, -40, -30}, View{0.25f, 0, 0, 0, 17, -9},
                         View{1.5f, 30, 150, 100, -20, 5}, View{0.75f, -135, 150, 100, 12, 40},
                         View{3, 90, 64, 48, 100, 60}}) {
        f.setView(v.s, v.angle, v.cx, v.cy, v.x, v.y);
        // The model gets rounded offsets because the view stores x and y as whole pixels. The
        // offsets in these cases are whole already, so the rounding matters once a case with a
        // fraction is added.
        const Affine model = Affine::of(v.s, v.angle, v.cx, v.cy, std::round(v.x), std::round(v.y));
        // The points are the canvas origin, the last pixel of the default 160 x 120 canvas and one
        // between pixels. Each is sent to the window by the model and back by the controller, so a
        // shared error in one mapping cannot cancel itself out.
        for (const auto& p : {std::pair{0.0, 0.0}, std::pair{159.0, 119.0}, std::pair{37.5, 80.25}}) {
            double wx = 0;
            double wy = 0;
            model.apply(p.first, p.second, wx, wy);
            float cx = float(wx);
            float cy = float(wy);
            // Converts in place, which is why the window point is first copied into floats. The
            // tolerance covers the loss from double to float.
            f.controller->viewToCanvas(cx, cy);
            EXPECT_NEAR(cx, p.first, 2e-3) << v.s << " " << v.angle;
            EXPECT_NEAR(cy, p.second, 2e-3) << v.s << " " << v.angle;
        }
    }
}

TEST(ZoomLadder, StepsUpAndDown) {
    struct Step {
        float from, to;
    };
    // The step grows with the scale: 0.25 below 1, then 1, then 2.5 from 10 on. From 0.95 a
    // quarter would lead to 1.2, but the ladder stops at 1.0 first; 9.5 still takes a whole step
    // to 10.5; 29 is cut to the maximum of 30.
    for (const Step s : {Step{0.07f, 0.1f}, Step{0.1f, 0.25f}, Step{0.25f, 0.5f}, Step{0.95f, 1.0f},
                         Step{1.0f, 2.0f}, Step{9.5f, 10.5f}, Step{10.0f, 12.5f}, Step{29.0f, 30.0f},
                         Step{30.0f, 30.0f}}) {
        EXPECT_FLOAT_EQ(TpPindleViewController::zoomInStep(s.from), s.to) << s.from;
    }
    // Going down does not retrace the way up: 1.5 drops by 1 to 0.5, and 10 already uses the large
    // step and gives 7.5. From 0.25 the result is held at the minimum of 0.05, and 0.04, which
    // lies below that minimum, is raised to it.
    for (const Step s : {Step{1.0f, 0.75f}, Step{1.5f, 0.5f}, Step{10.0f, 7.5f}, Step{0.25f, 0.05f},
                         Step{0.2f, 0.1f}, Step{0.04f, 0.05f}, Step{0.07f, 0.05f}, Step{30.0f, 27.5f}}) {
        EXPECT_FLOAT_EQ(TpPindleViewController::zoomOutStep(s.from), s.to) << s.from;
    }
}

TEST(ZoomLadder, ZoomInAndOutKeepTheWindowCentreAndRefuseOutsideTheRange) {
    ViewFixture f;
    RecordingToolManager tools;
    // Centres the 160 x 120 canvas in the 300 x 200 window: half the spare room is 70 and 40
    // pixels, entered as negative offsets.
    f.setView(1, 0, 0, 0, -70, -40);
    float cx = 150;
    float cy = 100;
    f.controller->viewToCanvas(cx, cy);
    f.controller->zoomIn();
    EXPECT_FLOAT_EQ(f.view().scaleX, 2.0f);
    float ax = 150;
    float ay = 100;
    f.controller->viewToCanvas(ax, ay);
    // Half a canvas pixel of slack is allowed because the offsets are rounded to whole window
    // pixels after the zoom.
    EXPECT_NEAR(ax, cx, 0.5f);
    EXPECT_NEAR(ay, cy, 0.5f);
    EXPECT_EQ(tools.log, (std::vector<std::string>{"viewChanged"}));

    // Scales outside 0.05 to 30 are refused, not clamped, so the view stays at 2. Two steps out
    // then lead from 2 to 1 and on to 0.75.
    f.controller->setZoom(31.0f);
    f.controller->setZoom(0.04f);
    EXPECT_FLOAT_EQ(f.view().scaleX, 2.0f);
    f.controller->zoomOut();
    f.controller->zoomOut();
    EXPECT_FLOAT_EQ(f.view().scaleX, 0.75f);
}

TEST(ZoomWheel, StepsAreAPowerOfOnePointZeroTwoAndStopAtTheLimits) {
    ViewFixture f;
    RecordingToolManager tools;
    struct Case {
        float start;
        int steps;
        float expected;
    };
    // Ten steps give 1.02 to the tenth power, about 1.2190. Five steps up from 29.9 would reach
    // about 33.0 and stop at 30; twenty down from 0.06 would reach about 0.040 and stop at 0.05.
    // Unlike setZoom, the wheel settles on the limit.
    for (const Case k : {Case{1.0f, 1, 1.02f}, Case{1.0f, 10, 1.2189f}, Case{2.0f, -5, 1.8114f},
                         Case{29.9f, 5, 30.0f}, Case{0.06f, -20, 0.05f}}) {
        f.setView(k.start, 0, 0, 0, 0, 0);
        f.controller->zoomBySteps(40, 50, k.steps);
        EXPECT_NEAR(f.view().scaleX, k.expected, 1e-4) << k.start << " " << k.steps;
    }
    // At the maximum the wheel changes nothing and tells nobody.
    f.controller->navigationTimerFired();
    f.setView(30, 0, 0, 0, 0, 0);
    tools.log.clear();
    int changes = 0;
    // The signal needs a function without captures, so the local count is reached through a static
    // pointer. It is assigned separately because the initializer of a static runs just once, even
    // when the test is repeated.
    static int* counter = nullptr;
    counter = &changes;
    f.controller->viewChanged.connectGlobal(new omRTB::FunctionVoidGlobal([] { ++*counter; }));
    f.controller->zoomBySteps(40, 50, 3);
    EXPECT_FLOAT_EQ(f.view().scaleX, 30.0f);
    EXPECT_TRUE(tools.log.empty());
    EXPECT_EQ(changes, 0);
    // The timer left over from the table was ended before this part, so a running timer here could
    // come just from the step at the limit.
    EXPECT_FALSE(f.controller->navigationTimerRunning());
    f.controller->zoomBySteps(40, 50, -3);
    // Checks for at least one emission and leaves the exact number open. The effective step also
    // starts the navigation timer and turns guide snapping on, and both last until the timer
    // fires.
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(f.controller->navigationTimerRunning());
    EXPECT_TRUE(PaintManager::Instance().guideSnapActive);
    f.controller->navigationTimerFired();
    EXPECT_FALSE(PaintManager::Instance().guideSnapActive);
}

TEST(ZoomWheel, TheCanvasPointUnderThePointerStays) {
    ViewFixture f;
    f.setView(1.5f, 0, 0, 0, -30, -20);
    float px = 73;
    float py = 41;
    f.controller->viewToCanvas(px, py);
    f.controller->zoomBySteps(73, 41, 12);
    float qx = 73;
    float qy = 41;
    f.controller->viewToCanvas(qx, qy);
    // x and y are stored as whole pixels, so the point moves by less than one pixel of the new scale.
    EXPECT_NEAR(qx, px, 0.5f / f.view().scaleX);
    EXPECT_NEAR(qy, py, 0.5f / f.view().scaleX);
}

TEST(Fit, NinetyNinePercentOfTheLimitingSideCentred) {
    struct Case {
        int cw, ch, w, h;
        float scale;
        int offX, offY;
    };
    // For 160 x 120 the height limits: 200 / 120 * 0.99 is 1.65, giving 264 x 198 and margins of
    // 18 and 1. For 600 x 100 the margins are 1.5 and 75.25 and lose their fraction, giving 1 and
    // 75. A canvas exactly as large as the window stays at scale 1 without the one percent margin.
    for (const Case k : {Case{300, 200, 300, 200, 1.0f, 0, 0}, Case{160, 120, 300, 200, 1.65f, 18, 1},
                         Case{600, 100, 300, 200, 0.495f, 1, 75}, Case{100, 400, 300, 200, 0.495f, 125, 1}}) {
        ViewFixture f(k.cw, k.ch, k.w, k.h);
        // Starts from a zoomed, rotated and shifted view, so the checks prove that fitting clears
        // the rotation and its centre and does not just happen to find them at zero.
        f.setView(2, 45, 10, 10, 5, 5);
        f.controller->fitToView();
        const Transform2D v = f.view();
        EXPECT_NEAR(v.scaleX, k.scale, 2e-4) << k.cw << "x" << k.ch;
        EXPECT_EQ(v.translateX, -float(k.offX)) << k.cw << "x" << k.ch;
        EXPECT_EQ(v.translateY, -float(k.offY)) << k.cw << "x" << k.ch;
        EXPECT_EQ(v.rotation, 0.0f);
        EXPECT_EQ(v.pivotX, 0.0f);
    }
}

TEST(ActualSize, ScaleOneCentredOrAlignedAndTheRotationKept) {
    ViewFixture small;
    small.setView(2, 20, 150, 100, 0, 0);
    small.controller->zoomToActualSize(true);
    EXPECT_EQ(small.view().scaleX, 1.0f);
    EXPECT_EQ(small.view().rotation, 20.0f);
    // Half of the spare 140 x 80 pixels at scale 1, negated because a positive offset moves the
    // canvas towards the origin.
    EXPECT_EQ(small.view().translateX, -70.0f);
    EXPECT_EQ(small.view().translateY, -40.0f);

    // The canvas is 300 pixels taller than the window. Window y runs from the bottom, so an offset
    // of 300 shows the top edge and 0 shows the bottom edge; the flag chooses between the two.
    ViewFixture tall(100, 500, 300, 200);
    tall.controller->zoomToActualSize(true);
    EXPECT_EQ(tall.view().translateY, 300.0f);  // the canvas top at the window top
    tall.controller->zoomToActualSize(false);
    EXPECT_EQ(tall.view().translateY, 0.0f);
}

TEST(Rotation, OnlyWithTheOpenGLCanvasAndBackToZeroClearsTheCentre) {
    ViewFixture f;
    TpPindleViewController::setOpenGLQuery(&glOff);
    f.controller->rotateBy(true, 10);
    EXPECT_EQ(f.view().rotation, 0.0f);
    TpPindleViewController::setOpenGLQuery(&glOn);
    f.controller->rotateBy(true, 10);
    EXPECT_EQ(f.view().rotation, 10.0f);
    // The rotation centre is the middle of the 300 x 200 window. Turning back by the same 10
    // degrees reaches exactly 0, and the centre is cleared with it.
    EXPECT_EQ(f.view().pivotX, 150.0f);
    EXPECT_EQ(f.view().pivotY, 100.0f);
    f.controller->rotateBy(false, 10);
    EXPECT_EQ(f.view().rotation, 0.0f);
    EXPECT_EQ(f.view().pivotX, 0.0f);
    EXPECT_EQ(f.view().pivotY, 0.0f);
    {
        // The inner scope limits the tool manager to this one check. With the brush resize tool
        // active the request is ignored although OpenGL is on.
        RecordingToolManager tools;
        tools.tool = TpCanvasToolManager::kBrushResizeTool;
        f.controller->rotateBy(true, 5);
        EXPECT_EQ(f.view().rotation, 0.0f);
    }
    EXPECT_FALSE(f.window->held);  // drawing restored
    TpPindleViewController::setOpenGLQuery(nullptr);
}

TEST(ResetView, IdentityView) {
    ViewFixture f;
    f.setView(3, 45, 10, 20, 30, 40);
    f.controller->resetView();
    const Transform2D v = f.view();
    EXPECT_EQ(v.scaleX, 1.0f);
    EXPECT_EQ(v.rotation, 0.0f);
    EXPECT_EQ(v.translateX + v.translateY + v.pivotX + v.pivotY, 0.0f);
}

// Uses a 600 x 500 canvas in a 300 x 200 window, so at scale 1 both directions overflow and both
// bars are needed.
class ScrollTest : public testing::Test {
protected:
    void SetUp() override {
        // The preference has to be on before updateScrollBars runs, or no bar would show. TearDown
        // turns it off again so that other tests measure a window without bars.
        f.controller->setUseScrollBar(true);
        f.setView(1, 0, 0, 0, 0, 0);
        f.controller->updateScrollBars();
    }
    void TearDown() override { f.controller->setUseScrollBar(false); }
    ViewFixture f{600, 500, 300, 200};
};

TEST_F(ScrollTest, BarsFollowTheViewAndNarrowTheClient) {
    ASSERT_TRUE(f.controller->horizontalBarShown());
    ASSERT_TRUE(f.controller->verticalBarShown());
    // The vertical bar takes 15 of the 300 pixels. The size with scroll bars adds that back and
    // still reports the full 300 x 200.
    EXPECT_EQ(f.controller->windowWidth(), 285);
    int w = 0;
    int h = 0;
    f.controller->clientSizeWithScrollBars(w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // Fitting the whole canvas hides both.
    f.controller->fitToView();
    EXPECT_FALSE(f.controller->hasScrollBars());
    // Without the preference no bar shows.
    f.controller->setZoom(1);
    EXPECT_TRUE(f.controller->hasScrollBars());
    f.controller->setUseScrollBar(false);
    EXPECT_FALSE(f.controller->hasScrollBars());
}

TEST_F(ScrollTest, RequestsMoveTheViewWithinTheRange) {
    // The range is the canvas size minus the client size left beside the bars: 600 - 285 and 500 -
    // 185, which is 315 for both directions.
    const float hRange = 600 - 285;
    const float vRange = 500 - 185;
    struct Case {
        int bar, kind;
        float position, startX, startY, x, y;
    };
    // Bar 0 is horizontal and bar 1 vertical. A line step is 10 pixels, and a page from 0 moves by
    // the client width of 285; from 200 it would reach 485 and is held at 315. A thumb position of
    // 0.5 gives 157.5, rounded to 158. Vertically the sense is reversed: kind 1 raises y, and
    // position 1 means y 0.
    for (const Case k : {Case{0, 2, 0, 0, 0, 10, 0}, Case{0, 1, 0, 5, 0, 0, 0}, Case{0, 4, 0, 0, 0, 285, 0},
                         Case{0, 4, 0, 200, 0, hRange, 0}, Case{0, 5, 0.5f, 0, 0, std::round(hRange / 2), 0},
                         Case{1, 1, 0, 0, 0, 0, 10}, Case{1, 2, 0, 0, 30, 0, 20}, Case{1, 6, 0, 0, 0, 0, vRange},
                         Case{1, 5, 1, 0, 100, 0, 0}, Case{0, 2, 0, -50, 0, -50 > hRange ? hRange : 0, 0},
                         Case{0, 2, 0, 400, 0, hRange, 0}}) {
        // Sets the start offsets anew for each row, since a scroll changes the view that the next
        // row would otherwise inherit. Starts of -50 and 400 lie outside the range and are brought
        // back to 0 and 315.
        f.setView(1, 0, 0, 0, k.startX, k.startY);
        f.controller->scroll(TpScrollBarMessage{k.bar, k.kind, k.position});
        EXPECT_EQ(f.view().translateX, k.x) << k.bar << "/" << k.kind << " from " << k.startX;
        EXPECT_EQ(f.view().translateY, k.y) << k.bar << "/" << k.kind << " from " << k.startY;
    }
}

TEST_F(ScrollTest, ResizesWhileBarsAreSetAreNotTheToolsBusiness) {
    RecordingToolManager tools;
    f.controller->fitToView();  // hides both: the client grows again
    // Hiding the bars enlarges the client, which leads to a resize from within the controller. The
    // tools hear "afterResize" for it but not "windowResized".
    EXPECT_EQ(std::count(tools.log.begin(), tools.log.end(), "windowResized"), 0);
    EXPECT_GE(std::count(tools.log.begin(), tools.log.end(), "afterResize"), 1);
}

TEST(WindowResize, TheCanvasKeepsItsPlaceAtTheBottomLeft) {
    ViewFixture f;
    RecordingToolManager tools;
    f.setView(1, 0, 0, 0, -20.4f, -10.6f);
    // Makes the starting size known to the controller first, so the next call counts as a real
    // change. The log is cleared because this call may leave entries of its own.
    f.controller->canvasWindowResized(300, 200);
    tools.log.clear();
    f.window->width = 500;
    f.window->height = 100;
    f.controller->canvasWindowResized(500, 100);
    // Growing the width and halving the height adds nothing to the offsets, because they are
    // measured from the bottom left. They are just rounded: -20.4 to -20 and -10.6 to -11.
    EXPECT_EQ(f.view().translateX, -20.0f);
    EXPECT_EQ(f.view().translateY, -11.0f);
    EXPECT_EQ(tools.log, (std::vector<std::string>{"windowResized", "afterResize"}));
    tools.log.clear();
    // A repeated size is recognised and does not reach the tools.
    f.controller->canvasWindowResized(500, 100);
    EXPECT_TRUE(tools.log.empty());
}

TEST(Gestures, BeginApplyEnd) {
    ViewFixture f;
    RecordingToolManager tools;
    f.controller->applyGesture(2, 5, 6, 30, 100, 100);  // not begun: nothing
    EXPECT_EQ(f.view().scaleX, 1.0f);
    f.controller->beginGesture();
    EXPECT_TRUE(f.controller->gestureActive());
    // The arguments are read back as scale 2, offset (5, 6), angle 30 and centre (100, 90). The
    // identical scale was ignored above because no gesture had begun.
    f.controller->applyGesture(2, 5, 6, 30, 100, 90);
    Transform2D v = f.view();
    EXPECT_EQ(v.scaleX, 2.0f);
    EXPECT_EQ(v.rotation, 30.0f);
    EXPECT_EQ(v.pivotX, 100.0f);
    EXPECT_EQ(v.pivotY, 90.0f);
    EXPECT_EQ(v.translateX, 5.0f);
    // An angle of 0 drops the centre that was passed, so an unrotated view never carries a stale
    // one from an earlier step of the gesture.
    f.controller->applyGesture(2, 5, 6, 0, 100, 90);
    EXPECT_EQ(f.view().pivotX, 0.0f);
    f.controller->endGesture(true);
    EXPECT_FALSE(f.controller->gestureActive());
    // The document is told once when the gesture begins and once when it ends; the two applied
    // steps in between add no call.
    EXPECT_EQ(f.document.calls, (std::vector<std::string>{"interactive", "still"}));
    // The touch services read the same view from a copy.
    float s = 0;
    float a = 0;
    float x = 0;
    float y = 0;
    // The qualified name selects the base class's function without virtual dispatch.
    f.controller->TpPindleViewController::getViewParameters(s, a, x, y);
    EXPECT_EQ(s, 2.0f);
    EXPECT_EQ(x, 5.0f);
}

TEST(ZoomHud, TextOfScaleAndAngle) {
    ViewFixture f;
    static std::u16string text;
    TpCanvasWidgetHooks hooks;
    hooks.setHudText = [](const omString::IString& t) { text = t.c_str(); };
    TpCanvasWidgetHooks::install(hooks);
    // 1.256 is 125.6 percent and shows as 126, and 44.6 degrees shows as 45, so both values are
    // rounded to the nearest whole number, not cut off.
    f.setView(1.256f, 44.6f, 10, 10, 0, 0);
    f.controller->showZoomHud(-1, -1);
    TpCanvasWidgetHooks::install(TpCanvasWidgetHooks{});
    EXPECT_EQ(text, u"Zoom: 126%  Angle: 45\u00B0");
}

TEST(NoDocument, EveryViewOperationIsANoOp) {
    ViewFixture f;
    // After the detach each call below must return without touching a view. The checks then find
    // the gesture not started, the default scale of 1 instead of the requested 2, and no layer
    // stack view, so callers have to expect null there.
    f.controller->setDocument(nullptr, false, false);
    f.controller->setZoom(2);
    f.controller->zoomIn();
    f.controller->zoomBySteps(1, 1, 5);
    f.controller->fitToView();
    f.controller->zoomToActualSize(true);
    f.controller->scroll(TpScrollBarMessage{0, 2, 0});
    f.controller->canvasWindowResized(10, 10);
    f.controller->beginGesture();
    EXPECT_FALSE(f.controller->gestureActive());
    EXPECT_EQ(f.controller->viewTransform().scaleX, 1.0f);
    EXPECT_EQ(f.controller->layerStackView(), nullptr);
}

}  // namespace
