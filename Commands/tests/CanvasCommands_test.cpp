// The canvas steps over the real paint manager: the canvas rectangle, origin, view transform, resolution
// and every layer's pixels equal the states before and after each step through undo and redo.

#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"

#include <algorithm>

#include "Base/Utility/ThreadedTask.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "DocumentTestSupport.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Text/LayerTextObj.h"

namespace {

using doctest::DocumentPrint;
using doctest::DocumentTest;

ilTile rect(int32_t x, int32_t y, int32_t w, int32_t h) { return ilTile{x, y, 0, w, h, 1}; }

// The tests rely on the fixture's document: a 64 x 48 canvas at (0, 0) with two layers, the upper
// one with its box at (30, 20, 24, 20).
class CanvasTest : public DocumentTest {
protected:
    ilTile canvas() const {
        ilTile r = rect(0, 0, 0, 0);
        pm.GetCanvasRect(r.x, r.y, r.nx, r.ny, -2);
        return r;
    }
    // Undo gives the state before, redo the state after, twice over.
    void expectWalks(const DocumentPrint& before, const DocumentPrint& after) {
        // Starts and ends in the state after the step, so a caller that needs the old state must
        // undo once more. The second round repeats the first from a redone state, which shows up a
        // redo that leaves the next undo something wrong to work on.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(undo());
            EXPECT_EQ(doctest::describe(print()), doctest::describe(before)) << "undo " << i;
            ASSERT_TRUE(redo());
            EXPECT_EQ(doctest::describe(print()), doctest::describe(after)) << "redo " << i;
        }
    }
};

TEST_F(CanvasTest, CropKeepsOnlyWhatLiesInsideTheOldCanvas) {
    const DocumentPrint before = print();
    // The rectangle asked for spans x -10 to 40 and y 8 to 68. Cut to the old canvas of 64 x 48,
    // that leaves x 0 to 40 and y 8 to 48, or (0, 8, 40, 40).
    ASSERT_TRUE(TpCropCommand::performCommand(canvas(), rect(-10, 8, 50, 60), false));
    EXPECT_TRUE(sameBox(canvas(), rect(0, 8, 40, 40)));
    const DocumentPrint after = print();
    // The upper layer's box (30, 20, 24, 20) keeps only its part left of the new right edge.
    EXPECT_TRUE(sameBox(after.layers[1].box, rect(30, 20, 10, 20)));
    EXPECT_EQ(manager->numGroups(true), 1);
    EXPECT_STREQ(manager->groupAt(-1)->name(), "CropCommand");
    EXPECT_EQ(currentUndoGroup(), nullptr);
    EXPECT_EQ(pane.blocks, 0);
    expectWalks(before, after);
}

TEST_F(CanvasTest, GrowKeepsTheWholeNewRectangleAndCutsTheLayersToTheOldCanvasFirst) {
    paint(0xFF00FF00u, 56, 40, 20, 20);  // reaches past the right and bottom edges
    // The painting is dropped from the history, so that the one undo below takes back the grow and
    // not the paint.
    manager->clearAllGroups();
    const Transform2D viewBefore = *pm.GetViewTransform(-2);
    const DocumentPrint before = print();
    // The paint reaches to x 76 and y 60, and the new canvas to x 80 and y 56. Without the cut to
    // 64 x 48 first, growing would bring hidden pixels into view.
    ASSERT_TRUE(TpGrowCanvasCommand::performCommand(canvas(), rect(-16, -8, 96, 64)));
    EXPECT_TRUE(sameBox(canvas(), rect(-16, -8, 96, 64)));
    const DocumentPrint after = print();
    // Nothing that lay outside the old canvas is uncovered.
    EXPECT_LE(after.layers[1].box.x + after.layers[1].box.nx, 64);
    EXPECT_LE(after.layers[1].box.y + after.layers[1].box.ny, 48);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(print() == before);
    EXPECT_EQ(pm.GetViewTransform(-2)->translateX, viewBefore.translateX);
    EXPECT_EQ(pm.GetViewTransform(-2)->translateY, viewBefore.translateY);
    ASSERT_TRUE(redo());
    EXPECT_TRUE(print() == after);
}

