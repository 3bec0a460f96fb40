// The French-curve guide driven through its handles over a stand-in canvas view and a renderer that only
// notes how it was asked to draw: the handles' places, their drags and double-tap resets, the shape
// switch and the mirror kept per shape, a snapped stroke held on the curve, and a recorded session played
// back onto another French curve.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas/Render/LayerStackView.h"
#include "Commands/tests/ActionTestSupport.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "Tools/Guides/FrenchCurveTool.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Drives TpFrenchCurveTool with pen events and checks three results: the curve definition, the
// handles and overlay in the scene's view, and the draw requests noted by NotingRenderer. A press
// on a handle changes the definition, after which the tool asks the renderer for a new image or
// makes do with the one it has; a press elsewhere becomes a snapped stroke. The helpers advance
// g_now by hand, which decides whether two taps count as a pair. The playback test at the end
// makes its own tools, whose logs of snapped points are compared as text.
constexpr double kPi = 3.14159265358979323846;

double g_now = 500.0;
double testClock() {
    return g_now;
}

// A fresh guide image at every render, so a test sees which one the overlay shows; the outline image
// comes from the last render made while not dragging.
class NotingRenderer : public ICurveRenderer {
public:
    // The flag is noted before anything is drawn, so renders tells coarse drag draws (true) from
    // full ones (false) in order. The size of 120 by 80 is what the placement checks rely on when
    // they subtract 60 and 40.
    om::RefPtr<ilImage> render() override {
        renders.push_back(dragging);
        om::RefPtr<ilImage> image = new ilKVMemoryImg(120, 80, 1, 4, ilUChar, ilInterleaved);
        if (!dragging) {
            outline = new ilKVMemoryImg(120, 80, 1, 4, ilUChar, ilInterleaved);
        }
        return image;
    }
    om::RefPtr<ilImage> outlineImage() override { return outline; }
    void setDragging(bool on) override { dragging = on; }
    void loadPicture() override { ++pictureLoads; }

    std::vector<bool> renders;  // the dragging flag of each render
    // Null until the first render made while not dragging.
    om::RefPtr<ilImage> outline;
    bool dragging = false;
    // Counts over the renderer's whole life, so activation and later shape switches add up.
    int pictureLoads = 0;
};

class FrenchCurveToolTest : public RecorderFixture {
protected:
    // The scene exists before the tool is activated, because activation puts the guide image and
    // the handles into its view.
    void SetUp() override {
        RecorderFixture::SetUp();
        TpTool::setClock(&testClock);
        g_now += 10;
        scene = std::make_unique<HandleScene>();  // a 1000 by 800 canvas window
        tool = make();
        tool->activate();
    }
    // The tool is destroyed while the scene is still there. The clock and the current snap tool
    // are static and would otherwise carry over to the next test.
    void TearDown() override {
        tool.reset();
        scene.reset();
        TpTool::setClock(nullptr);
        TpSnapTool::clearCurrent();
        RecorderFixture::TearDown();
    }
    // Points renderer at the newest tool's renderer, so notes from an earlier tool are out of
    // reach after a second call. The member only observes; the fixture does not delete it. The
    // renderer is set before the caller activates the tool, so what activation draws is noted too.
    std::unique_ptr<TpFrenchCurveTool> make() {
        auto t = std::make_unique<TpFrenchCurveTool>(nullptr);
        renderer = new NotingRenderer;
        t->setRenderer(renderer);
        return t;
    }
    void drag(float x0, float y0, float x1, float y1) {
        tool->penDown(pen(x0, y0));
        for (int i = 1; i <= 4; ++i) {
            tool->penMove(pen(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4));
        }
        tool->penUp(pen(x1, y1));
        g_now += 1.0;
    }
    // The full second afterwards makes two calls in a row two single taps, which the switch tests
    // depend on.
    void tap(int handle) {
        const TpManipulatorPoint p = at(handle);
        tool->penDown(pen(float(p.x), float(p.y)));
        tool->penUp(pen(float(p.x), float(p.y)));
        g_now += 1.0;
    }
    // Both taps use the position read before the first one. The gap of 0.1 makes them a pair, and
    // the second at the end keeps a later press out of it.
    void doubleTap(int handle) {
        const TpManipulatorPoint p = at(handle);
        tool->penDown(pen(float(p.x), float(p.y)));
        tool->penUp(pen(float(p.x), float(p.y)));
        g_now += 0.1;
        tool->penDown(pen(float(p.x), float(p.y)));
        tool->penUp(pen(float(p.x), float(p.y)));
        g_now += 1.0;
    }
    // Needs an active tool, because handle() gives null once the guide is hidden.
    TpManipulatorPoint at(int handle) const { return tool->handle(handle)->position(); }
    TpBSplineCurveDefinition& d() { return tool->definition(); }
    // The height on the canvas. The shapes are compared by this and not by scale(), because a
    // switch changes the scale to keep this product the same.
    float shownHeight() { return d().baseHeight() * d().scale(); }

