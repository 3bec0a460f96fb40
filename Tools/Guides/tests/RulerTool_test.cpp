// The straight ruler over a stand-in canvas view and a real paint manager: its first placement, snapping
// against the kernel's closest point on the line, the handles as a table of drags and double taps, the
// snapped stroke that fades the ruler, a view resize, and the close handle.
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Canvas/Render/LayerStackView.h"
#include "Commands/tests/ActionTestSupport.h"
#include "CurveKernel/Conics/OgLineSegment.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Guides/RulerTool.h"
#include "Tools/Guides/tests/GuideTestSupport.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Seconds on the clock that the tools read in these tests. It starts at 100, moves only when the
// fixture or a gesture helper advances it, and is never set back, so time runs forwards across the
// tests of one process.
double g_now = 100.0;
double testClock() { return g_now; }

class RulerToolTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        TpTool::setClock(&testClock);
        // A ten-second gap keeps the gestures of this test well apart from those of the test
        // before, as the counter is shared by the whole process.
        g_now += 10;
        scene = std::make_unique<HandleScene>();  // a 1000 by 800 canvas window
        // The handle pictures need a size because the ruler's minimum length is built from it: 42
        // + 42 + 8 = 92 at scale 1. Changing 42 changes the lengths expected below.
        for (const char16_t* name : {u"tool_Ruler_Handle.png", u"tool_Ruler_Handle_over.png",
                                     u"tool_Ellipse_Drag_Handle.png", u"tool_Ellipse_Drag_Handle_over.png"}) {
            scene->resources.sizes[name] = {42, 42};
        }
        tool = std::make_unique<TpRulerTool>(nullptr);
    }
    void TearDown() override {
        // The ruler is destroyed before the scene it draws its overlays in, and the clock hook is
        // removed only once no tool of this test is left to read it.
        tool.reset();
        scene.reset();
        TpTool::setClock(nullptr);
        TpSnapTool::clearCurrent();
        RecorderFixture::TearDown();
    }
    // Drags in equal steps on a straight line: from (528, 371) to (628, 321) in four steps, the
    // pen moves by 25 and -12.5 each time. The last move already reaches the target, and the
    // pen-up repeats it.
    void drag(TpManipulatorPoint from, float x1, float y1, int steps = 4) {
        const float x0 = float(from.x), y0 = float(from.y);
        tool->penDown(pen(x0, y0));
        for (int i = 1; i <= steps; ++i) {
            tool->penMove(pen(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
        }
        tool->penUp(pen(x1, y1));
        // The pause after the pen-up stops a following tap from pairing with this drag.
        g_now += 1.0;
    }
    void doubleTap(int handle) {
        // The position is taken once, before the first tap, so both taps land on the same spot
        // even if the ruler moves in between.
        const TpManipulatorPoint p = tool->handle(handle)->position();
        for (int i = 0; i < 2; ++i) {
            tool->penDown(pen(float(p.x), float(p.y)));
            tool->penUp(pen(float(p.x), float(p.y)));
            // The taps start 0.1 seconds apart, close enough to count as a double tap. The full
            // second afterwards separates them from the next gesture.
            g_now += 0.1;
        }
        g_now += 1.0;
    }
    float opacityOfShown() {
        // Stays at -1 when the view reports no opacity for the picture, a value that matches
        // neither the faded 0.3 nor the full 1.0.
        float opacity = -1;
        scene->view.overlayInfo(tool->shownImage(), nullptr, nullptr, &opacity, nullptr);
        return opacity;
    }

    guide_test::GuideHost host;
    FakeOptionsPanel bar;
    std::unique_ptr<HandleScene> scene;
    std::unique_ptr<TpRulerTool> tool;
};

TEST_F(RulerToolTest, FirstShowCentresTheDiagonalRulerWithItsHandles) {
    tool->activate();
    EXPECT_TRUE(tool->isActive());
    EXPECT_EQ(TpSnapTool::current(), tool.get());
    EXPECT_EQ(tool->snapKind(), TpSnapTool::kStraight);
    EXPECT_FLOAT_EQ(tool->centre().x, 500);
    EXPECT_FLOAT_EQ(tool->centre().y, 400);
    EXPECT_FLOAT_EQ(tool->start().x, 350);
    EXPECT_FLOAT_EQ(tool->start().y, 250);
    // The ends lie 150 pixels either side of the centre in both coordinates, so the span is 300 x
    // 1.41421 = 424.26, reported as a whole number.
    EXPECT_EQ(tool->length(), 424);
    EXPECT_FLOAT_EQ(tool->slope(), 1.0f);
    EXPECT_EQ(tool->minimumLength(), 92) << "the 42-pixel move and start handles and 8";
    // On the side of the line the offsets point to: 40 pixels, and 85 for the close handle.
    const int expected[4][2] = {{528, 371}, {378, 221}, {678, 521}, {560, 339}};
    // The offset runs square to the line and the result is cut to whole pixels. 40 pixels at 45
    // degrees is 28.28 each way, so the move handle is at (528.28, 371.72), giving (528, 371). The
    // close handle's 85 pixels give 60.10 each way and so (560, 339).
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(tool->handle(i), nullptr);
        EXPECT_EQ(tool->handle(i)->position().x, expected[i][0]) << i;
        EXPECT_EQ(tool->handle(i)->position().y, expected[i][1]) << i;
    }
    EXPECT_EQ(scene->view.overlayCount(), 5) << "the ruler's picture and four handles";
    ASSERT_NE(tool->overlayImage(), nullptr);
    EXPECT_EQ(tool->overlayImage()->size.x, 1000);
    EXPECT_EQ(tool->overlayImage()->size.y, 800);
    const std::string text = tool->hudText().asUTF8();
    EXPECT_NE(text.find("x, y: ( 500, 400 )"), std::string::npos) << text;
    EXPECT_NE(text.find("Angle: 45\u00b0"), std::string::npos) << text;
    EXPECT_TRUE(bar.paneState[11]);
    EXPECT_TRUE(bar.paneState[34]);
    // The picture: the line across the whole view, its marks, and no private stack left current.
    const std::vector<uint8_t> px = guide_test::rgba(tool->overlayImage());
    // The line is y = x - 100, so (800, 700) is on it but well past the end at (650, 550).
    EXPECT_GT(guide_test::alphaAt(px, 1000, 800, 700), 0) << "the line runs on past the ends";
    EXPECT_GT(guide_test::alphaAt(px, 1000, 350, 250), 0) << "the mark at the start";
    // Drawing the picture uses a layer stack of its own, and the document's stack has to be
    // current again afterwards or later painting would go to the wrong one.
    EXPECT_EQ(PaintManager::Instance().GetCurrentLayerStackIndex(), host.document);

    tool->deactivate();
    EXPECT_FALSE(tool->isActive());
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    EXPECT_EQ(scene->view.overlayCount(), 0);
    EXPECT_FALSE(bar.paneState[11]);
    EXPECT_FALSE(bar.paneState[34]);
}

