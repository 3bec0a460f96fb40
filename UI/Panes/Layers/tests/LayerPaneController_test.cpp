// The layer pane's controller over the real paint manager: update blocking, the enable tests, and each
// layer operation submitted through the recorder, undone in one step and replayed to the same stack.

#include <QAbstractButton>
#include <QMessageBox>
#include <functional>
#include <string>

#include "../../../../Commands/tests/ActionTestSupport.h"
#include "../../../../Commands/tests/DocumentTestSupport.h"
#include "Commands/Actions/LayerActions.h"
#include "Canvas/Drawing/TextLayerImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Text/LayerTextObj.h"
#include "UI/Dialogs/Text/EditTextLayerController.h"
#include "UI/Dialogs/Text/TextEditorDialog.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "native/MessageBox.h"

namespace {

using doctest::DocumentPrint;
// Passed wherever the paint manager takes a stack, and in places such as nameAt(kCurrent) also as
// a layer index, where it selects the current layer.
constexpr int32_t kCurrent = PaintManager::kCurrent;

// Turns plain text into RTF by way of a text object with a single run, because the add-text
// operation takes its text in that form.
omString::IString rtfOf(const char* typed) {
    const char* runs[] = {typed};
    const float origin[2] = {0, 0};
    const om::RefPtr<LayerTextObj> text(new LayerTextObj(runs, nullptr, 1, 1, 1, 0, origin));
    return TextLayerRtfConverter::instance().toRtf(*text);
}

// Counts the message boxes answered since SetUp. It lives outside the fixture because the answerer
// is a plain function that cannot reach fixture members.
int g_boxes = 0;
QMessageBox::StandardButton g_answer = QMessageBox::Ok;

QAbstractButton* answerBox(QMessageBox& box) {
    ++g_boxes;
    // Qt returns null here if the box has no such button, so g_answer must name one that the box
    // under test offers.
    return box.button(g_answer);
}

// Handles differ between a run and its replay; the rest must not.
DocumentPrint withoutHandles(DocumentPrint p) {
    // The print came in by value, so the caller's copy keeps its handles.
    for (auto& layer : p.layers) {
        layer.handle = 0;
    }
    return p;
}

// Puts a real controller on the fixture's document, with a fake clock and message pump behind the
// recorder. The test document starts with two layers, the upper one current; layers are numbered
// from 1 at the bottom.
class LayerPaneControllerTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since the lines below need its slot.
        DocumentTest::SetUp();
        setActionTimeSource(&clock);
        omActionRecorder::instance().setMessagePump(&pump);
        resetActionRecorder();
        TpLayerPaneController::install(&ctl);
        ctl.setLayerStack(slot);
        // ctl is a member and lives on when a test calls TearDown and SetUp between its cases, so
        // its name counters have to be started again by hand.
        ctl.resetNameCounters();
        installTextLayerRtf();
        installTextLayerRendering();
        native::setMessageBoxAnswerer(answerBox);
        g_boxes = 0;
        g_answer = QMessageBox::Ok;
    }
    void TearDown() override {
        native::setMessageBoxAnswerer(nullptr);
        // The dialog hook is static and may hold a lambda over a test's locals, so it is cleared
        // before the next test or case can call it.
        TpLayerPaneControllerImpl::renameDialog() = nullptr;
        resetActionRecorder();
        // The recorder and the time source outlive the fixture. Their pointers to pump and clock
        // are taken back before those members go away.
        omActionRecorder::instance().setMessagePump(nullptr);
        setActionTimeSource(nullptr);
        DocumentTest::TearDown();
    }

    int32_t count() const { return pm.GetLayerCount(kCurrent, true); }
    void makeCurrent(int32_t index) { pm.SetCurrentLayer(index, kCurrent, false, false, true); }
    int64_t handleAt(int32_t index) const { return pm.GetLayerHandle(index, kCurrent, true); }
    std::string nameAt(int32_t index) const { return pm.GetLayerName(index, kCurrent).asUTF8(); }
    // Setting a stack up is no part of the history the test looks at.
    void settle() { manager->clearAllGroups(); }

    // Runs the operation while recording; it must add exactly one undo step that restores the stack, and
    // the replay of the recording on the restored stack must give the same stack again.
    void checkRecordedStep(const std::function<void()>& operation) {
        // Undo and replay create layers with new handles, so the prints are compared without them.
        const DocumentPrint before = withoutHandles(print());
        const int groups = manager->numGroups(true);
        omActionRecorder& recorder = omActionRecorder::instance();
        recorder.startRecording();
        operation();
        recorder.stopRecording();
        const DocumentPrint after = withoutHandles(print());
        // Without this, an operation that does nothing would pass the comparisons below. A failed
        // ASSERT only leaves this helper, so the calling test still goes on to its own checks.
        ASSERT_NE(describe(before), describe(after)) << "the operation changed nothing";
        ASSERT_EQ(recorder.recorded().size(), 1u);
        // One recorded action has to close exactly one undo group; two groups would leave the
        // stack half restored after the single undo below.
        EXPECT_EQ(manager->numGroups(true), groups + 1);
        ASSERT_TRUE(undo());
        EXPECT_EQ(describe(withoutHandles(print())), describe(before));
        ctl.onDocumentOpened();  // a replay starts as on a freshly opened document
        omPlaybackResult result;
        EXPECT_TRUE(recorder.play(result));
        EXPECT_EQ(describe(withoutHandles(print())), describe(after));
    }

    FakeClock clock;
    // Holds a reference to clock, so clock must stay declared before it.
    FakePump pump{clock};
    TpLayerPaneControllerImpl ctl;
};

