// The view kit on a canvas view controller with a real overlay list: views and groups routing input,
// the pad's regions at two scales, its overlay through the states, placement on and off the canvas,
// moving by the handle and hiding by the close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas/Render/LayerStackView.h"
#include "Tools/Views/PadView.h"
#include "Tools/Views/tests/PadTestSupport.h"
#include "XML/UserPreferences.h"

namespace {

using pad_test::CanvasFixture;
using pad_test::penAt;

// A view that takes what lies in its square and records what reached it.
struct SquareView : TpView {
    SquareView(int32_t x, int32_t y, std::vector<std::string>& log, const char* name)
        : TpView({x, y}, 0), log(log), name(name) {}
    bool hitTest(const TpPenEvent& e) override {
        // The square is half-open: a view at 5 takes 5 to 14 and leaves 15 to its neighbour. A
        // hidden view is never hit.
        const TpViewPoint p = roundedEventPoint(e);
        return isShown() && p.x >= viewPosition().x && p.x < viewPosition().x + 10 && p.y >= viewPosition().y &&
               p.y < viewPosition().y + 10;
    }
    bool onHover(const TpPenEvent& e) override { return hitTest(e) && (log.push_back(name + " hover"), true); }
    bool onPress(const TpPenEvent& e) override {
        log.push_back(name + " press");
        return TpView::onPress(e), true;
    }
    void onClick(const TpPenEvent&) override { log.push_back(name + " click"); }
    void drawOverlay() override { log.push_back(name + " draw"); }
    void onShownChanged(bool shown) override { log.push_back(name + (shown ? " shown" : " hidden")); }
    std::vector<std::string>& log;
    std::string name;
};

struct SquareGroup : TpViewGroup {
    SquareGroup() : TpViewGroup({0, 0}, 0) {}
    bool hitTest(const TpPenEvent& e) override { return childHitBy(e) != nullptr; }
};

TEST(ViewGroup, TheLaterOfTwoOverlappingChildrenTakesHoverAndPressAndTheGroupMovesBoth) {
    std::vector<std::string> log;
    SquareGroup group;
    group.addChild(new SquareView(0, 0, log, "first"));
    group.addChild(new SquareView(5, 5, log, "second"));
    group.setShown(true);
    // Showing the group draws both children in the order they were added, then gives each a
    // further draw just before its shown notice. The log is compared whole, so a missing or
    // additional draw fails the test too.
    EXPECT_EQ(log, (std::vector<std::string>{"first draw", "second draw", "first draw", "first shown", "second draw",
                                             "second shown"}));
    log.clear();
    // The point (7, 7) lies in both squares, 0 to 9 and 5 to 14, so just the order of the children
    // decides. The press makes the chosen child the captured one until the release, which also
    // brings its click.
    EXPECT_TRUE(group.onHover(penAt(7, 7)));
    EXPECT_TRUE(group.onPress(penAt(7, 7)));
    EXPECT_EQ(group.capturedChild(), group.children()[1].get());
    group.onRelease(penAt(7, 7));
    EXPECT_EQ(group.capturedChild(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"second hover", "second press", "second click"}));
    // Children keep canvas positions, not offsets from the group, so moving the group by (100, 50)
    // has to shift each by the same amount: (5, 5) becomes (105, 55).
    group.setPosition({100, 50});
    EXPECT_EQ(group.children()[0]->viewPosition(), (TpViewPoint{100, 50}));
    EXPECT_EQ(group.children()[1]->viewPosition(), (TpViewPoint{105, 55}));
}

TEST(ViewGroup, ShowingAShownViewDoesNothingAndDisablingScalesItsOpacity) {
    std::vector<std::string> log;
    SquareView view(0, 0, log, "v");
    view.setShown(true);
    log.clear();
    view.setShown(true);
    EXPECT_TRUE(log.empty());
    view.setOpacity(0.8f);
    // Each result matches the enabled state before the call: true when an enabled view is
    // disabled, false when it is enabled again. The set opacity survives underneath, so 0.8 falls
    // to 0.24 and returns to 0.8.
    EXPECT_TRUE(view.setEnabled(false));
    EXPECT_FLOAT_EQ(view.effectiveOpacity(), 0.8f * 0.3f);
    EXPECT_FALSE(view.setEnabled(true));
    EXPECT_FLOAT_EQ(view.effectiveOpacity(), 0.8f);
}