TEST_F(RulerToolTest, StrokePointsLandOnTheInfiniteLineAsTheKernelProjectsThem) {
    struct Case {
        const char* name;
        TpGuidePoint a, b;
    } cases[] = {
        {"oblique", {350, 250}, {650, 550}},
        {"shallow, leaning the other way", {100, 700}, {900, 610}},
        {"steep", {480, 100}, {530, 700}},
    };
    // The fixed seed gives the same sample points on each run with the same library, so a failure
    // can be repeated. The range reaches far outside the 1000 by 800 view on purpose.
    std::mt19937 random(92);
    std::uniform_real_distribution<float> anywhere(-3000.0f, 4000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool->setEnds(c.a, c.b);
        // The line far beyond both ends, as the kernel sees it.
        const double dx = double(c.b.x) - c.a.x, dy = double(c.b.y) - c.a.y;
        // The kernel's segment is finite, while the ruler snaps to an endless line. Adding 100
        // spans on both sides keeps the closest points of all samples away from the segment's
        // ends: the oblique case runs from x = -29650 to 30350.
        const double p0[2] = {c.a.x - 100 * dx, c.a.y - 100 * dy}, p1[2] = {c.a.x + 100 * dx, c.a.y + 100 * dy};
        og_spline* line = og_line_segment(p0, p1, 2);
        ASSERT_NE(line, nullptr);
        for (int i = 0; i < 200; ++i) {
            float x = anywhere(random), y = anywhere(random);
            const double p[2] = {x, y};
            double t = 0, q[2] = {0, 0};
            ASSERT_EQ(og_spline_closest_parameter(line, p, &t), 0);
            ASSERT_EQ(og_spline_point(t, line, q), 0);
            tool->snapPoint(x, y, nullptr);
            // The allowance grows with the coordinate because the tool works in float and the
            // kernel in double. It is 0.000064 near the origin and 0.256 pixels at a coordinate of
            // 4000.
            const double tolerance = 1e-6 * std::max({1.0, std::fabs(q[0]), std::fabs(q[1])}) * 64;
            EXPECT_NEAR(x, q[0], tolerance) << i;
            EXPECT_NEAR(y, q[1], tolerance) << i;
        }
        // The test owns the segment that og_line_segment made, so it is freed once per case.
        og_spline_free(&line);
    }
    // Plumb and level rulers keep the other coordinate.
    tool->setEnds({120, 100}, {120, 500});
    float x = 300, y = 55;
    tool->snapPoint(x, y, nullptr);
    EXPECT_FLOAT_EQ(x, 120);
    EXPECT_FLOAT_EQ(y, 55);
    tool->setEnds({100, 80}, {600, 80});
    x = 300, y = 55;
    tool->snapPoint(x, y, nullptr);
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 80);
}

