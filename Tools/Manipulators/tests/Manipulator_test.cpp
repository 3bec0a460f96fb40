// Handles over a stand-in view: hit boxes, drag notifications of every kind, rotation of the images and
// the clamp into the canvas window.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/Manipulators/Manipulator.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Collects what the handles report, in order of arrival: events and moves as text in notes, angles
// and ratios in values. Comparing the whole notes list lets a test check order and absence as well
// as presence.
struct Recorder {
    // The expected strings, such as "moved 211,120", hold because the coordinates are integers;
    // std::to_string would print a float with six decimals.
    void point(const TpManipulatorPoint& p) { notes.push_back("moved " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void started() { notes.push_back("started"); }
    void ended() { notes.push_back("ended"); }
    void clicked() { notes.push_back("clicked"); }
    void reset() { notes.push_back("reset"); }
    void up(const TpPenEvent&) { notes.push_back("up"); }
    void drag(const TpPenEvent&) { notes.push_back("drag"); }
    void angle(float a) { values.push_back(a); }
    void scale(float r) { values.push_back(r); }

    std::vector<std::string> notes;
    std::vector<float> values;
    CallbackList trackingCallbacks;
};

TEST(Manipulator, HitBoxIsInclusiveAndNeedsAVisibleOverlay) {
    HandleScene scene;
    // Centred on (200, 100), the box runs from 190 to 210 and from 95 to 105, and a pen exactly on
    // an edge counts as a hit.
    TpMoveManipulator handle;  // 20 by 10
    handle.setPosition({200, 100});
    EXPECT_FALSE(handle.hitTest(pen(200, 100))) << "no overlay yet";
    handle.ensureOverlay();
    handle.setPosition({200, 100});
    // The pen position is multiplied by its scale before the test: (100, 50) at scale 2 lands on
    // (200, 100), while 105.1 becomes 210.2 and misses the edge at 210.
    struct Case {
        float x, y, scale;
        bool hit;
    } cases[] = {
        {200, 100, 1, true}, {190, 95, 1, true},  {210, 105, 1, true}, {189.9f, 100, 1, false},
        {200, 105.1f, 1, false}, {100, 50, 2, true}, {105.1f, 50, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handle.hitTest(pen(c.x, c.y, c.scale)), c.hit) << c.x << "," << c.y << " x" << c.scale;
    }
    // Hiding sets the opacity to 0 and switches off hit testing but leaves the overlay in the
    // view, so show() has just the opacity to restore.
    handle.hide();
    EXPECT_FALSE(handle.hitTest(pen(200, 100)));
    ASSERT_NE(scene.view.only(), nullptr) << "hiding keeps the overlay";
    EXPECT_EQ(scene.view.only()->opacity, 0.0f);
    handle.show();
    EXPECT_TRUE(handle.hitTest(pen(200, 100)));
    EXPECT_EQ(scene.view.only()->opacity, 1.0f);
}

TEST(Manipulator, OverlayFollowsPositionStateAndLifetime) {
    HandleScene scene;
    {
        // The inner scope destroys the handle before the overlay count is checked at the end.
        TpCloseManipulator handle;
        handle.ensureOverlay();
        // The second call must change nothing: the load count below stays at 3 and the view still
        // has a single overlay.
        handle.ensureOverlay();
        ASSERT_NE(scene.view.only(), nullptr);
        EXPECT_EQ(scene.resources.loads.size(), 3u) << "one load per state, once";
        EXPECT_EQ(scene.resources.loads[0], u"tool_CloseTool.png");
        EXPECT_EQ(scene.resources.loads[1], u"tool_CloseTool_over.png");
        handle.setPosition({300, 200});
        // The handle's position is its centre and the overlay's is its corner: 300 - 20 / 2 = 290
        // and 200 - 10 / 2 = 195.
        EXPECT_EQ(scene.view.only()->position[0], 290);
        EXPECT_EQ(scene.view.only()->position[1], 195);
        handle.setState(2);
        EXPECT_EQ(scene.view.only()->image.get(), handle.image(2));
        handle.setState(0);
        EXPECT_EQ(scene.view.only()->image.get(), handle.image(0));
    }
    EXPECT_EQ(scene.view.overlayCount(), 0) << "deleting the handle removes its overlay";
}

TEST(Manipulator, MissingImageTakesSizeFromNextOne) {
    HandleScene scene;
    // With the image for state 0 missing, the size comes from the next state's image, 12 by 8. The
    // handle then has a size but no overlay, as it is still in state 0.
    scene.resources.missing[u"tool_handle.png"] = 1;
    scene.resources.sizes[u"tool_handle_over.png"] = {12, 8};
    TpCenterManipulator handle;
    handle.ensureOverlay();
    EXPECT_EQ(handle.size().x, 12);
    EXPECT_EQ(handle.size().y, 8);
    EXPECT_EQ(handle.image(0), nullptr);
    EXPECT_EQ(scene.view.overlayCount(), 0) << "nothing to show for state 0";
}

TEST(Manipulator, MoveHandleDragSequence) {
    HandleScene scene;
    TpMoveManipulator handle;
    handle.ensureOverlay();
    handle.setPosition({200, 100});
    Recorder r;
    omRTB::connect(handle.moved, &r, &Recorder::point);
    omRTB::connect(handle.dragStarted, &r, &Recorder::started);
    omRTB::connect(handle.dragEnded, &r, &Recorder::ended);
    omRTB::connect(handle.penUpListeners, &r, &Recorder::up);
    omRTB::connect(handle.penDragListeners, &r, &Recorder::drag);
    omRTB::connect(handle.resetRequested, &r, &Recorder::reset);

    // A press and release without a drag in between must reach the pen-up listeners alone.
    handle.penDown(pen(200, 100));
    handle.penUp(pen(200, 100));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"up"})) << "no drag, no dragEnded";

    r.notes.clear();
    handle.penDown(pen(200, 100));
    // Drags are compared after rounding. (200.2, 100.3) rounds to the pen-down pixel (200, 100),
    // so the drag has not started yet and nobody is told.
    handle.penDrag(pen(200.2f, 100.3f));  // same rounded pixel as the pen-down
    // 210.6 rounds to 211, a new pixel, so "started" comes first, then the move and the drag. The
    // next event at 211.4 also rounds to 211 and adds nothing.
    handle.penDrag(pen(210.6f, 120));
    handle.penDrag(pen(211.4f, 120.2f));  // same rounded pixel again
    // The smallest x allowed is the width of 20 plus the margin of 1, so a pen at 5 is reported as
    // 21.
    handle.penDrag(pen(5, 120));          // clamped to width + margin
    handle.penUp(pen(5, 120));
    EXPECT_EQ(r.notes, (std::vector<std::string>{"started", "moved 211,120", "drag", "moved 21,120", "drag",
                                                 "ended", "up"}));
    r.notes.clear();
    handle.reset();
    EXPECT_EQ(r.notes, (std::vector<std::string>{"reset"}));
}

