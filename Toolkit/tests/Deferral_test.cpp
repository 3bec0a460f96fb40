#include "Toolkit/Input/EventDeferDispatchCenter.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Input/Events.h"
#include "Toolkit/Input/InteractionHandler.h"
#include "ToolkitTestSupport.h"

namespace {

using omLinear::Point2d;
using omUI::MouseEvent;
using toolkit_test::FakeFactory;

// A handler that logs what reaches it: "move x", "press x", "release x", "cursor x", "enter", "leave".
class LoggingHandler : public omUI::IWindowInteractionHandler {
public:
    explicit LoggingHandler(std::vector<std::string>& log) : log(log) {}

    bool onMouseEvent(MouseEvent& event) override {
        const char* what = event.isInitialPress() ? "press " : event.isFinalRelease() ? "release " : "move ";
        log.push_back(what + std::to_string(int(event.localPosition().x)));
        if (action) {
            action(event);
        }
        return true;
    }
    bool updateCursor(MouseEvent& event) override {
        cursorUpdates.push_back(int(event.localPosition().x));
        return false;
    }
    bool onEnter() override { return (log.push_back("enter"), true); }
    bool onLeave() override { return (log.push_back("leave"), true); }

    std::vector<std::string>& log;
    std::vector<int> cursorUpdates;
    std::function<void(MouseEvent&)> action;
};

MouseEvent motion(double x, int buttons = 0) {
    return MouseEvent(Point2d(x, 0), Point2d(x, 0), Point2d(x, 0), 0, buttons, 0, 0);
}
MouseEvent press(double x) {
    return MouseEvent(Point2d(x, 0), Point2d(x, 0), Point2d(x, 0), 1, 1, 0, 0);
}
MouseEvent release(double x) {
    return MouseEvent(Point2d(x, 0), Point2d(x, 0), Point2d(x, 0), 1, 0, 0, 0);
}

class DeferralTest : public ::testing::Test {
protected:
    FakeFactory factory;
    std::vector<std::string> log;
    LoggingHandler handler{log};
};

TEST_F(DeferralTest, ABurstOfMotionsDeliversOnlyTheLastWhenTheTimerFires) {
    EXPECT_TRUE(handler.deferralEnabled());
    EXPECT_DOUBLE_EQ(handler.deferDelay(), 0.05);
    for (double x : {1.0, 2.0, 3.0}) {
        EXPECT_TRUE(handler.deferMouseEvent(motion(x)));
    }
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(factory.timersMade, 1) << "one timer for the whole burst";
    EXPECT_DOUBLE_EQ(factory.liveTimers.at(0)->startedInterval, 0.05);
    EXPECT_EQ(factory.fireRunningTimers(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"move 3"}));
    EXPECT_EQ(handler.cursorUpdates, std::vector<int>{3}) << "handleMouse updates the cursor after the handler";
    EXPECT_TRUE(factory.liveTimers.empty()) << "the fired timer is released";

    // The next burst starts a new timer.
    handler.deferMouseEvent(motion(4, 1));
    EXPECT_EQ(factory.timersMade, 2);
    factory.fireRunningTimers();
    EXPECT_EQ(log.back(), "move 4");
}

TEST_F(DeferralTest, PressReleaseEnterAndLeaveFlushTheWaitingMotionFirst) {
    handler.deferMouseEvent(motion(1));
    handler.deferMouseEvent(motion(2));
    handler.deferMouseEvent(press(3));
    handler.deferMouseEvent(motion(4, 1));
    handler.deferMouseEvent(release(5));
    handler.deferMouseEvent(motion(6));
    EXPECT_TRUE(handler.handleLeave());
    handler.deferMouseEvent(motion(7));
    EXPECT_TRUE(handler.handleEnter());
    EXPECT_EQ(log, (std::vector<std::string>{"move 2", "press 3", "move 4", "release 5", "move 6", "leave", "move 7",
                                             "enter"}));

    // The timer started by the first motion still runs; its firing finds nothing and ends the pending state.
    EXPECT_TRUE(handler.flushDeferredEvents()) << "an empty queue delivers nothing";
    EXPECT_EQ(factory.runningTimers(), 1);
    EXPECT_EQ(factory.fireRunningTimers(), 1);
    EXPECT_EQ(log.size(), 8u);
    EXPECT_TRUE(factory.liveTimers.empty());
}

