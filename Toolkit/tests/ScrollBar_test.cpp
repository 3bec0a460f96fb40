/*
 * Drives a scroll bar inside a panel window with hand-made mouse and wheel events and checks the
 * thumb, the callbacks and the pixels. The fixture builds the window and bar, connects a recorder
 * to the bar's signals and paints, because a bar ignores the wheel before its first paint. Every
 * event helper repaints afterwards, so the next event meets an up-to-date layout. Positions run
 * from 0 to 1 and thumb offsets are whole pixels along the track; y grows upwards, so a vertical
 * bar starts at its top.
 */
#include "Toolkit/Widgets/ScrollBar.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Visit/EventForwardContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "ToolkitTestSupport.h"

namespace {

using omLinear::Point2d;
using omUI::MouseEvent;
using omUI::ScrollBar;
using omUI::WindowLayoutItemRep;

// Records every callback of a bar as "name position".
struct Calls : omUI::Entity {
    // Connects all eight signals. It has to run for each new bar, which make() does, while the log
    // carries on from one bar to the next.
    void listen(ScrollBar& bar) {
        omRTB::connect(bar.lineForward, this, &Calls::lineForward);
        omRTB::connect(bar.lineBack, this, &Calls::lineBack);
        omRTB::connect(bar.pageForward, this, &Calls::pageForward);
        omRTB::connect(bar.pageBack, this, &Calls::pageBack);
        omRTB::connect(bar.wheelScrolled, this, &Calls::wheel);
        omRTB::connect(bar.thumbPressed, this, &Calls::pressed);
        omRTB::connect(bar.thumbDragged, this, &Calls::dragged);
        omRTB::connect(bar.thumbReleased, this, &Calls::released);
    }
    // The position is written with the six decimals of std::to_string, so differences smaller than
    // that vanish in the comparison.
    void add(const char* name, double p) { log.push_back(std::string(name) + " " + std::to_string(p)); }
    void lineForward(ScrollBar*, double p) { add("lineForward", p); }
    void lineBack(ScrollBar*, double p) { add("lineBack", p); }
    void pageForward(ScrollBar*, double p) { add("pageForward", p); }
    void pageBack(ScrollBar*, double p) { add("pageBack", p); }
    void wheel(ScrollBar*, double p) { add("wheel", p); }
    void pressed(ScrollBar*) { log.push_back("pressed"); }
    void dragged(ScrollBar*, double p) { add("dragged", p); }
    void released(ScrollBar*) { log.push_back("released"); }
    std::vector<std::string> log;
};

// Builds an expected log entry. It must format exactly as Calls::add does, or equal positions
// would compare as different strings.
std::string at(const char* name, double p) {
    return std::string(name) + " " + std::to_string(p);
}

// A bar at (10, 20) in a panel window's root layout, painted into an image as the window would.
class ScrollBarTest : public ::testing::Test {
public:
    // Orientation 1 is vertical and 0 horizontal. A test may call this again to get a fresh window
    // and bar; the pixels and the call log are not reset.
    void make(std::int32_t orientation, std::int32_t view, std::int32_t content, bool buttons = false) {
        window = new omUI::PanelWindow();
        window->setFrame(omUI::Rectangle(0, 0, 400, 400));
        bar = new ScrollBar(window.get(), "bar", orientation);
        bar->setShowButtons(buttons).setViewLength(view).setContentLength(content);
        // With two arguments this places the bar in its parent; the overload with one argument
        // sets the scroll position.
        bar->setPosition(10, 20);
        window->rootLayout()->addItem(bar.get());
        calls.listen(*bar);
        paint();
    }
    // Walks the layout from the root with an update context that draws into target, which is how
    // new pixels reach the vector.
    void paint() {
        om::RefPtr<omUI::WindowUpdateContext> context(new omUI::WindowUpdateContext(window.get(), target.get()));
        window->rootLayout()->accept(*context);
    }
    // Window coordinates; the bar repaints after every event, as its window would.
    bool mouse(double x, double y, int button, int buttons) {
        // The same point serves for all three coordinates of the event. The helpers below differ
        // in the last two values: a press has button 1 with 1 held, a drag has no button changing
        // with 1 held, and a release has button 1 with none held.
        MouseEvent event(Point2d(x, y), Point2d(x, y), Point2d(x, y), button, buttons, 0, 0);
        const bool taken = bar->handleMouse(event);
        paint();
        return taken;
    }
    bool press(double x, double y) { return mouse(x, y, 1, 1); }
    bool drag(double x, double y) { return mouse(x, y, 0, 1); }
    bool release(double x, double y) { return mouse(x, y, 1, 0); }
    bool wheel(double delta) {
        // A delta of 15 is one notch towards the start of the bar, and -15 is one towards its end.
        omUI::WheelEvent event(delta, true, Point2d(15, 50), Point2d(15, 50), Point2d(15, 50), 0, 0);
        const bool taken = bar->handleWheel(event);
        paint();
        return taken;
    }
    // Gives the track, both buttons and the thumb something to draw, so that tests can read the
    // states of their reps. The colours and images are temporaries, and the fixture's own
    // references end with each statement.
    void givePartsReps() {
        auto c = [](int v) { return omUI::Color::create(v, v, v, 255); };
        bar->setTrackColors(c(10).get(), c(20).get(), c(30).get(), c(40).get());
        bar->setHomeImages(omUI::Image::create(14, 14).get(), nullptr, nullptr, nullptr);
        bar->setEndImages(omUI::Image::create(14, 14).get(), nullptr, nullptr, nullptr);
        bar->setThumbMiddleImages(omUI::Image::create(4, 4).get(), nullptr, nullptr, nullptr);
        bar->setContentLength(bar->contentLength());
        paint();
    }