TEST_F(LayerPaneControllerTest, UpdateBlocksNestAndRefreshOnceAtTheLastUnblock) {
    // Refreshes are counted from here, because setting up the fixture may already have caused
    // some.
    const int start = ctl.refreshCount();
    ctl.blockUpdates(true, true);
    ctl.blockUpdates(true, true);
    ctl.blockUpdates(false, true);
    EXPECT_EQ(ctl.refreshCount(), start);
    EXPECT_EQ(ctl.updateBlockCount(), 1);
    // The second unblock brings the count from 1 to 0, and only that step refreshes; the inner one
    // above did not.
    ctl.blockUpdates(false, true);
    EXPECT_EQ(ctl.refreshCount(), start + 1);
    // Below 0 the count stays 0, and the pane still refreshes.
    ctl.blockUpdates(false, true);
    EXPECT_EQ(ctl.updateBlockCount(), 0);
    EXPECT_EQ(ctl.refreshCount(), start + 2);
    // With false as second argument, even an unblock at 0 refreshes nothing.
    ctl.blockUpdates(false, false);
    EXPECT_EQ(ctl.refreshCount(), start + 2);
    // An open undo group blocks the pane until it closes.
    setCurrentUndoGroupBlocking(manager->newGroup("G", false, true));
    EXPECT_EQ(ctl.updateBlockCount(), 1);
    // Ending the undo group's block is the third refresh since start, after the last unblock and
    // the extra one at 0.
    setCurrentUndoGroupBlocking(nullptr);
    EXPECT_EQ(ctl.updateBlockCount(), 0);
    EXPECT_EQ(ctl.refreshCount(), start + 3);
}

TEST_F(LayerPaneControllerTest, EnableTestsFollowTheStack) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        bool addLayer, mergeDown, deleteSelected, groupLayers;
    };
    // The four flags follow the order of the struct: add, merge down, delete, group. The flipbook
    // cases sit on both sides of the limit: at 20 layers neither adding nor grouping is allowed,
    // at 19 both are, as a group takes up an entry of its own.
    const Case cases[] = {
        {"two layers, the top current", [] {}, true, true, true, true},
        {"the bottom layer current", [this] { this->makeCurrent(1); }, true, false, true, true},
        {"the layer below locked", [this] { this->pm.SetLayerLocked(true, 1, kCurrent); }, true, false, true, true},
        {"the current layer locked", [this] { this->pm.SetLayerLocked(true, 2, kCurrent); }, true, false, false, true},
        {"the layer below a group",
         [this] {
             // Grouping layer 1 puts the group at index 2 and moves the upper layer to 3, so layer
             // 3 then has a group directly below it.
             this->pm.GroupLayers({1}, kCurrent, false);
             this->makeCurrent(3);
         },
         true, false, true, true},
        {"a flipbook of 20 layers",
         [this] {
             this->document.animated = true;
             while (this->count() < 20) this->addLayer(0xFF000000u, 0, 0, 1, 1);
         },
         false, true, true, false},
        {"a flipbook of 19 layers",
         [this] {
             this->document.animated = true;
             while (this->count() < 19) this->addLayer(0xFF000000u, 0, 0, 1, 1);
         },
         true, true, true, true},
        {"a group nested 10 deep",
         [this] {
             // Each pass groups whatever is current, which builds the nesting one level at a time.
             // The topmost entry is then made current.
             for (int i = 0; i < 10; ++i) this->pm.GroupLayers({this->pm.GetCurrentLayerIndex(kCurrent)}, kCurrent, true);
             this->makeCurrent(this->count());
         },
         true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case on a fresh document. Closing first and opening second keeps the calls
        // paired, since the framework runs SetUp before the test and TearDown after it.
        TearDown();
        SetUp();
        c.setup();
        EXPECT_EQ(ctl.canAddLayer(), c.addLayer);
        EXPECT_EQ(ctl.canMergeDown(), c.mergeDown);
        EXPECT_EQ(ctl.canDeleteSelectedLayers(), c.deleteSelected);
        EXPECT_EQ(ctl.canGroupLayers(), c.groupLayers);
    }
}