TEST_F(CanvasTest, ImageSizeOfTheResolutionAloneIsAStepOfOneCommand) {
    document.setResolution(72, 0);
    // The old and new rectangles are the same, so the step has nothing to scale and holds the
    // resolution change alone. Value and unit must go back together.
    ASSERT_TRUE(TpScaleCanvasCommand::performCommand(canvas(), 72, 0, canvas(), 300, 1));
    EXPECT_EQ(document.resolution(), 300);
    EXPECT_EQ(document.resolutionUnit(), 1);
    ASSERT_EQ(manager->numGroups(false), 1);
    EXPECT_EQ(manager->groupAt(-1)->numCommands(), 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(document.resolution(), 72);
    EXPECT_EQ(document.resolutionUnit(), 0);
}

TEST_F(CanvasTest, ImageSizeScalesEveryLayerAboutTheCentre) {
    const DocumentPrint before = print();
    // (-32, -24, 128, 96) is the 64 x 48 canvas doubled about its centre. The upper layer's box
    // (30, 20, 24, 20) therefore goes to (28, 16, 48, 40), as 32 + 2 * (30 - 32) = 28 and 24 + 2 *
    // (20 - 24) = 16.
    ASSERT_TRUE(TpScaleCanvasCommand::performCommand(canvas(), 72, 0, rect(-32, -24, 128, 96), 72, 0));
    EXPECT_EQ(canvas().nx, 128);
    EXPECT_EQ(canvas().ny, 96);
    const DocumentPrint after = print();
    // Each layer keeps its place relative to the canvas centre (32, 24): x -> 32 + 2 (x - 32).
    for (size_t i = 0; i < 2; ++i) {
        const ilTile& was = before.layers[i].box;
        const ilTile& now = after.layers[i].box;
        EXPECT_EQ(now.nx, 2 * was.nx) << i;
        EXPECT_EQ(now.ny, 2 * was.ny) << i;
        EXPECT_EQ(now.x, 32 + 2 * (was.x - 32)) << i;
        EXPECT_EQ(now.y, 24 + 2 * (was.y - 24)) << i;
    }
    EXPECT_FALSE(view.blocked);
    // Redraws are blocked around the walk: the first and last commands of the step are the blocks.
    omUndo::Group* group = manager->groupAt(-1);
    // Undo runs the commands from last to first, so with a block at either end one is met first in
    // both directions.
    EXPECT_NE(dynamic_cast<TpBlockRedrawCommand*>(group->commandAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<TpBlockRedrawCommand*>(group->commandAt(-1)), nullptr);
    expectWalks(before, after);
    EXPECT_FALSE(view.blocked);
}

TEST_F(CanvasTest, ImageSizeNeedsTheView) {
    TpPindleViewControllerServices::install(nullptr);
    // The resolution differs, so the call would have something to do; it must refuse for want of
    // the view and leave no group behind.
    EXPECT_FALSE(TpScaleCanvasCommand::performCommand(canvas(), 72, 0, canvas(), 300, 0));
    EXPECT_EQ(manager->numGroups(false), 0);
}

TEST_F(CanvasTest, RotateTurnsTheCanvasAndUndoGivesItsSizeBack) {
    for (bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise);
        manager->clearAllGroups();
        const DocumentPrint before = print();
        const ilTile was = canvas();
        ASSERT_TRUE(TpRotateCommand::performCommand(clockwise));
        EXPECT_EQ(canvas().nx, was.ny);
        EXPECT_EQ(canvas().ny, was.nx);
        const DocumentPrint after = print();
        EXPECT_EQ(after.layers[0].box.nx, before.layers[0].box.ny);
        expectWalks(before, after);
        ASSERT_TRUE(undo());
        EXPECT_TRUE(sameBox(canvas(), was));
    }
}

// The stack composites into the host's bitmap, as in the program, where that bitmap is the view's display
// image: the pixels the view shows. A layer with a stencil makes the turn take a stack snapshot, whose
// undo and redo swap stack objects; the others are undone by turning back.
class RotateDisplayTest : public CanvasTest {
protected:
    // A copy of the displayed pixels with their size. The size is compared too, since a 64 x 48
    // and a 48 x 64 bitmap have equally many bytes.
    struct Shown {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        bool operator==(const Shown&) const = default;
    };

    void SetUp() override {
        // Set before the base set-up, so the hook is in place for anything that set-up composites.
        // The void pointer goes back to ilImage first, because dynamic_cast cannot start from
        // void; an image of another kind gives null.
        platformHooks.imagePixels = [](void* bitmap) -> void* {
            auto* image = dynamic_cast<ilMemoryImg*>(static_cast<ilImage*>(bitmap));
            if (image == nullptr) {
                return nullptr;
            }
            image->validate();
            return image->pixelData;
        };
        CanvasTest::SetUp();
    }

    void useForm(bool snapshot) {
        // Painting a half-strength square into the upper layer's stencil makes the turn take the
        // snapshot form. Nothing here clears it again, so callers must run the plain form before
        // the snapshot form.
        if (snapshot) {
            Layer* top = stack()->LayerAt(2, true, 0);
            ASSERT_NE(top, nullptr);
            ASSERT_TRUE(top->stencilImage);
            const uint8_t half = 128;
            top->stencilImage->fillTile(36, 24, 0, 10, 10, 1, &half, nullptr, nullptr);
        }
        pm.RefreshLayerStack(true, true, -2, true);
        manager->clearAllGroups();
    }

    Shown shown() const {
        Shown s;
        auto* image = dynamic_cast<ilMemoryImg*>(host.bitmap.get());
        if (image == nullptr) {
            return s;
        }
        image->validate();
        s.width = image->size.x;
        s.height = image->size.y;
        const auto* bytes = static_cast<const uint8_t*>(image->pixelData);
        s.pixels.assign(bytes, bytes + size_t(s.width) * size_t(s.height) * 4);
        return s;
    }
};

// Redo used to composite the layers before they turned, into the turned size; in the snapshot form the
// stack the redo put back kept drawing into the first turn's bitmap, not the one the view was given.
TEST_F(RotateDisplayTest, UndoAndRedoShowWhatTheTurnAndTheStateBeforeItShowed) {
    for (bool snapshot : {false, true}) {
        for (bool clockwise : {true, false}) {
            SCOPED_TRACE(testing::Message() << "snapshot " << snapshot << " clockwise " << clockwise);
            useForm(snapshot);
            const Shown before = shown();
            // The stack's address tells the two forms apart: the snapshot form puts another stack
            // object in place, the plain form turns the layers within the same one. The assert
            // below makes sure that each pass tests the form it names.
            LayerStack* was = stack();
            ASSERT_TRUE(TpRotateCommand::performCommand(clockwise));
            ASSERT_EQ(stack() != was, snapshot);
            const Shown after = shown();
            ASSERT_EQ(after.width, before.height);
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(undo());
                EXPECT_TRUE(shown() == before) << "undo " << i;
                ASSERT_TRUE(redo());
                EXPECT_TRUE(shown() == after) << "redo " << i;
            }
            ASSERT_TRUE(undo());
        }
    }
}

