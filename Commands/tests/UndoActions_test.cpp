// Undo and Redo as actions: one walk each, with the layer pane and the view held during it and one
// whole-stack redraw afterwards only when a command left it to the caller.

#include "Commands/Document/UndoActions.h"

#include "Commands/Actions/RecorderServices.h"

#include <memory>
#include <string>

#include "Commands/Document/DocumentCommands.h"
#include "DocumentTestSupport.h"

namespace {

using doctest::DocumentPrint;
using doctest::DocumentTest;

int g_refreshes = 0;

class UndoActionTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        g_refreshes = 0;
        DovezUdodHooks::stackRefreshed = [] { ++g_refreshes; };
    }
    void TearDown() override {
        DovezUdodHooks::stackRefreshed = nullptr;
        DocumentTest::TearDown();
    }
};

// A recording names its actions by type; the registry makes the same walks back from those names.
TEST_F(UndoActionTest, TheRegistryMakesThemFromTheirRecordedNames) {
    EXPECT_STREQ(TpUndoAction().typeName().c_str(), "Undo");
    EXPECT_STREQ(TpRedoAction().typeName().c_str(), "Redo");
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1}));
    for (const char* name : {"Undo", "Redo"}) {
        omActionEventList events;
        std::unique_ptr<omAction> action(omActionRegistry::instance().create(name, nullptr, events));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_STREQ(action->typeName().c_str(), name);
        EXPECT_EQ(action->split(), nullptr);
        EXPECT_EQ(action->writeProperties(), nullptr);
        ASSERT_TRUE(action->perform());
        EXPECT_EQ(pm.IsLayerLocked(1, -2), std::string(name) == "Redo") << name;
    }
}

TEST_F(UndoActionTest, AnEmptyHistoryDoesNothingVisible) {
    TpUndoAction undoAction;
    TpRedoAction redoAction;
    EXPECT_TRUE(undoAction.perform());
    EXPECT_TRUE(redoAction.perform());
    EXPECT_EQ(pane.layersChanged, 0);
    EXPECT_EQ(g_refreshes, 0);
    currentDocumentSlot()->document = nullptr;
    EXPECT_TRUE(undoAction.perform());
    currentDocumentSlot()->document = &document;
}

TEST_F(UndoActionTest, AStackRecordIsRedrawnOnceAfterTheWalk) {
    const DocumentPrint before = print();
    pm.DeleteCurrentLayer(-2);  // a layer-stack record: its undo leaves the redraw to the caller
    const DocumentPrint after = print();
    view.blocked = false;
    ASSERT_TRUE(TpUndoAction().perform());
    EXPECT_TRUE(print() == before);
    EXPECT_EQ(g_refreshes, 1);
    EXPECT_FALSE(view.blocked);
    EXPECT_EQ(pane.blocks, 0);
    EXPECT_EQ(pane.layersChanged, 1);
    ASSERT_TRUE(TpRedoAction().perform());
    EXPECT_TRUE(print() == after);
    EXPECT_EQ(g_refreshes, 2);
}

TEST_F(UndoActionTest, CommandsThatRefreshThemselvesSkipTheRedraw) {
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1}));
    view.blocked = true;
    ASSERT_TRUE(TpUndoAction().perform());
    EXPECT_FALSE(pm.IsLayerLocked(1, -2));
    EXPECT_EQ(g_refreshes, 0);
    EXPECT_TRUE(view.blocked);  // the block from before the walk is kept
    ASSERT_TRUE(TpRedoAction().perform());
    EXPECT_TRUE(pm.IsLayerLocked(1, -2));
    EXPECT_EQ(document.count, -1);  // each walk moves the change count down
}

// The Undo command's request is performed through the recorder and, while recording, kept under its
// name; playing the recording back walks the history once more.
TEST_F(UndoActionTest, RequestsAreRecordedAndReplayed) {
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1}));
    ASSERT_TRUE(TpLockLayerCommand::performCommand(false, {1}));
    omActionRecorder& recorder = omActionRecorder::instance();
    TpActionRecorderServices services;
    recorder.startRecording();
    TpActionRequest undo;
    undo.typeName = "Undo";
    services.submit(undo);
    TpActionRequest unknown;
    unknown.typeName = "NoSuchAction";
    services.submit(unknown);
    recorder.stopRecording();
    EXPECT_TRUE(pm.IsLayerLocked(1, -2));
    ASSERT_EQ(recorder.recorded().size(), 1u);
    EXPECT_STREQ(recorder.recorded()[0]->typeName().c_str(), "Undo");
    omPlaybackResult result;
    recorder.play(result);
    EXPECT_EQ(result.failures, 0);
    EXPECT_FALSE(pm.IsLayerLocked(1, -2));
    recorder.deleteRecorded();
}

}  // namespace