TEST_F(LayerPaneControllerTest, DeleteWithATemporaryLayerNeedsAnotherLayer) {
    // One real layer and the temporary one above it: nothing may be deleted.
    makeCurrent(2);
    // The upper layer is removed first, so that the layer added next is the second of two and can
    // be flagged as the temporary one.
    pm.DeleteCurrentLayer(kCurrent);
    addLayer(0xFF00FF00u, 0, 0, 4, 4);
    // The flag is added to the bits the layer already has instead of replacing them.
    pm.SetLayerFlags(pm.GetLayerFlags(handleAt(2), kCurrent) | TpLayerPaneControllerImpl::kTemporaryLayerFlag,
                     handleAt(2), kCurrent);
    ASSERT_EQ(ctl.temporaryLayerIndex(), 2);
    // The stack holds two layers but only one is listed, and deleting and merging go by what is
    // listed.
    EXPECT_EQ(ctl.listedLayerCount(), 1);
    EXPECT_FALSE(ctl.canDeleteSelectedLayers());
    EXPECT_FALSE(ctl.canMergeAll());
}

TEST_F(LayerPaneControllerTest, LayerEditEnableTestsFollowTheCurrentLayer) {
    constexpr uint32_t kTextFlag = 0x4;
    // Sets bits on top of the existing flags. The text cases mark a layer this way without giving
    // it a text object.
    const auto flag = [this](int32_t index, uint32_t bits) {
        this->pm.SetLayerFlags(this->pm.GetLayerFlags(this->handleAt(index), kCurrent) | bits, this->handleAt(index),
                               kCurrent);
    };
    // Puts a 40 by 40 selection mask on the stack. The ASSERT ends only this lambda; it is there
    // to report a case that runs without its mask.
    const auto select = [this] {
        const float square[] = {0, 0, 40, 0, 40, 40, 0, 40};
        this->pm.GetLayerStack(this->slot)->MaskAll();
        this->pm.AddPolygonToSelection(square, 4, this->slot);
        this->pm.UpdateSelectionState(this->slot);
        ASSERT_TRUE(this->pm.HasSelection(this->slot));
    };
    struct Case {
        const char* name;
        std::function<void()> setup;
        // text comes last with a default, so the cases without a text layer can leave it out.
        bool clear, edit, editText, rasterize, transformSelected, transformInSelection, transformCurrent,
            outsideLockedGroups, text = false;
    };
    const Case cases[] = {
        {"a plain layer", [] {}, true, true, false, false, true, true, true, true},
        {"hidden", [this] { this->pm.SetLayerVisible(false, 2, kCurrent, 0); },
         false, false, false, false, false, false, false, true},
        {"locked", [this] { this->pm.SetLayerLocked(true, 2, kCurrent); },
         false, false, false, false, false, false, false, true},
        {"a text layer", [&] { flag(2, kTextFlag); }, false, true, true, true, false, true, false, true, true},
        {"a text layer keeping its transparency",
         [&] {
             // Compared with the case above, keeping the transparency takes away only editing the
             // text; the layer can still be rasterized.
             flag(2, kTextFlag);
             this->pm.SetLayerPreserveTransparency(1, 2, kCurrent);
         },
         false, true, false, true, false, true, false, true, true},
        {"a locked text layer",
         [&] {
             flag(2, kTextFlag);
             this->pm.SetLayerLocked(true, 2, kCurrent);
         },
         false, false, false, false, false, false, false, true, true},
        {"a group", [this] { this->pm.GroupLayers({2}, kCurrent, true); },
         true, true, false, false, true, true, false, true},
        {"a group under a selection mask",
         [&] {
             // The same group without a mask can be transformed. Under a mask the group is
             // refused, while the single layer of the next case is not.
             this->pm.GroupLayers({2}, kCurrent, true);
             select();
         },
         true, true, false, false, false, false, false, true},
        {"one layer under a selection mask", [&] { select(); }, true, true, false, false, true, true, true, true},
        // A locked group locks what it holds.
        {"inside a locked group",
         [this] {
             // The group lands at index 3 and is the locked one. Layer 2 has no lock of its own,
             // so each refusal expected here comes from its parent.
             this->pm.GroupLayers({2}, kCurrent, false);
             this->pm.SetLayerLocked(true, 3, kCurrent);
             this->makeCurrent(2);
         },
         false, false, false, false, false, false, false, false},
        {"a group inside a locked group",
         [this] {
             // Wrapping layer 2 gives group 3, and wrapping that gives group 4. Only the outer
             // group is locked and the inner one is current, which shows that the lock reaches
             // down through groups as well.
             this->pm.GroupLayers({2}, kCurrent, false);
             this->pm.GroupLayers({3}, kCurrent, false);
             this->pm.SetLayerLocked(true, 4, kCurrent);
             this->makeCurrent(3);
         },
         false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setup();
        EXPECT_EQ(ctl.canClearLayer(), c.clear);
        EXPECT_EQ(ctl.canEditCurrentLayer(), c.edit);
        EXPECT_EQ(ctl.canEditTextLayer(), c.editText);
        EXPECT_EQ(ctl.canRasterizeTextLayer(), c.rasterize);
        EXPECT_EQ(ctl.selectionHasTextLayer(), c.text);
        EXPECT_EQ(ctl.canTransformSelectedLayers(), c.transformSelected);
        EXPECT_EQ(ctl.canTransformLayersInSelection(), c.transformInSelection);
        EXPECT_EQ(ctl.canTransformCurrentLayer(), c.transformCurrent);
        EXPECT_EQ(ctl.selectionOutsideLockedGroups(), c.outsideLockedGroups);
    }
}

TEST_F(LayerPaneControllerTest, MergeEnableTestsAskThePaintManager) {
    // Two visible layers merge; hidden ones leave nothing to merge visible, and a hidden one can be deleted.
    EXPECT_TRUE(ctl.canMergeVisible());
    EXPECT_FALSE(ctl.canDeleteHiddenLayers());
    // Hiding one of two layers leaves a single visible one, which turns both answers round.
    pm.SetLayerVisible(false, 1, kCurrent, 0);
    EXPECT_FALSE(ctl.canMergeVisible());
    EXPECT_TRUE(ctl.canDeleteHiddenLayers());
    // The selection is one layer until the pane's rows exist: merging it with nothing is refused.
    EXPECT_FALSE(ctl.canMergeLayers());
}

// Supplies the least a window controller needs; the test only uses the callback lists it inherits.
struct FakeWindowController : TpMainWindowController {
    bool createWindows() override { return true; }
    bool openPath(const omString::IString&) override { return false; }
};

TEST_F(LayerPaneControllerTest, FollowsTheWindowControllersDocuments) {
    FakeWindowController windows;
    ctl.connectToWindowController(windows);
    // A second connection would make each event refresh twice, and the count after the first new
    // document would be off by one.
    ctl.connectToWindowController(windows);  // connected once only
    int32_t number = 0;
    // Uses up the first name, so that getting Layer1 again further down proves that the counter
    // was started anew.
    ctl.nextLayerName(number);
    ctl.setLayersChanged(false);
    const int refreshes = ctl.refreshCount();

    // Set before the event goes out, because isFlipbookDocument is checked against the document as
    // it stands then.
    document.animated = true;
    windows.newDocumentCallbacks.emitArgs<TpPindleDocument*>(&document);
    EXPECT_EQ(ctl.refreshCount(), refreshes + 1);
    EXPECT_TRUE(ctl.isFlipbookDocument());
    EXPECT_TRUE(ctl.layersChanged());
    EXPECT_EQ(ctl.layerStack(), slot);
    EXPECT_EQ(std::string(ctl.nextLayerName(number).asUTF8()), "Layer1");  // the counters start again

    ctl.setLayersChanged(false);
    // Closing marks the layers as changed but is not among the refreshes counted at the end.
    windows.documentClosedCallbacks.emitArgs<TpPindleDocument*>(&document);
    EXPECT_TRUE(ctl.layersChanged());
    document.animated = false;
    windows.newDocumentCallbacks.emitArgs<TpPindleDocument*>(&document);
    EXPECT_FALSE(ctl.isFlipbookDocument());

    // A controller that goes first takes its connections with it.
    {
        // Destroyed at the end of this block. The event sent after it would reach a dead object if
        // its connections were still in place.
        TpLayerPaneControllerImpl other;
        other.connectToWindowController(windows);
    }
    windows.newDocumentCallbacks.emitArgs<TpPindleDocument*>(&document);
    // Three new-document events since the start, so three refreshes; the close in between and the
    // second controller add none.
    EXPECT_EQ(ctl.refreshCount(), refreshes + 3);
}

TEST_F(LayerPaneControllerTest, RotateAndClearAreRecorded) {
    const std::string before = describe(print());
    const int groups = manager->numGroups(true);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    // Rotating changes the stack at once, and leaves one recorded action and one undo group.
    ctl.rotatePivot();
    recorder.stopRecording();
    EXPECT_NE(describe(print()), before);
    EXPECT_EQ(recorder.recorded().size(), 1u);
    EXPECT_EQ(manager->numGroups(true), groups + 1);
    // Clearing is the tools' (they know the selection): the pane records the request only.
    recorder.startRecording();
    // A new recording drops the earlier one, so the single entry expected below is the clear
    // request and not the rotation.
    ctl.clearLayer();
    recorder.stopRecording();
    ASSERT_EQ(recorder.recorded().size(), 1u);
    EXPECT_STREQ(recorder.recorded()[0]->typeName().c_str(), "Clear");
}

TEST_F(LayerPaneControllerTest, RenameRecordsNothingUnlessConfirmed) {
    omActionRecorder& recorder = omActionRecorder::instance();
    int asked = 0;
    const auto run = [&] {
        recorder.startRecording();
        ctl.renameCurrentLayer();
        recorder.stopRecording();
    };
    // No hook is installed yet, so nothing can be asked; the count of 1 further down comes from
    // the second run alone.
    run();  // no dialog
    TpLayerPaneControllerImpl::renameDialog() = [&](TpRenameLayerRequest& request) {
        ++asked;
        EXPECT_EQ(std::string(request.name.asUTF8()), nameAt(2));
        // The name is changed before the dialog reports a cancel, which proves that the false
        // result decides and not the edited request.
        request.name = omString::IString(u"Ink");
        return false;
    };
    om::RefPtr<ilImage> label(new ilKVMemoryImg(8, 4, 1, 4, ilUChar, ilInterleaved));
    pm.SetLayerLabelImage(label.get(), handleAt(2), kCurrent);
    run();  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(recorder.recorded().empty());
    EXPECT_NE(nameAt(2), "Ink");
    // A cancelled rename must give back any update block it took, or the pane would stop
    // refreshing.
    EXPECT_EQ(ctl.updateBlockCount(), 0);
}

TEST_F(LayerPaneControllerTest, TextLayerCommands) {
    // No text adds nothing, and the stack is refreshed all the same.
    const int refreshes = ctl.refreshCount();
    // Operation 602 run directly with its text adds the layer itself; the same number given to
    // executeCommand at the end of this test opens the editor instead.
    ctl.executeLayersEditorOperation(602, {2}, slot, omString::IString());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(ctl.refreshCount(), refreshes + 1);

    // A new text layer is one recorded step, named like every new layer of the document: done again in a
    // document whose counters start afresh, it has the same name.
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    omActionRecorder::instance().submit(new TpLayersEditorOperationAction(602, {2}, slot, rtfOf("Ink")), true);
    recorder.stopRecording();
    EXPECT_EQ(recorder.recorded().size(), 1u);
    ASSERT_EQ(count(), 3);
    const std::string name = nameAt(kCurrent);
    EXPECT_EQ(name.rfind("Layer", 0), 0u) << name;
    ASSERT_TRUE(undo());
    ASSERT_EQ(count(), 2);
    // With the counter started again, the second submission has to arrive at the same name as the
    // first, as it would when replayed in another document.
    ctl.resetNameCounters();
    omActionRecorder::instance().submit(new TpLayersEditorOperationAction(602, {2}, slot, rtfOf("Ink")), true);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(nameAt(kCurrent), name);
    ASSERT_TRUE(pm.IsTextLayer(kCurrent, kCurrent));
    const LayerTextObj* text = pm.GetLayerTextObj(handleAt(kCurrent), kCurrent);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetRunText(0), "Ink");
    // The first submission was undone before the second, so one group is left.
    EXPECT_EQ(manager->numGroups(true), 1);

    // Rasterizing leaves a paint layer, undone in one step; it runs at once, unrecorded.
    EXPECT_TRUE(ctl.canRasterizeTextLayer());
    // Clears the history, so that the one group counted below belongs to the rasterizing.
    settle();
    recorder.startRecording();
    EXPECT_TRUE(ctl.executeCommand(621, false));
    recorder.stopRecording();
    EXPECT_TRUE(recorder.recorded().empty());
    // The value has the 0x4 bit clear, the one that the enable tests above set to mark a text
    // layer.
    EXPECT_EQ(pm.GetLayerFlags(handleAt(kCurrent), kCurrent), 161u);
    EXPECT_FALSE(pm.IsTextLayer(kCurrent, kCurrent));
    EXPECT_EQ(ctl.updateBlockCount(), 0);
    EXPECT_EQ(manager->numGroups(true), 1);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(pm.IsTextLayer(kCurrent, kCurrent));

    // Add Text Layer and Edit Text Layer open the text editor.
    TpQTextEditorDialog& editor = TpEditTextLayerController::instance().editorDialog();
    for (const int32_t command : {602, 603}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(ctl.executeCommand(command, false));
        EXPECT_TRUE(editor.isOpen());
        // The editor belongs to a shared controller, so it is closed again before the next command
        // and the tests that follow.
        editor.reject();
        EXPECT_FALSE(editor.isOpen());
    }
}

