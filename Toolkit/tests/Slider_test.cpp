/*
 * Checks how a slider turns values into mark positions and pointer positions back into values. The
 * fixture paints a vertical slider in a window, because an unpainted one refuses the pointer, and
 * records the value and drag signals. The mark can travel the length of the line less its own
 * length, here 100 - 8 = 92 pixels for 60 values. Most tests set a value, let the slider update,
 * and then read the mark or send a mouse event at an offset along the line.
 */
#include "Toolkit/Widgets/Slider.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Input/Events.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "ToolkitTestSupport.h"

namespace {

using omLinear::Point2d;
using omUI::MouseEvent;
using omUI::Slider;
using omUI::WindowLayoutItemRep;

// Keeps the signalled values and drag changes in order, in two separate lists.
struct SliderCalls : omUI::Entity {
    void onValue(Slider*, std::int32_t value) { values.push_back(value); }
    void onDrag(Slider*, bool dragging) { drags.push_back(dragging); }
    std::vector<int> values;
    std::vector<bool> drags;
};

// A vertical slider of 30 x 102 at (40, 10) in a window: its line is 16 x 100 at (47, 11), the mark
// 12 x 8.
class SliderTest : public ::testing::Test {
public:
    // The size, range and look are in place before the slider joins the layout, and the signals
    // are connected before the first paint. That paint is what lets handleMouse work in the tests.
    SliderTest() {
        window = new omUI::PanelWindow();
        window->setFrame(omUI::Rectangle(0, 0, 200, 200));
        slider = new Slider("slider", 1);
        // Side margins of 7 leave 30 - 14 = 16 across, and end margins of 1 leave 102 - 2 = 100
        // along the line.
        slider->setSize(30, 102);
        slider->setRange(20, 80, 1);
        slider->applyDefaultLook();
        slider->setPosition(40, 10);
        window->rootLayout()->addItem(slider.get());
        omRTB::connect(slider->valueChanged, &calls, &SliderCalls::onValue);
        omRTB::connect(slider->dragStateChanged, &calls, &SliderCalls::onDrag);
        paint();
    }
    void paint() {
        om::RefPtr<omUI::WindowUpdateContext> context(new omUI::WindowUpdateContext(window.get(), target.get()));
        window->rootLayout()->accept(*context);
    }
    // Sends an event at a distance from the line's lower end, halfway across its width of 16, and
    // repaints so that the next event sees the moved mark.
    bool mouse(double lineOffset, int button, int buttons) {
        const Point2d at(47 + 8, 11 + lineOffset);
        MouseEvent event(at, at, at, button, buttons, 0, 0);
        const bool taken = slider->handleMouse(event);
        paint();
        return taken;
    }
    std::int32_t markState() { return slider->mark()->rep()->state(); }

    toolkit_test::FakeFactory factory;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(200 * 200, 0);
    // Shares the memory of pixels, so that member has to come first and be destroyed later.
    om::RefPtr<omUI::Image> target = omUI::Image::create(200, 200, pixels.data());
    om::RefPtr<omUI::PanelWindow> window;
    om::RefPtr<Slider> slider;
    SliderCalls calls;
};

TEST(Slider, SnapsTowardZeroAndClamps) {
    om::RefPtr<Slider> slider = new Slider("s", 0);
    EXPECT_EQ(slider->value(), 100);
    // The bounds are given in reverse order, and values are still held between 0 and 100.
    slider->setRange(100, 0, 10);
    struct Case {
        int given;
        int stored;
    };
    // 57 drops to the step below, 50, instead of rounding to 60. 109 and 250 both end at the upper
    // bound, and -3 at 0.
    for (const Case& c : {Case{57, 50}, Case{-3, 0}, Case{100, 100}, Case{109, 100}, Case{250, 100}, Case{10, 10}}) {
        slider->setValue(c.given);
        EXPECT_EQ(slider->value(), c.stored) << c.given;
    }
    // A step of 0 counts as 1.
    slider->setRange(0, 100, 0);
    EXPECT_EQ(slider->step(), 1);
    slider->setValue(57);
    EXPECT_EQ(slider->value(), 57);
}

TEST(Slider, LineMarginsFollowTheSize) {
    om::RefPtr<Slider> slider = new Slider("s", 1);
    slider->setSize(30, 100);
    // Called directly because no paint lays out the line here. The margins leave 30 - 7 - 7 = 16
    // by 100 - 1 - 1 = 98.
    slider->layoutLine();
    const omUI::Margins m = slider->line()->margins();
    EXPECT_EQ((std::vector<int>{m.left, m.top, m.right, m.bottom}), (std::vector<int>{7, 1, 7, 1}));
    double w = 0;
    double h = 0;
    slider->line()->getSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 98);
}

