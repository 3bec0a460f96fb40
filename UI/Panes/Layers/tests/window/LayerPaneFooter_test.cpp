// The layer pane's footer and background row: the buttons and menu entries follow the enable tests, the
// blend list offers Pass Through to groups only, a drag of the opacity regulator with the mouse is one
// recorded step whose undo gives back the opacities the drag began with, a typed value is one step too,
// a refresh of the footer changes nothing of the document, a changed tooltip reaches its button, and
// the background's well ties the colour editor to the background until it is clicked again.

#include "LayerPaneTestSupport.h"

#include <cmath>

#include "Canvas/MarkingMenus/CommandItems.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneDropList.h"
#include "Toolkit/Panes/PanePopupMenu.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/Panes/Layers/BackgroundLayerLayout.h"
#include "UI/Panes/Layers/LayerDoubleStateLayoutItem.h"
#include "UI/Panes/Layers/LayerPaneFooter.h"

namespace {

using namespace layerpane_test;

class LayerPaneFooter : public LayerPaneTest {
protected:
    void SetUp() override {
        LayerPaneTest::SetUp();
        footer = window->footer();
        ASSERT_NE(footer, nullptr);
    }
    void TearDown() override {
        TpCommandContext::install(nullptr);
        LayerPaneTest::TearDown();
    }
    float opacityOf(int32_t index) const { return pm.GetLayerOpacity(index, kCurrent); }
    omString::IString menuText(int entry) {
        std::vector<om::RefPtr<TpPanePopupMenuItem>> items;
        footer->menu()->textItems(items);
        auto* text = dynamic_cast<TpPanePopupMenuTextItem*>(items.at(std::size_t(entry)).get());
        return text != nullptr ? text->text : omString::IString();
    }
    bool blendEntryShown(int entry) {
        std::vector<om::RefPtr<TpPanePopupMenuItem>> items;
        footer->blendList()->menu()->textItems(items);
        return items.at(std::size_t(entry))->visible != 0;
    }

