// The warp manipulator: press, drag and release sequences on a 100 x 50 source rectangle give corner, edge,
// bias, move, rotate and scale changes and one recorded step per drag that rendered; hit windows, pointer
// constraints, side buttons, finishing and the parameter log.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PaintOps/Warp/WarpCommandState.h"
#include "PaintOps/Warp/WarpManip.h"

namespace {

// View y grows downward: view = (x, 200 - y).
class FlipView : public ViewerDelegate {
public:
    // Mirroring about 200 is its own inverse, so both directions use the same formula: canvas y 50
    // becomes view y 150, and 150 becomes 50 again.
    void toView(float&, float& y) override { y = 200.0f - y; }
    void toCanvas(float&, float& y) override { y = 200.0f - y; }
    void invalidate(const ilTile&, bool) override {}
    void showFrameHighlight(bool, WarpManipPos, bool) override {}
    void showHandle(int, int, WarpManipPos, bool, bool, bool, ilTile&) override {}
    void showFrame(int, int, const WarpManipPos[4], WarpManipPos, const int32_t[4], bool, bool, const ilTile&,
                   ilTile&) override {}
    void removeFrame() override { ++framesRemoved; }
    void removeItem(int id, int, int) override { removed.push_back(id); }
    int framesRemoved = 0;
    std::vector<int> removed;
};

// A layerless engine: the source rectangle from its begin, renders that report whether the picture changed.
class FakeEngine : public WarpEngine {
public:
    bool beginWarp(ilImage*& floating, ilImage*& mask, const std::vector<int32_t>&, float, ilTile& bounds) override {
        floating = mask = nullptr;
        bounds = {0, 0, 0, 100, 50, 1};
        // The corners are passed as left-top, left-bottom, right-bottom, right-top. The
        // manipulator's handles are numbered differently: 0 left-bottom, 1 left-top, 2
        // right-bottom, 3 right-top.
        const float lt[2] = {0, 50}, lb[2] = {0, 0}, rb[2] = {100, 0}, rt[2] = {100, 50};
        setCorners(lt, lb, rb, rt);
        return true;
    }
    bool prepareLayers() override {
        generateGrip();
        return true;
    }
    // Compares the eight corner coordinates and the two bias values with those of the last render,
    // and returns false when all ten are equal. The first call always counts as a change because
    // lastRendered starts empty. The tests for zero-length drags rely on this answer.
    bool renderWarp(ilTile&) override {
        generateGrip();
        std::vector<float> now(8);
        getCorners(&now[0], &now[2], &now[4], &now[6]);
        now.push_back(bias().x);
        now.push_back(bias().y);
        if (now == lastRendered)
            return false;
        lastRendered = now;
        ++*renders;
        return true;
    }
    bool refreshView() override { return true; }
    void commitWarp() override { ++*commits; }
    void cancelWarp() override { ++*cancels; }
    std::vector<float> lastRendered;
    // Null until FakeCreator fills them in right after construction; rendering, committing or
    // cancelling before that would dereference null.
    int *renders = nullptr, *commits = nullptr, *cancels = nullptr;
};

// Kept outside the engine and reached through pointers and references, so the totals can still be
// read after finishEdit has dropped the engine.
struct Counts {
    int renders = 0, commits = 0, cancels = 0, steps = 0, finished = 0;
};

class FakeCreator : public WarpEngineCreator {
public:
    explicit FakeCreator(Counts& c) : counts(c) {}
    WarpEngineBase* createEngine(ilImage*, ilImage*, const std::vector<int32_t>&) override {
        auto* e = new FakeEngine();
        e->renders = &counts.renders;
        e->commits = &counts.commits;
        e->cancels = &counts.cancels;
        return e;
    }
    Counts& counts;
};

class Recorder : public WarpCommandCreator {
public:
    explicit Recorder(Counts& c) : counts(c) {}
    bool recordStep(WarpEngineBase&, WarpCommandState& before, WarpCommandState& after) override {
        ++counts.steps;
        // Each state goes into a reference-counted pointer, so it outlives the call and the undo
        // test can apply it later.
        befores.emplace_back(&before);
        afters.emplace_back(&after);
        return true;
    }
    void warpFinished(bool) override { ++counts.finished; }
    Counts& counts;
    std::vector<om::RefPtr<WarpCommandState>> befores, afters;
};

// Brings a manipulator to the point where it accepts a press: mode, start, handles, then an
// initial state. Member order matters: counts is built before the recorder that refers to it, and
// view before the manipulator that points to it. Destruction runs in reverse, so manip goes first
// while the things it uses still exist.
struct Fixture {
    explicit Fixture(int distort) : recorder(new Recorder(counts)), manip(&view, new FakeCreator(counts), recorder) {
        manip.setDistortMode(distort);
        ilImage *floating = nullptr, *mask = nullptr;
        EXPECT_TRUE(manip.startWarp(floating, mask, {}, 1.0f));
        EXPECT_TRUE(manip.initHandles());
        om::RefPtr<WarpLayersState> initial(new WarpLayersState());
        EXPECT_TRUE(initial->capture(*manip.currentEngine()));
        // Passing true records the state as a step, which is why each fixture starts with a step
        // count of 1. The undo test passes false and the count stays put.
        manip.applyState(*initial, true);
    }
    Counts counts;
    FlipView view;
    Recorder* recorder;
    WarpManip manip;
};

struct P {
    float x, y;
};

// Positions are compared in canvas coordinates, whereas the presses and drags in the tests are
// given in view coordinates.
void expectCorner(const WarpManip& m, int n, P want, float tol = 1e-3f) {
    const WarpManipPos at = m.handlePosition(n);
    EXPECT_NEAR(at.x, want.x, tol) << "handle " << n;
    EXPECT_NEAR(at.y, want.y, tol) << "handle " << n;
}

TEST(WarpManipTest, DragsGiveCornerEdgeBiasMoveAndScaleChanges) {
    // Canvas corners: left-bottom (0, 0), left-top (0, 50), right-bottom (100, 0), right-top (100, 50);
    // in view coordinates y is 200 - canvas y.
    const struct {
        const char* name;
        // 1 selects distorting, where an edge follows the pointer freely; 0 selects the crop
        // settings, where an edge only moves across itself.
        int distort;
        P press;
        // Pointer positions in the view, not offsets. The last one is also where the button is
        // released.
        std::vector<P> drags;
        // The number hitTest reports: 0 to 3 are corners, 4 the bias handle, 6 and 7 the side
        // buttons, 10 to 13 the left, top, right and bottom edges, 17 the inside and 18 the
        // outside.
        int part;
        P lb, lt, rb, rt;
    } cases[] = {
        {"corner", 1, {0, 200}, {{5, 205}, {10, 210}}, 0, {10, -10}, {0, 50}, {100, 0}, {100, 50}},
        {"right edge", 1, {100, 175}, {{120, 170}}, 12, {0, 0}, {0, 50}, {120, 5}, {120, 55}},
        {"move", 1, {30, 178}, {{35, 173}, {40, 168}}, 17, {10, 10}, {10, 60}, {110, 10}, {110, 60}},
        {"crop right edge", 0, {100, 175}, {{150, 190}}, 12, {0, 0}, {0, 50}, {150, 0}, {150, 50}},
        {"crop corner", 0, {100, 150}, {{200, 100}}, 3, {0, 0}, {0, 100}, {200, 0}, {200, 100}},
        {"crop top edge", 0, {50, 150}, {{80, 125}}, 11, {0, 0}, {0, 75}, {100, 0}, {100, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.distort);
        ASSERT_EQ(f.counts.steps, 1);  // the initial state
        ASSERT_TRUE(f.manip.press(c.press.x, c.press.y, true));
        EXPECT_EQ(f.manip.part(), c.part);
        for (const P& d : c.drags)
            EXPECT_TRUE(f.manip.drag(d.x, d.y));
        EXPECT_TRUE(f.manip.release(c.drags.back().x, c.drags.back().y));
        // For the distorted right edge, the pointer goes from view (100, 175) to (120, 170), which
        // is +20 in x and +5 in canvas y, so (100, 0) becomes (120, 5). The crop case moves to
        // (150, 190) and only the x change counts.
        expectCorner(f.manip, 0, c.lb);
        expectCorner(f.manip, 1, c.lt);
        expectCorner(f.manip, 2, c.rb);
        expectCorner(f.manip, 3, c.rt);
        // One step for the initial state and one for the whole drag, however many moves it had.
        EXPECT_EQ(f.counts.steps, 2);
        EXPECT_TRUE(f.manip.isModified());
        // The step's after state holds the dragged corners.
        auto* after = dynamic_cast<WarpLayersState*>(f.recorder->afters.back().get());
        ASSERT_NE(after, nullptr);
        EXPECT_NEAR(after->rightTop[0], c.rt.x, 1e-3f);
        EXPECT_NEAR(after->rightTop[1], c.rt.y, 1e-3f);
    }
}

TEST(WarpManipTest, BiasDragMovesOnlyTheBias) {
    Fixture f(1);
    ASSERT_TRUE(f.manip.press(50, 175, true));
    EXPECT_EQ(f.manip.part(), 4);
    EXPECT_TRUE(f.manip.drag(60, 175));
    f.manip.release(60, 175);
    // The bias is a fraction of the frame: 10 of the 100 units of width moves it from 0.5 to 0.6,
    // while y stays at 0.5.
    EXPECT_NEAR(f.manip.biasCoordinate().x, 0.6f, 1e-3f);
    EXPECT_NEAR(f.manip.biasCoordinate().y, 0.5f, 1e-3f);
    expectCorner(f.manip, 4, {60, 25}, 0.05f);
    expectCorner(f.manip, 0, {0, 0});
    expectCorner(f.manip, 3, {100, 50});
    EXPECT_EQ(f.counts.steps, 2);
}

TEST(WarpManipTest, QuarterTurnOutsideTheFrameAccumulatesRotationAndTurnsTheScaleAxes) {
    Fixture f(0);
    const double pi = std::acos(-1.0);
    auto viewAt = [](double angle) {
        // A point 150 units from the frame's centre (50, 25), converted to view coordinates. That
        // radius keeps the pointer outside the frame at every angle, so the press lands on part 18
        // and rotates.
        return P{float(50 + 150 * std::cos(angle)), float(200 - (25 + 150 * std::sin(angle)))};
    };
    const P start = viewAt(0);
    ASSERT_TRUE(f.manip.press(start.x, start.y, true));
    EXPECT_EQ(f.manip.part(), 18);
    // Eighteen moves of 5 degrees each. The total has to add up over the moves, yet only one step
    // is recorded at the end.
    for (int i = 1; i <= 18; ++i) {
        const P at = viewAt(pi / 2 * i / 18);
        f.manip.drag(at.x, at.y);
    }
    f.manip.release(viewAt(pi / 2).x, viewAt(pi / 2).y);
    EXPECT_NEAR(f.manip.accumulatedRotation(), pi / 2, 1e-3);
    // Relative to the centre, (-50, -25) turned by a quarter is (25, -50), which puts the
    // left-bottom corner at (75, -25).
    expectCorner(f.manip, 0, {75, -25}, 0.05f);
    expectCorner(f.manip, 3, {25, 75}, 0.05f);
    EXPECT_EQ(f.counts.steps, 2);

    // The right edge now lies along canvas y 75 (x 25..75). Dragged in the crop settings it scales along the
    // turned x axis (canvas y) about the left edge's midpoint (50, -25): the 100 long side becomes 150, and
    // the sideways part of the drag is ignored.
    const P press{50, 200 - 75};
    ASSERT_TRUE(f.manip.press(press.x, press.y, true));
    EXPECT_EQ(f.manip.part(), 12);
    // The view moves up by 50, so canvas y goes from 75 to 125; measured from -25 the side is now
    // 150 long. The 30 in x lies along the edge and has no effect.
    EXPECT_TRUE(f.manip.drag(press.x + 30, press.y - 50));
    f.manip.release(press.x + 30, press.y - 50);
    expectCorner(f.manip, 3, {25, 125}, 0.05f);
    expectCorner(f.manip, 0, {75, -25}, 0.05f);
}

TEST(WarpManipTest, PressesThatRecordNothing) {
    {
        SCOPED_TRACE("zero-length drag on a corner");
        Fixture f(1);
        // Setting up the fixture may already have rendered, so the count is compared with this
        // value rather than with zero.
        const int renders = f.counts.renders;
        ASSERT_TRUE(f.manip.press(0, 200, true));
        EXPECT_TRUE(f.manip.drag(0, 200));
        EXPECT_TRUE(f.manip.release(0, 200));
        EXPECT_EQ(f.counts.renders, renders);
        EXPECT_EQ(f.counts.steps, 1);
        expectCorner(f.manip, 0, {0, 0});
    }
    {
        SCOPED_TRACE("press outside every handle, no movement");
        Fixture f(1);
        // A press away from every handle is still accepted, because it could begin a rotation;
        // without movement it leaves no step.
        ASSERT_TRUE(f.manip.press(400, 400, true));
        EXPECT_EQ(f.manip.part(), 18);
        EXPECT_TRUE(f.manip.release(400, 400));
        EXPECT_EQ(f.counts.steps, 1);
        expectCorner(f.manip, 3, {100, 50});
    }
    {
        SCOPED_TRACE("drag without a press");
        Fixture f(1);
        EXPECT_FALSE(f.manip.drag(10, 10));
        EXPECT_FALSE(f.manip.release(10, 10));
    }
}

TEST(WarpManipTest, SideButtonsEmitOnlyWhenReleasedOverThemselves) {
    struct Listener {
        // Both flags are stored as received. In the cases below, the first is true for button 6
        // and false for button 7, and the second is true for both.
        void onButton(bool first, bool second) { got.push_back({first, second}); }
        std::vector<std::pair<bool, bool>> got;
        CallbackList tracking;
    } listener;
    Fixture f(1);
    f.manip.showSideButtons = true;
    // Refreshing and showing come after the flag is set, so the buttons have positions before they
    // are checked and pressed.
    f.manip.refreshAll();
    f.manip.showAll();
    f.manip.buttonPressed.connect(new omRTB::Function2ArgsMember<bool, bool, Listener>(&listener, &Listener::onButton),
                                  listener.tracking);
    // Frame box in view (0, 150)-(100, 200): button 6 at (160, 175), button 7 at (-60, 175).
    expectCorner(f.manip, 6, {160, 25});
    expectCorner(f.manip, 7, {-60, 25});
    const struct {
        P press, release;
        int part;
        std::vector<std::pair<bool, bool>> emitted;
    } cases[] = {
        {{160, 175}, {160, 175}, 6, {{true, true}}},
        {{-60, 175}, {-55, 180}, 7, {{false, true}}},
        {{160, 175}, {-60, 175}, 6, {}},  // released over the other button
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an empty expected list means that this press and release
        // emitted nothing.
        listener.got.clear();
        ASSERT_TRUE(f.manip.press(c.press.x, c.press.y, true));
        EXPECT_EQ(f.manip.part(), c.part);
        EXPECT_FALSE(f.manip.drag(c.release.x, c.release.y));  // a button starts no drag
        EXPECT_TRUE(f.manip.release(c.release.x, c.release.y));
        EXPECT_EQ(listener.got, c.emitted);
    }
    EXPECT_EQ(f.counts.steps, 1);
    expectCorner(f.manip, 3, {100, 50});
}

TEST(WarpManipTest, HitWindowsAndEdgeDistances) {
    Fixture f(1);
    // Size 10: handle 2 (right-bottom) at view (100, 200) is hit from 88 to 114 on both axes, the bias
    // handle at (50, 175) from 38 to 64 and from 163 to 189; beyond an edge's end the edge is not hit.
    const struct {
        P at;
        // A false result still comes with a part: 17 or 18 tells whether the point is inside or
        // outside the frame.
        bool hit;
        int part;
    } cases[] = {
        {{88, 188}, true, 2},      {{114, 214}, true, 2},      {{38, 163}, true, 4},    {{64, 189}, true, 4},
        {{37.5f, 175}, false, 17}, {{64.5f, 175}, false, 17},  {{50, 162.5f}, true, 11}, {{50, 189.5f}, true, 13},
        {{50, 130}, true, 11},     {{50, 129.5f}, false, 18},  {{-20, 175}, true, 10},   {{-20.5f, 175}, false, 18},
        {{120, 150}, false, 18},   {{100, 230}, false, 18},    {{30, 178}, false, 17},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a hitTest that left it untouched would fail
        // the comparison.
        int part = -1;
        // An edge is reached from up to 20 units away: view y 130 still hits the top edge at 150,
        // and 129.5 does not. Just above the bias window, (50, 162.5) falls to the top edge, 12.5
        // away, while (37.5, 175) is too far from every edge and counts as inside.
        EXPECT_EQ(f.manip.hitTest(c.at.x, c.at.y, part), c.hit) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(part, c.part) << c.at.x << ", " << c.at.y;
    }
}

TEST(WarpManipTest, ConstrainedPointers) {
    {
        SCOPED_TRACE("constrained move locks the axis of the larger first movement");
        Fixture f(1);
        ASSERT_TRUE(f.manip.press(30, 178, true));
        float x = 40, y = 176;
        // The coordinates are changed in place. The first movement is 10 across and 2 up, so the
        // horizontal axis wins and y goes back to the press value 178.
        f.manip.constrainPointer(true, x, y);
        EXPECT_FLOAT_EQ(x, 40);
        EXPECT_FLOAT_EQ(y, 178);
        x = 41, y = 150;  // larger vertical movement later: the horizontal lock stays
        f.manip.constrainPointer(true, x, y);
        EXPECT_FLOAT_EQ(y, 178);
    }
    {
        SCOPED_TRACE("distort: edge slides along its own line, corners are free");
        Fixture f(1);
        ASSERT_TRUE(f.manip.press(100, 175, true));  // right edge, vertical in the view
        float x = 130, y = 160;
        f.manip.constrainPointer(true, x, y);
        EXPECT_FLOAT_EQ(x, 100);
        EXPECT_FLOAT_EQ(y, 160);
        // Ends the edge press first, so that the corner press starts afresh.
        f.manip.release(x, y);
        ASSERT_TRUE(f.manip.press(0, 200, true));
        x = 17, y = 3;
        f.manip.constrainPointer(true, x, y);
        EXPECT_FLOAT_EQ(x, 17);
        EXPECT_FLOAT_EQ(y, 3);
    }
    {
        SCOPED_TRACE("crop: a corner keeps to the diagonal, a frozen edge stays put");
        Fixture f(0);
        f.manip.freezeConstrainedEdges = true;
        ASSERT_TRUE(f.manip.press(100, 150, true));  // right-top; diagonal through (0, 200)
        float x = 200, y = 200;
        f.manip.constrainPointer(true, x, y);
        // The diagonal from (0, 200) to (100, 150) falls by half a unit per unit of x. Only
        // staying on that line is checked, not how far along it the pointer lands.
        EXPECT_NEAR(y, 200 - x / 2, 1e-3f);
        f.manip.release(100, 150);
        ASSERT_TRUE(f.manip.press(100, 175, true));
        x = 150, y = 190;
        f.manip.constrainPointer(true, x, y);
        // The frozen edge sends the pointer back to the press point, so the drag that follows has
        // no distance and the corner stays at (100, 50).
        EXPECT_FLOAT_EQ(x, 100);
        EXPECT_FLOAT_EQ(y, 175);
        f.manip.drag(x, y);
        f.manip.release(x, y);
        expectCorner(f.manip, 3, {100, 50});
    }
}

TEST(WarpManipTest, FinishCommitsOnlyAModifiedWarpAndRemovesEveryItem) {
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "dragged" : "untouched");
        Fixture f(1);
        // Clears the modified flag after setup, so that only the optional move below can make the
        // warp count as modified.
        f.manip.setModified(0);
        if (drag) {
            f.manip.moveBy(3, 4);
            expectCorner(f.manip, 0, {3, 4});
        }
        EXPECT_TRUE(f.manip.finishEdit(true));
        EXPECT_EQ(f.counts.commits, drag ? 1 : 0);
        // An untouched warp is cancelled rather than committed, even though finishEdit is given
        // true in both runs.
        EXPECT_EQ(f.counts.cancels, drag ? 0 : 1);
        EXPECT_EQ(f.counts.finished, 1);
        EXPECT_EQ(f.manip.currentEngine(), nullptr);
        EXPECT_EQ(f.view.framesRemoved, 1);
        EXPECT_EQ(f.view.removed.size(), 2u + 5u);
        // The engine is already gone, so a second finish reports false.
        EXPECT_FALSE(f.manip.finishEdit(true));
    }
}