    std::unique_ptr<HandleScene> scene;
    std::unique_ptr<TpFrenchCurveTool> tool;
    NotingRenderer* renderer = nullptr;
};

TEST_F(FrenchCurveToolTest, ShowsTheSecondShapeCentredWithSixHandlesAroundIt) {
    EXPECT_TRUE(tool->isActive());
    EXPECT_EQ(TpSnapTool::current(), tool.get());
    EXPECT_EQ(tool->curveIndex(), 1);
    EXPECT_EQ(tool->positionX(), 500);
    EXPECT_EQ(tool->positionY(), 400);
    EXPECT_FLOAT_EQ(d().scale(), 12.0f);
    // Half the curve's size at scale 12, plus a margin of 20, rounded by adding 0.5 before the cut
    // to int. A base height of 30 would give 15 * 12 + 20 = 200.
    const int e = int(d().baseHeight() / 2 * 12 + 20 + 0.5), f = int(d().baseWidth() / 2 * 12 + 20 + 0.5);
    const int expected[6][2] = {{500, 400},          {500 + f, 400}, {500 - f, 400},
                                {500, 400 + e + 40}, {500, 400 - e}, {500, 400 + e}};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(tool->handle(i), nullptr);
        EXPECT_NEAR(at(i).x, expected[i][0], 1) << i;
        EXPECT_NEAR(at(i).y, expected[i][1], 1) << i;
    }
    EXPECT_EQ(scene->view.overlayCount(), 7) << "the guide image and six handles";
    int32_t where[2] = {0, 0};
    ASSERT_TRUE(scene->view.overlayInfo(tool->shownImage(), where, nullptr, nullptr, nullptr));
    EXPECT_EQ(where[0], 500 - 60) << "the image is centred on the curve's origin";
    EXPECT_EQ(where[1], 400 - 40);
    EXPECT_EQ(renderer->pictureLoads, 1);
}