TEST_F(RulerToolTest, HandleDragsAndDoubleTaps) {
    const double k30 = std::tan(30 * 3.14159265358979 / 180), k20 = std::tan(20 * 3.14159265358979 / 180);
    // Each row places the ruler, performs one gesture and names the wanted ends. In the
    // minimum-length row the handle is dragged to x = 400, which would leave 50 pixels, so the end
    // stops at 350 + 92 = 442; its 250 steps of one pixel reach that limit gradually. In the last
    // row the minimum is 93 and the middle is x = 525, so the ends go 46 pixels either way, to 479
    // and 571.
    struct Case {
        const char* name;
        float uiScale;
        TpGuidePoint a, b;
        std::function<void(RulerToolTest&)> act;
        TpGuidePoint wantA, wantB;
        float wantSlope;
    } cases[] = {
        {"move handle shifts both ends", 1.0f, {350, 250}, {650, 550},
         [](RulerToolTest& t) { t.drag(t.tool->handle(TpRulerTool::kMove)->position(), 628, 321); },
         {450, 200}, {750, 500}, 1.0f},
        {"end handle moves its end", 1.0f, {350, 250}, {650, 550},
         [](RulerToolTest& t) { t.drag(t.tool->handle(TpRulerTool::kEnd)->position(), 678, 721); },
         {350, 250}, {650, 750}, 500.0f / 300.0f},
        {"end drag stops at the minimum length", 1.0f, {350, 400}, {650, 400},
         [](RulerToolTest& t) { t.drag(t.tool->handle(TpRulerTool::kEnd)->position(), 400, 360, 250); },
         {350, 400}, {442, 400}, 0.0f},
        {"double tap on the move handle recentres", 1.0f, {100, 100}, {300, 180},
         [](RulerToolTest& t) { t.doubleTap(TpRulerTool::kMove); }, {400, 360}, {600, 440}, 0.4f},
        {"30 degrees straightens to plumb at the tapped end", 1.0f, {400, 300}, {400 + 200, float(300 + 200 * k30)},
         [](RulerToolTest& t) { t.doubleTap(TpRulerTool::kEnd); }, {600, 300}, {600, float(int(300 + 200 * k30))},
         kVerticalSlope},
        {"20 degrees straightens to level", 1.0f, {400, 300}, {600, float(300 + 200 * k20)},
         [](RulerToolTest& t) { t.doubleTap(TpRulerTool::kStart); }, {400, 300}, {600, 300}, 0.0f},
        {"a short span widens about its middle, one less for an odd minimum", 1.125f, {480, 300}, {570, 320},
         [](RulerToolTest& t) { t.doubleTap(TpRulerTool::kStart); }, {479, 300}, {571, 300}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new ruler, and the scale is set before it is built and shown, because
        // the minimum length depends on that scale. The old ruler is destroyed and unregistered
        // first so that it cannot stay current.
        tool.reset();
        TpSnapTool::clearCurrent();
        scene->services.uiScale = c.uiScale;
        tool = std::make_unique<TpRulerTool>(nullptr);
        tool->activate();
        tool->setEnds(c.a, c.b);
        c.act(*this);
        EXPECT_NEAR(tool->start().x, c.wantA.x, 1e-3);
        EXPECT_NEAR(tool->start().y, c.wantA.y, 1e-3);
        EXPECT_NEAR(tool->end().x, c.wantB.x, 1e-3);
        EXPECT_NEAR(tool->end().y, c.wantB.y, 1e-3);
        EXPECT_NEAR(tool->slope(), c.wantSlope, 1e-4);
        // Whatever the gesture did, the pen-up must leave no snap state or grabbed handle behind
        // for the next stroke.
        EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
        EXPECT_EQ(tool->activeHandle(), -1);
    }
    // Reads the ruler left over from the loop, so the row with scale 1.125 has to stay last in the
    // table.
    EXPECT_EQ(tool->minimumLength(), 93) << "the odd case above: 42 + 42 + int(8 x 1.125)";
}

TEST_F(RulerToolTest, StripTurnsWithTheRulerAndSitsBesideTheLine) {
    // The slice needs its size before the ruler is shown, since the strip is tiled from it.
    scene->resources.sizes[u"tool_ruler_slice.png"] = {20, 199};
    tool->activate();
    // Rotations are given from 0 up to 360 degrees. The third ruler rises 231 pixels over 400, an
    // angle of about -30, which is reported as 330.
    struct Case {
        TpGuidePoint a, b;
        float rotation;
    } cases[] = {{{300, 400}, {700, 400}, 0}, {{500, 200}, {500, 600}, 90}, {{300, 515}, {700, 284}, 330}};
    for (const Case& c : cases) {
        tool->setEnds(c.a, c.b);
        EXPECT_NEAR(tool->stripRotation(), c.rotation, 0.01);
    }
    tool->setEnds({300, 400}, {700, 400});
    ASSERT_NE(tool->rotatedStripImage(), nullptr);
    // Tiled past the view's diagonal of 1281 pixels: 1281 / 20 + 1 slices.
    EXPECT_EQ(tool->rotatedStripImage()->size.x, 1300);
    EXPECT_EQ(tool->rotatedStripImage()->size.y, 199);
    int32_t dx = 0, dy = 0;
    tool->stripOffset(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, -100) << "centred 100 pixels from the line, on the handles' side";
}

TEST_F(RulerToolTest, SnappedStrokeFadesTheRulerToTheLineAlone) {
    tool->activate();
    // Kept to show at the end that the same picture comes back after the stroke, not a newly drawn
    // one.
    ilImage* full = tool->shownImage();
    // This point is far from all four handles of the default placement, so the pen-down starts a
    // painted stroke instead of a handle drag.
    tool->penDown(pen(100, 700));
    EXPECT_TRUE(tool->isPaintingStroke());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(tool->handle(i)->isVisible()) << i;
    }
    EXPECT_TRUE(tool->isPaintingMode());
    EXPECT_NE(tool->shownImage(), full) << "the picture without the strip";
    EXPECT_FLOAT_EQ(opacityOfShown(), 0.3f);
    tool->penMove(pen(120, 690));
    tool->penUp(pen(130, 680));
    // The pen-up has to undo all that the pen-down changed: state, handles, painting mode, picture
    // and opacity.
    EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(tool->handle(i)->isVisible()) << i;
    }
    EXPECT_FALSE(tool->isPaintingMode());
    EXPECT_EQ(tool->shownImage(), full);
    EXPECT_FLOAT_EQ(opacityOfShown(), 1.0f);
}

