/*
 * Drives push and toggle buttons with hand-made mouse events and checks what they report and which
 * picture state they show. Events go straight to handleMouse(), without a window, and listeners
 * connected to the callback lists record the ids or the check state they hear. The rep's state
 * numbers are compared directly: 0 is normal, 1 under the pointer, 2 pressed and 3 disabled.
 * Toggle tests also cover how the check state chooses label, rep and down state.
 */
#include "Toolkit/Panes/PaneButton.h"

#include <vector>

#include <gtest/gtest.h>

#include "Base/RTBFunction.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Panes/PaneItemReps.h"

namespace {

using omString::IString;

// Hears a button's callback lists.
struct Listener {
    // The connections keep this object's address, so a copy of a Listener would hear nothing.
    // Tests declare it after the button, so it is destroyed first.
    explicit Listener(TpButton& button) {
        button.clickedCallbacks.connect(new omRTB::FunctionArgMember<std::uint32_t, Listener>(this, &Listener::clicked),
                                        tracking);
        button.doubleClickedCallbacks.connect(
            new omRTB::FunctionArgMember<std::uint32_t, Listener>(this, &Listener::doubleClicked), tracking);
    }
    void clicked(std::uint32_t id) { clicks.push_back(id); }
    void doubleClicked(std::uint32_t id) { doubleClicks.push_back(id); }