// A pad drawn with the puck's canvases (95 x 95 at 1x).
struct TestPad : TpPadView {
    using TpPadView::TpPadView;
    std::vector<omString::IString> imageNames() override {
        return {omString::IString(u"color_puck_base.png"), omString::IString(u"color_puck_over.png")};
    }
    void onCentrePressed() override { ++centrePresses; }
    // Null is recorded as well; it arrives when the pad's overlay goes, which the close button
    // test checks last.
    void onOverlayImageChanged(ilImage* image) override { shown.push_back(image); }
    int centrePresses = 0;
    std::vector<ilImage*> shown;
};

class PadTest : public testing::TestWithParam<float> {
protected:
    // The preference outlives a test, so it is reset on both sides: a left-handed case must not
    // shift the pads of the tests after it.
    PadTest() : canvas(GetParam()) { omUserPreference::lookupBool(u"Left Handed") = false; }
    ~PadTest() override { omUserPreference::lookupBool(u"Left Handed") = false; }
    // Takes a length in the pad's own units to canvas pixels. Each length is converted by itself
    // before adding, since rounding a sum could land a pixel away from the edge under test.
    int32_t s(float k) const { return scaleToCanvasPixels(k); }
    CanvasFixture canvas;
};

TEST_P(PadTest, RegionsAreTestedCloseButtonFirstWithTheirEdgesInside) {
    TestPad pad({0, 0});
    struct Case {
        const char* what;
        int32_t x, y;
        TpPadView::Region region;
    };
    // Offsets count from the pad's corner: the close button has radius 10 around (82, 84), the
    // body radius 47 around (46, 49), and the centre lies inside radius 26. At scale 1 the close
    // button's edge case is (72, 84), about 43.6 from the body's centre and so within the body as
    // well; it counts as the close button because that is tested first.
    const Case cases[] = {
        {"close button centre", s(82), s(84), TpPadView::kClose},
        {"close button edge, exactly 10 away", s(82) - s(10), s(84), TpPadView::kClose},
        {"handle corner", s(88), s(68), TpPadView::kHandle},
        {"body edge, exactly 47 away", s(46) - s(47), s(49), TpPadView::kHandle},
        {"one beyond the body", s(46) - s(47) - 1, s(49), TpPadView::kOutside},
        {"ring, exactly 26 away", s(46), s(49) - s(26), TpPadView::kHandle},
        {"centre", s(46), s(49) - s(26) + 1, TpPadView::kCentre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pad.regionAt(c.x, c.y), c.region);
    }
}