TEST_F(LayerPaneControllerTest, CurrentLayerChangesAreRecordedAndReplay) {
    // The third layer goes on top and becomes the current one, so the walk below starts at 3.
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    // Leaves a block open on purpose: selecting a layer has to bring the count back to 0 whatever
    // it was.
    ctl.blockUpdates(true, false);
    ctl.selectLayerBelow();  // 3 to 2, whatever block was left open
    EXPECT_EQ(ctl.updateBlockCount(), 0);
    ctl.selectLayerBelow();
    ctl.selectLayerBelow();  // already at the bottom: nothing
    ctl.setCurrentLayer(1);  // already current: nothing
    ctl.selectLayerAbove();
    ctl.changeCurrentLayer(slot, 3);
    ctl.selectLayerAbove();  // already at the top: nothing
    recorder.stopRecording();
    EXPECT_EQ(pm.GetCurrentLayerIndex(kCurrent), 3);
    // Four real moves: 3 to 2, 2 to 1, 1 to 2 and 2 to 3. The calls that change nothing leave no
    // entry.
    EXPECT_EQ(recorder.recorded().size(), 4u);
    // The recording ends on layer 3, so the replay starts from another layer; otherwise an empty
    // replay would pass too.
    makeCurrent(1);
    omPlaybackResult result;
    EXPECT_TRUE(recorder.play(result));
    EXPECT_EQ(pm.GetCurrentLayerIndex(kCurrent), 3);
}