// Undo and redo of the turn move as many pixels as the turn: each runs in a background task as the turn
// does, under the same title and with the job's size published for the progress dialog.
class RotateTaskTest : public CanvasTest {
protected:
    struct Run {
        std::string title;
        omUtil::AsyncTaskProgress::Detail detail;
        std::vector<float> fractions;
        int32_t state = -1;
    };

    class RecordingProgress : public omUtil::AsyncTaskProgress {
    public:
        explicit RecordingProgress(Run& run) : m_run(run) {}
        void setFraction(float fraction) override {
            m_run.fractions.push_back(fraction);
            omUtil::AsyncTaskProgress::setFraction(fraction);
        }

    private:
        Run& m_run;
    };

    // Kept in a static because record is a static function with no fixture to write to. The list
    // outlives a test, so SetUp empties it.
    static std::vector<Run>& runs() {
        static std::vector<Run> all;
        return all;
    }

    // Runs the body at once on the calling thread, so a step's run is complete when
    // performCommand, undo or redo returns. The reference into the vector holds as long as the
    // body starts no further task, since a growing vector may move its elements.
    static int record(TpThreadedTaskWithProgress& body) {
        runs().emplace_back();
        Run& run = runs().back();
        RecordingProgress progress(run);
        body.run(progress);
        run.title = body.title().asUTF8();
        run.detail = progress.detailSnapshot();
        run.state = progress.state();
        return run.state;
    }

