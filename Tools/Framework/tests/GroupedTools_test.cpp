// The shape and image-adjustment groups and the auto-hide switch fill the options bar and act on its
// buttons and regulator.
#include <gtest/gtest.h>

#include "FakeOptionsPanel.h"
#include "Tools/Framework/AutoHideUiTool.h"
#include "Tools/Framework/GroupedTools.h"
#include "Tools/Framework/PindleToolManager.h"
#include "XML/UserPreferences.h"

namespace {

// Command ids in the order the runner received them. SetUp empties the list, since it outlives
// each test.
std::vector<int32_t> g_executed;
// What the runner answers when asked whether a command is enabled, the same for every id.
bool g_adjustable = true;

class GroupedToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_executed.clear();
        // The first function records the id and, through the comma operator, reports success; the
        // second only answers the enabled query. No real command runs.
        TpGroupedCommandsController::setCommandRunner(
            {[](int32_t id) { return g_executed.push_back(id), true; }, [](int32_t) { return g_adjustable; }});
        manager.activateBrushTool();
    }
    void TearDown() override { TpGroupedCommandsController::setCommandRunner({}); }

    TpTool* tool(int32_t id) { return dynamic_cast<TpTool*>(manager.getTool(id)); }

    // Declared before the manager, so the panel is installed before any tool is made and is still
    // there while the manager is destroyed.
    FakeOptionsPanel panel;
    TpPindleToolManager manager;
};

