/*
 * Exercises the number regulator with mouse and typing, then the vertical slider and the progress
 * bar through their setters. RegulatorTest lays out one regulator in a shown pane, works out its
 * centre and passes mouse events straight to handleMouse. RegulatorListener records both
 * callbacks, so the tests can check the flags reported with a value as well as the value itself.
 * The slider is judged by the pixels of its composed track, the progress bar by the size and
 * position of its parts.
 */
#include "Toolkit/Panes/PaneRegulator.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Base/RTBFunction.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Panes/tests/PaneTestSupport.h"
#include "Toolkit/Platform/Timer.h"

namespace {

using omUI::Rectangle;
using pane_test::PaneTest;
using pane_test::TestController;
using pane_test::TestPane;
using Change = std::tuple<int, bool, bool, bool>;

// A Change is the value and the three flags in the order the callback passes them. A plain click
// at 50 gives (50, true, false, true) and then (50, false, true, false); a typed number gives
// (true, true, false) and setValue (true, false, false).
struct RegulatorListener {
    explicit RegulatorListener(TpRegulator& regulator) {
        omRTB::connect(regulator.regulatorChanged, this, &RegulatorListener::changed, tracking);
        omRTB::connect(regulator.editingChanged, this, &RegulatorListener::editing, tracking);
    }
    void changed(std::int32_t value, bool a, bool b, bool c) { changes.emplace_back(value, a, b, c); }
    void editing(bool on) { edits.push_back(on); }
    std::vector<Change> changes;
    std::vector<bool> edits;
    CallbackList tracking;
};

// A shown pane holding one regulator at 50 in 0..100; events are built in the pane's logical points.
class RegulatorTest : public PaneTest {
protected:
    RegulatorTest() : controller(&pane) {
        pane.setFrame(Rectangle(0, 0, 200, 40));
        // Added before the regulator is made, so the cursor image can be found whenever the
        // regulator asks for it.
        resources.add("fill_dragCursor.png", toolkit_test::solidImage(12, 12, 0xff202020u).get());
        edit = new omUI::NumEditBox("number", nullptr);
        regulator = new TpRegulator(edit.get(), &pane);
        controller.showPane();
        pane.rootLayout()->addItem(regulator.get());
        // The frame looked up below comes from this layout pass; without it there would be no
        // settled position to take the centre from.
        pane.rootLayout()->layout();
        // A new regulator stands at 100. Starting in the middle leaves room to move both ways.
        regulator->setValueQuiet(50, false);
        EXPECT_TRUE(omUI::findLayoutItemFrame(&pane, regulator.get(), frame));
        cx = frame.x() + frame.width() / 2;
        cy = frame.y() + frame.height() / 2;
    }
    // Takes the window down while the regulator and the other members still exist.
    ~RegulatorTest() override { pane.destroyImplementation(); }

    // Goes to the regulator directly, past the pane's hit testing, and returns whether the event
    // was taken. The button is the one that changed and buttons are those still held: (0, left) is
    // a drag, (left, 0) a release.
    bool send(double x, double y, int button, int buttons) {
        omUI::MouseEvent event = pane_test::mouseAt(pane, x, y, button, buttons);
        return regulator->handleMouse(event);
    }
    void pressInside() { EXPECT_TRUE(send(cx, cy, omUI::kLeftButton, omUI::kLeftButton)); }

    TestPane pane;
    TestController controller;
    om::RefPtr<omUI::NumEditBox> edit;
    om::RefPtr<TpRegulator> regulator;
    Rectangle frame;
    double cx = 0;
    double cy = 0;
};

TEST_F(RegulatorTest, OnlyEachEventsOwnMovementCountsInStepsOfThree) {
    // Since send skips hit testing, this first confirms that a real click at the centre would
    // reach the regulator.
    omUI::WindowLayoutItem* hit = omUI::findItemAt(&pane, omLinear::Point2d(cx, cy));
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit, regulator.get()) << hit->name().c_str() << " " << frame.x() << "," << frame.y();
    RegulatorListener listener(*regulator);
    pressInside();
    // Leaving sideways clears the click without changing the value.
    EXPECT_TRUE(send(cx + 60, cy, 0, omUI::kLeftButton));
    EXPECT_EQ(regulator->value(), 50);
    // Each event moves one unit, and 1 / 3 is 0. If the remainders were added up, the seven units
    // would make two steps and the value 52.
    for (int i = 1; i <= 7; ++i) {
        send(cx + 60, cy + i, 0, omUI::kLeftButton);
    }
    EXPECT_EQ(regulator->value(), 50);
    send(cx + 60, cy + 14, 0, omUI::kLeftButton);  // one event 7 units up
    // The same seven units in one event count: 7 / 3 = 2 steps, from 50 to 52.
    EXPECT_EQ(regulator->value(), 52);
    EXPECT_EQ(std::string(regulator->valueText().asUTF8()), "52");
    // A move of 414 units down is 138 steps, far past the lower limit, so the value stops at 0.
    send(cx + 60, cy - 400, 0, omUI::kLeftButton);
    EXPECT_EQ(regulator->value(), 0);
    EXPECT_TRUE(send(cx + 60, cy - 400, omUI::kLeftButton, 0));
    EXPECT_FALSE(regulator->isPressed());
    // A timer gets its implementation when it is started, so null here means that the release
    // after a drag did not begin typing.
    EXPECT_EQ(regulator->valueItem()->beginEditTimer()->implementation(), nullptr);  // never started