TEST_F(FrenchCurveToolTest, HandleDragsTapsAndDoubleTapResets) {
    // The turn handle's distance from the centre on an unchanged guide. It holds for every case
    // below, as each starts with a new tool.
    const float f = float(at(TpFrenchCurveTool::kRotate).x - 500);
    struct Case {
        const char* name;
        int handle;
        float toX, toY;  // the drag's end; a tap when both are negative
        int x, y;        // the curve's origin afterwards
        // A scale of -1 leaves the scale itself unchecked: the next shape has its own base height,
        // so only the shown height can be predicted.
        float angle, scale;
        bool flipped;
        int shape;
    } cases[] = {
        {"move", TpFrenchCurveTool::kMove, 620, 450, 620, 450, 0, 12, false, 1},
        {"turn a quarter counter-clockwise", TpFrenchCurveTool::kRotate, 500, 400 + f, 500, 400,
         float(kPi / 2), 12, false, 1},
        {"scale twice", TpFrenchCurveTool::kScale, 500 - 2 * f, 400, 500, 400, 0, 24, false, 1},
        {"flip", TpFrenchCurveTool::kFlip, -1, -1, 500, 400, 0, 12, true, 1},
        {"next shape", TpFrenchCurveTool::kSwitch, -1, -1, 500, 400, 0, -1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool.reset();
        TpSnapTool::clearCurrent();
        tool = make();
        tool->activate();
        const float height = shownHeight();
        const TpManipulatorPoint p = at(c.handle);
        if (c.toX < 0 && c.toY < 0) {
            tap(c.handle);
        } else {
            drag(float(p.x), float(p.y), c.toX, c.toY);
        }
        EXPECT_EQ(tool->positionX(), c.x);
        EXPECT_EQ(tool->positionY(), c.y);
        EXPECT_NEAR(d().angle(), c.angle, 0.01);
        if (c.scale > 0) {
            EXPECT_NEAR(d().scale(), c.scale, 0.05);
        }
        // Scale 24 gives 24 / 12 = 2 times the height measured before the drag; the shape switch
        // has to keep it.
        EXPECT_NEAR(shownHeight(), c.scale > 0 ? height * c.scale / 12 : height, 0.5);
        EXPECT_EQ(d().isFlipped(), c.flipped);
        EXPECT_EQ(tool->curveIndex(), c.shape);
        EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
        // -1 means no handle is held after the release.
        EXPECT_EQ(tool->activeHandle(), -1);
        // The handles follow: the turn handle sits on the curve's turned x axis.
        const double r =
            std::hypot(at(TpFrenchCurveTool::kRotate).x - c.x, at(TpFrenchCurveTool::kRotate).y - c.y);
        // r comes from the handle's own place, so these two lines check its direction from the
        // origin and not its distance.
        EXPECT_NEAR(at(TpFrenchCurveTool::kRotate).x, c.x + r * std::cos(d().angle()), 1.0);
        EXPECT_NEAR(at(TpFrenchCurveTool::kRotate).y, c.y + r * std::sin(d().angle()), 1.0);
    }

    // Double taps: the turn back to 0, the scale to the table size 1; the move handle resets nothing.
    drag(float(at(TpFrenchCurveTool::kRotate).x), float(at(TpFrenchCurveTool::kRotate).y), 300, 200);
    // Makes sure there is a real turn to undo, or the reset check below would prove nothing.
    ASSERT_GT(std::fabs(d().angle()), 0.5f);
    doubleTap(TpFrenchCurveTool::kRotate);
    EXPECT_EQ(d().angle(), 0.0f);
    doubleTap(TpFrenchCurveTool::kScale);
    EXPECT_EQ(d().scale(), 1.0f);
    const size_t renders = renderer->renders.size();
    doubleTap(TpFrenchCurveTool::kScale);
    EXPECT_EQ(renderer->renders.size(), renders) << "a reset that changes nothing draws nothing";
    drag(500, 400, 540, 380);
    doubleTap(TpFrenchCurveTool::kMove);
    EXPECT_EQ(tool->positionX(), 540);
    EXPECT_EQ(tool->positionY(), 380);
    // A drag step below the turn threshold changes nothing.
    const float angle = d().angle();
    const TpManipulatorPoint r = at(TpFrenchCurveTool::kRotate);
    // The angle is 0 here, so the handle lies level with the origin and a move along y is nearly
    // all turn. One hundredth of the radius is about 0.01 radians at the end, and less at the
    // steps before.
    drag(float(r.x), float(r.y), float(r.x), float(r.y) + 0.01f * std::hypot(r.x - 540.0f, r.y - 380.0f));
    EXPECT_EQ(d().angle(), angle);
}

TEST_F(FrenchCurveToolTest, TheSwitchCyclesTheShapesAndEachKeepsItsOwnMirror) {
    const float height = shownHeight();
    // The guide starts on shape 1, so three taps go to 2, wrap round to 0 and come back to 1.
    const int order[] = {2, 0, 1};
    for (int expected : order) {
        tap(TpFrenchCurveTool::kSwitch);
        EXPECT_EQ(tool->curveIndex(), expected);
        // The switch handle holds an index of its own, which has to keep up with the tool's. The
        // cast is unchecked and relies on kSwitch naming this type of handle.
        EXPECT_EQ(static_cast<TpFrenchCurveSwitchManipulator*>(tool->handle(TpFrenchCurveTool::kSwitch))
                      ->curveIndex(),
                  expected);
        EXPECT_NEAR(shownHeight(), height, 1e-2) << "the shown height stays";
    }
    // One load from activation and one for each of the three taps. Coming back to shape 1 loads
    // its picture again.
    EXPECT_EQ(renderer->pictureLoads, 1 + 3) << "each shape loads its own picture";
    tap(TpFrenchCurveTool::kFlip);
    ASSERT_TRUE(d().isFlipped());
    tap(TpFrenchCurveTool::kSwitch);
    EXPECT_FALSE(d().isFlipped()) << "the third shape was never mirrored";
    // From shape 2 through 0 back to 1, the one that was mirrored.
    tap(TpFrenchCurveTool::kSwitch);
    tap(TpFrenchCurveTool::kSwitch);
    EXPECT_EQ(tool->curveIndex(), 1);
    EXPECT_TRUE(d().isFlipped()) << "the second shape comes back mirrored";
}

TEST_F(FrenchCurveToolTest, TheFirstReleaseDrawsTheFullImageAndAMoveShowsOnlyTheOutline) {
    // Drops what activation drew, so the counts below start from zero.
    renderer->renders.clear();
    // A release without a change still draws the picture once after construction.
    tap(TpFrenchCurveTool::kScale);
    ASSERT_EQ(renderer->renders, std::vector<bool>{false});
    tap(TpFrenchCurveTool::kScale);
    EXPECT_EQ(renderer->renders.size(), 1u) << "no change since: no new image";

    // The press is on the move handle at the origin, and the step is 30 by 10.
    tool->penDown(pen(500, 400));
    tool->penMove(pen(530, 410));
    EXPECT_TRUE(tool->isOutlineOnly());
    EXPECT_EQ(tool->shownImage(), renderer->outline.get()) << "the outline alone follows the move";
    // Releases 10 further along both axes than the last move. The image still stands at 530, 410,
    // so the release itself moves nothing.
    tool->penUp(pen(540, 420));
    g_now += 1;
    EXPECT_FALSE(tool->isOutlineOnly());
    EXPECT_EQ(tool->shownImage(), tool->guideImage());
    EXPECT_EQ(renderer->renders.size(), 1u) << "a move never draws";
    int32_t where[2] = {0, 0};
    ASSERT_TRUE(scene->view.overlayInfo(tool->shownImage(), where, nullptr, nullptr, nullptr));
    EXPECT_EQ(where[0], 530 - 60) << "where the last drag step took it";
    EXPECT_EQ(where[1], 410 - 40);

    // A turn draws coarse outlines while the pen drags and the full image at its release.
    const TpManipulatorPoint r = at(TpFrenchCurveTool::kRotate);
    // The origin is now 530, 410. The end lies above it at the handle's own distance, so this is a
    // quarter turn without a change of radius.
    drag(float(r.x), float(r.y), 530, float(r.x - 530 + 410));
    // Entry 0 is the draw from the first tap, so the turn adds at least one coarse draw and the
    // full one at the end. How many steps draw is left open.
    ASSERT_GE(renderer->renders.size(), 3u);
    EXPECT_TRUE(renderer->renders[1]);
    EXPECT_FALSE(renderer->renders.back());
}

TEST_F(FrenchCurveToolTest, ASnappedStrokeIsHeldOnTheCurveWithTheHandlesHidden) {
    // The press misses the handles, which is what makes it a stroke.
    tool->penDown(pen(700, 650));
    EXPECT_TRUE(tool->isPaintingStroke());
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(tool->handle(i)->isVisible()) << i;
    }
    float opacity = 0;
    ASSERT_TRUE(scene->view.overlayInfo(tool->shownImage(), nullptr, nullptr, &opacity, nullptr));
    EXPECT_FLOAT_EQ(opacity, 0.3f);
    tool->penMove(pen(710, 660));
    tool->penUp(pen(720, 670));
    EXPECT_EQ(tool->snapState(), TpSnapTool::kIdle);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(tool->handle(i)->isVisible()) << i;
    }
    ASSERT_TRUE(scene->view.overlayInfo(tool->shownImage(), nullptr, nullptr, &opacity, nullptr));
    EXPECT_FLOAT_EQ(opacity, 1.0f);

    // Snapped points are the kernel's nearest points of the curve where the guide shows it.
    drag(500, 400, 430, 470);
    ASSERT_TRUE(d().setAngle(0.4f));
    // Fetched after the move and the turn, so that it describes the curve where it is shown now.
    // The test does not free it.
    og_spline* curve = tool->guideCurve();
    ASSERT_NE(curve, nullptr);
    for (int k = 0; k < 16; ++k) {
        // Sixteen points within 300 by 150 of the origin. The two rates differ, so the points
        // scatter instead of following one ellipse: k = 0 gives (730, 470), k = 1 about (639,
        // 619).
        const float px = 430 + 300 * float(std::cos(k * 0.8)), py = 470 + 150 * float(std::sin(k * 1.7));
        float x = px, y = py;
        tool->snapPoint(x, y, nullptr);
        const double point[3] = {px, py, 0};
        double t = 0, P[3] = {0, 0, 0};
        // The kernel calls return 0 on success. Positions are compared and not parameters, since
        // snapPoint() hands back a point in floats.
        ASSERT_EQ(og_closest_parameter(curve, point, &t), 0);
        ASSERT_EQ(og_point_at(t, curve, P), 0);
        EXPECT_LT(std::hypot(x - P[0], y - P[1]), 0.1) << k;
    }
}

