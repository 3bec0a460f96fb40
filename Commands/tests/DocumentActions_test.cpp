// The layer, canvas and image actions over the real paint manager: each is performed (one undo group of
// its name), undone to the state before, and replayed from its recorded properties (the recording written
// to a file and read back) into a fresh document, where it gives the same state as the live run. Values
// a recording may carry that name no layer, or a size outside the canvas limits, are refused with nothing
// changed and no undo step.

#include <functional>

#include "ActionDocumentFixture.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/Actions/TextLayerRtf.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Text/LayerTextObj.h"

namespace {

using acttest::TempDir;

// One row of the replay table. make builds a new action when its row is reached, so its values are
// set against the document of that moment, and group is the name that the step must carry in the
// history.
struct Performed {
    const char* name;
    std::function<void()> setUp;  // run on the live and on the fresh document
    std::function<omAction*()> make;
    const char* group;
};

// The action outlives label, whose own reference ends when this function returns, so the picture
// has to be kept by the action itself. The last argument, 1, is the layer that gets the name.
omAction* renameLayer() {
    om::RefPtr<ilImage> label(new ilKVMemoryImg(8, 4, 1, 4, ilUChar, ilInterleaved));
    return new TpRenameLayerAction(true, false, omString::IString(u"Ink"), label.get(), 1);
}

// Both runs of a row are held against the same two texts, before and after. A replay that reaches
// a state other than the live run's therefore fails on its own row, and SCOPED_TRACE names that
// row.
TEST_F(DocumentActionTest, PerformedUndoneAndReplayedFromTheRecording) {
    // handleOf runs when the lambda is called, not when the table is built. After freshDocument
    // the same lambda therefore selects the new document's layer 2 and not a handle of the
    // document that went away.
    const auto selectUpper = [this] { pane.selected = {handleOf(2)}; };
    const auto none = [] {};
    const Performed cases[] = {
        {"rename", none, renameLayer, "RenameLayer"},
        {"opacity", none,
         [] {
             // The lists run side by side: layers 1 and 2, both with an old opacity of 1, go to
             // 0.5.
             return new TpLayerTransparencyAction(0.5f, {1, 1}, {1, 2});
         },
         "LayerTransparency"},
        {"current layer", none, [] { return new TpChangeLayerAction(true, -2, 1, -2, 2); },
         "ChangeLayerCommand"},
        {"background", none,
         [] {
             return new TpChangeBackgroundAction(PaintColor{1, 0, 0, 1}, false, PaintColor{1, 1, 1, 1}, true);
         },
         "ChangeBackgroundLayer"},
        {"pivot flip", selectUpper, [] { return new TpFlipPivotAction(true); }, "FlipPivot"},
        {"canvas size", none, [] { return new TpCanvasSizeAction(100, 60, 1, -1); }, "CropCommand"},
        {"image size", none, [] { return new TpImageSizeAction(32, 24, 150, 1); }, "ScaleCanvasCommand"},
        {"grow", none, [] { return new TpCanvasSizeAction(64, 40, 0, 0); }, "CropCommand"},
        {"invert", none, [] { return new TpImageColorAction(4, 0, 0, 0, false); }, "AdjustColor"},
        {"brightness", none, [] { return new TpImageColorAction(0, 0.3f, 0.2f, 0, false); }, "AdjustColor"},
        {"mirror canvas", none, [] { return new TpFlipAction(false, false); }, "FlipCommand"},
        {"flip layer", none, [] { return new TpFlipAction(true, true); }, "FlipCommand"},
        {"rotate", none, [] { return new TpRotateAction(true); }, "Rotate"},
    };
    TempDir folder;
    for (const Performed& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        const std::string before = state();
        // record performs the action as well as keeping it in the recorder, which is why the state
        // read on the next line is already the changed one.
        acttest::record({c.make()});
        const std::string after = state();
        EXPECT_NE(after, before);
        // The count of one holds only if the history was empty when the row began. The
        // freshDocument at the end of the previous row provides that.
        ASSERT_EQ(manager->numGroups(false), 1);
        EXPECT_STREQ(manager->groupAt(-1)->name(), c.group);
        ASSERT_TRUE(undo());
        EXPECT_EQ(state(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(state(), after);

        // From here on the recorder holds what was read back from the file, not the live action
        // object. A value that the action fails to write or read shows up as a different state
        // after the replay.
        acttest::reloadRecording(folder);
        freshDocument();
        c.setUp();
        // The fresh document must match the first one's starting state. Otherwise the comparison
        // after the replay would say nothing about the action.
        EXPECT_EQ(state(), before);
        // play returns the number of recorded actions that failed, so 0 means the replay was
        // performed in full.
        EXPECT_EQ(acttest::play(), 0);
        EXPECT_EQ(state(), after);
        // Drops the replayed document with its history, so the next row starts from the untouched
        // one.
        freshDocument();
    }
}

// The pivot rotation resamples once: its undo gives the layer back exactly (box and pixels), its redo gives
// the turned layer back, and its replay repeats the live run.
TEST_F(DocumentActionTest, PivotRotationUndoesExactlyAndReplaysTheLiveRun) {
    // The action is given no layer of its own; the pane's selection is put in place before it
    // runs. The same is done again for the fresh document below, since its layer 2 has to be
    // looked up there.
    pane.selected = {handleOf(2)};
    const std::string before = state();
    acttest::record({new TpRotatePivotAction(false)});
    const std::string after = state();
    ASSERT_NE(after, before);
    ASSERT_EQ(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(-1)->name(), "RotatePivot");
    ASSERT_TRUE(undo());
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(state(), after);
    TempDir folder;
    acttest::reloadRecording(folder, "recording.xml");
    freshDocument();
    pane.selected = {handleOf(2)};
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(state(), after);
}

// The flood fill records no fields: performed live it fills and undoes; its replay fills nothing and counts
// as a failure.
TEST_F(DocumentActionTest, FloodFillUndoesAndItsRecordingCarriesNoSeed) {
    const std::string before = state();
    // The seed (40, 30) lies inside the top layer's fill, so the live run has pixels to change.
    acttest::record({new TpFloodFillAction(40, 30, 0.1f, PaintColor{0, 1, 0, 1}, 0)});
    EXPECT_NE(state(), before);
    ASSERT_EQ(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(-1)->name(), "GenericDovezUdod");
    ASSERT_TRUE(undo());
    EXPECT_EQ(state(), before);
    TempDir folder;
    acttest::reloadRecording(folder, "recording.xml");
    // No fresh document is needed here, because the undo above has already brought back the
    // starting state. The one recorded action fails, so the count is 1, and the state must still
    // equal before.
    EXPECT_EQ(acttest::play(), 1);
    EXPECT_EQ(state(), before);
}

// A row without a set-up step: a refused action leaves the document as it was, so the rows can
// share one document and follow each other directly.
struct Refused {
    const char* name;
    std::function<omAction*()> make;
};

TEST_F(DocumentActionTest, BadValuesAreRefusedWithNothingChanged) {
    // The rows sit just outside what other tests accept: sides 15 and 30001 against the accepted
    // 16 and 30000, and layer 3 of a stack of two. Default-built actions stand for a recording
    // without fields. A canvas of 64 by 48 is the size the document already has, which is refused
    // as well.
    const Refused cases[] = {
        {"rename without a label image", [] { return new TpRenameLayerAction(); }},
        {"rename of no layer",
         [] {
             om::RefPtr<ilImage> label(new ilKVMemoryImg(8, 4, 1, 4, ilUChar, ilInterleaved));
             // Layer 7 does not exist in the two-layer document, while the name and the label
             // image are usable, so the layer number is the one bad value of this row.
             return new TpRenameLayerAction(false, false, omString::IString(u"x"), label.get(), 7);
         }},
        {"opacity above 1", [] { return new TpLayerTransparencyAction(1.5f, {}, {1}); }},
        {"opacity of the registry default", [] { return new TpLayerTransparencyAction(); }},
        {"opacity of no layer", [] { return new TpLayerTransparencyAction(0.5f, {1}, {9}); }},
        {"opacity of no layers", [] { return new TpLayerTransparencyAction(0.5f, {}, {}); }},
        {"current layer -1", [] { return new TpChangeLayerAction(); }},
        {"current layer beyond the stack", [] { return new TpChangeLayerAction(true, -2, 3, -2, 2); }},
        {"current layer of no stack", [] { return new TpChangeLayerAction(true, 17, 1, -2, 2); }},
        {"canvas side 15", [] { return new TpCanvasSizeAction(15, 100, 0, 0); }},
        {"canvas side 30001", [] { return new TpCanvasSizeAction(100, 30001, 0, 0); }},
        {"negative canvas side", [] { return new TpCanvasSizeAction(-50, 100, 0, 0); }},
        {"canvas of the same size", [] { return new TpCanvasSizeAction(64, 48, 1, 1); }},
        {"canvas size from an empty recording", [] { return new TpCanvasSizeAction(); }},
        {"image side 15", [] { return new TpImageSizeAction(15, 100, 72, 0); }},
        {"image resolution 0", [] { return new TpImageSizeAction(32, 32, 0, 0); }},
        {"image resolution unit 5", [] { return new TpImageSizeAction(32, 32, 72, 5); }},
        {"colour adjustment of no type", [] { return new TpImageColorAction(); }},
        {"colour adjustment type 9", [] { return new TpImageColorAction(9, 0, 0, 0, false); }},
        {"flood fill without a seed", [] { return acttest::make("FloodFill").release(); }},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = state();
        // These actions are performed directly and not through record, so nothing else takes them
        // over and the test has to delete them.
        std::unique_ptr<omAction> action(c.make());
        EXPECT_FALSE(action->perform());
        EXPECT_EQ(state(), before);
        // The history is not cleared between rows, so a step left behind by one refusal would also
        // fail the rows after it.
        EXPECT_EQ(manager->numGroups(false), 0);
        // document.count goes up with a change and down with its undo. Staying at 0 means the
        // refusal did not mark the document as changed.
        EXPECT_EQ(document.count, 0);
    }
}

TEST_F(DocumentActionTest, ChangeLayerThatIsNotMadeCurrentSucceedsWithoutAChange) {
    const std::string before = state();
    // The arguments match the "current layer" row of the replay table except for the first, which
    // is false here. That flag alone turns the change into a success that does nothing.
    TpChangeLayerAction action(false, -2, 1, -2, 2);
    EXPECT_TRUE(action.perform());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(manager->numGroups(false), 0);
}

// GetCanvasRect fills just the position and size. The depth is preset to start 0 and extent 1, so
// the result can be compared as a whole with an expected ilTile.
ilTile canvasOf(PaintManager& pm) {
    ilTile r{0, 0, 0, 0, 0, 1};
    pm.GetCanvasRect(r.x, r.y, r.nx, r.ny, PaintManager::kCurrent);
    return r;
}

// An anchor of -1 keeps the near edge, 1 keeps the far edge and 0 shares the difference between
// both sides. In expected, the third number is the depth start, so the width and height are the
// fourth and fifth.
struct Resize {
    int32_t width, height, anchorX, anchorY;
    ilTile expected;  // x, y, width, height of the new canvas from (0, 0, 64, 48)
};

TEST_F(DocumentActionTest, CanvasSizeKeepsTheAnchorWithTruncatedHalves) {
    // For 16 by 16 with anchor 0, dw = 16 - 64 = -48 and half of it is -24, so x becomes 0 + 24;
    // dh = -32 gives y = 16. With anchor 1, 80 by 60 moves the origin by the whole difference, to
    // (-16, -12). Rounding the halves down instead of towards zero would give x = 1 for a width of
    // 63.
    const Resize cases[] = {
        {16, 16, 0, 0, {24, 16, 0, 16, 16, 1}},
        {65, 48, 0, 0, {0, 0, 0, 65, 48, 1}},      // dw = 1: 1 / 2 truncates to 0
        {63, 48, 0, 0, {0, 0, 0, 63, 48, 1}},      // dw = -1: -1 / 2 truncates to 0
        {80, 60, 1, 1, {-16, -12, 0, 80, 60, 1}},  // the far edges stay
        {80, 60, -1, -1, {0, 0, 0, 80, 60, 1}},    // the near edges stay
        {30000, 16, -1, 0, {0, 16, 0, 30000, 16, 1}},
    };
    for (const Resize& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TpCanvasSizeAction action(c.width, c.height, c.anchorX, c.anchorY);
        ASSERT_TRUE(action.perform());
        EXPECT_TRUE(sameBox(canvasOf(pm), c.expected))
            << canvasOf(pm).x << "," << canvasOf(pm).y << " " << canvasOf(pm).nx << "x" << canvasOf(pm).ny;
        // Takes the canvas back to (0, 0, 64, 48), the box from which the next row's expected
        // values are worked out.
        ASSERT_TRUE(undo());
    }
}

TEST_F(DocumentActionTest, ImageSizeTakesTheSmallestSide) {
    // 16 is the smallest side taken. The new box is centred on the old one: (64 - 16) / 2 = 24 and
    // (48 - 16) / 2 = 16.
    ASSERT_TRUE(TpImageSizeAction(16, 16, 72, 0).perform());
    EXPECT_TRUE(sameBox(canvasOf(pm), ilTile{24, 16, 0, 16, 16, 1}));
    EXPECT_FALSE(TpImageSizeAction(16, 15, 72, 0).perform());
}

TEST_F(DocumentActionTest, GrowthStopsAtTheLargestSideAndThenOnlyBeeps) {
    // Anchor -1 keeps the top edge at 0, so the canvas spans 0 to 29900 and has 100 rows left
    // before the limit. The step is then dropped from the history so that the counts below see the
    // growth alone.
    ASSERT_TRUE(TpCanvasSizeAction(64, 29900, 0, -1).perform());
    manager->clearAllGroups();
    TpGrowCanvasAction grow;
    grow.dy = 500;
    ASSERT_TRUE(grow.perform());
    // Of the 500 rows asked for, 30000 - 29900 = 100 fit. They are added above the old top edge,
    // so y goes from 0 to -100.
    EXPECT_TRUE(sameBox(canvasOf(pm), ilTile{0, -100, 0, 64, 30000, 1}));
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(-1)->name(), "GrowCanvasCommand");
    // At the limit there is nothing left to add. The action still reports success, but no second
    // step appears.
    EXPECT_TRUE(grow.perform());
    EXPECT_EQ(manager->numGroups(false), 1);
    // A recorded shrink never goes below the smallest side.
    TpGrowCanvasAction shrink;
    // 30000 - 29990 would leave 10 rows, fewer than the smallest side of 16. A growth that is too
    // large is cut to fit, but this shrink is refused outright.
    shrink.dy = -29990;
    EXPECT_FALSE(shrink.perform());
    EXPECT_EQ(manager->numGroups(false), 1);
}

// A view that reports its window height: a growth of 0 becomes 0.6 of it, kept for the replay.
class TallView : public doctest::RecordingView {
public:
    // 0.6 of 101 is 60.6, which is cut to 60. The odd height shows that the fraction is dropped,
    // since rounding would give 61.
    int32_t canvasWindowHeight() override { return 101; }
};

TEST_F(DocumentActionTest, GrowthOfZeroIsComputedOnceAndRecorded) {
    TpGrowCanvasAction withoutView;
    // With no view installed there is no window height to work out the growth from, so an action
    // whose growth is 0 fails.
    TpPindleViewControllerServices::install(nullptr);
    EXPECT_FALSE(withoutView.perform());
    TallView tall;
    TpPindleViewControllerServices::install(&tall);
    acttest::record({acttest::make("GrowCanvas").release()});
    EXPECT_EQ(canvasOf(pm).ny, 48 + 60);
    // The recording holds the computed 60 and not the 0 it began with, so a replay does not depend
    // on the height of the window it runs in.
    EXPECT_EQ(acttest::written(*recorder().recorded().at(0)), "{dy=int:60; }");
    // tall is a local object, so the fixture's own view has to be installed again before it goes
    // out of scope. The checks above are EXPECTs, which do not leave the test early and skip this
    // line.
    TpPindleViewControllerServices::install(&view);
}

}  // namespace

namespace {

// The RTF form of a one-run text, as the text editor's converters would give it.
omString::IString toRtf(const LayerTextObj& text) {
    // A text without a first run gives an empty body, since building a std::string from a null
    // pointer is not allowed.
    const std::string rtf =
        std::string("{\\rtf1 ") + (text.GetRunText(0) != nullptr ? text.GetRunText(0) : "") + "}";
    return acttest::wide(rtf);
}
om::RefPtr<LayerTextObj> fromRtf(const omString::IString& rtf) {
    const std::string text = rtf.asUTF8();
    // rfind with position 0 tests only the start of the text. For an empty text it finds nothing,
    // so the function returns before back() would be called on an empty string.
    if (text.rfind("{\\rtf1 ", 0) != 0 || text.back() != '}')
        return nullptr;
    // The prefix is 7 characters and the closing brace is 1. For "{\rtf1 old}", 11 characters
    // long, this takes 11 - 8 = 3 characters from position 7, which is "old".
    const std::string run = text.substr(7, text.size() - 8);
    const char* runs[] = {run.c_str()};
    const float origin[2] = {0, 0};
    return om::RefPtr<LayerTextObj>(new LayerTextObj(runs, nullptr, 1, 1, 1, 0, origin));
}

// Goes through fromRtf, so the texts used in the tests are built in the same way as those a replay
// makes from its recorded RTF.
om::RefPtr<LayerTextObj> textOf(const char* run) {
    return fromRtf(acttest::wide(std::string("{\\rtf1 ") + run + "}"));
}

// Adds a current text layer reading "old" to the fixture's document and connects the two
// converters above, which the text edit needs to write its texts and read them back.
class TextActionTest : public DocumentActionTest {
protected:
    void SetUp() override {
        DocumentActionTest::SetUp();
        TpTextLayerRtf::install(toRtf, fromRtf);
        addTextLayer();
    }
    void TearDown() override {
        // The converters are installed through a static call and would otherwise still be in place
        // for tests that run later.
        TpTextLayerRtf::install(nullptr, nullptr);
        DocumentActionTest::TearDown();
    }
    void addTextLayer() {
        om::RefPtr<LayerTextObj> text = textOf("old");
        const int64_t handle = pm.AddTextLayer(text.get(), 10, 10);
        // AddTextLayer returns a handle but SetCurrentLayer takes a number, so the handle is
        // looked up first. The layer is made current because the text edit names no layer.
        pm.SetCurrentLayer(pm.GetLayerIndex(handle, PaintManager::kCurrent, 0, true), PaintManager::kCurrent,
                           false, false, true);
        // Drops the steps made while preparing the layer, so a test counts its own steps from 0.
        manager->clearAllGroups();
    }
    // Reads the current layer of the current stack. "none" stands for a layer without a text
    // object or a text without a first run, so the comparisons do not meet a null pointer.
    std::string currentText() {
        const LayerTextObj* text =
            pm.GetLayerTextObj(pm.GetLayerHandle(-2, -2, true), PaintManager::kCurrent);
        return text != nullptr && text->GetRunText(0) != nullptr ? text->GetRunText(0) : "none";
    }
};

TEST_F(TextActionTest, TextEditPerformsUndoesAndReplaysFromItsRtf) {
    om::RefPtr<LayerTextObj> old = textOf("old");
    om::RefPtr<LayerTextObj> edited = textOf("new words");
    acttest::record({new TpEditTextLayerAction(old.get(), edited.get())});
    EXPECT_EQ(currentText(), "new words");
    ASSERT_EQ(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(-1)->name(), "EditTextLayerCommand");
    ASSERT_TRUE(undo());
    EXPECT_EQ(currentText(), "old");
    EXPECT_EQ(acttest::written(*recorder().recorded().at(0)),
              "{newText=\"{\\rtf1 new words}\"; oldText=\"{\\rtf1 old}\"; }");

    acttest::TempDir folder;
    acttest::reloadRecording(folder, "recording.xml");
    freshDocument();
    // The fresh document has no text layer, and the recording holds just the two texts. The layer
    // has to be there and current before the replay.
    addTextLayer();
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(currentText(), "new words");
}

TEST_F(TextActionTest, TextEditRefusesWithoutATextOrATextLayer) {
    // Text the converters do not take, and a current layer that holds no text.
    std::shared_ptr<omDictionary> keys = acttest::Dict().s("newText", "plain").get();
    EXPECT_FALSE(acttest::make("EditTextLayer", keys.get())->perform());
    // Moves off the text layer that SetUp made current, so a new text that is usable in itself
    // finds no text on the layer to replace.
    pm.SetCurrentLayer(1, PaintManager::kCurrent, false, false, true);
    om::RefPtr<LayerTextObj> edited = textOf("x");
    EXPECT_FALSE(TpEditTextLayerAction(nullptr, edited.get()).perform());
    EXPECT_EQ(manager->numGroups(false), 0);
}

}  // namespace