TEST_F(LayerPaneControllerTest, EachOperationIsOneRecordedStepThatReplays) {
    // setup runs before the recording and outside the history, operation is what gets recorded,
    // and check looks at the stack after the replay.
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> operation;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"add at entry 0 goes to the bottom", [] {},
         [this] { this->ctl.executeCommand(590, true); },
         [this] {
             EXPECT_EQ(this->count(), 3);
             EXPECT_EQ(this->nameAt(1), "Layer1");
         }},
        {"add above the selection", [this] { this->makeCurrent(1); },
         [this] { this->ctl.addLayer(false); },
         [this] { EXPECT_EQ(this->nameAt(2), "Layer1"); }},
        {"add at entry -1 goes above the listed layers", [] {},
         [this] {
             // Submitted straight to the recorder, because entry -1 is given here as part of the
             // action instead of being worked out by a pane command.
             omActionRecorder::instance().submit(
                 new TpLayersEditorOperationAction(590, {-1}, this->slot, omString::IString()), true);
         },
         [this] { EXPECT_EQ(this->nameAt(3), "Layer1"); }},
        {"add into an expanded group",
         [this] {
             this->pm.GroupLayers({1}, kCurrent, true);
             // The group made from layer 1 sits at index 2. With it current and expanded, the new
             // layer has to land inside it, at depth 1.
             this->makeCurrent(2);
         },
         [this] { this->ctl.addLayer(false); },
         [this] {
             // getSelectedLayers gives handles, so the new layer's handle is turned into an index
             // before its depth is asked for.
             const int32_t added = this->pm.GetLayerIndex(this->ctl.getSelectedLayers().at(0), kCurrent, 0, true);
             EXPECT_EQ(this->pm.GetLayerDepth(added, kCurrent, true), 1) << "index " << added;
         }},
        {"delete", [] {}, [this] { this->ctl.executeCommand(592, false); },
         [this] { EXPECT_EQ(this->count(), 1); }},
        {"group", [] {}, [this] { this->ctl.groupSelectedLayers(); },
         [this] {
             EXPECT_EQ(this->count(), 3);
             EXPECT_EQ(this->nameAt(3), "Group1");
         }},
        {"ungroup",
         [this] {
             this->pm.GroupLayers({2}, kCurrent, true);
             // Layer 2 is wrapped by a group at index 3. Ungrouping has to start from the group
             // and leaves the two original layers.
             this->makeCurrent(3);
         },
         [this] { this->ctl.ungroupSelectedLayers(); },
         [this] { EXPECT_EQ(this->count(), 2); }},
        {"merge down onto a hidden layer",
         [this] { this->pm.SetLayerVisible(false, 1, kCurrent, 0); },
         [this] { this->ctl.mergeDown(); },
         [this] {
             EXPECT_EQ(this->count(), 1);
             // The operation has run twice by now, once live and once replayed, yet one box was
             // shown: the replay does not ask again.
             EXPECT_EQ(g_boxes, 1);
         }},
        {"merge all drops the hidden layers",
         [this] {
             // Three layers, the top one hidden and the middle one locked. The single layer that
             // remains must take over neither state.
             this->addLayer(0xFF00FF00u, 8, 8, 4, 4);
             this->pm.SetLayerVisible(false, 3, kCurrent, 0);
             this->pm.SetLayerLocked(true, 2, kCurrent);
         },
         [this] { this->ctl.mergeAll(); },
         [this] {
             EXPECT_EQ(this->count(), 1);
             EXPECT_TRUE(this->pm.IsLayerVisible(1, kCurrent));
             EXPECT_FALSE(this->pm.IsLayerLocked(1, kCurrent));
         }},
        {"lock", [] {}, [this] { this->ctl.executeCommand(595, false); },
         [this] { EXPECT_TRUE(this->pm.IsLayerLocked(2, kCurrent)); }},
        {"hide", [] {}, [this] { this->ctl.executeCommand(597, false); },
         [this] { EXPECT_FALSE(this->pm.IsLayerVisible(2, kCurrent)); }},
        {"blend mode", [] {}, [this] { this->ctl.executeCommand(615, false); },
         [this] { EXPECT_EQ(this->pm.GetLayerBlendMode(this->handleAt(2), kCurrent), 1); }},
        {"colour label", [] {}, [this] { this->ctl.applyColorLabelCommand(642, 2); },
         [this] { EXPECT_EQ(this->pm.GetLayerColorLabel(2, kCurrent), 3); }},
        {"duplicate", [] {}, [this] { this->ctl.executeCommand(599, false); },
         [this] {
             EXPECT_EQ(this->count(), 3);
             // One handle and not two, although the duplicate was made both live and in the
             // replay.
             EXPECT_EQ(this->ctl.newLayerHandles().size(), 1u);
         }},
        {"move kind 1 onto the top layer's place", [] {},
         [this] { this->ctl.submitReorder({1}, 2, 1); },
         [] {}},
        {"move kind 2 into a group",
         [this] { this->pm.GroupLayers({2}, kCurrent, true); },
         [this] { this->ctl.submitReorder({1}, 3, 2); },
         [this] { EXPECT_EQ(this->pm.GetLayerDepth(1, kCurrent, true), 1); }},
        {"move kind 3 below a layer", [this] { this->addLayer(0xFF00FF00u, 8, 8, 4, 4); },
         [this] { this->ctl.submitReorder({3}, 1, 3); },
         [] {}},
        {"move kind 4 to the bottom", [this] { this->addLayer(0xFF00FF00u, 8, 8, 4, 4); },
         [this] { this->ctl.submitReorder({3}, 1, 4); },
         [] {}},
        {"rename through the dialog",
         [this] {
             om::RefPtr<ilImage> label(new ilKVMemoryImg(8, 4, 1, 4, ilUChar, ilInterleaved));
             this->pm.SetLayerLabelImage(label.get(), this->handleAt(2), kCurrent);
             TpLayerPaneControllerImpl::renameDialog() = [](TpRenameLayerRequest& request) {
                 request.name = omString::IString(u"Ink");
                 return true;
             };
         },
         [this] { this->ctl.executeCommand(591, false); },
         [this] { EXPECT_EQ(this->nameAt(2), "Ink"); }},
        {"flip horizontally", [] {}, [this] { this->ctl.flipHorizontal(); }, [] {}},
        {"flip vertically", [] {}, [this] { this->ctl.flipVertical(); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setup();
        // Groups left by the setup would otherwise still be in the history that the undo step is
        // counted against.
        settle();
        checkRecordedStep([&] { c.operation(); });
        // Runs after undo and replay, so it tests what the recording reproduced and not only the
        // live result.
        c.check();
    }
}

