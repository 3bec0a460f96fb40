/*
 * Exercises the horizontal bar and the vertical resizable column as shown windows, with the
 * fixture's main window to dock to. A test makes a pane, ties a controller to it, shows it, then
 * sends mouse events, docks it or lays it out, and reads back frames, image names and visibility.
 * The controller registers itself with the pane when constructed, so it has to exist before the
 * pane is shown. The y axis points up: a title at the top of a column has a larger y than its
 * bottom bar.
 */
#include "Toolkit/Panes/HorizontalPanel.h"
#include "Toolkit/Panes/VerticalResizablePane.h"

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Panes/PanItems.h"

namespace {

using omString::IString;
using omUI::Rectangle;
using pane_test::mouseAt;
using pane_test::PaneTest;
using pane_test::TestController;

// A bar with fixed answers for its height and limits. The width limits apply to the content
// without the grips: a minimum of 100 gives a bar of 136.
class TestBar : public TpHorizontalPanel {
public:
    int panelHeight() override { return 30; }
    bool isResizable() override { return resizable; }
    void widthLimits(int& minimum, int& maximum) override {
        minimum = 100;
        maximum = 1000;
    }
    bool storedFrame(Rectangle& frame) override {
        // The origin lies well inside the main window, so that showing the bar does not dock it by
        // touching an edge. The parameter hides the method of the same name, hence this->frame().
        frame = Rectangle(600, 400, this->frame().width(), this->frame().height());
        return true;
    }
    bool resizable = true;
};

// A column whose stored origin is likewise away from the main window's edges, with the size it
// already has.
class TestColumn : public TpVerticalResizablePane {
public:
    bool storedFrame(Rectangle& frame) override {
        frame = Rectangle(600, 300, this->frame().width(), this->frame().height());
        return true;
    }
};

// A bar of 236 pixels: two grips of 18 around 200 of content.
void openBar(TestBar& bar, TestController& controller) {
    // The content is added after the bar is shown, so relayout() is needed to bring the bar to its
    // 236 pixels.
    controller.showPane();
    om::RefPtr<omUI::WindowLayoutItem> content(new omUI::WindowLayoutItem("content"));
    content->setSize(200, 30);
    bar.contentLayout()->addItem(content.get());
    bar.relayout();
}

double rightEdge(const omUI::Window& window) {
    const Rectangle frame = window.pixelFrame();
    return frame.x() + frame.width();
}

TEST_F(PaneTest, ALeftEdgeResizeKeepsTheRightEdgeAndTheMinimumWidth) {
    TestBar bar;
    TestController controller(&bar);
    openBar(bar, controller);
    ASSERT_EQ(bar.pixelFrame().width(), 236);
    const double right = rightEdge(bar);
    // The press at x 2 falls on the left edge, within the grip of 18, where a resizable bar starts
    // a resize instead of a drag.
    omUI::MouseEvent press = mouseAt(bar, 2, 10, 1, 1);
    bar.handleMouse(press);
    EXPECT_TRUE(bar.isResizing());
    // Deferral is off for as long as the resize lasts and comes back with the release.
    EXPECT_FALSE(bar.deferralEnabled());
    // dragBy is measured from the press and not from the previous step, so the widths do not build
    // on one another: 236 - 50 is 186, and 236 + 20 is 256.
    struct Step {
        double dragBy;
        double width;
    };
    // 50 to the right leaves 150 of content; 200 would leave none, so the minimum of 100 holds.
    for (const Step step : {Step{50, 186}, Step{200, 136}, Step{-20, 256}}) {
        SCOPED_TRACE(step.dragBy);
        // dragTo() changes only the screen position and keeps the local and window positions of
        // the press, so the new width has to come from the screen distance.
        omUI::MouseEvent drag = pane_test::dragTo(press, press.screenPosition().x + step.dragBy, press.screenPosition().y, 1);
        bar.handleMouse(drag);
        EXPECT_EQ(bar.pixelFrame().width(), step.width);
        EXPECT_EQ(rightEdge(bar), right);
    }
    omUI::MouseEvent release(press.localPosition(), press.windowPosition(), press.screenPosition(), 1, 0, 0, 0);
    bar.handleMouse(release);
    EXPECT_FALSE(bar.isResizing());
    EXPECT_TRUE(bar.deferralEnabled());
}

TEST_F(PaneTest, ABarThatIsNotResizableIsOnlyDraggedByItsGrips) {
    TestBar bar;
    bar.resizable = false;
    TestController controller(&bar);
    openBar(bar, controller);
    const Rectangle before = bar.pixelFrame();
    // The same point as in the resize test; with resizing off it moves the bar by the full 40 and
    // leaves the width alone.
    omUI::MouseEvent press = mouseAt(bar, 2, 10, 1, 1);
    bar.handleMouse(press);
    EXPECT_FALSE(bar.isResizing());
    omUI::MouseEvent drag = pane_test::dragTo(press, press.screenPosition().x + 40, press.screenPosition().y, 1);
    bar.handleMouse(drag);
    EXPECT_EQ(bar.pixelFrame().width(), before.width());
    EXPECT_EQ(bar.pixelFrame().x(), before.x() + 40) << "the left grip drags it";
}

TEST_F(PaneTest, TheBarsLookFollowsTheDockEdgeAndMode) {
    TestBar bar;
    TestController controller(&bar);
    openBar(bar, controller);
    // Mode and edge together decide the look. For the same edge, stacking gives the opposite look
    // to aligning: the top edge gives kDockedTop when aligned and kDockedBottom when stacked.
    struct Case {
        std::int32_t mode;
        std::int32_t edge;
        int look;
        const char16_t* background;
        const char16_t* leftGrip;
    };
    const Case cases[] = {
        {omUI::kDockAligned, omUI::kDockTop, TpHorizontalPanel::kDockedTop, u"tool_pane_background_top.png",
         u"toolbar_handleL_top.png"},
        {omUI::kDockStacked, omUI::kDockTop, TpHorizontalPanel::kDockedBottom, u"tool_pane_background_bottom.png",
         u"toolbar_handleL_bottom.png"},
        {omUI::kDockAligned, omUI::kDockBottom, TpHorizontalPanel::kDockedBottom, u"tool_pane_background_bottom.png",
         u"toolbar_handleL_bottom.png"},
        {omUI::kDockStacked, omUI::kDockBottom, TpHorizontalPanel::kDockedTop, u"tool_pane_background_top.png",
         u"toolbar_handleL_top.png"},
    };
    // Takes the first image name. The cast expects a TpPaneGenericItemRep on the item, as the
    // content layout and the grip have.
    auto names = [](omUI::WindowLayoutItem* item) {
        return static_cast<TpPaneGenericItemRep*>(item->rep())->imageNames()[0];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        bar.dockTargets()->dockTo(&main, c.mode, c.edge);
        EXPECT_EQ(bar.look(), c.look);
        EXPECT_EQ(names(bar.contentLayout()), IString(c.background));
        EXPECT_EQ(names(bar.leftGrip()), IString(c.leftGrip));
        EXPECT_FALSE(bar.closeButton()->isVisible());
        // Undocking ends each round, so the next case starts from a floating bar, with the plain
        // background and the close button showing again.
        bar.dockTargets()->undockFromMainWindow();
        EXPECT_EQ(bar.look(), TpHorizontalPanel::kFloating);
        EXPECT_EQ(names(bar.contentLayout()), IString(u"tool_pane_background.png"));
        EXPECT_TRUE(bar.closeButton()->isVisible());
    }
}

TEST_F(PaneTest, ATallerBarKeepsItsVerticalCentre) {
    TestBar bar;
    TestController controller(&bar);
    openBar(bar, controller);
    const Rectangle before = bar.pixelFrame();
    ASSERT_EQ(before.height(), 30);
    om::RefPtr<omUI::WindowLayoutItem> tall(new omUI::WindowLayoutItem("tall"));
    tall->setSize(10, 40);
    bar.contentLayout()->addItem(tall.get());
    bar.relayout();
    EXPECT_EQ(bar.pixelFrame().height(), 40);
    // The bar grows by 10, so its origin goes down by half of that: before, the centre was at y +
    // 15, and now it is at y - 5 + 20.
    EXPECT_EQ(bar.pixelFrame().y(), before.y() - 5);
}

TEST_F(PaneTest, AColumnLaysItsPartsOutForItsFrame) {
    TestColumn column;
    TestController controller(&column);
    column.setFrame(Rectangle(0, 0, 200, 300));
    controller.showPane();
    // The frame passed in differs from the 200 x 300 one set above, so the sizes below must follow
    // the argument.
    column.layoutForFrame(Rectangle(600, 300, 300, 500));
    int width = 0;
    int height = 0;
    column.contentLayout()->pixelSize(width, height);
    EXPECT_EQ(width, 300);
    // The title starts at 480 and takes the top 20 of the 500; the bottom bar takes 13, and 500 -
    // 20 - 13 leaves 467 for the content.
    EXPECT_EQ(height, 467);
    EXPECT_EQ(column.contentHeightFor(500), 467);
    int x = 0;
    int y = 0;
    column.resizeMark()->pixelPosition(x, y);
    // Positions are relative to the parent layout: 287 is 13 short of the right side of the 300
    // wide bar.
    EXPECT_EQ(x, 287) << "at the right";
    EXPECT_EQ(y, 0) << "of the bottom bar";
    column.bottomLayout()->pixelPosition(x, y);
    EXPECT_EQ(y, 0);
    column.titleLayout()->pixelPosition(x, y);
    EXPECT_EQ(y, 480) << "the title on top";
    column.closeButton()->pixelPosition(x, y);
    EXPECT_EQ(x, 279);
    // Also relative to the parent: the button sits 3 above the bottom of the title layout, not of
    // the column.
    EXPECT_EQ(y, 3);
    EXPECT_TRUE(column.isDragHandle(column.titleLayout()));
    column.setResizable(false);
    EXPECT_FALSE(column.resizeMark()->isVisible());
}

TEST_F(PaneTest, TheColumnTitleIsCentredAndHiddenWhenEmpty) {
    TestColumn column;
    TestController controller(&column);
    column.setFrame(Rectangle(0, 0, 300, 400));
    controller.showPane();
    column.layoutForFrame(column.pixelFrame());
    // The title is set after the layout, so setTitle() itself has to place the text.
    column.setTitle(IString(u"Layers"));
    ASSERT_NE(column.titleText(), nullptr);
    EXPECT_TRUE(column.titleText()->isVisible());
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    column.titleText()->pixelPosition(x, y);
    column.titleText()->pixelSize(w, h);
    EXPECT_GT(w, 2);
    // 150 is the middle of the 300 wide column. The tolerance of 1 allows for rounding to whole
    // pixels when the text leaves an odd remainder.
    EXPECT_NEAR(x + w / 2.0, 150, 1);
    EXPECT_GE(y, 0);
    column.setTitle(IString());
    EXPECT_FALSE(column.titleText()->isVisible());
}

TEST_F(PaneTest, StoredColumnOriginsAreCheckedAgainstTheMonitors) {
    // The main window is (100, 100, 1200, 800); the bottom offset is the caller's 200.
    struct Case {
        const char* what;
        double x, y;
        std::int32_t edge;
        bool strict;
        bool secondMonitor;
        double ox, oy;
    };
    const Case cases[] = {
        {"unset, left edge", 32767, 32767, omUI::kDockLeft, true, true, 100, 200},
        {"unset, right edge", 32767, 32767, omUI::kDockRight, true, true, 1000, 200},
        {"unset, no edge", 32767, 32767, 0, false, true, 550, 200},
        {"on the second monitor", 2000, 900, omUI::kDockRight, true, true, 2000, 400},
        {"on a monitor that went away", 2000, 900, omUI::kDockRight, true, false, 1000, 200},
        {"half off the top, not strict", 100, 1200, omUI::kDockLeft, false, false, 100, 540},
    };
    TestColumn column;
    TestController controller(&column);
    column.setFrame(Rectangle(0, 0, 300, 500));
    controller.showPane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is set anew each time, so a second monitor from one case does not reach the
        // next. Its top at 1040 limits the last case: a stored top of 1200 is brought down to
        // 1040, and the origin becomes 540.
        screen.workAreas = {Rectangle(0, 0, 1920, 1040)};
        if (c.secondMonitor) {
            screen.workAreas.push_back(Rectangle(1920, 0, 1920, 1040));
        }
        omLinear::Point2d origin;
        EXPECT_TRUE(column.validatedOrigin(omLinear::Point2d(c.x, c.y), c.edge, c.strict, 200, origin));
        EXPECT_EQ(origin.x, c.ox);
        EXPECT_EQ(origin.y, c.oy);
    }
}