    TpLayerPaneFooterLayout* footer = nullptr;
};

TEST_F(LayerPaneFooter, TheAddButtonFollowsTheFlipbookLimit) {
    footer->refreshButtons();
    EXPECT_FALSE(footer->addLayerButton()->isDisabled());
    document.animated = true;
    while (count() < 20) {
        addLayer(0xFF00FF00u, 8, 8, 4, 4);
    }
    footer->refreshButtons();
    EXPECT_TRUE(footer->addLayerButton()->isDisabled());
    // Without a command context the other buttons are left as they are; with one, they follow their tests.
    TpCommandContext context;
    TpCommandContext::install(&context);
    footer->refreshButtons();
    EXPECT_TRUE(footer->clearButton()->isDisabled()) << "no command manager can clear";
    EXPECT_FALSE(footer->menuButton()->isDisabled());
}

TEST_F(LayerPaneFooter, TheLockEntryReadsUnlockWhenEverySelectedLayerIsLocked) {
    TpCommandContext context;
    TpCommandContext::install(&context);
    const int lock = footer->menuEntry(TpLayerPaneFooterLayout::kLock);
    ASSERT_GE(lock, 0);
    footer->refreshMenu();
    EXPECT_EQ(std::string(menuText(lock).asUTF8()), "Lock Layers");
    pm.SetLayerLocked(true, 2, kCurrent);
    footer->refreshMenu();
    EXPECT_EQ(std::string(menuText(lock).asUTF8()), "UnLock Layers");
    // Choosing it unlocks them, as one recorded step.
    omActionRecorder::instance().startRecording();
    footer->onMenuAction(lock);
    omActionRecorder::instance().stopRecording();
    EXPECT_FALSE(pm.IsLayerLocked(2, kCurrent));
    EXPECT_EQ(omActionRecorder::instance().recorded().size(), 1u);
}

TEST_F(LayerPaneFooter, PassThroughIsOfferedToGroupsOnly) {
    window->refreshFooter();
    EXPECT_FALSE(blendEntryShown(20));
    EXPECT_EQ(TpLayerPaneFooterLayout::blendCommand(20), 713);
    pm.GroupLayers({2}, kCurrent, true);
    rebuild();
    ASSERT_TRUE(controller->currentLayerIsGroup());
    window->refreshFooter();
    EXPECT_TRUE(blendEntryShown(20));
    // A mode the list does not hold shows as Normal.
    EXPECT_EQ(TpLayerPaneFooterLayout::blendEntry(7), TpLayerPaneFooterLayout::blendEntry(0));
}

// The drag sets the layers as it goes; its end puts them back where they began and records the one
// change, so that Undo returns to the opacities the drag began with.
TEST_F(LayerPaneFooter, ARegulatorDragIsOneRecordedStepThatUndoesToTheStart) {
    pm.SetLayerOpacity(0.9f, 2, kCurrent);
    rebuild();
    const QPoint start = centreOf(footer->opacityRegulator());
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    press(start);
    moveTo(start + QPoint(0, 30));
    moveTo(start + QPoint(0, 60));  // 60 pixels down: 20 points less
    release(start + QPoint(0, 60));
    recorder.stopRecording();
    const float dragged = opacityOf(2);
    EXPECT_NEAR(dragged, 0.7f, 0.011f);
    ASSERT_EQ(recorder.recorded().size(), 1u);
    EXPECT_EQ(manager->numGroups(true), 1);
    EXPECT_FALSE(controller->isChangingOpacity());
    ASSERT_TRUE(undo());
    EXPECT_NEAR(opacityOf(2), 0.9f, 1e-6f);
    ASSERT_TRUE(redo());
    EXPECT_NEAR(opacityOf(2), dragged, 1e-6f);
    // The recording replays to the same opacity.
    ASSERT_TRUE(undo());
    omPlaybackResult result;
    EXPECT_TRUE(recorder.play(result));
    EXPECT_NEAR(opacityOf(2), dragged, 1e-6f);
}

TEST_F(LayerPaneFooter, ATypedValueIsOneStepAndAFooterRefreshChangesNothing) {
    const float before = opacityOf(2);
    const int modified = document.count;
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    window->refreshFooter();
    footer->showOpacity(0.25f);
    window->refreshLayers(true, true, true);
    EXPECT_EQ(document.count, modified);
    EXPECT_EQ(opacityOf(2), before);
    EXPECT_TRUE(recorder.recorded().empty());
    // What the regulator reports for a typed value: final and ended at once.
    footer->opacityRegulator()->regulatorChanged.emitArgs<std::int32_t, bool, bool, bool>(40, true, true, false);
    recorder.stopRecording();
    EXPECT_NEAR(opacityOf(2), 0.4f, 1e-6f);
    EXPECT_EQ(recorder.recorded().size(), 1u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(opacityOf(2), before);
}

TEST_F(LayerPaneFooter, AnEmptyOrLockedSelectionDisablesTheOpacityControls) {
    window->refreshFooter();
    EXPECT_TRUE(footer->opacityRegulator()->isInteractive());
    pm.SetLayerLocked(true, 2, kCurrent);
    window->refreshFooter();
    EXPECT_FALSE(footer->opacityRegulator()->isInteractive());
    ASSERT_NE(footer->blendList()->rep(), nullptr);
    EXPECT_EQ(footer->blendList()->rep()->state(), omUI::WindowLayoutItemRep::kDisabled);
}

TEST_F(LayerPaneFooter, AChangedTooltipReachesItsButton) {
    footer->addLayerButton()->setLabel(omString::IString(u"stale"));
    footer->clearButton()->setLabel(omString::IString(u"stale"));
    commandItemChanged().emitUInt(590);
    EXPECT_EQ(std::string(footer->addLayerButton()->label().asUTF8()), commandItemTooltip(590, false));
    EXPECT_EQ(std::string(footer->clearButton()->label().asUTF8()), "stale") << "another command's button";
}

class RecordingEditor : public TpQColorEditorWindowController {
public:
    void showEditor() override { ++shows; }
    void pick(const QColor& color) { emit activeColorChanged(color); }
    int shows = 0;
};

class LayerPaneBackground : public LayerPaneTest {
protected:
    void SetUp() override {
        LayerPaneTest::SetUp();
        TpQColorEditorWindowController::install(&editor);
        background = rows->backgroundRow();
        ASSERT_NE(background, nullptr);
        ASSERT_TRUE(background->isVisible());
    }
    void TearDown() override {
        TpQColorEditorWindowController::install(nullptr);
        LayerPaneTest::TearDown();
    }
    const PaintColor& stored() { return *pm.GetBackgroundColor(kCurrent); }

    RecordingEditor editor;
    TpBackgroundLayerLayout* background = nullptr;
};

TEST_F(LayerPaneBackground, TheWellTiesTheEditorUntilItIsClickedAgain) {
    click(centreOf(background->well()));
    ASSERT_TRUE(background->isLinked());
    EXPECT_EQ(editor.shows, 1);
    editor.pick(QColor(255, 0, 0));
    EXPECT_NEAR(stored().red + stored().blue, 1.0f, 1e-4f) << "red, in either byte order";
    EXPECT_NEAR(stored().green, 0.0f, 1e-4f);
    // The eyedropper keeps the tie; any other tool ends it.
    TpPindleToolManager::instance().toolChangedCallbacks.emitInt(7);
    EXPECT_TRUE(background->isLinked());
    TpPindleToolManager::instance().toolChangedCallbacks.emitInt(3);
    EXPECT_FALSE(background->isLinked());
    click(centreOf(background->well()));
    ASSERT_TRUE(background->isLinked());
    click(centreOf(background->well()));
    EXPECT_FALSE(background->isLinked());
    // Untied, the editor's colours no longer reach the document.
    const PaintColor before = stored();
    editor.pick(QColor(0, 0, 255));
    EXPECT_EQ(stored().blue, before.blue);
}

TEST_F(LayerPaneBackground, ATransparentBlackFromTheEditorHidesTheBackground) {
    const PaintColor before = stored();
    ASSERT_TRUE(pm.IsBackgroundVisible(kCurrent));
    click(centreOf(background->well()));
    editor.pick(QColor(0, 0, 0, 0));
    EXPECT_FALSE(pm.IsBackgroundVisible(kCurrent));
    EXPECT_EQ(stored().red, before.red);
    EXPECT_EQ(stored().alpha, before.alpha);
    settle();
    EXPECT_EQ(background->eye()->state(), 2) << "the eye closes";
    EXPECT_FALSE(background->well()->isInteractive()) << "a hidden background's well takes no clicks";
    // Its eye shows it again.
    click(centreOf(background->eye()));
    EXPECT_TRUE(pm.IsBackgroundVisible(kCurrent));
}

}  // namespace
