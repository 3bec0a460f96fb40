// Puck geometry: which part lies under the pen, how the puck follows it and when the close button counts,
// for each of the three pucks, and the flash that fades out.
#include <gtest/gtest.h>

#include <vector>

#include "Tools/Framework/ToolTimer.h"
#include "Tools/Transform/Puck.h"
#include "Tools/Transform/tests/FakeTransformView.h"

namespace {

// Part under a pen offset (dx, dy) from a puck engaged at (500, 500).
template <class Puck>
int32_t partAt(Puck& puck, int32_t dx, int32_t dy) {
    // The centre is the pen plus the offset.
    puck.disengage();
    puck.setOffset(-dx, -dy);
    puck.engage(500 + dx, 500 + dy);
    return puck.part();
}

struct PartCase {
    int32_t dx, dy, part;
};

TEST(PanZoomPuck, PartsByRingRotationSegmentAndCloseButton) {
    FakeTransformView view;
    TpPanZoomPuck puck(true);
    const std::vector<PartCase> cases = {
        {0, 0, 1},    {38, 0, 1},   {39, 0, 2},    {0, 61, 2},    // rings are strict
        {0, -17, 1},  {0, -18, 3},  {10, -30, 3},  {47, 47, -1},  // rotate below the chord; close button
        {53, 47, -1}, {47, 56, 2},                                // close radius 8
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(partAt(puck, c.dx, c.dy), c.part) << c.dx << "," << c.dy;
    }
    puck.setRotationEnabled(false);
    EXPECT_EQ(partAt(puck, 0, -18), 1);
    puck.setCloseEnabled(false);
    EXPECT_EQ(partAt(puck, 47, 47), 2);
}

TEST(PanZoomPuck, FollowsThePenPastTheOuterRing) {
    FakeTransformView view;
    TpPanZoomPuck puck(false);
    puck.engage(500, 500);
    int32_t x, y;
    // 100 px right, outside the close zone: pushed onto the following ring (R = 62).
    puck.track(600, 500);
    puck.centre(x, y);
    EXPECT_EQ(x, 538);
    EXPECT_EQ(y, 500);
    // Box point (100, 130) lies above the close column: the puck moves straight up by 5.
    puck.track(538 + 30, 500 + 60);
    puck.centre(x, y);
    EXPECT_EQ(x, 538);
    EXPECT_EQ(y, 505);
    // Inside the following ring the centre stays.
    puck.track(540, 520);
    puck.centre(x, y);
    EXPECT_EQ(x, 538);
    EXPECT_EQ(y, 505);

    // Disengaging remembers the offset; the next engage keeps the same distance from the pen.
    puck.disengage();
    puck.engage(100, 100);
    puck.centre(x, y);
    EXPECT_EQ(x, 98);
    EXPECT_EQ(y, 85);
}

TEST(PanZoomPuck, SuppressedShowsOnlyTheOutline) {
    FakeTransformView view;
    TpPanZoomPuck puck(true);
    bool suppressed = true;
    puck.setSuppressedQuery([](void* c) { return *static_cast<bool*>(c); }, &suppressed);
    EXPECT_EQ(partAt(puck, 0, 0), 0);
    EXPECT_EQ(partAt(puck, 47, 47), 0);
    EXPECT_EQ(view.puckImage, nullptr);
    suppressed = false;
    EXPECT_EQ(partAt(puck, 0, 0), 1);
}

TEST(Puck, SetPartKeepsItsRangeAndInvalidatesOnceForBothBoxes) {
    FakeTransformView view;
    TpPanZoomPuck puck(false);
    puck.engage(500, 500);
    puck.setPart(8);
    EXPECT_EQ(puck.part(), 1);
    puck.setPart(-2);
    EXPECT_EQ(puck.part(), 1);
    puck.setPart(-1);
    EXPECT_EQ(puck.part(), -1);

    view.invalidated.clear();
    puck.track(600, 500);  // moves 38 right: one invalidation covering the old and the new box
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0].x, 430);
    EXPECT_EQ(view.invalidated[0].nx, 140 + 38);
    EXPECT_EQ(view.puckPosition[0], 468);
    EXPECT_EQ(view.puckPosition[1], 430);
}

TEST(TransformPuck, PartsWithTheOneAxisSector) {
    FakeTransformView view;
    TpTransformPuck puck;
    const std::vector<PartCase> cases = {
        {0, 0, 1},   {23, 0, 2},  {0, 30, 4},  {0, -30, 2},  {21, 21, 4},  // 45 degrees
        {23, 19, 2},                                                         // 40 degrees
        {-23, 19, 2},                                                        // 140 degrees
        {-21, 21, 4}, {47, 0, 3}, {48, 48, -1},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(partAt(puck, c.dx, c.dy), c.part) << c.dx << "," << c.dy;
    }
}

TEST(SelectionPuck, SidesOfTheMiddleRing) {
    FakeTransformView view;
    TpSelectionPuck puck;
    const std::vector<PartCase> cases = {
        {30, 0, 5},  {0, -30, 6},  {0, 30, 4},    {-30, 0, 7},  {30, 30, 5},  {-30, 30, 4},
        {-30, -30, 7}, {30, -30, 6}, {29, 30, 4}, {22, 0, 1},   {23, 0, 5},   {47, 0, 3},
        {45, 45, -1},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(partAt(puck, c.dx, c.dy), c.part) << c.dx << "," << c.dy;
    }
}

TEST(SelectionPuck, FlashShowsThePartImageAndFadesOutInEightTicks) {
    FakeTransformView view;
    FakeTimers timers;
    TpSelectionPuck puck;
    puck.engage(500, 500);
    puck.track(500, 500);
    // Engaged: no flash.
    puck.flash(300, 300);
    EXPECT_TRUE(view.overlays.empty());
    puck.disengage();
    puck.setPart(-1);
    puck.flash(300, 300);
    ASSERT_EQ(view.overlays.size(), 1u);
    EXPECT_EQ(view.overlays[0], view.image(u"Puck_Selection_Move.png"));
    ASSERT_NE(timers.last(), nullptr);
    EXPECT_EQ(timers.last()->intervalMs(), 17);
    for (int tick = 1; tick < 8; ++tick) {
        timers.tick();
        EXPECT_FLOAT_EQ(puck.flashOpacity(), 1.0f - 0.125f * float(tick));
    }
    timers.tick();
    EXPECT_TRUE(view.overlays.empty());
    EXPECT_FALSE(puck.isFlashing());
    EXPECT_FALSE(timers.last()->isRunning());
}

TEST(SelectionPuck, DeletingAFlashingPuckStopsTheFade) {
    FakeTransformView view;
    FakeTimers timers;
    {
        TpSelectionPuck puck;
        puck.flash(10, 10);
        EXPECT_TRUE(timers.last()->isRunning());
    }
    EXPECT_FALSE(timers.last()->isRunning());
    EXPECT_TRUE(view.overlays.empty());
    timers.tick();  // a stray tick reaches no puck
}

}  // namespace
