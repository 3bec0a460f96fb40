/*
 * Checks that a check box changes its state on a full click, reports it once, and stays quiet when
 * code sets the state. The mouse tests send events directly to the box and read the image item's
 * rep for the picture shown. The size tests tie the preferred width to the measured label and then
 * use it to lay the box out for hit testing.
 */
#include "Toolkit/Panes/PaneCheckBox.h"

#include <vector>

#include <gtest/gtest.h>

#include "Base/RTBFunction.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanItems.h"

namespace {

using omString::IString;

// Keeps toggles and double clicks apart, so a test can show that a double click reaches one list
// without adding to the other.
struct Listener {
    explicit Listener(TpCheckBox& box) {
        box.toggledCallbacks.connect(new omRTB::FunctionArgMember<std::uint32_t, Listener>(this, &Listener::toggled),
                                     tracking);
        box.doubleClickedCallbacks.connect(
            new omRTB::FunctionArgMember<std::uint32_t, Listener>(this, &Listener::doubleClicked), tracking);
    }
    void toggled(std::uint32_t id) { toggles.push_back(id); }
    void doubleClicked(std::uint32_t id) { doubleClicks.push_back(id); }
    std::vector<std::uint32_t> toggles;
    std::vector<std::uint32_t> doubleClicks;
    CallbackList tracking;
};

// The point is fixed at (5, 5); button is the one that changed and buttons the ones held.
omUI::MouseEvent event(int button, int buttons, int clicks) {
    return omUI::MouseEvent({5, 5}, {5, 5}, {5, 5}, button, buttons, clicks, 0);
}

TEST(PaneCheckBoxTest, AClickTogglesOnceAndADoubleClickDoesNotToggleBack) {
    TpCheckBox box(12, "box", u"Antialias", nullptr);
    Listener listener(box);
    // Press, move with the button held, release: the move in between must not break the click or
    // toggle a second time.
    omUI::MouseEvent first[] = {event(1, 1, 0), event(0, 1, 0), event(1, 0, 0)};
    for (omUI::MouseEvent& e : first) {
        EXPECT_TRUE(box.handleMouse(e));
    }
    EXPECT_TRUE(box.isChecked());
    // The checked picture sits at state 2 of the image rep.
    EXPECT_EQ(box.imageItem()->imageRep()->state(), 2);
    EXPECT_EQ(listener.toggles, std::vector<std::uint32_t>{12});

    // The second press and release carry count 2. They are taken and reported as a double click,
    // but the check made by the first click stays.
    omUI::MouseEvent second[] = {event(1, 1, 2), event(1, 0, 2)};
    for (omUI::MouseEvent& e : second) {
        EXPECT_TRUE(box.handleMouse(e));
    }
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(listener.toggles.size(), 1u);
    EXPECT_EQ(listener.doubleClicks, std::vector<std::uint32_t>{12});
}

TEST(PaneCheckBoxTest, SetCheckedShowsTheOnImageAndEmitsNothing) {
    TpCheckBox box(3, "box", u"Snap", nullptr);
    Listener listener(box);
    TpPanImageItemRep* rep = box.imageItem()->imageRep();
    ASSERT_NE(rep, nullptr);
    // name() maps the rep's current state to its picture, so this follows what is shown rather
    // than a number.
    EXPECT_EQ(rep->name(rep->state()), IString(u"checkbox_off.png"));
    box.setChecked(true);
    EXPECT_EQ(rep->name(rep->state()), IString(u"checkbox_on.png"));
    box.setChecked(false);
    EXPECT_EQ(rep->state(), 0);
    EXPECT_TRUE(listener.toggles.empty());
}

TEST(PaneCheckBoxTest, ThePreferredWidthIsTheLabelMeasuredOneStepLargerPlusTheBox) {
    for (const char16_t* label : {u"A", u"Sample all layers", u""}) {
        TpCheckBox box(1, "box", label, nullptr);
        // The width comes from measuring at size 11, not 10, plus 40 for the box. An empty label
        // still keeps those 40.
        const int width = textWidth(label, 11.0f, u"Microsoft Sans Serif");
        EXPECT_EQ(box.preferredWidth(), width + 40);
        EXPECT_GE(width, textWidth(label, 10.0f, u"Microsoft Sans Serif"));
    }
}

TEST(PaneCheckBoxTest, TheBoxItselfIsTheHitTargetOverItsImageAndItsText) {
    TpCheckBox box(1, "box", u"Label", nullptr);
    box.setPosition(0, 0);
    box.setSize(box.preferredWidth(), 40);
    // Runs after the size is set, as the children are placed from it.
    box.layout();
    for (double x : {20.0, 45.0}) {
        omUI::MouseEvent e({x, 20}, {x, 20}, {x, 20}, 0, 0, 0, 0);
        // The answer is the box and not the image or text under the point, so clicks on either
        // reach the box's own handler.
        EXPECT_EQ(box.findItemAt(e), &box) << x;
    }
    // Five past the right edge, where nothing may be hit.
    omUI::MouseEvent outside({double(box.preferredWidth()) + 5, 20}, {0, 0}, {0, 0}, 0, 0, 0, 0);
    EXPECT_EQ(box.findItemAt(outside), nullptr);
}

}  // namespace
