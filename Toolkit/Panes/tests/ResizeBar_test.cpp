/*
 * Feeds hand-made mouse events to a resize bar and checks the sizes it reports and the start and
 * end of its drags. A listener connected to the bar's three signals collects what is sent, and the
 * target item supplies the size from which a drag counts. The last test covers how the bar takes
 * its own length from the target.
 */
#include "Toolkit/Panes/ResizeBar.h"

#include <vector>

#include <gtest/gtest.h>

#include "Base/RTBFunction.h"
#include "Toolkit/Input/Events.h"

namespace {

// Counts the starts and ends and keeps the sizes in the order they arrive. The connections hold
// this, so a Listener has to stay where it was built.
struct Listener {
    explicit Listener(omUI::ResizeBar& bar) {
        omRTB::connect(bar.dragStarted, this, &Listener::started, tracking);
        omRTB::connect(bar.sizeChanged, this, &Listener::sized, tracking);
        omRTB::connect(bar.dragEnded, this, &Listener::ended, tracking);
    }
    void started() { ++starts; }
    void sized(std::int32_t size) { sizes.push_back(size); }
    void ended() { ++ends; }
    int starts = 0;
    int ends = 0;
    std::vector<std::int32_t> sizes;
    CallbackList tracking;
};

// Without a window the screen position is taken as the native one (y down).
omUI::MouseEvent at(double x, double y, int button, int buttons) {
    // Local and window positions stay at zero, so a drag can be measured by the screen position
    // alone.
    return omUI::MouseEvent({0, 0}, {0, 0}, {x, y}, button, buttons, 0, 0);
}

TEST(ResizeBarTest, TheReportedSizeIsClampedToTheLimitsAndReportedOncePerChange) {
    struct Case {
        std::int32_t edge;
        double dx, dy;
        std::vector<std::int32_t> sizes;
    };
    // Each case moves by (dx, dy), then by twice that, then three times.
    const Case cases[] = {
        {omUI::ResizeBar::kBottomEdge, 0, 50, {250, 300}},
        {omUI::ResizeBar::kTopEdge, 0, 50, {150, 100}},
        {omUI::ResizeBar::kTopEdge, 0, -50, {250, 300}},
        {omUI::ResizeBar::kRightEdge, 40, 0, {160, 200}},
        {omUI::ResizeBar::kLeftEdge, -40, 0, {160, 200}},
    };
    // Offsets count from the press, not from the previous move. For the bottom edge the height
    // goes 200 + 50 = 250, then 300, then 350, which is held to 300 and not reported again.
    // Dragging the top edge down shrinks instead: 150, 100, then 50 held to 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        om::RefPtr<omUI::WindowLayoutItem> target(new omUI::WindowLayoutItem("target"));
        target->setSize(120, 200);
        om::RefPtr<omUI::ResizeBar> bar(new omUI::ResizeBar(nullptr, target.get(), c.edge, 4));
        // Left and right edges change the width, between 80 and 200; top and bottom edges change
        // the height, between 100 and 300.
        bar->setLimits(c.edge >= omUI::ResizeBar::kLeftEdge ? 80 : 100, c.edge >= omUI::ResizeBar::kLeftEdge ? 200 : 300);
        Listener listener(*bar);
        omUI::MouseEvent press = at(500, 500, 1, 1);
        EXPECT_TRUE(bar->onMouseEvent(press));
        for (int step = 1; step <= 3; ++step) {
            omUI::MouseEvent move = at(500 + step * c.dx, 500 + step * c.dy, 0, 1);
            EXPECT_TRUE(bar->onMouseEvent(move));
        }
        // The release lies back at the press point, yet no further size is expected from it.
        omUI::MouseEvent release = at(500, 500, 1, 0);
        bar->onMouseEvent(release);
        EXPECT_EQ(listener.sizes, c.sizes);
        EXPECT_EQ(listener.starts, 1);
        EXPECT_EQ(listener.ends, 1);
    }
}

TEST(ResizeBarTest, LeavingEndsTheDragWithoutDragEnded) {
    om::RefPtr<omUI::WindowLayoutItem> target(new omUI::WindowLayoutItem("target"));
    target->setSize(120, 200);
    om::RefPtr<omUI::ResizeBar> bar(new omUI::ResizeBar(nullptr, target.get(), omUI::ResizeBar::kBottomEdge, 4));
    bar->setLimits(100, 300);
    Listener listener(*bar);
    omUI::MouseEvent press = at(10, 10, 1, 1);
    bar->onMouseEvent(press);
    EXPECT_TRUE(bar->onLeave());
    EXPECT_FALSE(bar->isDragging());
    // This move would have given 250 in a running drag; after leaving, the bar has to refuse it.
    omUI::MouseEvent move = at(10, 60, 0, 1);
    EXPECT_FALSE(bar->onMouseEvent(move));
    EXPECT_TRUE(listener.sizes.empty());
    EXPECT_EQ(listener.ends, 0);
}

TEST(ResizeBarTest, TheBarTakesTheTargetsLengthOnceItHasASize) {
    om::RefPtr<omUI::WindowLayoutItem> target(new omUI::WindowLayoutItem("target"));
    // Both bars are made while the target has no size, so until one arrives their length is just
    // their thickness, 4 or 6.
    om::RefPtr<omUI::ResizeBar> across(new omUI::ResizeBar(nullptr, target.get(), omUI::ResizeBar::kTopEdge, 4));
    om::RefPtr<omUI::ResizeBar> along(new omUI::ResizeBar(nullptr, target.get(), omUI::ResizeBar::kRightEdge, 6));
    target->setPosition(3, 3);  // a message without a size changes nothing
    EXPECT_EQ(across->frame().width(), 4);
    target->setSize(120, 200);
    EXPECT_EQ(across->frame().width(), 120);
    EXPECT_EQ(across->frame().height(), 4);
    EXPECT_EQ(along->frame().width(), 6);
    EXPECT_EQ(along->frame().height(), 200);
    target->setSize(300, 50);  // followed once only
    EXPECT_EQ(across->frame().width(), 120);
    EXPECT_EQ(along->frame().height(), 200);
}

}  // namespace