TEST_F(FrenchCurveToolTest, HidingKeepsThePlaceShapeSizeAngleAndMirrors) {
    drag(500, 400, 450, 380);
    tap(TpFrenchCurveTool::kSwitch);
    tap(TpFrenchCurveTool::kFlip);
    ASSERT_TRUE(d().setAngle(0.3f));
    // Read after the switch, which has already changed the scale to suit the third shape.
    const float scale = d().scale();
    tap(TpFrenchCurveTool::kClose);
    EXPECT_FALSE(tool->isActive());
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    EXPECT_EQ(scene->view.overlayCount(), 0);
    EXPECT_EQ(tool->handle(0), nullptr);
    // The same object is activated again, so the values below come from what it kept while its
    // handles were gone.
    tool->activate();
    EXPECT_TRUE(tool->isActive());
    EXPECT_EQ(tool->positionX(), 450);
    EXPECT_EQ(tool->positionY(), 380);
    EXPECT_EQ(tool->curveIndex(), 2);
    EXPECT_TRUE(d().isFlipped());
    EXPECT_FLOAT_EQ(d().angle(), 0.3f);
    EXPECT_FLOAT_EQ(d().scale(), scale);
    EXPECT_EQ(scene->view.overlayCount(), 7);
    tool->show();
    EXPECT_EQ(scene->view.overlayCount(), 7) << "shown again, the guide keeps one image and six handles";
}