    void SetUp() override {
        CanvasTest::SetUp();
        saved = TpThreadedTask::installedRunner();
        TpThreadedTask::installRunner(&record);
        runs().clear();
    }
    void TearDown() override {
        TpThreadedTask::installRunner(saved);
        CanvasTest::TearDown();
    }

    TpThreadedTask::Runner saved = nullptr;
};

TEST_F(RotateTaskTest, UndoAndRedoOfEitherFormRunAsTheTurnRuns) {
    for (bool snapshot : {false, true}) {
        SCOPED_TRACE(testing::Message() << "snapshot " << snapshot);
        if (snapshot) {
            const uint8_t half = 128;
            stack()->LayerAt(2, true, 0)->stencilImage->fillTile(36, 24, 0, 10, 10, 1, &half, nullptr, nullptr);
        }
        manager->clearAllGroups();
        // Drops the run of the closing undo of the pass before, so that the indices 0, 1 and 2
        // mean turn, undo and redo.
        runs().clear();
        ASSERT_TRUE(TpRotateCommand::performCommand(true));
        ASSERT_TRUE(undo());
        ASSERT_TRUE(redo());
        ASSERT_EQ(runs().size(), 3u);
        for (size_t i = 0; i < runs().size(); ++i) {
            const Run& run = runs()[i];
            SCOPED_TRACE(i == 0 ? "turn" : i == 1 ? "undo" : "redo");
            EXPECT_EQ(run.title, "Rotating...");
            EXPECT_EQ(run.state, omUtil::AsyncTaskProgress::kSucceeded);
            // Compared as a product, 3072, because the turned canvas is 48 x 64 and undo starts
            // from that size.
            EXPECT_EQ(run.detail.width * run.detail.height, 64 * 48);
            EXPECT_EQ(run.detail.count, 2);
            ASSERT_FALSE(run.fractions.empty());
            EXPECT_GE(run.fractions.back(), 0.98f);
            EXPECT_TRUE(std::is_sorted(run.fractions.begin(), run.fractions.end()));
            // Once per layer where layers turn: the turn, and undo and redo of the turn record.
            const auto perLayer = std::count_if(run.fractions.begin(), run.fractions.end(), [](float f) { return f < 1.0f; });
            // The turn reports once for each of the two layers in both forms. Undo and redo in the
            // snapshot form swap stacks and turn no layer, so they report no fraction below 1.
            EXPECT_EQ(perLayer, i == 0 || !snapshot ? 2 : 0);
        }
        ASSERT_TRUE(undo());
    }
}

// Counts the notices and reports one tool, 13, as active, so that the symmetry handles have a
// reason to be refreshed.
class SymmetryTools : public TpPindleToolManagerServices {
public:
    bool isActive(int32_t toolId) override { return toolId == 13; }
    void refreshSymmetryHandles() override { ++symmetryRefreshes; }
    void notifyCanvasChanged() override { ++canvasChanges; }
    int symmetryRefreshes = 0, canvasChanges = 0;
};