TEST_F(LayerPaneControllerTest, AMergeWarningAnsweredCancelRecordsNothing) {
    pm.SetLayerVisible(false, 1, kCurrent, 0);
    // Both merges would touch a hidden layer and therefore ask first; cancelling has to stop them
    // before anything is submitted.
    g_answer = QMessageBox::Cancel;
    const std::string before = describe(print());
    omActionRecorder::instance().startRecording();
    ctl.mergeDown();
    ctl.mergeAll();
    omActionRecorder::instance().stopRecording();
    EXPECT_EQ(g_boxes, 2);
    EXPECT_TRUE(omActionRecorder::instance().recorded().empty());
    EXPECT_EQ(describe(print()), before);
    // Merge down of the bottom layer asks nothing and does nothing.
    makeCurrent(1);
    // The box count stays at 2: with no layer below there is nothing to warn about.
    ctl.mergeDown();
    EXPECT_EQ(g_boxes, 2);
}

TEST_F(LayerPaneControllerTest, NameCounterSkipsTakenNamesAndResets) {
    pm.SetLayerName(omString::IString(u"Layer1"), 1, kCurrent);
    pm.SetLayerName(omString::IString(u"Layer2"), 2, kCurrent);
    int32_t number = 0;
    // Layer1 and Layer2 are taken, so the counter moves on to 3 and reports that number through
    // the argument.
    EXPECT_EQ(std::string(ctl.nextLayerName(number).asUTF8()), "Layer3");
    EXPECT_EQ(number, 3);
    // No layer was given the name Layer3, so it is the counter that moves on here, not the search
    // for taken names.
    EXPECT_EQ(std::string(ctl.nextLayerName(number).asUTF8()), "Layer4");
    EXPECT_EQ(std::string(ctl.nextGroupName(number).asUTF8()), "Group1");
    ctl.onDocumentOpened();
    // Started again at the beginning, the counter skips the same two taken names and arrives at 3
    // once more.
    EXPECT_EQ(std::string(ctl.nextLayerName(number).asUTF8()), "Layer3");
    ctl.mergeAllNow();
    EXPECT_EQ(std::string(ctl.nextGroupName(number).asUTF8()), "Group1");
}