    // Declared first, so the factory exists before any window or bar and is destroyed after them.
    toolkit_test::FakeFactory factory;
    // Bottom row first, red in the low byte.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(400 * 400, 0);
    // Draws into the vector above, which must therefore be declared earlier and outlive it.
    om::RefPtr<omUI::Image> target = omUI::Image::create(400, 400, pixels.data());
    om::RefPtr<omUI::PanelWindow> window;
    om::RefPtr<ScrollBar> bar;
    Calls calls;
};

TEST_F(ScrollBarTest, LineOfAVerticalBarScrollsByPageWheelAndThumb) {
    // With a track of 200 and 200 of 1000 units visible, the thumb is 201 x 200 / 1000 = 40 long.
    // That leaves 200 - 40 = 160 pixels of travel.
    make(1, 200, 1000);
    std::int32_t minimum = -1;
    std::int32_t maximum = -1;
    bar->thumbRange(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 160);
    EXPECT_EQ(bar->pageStep(), 200);
    double w = 0;
    double h = 0;
    ASSERT_TRUE(bar->thumb()->getSize(w, h));
    EXPECT_EQ(h, 40);

    // The thumb sits at the top of the track (window y 180..220); the page area below it.
    struct Step {
        const char* what;
        std::function<bool(ScrollBarTest&)> act;
        std::int32_t offset;
        std::vector<std::string> calls;
    };
    // All steps act on the same bar, each starting from the last one's offset. A page moves 200 of
    // the 800 units that can scroll, so the position becomes 0.25 and the offset 0.25 x 160 = 40.
    // Each logged position is the whole offset divided by 160, as in 32 / 160 = 0.2. A page or
    // drag beyond either end stops at 0 or 160, and a notch at 0 still calls back. The && in a
    // step makes it fail if the bar refuses any event.
    const Step steps[] = {
        {"page after", [](ScrollBarTest& t) { return t.press(15, 50) && t.release(15, 50); }, 40,
         {at("pageForward", 0.25)}},
        {"one notch", [](ScrollBarTest& t) { return t.wheel(15); }, 32, {at("wheel", 0.2)}},
        {"notch back", [](ScrollBarTest& t) { return t.wheel(-15); }, 39, {at("wheel", 39 / 160.0)}},
        {"page before", [](ScrollBarTest& t) { return t.press(15, 215); }, 0, {at("pageBack", 0)}},
        {"notch at 0", [](ScrollBarTest& t) { return t.wheel(15); }, 0, {at("wheel", 0)}},
        // Down the screen is down the bar: y falls by 20, the offset grows by 20.
        {"thumb drag",
         [](ScrollBarTest& t) { return t.press(18, 200) && t.drag(18, 190) && t.drag(18, 180) && t.release(18, 180); },
         20, {"pressed", at("dragged", 10 / 160.0), at("dragged", 20 / 160.0), "released"}},
        {"drag past the end",
         [](ScrollBarTest& t) { return t.press(18, 180) && t.drag(18, -500) && t.release(18, -500); }, 160,
         {"pressed", at("dragged", 1), "released"}},
    };
    for (const Step& step : steps) {
        calls.log.clear();
        EXPECT_TRUE(step.act(*this)) << step.what;
        EXPECT_EQ(bar->thumbOffset(), step.offset) << step.what;
        EXPECT_EQ(calls.log, step.calls) << step.what;
    }
    EXPECT_FALSE(bar->isDraggingThumb());

    // A press forwarded by a walk from the root arrives in the bar's parent's coordinates.
    bar->setPosition(0.0);
    paint();
    calls.log.clear();
    MouseEvent forwarded(Point2d(15, 50), Point2d(15, 50), Point2d(15, 50), 1, 1, 0, 0);
    EXPECT_EQ(omUI::forwardMouseEvent(window->rootLayout(), forwarded), bar.get());
    EXPECT_EQ(calls.log, std::vector<std::string>{at("pageForward", 0.25)});
    // Leaving the bar is taken once (the hot part goes back); outside it nothing more.
    release(15, 50);
    EXPECT_TRUE(mouse(200, 200, 0, 0));
    EXPECT_FALSE(press(200, 200));
}

TEST_F(ScrollBarTest, SettersClampAndTheThumbKeepsItsMinimum) {
    make(1, 200, 1000);
    // Out of range on both sides: 1.2 becomes 1 with the thumb at 160, and an offset of -5 becomes
    // 0. Setters move the bar without calling any callback, so the log stays empty.
    bar->setPosition(1.2);
    EXPECT_EQ(bar->position(), 1.0);
    EXPECT_EQ(bar->thumbOffset(), 160);
    bar->setThumbOffset(-5);
    EXPECT_EQ(bar->position(), 0.0);
    EXPECT_EQ(bar->thumbOffset(), 0);
    EXPECT_TRUE(calls.log.empty());

    // In proportion the thumb would be 101 x 100 / 100000, less than a pixel, so the minimum
    // length of 14 applies.
    make(1, 100, 100000);
    double w = 0;
    double h = 0;
    bar->thumb()->getSize(w, h);
    EXPECT_EQ(h, 14);
}

TEST_F(ScrollBarTest, AnUnscrollableBarDisablesItsPartsAndItsButtonsCallNothing) {
    // View and content are equal, so there is nothing to scroll. The parts get reps because the
    // checks read the states from them.
    make(0, 60, 60, true);
    givePartsReps();
    EXPECT_EQ(bar->home()->rep()->state(), WindowLayoutItemRep::kDisabled);
    EXPECT_EQ(bar->end()->rep()->state(), WindowLayoutItemRep::kDisabled);
    EXPECT_EQ(bar->track()->rep()->state(), WindowLayoutItemRep::kDisabled);
    EXPECT_FALSE(bar->thumb()->isVisible());
    // Horizontal with buttons: home right of the track (28 long) at (t + c, c) = (29, 1).
    EXPECT_TRUE(press(45, 25));
    EXPECT_TRUE(calls.log.empty());
    EXPECT_EQ(bar->home()->rep()->state(), WindowLayoutItemRep::kDisabled);

    // One unit more than the view is enough to enable the parts and show the thumb.
    bar->setContentLength(61);
    paint();
    EXPECT_EQ(bar->home()->rep()->state(), WindowLayoutItemRep::kNormal);
    EXPECT_EQ(bar->track()->rep()->state(), WindowLayoutItemRep::kNormal);
    EXPECT_TRUE(bar->thumb()->isVisible());
}

TEST_F(ScrollBarTest, StepButtonsMoveByTheLineStep) {
    make(0, 232, 1000, true);
    givePartsReps();
    // A line step covers 50 of the 1000 - 232 = 768 hidden units. Over 154 pixels of travel that
    // is 10.03, so the thumb moves 10.
    bar->setLineStep(50);
    // Track 200 and thumb 201 x 232 / 1000 = 46; home at x 10 + 201, end at x 10 + 217.
    EXPECT_TRUE(press(215, 25));
    release(215, 25);
    EXPECT_EQ(bar->thumbOffset(), 0);
    EXPECT_TRUE(press(231, 25));
    EXPECT_EQ(bar->home()->rep()->state(), WindowLayoutItemRep::kNormal);
    EXPECT_EQ(bar->end()->rep()->state(), WindowLayoutItemRep::kPressed);
    release(231, 25);
    EXPECT_EQ(bar->thumbOffset(), 10);
    EXPECT_TRUE(press(215, 25));
    // The additional brackets keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(calls.log, (std::vector<std::string>{at("lineBack", 0), at("lineForward", 10 / 154.0),
                                                   at("lineBack", 0)}));
    // Leaving puts the hot part back to normal.
    EXPECT_TRUE(bar->handleLeave());
    EXPECT_EQ(bar->home()->rep()->state(), WindowLayoutItemRep::kNormal);
    EXPECT_FALSE(bar->handleLeave());
}

