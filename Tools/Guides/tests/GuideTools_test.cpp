// The guide selector over the tool manager's own guide tools: its options bar, switching guides, and a
// forced choice that shows the selected guide again.
#include <memory>

#include <gtest/gtest.h>

#include "Commands/tests/ActionTestSupport.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Guides/GuideTools.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Runs the guide selector inside a real tool manager, with the handle scene beneath it and a fake
// options bar that records what is shown. Tear-down reverses the set-up: the manager goes first,
// while the scene still exists, and the process-wide current guide is cleared last so that the
// next test starts with none registered.
class GuideToolsTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        installGuideTools();
        scene = std::make_unique<HandleScene>();
        manager = std::make_unique<TpPindleToolManager>();
    }
    void TearDown() override {
        manager.reset();
        scene.reset();
        TpSnapTool::clearCurrent();
        RecorderFixture::TearDown();
    }
    TpGuideTools& selector() { return *dynamic_cast<TpGuideTools*>(manager->getTool(34)); }
    TpEllipseTool& ellipse() { return *dynamic_cast<TpEllipseTool*>(manager->getTool(12)); }

    FakeOptionsPanel bar;
    std::unique_ptr<HandleScene> scene;
    std::unique_ptr<TpPindleToolManager> manager;
};

TEST_F(GuideToolsTest, OptionsBarHoldsOneTogglePerGuideWithTheSelectedOneOn) {
    ASSERT_NE(manager->getTool(34), nullptr);
    selector().activate();
    ASSERT_EQ(bar.items.size(), 4u);
    const char* icons[4] = {"tool_ruler.png", "tool_curveruler.png", "tool_ellipse.png", "tool_french_curve.png"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.items[size_t(i)].kind, "toggle");
        EXPECT_EQ(bar.items[size_t(i)].id, i);
        EXPECT_EQ(bar.items[size_t(i)].image, icons[i]);
        EXPECT_EQ(bar.items[size_t(i)].group, 1);
        EXPECT_EQ(bar.items[size_t(i)].checked, i == 0) << "the ruler after start-up";
    }
    EXPECT_TRUE(bar.shown);
    // The button id is the guide's index, so 2 is the ellipse icon checked above. The press has to
    // show that guide and also register it as the current one for snapping.
    bar.delegate()->buttonClicked(2);
    EXPECT_EQ(selector().selectedGuideIndex(), 2);
    EXPECT_TRUE(ellipse().isActive());
    EXPECT_EQ(TpSnapTool::current(), &ellipse());
    selector().deactivate();
    EXPECT_FALSE(ellipse().isActive());
    EXPECT_FALSE(bar.shown);
}

TEST_F(GuideToolsTest, SelectingWhileInactiveShowsTheGuideAndAForcedChoiceShowsItAgain) {
    selector().selectGuide(2, false);
    EXPECT_FALSE(selector().isActive());
    EXPECT_TRUE(ellipse().isActive());
    // Hiding the ellipse directly leaves the selector's index at 2 with no guide shown. That state
    // tells the two calls apart: a plain choice of 2 leaves it hidden, while a forced one shows
    // it.
    ellipse().deactivate();
    selector().selectGuide(2, false);
    EXPECT_FALSE(ellipse().isActive()) << "choosing the selected guide again changes nothing";
    selector().selectGuideForced(2);
    EXPECT_TRUE(ellipse().isActive());
}

}  // namespace