TEST_P(PadTest, TheOverlayFollowsTheStatesAndAShownAgainPadComesBackOnTop) {
    TestPad pad({100, 80});
    pad.toggleShown();
    ASSERT_TRUE(pad.isShown());
    ASSERT_NE(pad.normalImage(), nullptr);
    EXPECT_EQ(pad.viewWidth(), 95);
    int32_t at[2] = {0, 0};
    ASSERT_TRUE(canvas.overlay(pad.normalImage(), at));
    EXPECT_EQ(at[0], pad.pixelPosition().x);
    EXPECT_EQ(at[1], pad.pixelPosition().y);
    const TpViewPoint p = pad.pixelPosition();
    // The pen over the close button shows the hover image in the same place.
    EXPECT_TRUE(pad.onHover(penAt(float(p.x + s(82)), float(p.y + s(84)))));
    EXPECT_EQ(pad.state(), TpPadView::kOverClose);
    EXPECT_FALSE(canvas.view()->hasOverlay(pad.normalImage()));
    EXPECT_TRUE(canvas.view()->hasOverlay(pad.hoverImage()));
    EXPECT_FALSE(pad.onHover(penAt(float(p.x + s(200)), float(p.y))));
    EXPECT_EQ(pad.state(), TpPadView::kNormal);
    // Disabled, the overlay is drawn at 30 %.
    pad.setEnabled(false);
    float opacity = 0;
    ASSERT_TRUE(canvas.overlay(pad.normalImage(), at, &opacity));
    EXPECT_NEAR(opacity, 0.3f, 1e-6);
    pad.setEnabled(true);
    ASSERT_TRUE(canvas.overlay(pad.normalImage(), at, &opacity));
    EXPECT_NEAR(opacity, 1.0f, 1e-6);

    om::RefPtr<ilImage> other(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    const int32_t origin[2] = {0, 0};
    // The other overlay is added while the pad is hidden, so a pad returning to its old place in
    // the order could end up beneath it. Shown again, it must get the higher z.
    pad.setShown(false);
    EXPECT_FALSE(canvas.view()->hasOverlay(pad.normalImage()));
    canvas.view()->addOverlay(other.get(), origin, false, 1.0f, false);
    pad.setShown(true);
    int32_t padZ = 0, otherZ = 0;
    ASSERT_TRUE(canvas.overlay(pad.normalImage(), at, nullptr, &padZ));
    ASSERT_TRUE(canvas.overlay(other.get(), at, nullptr, &otherZ));
    EXPECT_GT(padZ, otherZ);
    EXPECT_EQ(pad.shown.back(), pad.normalImage());
    canvas.view()->removeOverlay(other.get(), false, false);
}

TEST_P(PadTest, APadOffTheCanvasComesBackOnItAndALeftHandedOneStaysOnItToo) {
    const int32_t W = canvas.controller->viewWidth(), H = canvas.controller->viewHeight();
    for (bool leftHanded : {false, true}) {
        SCOPED_TRACE(leftHanded ? "left-handed" : "right-handed");
        omUserPreference::lookupBool(u"Left Handed") = leftHanded;
        // y grows upwards, so this start is left of the canvas and far above it. On a 600 x 400
        // view at scale 1 the right-handed pad lands at x 92 and y 400 - 95 - 42 = 263. Mirrored,
        // the x of -500 would give 600 + 500 - 95 = 1005, which is cut to 505.
        TestPad pad({-500, 32767});
        pad.toggleShown();
        const TpViewPoint p = pad.pixelPosition();
        const int32_t w = s(float(pad.viewWidth())), h = s(float(pad.viewHeight()));
        EXPECT_NEAR(p.y, H - h - s(42), 1);
        if (leftHanded) {
            // W - x - w lies right of the canvas: held on it.
            EXPECT_NEAR(p.x, W - w, 1);
        } else {
            EXPECT_NEAR(p.x, s(92), 1);
        }
        // Converting back to logical units may round one pixel over.
        EXPECT_TRUE(p.x >= 0 && p.x + w <= W + 1);
    }
}

TEST_P(PadTest, TheHandleMovesThePadHeldOnTheCanvasAndTheCloseButtonHidesItOnlyWhenReleasedOnIt) {
    TestPad pad({100, 80});
    pad.toggleShown();
    std::vector<TpViewPoint> moves;
    pad.setMoveListener([&](const TpViewPoint& p) { moves.push_back(p); });
    TpViewPoint p = pad.pixelPosition();
    // A press on the ring, a drag of (30, -20) pixels, a release.
    const float hx = float(p.x + s(46)), hy = float(p.y + s(49) - s(36));
    // The point is 36 units from the body's centre, between 26 and 47 and so on the ring.
    EXPECT_TRUE(pad.onPress(penAt(hx, hy)));
    EXPECT_EQ(pad.state(), TpPadView::kMoving);
    pad.onDrag(penAt(hx + 30, hy - 20));
    EXPECT_TRUE(pad.onRelease(penAt(hx + 30, hy - 20)));
    EXPECT_FALSE(pad.isMoving());
    EXPECT_NEAR(pad.pixelPosition().x, p.x + 30, 2);
    EXPECT_NEAR(pad.pixelPosition().y, p.y - 20, 2);
    EXPECT_EQ(moves.size(), 2u);
    // Dragged far below the canvas it stops at its bottom edge.
    p = pad.pixelPosition();
    // p was read again because the first drag moved the pad. With y upwards, -5000 is below the
    // canvas and the lowest place is 0.
    pad.onPress(penAt(float(p.x + s(46)), float(p.y + s(49) - s(36))));
    pad.onDrag(penAt(float(p.x + s(46)), -5000));
    pad.onRelease(penAt(float(p.x + s(46)), -5000));
    EXPECT_EQ(pad.pixelPosition().y, 0);

    p = pad.pixelPosition();
    const float cx = float(p.x + s(82)), cy = float(p.y + s(84));
    EXPECT_TRUE(pad.onPress(penAt(cx, cy)));
    // Released 40 units to the left, the pen is still on the pad's body but off the close button:
    // the release is taken and the pad stays. Hiding waits for a release on the button.
    EXPECT_TRUE(pad.onRelease(penAt(cx - float(s(40)), cy)));
    EXPECT_TRUE(pad.isShown());
    pad.onPress(penAt(cx, cy));
    EXPECT_TRUE(pad.onRelease(penAt(cx, cy)));
    EXPECT_FALSE(pad.isShown());
    EXPECT_FALSE(canvas.view()->hasOverlay(pad.normalImage()));
    EXPECT_EQ(pad.shown.back(), nullptr);
}

TEST_P(PadTest, ACentrePressIsTakenAndADisabledPadTakesNothing) {
    TestPad pad({100, 80});
    pad.toggleShown();
    const TpViewPoint p = pad.pixelPosition();
    const TpPenEvent centre = penAt(float(p.x + s(46)), float(p.y + s(49)));
    EXPECT_TRUE(pad.containsEvent(centre));
    EXPECT_TRUE(pad.onPress(centre));
    EXPECT_EQ(pad.state(), TpPadView::kCentrePressed);
    EXPECT_EQ(pad.centrePresses, 1);
    EXPECT_TRUE(pad.onDrag(penAt(float(p.x + s(46) + 3), float(p.y + s(49)))));
    pad.onRelease(centre);
    pad.setEnabled(false);
    EXPECT_FALSE(pad.onPress(centre));
    EXPECT_FALSE(pad.onHover(centre));
    EXPECT_EQ(pad.centrePresses, 1);
}

TEST_P(PadTest, APadNearTheTopRightKeepsItsDistanceFromThoseEdgesWhenTheCanvasGrows) {
    TestPad pad({0, 0});
    pad.toggleShown();
    const int32_t oldW = int32_t(float(canvas.controller->viewWidth()) / viewScale());
    const int32_t oldH = int32_t(float(canvas.controller->viewHeight()) / viewScale());
    pad.setPosition({oldW - 120, oldH - 100});
    pad.setPosition(pad.clampToCanvas(pad.viewPosition()));
    const TpViewPoint before = pad.viewPosition();
    canvas.window->width += 200;
    canvas.window->height += 100;
    canvas.controller->canvasWindowResized(canvas.window->width, canvas.window->height);
    // The controller already reports the new size here, so the old one is handed over, in the
    // pad's units. At scale 1 the canvas grows from 600 x 400 to 800 x 500 and the pad goes from
    // (480, 300) to (680, 400).
    pad.followCanvasResize(oldW, oldH);
    const int32_t newW = int32_t(float(canvas.controller->viewWidth()) / viewScale());
    const int32_t newH = int32_t(float(canvas.controller->viewHeight()) / viewScale());
    EXPECT_EQ(pad.viewPosition().x, before.x + newW - oldW);
    EXPECT_EQ(pad.viewPosition().y, before.y + newH - oldH);
}

// At 1, pixels and units coincide and a mix-up would pass; 1.5 tells them apart and brings
// rounding in.
INSTANTIATE_TEST_SUITE_P(Scales, PadTest, testing::Values(1.0f, 1.5f));

}  // namespace
