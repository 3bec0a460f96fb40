// The modeless-dialog manager's preferences: defaults, the position table, the collapse bits, the
// windows reopened at start and the resets by flag.
#include <gtest/gtest.h>

#include "App/Windows/ModelessDialogManager.h"
#include "XML/UserPreferences.h"

namespace {

using Manager = TpAppModelessDialogManager;

// The open hook used in these tests is a lambda without captures, so the list it appends to is
// reached through a function instead of a fixture member. Being static, it outlives each test,
// which is why SetUp empties it.
std::vector<Manager::Value>& opened() {
    static std::vector<Manager::Value> list;
    return list;
}

class ModelessDialogs : public ::testing::Test {
protected:
    // The manager is one shared instance and its preferences are stored by name, so values set by
    // one test would reach the next. Every value from 0 to kValueCount - 1 goes back to its
    // default first.
    void SetUp() override {
        for (int v = 0; v < Manager::kValueCount; ++v) {
            omUserPreference::resetByName(Manager::keyOf(static_cast<Manager::Value>(v)));
        }
        opened().clear();
    }
    void TearDown() override { Manager::setHooks({}); }
    Manager& m = Manager::instance();
};

TEST_F(ModelessDialogs, AFreshInstallationReopensOnlyThePalettes) {
    for (int window : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        int x = 0, y = 0;
        m.position(window, x, y);
        EXPECT_EQ(x, 32767) << window;
        EXPECT_EQ(y, 32767) << window;
    }
    int x = 1, y = 1;
    m.position(3, x, y);
    EXPECT_EQ(x, 0) << "window 3 has no position";
    m.point(Manager::kLayersEditorSize, x, y);
    EXPECT_EQ(x, 204);
    EXPECT_EQ(y, 575);
    EXPECT_EQ(m.number(Manager::kToolOptionsDockPosition), 2);
    Manager::setHooks({[](Manager::Value v) { opened().push_back(v); }, nullptr, nullptr});
    // With the layers editor switched on, three windows are reported; comparing vectors checks
    // their order too. Without this line only the two palettes would remain.
    m.setFlag(Manager::kLayersEditorVisible, true);
    m.reopenWindows();
    EXPECT_EQ(opened(), (std::vector<Manager::Value>{Manager::kLayersEditorVisible, Manager::kBrushPaletteVisible,
                                                     Manager::kToolPaletteVisible}));
    EXPECT_EQ(TpModelessDialogManager::instance(), nullptr) << "the settings layer sees it once installed";
    Manager::installMaker();
    EXPECT_EQ(TpModelessDialogManager::instance(), &m);
    TpModelessDialogManager::installMaker(nullptr);
}

TEST_F(ModelessDialogs, CollapseBitsCountGroupsFromOne) {
    EXPECT_TRUE(m.isGroupCollapsed(4)) << "the default 8";
    // Group n owns bit n - 1: the default 8 is group 4, adding group 3 sets 4 and gives 12, and
    // opening group 4 leaves 4. Groups 0 and -3 have no bit, so setting them changes nothing and
    // reading 0 gives false.
    m.setGroupCollapsed(3, true);
    EXPECT_EQ(m.number(Manager::kBrushGroupCollapseStatus), 12);
    m.setGroupCollapsed(4, false);
    EXPECT_EQ(m.number(Manager::kBrushGroupCollapseStatus), 4);
    m.setGroupCollapsed(0, true);
    m.setGroupCollapsed(-3, true);
    EXPECT_EQ(m.number(Manager::kBrushGroupCollapseStatus), 4);
    EXPECT_FALSE(m.isGroupCollapsed(0));
}

TEST_F(ModelessDialogs, ResetsPutPlacesBackAndKeepVisibility) {
    // Each call starts from defaults, since the reset before it left a mix of values. The x values
    // 1, 3 and 5 differ per window, so a failed check shows whose place was kept or lost.
    auto dirty = [&] {
        for (int v = 0; v < Manager::kValueCount; ++v) {
            omUserPreference::resetByName(Manager::keyOf(static_cast<Manager::Value>(v)));
        }
        m.setPosition(Manager::kBrushEditor, 1, 2);
        m.setPosition(Manager::kColorEditor, 3, 4);
        m.setPosition(Manager::kLayersEditor, 5, 6);
        m.setNumber(Manager::kBrushEditorScrollPosition, 40);
        m.setActiveTabName(u"Shape");
        m.setFlag(Manager::kBrushPaletteVisible, false);
    };
    auto x = [&](int window) {
        int px = 0, py = 0;
        m.position(window, px, py);
        return px;
    };
    dirty();
    omPreferenceResetEventHandler::broadcastReset(16, false);
    EXPECT_EQ(x(Manager::kBrushEditor), 32767);
    EXPECT_EQ(x(Manager::kColorEditor), 32767);
    EXPECT_EQ(x(Manager::kLayersEditor), 32767);
    EXPECT_EQ(m.number(Manager::kBrushEditorScrollPosition), 40) << "the default layout keeps the editor's tab";
    EXPECT_EQ(m.activeTabName(), omString::IString(u"Shape"));
    EXPECT_FALSE(m.brushPaletteVisible()) << "visibility is never reset";

    dirty();
    // Flag 1 covers the brush editor alone, together with its scroll position and tab name, while
    // 16 above moved all three windows and left those two values as they were.
    omPreferenceResetEventHandler::broadcastReset(1, false);
    EXPECT_EQ(x(Manager::kBrushEditor), 32767);
    EXPECT_EQ(x(Manager::kColorEditor), 3);
    EXPECT_EQ(m.number(Manager::kBrushEditorScrollPosition), 0);
    EXPECT_EQ(m.activeTabName(), omString::IString());

    dirty();
    omPreferenceResetEventHandler::broadcastReset(2 | 8, false);
    EXPECT_EQ(x(Manager::kBrushEditor), 1);
    EXPECT_EQ(x(Manager::kColorEditor), 32767);
    EXPECT_EQ(x(Manager::kLayersEditor), 32767);

    dirty();
    m.resetLayerEditorPlacement();
    EXPECT_EQ(x(Manager::kLayersEditor), 32767);
    EXPECT_EQ(x(Manager::kColorEditor), 3);
}

TEST_F(ModelessDialogs, PointsOverPanelsAskThePanesFirst) {
    static int toolWindowQuestions;
    toolWindowQuestions = 0;
    // The pane hook answers for x below 100; the tool-window hook counts its calls and answers for
    // y below 100. (50, 500) stops at the panes, count 0; (500, 50) and (500, 500) both go on to
    // the second hook, count 2.
    Manager::setHooks({nullptr, [](int x, int) { return x < 100; },
                       [](int, int y) { return ++toolWindowQuestions, y < 100; }});
    EXPECT_TRUE(m.isPointOverPanel(50, 500));
    EXPECT_EQ(toolWindowQuestions, 0);
    EXPECT_TRUE(m.isPointOverPanel(500, 50));
    EXPECT_FALSE(m.isPointOverPanel(500, 500));
    EXPECT_EQ(toolWindowQuestions, 2);
}

}  // namespace