TEST_F(RulerToolTest, ViewResizeRebuildsTheOverlayWithoutMovingTheRuler) {
    installGuideTools();
    TpPindleToolManager manager;
    // Uses the manager's own ruler rather than the fixture's, because the resize arrives through
    // the manager's callbacks.
    auto& ruler = *dynamic_cast<TpRulerTool*>(manager.getTool(TpToolId::kRuler));
    ruler.activate();
    ruler.setEnds({300, 200}, {700, 300});
    // Serves as an address to compare with; the test never reads the image through it after the
    // resize.
    ilImage* before = ruler.overlayImage();
    scene->services.width = 1200;
    scene->services.height = 500;
    // The new size is in place before the callback is sent, since the ruler rebuilds its picture
    // from the view's size at that moment.
    manager.viewResizedCallbacks.emitVoid();
    ASSERT_NE(ruler.overlayImage(), nullptr);
    EXPECT_NE(ruler.overlayImage(), before);
    EXPECT_EQ(ruler.overlayImage()->size.x, 1200);
    EXPECT_EQ(ruler.overlayImage()->size.y, 500);
    EXPECT_TRUE(scene->view.hasOverlay(ruler.shownImage()));
    EXPECT_FALSE(scene->view.hasOverlay(before));
    EXPECT_FLOAT_EQ(ruler.start().x, 300) << "the ruler keeps its view position";
    EXPECT_FLOAT_EQ(ruler.end().y, 300);
    EXPECT_EQ(scene->view.overlayCount(), 5);
    // A second private stack here would mean that the rebuild had kept the old one alive.
    EXPECT_EQ(host.stackCount(), 2) << "the document and one private stack";
    ruler.deactivate();
}