TEST(Manipulator, CloseAndFlipClicks) {
    HandleScene scene;
    TpCloseManipulator close;
    TpFlipManipulator flip;
    for (TpManipulator* m : {static_cast<TpManipulator*>(&close), static_cast<TpManipulator*>(&flip)}) {
        m->ensureOverlay();
        m->setPosition({400, 300});
    }
    Recorder r;
    omRTB::connect(close.clicked, &r, &Recorder::clicked);
    omRTB::connect(close.penUpListeners, &r, &Recorder::up);
    close.penDown(pen(400, 300));
    // x = 450 lies beyond the right edge at 410. For the close handle this release gives no click
    // and no pen-up notification either.
    close.penUp(pen(450, 300));
    EXPECT_TRUE(r.notes.empty()) << "released outside";
    close.penDown(pen(400, 300));
    close.penUp(pen(401, 301));
    // A click on the close handle does not go on to its pen-up listeners, although one is
    // connected here.
    EXPECT_EQ(r.notes, (std::vector<std::string>{"clicked"}));

    Recorder f;
    omRTB::connect(flip.clicked, &f, &Recorder::clicked);
    omRTB::connect(flip.penUpListeners, &f, &Recorder::up);
    flip.penDown(pen(400, 300));
    flip.penUp(pen(400, 300));
    flip.penDown(pen(400, 300));
    flip.penUp(pen(450, 300));
    // The flip handle differs: a release inside gives "clicked" and then "up", and the later
    // release outside still gives "up".
    EXPECT_EQ(f.notes, (std::vector<std::string>{"clicked", "up", "up"}));
}

