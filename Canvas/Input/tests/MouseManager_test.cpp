/*
 * Checks how the mouse manager turns button and move messages into pen events, and when it holds
 * them back. The tests call the manager directly and compare the kinds that a recording window has
 * logged, in order. The fixture's tablet handler supplies the two states that matter: an active
 * tablet makes clicks wait in a queue, while a tablet in contact blocks them. Most tests end the
 * hold or the suppression by hand, and only the last one waits for the timers.
 */
#include <gtest/gtest.h>

#include "Canvas/Input/tests/RecordingWindow.h"
#include "Native/tests/EventLoop.h"
#include "native/Constants.h"

using native::MAKELPARAM;
using native::MK_LBUTTON;

namespace {

// A tablet handler whose interface is on, as the window's Wintab or ink handler would be.
class ActiveWintab : public TpWintabInput {
public:
    using TpWintabInput::TpWintabInput;
    // Sets the flag alone and opens no context, so the tests need no Wintab library.
    void setActive(bool on) { m_active = on; }
};

struct MouseFixture : ::testing::Test {
    MouseFixture() {
        auto tablet = std::make_unique<ActiveWintab>(&window);
        // Keeps a plain pointer before ownership moves to the window; it is valid only as long as
        // window.wintab holds this object.
        wintab = tablet.get();
        window.wintab = std::move(tablet);
    }
    RecordingWindow window{300};
    ActiveWintab* wintab = nullptr;
    // Must be declared after window, because members are initialised in order and this binds to
    // the window's manager.
    TpMouseMgr& mouse = *window.mouse;
};

}  // namespace

TEST_F(MouseFixture, ClickIsAMousePenEventCountedFromTheBottom) {
    mouse.buttonDown(MAKELPARAM(5, 10), MK_LBUTTON);
    mouse.move(MAKELPARAM(6, 12), MK_LBUTTON);
    mouse.move(MAKELPARAM(7, 13), 0);
    mouse.buttonUp(MAKELPARAM(7, 13), 0);
    // The move without the button already ended the contact: no second up.
    ASSERT_EQ(window.kinds(), "down move hover");
    const TpPenEvent& down = window.events[0].event;
    EXPECT_EQ(down.x, 5.0f);
    // The window is 300 high, so client y 10 becomes 300 - 10 = 290.
    EXPECT_EQ(down.y, 290.0f);
    EXPECT_EQ(down.pressure, 1.0f);
    EXPECT_EQ(down.altitude, 90.0f);
    EXPECT_EQ(down.deviceKind, TpPenDevice::kMouse);
    EXPECT_EQ(window.events[2].event.pressure, 0.0f);
}

TEST_F(MouseFixture, NegativeClientPositionsStaySigned) {
    // MAKELPARAM packs each coordinate into 16 bits, so -2 travels as 0xFFFE and has to be
    // sign-extended when read. Then y is 300 - (-2) = 302; read as unsigned it would be far off
    // the window.
    mouse.buttonDown(MAKELPARAM(-4, -2), MK_LBUTTON);
    mouse.buttonUp(MAKELPARAM(-4, -2), 0);
    ASSERT_EQ(window.kinds(), "down up");
    EXPECT_EQ(window.events[0].event.x, -4.0f);
    EXPECT_EQ(window.events[0].event.y, 302.0f);
    EXPECT_EQ(window.events[1].event.pressure, 0.0f);
}

TEST_F(MouseFixture, MoveOutsideArmsTracking) {
    window.inside = false;
    mouse.move(MAKELPARAM(1, 1), 0);
    EXPECT_EQ(window.trackCalls, 1);
    // The enter has to be reported before the hover that caused it.
    EXPECT_EQ(window.kinds(), "enter hover");
}

TEST_F(MouseFixture, SuppressedMessagesAreIgnoredUntilTheIntervalEnds) {
    mouse.suppressMouse();
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    mouse.move(MAKELPARAM(2, 2), MK_LBUTTON);
    mouse.buttonUp(MAKELPARAM(2, 2), 0);
    EXPECT_FALSE(mouse.pointerDown(MAKELPARAM(2, 2), 0));
    EXPECT_EQ(window.kinds(), "");
    mouse.endSuppression();
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    EXPECT_EQ(window.kinds(), "down");
}