TEST_F(SliderTest, MarkOffsetsAndThePointerMappingAreInverses) {
    // Value 50 lies 30 of 60 above the minimum, so its offset is 30 / 60 x 92 = 46. The offset is
    // also the mark's bottom margin, which is what places it on the line.
    for (auto [value, offset] : {std::pair{20, 0}, std::pair{50, 46}, std::pair{80, 92}}) {
        slider->setValue(value);
        slider->updateIfDirty();
        EXPECT_EQ(slider->markOffset(), offset) << value;
        EXPECT_EQ(slider->mark()->margins().bottom, offset) << value;
    }
    // The mark's centre under the pointer gives back every value.
    for (int value = 20; value <= 80; ++value) {
        slider->setValue(value);
        slider->updateIfDirty();
        std::int32_t read = -1;
        // x 55 is the middle of the line, 11 its lower end, and 4 half the mark's length.
        ASSERT_TRUE(slider->valueAt(Point2d(55, 11 + slider->markOffset() + 4), read));
        EXPECT_EQ(read, value);
    }
}

TEST_F(SliderTest, APressOnTheLineJumpsAndADragFollows) {
    // Puts the mark at offsets 0 to 8, so that the press at 50 meets the bare line. There the
    // value is 20 + (50 - 4) / 92 x 60 = 50.
    slider->setValue(20);
    slider->updateIfDirty();
    paint();
    EXPECT_TRUE(mouse(50, 1, 1));
    EXPECT_EQ(slider->value(), 50);
    EXPECT_TRUE(mouse(96, 0, 1));
    EXPECT_EQ(slider->value(), 80);
    EXPECT_TRUE(mouse(96, 1, 0));
    // Only the values set by the pointer are signalled; the setValue(20) above is not in the list.
    // The press and the release give one drag change each, and the move in between gives none.
    EXPECT_EQ(calls.values, (std::vector<int>{50, 80}));
    EXPECT_EQ(calls.drags, (std::vector<bool>{true, false}));

    // On the mark (its centre at offset 96) a press leaves the value; the drag then moves it.
    calls.values.clear();
    // Two pixels short of the centre but still on the mark, which covers 92 to 100.
    EXPECT_TRUE(mouse(92 + 2, 1, 1));
    EXPECT_EQ(slider->value(), 80);
    // Hovered since the release, the mark stays in its over state.
    EXPECT_EQ(markState(), WindowLayoutItemRep::kOver);
    // The drag centres the mark on the pointer and forgets the two pixels of the grab. Keeping
    // them would put the centre at 52 and give 51.
    EXPECT_TRUE(mouse(50, 0, 1));
    EXPECT_EQ(slider->value(), 50);
    mouse(50, 1, 0);
    EXPECT_EQ(calls.values, std::vector<int>{50});
}

TEST_F(SliderTest, ADisabledMarkKeepsItsState) {
    slider->setDisabled(true);
    EXPECT_FALSE(slider->isEnabled());
    slider->setValue(50);
    slider->updateIfDirty();
    paint();
    // For value 50 the mark begins at 46, so this point is its centre. Neither hovering nor
    // pressing there may replace the disabled state.
    mouse(46 + 4, 0, 0);
    EXPECT_EQ(markState(), WindowLayoutItemRep::kDisabled);
    mouse(46 + 4, 1, 1);
    EXPECT_EQ(markState(), WindowLayoutItemRep::kDisabled);
    slider->setDisabled(false);
    // Enabling sets the state to normal at once, with no paint or pointer event in between.
    EXPECT_EQ(markState(), WindowLayoutItemRep::kNormal);
}

TEST_F(SliderTest, NoRangeOrNoRoomLeavesTheMarkAtTheStart) {
    // Both bounds are equal, so there is no span to divide by: the mark stays at 0 and every point
    // on the line must read as 5.
    slider->setRange(5, 5, 1);
    slider->setValue(5);
    slider->updateIfDirty();
    EXPECT_EQ(slider->markOffset(), 0);
    std::int32_t read = -1;
    ASSERT_TRUE(slider->valueAt(Point2d(55, 60), read));
    EXPECT_EQ(read, 5);
    // A line no longer than the mark.
    slider->setRange(0, 10, 1);
    // Leaves a line of 9 - 2 = 7, shorter than the mark's 8. The value can still be set to 7, but
    // the mark stays at 0 and the pointer reads the minimum.
    slider->setSize(30, 9);
    slider->layoutLine();
    slider->setValue(7);
    slider->updateIfDirty();
    EXPECT_EQ(slider->markOffset(), 0);
    ASSERT_TRUE(slider->valueAt(Point2d(55, 15), read));
    EXPECT_EQ(read, 0);
}

TEST(Slider, AnUnpaintedSliderIgnoresThePointer) {
    om::RefPtr<Slider> slider = new Slider("s", 0);
    slider->setSize(100, 20);
    slider->applyDefaultLook();
    MouseEvent press(Point2d(10, 10), Point2d(10, 10), Point2d(10, 10), 1, 1, 0, 0);
    // The point is within the slider's 100 x 20 size, so the missing paint is what makes it refuse
    // the press, and the default value 100 stays.
    EXPECT_FALSE(slider->handleMouse(press));
    EXPECT_EQ(slider->value(), 100);
}

}  // namespace
