/*
 * Checks a window's behaviour through panels that write their handler calls into the fixture's
 * log, with fake platform implementations behind them. Most cases build a panel, attach an
 * implementation with createImplementation, drive one group of calls and compare the log, the
 * fake's counters or the window manager's lists with an exact expected sequence. Because the log
 * keeps growing across a case, several tests clear it just before the step they measure. The
 * fixture also controls whether the factory hands out implementations and which monitors the fake
 * screen has. The window manager is a process-wide instance, so counts are taken relative to what
 * is already registered.
 */
#include "Toolkit/Windows/Window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Layout/WindowLayoutItem.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Placement/WindowPosAlg.h"
#include "Toolkit/Placement/WindowPosDockAlg.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowManager.h"
#include "Toolkit/Windows/WindowVisitor.h"
#include "WindowTestSupport.h"

namespace {

using omUI::Rectangle;
using omUI::Window;
using omUI::WindowLayoutItem;
using toolkit_test::FakeWindowImpl;
using toolkit_test::LoggingPanel;
using toolkit_test::WindowTest;

// Counts its after-move steps and answers adjustMove as told, moving dx by its step first.
class CountingAlg : public omUI::IWindowPosAlg {
public:
    // The log is kept by reference, so the vector must be declared where it outlives the panel
    // that holds the algorithm.
    CountingAlg(std::vector<std::string>& log, const char* name, bool approves, bool settles, double step = 0)
        : m_log(log), m_name(name), m_approves(approves), m_settles(settles), m_step(step) {}
    bool adjustMove(Window*, double& dx, double&) override {
        m_log.push_back(m_name + " adjust");
        // The step is added even when the answer is a refusal, so the final dx shows which
        // algorithms ran.
        dx += m_step;
        return m_approves;
    }
    bool afterMove(Window*) override {
        m_log.push_back(m_name + " after");
        return m_settles;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_approves;
    bool m_settles;
    double m_step;
};

struct FrameCounter {
    void onFrame(Window*) { ++frames; }
    void onScale(Window*, float scale) { scales.push_back(scale); }
    int frames = 0;
    std::vector<float> scales;
    // Both listener types that these tests pass to omRTB::connect carry this member beside their
    // handlers.
    CallbackList trackingCallbacks;
};

TEST_F(WindowTest, ANewWindowAnswersFromItsRootLayout) {
    LoggingPanel panel(log);
    omUI::FakeWindow fake;
    EXPECT_TRUE(panel.isPanelWindow());
    EXPECT_FALSE(fake.isPanelWindow());
    EXPECT_FLOAT_EQ(panel.scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(panel.deviceScaleFactor(), 1.0f);
    EXPECT_EQ(panel.minimumSize(), omLinear::Vector2d(0, 0));
    EXPECT_EQ(panel.maximumSize(), omLinear::Vector2d(0, 0));
    EXPECT_FALSE(panel.isVisible() || panel.isMinimized() || panel.stateFlag() || panel.hasImplementation());
    EXPECT_STREQ(panel.rootLayout()->name().c_str(), "window.layout.root");
    EXPECT_STREQ(panel.rootLayout()->rep()->name().c_str(), "window.layout.root.rep");
    EXPECT_TRUE(panel.rootLayout()->isRootLayout());
    // The frame is set on the root layout and read back from the panel, which shows that the panel
    // keeps no second copy. At scale 1 the pixel frame and the logical frame are equal.
    panel.rootLayout()->setPixelFrame(Rectangle(3, 4, 30, 40), true);
    EXPECT_EQ(panel.pixelFrame(), Rectangle(3, 4, 30, 40));
    EXPECT_EQ(panel.frame(), Rectangle(3, 4, 30, 40));
    omLinear::Point2d point(5, 10);
    EXPECT_FALSE(panel.flipScreenY(point));  // no platform yet
    std::vector<Rectangle> monitors;
    EXPECT_FALSE(panel.monitorFrames(monitors));
    // Returns the window itself even with no implementation to refresh.
    EXPECT_EQ(panel.refresh(), &panel);
}

TEST_F(WindowTest, FramesConvertAtTheScaleFactor) {
    LoggingPanel panel(log);
    FrameCounter counter;
    omRTB::connect(panel.scaleFactorChanged, &counter, &FrameCounter::onScale);
    auto* child = new WindowLayoutItem("child");
    child->setFrame(Rectangle(1, 2, 3, 4));
    panel.rootLayout()->addItem(child);

    // The nearest float is about 1.00000048, so it really differs from 1 and the call is ignored
    // by tolerance rather than by equality.
    panel.setScaleFactor(1.0000005f);  // within the tolerance: nothing
    EXPECT_TRUE(counter.scales.empty());
    panel.setScaleFactor(2.0f);
    EXPECT_EQ(counter.scales, std::vector<float>{2.0f});
    EXPECT_EQ(log, std::vector<std::string>{"onScaleFactorChanged"});
    EXPECT_EQ(child->pixelFrame(), Rectangle(2, 4, 6, 8));  // the tree took the scale

    // At scale 2 the pixels are 20.8, 41, 200.5 and 101, which round to 21, 41, 201 and 101. The
    // logical frame is then read back from those whole pixels, so 10.4 comes back as 10.5 and
    // 100.25 as 100.5.
    panel.setFrame(Rectangle(10.4, 20.5, 100.25, 50.5));
    EXPECT_EQ(panel.pixelFrame(), Rectangle(21, 41, 201, 101));
    EXPECT_EQ(panel.frame(), Rectangle(10.5, 20.5, 100.5, 50.5));
    // 2.25 * 2 is 4.5 and becomes 5; the negative value mirrors it.
    EXPECT_EQ(panel.toPixels(2.25), 5);     // through the layout: half away from zero
    EXPECT_EQ(panel.toPixels(-2.25), -5);
    // -3 * 2 + 0.5 is -5.5, which truncates to -5, and 7 / 2 + 0.5 is 4.
    EXPECT_EQ(panel.toPixels(-3), -5);      // the integer form truncates after adding one half
    EXPECT_EQ(panel.toLogical(7), 4);
    EXPECT_DOUBLE_EQ(panel.toLogical(7.0), 3.5);
    EXPECT_EQ(panel.toPixels(Rectangle(0.25, 1, 2, 3)), Rectangle(1, 2, 4, 6));
}

// Before its implementation is attached a window keeps its frame to itself; afterwards every change
// reaches the platform, emits frameChanged once and runs the after-move step once.
TEST_F(WindowTest, FrameChangesAreAnnouncedOnlyOnceAttached) {
    LoggingPanel panel(log);
    FrameCounter counter;
    omRTB::connect(panel.frameChanged, &counter, &FrameCounter::onFrame);
    std::vector<std::string> algorithms;
    // The answer false means that the algorithm does not settle the move; what counts here is how
    // often it is asked.
    panel.positionAlgorithms().append(new CountingAlg(algorithms, "alg", true, false));

    panel.setPixelFrame(Rectangle(0, 0, 50, 50));
    EXPECT_EQ(counter.frames, 0);
    EXPECT_TRUE(algorithms.empty());

    panel.createImplementation();
    EXPECT_EQ(log, (std::vector<std::string>{"initialize", "create", "onImplementationCreated"}));
    EXPECT_TRUE(panel.hasImplementation());
    EXPECT_TRUE(omUI::WindowManager::instance().contains(&panel));
    FakeWindowImpl* impl = implementationOf(panel);
    ASSERT_NE(impl, nullptr);
    // The 50 by 50 frame set before attachment was not sent to the fake as a frame change, so the
    // counter starts at zero.
    EXPECT_EQ(impl->frames, 0);

    // One change comes in pixels and one in logical units; both must take the same announcing
    // path. The two frames differ by one pixel in x, so the second is a real change.
    panel.setPixelFrame(Rectangle(10, 20, 50, 50));
    panel.setFrame(Rectangle(11, 20, 50, 50));
    EXPECT_EQ(counter.frames, 2);
    EXPECT_EQ(algorithms, (std::vector<std::string>{"alg after", "alg after"}));
    EXPECT_EQ(impl->frames, 2);
    EXPECT_EQ(impl->lastFrame, Rectangle(11, 20, 50, 50));

    log.clear();
    panel.destroyImplementation();
    EXPECT_EQ(log, std::vector<std::string>{"destroy"});
    // Once the implementation is destroyed, the window is back to the silent state it had before
    // attachment: neither the signal nor the algorithm runs.
    panel.setPixelFrame(Rectangle(0, 0, 5, 5));
    EXPECT_EQ(counter.frames, 2);
    EXPECT_EQ(algorithms.size(), 2u);
}

TEST_F(WindowTest, AnImplementationThatGoesIsForgotten) {
    LoggingPanel panel(log);
    struct Listener {
        void onGone(Window* w) { gone.push_back(w); }
        std::vector<Window*> gone;
        CallbackList trackingCallbacks;
    } listener;
    omRTB::connect(panel.implementationDestroyed, &listener, &Listener::onGone);
    panel.createImplementation();
    panel.show();
    ASSERT_EQ(implementations.size(), 1u);
    // The fixture's list owns the fake, so clearing it deletes the implementation without a call
    // to the panel. The panel has to drop its pointer by itself, or the calls below would reach a
    // deleted object.
    implementations.clear();  // the platform deletes its window
    EXPECT_EQ(listener.gone, std::vector<Window*>{&panel});
    EXPECT_EQ(panel.implementation(), nullptr);
    EXPECT_FALSE(panel.hasImplementation());
    panel.setPixelFrame(Rectangle(1, 1, 1, 1));  // reaches nothing
    panel.hide();
    panel.invalidate(true, Rectangle());
    EXPECT_EQ(panel.runModal(), 0);
}

TEST_F(WindowTest, TheImplementationCarriesThePlatformCalls) {
    LoggingPanel panel(log);
    giveImplementations = false;
    panel.createImplementation();  // the factory makes none: nothing happens
    EXPECT_EQ(panel.implementation(), nullptr);
    // Even "initialize" is missing, so the panel's creation handlers do not run when there is
    // nothing to attach.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_FALSE(panel.isVisible());

    giveImplementations = true;
    panel.createImplementation();
    FakeWindowImpl* impl = implementationOf(panel);
    ASSERT_NE(impl, nullptr);
    log.clear();
    // The modal result is the fake's own number passed through. The expected log shows "hide"
    // right after "runModal", which is why the panel is not visible afterwards.
    impl->modalResult = 7;
    EXPECT_EQ(panel.runModal(), 7);
    EXPECT_FALSE(panel.isVisible());
    panel.show();
    panel.setMinimizedState(true, true);
    EXPECT_TRUE(panel.isMinimized() && panel.stateFlag());
    // Showing a minimized window clears both the minimized state and the flag set with it.
    panel.show();
    EXPECT_FALSE(panel.isMinimized() || panel.stateFlag());
    panel.endModal(3);
    panel.cancelModal();
    panel.setResizable(true);
    panel.setMinimumSize(10, 20);
    EXPECT_EQ(panel.refresh(), &panel);
    panel.updateToolTips();
    EXPECT_EQ(log, (std::vector<std::string>{"runModal", "hide", "show", "minimized 11", "show", "endModal 3",
                                             "cancelModal", "resizable 1", "minimum 10x20", "refresh",
                                             "updateToolTips"}));
    EXPECT_TRUE(panel.isResizable());
    omLinear::Point2d point(5, 10);
    EXPECT_TRUE(panel.flipScreenY(point));
    // The flip counts rows from zero on a screen 1080 high: row 10 becomes 1069 and row 0 would
    // become 1079.
    EXPECT_EQ(point.y, 1080 - 10 - 1);
}

// Two monitors side by side: a rectangle across their border belongs to the monitor it overlaps by
// more than the margin in both directions, the first in the platform's order.
TEST_F(WindowTest, MonitorQueriesComeFromThePlatform) {
    screen.workAreas = {Rectangle(0, 0, 1000, 800), Rectangle(1000, 0, 1000, 800)};
    // Picks the second work area by index, so the window's own monitor starts at x = 1000.
    screen.nearest = 1;
    LoggingPanel panel(log);
    panel.createImplementation();
    Rectangle monitor;
    ASSERT_TRUE(panel.monitorFrame(monitor));
    EXPECT_EQ(monitor, Rectangle(1000, 0, 1000, 800));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(panel.monitorSize(width, height));
    EXPECT_EQ(width, 1000);

    // Each row gives a rectangle and the answers expected with a margin of 10. The first spans x
    // from 990 to 1090, leaving 10 pixels on the first monitor and 90 on the second; since 10 is
    // not more than 10, the second wins.
    const struct Case {
        const char* what;
        Rectangle rectangle;
        bool onAny;
        bool found;
        double monitorX;
    } cases[] = {
        {"10 pixels on the first is not more than the margin: the second", Rectangle(990, 100, 100, 100), true, true,
         1000},
        {"11 pixels on the first", Rectangle(989, 100, 100, 100), true, true, 0},
        {"only 10 pixels high anywhere", Rectangle(500, 790, 100, 100), true, false, 0},
        {"beside every monitor", Rectangle(-500, 0, 100, 100), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(panel.isOnAnyMonitor(c.rectangle), c.onAny);
        Rectangle found;
        // An assertion that fails here leaves the whole test, so later rows are not run; the trace
        // names the row.
        ASSERT_EQ(panel.monitorContaining(c.rectangle, 10, found), c.found);
        if (c.found) {
            EXPECT_EQ(found.x(), c.monitorX);
        }
    }
}

TEST_F(WindowTest, VisitsGoThroughTheWindowsHandlers) {
    LoggingPanel panel(log);
    struct Counter : omUI::IWindowCustomVisitContext {
        Counter(Window* w) : IWindowCustomVisitContext("count", w) {}
        void visit(WindowLayoutItem*) override { ++items; }
        int items = 0;
    };
    auto* item = new WindowLayoutItem("item");
    item->setFrame(Rectangle(0, 0, 10, 10));
    panel.rootLayout()->addItem(item);
    // The item is found below at coordinates near zero although the root sits at (100, 100), so
    // hit points are relative to the window.
    panel.rootLayout()->setFrame(Rectangle(100, 100, 50, 50));  // the desktop position is not the origin

    om::RefPtr<Counter> counter(new Counter(&panel));
    EXPECT_TRUE(panel.visit(*counter));
    EXPECT_EQ(counter->items, 2);  // the root and its item
    EXPECT_EQ(log, (std::vector<std::string>{"preVisit", "postVisit"}));

    log.clear();
    // A refusal in preVisit skips both the items and postVisit, so the count stays at 2 from the
    // first visit.
    panel.preVisitAnswer = false;
    EXPECT_FALSE(panel.visit(*counter));
    EXPECT_EQ(counter->items, 2);
    EXPECT_EQ(log, std::vector<std::string>{"preVisit"});

    // preVisitAnswer is still false here, and the hit test finds the item all the same. The point
    // is rounded to (5, 9), inside the item's 10 by 10 frame.
    EXPECT_EQ(omUI::findItemAt(&panel, omLinear::Point2d(4.6, 9.4)), item);
    // Column 10 is just past the item, whose columns run from 0 to 9. The root covers the point
    // but is not reported.
    EXPECT_EQ(omUI::findItemAt(&panel, omLinear::Point2d(9.6, 0)), nullptr);  // tested as (10, 0)
}

TEST_F(WindowTest, TheWindowManagerGroupsWindowsByOwner) {
    omUI::WindowManager& manager = omUI::WindowManager::instance();
    // Declared first, the owner is destroyed after the windows that point to it.
    LoggingPanel owner(log);
    LoggingPanel first(log);
    LoggingPanel second(log);
    LoggingPanel loose(log);
    first.setOwner(&owner);
    second.setOwner(&owner);
    owner.createImplementation();
    // The second window is created before the first, so the expected lists below follow the order
    // of registration and not of declaration.
    second.createImplementation();
    first.createImplementation();
    loose.createImplementation();
    const std::vector<Window*> registered = manager.windows();

    manager.add(&first);  // again: both lists stay as they are
    EXPECT_EQ(manager.windows(), registered);
    // The list is filled beforehand to tell two results apart: an owner with an entry replaces the
    // contents, and one without leaves them alone.
    std::vector<Window*> windows{&loose};
    EXPECT_EQ(manager.windowsOfOwner(&owner, windows), 2);
    EXPECT_EQ(windows, (std::vector<Window*>{&second, &first}));
    windows = {&loose};
    EXPECT_EQ(manager.windowsOfOwner(&loose, windows), 0);
    EXPECT_EQ(windows, std::vector<Window*>{&loose});

    // A visitor sees every window but its source, until it clears its flag.
    struct Visitor : omUI::WindowVisitor {
        explicit Visitor(Window* source) : WindowVisitor(source) {}
        void visit(Window* window) override {
            seen.push_back(window);
            // With a limit of 2 the flag stays set after the first window (1 < 2) and falls after
            // the second, which ends the walk.
            setContinueFlag(seen.size() < stopAfter);
        }
        std::vector<Window*> seen;
        std::size_t stopAfter = 100;
    } visitor(&second);
    manager.visitWindows(visitor);
    EXPECT_EQ(visitor.seen, (std::vector<Window*>{&owner, &first, &loose}));
    // With no source window, nothing is skipped.
    Visitor stopping(nullptr);
    stopping.stopAfter = 2;
    manager.visitWindows(stopping);
    EXPECT_EQ(stopping.seen, (std::vector<Window*>{&owner, &second}));

    // A window whose owner never registered it leaves an empty entry and no error: asked for, the
    // entry empties the caller's list.
    LoggingPanel orphanOwner(log);
    LoggingPanel orphan(log);
    orphan.setOwner(&orphanOwner);
    manager.remove(&orphan);
    windows = {&loose};
    EXPECT_EQ(manager.windowsOfOwner(&orphanOwner, windows), 0);
    EXPECT_TRUE(windows.empty());
}

TEST_F(WindowTest, DestroyedWindowsLeaveTheManager) {
    omUI::WindowManager& manager = omUI::WindowManager::instance();
    const std::size_t before = manager.windows().size();
    {
        // The panel leaves its scope without an explicit destroyImplementation, so its destruction
        // alone must unregister it.
        LoggingPanel panel(log);
        panel.createImplementation();
        EXPECT_EQ(manager.windows().size(), before + 1);
    }
    EXPECT_EQ(manager.windows().size(), before);
}

TEST_F(WindowTest, AdjustMoveStopsAtTheFirstRefusal) {
    LoggingPanel panel(log);
    std::vector<std::string> calls;
    // The steps 1, 10 and 100 make the sum readable: 11 means that "one" and "two" ran and "three"
    // did not. The refusing algorithm still contributes its step.
    panel.positionAlgorithms().append(new CountingAlg(calls, "one", true, false, 1));
    panel.positionAlgorithms().append(nullptr);  // an empty entry passes
    panel.positionAlgorithms().append(new CountingAlg(calls, "two", false, true, 10));
    panel.positionAlgorithms().append(new CountingAlg(calls, "three", true, true, 100));
    double dx = 0;
    double dy = 0;
    EXPECT_FALSE(panel.adjustMove(dx, dy));
    EXPECT_EQ(dx, 11);
    EXPECT_EQ(calls, (std::vector<std::string>{"one adjust", "two adjust"}));
    calls.clear();
    // Here the walk ends on true instead of false: "one" answers false and is passed, "two"
    // answers true and stops it before "three".
    EXPECT_TRUE(panel.positionAlgorithms().afterMove(&panel));  // the first true ends the walk
    EXPECT_EQ(calls, (std::vector<std::string>{"one after", "two after"}));
}

TEST_F(WindowTest, OverlayItemsAreHeldUntilRemoved) {
    LoggingPanel panel(log);
    om::RefPtr<WindowLayoutItem> control(new WindowLayoutItem("control"));
    panel.addOverlayItem(control.get());
    // One reference is the test's own pointer and the other is the panel's. The second removal
    // finds nothing and must not release again, so the count ends at 1.
    EXPECT_EQ(control->referenceCount(), 2);
    EXPECT_EQ(panel.rootLayout()->overlayItems().size(), 1u);
    EXPECT_TRUE(panel.removeOverlayItem(control.get()));
    EXPECT_FALSE(panel.removeOverlayItem(control.get()));
    EXPECT_EQ(control->referenceCount(), 1);
}

TEST_F(WindowTest, TheFakeMainWindowStandsForTheMainWindow) {
    omUI::FakeMainWindow main;
    EXPECT_EQ(main.topInset(), 50);
    EXPECT_EQ(main.sideInset(), 0);
    EXPECT_EQ(main.bottomInset(), 0);
    main.createImplementation();  // nothing is bound yet: nothing happens
    EXPECT_FALSE(main.hasImplementation());
    attachMainWindow(main, Rectangle(0, 0, 800, 600));
    EXPECT_TRUE(main.hasImplementation());
    // A repeated call must not append a second dock algorithm, or each move would be docked twice.
    main.createImplementation();  // attached again: still one dock algorithm
    ASSERT_EQ(main.positionAlgorithms().algorithms().size(), 1u);
    EXPECT_NE(dynamic_cast<omUI::WindowPosDockAlg*>(main.positionAlgorithms().algorithms()[0].get()), nullptr);
    main.setTopInset(30);
    main.setFrameInsets(4, 6);
    EXPECT_EQ(main.topInset(), 30);
    EXPECT_EQ(main.sideInset(), 4);
    EXPECT_EQ(main.bottomInset(), 6);
}

}  // namespace