TEST_F(MouseFixture, TabletContactBlocksTheMouse) {
    // The tablet is not made active here: its contact alone is enough to block the mouse, and
    // nothing is queued for later.
    wintab->setContactDown(true);
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    mouse.move(MAKELPARAM(2, 2), MK_LBUTTON);
    EXPECT_FALSE(mouse.pointerDown(MAKELPARAM(2, 2), 0));
    EXPECT_EQ(window.kinds(), "");
}

TEST_F(MouseFixture, ClickWhileATabletIsActiveIsReplayedInOrder) {
    wintab->setActive(true);
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    mouse.move(MAKELPARAM(2, 2), MK_LBUTTON);
    mouse.move(MAKELPARAM(3, 3), 0);
    mouse.buttonUp(MAKELPARAM(3, 3), 0);
    EXPECT_TRUE(mouse.isQueuing());
    EXPECT_EQ(window.kinds(), "");
    mouse.replay();
    // Queued moves are contact moves, whatever their button.
    EXPECT_EQ(window.kinds(), "down move move up");
    EXPECT_FALSE(mouse.isQueuing());
    EXPECT_FALSE(mouse.contactDown());
}

TEST_F(MouseFixture, ReplayWithdrawsTheTabletEraserFirst) {
    class EraserWintab : public ActiveWintab {
    public:
        using ActiveWintab::ActiveWintab;
        void presentEraser() { setEraserEnd(true); }
    };
    auto tablet = std::make_unique<EraserWintab>(&window);
    tablet->setActive(true);
    tablet->presentEraser();
    // Replacing the handler destroys the fixture's own one, so the wintab member must not be used
    // after this.
    window.wintab = std::move(tablet);
    // Drops what presenting the eraser recorded, so that the log below holds only what the replay
    // delivers.
    window.events.clear();
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    mouse.replay();
    EXPECT_EQ(window.kinds(), "eraser- down");
}

TEST_F(MouseFixture, PenDownDuringTheHoldCancelsTheClick) {
    wintab->setActive(true);
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    mouse.cancelQueue();
    mouse.replay();  // a firing already on its way finds nothing
    EXPECT_EQ(window.kinds(), "");
    // Pen activity that arrives before the replay empties the queue as well.
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    // Unlike cancelQueue above, this is the call that hovering and lifting pens make, and it too
    // must leave the replay nothing to deliver.
    mouse.suppressMouse();
    mouse.replay();
    EXPECT_EQ(window.kinds(), "");
    EXPECT_FALSE(mouse.isQueuing());
}

TEST_F(MouseFixture, PointerDownIsOfferedOnlyWithoutATablet) {
    EXPECT_TRUE(mouse.pointerDown(MAKELPARAM(5, 10), 0));
    ASSERT_EQ(window.kinds(), "accept");
    EXPECT_EQ(window.events[0].event.y, 290.0f);
    wintab->setActive(true);
    // An active tablet refuses the pointer-down before the window is asked, so the log gains no
    // second accept.
    EXPECT_FALSE(mouse.pointerDown(MAKELPARAM(5, 10), 0));
    EXPECT_EQ(window.kinds(), "accept");
}

TEST_F(MouseFixture, TimersEndTheHoldAndTheSuppressionOnTheirOwn) {
    wintab->setActive(true);
    mouse.buttonDown(MAKELPARAM(1, 1), MK_LBUTTON);
    // Runs the event loop until the hold timer fires. No button-up was sent, so the replay gives a
    // lone down.
    EXPECT_TRUE(testing_support::runUntil([&] { return !mouse.isQueuing(); }));
    EXPECT_EQ(window.kinds(), "down");
    mouse.suppressMouse();
    EXPECT_TRUE(testing_support::runUntil([&] { return !mouse.isSuppressed(); }));
}