TEST_F(CanvasTest, RotateUndoTellsTheViewAndTheSymmetryToolOfTheOldSize) {
    SymmetryTools tools;
    TpPindleToolManagerServices::install(&tools);
    ASSERT_TRUE(TpRotateCommand::performCommand(true));
    // Taken after the turn, so that the increases below come from the undo. The tools' own
    // canvasChanges has no such mark and counts the turn as well.
    const int refreshes = tools.symmetryRefreshes, changes = view.canvasChanges;
    ASSERT_TRUE(undo());
    EXPECT_GT(tools.symmetryRefreshes, refreshes);
    EXPECT_GT(view.canvasChanges, changes);
    EXPECT_GT(tools.canvasChanges, 0);
    int32_t w = 0, h = 0;
    platformHooks.imageSize(host.bitmap.get(), w, h);
    EXPECT_EQ(w, 64);  // the view's display bitmap has the old size again
    EXPECT_EQ(h, 48);
    TpPindleToolManagerServices::install(nullptr);
}

TEST_F(CanvasTest, FlipOfTheCanvasAndOfOneLayer) {
    for (bool layerOnly : {false, true}) {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layer only " << layerOnly << " vertical " << vertical);
            manager->clearAllGroups();
            const DocumentPrint before = print();
            ASSERT_TRUE(FlipCommand::performCommand(vertical, layerOnly));
            const DocumentPrint after = print();
            // A flip of the canvas changes both layers; a flip of one layer changes the upper one
            // and leaves the lower as it was.
            EXPECT_FALSE(after.layers[1] == before.layers[1]);
            EXPECT_EQ(after.layers[0] == before.layers[0], layerOnly);
            expectWalks(before, after);
            ASSERT_TRUE(undo());
        }
    }
}

TEST_F(CanvasTest, PivotFlipPassesOverTextLayers) {
    const float at[2] = {8, 8};
    const char* texts[] = {"label"};
    om::RefPtr<LayerTextObj> text(new LayerTextObj(texts, nullptr, 1, 1, 1, 0, at));
    const int64_t textHandle = pm.AddTextLayer(text.get(), 8, 8);
    ASSERT_GE(textHandle, 0);
    addLayer(0xFF808080u, 2, 30, 10, 6);
    manager->clearAllGroups();
    ASSERT_EQ(pm.GetLayerCount(-2, true), 4);
    for (int32_t i = 1; i <= 4; ++i) {
        pane.selected.push_back(pm.GetLayerHandle(i, -2, true));
    }
    const DocumentPrint before = print();
    ASSERT_TRUE(TpFlipPivotCommand::performCommand(true));
    const DocumentPrint after = print();
    // Layer indices start at 1 and the printed layers at 0, hence i - 1 below. The text layer is
    // found by its handle, and it alone must stay equal.
    const int32_t textIndex = pm.GetLayerIndex(textHandle, -2, 0, true);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(after.layers[i - 1] == before.layers[i - 1], i == textIndex) << "layer " << i;
    }
    expectWalks(before, after);
}

TEST_F(CanvasTest, SizesTheManagerRefusesAreCutTo10000) {
    // The commands are constructed and not performed: the constructor itself corrects the
    // rectangle. With the last argument true, 40000 is cut to 10000 but not to the canvas; with
    // false, the span from -5 to 15 is cut to 0 to 15.
    TpCropCommand crop(nullptr, nullptr, canvas(), rect(0, 0, 40000, 20), true);
    EXPECT_EQ(crop.newRect().nx, 10000);
    EXPECT_EQ(crop.newRect().ny, 20);
    TpCropCommand inside(nullptr, nullptr, canvas(), rect(-5, -5, 20, 20), false);
    EXPECT_TRUE(sameBox(inside.newRect(), rect(0, 0, 15, 15)));
}

TEST_F(CanvasTest, WithoutAManagerNoCanvasStep) {
    omUndo::setCurrentManager(nullptr);
    const DocumentPrint before = print();
    EXPECT_FALSE(TpCropCommand::performCommand(canvas(), rect(0, 0, 10, 10), false));
    EXPECT_FALSE(TpGrowCanvasCommand::performCommand(canvas(), rect(0, 0, 100, 100)));
    EXPECT_FALSE(TpRotateCommand::performCommand(true));
    EXPECT_FALSE(FlipCommand::performCommand(true, false));
    EXPECT_TRUE(print() == before);
    // Gives the fixture a current manager again before its tear-down.
    manager = omUndo::createManager();
    omUndo::setCurrentManager(manager);
}

}  // namespace