TEST_F(PaneTest, TheColumnsBackgroundFollowsTheSideItDocksTo) {
    TestColumn column;
    TestController controller(&column);
    column.setFrame(Rectangle(0, 0, 300, 500));
    column.setDockedLeftBackground(IString(u"left.png"), IString(u"left.png"), IString(u"left.png"),
                                   IString(u"left.png"), {4, 4}, {21, 13});
    controller.showPane();
    // Looks the rep up on each call, because docking and undocking exchange the rep on the layout.
    auto background = [&] { return std::string(column.backgroundLayout()->rep()->name().c_str()); };
    EXPECT_EQ(background(), "float_backgroud_rep");
    column.dockTargets()->dockTo(&main, omUI::kDockAligned, omUI::kDockLeft);
    EXPECT_EQ(background(), "dockLeft_backgroud_rep");
    EXPECT_FALSE(column.closeButton()->isVisible());
    // Undocking first makes the floating background current again. Docking right straight from the
    // left would leave the left picture as the one to keep.
    column.dockTargets()->undockFromMainWindow();
    // No right-docked picture was given: docking right keeps the current one.
    column.dockTargets()->dockTo(&main, omUI::kDockAligned, omUI::kDockRight);
    EXPECT_EQ(background(), "float_backgroud_rep");
    column.dockTargets()->undockFromMainWindow();
    EXPECT_TRUE(column.closeButton()->isVisible());
}