    ASSERT_GE(listener.changes.size(), 3u);
    EXPECT_EQ(listener.changes.front(), Change(50, true, false, true));
    EXPECT_EQ(listener.changes.back(), Change(0, false, true, false));
    // A held button over the regulator changes nothing.
    const std::size_t heard = listener.changes.size();
    // No press came first, so a button held while the pointer crosses the regulator is neither
    // taken nor reported.
    EXPECT_FALSE(send(cx, cy + 2, 0, omUI::kLeftButton));
    EXPECT_EQ(listener.changes.size(), heard);
    ASSERT_NE(regulator->dragCursor(), nullptr);
    EXPECT_EQ(pane.cursor(), regulator->dragCursor());
    EXPECT_EQ(std::string(regulator->dragCursor()->name().asUTF8()), "CirlceRegulator");
    EXPECT_EQ(regulator->dragCursor()->hotspot(), omLinear::Point2d(4, 4));
}

TEST_F(RegulatorTest, AClickOpensTypingAndTheTypedNumberIsClampedOrIgnored) {
    RegulatorListener listener(*regulator);
    pressInside();
    send(cx + 2, cy + 2, 0, omUI::kLeftButton);  // within 3 units: still a click
    EXPECT_TRUE(send(cx + 2, cy + 2, omUI::kLeftButton, 0));
    EXPECT_EQ(listener.changes, (std::vector<Change>{{50, true, false, true}, {50, false, true, false}}));
    EXPECT_NE(regulator->valueItem()->beginEditTimer()->implementation(), nullptr);
    EXPECT_EQ(regulator->rep()->state(), 1);
    // The loop calls beginEdit itself, so the timer armed by the click is stopped to keep it from
    // starting another edit.
    regulator->valueItem()->beginEditTimer()->stop();

    struct Case {
        const char16_t* typed;
        int value;
    };
    // The cases share one regulator, so each starts from the value before it: "abc" is ignored and
    // leaves the 100 reached by clamping 250. 99999999999 does not fit in 32 bits and still has to
    // clamp to 100, not wrap round.
    for (const Case& c : {Case{u"250", 100}, Case{u"abc", 100}, Case{u"-4", 0}, Case{u"99999999999", 100},
                          Case{u"37", 37}}) {
        SCOPED_TRACE(std::string(omString::IString(c.typed).asUTF8()));
        listener.edits.clear();
        regulator->valueItem()->beginEdit();  // what the timer runs
        // Typing starts from the current value, not from what was typed last.
        EXPECT_EQ(edit->value(), regulator->value());
        edit->textChangedByUser(c.typed);
        // Losing the focus is what ends the edit and commits the text.
        edit->focusChanged(false);
        EXPECT_EQ(regulator->value(), c.value);
        // The end of an edit is reported even when the text was ignored, with the unchanged value.
        EXPECT_EQ(listener.changes.back(), Change(c.value, true, true, false));
        EXPECT_EQ(listener.edits, (std::vector<bool>{true, false}));
        EXPECT_EQ(regulator->rep()->state(), 0);
    }
}

std::int32_t alpha(const omUI::Color* colour) {
    std::int32_t c[4] = {};
    colour->components(c);
    return c[3];
}

TEST(RegulatorSettersTest, SettersClampAndOnlySetValueReports) {
    om::RefPtr<omUI::NumEditBox> edit(new omUI::NumEditBox("number", nullptr));
    om::RefPtr<TpRegulator> regulator(new TpRegulator(edit.get(), nullptr));
    RegulatorListener listener(*regulator);
    EXPECT_EQ(regulator->value(), 100);
    // The upper limit comes first: below, 5 is raised to 10 and 95 is lowered to 80.
    regulator->setLimits(80, 10);
    regulator->setValueQuiet(5, true);
    EXPECT_EQ(regulator->value(), 10);
    // setValueQuiet clamps like setValue but tells no listener.
    EXPECT_TRUE(listener.changes.empty());
    regulator->setValue(95, true);
    EXPECT_EQ(listener.changes, std::vector<Change>{Change(80, true, false, false)});
    EXPECT_EQ(std::string(regulator->valueItem()->text().asUTF8()), "80");

    regulator->setDisabled(true);
    EXPECT_FALSE(regulator->isInteractive());
    EXPECT_EQ(regulator->rep()->state(), 3);
    // Disabling shows in the text as well: its alpha drops to 100 and returns to 255 when the
    // regulator is enabled again.
    EXPECT_EQ(alpha(regulator->valueItem()->textColor()), 100);
    regulator->setDisabled(false);
    EXPECT_EQ(regulator->rep()->state(), 0);
    EXPECT_EQ(alpha(regulator->valueItem()->textColor()), 255);
}

