#include "Toolkit/Placement/WindowPosDockAlg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Placement/WindowPosLimitedAlg.h"
#include "Toolkit/Placement/WindowResizeLimitedAlg.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "WindowTestSupport.h"

namespace {

using omUI::DockAttribute;
using omUI::Rectangle;
using omUI::Window;
using omUI::WindowDockStyle;
using omUI::WindowDockTargets;
using toolkit_test::LoggingPanel;
using toolkit_test::WindowTest;

// Records the dock changes of a set.
struct DockLog {
    void onChange(DockAttribute* attribute, bool docked) {
        changes.push_back({attribute->target(), attribute->edges(), docked});
    }
    struct Change {
        Window* target;
        int edges;
        bool docked;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    CallbackList trackingCallbacks;
};

// A pane: a panel window with the dock algorithm, as panes install it.
class Pane : public LoggingPanel {
public:
    explicit Pane(std::vector<std::string>& log) : LoggingPanel(log) {
        positionAlgorithms().append(new omUI::WindowPosDockAlg());
    }
    void applyPositionAlgorithms(Window* window) override {
        ++afterMoves;
        LoggingPanel::applyPositionAlgorithms(window);
    }
    int afterMoves = 0;
};

class DockingTest : public WindowTest {
protected:
    // The main window at (0, 0, 1000, 800): its dock area is (0, 0, 1000, 751).
    DockingTest() { attachMainWindow(main, Rectangle(0, 0, 1000, 800)); }