TEST(WarpManipTest, UndoAppliesTheBeforeState) {
    Fixture f(1);
    ASSERT_TRUE(f.manip.press(0, 200, true));
    f.manip.drag(10, 210);
    f.manip.release(10, 210);
    // Entry 0 belongs to the initial state and entry 1 to the drag, so back() is the drag's own
    // before state.
    ASSERT_EQ(f.recorder->befores.size(), 2u);
    f.manip.applyState(*f.recorder->befores.back(), false);
    expectCorner(f.manip, 0, {0, 0});
    EXPECT_EQ(f.counts.steps, 2);
    f.manip.applyState(*f.recorder->afters.back(), false);
    expectCorner(f.manip, 0, {10, -10});
}

TEST(WarpManipTest, DumpParameters) {
    FlipView view;
    Counts counts;
    // startWarp is never called, so there are no corners to print; the dump has to report this,
    // together with a bias of -1 on both axes.
    WarpManip idle(&view, new FakeCreator(counts), new Recorder(counts));
    testing::internal::CaptureStdout();
    idle.dumpParameters();
    // The whole text is compared, including the spaces before the line breaks, so any change to
    // the log format has to be made here as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "===== WarpManip parameters BEGIN====== \nERROR: invalid boundary points \n"
              "Bias: (-1.000000, -1.000000) \n===== WarpManip parameters END====== \n");
}

}  // namespace