// Notes every snapped-stroke event it performs with the point the guide makes of it.
class NotingFrenchCurve : public TpFrenchCurveTool {
public:
    NotingFrenchCurve() : TpFrenchCurveTool(nullptr) {}
    // The event is noted before the base class handles it, so each line shows the guide as it was
    // when the event arrived.
    void snapStrokeDown(const TpPenEvent& pen) override {
        note("down", pen);
        TpFrenchCurveTool::snapStrokeDown(pen);
    }
    void snapStrokeMove(const TpPenEvent& pen) override {
        note("move", pen);
        TpFrenchCurveTool::snapStrokeMove(pen);
    }
    void snapStrokeUp(const TpPenEvent& pen) override {
        note("up", pen);
        TpFrenchCurveTool::snapStrokeUp(pen);
    }
    void note(const char* what, const TpPenEvent& pen) {
        // snapPoint() changes its arguments in place, so it works on copies and the event goes on
        // to the base class untouched.
        float x = pen.x, y = pen.y;
        snapPoint(x, y, nullptr);
        char line[200];
        // Nine significant digits are enough to tell any two different floats apart, so equal
        // lines mean equal values down to the last bit.
        std::snprintf(line, sizeof line, "%s %.9g %.9g -> %.9g %.9g angle %.9g", what, pen.x, pen.y, x, y,
                      definition().angle());
        log.push_back(line);
    }
    std::vector<std::string> log;
};