// Records the local positions of the mouse events it takes.
class Recorder : public omUI::WindowLayoutItem {
public:
    Recorder() : omUI::WindowLayoutItem("recorder") {}
    // Takes any event it is given without checking that the point is inside. Both lists grow
    // together, so the same index in each describes one event.
    bool onMouseEvent(omUI::MouseEvent& event) override {
        positions.push_back(event.localPosition());
        forwarded.push_back(event.isForwarded());
        return true;
    }
    std::vector<omLinear::Point2d> positions;
    std::vector<bool> forwarded;
};

TEST_F(PaneTest, ACapturedItemTakesEveryMouseEventOfTheBarInItsOwnCoordinates) {
    TestBar bar;
    // With resizing off, a press near the left edge cannot start a resize.
    bar.resizable = false;
    TestController controller(&bar);
    openBar(bar, controller);
    om::RefPtr<Recorder> recorder(new Recorder);
    recorder->setSize(50, 30);
    bar.contentLayout()->addItem(recorder.get());
    bar.relayout();
    Rectangle frame;
    // The expected values come from the recorder's frame in the bar's coordinates, so the test
    // does not depend on where the layout puts it.
    ASSERT_TRUE(omUI::findLayoutItemFrame(&bar, recorder.get(), frame));
    bar.setMouseCapture(recorder.get());
    // Far outside the recorder, over the left grip: still the recorder's.
    omUI::MouseEvent press = mouseAt(bar, 5, 12, 1, 1);
    bar.dispatchMouse(press);
    ASSERT_EQ(recorder->positions.size(), 1u);
    // The content starts after the grip of 18, so the recorder's local x for a press at 5 is
    // negative. Capture passes it on regardless.
    EXPECT_EQ(recorder->positions[0].x, 5 - frame.x());
    EXPECT_EQ(recorder->positions[0].y, 12 - frame.y());
    EXPECT_TRUE(recorder->forwarded[0]);
    bar.releaseMouseCapture();
    // Released, events are offered through the content layout, in its coordinates (the receiver
    // decides whether it is hit).
    omUI::MouseEvent again = mouseAt(bar, 5, 12, 1, 1);
    bar.dispatchMouse(again);
    ASSERT_EQ(recorder->positions.size(), 2u);
    // Only the left grip is subtracted now: 5 - 18 is -13, measured from the content layout and
    // not from the recorder.
    EXPECT_EQ(recorder->positions[1].x, 5 - TpHorizontalPanel::kGripWidth);
}

}  // namespace