TEST_F(LayerPaneControllerTest, BlendModeNames) {
    EXPECT_EQ(std::string(TpLayerPaneControllerImpl::blendModeName(65535).asUTF8()), "Pass Through");
    EXPECT_EQ(std::string(TpLayerPaneControllerImpl::blendModeName(7).asUTF8()), "Normal");
    EXPECT_EQ(std::string(TpLayerPaneControllerImpl::blendModeName(12).asUTF8()), "Normal");
    EXPECT_EQ(TpLayerPaneControllerImpl::blendModeOfOperation(713), 65535);
    EXPECT_EQ(TpLayerPaneControllerImpl::blendModeOfOperation(714), 22);
    // 590 adds a layer, as in the cases above, and is no blend mode command; -1 says so.
    EXPECT_EQ(TpLayerPaneControllerImpl::blendModeOfOperation(590), -1);
}

TEST_F(LayerPaneControllerTest, ADropTooDeepIsRefusedAndRecordsNothing) {
    // Layer 1 is wrapped ten times, so the latest group is the innermost one. The other original
    // layer is pushed up to index 12.
    for (int i = 0; i < 10; ++i) pm.GroupLayers({1}, kCurrent, true);
    ASSERT_EQ(pm.GetLayerDepth(1, kCurrent, true), 10);
    const int32_t innermost = pm.GetLayerIndex(pm.GetLayerParentGroup(handleAt(1), kCurrent), kCurrent, 0, true);
    // A group of one layer dropped into the innermost group would reach depth 11; a lone layer reaches 10.
    pm.GroupLayers({count()}, kCurrent, true);
    // Grouping the topmost layer adds its entry at the very top, so the index held in innermost
    // still points to the same group. The layer inside the new group is at group - 1.
    const int32_t group = count();
    ASSERT_TRUE(pm.IsLayerGroup(handleAt(group), kCurrent));
    EXPECT_FALSE(ctl.canReorder({group}, innermost, 2));
    EXPECT_TRUE(ctl.canReorder({group - 1}, innermost, 2));
    omActionRecorder::instance().startRecording();
    // submitReorder has to refuse by itself, even if the caller did not ask canReorder first.
    ctl.submitReorder({group}, innermost, 2);
    omActionRecorder::instance().stopRecording();
    EXPECT_TRUE(omActionRecorder::instance().recorded().empty());
}