TEST_F(RulerToolTest, CloseHandleTurnsTheRulerOffAndItComesBackWhereItWas) {
    tool->activate();
    // These ends differ from the default (350, 250) start, so finding them again after the second
    // showing proves that the placement was remembered and not made anew.
    tool->setEnds({300, 300}, {700, 300});
    // The position has to be fetched now: closing removes the handles, and handle() then returns
    // null.
    const TpManipulatorPoint close = tool->handle(TpRulerTool::kClose)->position();
    tool->penDown(pen(float(close.x), float(close.y)));
    tool->penUp(pen(float(close.x), float(close.y)));
    EXPECT_FALSE(tool->isActive());
    EXPECT_EQ(tool->handle(TpRulerTool::kClose), nullptr);
    tool->activate();
    EXPECT_FLOAT_EQ(tool->start().x, 300);
    EXPECT_FLOAT_EQ(tool->end().x, 700);
}

}  // namespace

namespace {

TEST_F(RulerToolTest, SelectorKeepsItsBarWhileSwitchingFromARuler) {
    installGuideTools();
    TpPindleToolManager manager;
    auto& selector = *manager.getTool(TpToolId::kGuideTools);
    selector.activate();
    ASSERT_TRUE(manager.getTool(TpToolId::kRuler)->isActive()) << "the ruler is the first guide";
    // Switching hides one guide and shows another while the selector stays active. The bar and the
    // selector's pane 34 must survive the old guide's hiding, which on its own would turn pane 34
    // off, as the first test of the ruler shows.
    bar.delegate()->buttonClicked(1);
    EXPECT_FALSE(manager.getTool(TpToolId::kRuler)->isActive());
    EXPECT_TRUE(manager.getTool(TpToolId::kCurveRuler)->isActive());
    bar.delegate()->buttonClicked(2);
    EXPECT_TRUE(manager.getTool(TpToolId::kEllipse)->isActive());
    EXPECT_TRUE(bar.shown);
    EXPECT_TRUE(bar.paneState[34]);
    EXPECT_FALSE(bar.paneState[35]);
    // The bar goes away only now, with the selector itself.
    selector.deactivate();
    EXPECT_FALSE(bar.shown);
}

}  // namespace