TEST(Manipulator, RotateDragReportsAngleAboutPivot) {
    HandleScene scene;
    TpRotateManipulator handle;
    handle.ensureOverlay();
    handle.setPivot(500, 400);
    Recorder r;
    omRTB::connect(handle.angleChanged, &r, &Recorder::angle);
    constexpr float pi = std::numbers::pi_v<float>;
    // Angles start at the positive x axis, grow towards positive y and stay within one turn from
    // 0. The offset (50, -50) would be -pi/4, so it is reported as 7pi/4.
    struct Case {
        float x, y, angle;
    } cases[] = {{500, 450, pi / 2}, {500, 350, 3 * pi / 2}, {450, 400, pi}, {550, 400, 0},
                 {550, 450, pi / 4}, {550, 350, 7 * pi / 4}};
    // The pen-down is far from the pivot on purpose: the reported angle depends on the current pen
    // position, not on where the drag began.
    handle.penDown(pen(0, 0));
    for (const Case& c : cases) {
        r.values.clear();
        handle.penDrag(pen(c.x, c.y));
        ASSERT_EQ(r.values.size(), 1u);
        EXPECT_NEAR(r.values[0], c.angle, 1e-5) << c.x << "," << c.y;
    }
    // On the pivot itself there is no direction, and the function settles on pi/2.
    EXPECT_EQ(TpRotateManipulator::angleOf(0, 0), pi / 2);
}

TEST(Manipulator, ScaleDragRatioAndDegeneratePivot) {
    HandleScene scene;
    TpScaleManipulator handle;
    handle.ensureOverlay();
    handle.setPivot(100, 100);
    Recorder r;
    omRTB::connect(handle.scaleChanged, &r, &Recorder::scale);
    omRTB::connect(handle.penDragListeners, &r, &Recorder::drag);
    // The pen goes down 10 from the pivot, and later distances are divided by that: 30 / 10 = 3
    // and 5 / 10 = 0.5. The second ratio is not taken against the previous drag.
    handle.penDown(pen(110, 100));
    handle.penDrag(pen(130, 100));
    handle.penDrag(pen(100, 105));
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_FLOAT_EQ(r.values[0], 3.0f);
    EXPECT_FLOAT_EQ(r.values[1], 0.5f);

    r.values.clear();
    // The drags above were noted as well, so the notes are emptied before the case that expects
    // exactly one.
    r.notes.clear();
    // Here the starting distance is 0 and cannot be a divisor. The ratio is left out, but the drag
    // listeners are still called.
    handle.penDown(pen(100, 100));
    handle.penDrag(pen(140, 100));
    EXPECT_TRUE(r.values.empty()) << "no ratio from a pen-down on the pivot";
    EXPECT_EQ(r.notes, (std::vector<std::string>{"drag"}));
}