TEST_F(FrenchCurveToolTest, ARecordedSessionPlaysBackBitForBitOnTheCurrentFrenchCurve) {
    // The fixture's own guide goes first, so the one made here is the current snap tool.
    tool.reset();
    TpSnapTool::clearCurrent();
    LoggingBrushTool mapping;
    auto live = std::make_unique<NotingFrenchCurve>();
    live->setRenderer(new NotingRenderer);
    live->activate();
    recorder().startRecording();
    // A turn of the curve, then a stroke pulled onto it.
    const TpManipulatorPoint r = live->handle(TpFrenchCurveTool::kRotate)->position();
    live->penDown(pen(float(r.x), float(r.y)));
    for (int i = 1; i <= 6; ++i) {
        // clock is separate from g_now, which times the taps. 1/64 is a power of two and has an
        // exact binary form.
        clock.now += 1.0 / 64;
        live->penMove(pen(float(r.x) - 20 * i, float(r.y) + 30 * i));
    }
    live->penUp(pen(float(r.x) - 120, float(r.y) + 180));
    // Keeps the stroke's press from pairing with the release of the turn.
    g_now += 1;
    live->penDown(pen(650, 600));
    for (int i = 1; i <= 10; ++i) {
        clock.now += 1.0 / 64;
        live->penMove(pen(650.0f - 9 * i, 600.0f - 4 * i));
    }
    live->penUp(pen(560, 560));
    recorder().stopRecording();
    ASSERT_EQ(recorder().recorded().size(), 2u);
    // The turn logs 1 press, 6 moves and 1 release, the stroke 1, 10 and 1. The handle drag passes
    // through the snapStroke methods too, which is why it can be recorded.
    ASSERT_EQ(live->log.size(), 8u + 12u);
    const float angle = live->definition().angle();
    // Playback starts on an unturned curve, so a clear turn here shows that the angle came from
    // the recording.
    ASSERT_GT(angle, 0.3f);
    // Hidden but kept alive, because its log and angle are compared below. Hiding also leaves the
    // place of current guide to the next tool.
    live->deactivate();

    auto replayed = std::make_unique<NotingFrenchCurve>();
    replayed->setRenderer(new NotingRenderer);
    replayed->activate();
    omPlaybackResult result;
    // play() is not told which tool to use; the events reach the guide that is current now.
    ASSERT_TRUE(recorder().play(result));
    EXPECT_EQ(replayed->log, live->log);
    EXPECT_EQ(replayed->definition().angle(), angle);
    EXPECT_EQ(replayed->snapState(), TpSnapTool::kIdle);
    // Both tools go before TearDown() destroys the scene.
    replayed.reset();
    live.reset();
}

}  // namespace
