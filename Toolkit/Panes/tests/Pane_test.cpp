/*
 * Drives a pane and its controller through placement, docking, mouse input, modal runs, collecting
 * and painting, and checks the state they leave. A typical test makes a pane, binds a controller
 * to it, sets a frame and then shows it; the frame comes first because placement works from it.
 * The mouse tests lay out the root layout before sending events, so that fixed points such as x 10
 * on the grip and x 25 on the close button hit their items. The order of window calls is read from
 * a log that belongs to the fixture.
 */
#include "Toolkit/Panes/Pane.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Visit/WindowUpdateContext.h"

namespace {

using omUI::Rectangle;
using pane_test::mouseAt;
using pane_test::PaneTest;
using pane_test::TestController;
using pane_test::TestPane;

// Gives the position of the first matching entry, or -1 when there is none, so that comparing two
// positions compares the order of two calls.
int indexOf(const std::vector<std::string>& log, const std::string& entry) {
    const auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : int(it - log.begin());
}

TEST_F(PaneTest, PlacementHoldsTheHeightToTheWorkAreaAndKeepsTheWidth) {
    TestPane pane;
    TestController controller(&pane);
    // With no stored frame in use, placement works from the frame set below: the height of 1000 is
    // over the limit of 936 and is cut, while the width of 200 is kept.
    pane.useStored = false;
    pane.setFrame(Rectangle(0, 0, 200, 1000));
    controller.showPane();
    ASSERT_TRUE(pane.hasImplementation());
    EXPECT_EQ(pane.pixelFrame().height(), 936);  // 0.9 x 1040
    EXPECT_EQ(pane.pixelFrame().width(), 200);
    // Without a stored frame the pane starts at the main window's origin.
    EXPECT_EQ(pane.pixelFrame().x(), 100);
    EXPECT_EQ(pane.pixelFrame().y(), 100);
    // Created and placed before it is shown, at the canvas's UI scale.
    EXPECT_LT(indexOf(log, "create"), indexOf(log, "show"));
    EXPECT_FLOAT_EQ(pane.scaleFactor(), uiScaleFactor());
    // A pane that fits is left alone by a later clamp.
    pane.setFrame(Rectangle(300, 300, 150, 400));
    pane.reclampSize();
    EXPECT_EQ(pane.pixelFrame().height(), 400);
}

TEST_F(PaneTest, OnlyDockEdgesInOneTo255DockAtPlacement) {
    struct Case {
        std::int32_t edges;
        int docked;
    };
    // 0 and 256 lie just outside the accepted range, 1000 far above it, and 1 is its lowest value.
    // A refused value is no error: the pane is shown floating, with a dock count of 0.
    for (const Case c : {Case{0, 0}, Case{256, 0}, Case{1000, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.edges);
        TestPane pane;
        TestController controller(&pane);
        pane.edges = c.edges;
        pane.setFrame(Rectangle(0, 0, 300, 40));
        controller.showPane();
        EXPECT_EQ(pane.dockTargets()->count(), c.docked);
        // The edge reads 0 while the pane is not docked to the main window.
        EXPECT_EQ(pane.dockedEdge(&main), c.docked ? 1 : 0);
        pane.destroyImplementation();
    }
}

TEST_F(PaneTest, TheCloseButtonOfADockedPaneShowsOnlyOverAHandleOrItself) {
    TestPane pane;
    TestController controller(&pane);
    pane.setFrame(Rectangle(0, 0, 200, 20));
    controller.showPane();
    omUI::WindowLayoutItem* close = pane.closeButton();
    ASSERT_NE(close, nullptr);
    pane.rootLayout()->layout();
    EXPECT_TRUE(close->isVisible()) << "floating";
    auto move = [&](double x) {
        // Button 0 with mask 0 makes a plain move with nothing held.
        omUI::MouseEvent event = mouseAt(pane, x, 5, 0, 0);
        pane.handleMouse(event);
    };
    move(100);
    EXPECT_TRUE(close->isVisible()) << "floating, over nothing";
    // The pointer still rests at x 100 from the last move, so docking itself has to hide the
    // button, without waiting for another mouse event.
    pane.dockTargets()->dockToMainWindow(omUI::kDockAligned, omUI::kDockTop);
    EXPECT_FALSE(close->isVisible()) << "docked, over nothing";
    move(10);
    EXPECT_TRUE(close->isVisible()) << "docked, over the grip";
    move(25);
    EXPECT_TRUE(close->isVisible()) << "docked, over the button";
    EXPECT_EQ(close->rep()->state(), omUI::WindowLayoutItemRep::kOver);
    move(100);
    EXPECT_FALSE(close->isVisible()) << "docked, away again";
    EXPECT_EQ(close->rep()->state(), omUI::WindowLayoutItemRep::kNormal);
    // Undocking has to show the button at once in the same way, although the pointer is still over
    // nothing.
    pane.dockTargets()->undockFromMainWindow();
    EXPECT_TRUE(close->isVisible()) << "floating again";
}

TEST_F(PaneTest, PressedAndDisabledStatesAreNotReplacedByHover) {
    TestPane pane;
    TestController controller(&pane);
    pane.setFrame(Rectangle(0, 0, 200, 20));
    controller.showPane();
    pane.rootLayout()->layout();
    omUI::WindowLayoutItem* close = pane.closeButton();
    // The hover update is called directly with the pointer on the button. From the normal state
    // that would give kOver; a pressed or disabled button has to keep what it has.
    for (std::int32_t kept : {omUI::WindowLayoutItemRep::kPressed, omUI::WindowLayoutItemRep::kDisabled}) {
        close->rep()->setState(kept);
        omUI::MouseEvent over = mouseAt(pane, 25, 5, 0, 0);
        pane.updateItemState(over, close, true);
        EXPECT_EQ(close->rep()->state(), kept);
    }
}

TEST_F(PaneTest, ADoubleClickOnTheCloseButtonClosesOnce) {
    TestPane pane;
    TestController controller(&pane);
    pane.setFrame(Rectangle(0, 0, 200, 20));
    controller.showPane();
    pane.rootLayout()->layout();
    // A whole double click: the first press closes the pane; the second press finds it closed.
    for (omUI::MouseEvent event : {mouseAt(pane, 25, 5, 1, 1), mouseAt(pane, 25, 5, 1, 0),
                                   mouseAt(pane, 25, 5, 1, 1, 2), mouseAt(pane, 25, 5, 1, 0)}) {
        // After the first press the pane is hidden, so the remaining release, press and release
        // must not lead to another close; a second one would make the count 2.
        pane.handleMouse(event);
    }
    EXPECT_EQ(controller.closes, 1);
    EXPECT_FALSE(pane.isVisible());
    // The double-click press alone closes like a single press.
    controller.showPane();
    // The trailing 2 is the click count. The pane has been shown again, so this press starts from
    // a visible pane and takes the total from 1 to 2.
    omUI::MouseEvent doubleClick = mouseAt(pane, 25, 5, 1, 1, 2);
    pane.handleMouse(doubleClick);
    EXPECT_EQ(controller.closes, 2);
    // Closing also clears the hover item, so that no later event works on a button of the hidden
    // pane.
    EXPECT_EQ(pane.hoverItem(), nullptr);
}

TEST_F(PaneTest, OnlyALeftDragMovesThePaneAndDeferralStaysOffUntilTheRelease) {
    TestPane pane;
    TestController controller(&pane);
    pane.setFrame(Rectangle(0, 0, 200, 20));
    controller.showPane();
    pane.setPixelFrame(Rectangle(600, 500, 200, 20));
    pane.rootLayout()->layout();
    // Deferral has to be on beforehand, or the checks after the press would prove nothing.
    ASSERT_TRUE(pane.deferralEnabled());
    // The masks add up by button: 1 is the left, 2 the right and 3 both together. dragButtons is
    // what is held during the move, which can differ from the button pressed.
    struct Case {
        const char* what;
        int button;
        int dragButtons;
        bool moves;
    };
    for (const Case c : {Case{"right button", 2, 2, false}, Case{"two buttons", 1, 3, false},
                         Case{"left button", 1, 1, true}}) {
        SCOPED_TRACE(c.what);
        const Rectangle before = pane.pixelFrame();
        omUI::MouseEvent press = mouseAt(pane, 10, 5, c.button, c.button);
        pane.handleMouse(press);
        EXPECT_FALSE(pane.deferralEnabled()) << "off from the press";
        // The target lies 30 and 40 from the press on the screen, and the left drag moves the
        // pixel frame by just that, with y in the same direction.
        omUI::MouseEvent drag = pane_test::dragTo(press, press.screenPosition().x + 30, press.screenPosition().y + 40,
                                                  c.dragButtons);
        pane.handleMouse(drag);
        EXPECT_FALSE(pane.deferralEnabled());
        const Rectangle after = pane.pixelFrame();
        EXPECT_EQ(after.x() - before.x(), c.moves ? 30 : 0);
        EXPECT_EQ(after.y() - before.y(), c.moves ? 40 : 0);
        // The release names the pressed button but has an empty mask, and lies where the drag
        // ended. Deferral comes back here even after a drag that moved nothing.
        omUI::MouseEvent release(press.localPosition(), press.windowPosition(), drag.screenPosition(), c.button, 0, 0, 0);
        pane.handleMouse(release);
        EXPECT_TRUE(pane.deferralEnabled()) << "restored at the release";
    }
    // The left-button drag gives one report; the two refused drags add none.
    EXPECT_EQ(controller.moves, 1);
}

TEST_F(PaneTest, CollectBringsAVisiblePaneBackInsideTheMainWindow) {
    // The main window is (100, 100, 1200, 800): right edge 1300, top 900.
    struct Case {
        const char* what;
        Rectangle start;
        bool visible;
        double x, y;
    };
    // y grows upwards in these frames. The second case reaches 1350 on the right, so x becomes
    // 1300 - 100 = 1200, and its y of 50 rises to the bottom edge at 100. The third has its top at
    // 980, so y becomes 900 - 100 = 800, and x moves from 20 to 100.
    const Case cases[] = {
        {"inside stays", Rectangle(200, 200, 100, 100), true, 200, 200},
        {"over the right and bottom edges ends at them", Rectangle(1250, 50, 100, 100), true, 1200, 100},
        {"over the left and top edges", Rectangle(20, 880, 100, 100), true, 100, 800},
        {"a hidden pane is left alone", Rectangle(1250, 50, 100, 100), false, 1250, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPane pane;
        TestController controller(&pane);
        pane.setFrame(Rectangle(0, 0, 100, 100));
        controller.showPane();
        // Set after showing, because showing places the pane and could already move it; this way
        // collectPane meets the start frame as written.
        pane.setFrame(c.start);
        if (!c.visible) {
            controller.hidePane();
        }
        controller.collectPane();
        EXPECT_EQ(pane.frame().x(), c.x);
        EXPECT_EQ(pane.frame().y(), c.y);
        EXPECT_EQ(pane.frame().width(), 100);
        pane.destroyImplementation();
    }
}

TEST_F(PaneTest, ModalRunsCreateAPopupOnceAndInvalidateAfterwards) {
    TestPane pane;
    TestController controller(&pane);
    pane.setFrame(Rectangle(0, 0, 100, 100));
    implementations.clear();
    // The pane has not been shown before, so the first run has to create its window before it
    // enters the modal loop.
    controller.runPaneModal();
    EXPECT_TRUE(pane.isPopup());
    EXPECT_LT(indexOf(log, "create"), indexOf(log, "runModal"));
    log.clear();
    // The window of the first run still exists, so the second run skips creation and invalidates
    // it before the loop starts.
    controller.runPaneModal();
    EXPECT_EQ(indexOf(log, "create"), -1);
    EXPECT_LT(indexOf(log, "invalidate"), indexOf(log, "runModal"));
    // A missing entry gives -1, which would pass the comparison above; this makes sure that the
    // invalidation took place.
    EXPECT_GE(indexOf(log, "invalidate"), 0);
}

TEST_F(PaneTest, ReplacingKeepsThePlacingFlagAroundHideAndShow) {
    // Notes the placing flag at the moment of a hide or show, then passes the call on. Looking
    // afterwards would be too late, as the flag is off again once setPaneVisible returns.
    struct Recording : TestController {
        using TestController::TestController;
        void hidePane() override {
            placingSeen.push_back(pane()->isPlacing());
            TestController::hidePane();
        }
        void showPane() override {
            placingSeen.push_back(pane()->isPlacing());
            TestController::showPane();
        }
        std::vector<bool> placingSeen;
    };
    TestPane pane;
    Recording controller(&pane);
    pane.setFrame(Rectangle(0, 0, 100, 100));
    controller.setPaneVisible(&pane, true);
    EXPECT_EQ(controller.placingSeen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(pane.isPlacing());
    EXPECT_TRUE(pane.isVisible());
    controller.setPaneVisible(&pane, false);
    EXPECT_FALSE(pane.isVisible());
}

}  // namespace

namespace {

// The grip of a pane at (0, 0, 20, 20) filled green through its rep; the update walk paints an image of
// the pane's size.
TEST_F(PaneTest, AnUpdateWalkPaintsTheRepsIntoTheDirtyRectanglesOnly) {
    TestPane pane;
    TestController controller(&pane);
    pane.setFrame(Rectangle(0, 0, 40, 20));
    controller.showPane();
    pane.rootLayout()->layout();
    om::RefPtr<omUI::Color> green = omUI::Color::create(0, 255, 0, 255);
    static_cast<omUI::GenericLayoutItemRep*>(pane.grip->rep())->setStateColors(green.get(), nullptr, nullptr, nullptr);
    struct Case {
        const char* what;
        std::vector<Rectangle> dirty;
        bool left, right;
    };
    // The grip is sampled at x 3 and x 15. The rectangle from 10 to 20 covers just the second
    // sample, and the one from 30 to 35 misses both. An empty list means no restriction, not that
    // there is nothing to paint.
    const Case cases[] = {
        {"no dirty rectangles: everything", {}, true, true},
        {"the right half of the grip", {Rectangle(10, 0, 10, 20)}, false, true},
        {"a rectangle beside the grip", {Rectangle(30, 0, 5, 5)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<omUI::Image> target = omUI::Image::create(40, 20);
        omUI::Color clear(0, 0, 0, 0);
        // Starting from zero in each case lets a nonzero pixel stand for one that this walk
        // painted.
        target->fill(clear, true);
        om::RefPtr<omUI::WindowUpdateContext> context(new omUI::WindowUpdateContext(&pane, target.get()));
        context->setDirtyRectangles(c.dirty);
        pane.visit(*context);
        auto* pixels = static_cast<ilKVMemoryImg*>(target->image());
        EXPECT_EQ(toolkit_test::pixelAt(pixels, 3, 10) != 0u, c.left);
        EXPECT_EQ(toolkit_test::pixelAt(pixels, 15, 10) != 0u, c.right);
        EXPECT_EQ(toolkit_test::pixelAt(pixels, 36, 18), 0u) << "nothing outside the items";
    }
    EXPECT_NE(pane.paneImage(), nullptr);
}

}  // namespace