TEST_F(DeferralTest, WithDeferralOffEveryMotionIsDeliveredAtOnceWithoutATimer) {
    handler.setDeferralEnabled(false);
    EXPECT_FALSE(handler.deferralEnabled());
    handler.deferMouseEvent(motion(1));
    handler.deferMouseEvent(motion(2));
    EXPECT_EQ(log, (std::vector<std::string>{"move 1", "move 2"}));
    EXPECT_EQ(factory.timersMade, 0);
}

TEST_F(DeferralTest, AHandlerDestroyedWithAFlushPendingDeliversNothing) {
    std::vector<std::string> ownLog;
    auto* doomed = new LoggingHandler(ownLog);
    doomed->deferMouseEvent(motion(1));
    ASSERT_EQ(factory.liveTimers.size(), 1u);
    delete doomed;
    EXPECT_TRUE(factory.liveTimers.empty()) << "the platform timer went with the center";
    EXPECT_EQ(factory.fireRunningTimers(), 0);
    EXPECT_TRUE(ownLog.empty());
}

// A handler whose handling of the flushed motion ends by destroying the handler, and with it the
// center whose timer is still emitting (a pane that closes itself on a click).
class SelfDestroyingHandler : public omUI::IWindowInteractionHandler {
public:
    explicit SelfDestroyingHandler(std::vector<std::string>& log) : log(log) {}
    bool handleMouse(MouseEvent& event) override {
        std::vector<std::string>& out = log;
        out.push_back((event.isInitialPress() ? "press " : "move ") + std::to_string(int(event.localPosition().x)));
        if (!event.isInitialPress()) {
            delete this;
        }
        return true;
    }
    std::vector<std::string>& log;
};

TEST_F(DeferralTest, AHandlerDestroyedByItsOwnDeliveryEndsCleanly) {
    std::vector<std::string> ownLog;
    auto* doomed = new SelfDestroyingHandler(ownLog);
    doomed->deferMouseEvent(motion(1));
    doomed->deferMouseEvent(motion(2));
    factory.fireRunningTimers();
    EXPECT_EQ(ownLog, std::vector<std::string>{"move 2"});
    EXPECT_TRUE(factory.liveTimers.empty());

    auto* pressed = new SelfDestroyingHandler(ownLog);
    pressed->deferMouseEvent(motion(3));
    pressed->deferMouseEvent(press(4));  // the flushed motion destroys the handler: the press is dropped
    EXPECT_EQ(ownLog, (std::vector<std::string>{"move 2", "move 3"}));
    EXPECT_TRUE(factory.liveTimers.empty());
}

// A motion that arrives while the flushed one is being handled waits for a timer of its own.
TEST_F(DeferralTest, AMotionQueuedDuringTheFlushStartsANewTimer) {
    handler.action = [this](MouseEvent& event) {
        if (event.localPosition().x == 1) {
            handler.deferMouseEvent(motion(9));
        }
    };
    handler.deferMouseEvent(motion(1));
    factory.fireRunningTimers();
    EXPECT_EQ(log, std::vector<std::string>{"move 1"});
    EXPECT_EQ(factory.runningTimers(), 1);
    factory.fireRunningTimers();
    EXPECT_EQ(log, (std::vector<std::string>{"move 1", "move 9"}));
}

TEST(InteractionHandler, EntriesRouteToTheHandlers) {
    struct Keys : omUI::IWindowInteractionHandler {
        bool onKeyEvent(omUI::KeyEvent&) override { return true; }
    } keys;
    omUI::KeyEvent key(true, u"x", 88, 0, 0, false);
    omUI::WheelEvent wheel(-15, true, Point2d(), Point2d(), Point2d(), 0, 0);
    MouseEvent click = press(1);
    EXPECT_TRUE(keys.handleKey(key));
    EXPECT_FALSE(keys.handleWheel(wheel));
    EXPECT_FALSE(keys.handleMouse(click));
    EXPECT_FALSE(keys.handleEnter()) << "no factory is needed while nothing waits";
    EXPECT_FALSE(keys.handleLeave());
}

}  // namespace