    omUI::FakeMainWindow main;
};

TEST(DockStyle, AcceptsModesAndEdgesByItsMask) {
    std::vector<std::string> log;
    LoggingPanel target(log);
    LoggingPanel other(log);
    WindowDockStyle style;
    EXPECT_FALSE(style.hasTargets());
    EXPECT_EQ(style.snapDistance(), 8);
    const struct Case {
        int mode, edges;
        int askedMode, askedEdge;
        bool mode_ok, edge_ok;
    } cases[] = {
        {0, 12, 0, 4, true, true},  {0, 12, 1, 8, false, true}, {0, 12, 0, 1, true, false},
        {2, 3, 0, 1, true, true},   {2, 3, 1, 2, true, true},   {1, 0, 1, 0, true, true},
        {1, 0, 0, 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.mode << "/" << c.edges << " asked " << c.askedMode << "/"
                                        << c.askedEdge);
        style.addDock(&target, c.mode, c.edges);  // replaces the earlier entry
        EXPECT_EQ(style.acceptsMode(&target, c.askedMode), c.mode_ok);
        EXPECT_EQ(style.acceptsEdge(&target, c.askedEdge), c.edge_ok);
        EXPECT_EQ(style.modeFor(&target), c.mode);
        EXPECT_EQ(style.edgesFor(&target), c.edges);
    }
    EXPECT_EQ(style.targets().size(), 1u);
    EXPECT_FALSE(style.hasTarget(&other));
    EXPECT_FALSE(style.acceptsMode(&other, 0));
}

// The offset is kept from the target's reference corner of the place; following with the unchanged
// target gives the window back its frame.
TEST(DockAttributeOffsets, FollowTargetUndoesRememberOffset) {
    const Rectangle target(100, 200, 1000, 800);
    const Rectangle window(150, 700, 200, 300);
    // target moved by (10, 20) and 100 wider and taller: where the window goes for each place
    const Rectangle grown(110, 220, 1100, 900);
    const struct Case {
        int edges;
        double x, y;
    } cases[] = {
        {1, 160, 820},  {4, 160, 820},  {16, 160, 820},  // top-left
        {2, 160, 720},  {32, 160, 720},                  // bottom-left
        {8, 260, 820},  {64, 260, 820},                  // top-right
        {128, 260, 720},                                 // bottom-right
        {0, 150, 700},  {3, 150, 700},                   // no single place: the origin stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edges);
        DockAttribute attribute(nullptr, 0, c.edges);
        attribute.rememberOffset(window, target);
        Rectangle back = window;
        back.setOrigin(omLinear::Point2d(-1, -1));
        if (c.edges == 0 || c.edges == 3) {
            back = window;
        }
        attribute.followTarget(target, back);
        EXPECT_EQ(back, window);
        Rectangle moved = window;
        attribute.followTarget(grown, moved);
        EXPECT_EQ(moved, Rectangle(c.x, c.y, 200, 300));
    }
    // Docked at the right edge of (0, 0, 1000, 800) with offset (0, 0).
    DockAttribute right(nullptr, 0, omUI::kDockRight);
    Rectangle frame(0, 0, 200, 300);
    right.followTarget(Rectangle(0, 0, 1000, 800), frame);
    EXPECT_EQ(frame.origin(), omLinear::Point2d(800, 500));
    right.followTarget(Rectangle(0, 0, 1100, 800), frame);
    EXPECT_EQ(frame.origin(), omLinear::Point2d(900, 500));
}

TEST_F(DockingTest, DockTargetsAnnounceEveryChangeOnce) {
    LoggingPanel a(log);
    LoggingPanel b(log);
    WindowDockTargets targets;
    DockLog changes;
    omRTB::connect(targets.dockChanged, &changes, &DockLog::onChange);

    DockAttribute* first = targets.dockTo(&a, 0, 4);
    EXPECT_EQ(targets.dockTo(&a, 0, 4), first);  // the same: no call
    EXPECT_EQ(targets.dockTo(&a, 0, 8), first);  // another edge: updated in place, called again
    EXPECT_EQ(first->edges(), 8);
    EXPECT_EQ(first->targetKind(), omUI::kOtherWindowTarget);
    DockAttribute* toMain = targets.dockToMainWindow(0, 1);
    ASSERT_NE(toMain, nullptr);
    EXPECT_TRUE(toMain->isMainWindowTarget());
    EXPECT_EQ(targets.count(), 2);
    EXPECT_EQ(changes.changes, (std::vector<DockLog::Change>{{&a, 4, true}, {&a, 8, true}, {&main, 1, true}}));

    changes.changes.clear();
    targets.setTargets({&b, &a}, {1, 0}, {2, 8});  // b new, a unchanged, main dropped
    EXPECT_EQ(changes.changes, (std::vector<DockLog::Change>{{&b, 2, true}, {&main, 1, false}}));
    EXPECT_EQ(targets.attributeFor(&main), nullptr);

    changes.changes.clear();
    targets.setTargets({}, {}, {});
    EXPECT_EQ(changes.changes.size(), 2u);
    EXPECT_EQ(targets.count(), 0);
    EXPECT_EQ(targets.undockFrom(&a), 0);
    EXPECT_EQ(targets.undockFromMainWindow(), 0);
}

// A pane at scale s whose left edge stands `offset` pixels right of the left edge of the main window's
// dock area (x = 0), allowed the left and right edges (mode 0): how the dock algorithm changes a move.
TEST_F(DockingTest, APaneSnapsWithinTheSnapDistance) {
    const struct Case {
        const char* what;
        float scale;
        double x;
        double moveX;
        double expectedX;
    } cases[] = {
        {"7 pixels right of the edge: snaps", 1.0f, 7, 0, -7},
        {"8 pixels: the band is closed", 1.0f, 8, 0, -8},
        {"9 pixels: does not", 1.0f, 9, 0, 0},
        {"8 pixels left of the edge", 1.0f, -8, 0, 8},
        {"the proposed move counts: 20 away, moved 14 closer", 1.0f, 20, -14, -20},
        {"the right edge, 5 pixels inside", 1.0f, 1000 - 200 - 5, 0, 5},
        {"scale 2: 16 pixels", 2.0f, 15, 0, -15},
        {"scale 2: 17 pixels do not", 2.0f, 17, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pane pane(log);
        pane.dockStyle()->addMainWindowDock(omUI::kDockAligned, omUI::kDockLeft | omUI::kDockRight);
        pane.setScaleFactor(c.scale);
        openPanel(pane, Rectangle(c.x, 100, 200, 300));
        double dx = c.moveX;
        double dy = 3;
        EXPECT_TRUE(pane.adjustMove(dx, dy));
        EXPECT_DOUBLE_EQ(dx, c.expectedX);
        EXPECT_DOUBLE_EQ(dy, 3);  // across a side edge only x is snapped
    }
}

TEST_F(DockingTest, StackedSnapsOntoTheTopAndUnderTheBottom) {
    Pane target(log);
    openPanel(target, Rectangle(300, 300, 400, 100));
    const struct Case {
        const char* what;
        int mode;
        Rectangle frame;
        double dy;
    } cases[] = {
        {"mode 1: bottom 5 above the target's top comes down onto it", 1, Rectangle(320, 405, 100, 50), -5},
        {"mode 1: top 3 below the target's bottom goes up under it", 1, Rectangle(320, 247, 100, 50), 3},
        {"mode 0: the top aligns with the target's top", 0, Rectangle(320, 346, 100, 50), 4},
        {"mode 2 offers both: the aligned zones come first", 2, Rectangle(320, 346, 100, 50), 4},
        {"mode 1 far from both edges", 1, Rectangle(320, 330, 100, 20), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pane pane(log);
        pane.dockStyle()->addDock(&target, c.mode, omUI::kDockTop | omUI::kDockBottom);
        openPanel(pane, c.frame);
        double dx = 0;
        double dy = 0;
        pane.adjustMove(dx, dy);
        EXPECT_DOUBLE_EQ(dy, c.dy);
        EXPECT_DOUBLE_EQ(dx, 0);
    }
}

// The main window offers its dock area only while it is at least 51 units high, and only to mode 0.
TEST_F(DockingTest, ALowMainWindowOffersNoDockArea) {
    const struct Case {
        const char* what;
        float scale;
        double height;
        int mode;
        bool area;
    } cases[] = {
        {"50 pixels", 1.0f, 50, 0, false},   {"51 pixels", 1.0f, 51, 0, true},
        {"scale 2, 101 pixels", 2.0f, 101, 0, false}, {"scale 2, 102 pixels", 2.0f, 102, 0, true},
        {"mode 1 never", 1.0f, 800, 1, true},          {"mode 2 never", 1.0f, 800, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main.setScaleFactor(c.scale);
        main.setPixelFrame(Rectangle(0, 0, 1000, c.height));
        Rectangle area;
        EXPECT_EQ(omUI::WindowPosDockAlg::mainWindowDockArea(area), c.area);
        Pane pane(log);
        pane.dockStyle()->addMainWindowDock(c.mode, omUI::kDockLeft);
        openPanel(pane, Rectangle(5, 0, 100, 20));
        double dx = 0;
        double dy = 0;
        pane.adjustMove(dx, dy);
        EXPECT_DOUBLE_EQ(dx, c.mode == 0 && c.area ? -5 : 0);
    }
    main.setScaleFactor(2.0f);
    main.setTopInset(30);
    main.setFrameInsets(4, 6);
    main.setPixelFrame(Rectangle(10, 20, 1000, 800));
    Rectangle area;
    ASSERT_TRUE(omUI::WindowPosDockAlg::mainWindowDockArea(area));
    EXPECT_EQ(area, Rectangle(18, 32, 984, 800 - 60 - 12 + 1));
}

// A pane put against the left edge of the main window's dock area becomes docked there; when the
// main window moves, the pane follows it and keeps its docking; moved away, it undocks.
TEST_F(DockingTest, AfterAMovePanesDockToWhatTheyTouchAndFollowIt) {
    Pane pane(log);
    pane.dockStyle()->addMainWindowDock(omUI::kDockAligned, omUI::kDockLeft | omUI::kDockRight);
    DockLog changes;
    omRTB::connect(pane.dockTargets()->dockChanged, &changes, &DockLog::onChange);
    openPanel(pane, Rectangle(0, 100, 200, 300));

    DockAttribute* attribute = pane.dockTargets()->attributeFor(&main);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->edges(), omUI::kDockLeft);
    ASSERT_NE(main.dockedWindows()->attributeFor(&pane), nullptr);
    EXPECT_EQ(main.dockedWindows()->attributeFor(&pane)->offset(), omLinear::Vector2d(0, -400));
    EXPECT_EQ(changes.changes, (std::vector<DockLog::Change>{{&main, omUI::kDockLeft, true}}));

    main.setPixelFrame(Rectangle(50, 30, 1000, 800));
    EXPECT_EQ(pane.pixelFrame(), Rectangle(50, 130, 200, 300));
    EXPECT_EQ(changes.changes.size(), 1u);  // followed without being docked again
    EXPECT_EQ(pane.dockTargets()->attributeFor(&main), attribute);
    EXPECT_EQ(pane.positionAlgorithms().movingWindow(), nullptr);

    pane.setPixelFrame(Rectangle(400, 100, 200, 300));
    EXPECT_EQ(pane.dockTargets()->count(), 0);
    EXPECT_EQ(main.dockedWindows()->attributeFor(&pane), nullptr);
    EXPECT_EQ(changes.changes.back(), (DockLog::Change{&main, omUI::kDockLeft, false}));
    main.setPixelFrame(Rectangle(0, 0, 1000, 800));
    EXPECT_EQ(pane.pixelFrame(), Rectangle(400, 100, 200, 300));
}

// Two panes docked to each other: a move of one makes the other follow, which would move the first
// again, whose after-move is still running: the busy flag ends the chain there.
TEST_F(DockingTest, TheBusyFlagStopsAFollowingLoop) {
    Pane a(log);
    Pane b(log);
    a.dockStyle()->addDock(&b, omUI::kDockAligned, omUI::kDockLeft);
    b.dockStyle()->addDock(&a, omUI::kDockAligned, omUI::kDockLeft);
    openPanel(a, Rectangle(0, 0, 100, 100));
    openPanel(b, Rectangle(0, 100, 100, 100));
    a.setPixelFrame(Rectangle(0, 0, 100, 100));  // now each is docked to the other
    ASSERT_NE(a.dockTargets()->attributeFor(&b), nullptr);
    ASSERT_NE(b.dockTargets()->attributeFor(&a), nullptr);
    a.afterMoves = 0;
    b.afterMoves = 0;

    a.setPixelFrame(Rectangle(0, 50, 100, 100));
    EXPECT_EQ(b.pixelFrame(), Rectangle(0, 150, 100, 100));  // b followed a
    EXPECT_EQ(b.afterMoves, 1);
    EXPECT_EQ(a.afterMoves, 2);  // the user's move, then b's follow-back, which the busy flag ended
    EXPECT_EQ(b.pixelFrame(), Rectangle(0, 150, 100, 100));
}

TEST_F(DockingTest, AMinimizedPaneIsLeftAlone) {
    Pane pane(log);
    pane.dockStyle()->addMainWindowDock(omUI::kDockAligned, omUI::kDockLeft);
    openPanel(pane, Rectangle(300, 100, 200, 300));
    pane.setMinimizedState(true, false);
    double dx = -298;
    double dy = 0;
    EXPECT_FALSE(pane.adjustMove(dx, dy));
    EXPECT_DOUBLE_EQ(dx, -298);
    pane.setPixelFrame(Rectangle(0, 100, 200, 300));
    EXPECT_EQ(pane.dockTargets()->count(), 0);
    omUI::WindowPosDockAlg algorithm;
    EXPECT_FALSE(algorithm.afterMove(&pane));
    EXPECT_FALSE(algorithm.dockTo(&pane, &main, omUI::kDockLeft, 0));
    pane.hide();
    pane.show();  // shown again: not minimized any more
    dx = 0;
    EXPECT_TRUE(pane.adjustMove(dx, dy));
    pane.hide();
    EXPECT_FALSE(pane.adjustMove(dx, dy));
    EXPECT_FALSE(omUI::WindowResizeLimitedAlg().adjust(&pane));
}

TEST_F(DockingTest, DockToPutsThePaneOnTheZone) {
    Pane pane(log);
    omUI::WindowPosDockAlg algorithm;
    openPanel(pane, Rectangle(300, 100, 200, 300));
    EXPECT_TRUE(algorithm.dockTo(&pane, &main, omUI::kDockLeft, 0));  // no targets at all
    pane.dockStyle()->addMainWindowDock(omUI::kDockAligned, omUI::kDockLeft | omUI::kDockTopRight);
    EXPECT_FALSE(algorithm.dockTo(&pane, &main, omUI::kDockTop, 0));  // no such zone
    EXPECT_FALSE(algorithm.dockTo(&pane, &main, omUI::kDockLeft, 1));
    EXPECT_TRUE(algorithm.dockTo(&pane, &main, omUI::kDockLeft | omUI::kDockTop, 0));
    EXPECT_EQ(pane.pixelFrame(), Rectangle(0, 100, 200, 300));
    EXPECT_TRUE(algorithm.dockTo(&pane, &main, omUI::kDockTopRight, 0));
    EXPECT_EQ(pane.pixelFrame(), Rectangle(800, 451, 200, 300));  // its top-right corner on the area's
}

// The dock sets hold plain pointers: a pane that goes must leave them, or the next move of its target
// would follow a dead window.
TEST_F(DockingTest, ADestroyedPaneLeavesEveryDockSet) {
    Pane target(log);
    openPanel(target, Rectangle(300, 300, 400, 100));
    {
        Pane pane(log);
        pane.dockStyle()->addDock(&target, omUI::kDockStacked, omUI::kDockTop);
        target.dockStyle()->addDock(&pane, omUI::kDockAligned, omUI::kDockLeft);
        openPanel(pane, Rectangle(320, 400, 100, 50));
        ASSERT_NE(target.dockedWindows()->attributeFor(&pane), nullptr);
    }
    EXPECT_EQ(target.dockedWindows()->count(), 0);
    EXPECT_FALSE(target.dockStyle()->hasTargets());
    target.setPixelFrame(Rectangle(310, 300, 400, 100));
}

// A limit keeps the frame inside the main window's dock area (0, 0, 1000, 751), edges included.
TEST_F(DockingTest, TheLimitAlgorithmKeepsFramesInsideTheArea) {
    const struct Case {
        const char* what;
        Rectangle frame;
        double moveX, moveY;
        bool answer;
        double dx, dy;
    } cases[] = {
        {"a move inside stands", Rectangle(100, 100, 200, 300), 50, 20, true, 50, 20},
        {"out at the right: stops at the edge", Rectangle(100, 100, 200, 300), 750, 0, true, 700, 0},
        {"out at the left", Rectangle(100, 100, 200, 300), -150, 0, true, -100, 0},
        {"out at the top", Rectangle(100, 100, 200, 300), 0, 400, true, 0, 351},
        {"flush at the right edge, further right: stays", Rectangle(800, 100, 200, 300), 5, 0, true, 0, 0},
        {"flush, moved back in", Rectangle(800, 100, 200, 300), -5, 0, true, -5, 0},
        {"a frame outside comes back in whatever the move", Rectangle(-50, 100, 200, 300), -10, 0, true, 50, 0},
        {"a frame larger than the area: refused, nothing changed", Rectangle(0, 0, 1200, 300), 5, 6, false, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingPanel panel(log);
        panel.positionAlgorithms().append(new omUI::WindowPosLimitedAlg());
        openPanel(panel, c.frame);
        double dx = c.moveX;
        double dy = c.moveY;
        EXPECT_EQ(panel.adjustMove(dx, dy), c.answer);
        EXPECT_DOUBLE_EQ(dx, c.dx);
        EXPECT_DOUBLE_EQ(dy, c.dy);
        EXPECT_TRUE(omUI::WindowResizeLimitedAlg().adjust(&panel));
    }
}

}  // namespace