TEST(Manipulator, RotationRendersInStepsOfTwoDegrees) {
    HandleScene scene;
    TpFlipManipulator flip;
    flip.ensureOverlay();
    // The exact angle is kept at once, but a turned image is made only when the angle has moved a
    // full step: 1.9 leaves the original showing, 2.0 replaces it.
    flip.setAngle(1.9f);
    EXPECT_FLOAT_EQ(flip.angle(), 1.9f);
    EXPECT_EQ(flip.rotatedImage(0), nullptr);
    flip.setAngle(2.0f);
    ASSERT_NE(flip.rotatedImage(0), nullptr);
    EXPECT_EQ(flip.renderedAngle(), 2.0f);
    EXPECT_EQ(scene.view.only()->image.get(), flip.rotatedImage(0));
    EXPECT_EQ(flip.rotatedImage(0)->size.x, 20) << "rotated copies keep the handle's size";
    EXPECT_EQ(flip.rotatedImage(0)->size.y, 10);
    // Changing state while turned must show the turned copy of the new state, not its upright
    // image.
    flip.setState(1);
    EXPECT_EQ(scene.view.only()->image.get(), flip.rotatedImage(1));

    TpCloseManipulator close;  // not rotatable
    close.ensureOverlay();
    // A handle that cannot be turned still stores its angle, yet makes no image for it.
    close.setAngle(45);
    EXPECT_EQ(close.angle(), 45);
    EXPECT_EQ(close.rotatedImage(0), nullptr);

    // The display angle is the negated angle brought into one turn: 30 becomes -30 and then 330,
    // and -390 becomes 390 and then 30.
    for (auto [angle, r] : {std::pair{-30.0f, 30.0f}, {30.0f, 330.0f}, {360.0f, 0.0f}, {-390.0f, 30.0f}}) {
        EXPECT_NEAR(TpManipulator::displayRotation(angle), r, 1e-4) << angle;
    }
}

TEST(Manipulator, HalfTurnMovesCornerPixelToOppositeCorner) {
    HandleScene scene;
    TpFlipManipulator flip;
    flip.ensureOverlay();
    ilImage* source = flip.image(0);
    ASSERT_NE(source, nullptr);
    const uint8_t red[4] = {255, 0, 0, 255};
    // A half turn takes (x, y) to (19 - x, 9 - y) in a 20 by 10 image, so the red pixel at (0, 0)
    // must arrive at (19, 9). The checks use thresholds, which leaves room for blending during
    // resampling.
    source->setTile(0, 0, 0, 1, 1, 1, red, 0, 0, 0, 1, 1, 1, nullptr);
    flip.setAngle(180);
    ilImage* turned = flip.rotatedImage(0);
    ASSERT_NE(turned, nullptr);
    uint8_t far[4] = {}, near[4] = {};
    turned->getTile(19, 9, 0, 1, 1, 1, far, 19, 9, 0, 1, 1, 1, nullptr);
    turned->getTile(0, 0, 0, 1, 1, 1, near, 0, 0, 0, 1, 1, 1, nullptr);
    EXPECT_GT(far[0], 100);
    EXPECT_GT(far[3], 100);
    EXPECT_LT(near[3], 30);
}

TEST(Manipulator, ClampKeepsHandleInsideWindow) {
    HandleScene scene;
    scene.services.width = 100;
    scene.services.height = 60;
    TpMoveManipulator handle;  // 20 by 10, margin 1
    handle.ensureOverlay();
    // The centre is kept a full handle size plus the margin from each edge: x from 21 to 100 - 21
    // = 79, y from 11 to 60 - 11 = 49.
    struct Case {
        int x, y, cx, cy;
    } cases[] = {{0, 0, 21, 11}, {21, 11, 21, 11}, {50, 30, 50, 30}, {79, 49, 79, 49}, {100, 60, 79, 49}};
    for (const Case& c : cases) {
        handle.setPosition({c.x, c.y});
        EXPECT_EQ(handle.position().x, c.cx) << c.x;
        EXPECT_EQ(handle.position().y, c.cy) << c.y;
    }
    // Without the clamp a centre at 0 is accepted and the overlay starts outside the window, at 0
    // - 20 / 2 = -10.
    handle.setClampToView(false);
    handle.setPosition({0, 0});
    EXPECT_EQ(handle.position().x, 0);
    EXPECT_EQ(scene.view.only()->position[0], -10);
}

}  // namespace