TEST_F(LayerPaneControllerTest, BackgroundColourInBlueFirstOrderIsSwappedAndClamped) {
    struct Case {
        bool bgra;
        PaintColor given;
        PaintColor stored;
    };
    // With blue first, red and blue change places and each part becomes a whole byte step: 0.5 is
    // 127.5 of 255, stored as 128, and 1.5 stops at full. In the other order the colour is kept as
    // given, since 0.25 would come out as about 0.251 after such rounding.
    const Case cases[] = {
        {true, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
        // Past 1 stays full instead of wrapping to 0; below 0 stays 0.
        {true, {1.5f, -0.2f, 0.5f, 1.0f}, {128 * 0.003921569f, 0.0f, 1.0f, 1.0f}},
        {false, {0.25f, 0.5f, 0.75f, 1.0f}, {0.25f, 0.5f, 0.75f, 1.0f}},
    };
    // The byte order is a static shared by the whole program, so the value found here is put back
    // after the last case.
    const bool saved = PaintColor::isBGRAOrder;
    for (const Case& c : cases) {
        PaintColor::isBGRAOrder = c.bgra;
        omActionRecorder& recorder = omActionRecorder::instance();
        // Each case starts with an empty recorder, so exactly one action must come from its own
        // call.
        resetActionRecorder();
        recorder.startRecording();
        ctl.setBackgroundColor(c.given);
        recorder.stopRecording();
        ASSERT_EQ(recorder.recorded().size(), 1u);
        const PaintColor* now = pm.GetBackgroundColor(kCurrent);
        ASSERT_NE(now, nullptr);
        // The tolerance is far below one byte step of about 0.0039, so 127 and 128 out of 255 are
        // still told apart.
        EXPECT_NEAR(now->red, c.stored.red, 1e-4f);
        EXPECT_NEAR(now->green, c.stored.green, 1e-4f);
        EXPECT_NEAR(now->blue, c.stored.blue, 1e-4f);
    }
    PaintColor::isBGRAOrder = saved;
}

}  // namespace