TEST_F(ScrollBarTest, NoContentAndNoRepsDoNotCrash) {
    // Empty and negative content both hide the thumb. Presses and wheel events must still pass
    // through harmlessly while the parts have no reps, and the offset stays 0.
    for (std::int32_t content : {0, -5}) {
        make(1, 200, content, true);
        EXPECT_FALSE(bar->thumb()->isVisible());
        press(15, 50);
        release(15, 50);
        EXPECT_TRUE(wheel(15));
        EXPECT_EQ(bar->thumbOffset(), 0);
    }
    // A bar shorter than its buttons has a thumb that cannot move.
    make(1, 20, 1000, true);
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    bar->thumbRange(minimum, maximum);
    EXPECT_EQ(maximum, 0);
    EXPECT_TRUE(wheel(-15));
    EXPECT_EQ(bar->position(), 0.0);
    // Before its first paint a bar takes no wheel.
    om::RefPtr<ScrollBar> fresh = new ScrollBar(window.get(), "fresh", 1);
    omUI::WheelEvent event(15, true, Point2d(0, 0), Point2d(0, 0), Point2d(0, 0), 0, 0);
    EXPECT_FALSE(fresh->handleWheel(event));
}

TEST_F(ScrollBarTest, PaintsItsRepsIntoTheWindowImage) {
    make(1, 200, 1000);
    auto grey = omUI::Color::create(90, 90, 90, 255);
    // One grey for every state, so the result does not depend on which state the track is in.
    bar->setTrackColors(grey.get(), grey.get(), grey.get(), grey.get());
    paint();
    auto pixel = [&](int x, int y) { return pixels[std::size_t(y) * 400 + x]; };
    // Inside the track (window (10..26, 20..220)) the colour, outside nothing.
    EXPECT_EQ(pixel(12, 100) & 0xff00ff00u, 0xff005a00u);
    EXPECT_EQ(pixel(30, 100), 0u);
    EXPECT_EQ(pixel(12, 225), 0u);
}

}  // namespace