TEST_F(GroupedToolsTest, ShapeGroupShowsItsMembersAndSwitchesThem) {
    TpTool* group = tool(TpToolId::kShapeTools);
    group->setCurrentSubTool(TpToolId::kOval);  // remembered across activations
    // The oval is switched off by hand, so finding it active below shows that activating the group
    // brought it back.
    tool(TpToolId::kOval)->deactivate();
    manager.setCurrentTool(TpToolId::kShapeTools);

    EXPECT_TRUE(tool(TpToolId::kOval)->isActive());
    EXPECT_FALSE(tool(TpToolId::kLine)->isActive());
    EXPECT_EQ(panel.layout(), "toggle toggle toggle toggle");
    std::vector<bool> checked;
    for (const auto& item : panel.items) {
        checked.push_back(item.checked);
        EXPECT_EQ(item.group, 0);
    }
    // Only the third toggle is checked, which is the remembered oval.
    EXPECT_EQ(checked, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(panel.items[1].label, u"Rectangle");
    EXPECT_EQ(panel.items[1].image, "tool_rectangle.png");
    EXPECT_TRUE(panel.shown);
    EXPECT_TRUE(panel.paneState[TpToolId::kShapeTools]);
    // The bar's delegate has to be this group's own controller, as the click below is sent to
    // whichever delegate is set.
    EXPECT_EQ(panel.delegate(), &static_cast<TpGroupedTools<TpGroupedToolOptionsController>*>(group)->controller());

    // The "Rectangle" button: the oval goes, the rectangle comes.
    panel.delegate()->buttonClicked(TpToolId::kRectangle);
    EXPECT_FALSE(tool(TpToolId::kOval)->isActive());
    EXPECT_TRUE(tool(TpToolId::kRectangle)->isActive());
    EXPECT_EQ(group->currentSubToolId(), TpToolId::kRectangle);

    // Leaving the group clears the bar and leaves no delegate.
    manager.activateBrushTool();
    EXPECT_FALSE(tool(TpToolId::kRectangle)->isActive());
    EXPECT_FALSE(group->isActive());
    EXPECT_TRUE(panel.items.empty());
    EXPECT_EQ(panel.delegate(), nullptr);
    EXPECT_FALSE(panel.shown);
    EXPECT_FALSE(panel.paneState[TpToolId::kShapeTools]);
}

TEST_F(GroupedToolsTest, ImageAdjustmentsShowCommandButtonsEnabledByTheirCommands) {
    for (bool adjustable : {true, false}) {
        // Set before the group is activated, because the buttons are expected to carry the
        // command's state as soon as they are in the bar.
        g_adjustable = adjustable;
        manager.setCurrentTool(TpToolId::kImageAdjust);
        // Five push buttons, one separator between Hue/Saturation and Grayscale.
        EXPECT_EQ(panel.layout(), "button button button | button button");
        for (const auto& item : panel.items) {
            // The separator is an item too, but has no button.
            if (item.button != nullptr) {
                EXPECT_EQ(item.button->enabled, adjustable) << item.id;
            }
        }
        // Positions count the separator, which is item 3, so item 2 is the third button and item 5
        // the fifth.
        EXPECT_EQ(panel.items[2].id, 546);
        EXPECT_EQ(panel.items[5].id, 549);
        // No member tool is activated: no tool has the group's own id as a member.
        EXPECT_FALSE(tool(TpToolId::kLine)->isActive());

        // The click goes straight to the delegate, past the fake button's enabled flag, so the
        // command is expected to run in the second pass as well.
        panel.delegate()->buttonClicked(549);
        EXPECT_EQ(g_executed, std::vector<int32_t>{549});
        EXPECT_TRUE(manager.isToolActive(TpToolId::kImageAdjust));
        // Emptied so that the next pass again expects exactly one id.
        g_executed.clear();

        manager.activateBrushTool();
        EXPECT_TRUE(panel.items.empty());
        EXPECT_EQ(panel.delegate(), nullptr);
    }
    // The last pass leaves this false and SetUp does not reset it, so later tests would start with
    // disabled commands.
    g_adjustable = true;
}

TEST_F(GroupedToolsTest, GroupSwitchesOtherStrokeModifiersOff) {
    tool(TpToolId::kSmooth)->activate();
    manager.setCurrentTool(TpToolId::kShapeTools);
    EXPECT_FALSE(tool(TpToolId::kSmooth)->isActive());
    // Smooth is off by now, so the modifier reported here must be another tool.
    EXPECT_TRUE(manager.hasActiveStrokeModifier());
}

TEST_F(GroupedToolsTest, AutoHideRegulatorStoresTheDelayAndShowsItAgain) {
    // Both are references to the stored preferences, so changes made by the tool show up here
    // without another lookup.
    bool& hide = omUserPreference::lookupBool(u"Hide UI Dynamically on Draw");
    int32_t& delay = omUserPreference::lookupInt(u"Hide UI Restore Delay");
    delay = 620;
    hide = false;
    TpTool* autoHide = tool(TpToolId::kAutoHideUi);
    autoHide->activate();
    EXPECT_TRUE(hide);
    ASSERT_EQ(panel.layout(), "regulator");
    const auto& regulator = *panel.items[0].regulator;
    EXPECT_EQ(panel.items[0].id, 0);
    EXPECT_EQ(panel.items[0].image, "AutoHideUi");
    EXPECT_EQ(regulator.maximum, 16);
    EXPECT_EQ(regulator.minimum, 1);
    EXPECT_FALSE(regulator.tooltip);
    EXPECT_EQ(regulator.current, 3);  // the default 620 ms
    EXPECT_TRUE(panel.paneState[TpToolId::kAutoHideUi]);

    struct Case {
        int32_t value, delayMs;
    };
    // The expected delays lie on a line from 400 to 2000 ms in 15 steps: value 2 gives 400 + 1600
    // / 15 = 506.67, kept as 506. Value 3 falls at about 613, which is why 620 showed as 3 above.
    for (Case c : {Case{2, 506}, Case{16, 2000}, Case{1, 400}}) {
        panel.delegate()->regulatorChanged(0, c.value);
        EXPECT_EQ(delay, c.delayMs) << c.value;
        // Hiding and showing the options again shows the value set.
        autoHide->deactivate();
        // Deactivating switches the hiding off but must leave the delay alone, or the next
        // activation could not show it.
        EXPECT_FALSE(hide);
        EXPECT_EQ(delay, c.delayMs);
        autoHide->activate();
        // Read from the panel afresh, since activating fills the bar with new items and the
        // earlier regulator reference belongs to an old one.
        EXPECT_EQ(panel.items[0].regulator->current, c.value);
    }
    // Another item id is not the delay.
    panel.delegate()->regulatorChanged(1, 9);
    // Still 400 from the last case, value 1.
    EXPECT_EQ(delay, 400);
    autoHide->deactivate();
    EXPECT_EQ(panel.delegate(), nullptr);
    delay = 620;
}

TEST(AutoHideDelay, EveryRegulatorValueRoundTrips) {
    // Whole milliseconds make the way back delicate: 506 lies just under its step, and (506 - 400)
    // * 15 / 1600 = 0.99 would truncate to value 1 instead of 2.
    for (int32_t v = 1; v <= 16; ++v) {
        EXPECT_EQ(TpTpAutoHideUiOptionsController::valueForDelay(TpTpAutoHideUiOptionsController::delayForValue(v)), v);
    }
}

}  // namespace