// ---- vertical slider ----------------------------------------------------------------------------------------

unsigned char redAt(ilKVMemoryImg* image, int x, int y) {
    return static_cast<unsigned char>(toolkit_test::pixelAt(image, x, y) & 0xffu);
}

// Opaque, with the same value in the three colour bytes, so redAt does not depend on the channel
// order: 200 gives 0xffc8c8c8. The value has to fit in one byte.
om::RefPtr<ilKVMemoryImg> solid(int width, int height, std::uint32_t grey) {
    return toolkit_test::solidImage(width, height, 0xff000000u | grey << 16 | grey << 8 | grey);
}

TEST_F(PaneTest, TheSliderTrackShowsTheFillFromTheBottomUpToTheMark) {
    resources.add("track.png", solid(15, 40, 10).get());
    resources.add("fill.png", solid(15, 40, 200).get());
    resources.add("handle.png", solid(15, 5, 90).get());
    om::RefPtr<TpVerticalSlider> slider(new TpVerticalSlider("tolerance", nullptr));
    slider->setSize(15, 40);
    slider->setLineImages(u"track.png", u"fill.png", 15, 40);
    slider->setMarkImage(u"handle.png", 15, 5);
    slider->setMarkShift(1);
    slider->setRange(0, 35, 1);
    slider->setValue(20);
    // The composed track and the mark's offset are read after this call, once range, value and
    // images are set.
    slider->layoutLine();
    ilKVMemoryImg* track = slider->filledLine();
    ASSERT_NE(track, nullptr);
    // The offset is taken from the slider rather than worked out here. The two bounds make sure
    // that rows - 1 and rows are both real rows of the 40-row track, one on each side of the
    // boundary.
    const int rows = slider->markOffset();
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 40);
    // Row 0 is the bottom of the track, and column 7 is the middle of its 15 columns.
    EXPECT_EQ(redAt(track, 7, 0), 200);
    EXPECT_EQ(redAt(track, 7, rows - 1), 200);
    EXPECT_EQ(redAt(track, 7, rows), 10);
    EXPECT_EQ(redAt(track, 7, 39), 10);
}

// ---- progress bar -------------------------------------------------------------------------------------------

TEST(ProgressBarTest, TheMiddleGrowsWithTheValueBetweenTheEnds) {
    struct Case {
        int value;
        bool shown;
        int middle;
        int endX;
    };
    // 100 pixels less the two ends of 4 leave 92.
    const Case cases[] = {{0, false, 0, 0}, {1, true, 1, 5}, {50, true, 46, 50}, {100, true, 92, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        om::RefPtr<TpProgressBar> bar(new TpProgressBar("bar", nullptr));
        bar->setRange(0, 100);
        bar->setValue(c.value);
        bar->setLength(100);
        ASSERT_NE(bar->indicatorMiddle(), nullptr);
        EXPECT_EQ(bar->indicatorBegin()->isVisible(), c.shown);
        EXPECT_EQ(bar->indicatorEnd()->isVisible(), c.shown);
        // At 0 there is no middle to measure, so size and position are checked for the other
        // cases.
        if (c.middle > 0) {
            int w = 0;
            int h = 0;
            ASSERT_TRUE(bar->indicatorMiddle()->pixelSize(w, h));
            EXPECT_EQ(w, c.middle);
            EXPECT_EQ(h, 6);
            int x = 0;
            int y = 0;
            ASSERT_TRUE(bar->indicatorEnd()->pixelPosition(x, y));
            EXPECT_EQ(x, c.endX);
            EXPECT_EQ(y, 1);
        }
    }
}

TEST(ProgressBarTest, ValuesAreClampedAndTheBackgroundIsANineSliceRep) {
    om::RefPtr<TpProgressBar> bar(new TpProgressBar("bar", nullptr));
    bar->setRange(10, 20);
    bar->setValue(99);
    // Values outside 10 to 20 move to the nearer limit: 99 becomes 20, and -5 becomes 10 below.
    EXPECT_EQ(bar->value(), 20);
    bar->setValue(-5);
    EXPECT_EQ(bar->value(), 10);
    bar->setLength(60);
    auto* rep = dynamic_cast<TpPaneNineSliceRep*>(bar->rep());
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(std::string(rep->imageNames()[0].asUTF8()), "progressbar_bg.png");
    // The value is 10, the bottom of this range, so the bar is empty: the fill is measured from
    // the lower limit, not from 0.
    EXPECT_FALSE(bar->indicatorMiddle()->isVisible());
}

}  // namespace