    std::vector<std::uint32_t> clicks;
    std::vector<std::uint32_t> doubleClicks;
    // Declared last and therefore destroyed first, while the vectors the callbacks write to still
    // exist.
    CallbackList tracking;
};

// The button sits at (10, 10) with size 20 x 20 in its parent's coordinates.
void place(TpButton& button) {
    // The button covers 10 to 30 both ways, so the tests use 15 for a point on it and 50 for one
    // off it.
    button.setPosition(10, 10);
    button.setSize(20, 20);
}

// The first button argument is the one that changed, the second the ones held after it. A click
// count of 2 marks the second press of a double click.
omUI::MouseEvent press(double x, double y, int clicks = 0) {
    return omUI::MouseEvent({x, y}, {x, y}, {x, y}, omUI::kLeftButton, omUI::kLeftButton, clicks, 0);
}
// The left button changed and none is held any more, which is what tells this from a press.
omUI::MouseEvent release(double x, double y, int clicks = 0) {
    return omUI::MouseEvent({x, y}, {x, y}, {x, y}, omUI::kLeftButton, 0, clicks, 0);
}
// With no button changed and none held, this is plain pointer movement.
omUI::MouseEvent move(double x, double y) {
    return omUI::MouseEvent({x, y}, {x, y}, {x, y}, 0, 0, 0, 0);
}

TEST(PaneButtonTest, OnlyAPressAndAReleaseOnTheButtonClick) {
    struct Case {
        const char* what;
        double pressX, releaseX;
        int clicks;
    };
    // The points differ in x alone; y stays at 15, inside the button, for both events.
    const Case cases[] = {
        {"press and release on it", 15, 15, 1},
        {"press on it, release off it", 15, 50, 0},
        {"press off it, release on it", 50, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TpButton button(7, "button", nullptr);
        place(button);
        Listener listener(button);
        omUI::MouseEvent p = press(c.pressX, 15);
        // The result tells whether the button took the press, which it does just when the press
        // lies on it.
        EXPECT_EQ(button.handleMouse(p), c.pressX == 15);
        omUI::MouseEvent r = release(c.releaseX, 15);
        button.handleMouse(r);
        EXPECT_EQ(int(listener.clicks.size()), c.clicks);
        EXPECT_TRUE(listener.doubleClicks.empty());
        EXPECT_EQ(button.stateBits(), 0);
        // After a release on the button the rep is back at normal, not at over, though the pointer
        // is still there.
        EXPECT_EQ(button.currentRep()->state(), 0);
    }
}

TEST(PaneButtonTest, TheRepFollowsPointerAndPress) {
    TpButton button(1, "button", nullptr);
    place(button);
    omUI::MouseEvent over = move(15, 15);
    EXPECT_TRUE(button.handleMouse(over));
    EXPECT_EQ(button.currentRep()->state(), 1);
    omUI::MouseEvent p = press(15, 15);
    button.handleMouse(p);
    EXPECT_EQ(button.currentRep()->state(), 2);
    // The comparison is exact: having the pointer over the button adds no bit beside the pressed
    // one.
    EXPECT_EQ(button.stateBits(), TpButton::kPressedBit);
    omUI::MouseEvent off = move(50, 50);
    // Moving off during a press is not taken, and the rep drops from pressed to normal before any
    // release.
    EXPECT_FALSE(button.handleMouse(off));
    EXPECT_EQ(button.currentRep()->state(), 0);
}

TEST(PaneButtonTest, ADoubleClickEmitsOneDoubleClickAndNoClickForItsSecondRelease) {
    TpButton button(3, "button", nullptr);
    place(button);
    Listener listener(button);
    // The first pair makes the click. The press with count 2 starts the double click, and its
    // release must not add a second click, so each list ends with one id.
    omUI::MouseEvent events[] = {press(15, 15), release(15, 15), press(15, 15, 2), release(15, 15, 2)};
    for (omUI::MouseEvent& e : events) {
        button.handleMouse(e);
    }
    EXPECT_EQ(listener.clicks, std::vector<std::uint32_t>{3});
    EXPECT_EQ(listener.doubleClicks, std::vector<std::uint32_t>{3});
    EXPECT_EQ(button.stateBits(), 0);
    EXPECT_EQ(button.currentRep()->state(), 0);
}

TEST(PaneButtonTest, ADisabledButtonIgnoresEverythingAndStaysDisabled) {
    TpButton button(2, "button", nullptr);
    place(button);
    Listener listener(button);
    button.setEnabled(false);
    EXPECT_EQ(button.currentRep()->state(), 3);
    omUI::MouseEvent events[] = {move(15, 15), press(15, 15), release(15, 15), press(15, 15, 2), release(15, 15, 2)};
    for (omUI::MouseEvent& e : events) {
        // A disabled button still answers true, so it swallows the events instead of passing them
        // on.
        EXPECT_TRUE(button.handleMouse(e));
        EXPECT_EQ(button.currentRep()->state(), 3);
    }
    EXPECT_TRUE(listener.clicks.empty());
    EXPECT_TRUE(listener.doubleClicks.empty());
    // Down does not beat disabled either.
    button.setDown(true);
    EXPECT_EQ(button.currentRep()->state(), 3);
    // The down state set while disabled was kept, so enabling shows pressed at once and not
    // normal.
    button.setEnabled(true);
    EXPECT_EQ(button.currentRep()->state(), 2);
}

// A toggle's click listener that reads the check state it is told about.
struct CheckReader {
    explicit CheckReader(TpToggleButton& b) : button(b) {
        b.clickedCallbacks.connect(new omRTB::FunctionArgMember<std::uint32_t, CheckReader>(this, &CheckReader::heard),
                                   tracking);
    }
    // Reads the state during the call. Reading it after the click would not show whether the check
    // came before or after the callback.
    void heard(std::uint32_t) { seen.push_back(button.isChecked()); }
    TpToggleButton& button;
    std::vector<bool> seen;
    CallbackList tracking;
};

TEST(PaneButtonTest, AToggleClickChecksBeforeItsListenersHearIt) {
    TpToggleButton button(4, "toggle", nullptr);
    place(button);
    CheckReader reader(button);
    for (int i = 0; i < 2; ++i) {
        omUI::MouseEvent p = press(15, 15);
        omUI::MouseEvent r = release(15, 15);
        button.handleMouse(p);
        button.handleMouse(r);
    }
    // The first click checks and the second unchecks. A toggle that called its listeners first
    // would give false, true.
    EXPECT_EQ(reader.seen, (std::vector<bool>{true, false}));
}

TEST(PaneButtonTest, ASingleRepToggleShowsPressedWhileCheckedEvenUnderThePointer) {
    TpToggleButton button(5, "toggle", nullptr);
    place(button);
    button.setChecked(true);
    // With a single rep, checked is shown by holding the button down, and down outranks the
    // pointer.
    EXPECT_TRUE(button.isDown());
    omUI::MouseEvent over = move(15, 15);
    button.handleMouse(over);
    EXPECT_EQ(button.currentRep()->state(), 2);
    button.setChecked(false);
    // The same move is sent again, and without the down state it now gives over.
    button.handleMouse(over);
    EXPECT_EQ(button.currentRep()->state(), 1);
}

TEST(PaneButtonTest, LabelsFollowTheCheckStateOnlyWhenBothAreSet) {
    TpToggleButton both(1, "both", nullptr);
    both.setLabels(u"On", u"Off");
    both.setChecked(false);  // unchanged value: the label is still applied
    EXPECT_EQ(both.label(), IString(u"Off"));
    both.setChecked(true);
    EXPECT_EQ(both.label(), IString(u"On"));

    TpToggleButton one(2, "one", nullptr);
    one.setLabel(u"Tip");
    // An empty off label switches the pair off, so checking leaves the label set by setLabel()
    // alone.
    one.setLabels(u"On", IString());
    one.setChecked(true);
    EXPECT_EQ(one.label(), IString(u"Tip"));
}

TEST(PaneButtonTest, OnOffImagesSwapTheRepAndTheFourNameFormAlsoSetsDown) {
    struct Case {
        bool fourNames;
        bool downWhenChecked;
    };
    // The first flag chooses the overload, the second is the down setting expected from it.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.fourNames ? "four names" : "three names");
        TpToggleButton button(6, "mode", nullptr);
        if (c.fourNames) {
            button.setOnOffImages(u"on.png", u"off.png", u"over.png", u"pressed.png");
        } else {
            button.setOnOffImages(u"on.png", u"off.png", u"hot.png");
        }
        EXPECT_FALSE(button.isSingleRep());
        EXPECT_EQ(button.downWhenChecked(), c.downWhenChecked);
        // An unchecked toggle starts on its off rep, which is named after the button plus "_off".
        EXPECT_EQ(button.rep(), button.offRep());
        EXPECT_EQ(button.offRep()->name(), omString::CString("mode_off"));
        button.setChecked(true);
        EXPECT_EQ(button.rep(), button.onRep());
        // rep() and currentRep() must change together; otherwise the button would draw one rep
        // while state changes went to the other.
        EXPECT_EQ(button.currentRep(), button.onRep());
        EXPECT_EQ(button.isDown(), c.downWhenChecked);
        button.setChecked(false);
        EXPECT_EQ(button.rep(), button.offRep());
        EXPECT_FALSE(button.isDown());
        // The on rep returns to normal when it is swapped out, so it does not come back pressed at
        // the next check.
        EXPECT_EQ(button.onRep()->state(), 0);
        EXPECT_TRUE(button.resetExtraReps());
    }
}

TEST(PaneButtonTest, ItemImagesGiveGenericRepsWithNormalAndOverOnly) {
    TpToggleButton button(8, "item", nullptr);
    // Checked before the pictures exist, so setting them has to pick the on rep straight away.
    button.setChecked(true);
    button.setOnOffItemImages(u"a.png", u"a_over.png", u"b.png", u"b_over.png");
    EXPECT_EQ(button.rep(), button.onRep());
    auto* on = dynamic_cast<TpPaneGenericItemRep*>(button.onRep());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->imageNames()[1], IString(u"a_over.png"));
    // Index 1 is the over picture. Pressed and disabled have none of their own and reuse the
    // normal one, so this toggle is not held down while checked.
    EXPECT_EQ(on->imageNames()[2], IString(u"a.png"));
    EXPECT_EQ(on->imageNames()[3], IString(u"a.png"));
    EXPECT_FALSE(button.downWhenChecked());
}

}  // namespace
