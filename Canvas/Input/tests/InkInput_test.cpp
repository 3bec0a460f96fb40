#include <gtest/gtest.h>

#include "Canvas/Input/InkInput.h"
#include "Canvas/Input/tests/PenWindow.h"
#include "native/SystemVersion.h"

namespace {

// 25 ink units to the pixel.
void inkToPixel(int x, int y, int& px, int& py) {
    px = x / 25;
    py = y / 25;
}

struct InkFixture : ::testing::Test {
    InkFixture() {
        auto capture = std::make_unique<omInkCapture>();
        capture->events().setConverter(&inkToPixel);
        window.ink->enableWith(std::move(capture));
        window.events.clear();
    }
    omInkEvents& sink() { return window.ink->capture()->events(); }
    PenWindow window;
};

}  // namespace

TEST(InkEnable, FailsWithoutTheTabletPlatform) {
    PenWindow window;
    EXPECT_FALSE(window.ink->enable());
    native::VersionProfile profile = native::versionProfile();
    native::VersionProfile tablet = profile;
    tablet.tabletPC = true;
    native::setVersionProfile(tablet);
    EXPECT_FALSE(window.ink->enable());  // no ink collector to open
    native::setVersionProfile(profile);
    EXPECT_FALSE(window.ink->isActive());
}

TEST_F(InkFixture, AStrokeFromTheSinkReachesTheWindow) {
    sink().cursorDown(5, false, true, 0, 1023);
    PenWindow::drain();
    ASSERT_EQ(window.kinds(), "down");
    EXPECT_EQ(window.events[0].event.pressure, 0.0f);
    EXPECT_EQ(window.events[0].event.deviceKind, TpPenDevice::kPen);
    EXPECT_NEAR(sink().scaleX(), 1.0f / 25, 1e-3);
    // Two packets of x, y and pressure; the second repeats the first's position and is skipped.
    const std::int32_t packets[] = {250 + 12, 500, 700, 250 + 12, 500, 900};
    sink().newPackets(2, packets, 6);
    // Packets of x and y only carry pressure 255.
    const std::int32_t bare[] = {300, 600};
    sink().newPackets(1, bare, 2);
    PenWindow::drain();
    ASSERT_EQ(window.kinds(), "down move move");
    const TpPenEvent& move = window.events[1].event;
    // Positions in 1/256 pixel through the measured scale (about 1/25).
    const auto inPixels = [](int ink, float scale) { return static_cast<int>(ink * static_cast<double>(scale) * 256); };
    EXPECT_FLOAT_EQ(move.x, inPixels(262, sink().scaleX()) / 256.0f);
    EXPECT_FLOAT_EQ(move.y, window.height - inPixels(500, sink().scaleY()) / 256.0f);
    EXPECT_GT(move.pressure, 0.0f);
    // Lifting without a stroke end: the first in-air packet ends the stroke at the last position.
    const std::int32_t air[] = {310, 600};
    sink().newInAirPackets(1, air, 2, false);
    PenWindow::drain();
    ASSERT_EQ(window.kinds(), "down move move up");
    EXPECT_EQ(window.events[3].event.x, static_cast<float>(inPixels(300, sink().scaleX()) / 256));
    EXPECT_TRUE(window.mouse->isSuppressed());
}

TEST_F(InkFixture, TurningThePenIsNoticedEveryTwentyInAirEvents) {
    const std::int32_t air[] = {10, 10};
    sink().newInAirPackets(1, air, 2, true);  // the first check
    for (int i = 0; i < 18; ++i) {
        sink().newInAirPackets(1, air, 2, false);  // not looked at
    }
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "eraser+");
    sink().newInAirPackets(1, air, 2, false);
    sink().newInAirPackets(1, air, 2, false);  // the counter is back at 0: checked
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "eraser+ eraser-");
}

TEST_F(InkFixture, MouseLikeCursorsAndPausesDeliverNothing) {
    sink().cursorDown(1, false, false, 0, 255);
    PenWindow::drain();
    EXPECT_EQ(window.kinds(), "");
    sink().cursorDown(2, false, true, 0, 255);
    PenWindow::drain();
    window.ink->pauseInput();
    const std::int32_t packets[] = {100, 100, 50};
    sink().newPackets(1, packets, 3);
    sink().stroke(2);
    PenWindow::drain();
    // Paused: no packets; the contact was cleared without a pen-up.
    EXPECT_EQ(window.kinds(), "down");
    EXPECT_FALSE(window.ink->contactDown());
    window.ink->resumeInput();
}

TEST_F(InkFixture, TheWatchdogEndsAStrokeWhoseEndNeverCame) {
    sink().cursorDown(3, false, true, 0, 255);
    PenWindow::drain();
    ASSERT_TRUE(window.ink->watchdog()->isRunning());
    EXPECT_TRUE(testing_support::runUntil([&] {
        PenWindow::drain();
        return window.kinds() == "down up";
    }));
    EXPECT_FALSE(window.ink->watchdog()->isRunning());
    EXPECT_FALSE(window.ink->contactDown());
}
