// The selection tool over the real paint manager, mask manager and undo manager: pen input as the
// action performs it (press, drag, release at view points), keys as the hotkey handler's ids, and the
// results read from the mask, the selection-mask layer and the undo history.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Commands/tests/DocumentTestSupport.h"
#include "Image/Masks/MaskImage.h"
#include "Session/Documents/SnapshotImage.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Selection/CopiedImageInfo.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Selection/SelectOptions.h"

namespace {

using doctest::DocumentTest;

// Keeps only the last cursor id it was given. The field starts at -1, an id that none of the
// cursor checks expects, so a tool that sets no cursor fails them.
class RecordingViewServices : public TpToolViewServices {
public:
    void redrawCanvas() override {}
    void setModeIndicator(const omString::IString&) override {}
    void setCursorId(int32_t id) override { cursor = id; }
    int32_t cursor = -1;
};

// Stands in for the system clipboard by reading the copied image back into memory, packed row by
// row, so canvas column x of row y in the copied area is pixels[y * w + x]. The pixels and the
// count are stored even when accept is false; accept decides only the result the tool sees.
// Pasting returns an empty pointer although hasImage() turns true after the first copy.
class FakeClipboard : public TpClipboard {
public:
    bool copyImage(ilImage* image, const int32_t size[2]) override {
        w = size[0], h = size[1];
        // Zeroed first, so that a pixel the image does not write reads as fully transparent
        // instead of as a leftover from the previous copy.
        pixels.assign(size_t(w) * size_t(h), 0);
        image->getTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
        ++copies;
        return accept;
    }
    om::RefPtr<ilImage> pasteImage() override { return {}; }
    bool hasImage() override { return copies > 0; }
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0, copies = 0;
    bool accept = true;
};

// Reads the 64 x 48 canvas area out of a one-channel image that lies shifted by (dx, dy). Canvas
// pixel (x, y) is image pixel (x - dx, y - dy): with an offset of (7, 5) the read starts at (-7,
// -5), and canvas (17, 15) comes from image (10, 10). A null image gives an all-zero mask.
std::vector<uint8_t> readMask(ilImage* image, int32_t dx = 0, int32_t dy = 0) {
    std::vector<uint8_t> out(64 * 48, 0);
    if (image != nullptr) {
        image->getTile(-dx, -dy, 0, 64, 48, 1, out.data(), -dx, -dy, 0, 64, 48, 1, nullptr);
    }
    return out;
}

// The view mapping that the tool manager installs for the recorded actions, here without a manager.
struct PaintManagerMapping : TpBrushToolServices {
    // The object registers itself for its whole lifetime and takes the registration away on
    // destruction, so the global pointer does not outlive it.
    PaintManagerMapping() { install(this); }
    ~PaintManagerMapping() override { install(nullptr); }
    // The leading :: picks the free function. Without it the name would find this member again and
    // the call would recurse without end.
    void viewToCanvas(float& x, float& y) override { ::viewToCanvas(x, y); }
    void canvasToView(float& x, float& y) override { ::canvasToView(x, y); }
};

class SelectNewTest : public DocumentTest {
protected:
    // A member rather than something made in SetUp(), so it stays installed when a test calls
    // TearDown() and SetUp() itself in the middle of its body.
    PaintManagerMapping mapping;
    void SetUp() override {
        DocumentTest::SetUp();
        // The mask and the record of copied images belong to process-wide singletons, so they are
        // emptied here; otherwise a selection left by an earlier test would be the starting state
        // of this one.
        MaskImageManager::instance()->getMask()->clear();
        TpToolViewServices::install(&viewServices);
        TpSelectNew::setClipboard(&board);
        TpCopiedImageInfoManager::instance()->clear();
        tool = std::make_unique<TpSelectNew>(nullptr);
    }
    void TearDown() override {
        // The tool goes first, while the clipboard, the view services and the document are still
        // in place. The global pointers to fixture members are then withdrawn before those members
        // are destroyed.
        tool.reset();
        TpSelectNew::setClipboard(nullptr);
        TpToolViewServices::install(nullptr);
        MaskImageManager::instance()->getMask()->clear();
        DocumentTest::TearDown();
    }

    // Reads the mask with its offset applied. During a move the shift is held in the offset, so
    // reading the image alone would show the selection at its old place.
    std::vector<uint8_t> maskPixels() {
        om::RefPtr<MaskImage> m = MaskImageManager::instance()->getMask();
        int32_t dx = 0, dy = 0;
        m->getOffset(dx, dy);
        return readMask(m->getImage().get(), dx, dy);
    }
    // The selection-mask layer turned into coverage (the layer stores how much is masked off).
    std::vector<uint8_t> layerPixels() {
        // No selection has to be answered separately: a missing layer would read as zeros, and the
        // inversion below would turn those into 255, which means everything selected.
        ilImage* layer = stack()->GetSelectionMaskImage();
        if (layer == nullptr || !stack()->HasSelection()) {
            return std::vector<uint8_t>(64 * 48, 0);  // no selection in force
        }
        std::vector<uint8_t> px = readMask(layer);
        for (uint8_t& b : px) {
            b = uint8_t(255 - b);
        }
        return px;
    }
    // Row-major lookup without a range check: x must be 0..63 and y 0..47. For example (25, 20) is
    // element 20 * 64 + 25 = 1305.
    uint8_t at(const std::vector<uint8_t>& px, int32_t x, int32_t y) {
        return px[size_t(y) * 64 + size_t(x)];
    }

    // A drag from a to b through the given middle points, view coordinates.
    void dragShape(std::vector<std::pair<float, float>> path) {
        // The path needs at least one point. In Replace mode a press on an existing selection
        // starts a move instead of a shape, so callers that want a new shape begin outside the
        // current one.
        tool->press(path.front().first, path.front().second);
        for (size_t i = 1; i < path.size(); ++i) {
            tool->drag(path[i].first, path[i].second);
        }
        // The points are saved between the last drag and the release, because the release turns
        // the shape into a selection and leaves none pending. release() takes no position, so the
        // last dragged point is the end of the shape.
        drawnPoints = tool->points();
        tool->release();
    }
    // Goes through the midpoint so that the tool sees two drags, as with a real pen. The corners
    // may come in any order: rect(10, 10, 30, 30) presses at (10, 10), then drags to (20, 20) and
    // (30, 30).
    void rect(float x0, float y0, float x1, float y1) {
        dragShape({{x0, y0}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1, y1}});
    }

    // The mask library's own rasterisation of the points, as a fresh Replace.
    std::vector<uint8_t> reference(const std::vector<float>& pts) {
        PolygonEdgeList edges;
        const size_t n = pts.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // The index wraps, so the last point joins the first and the polygon is closed: three
            // points give the edges 0-1, 1-2 and 2-0.
            const size_t j = (i + 1) % n;
            // Adding 0.5 and truncating rounds non-negative coordinates to the nearest integer, so
            // 12.4 becomes 12 and 12.5 becomes 13. Both ends are rounded before the difference is
            // taken, which keeps neighbouring edges meeting at the same integer vertex.
            const int32_t ax = int32_t(pts[2 * i] + 0.5f), ay = int32_t(pts[2 * i + 1] + 0.5f);
            const int32_t bx = int32_t(pts[2 * j] + 0.5f), by = int32_t(pts[2 * j + 1] + 0.5f);
            edges.append(PolygonEdge{ax, ay, bx - ax, by - ay});
        }
        MaskImage ref;
        ref.fillPolygon(edges, Masking::Replace, 1);
        return readMask(ref.getImage().get());
    }

    // Gives an empty string when the history has no group, so a missing step shows up as a failed
    // name comparison rather than a null access.
    std::string lastGroupName() {
        omUndo::Group* g = manager->groupAt(-1);
        return g != nullptr ? g->name() : "";
    }

    RecordingViewServices viewServices;
    FakeClipboard board;
    FakeOptionsPanel panel;
    // Declared after the services, clipboard and panel, so that it is destroyed before them even
    // if TearDown() did not get to reset it.
    std::unique_ptr<TpSelectNew> tool;
    std::vector<float> drawnPoints;
};

TEST_F(SelectNewTest, EachShapeMatchesTheMaskLibrarysRasterisationAndIsOneDragStep) {
    struct Case {
        int32_t mode;
        std::vector<std::pair<float, float>> path;
    };
    // Each path starts outside the shape left by the case before it. In Replace mode a press on
    // that shape would move it, and no new shape would be drawn.
    const std::vector<Case> cases = {
        {Rectangle, {{10, 10}, {20, 18}, {30, 25}}},
        {Ellipse, {{32, 24}, {40, 30}, {50, 36}}},
        {Lasso, {{10, 10}, {30, 12}, {40, 30}, {20, 40}, {8, 30}}},
        {Rectangle, {{50, 40}, {30, 30}, {12, 8}}},  // drawn leftwards and downwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tool->setShapeMode(c.mode);
        // Empties the history so that the count of one group further down covers this shape alone.
        manager->clearAllGroups();
        dragShape(c.path);
        // Six floats are three points, the fewest that enclose an area. This keeps the comparison
        // from passing on two empty masks.
        ASSERT_GE(drawnPoints.size(), 6u);
        const std::vector<uint8_t> want = reference(drawnPoints);
        EXPECT_EQ(maskPixels(), want);
        EXPECT_EQ(layerPixels(), want);
        EXPECT_EQ(manager->numGroups(false), 1);
        EXPECT_EQ(lastGroupName(), "Drag");
        EXPECT_FALSE(tool->hasPendingShape());
    }
}

TEST_F(SelectNewTest, PolygonClosesNearItsFirstVertexAndClearRemovesVertices) {
    tool->setShapeMode(PolygonLasso);
    for (auto [x, y] : std::vector<std::pair<float, float>>{{10, 10}, {40, 10}, {40, 35}}) {
        tool->press(x, y);
        tool->release();
    }
    EXPECT_TRUE(tool->hasPendingPolygon());
    // Taken before the closing press, so the expected mask is built from the three placed vertices
    // only; the position of the closing press is not one of them.
    const std::vector<float> pts = tool->points();
    // (12, 12) is about 2.8 pixels from (10, 10), well within the closing distance. The press
    // alone closes the polygon; no release is needed.
    tool->press(12, 12);  // within 10 canvas pixels of the first vertex
    EXPECT_FALSE(tool->hasPendingPolygon());
    EXPECT_EQ(maskPixels(), reference(pts));

    // Clear takes vertices one at a time; taking the last ends the polygon and clears the selection.
    tool->press(5, 40);
    tool->press(20, 44);
    EXPECT_TRUE(tool->handleClearCommand());
    EXPECT_TRUE(tool->handleClearCommand());
    EXPECT_FALSE(tool->hasPendingPolygon());
    // With no vertex left the command reports that it was not handled, which is how a caller can
    // tell that nothing was taken back.
    EXPECT_FALSE(tool->handleClearCommand());
    EXPECT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
}

TEST_F(SelectNewTest, CombineModesTable) {
    // A is x 10..29, B is x 20..39 (both y 10..29); probes: A only, both, B only, neither.
    struct Case {
        bool startWithA;
        int32_t combine;
        uint8_t aOnly, both, bOnly, none;
    };
    // The probes use row 20: x 14 lies only in A (10..29), x 25 in both, x 35 only in B (20..39).
    // Starting with A, Add therefore gives 255, 255, 255, while Remove keeps just the first.
    const Case cases[] = {
        {false, Replace, 0, 255, 255, 0},
        {true, Replace, 0, 255, 255, 0},
        {false, Add, 0, 255, 255, 0},
        {true, Add, 255, 255, 255, 0},
        {true, Remove, 255, 0, 0, 0},
        {false, Remove, 0, 255, 255, 0},  // Remove on nothing makes the shape the selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startWithA) + " " + std::to_string(c.combine));
        // The mode is still that of the previous case. It goes back to Replace before A is drawn,
        // so that A is drawn the same way in every row.
        tool->setCombineMode(Replace);
        tool->deselect();
        if (c.startWithA) {
            rect(10, 10, 30, 30);
        }
        tool->setCombineMode(c.combine);
        // After this the history holds only what B adds, so the single undo below takes back B and
        // leaves A.
        manager->clearAllGroups();
        // The press at x 40 is one pixel to the right of B's last column. Starting from B's other
        // side, at (20, 10), would press on A and move it.
        rect(40, 10, 20, 30);  // begins outside A, so Replace draws rather than moves
        const std::vector<uint8_t> px = maskPixels();
        EXPECT_EQ(at(px, 14, 20), c.aOnly);
        EXPECT_EQ(at(px, 25, 20), c.both);
        EXPECT_EQ(at(px, 35, 20), c.bOnly);
        EXPECT_EQ(at(px, 50, 40), c.none);
        EXPECT_EQ(lastGroupName(), "Drag");
        // One undo brings the selection-mask layer back to what it was before the shape.
        const std::vector<uint8_t> after = layerPixels();
        ASSERT_TRUE(undo());
        // x 35 is outside A, so before B it was unselected in every row, whatever the combine
        // mode.
        EXPECT_EQ(at(layerPixels(), 35, 20), 0);
        EXPECT_EQ(at(layerPixels(), 14, 20), c.startWithA ? 255 : 0);
        ASSERT_TRUE(redo());
        EXPECT_EQ(layerPixels(), after);
    }
}

TEST_F(SelectNewTest, AClickWithoutDraggingClearsTheSelectionInEveryDrawingMode) {
    for (int32_t mode : {Rectangle, Ellipse, Lasso}) {
        for (int32_t combine : {Replace, Add, Remove}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(combine));
            // The starting selection is redrawn as a plain rectangle for each of the nine
            // combinations, since the click of the previous round has cleared it and left another
            // shape and combine mode set.
            tool->setShapeMode(Rectangle);
            tool->setCombineMode(Replace);
            rect(10, 10, 30, 30);
            ASSERT_FALSE(MaskImageManager::instance()->getMask()->isEmpty());
            tool->setShapeMode(mode);
            tool->setCombineMode(combine);
            tool->press(50, 40);  // outside the selection
            tool->release();
            EXPECT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
            EXPECT_EQ(at(layerPixels(), 20, 20), 0);
        }
    }
}

TEST_F(SelectNewTest, DraggingTheSelectionBackToItsStartLeavesItAndIsOneMoveStep) {
    rect(10, 10, 30, 30);
    const std::vector<uint8_t> before = maskPixels();
    manager->clearAllGroups();
    // (20, 20) is inside the selection, which is what makes this press a move. The offset is the
    // pen's distance from the press, so a drag to (27, 25) gives (7, 5).
    tool->press(20, 20);
    EXPECT_TRUE(tool->isMoving());
    tool->drag(27, 25);
    int32_t dx = 0, dy = 0;
    MaskImageManager::instance()->getMask()->getOffset(dx, dy);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 5);
    // Back at the press point the offset is zero again, yet the release still records a step: the
    // history counts the gesture, not the net change.
    tool->drag(20, 20);
    tool->release();
    EXPECT_FALSE(tool->isMoving());
    EXPECT_EQ(maskPixels(), before);
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_EQ(lastGroupName(), "Move");
}

TEST_F(SelectNewTest, ArrowKeysNudgeByOnePixelUntilReleasedAsOneMoveStep) {
    rect(10, 10, 30, 30);
    manager->clearAllGroups();
    for (int32_t key :
         {TpToolStateKey::kRight, TpToolStateKey::kRight, TpToolStateKey::kRight, TpToolStateKey::kUp}) {
        EXPECT_TRUE(tool->keyPressed(key));
    }
    // One release after four presses is enough to end the nudge. The checks below expect the box,
    // first at 10..29 both ways, at x 13..32 and y 11..30, in the mask and in the layer alike.
    EXPECT_TRUE(tool->keyReleased(TpToolStateKey::kUp));
    const std::vector<uint8_t> px = maskPixels();
    EXPECT_EQ(at(px, 12, 11), 0);
    EXPECT_EQ(at(px, 13, 11), 255);  // three to the right, Up is +y
    EXPECT_EQ(at(px, 31, 30), 255);
    EXPECT_EQ(at(px, 35, 20), 0);
    EXPECT_EQ(layerPixels(), px);
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_EQ(lastGroupName(), "Move");
    ASSERT_TRUE(undo());
    EXPECT_EQ(at(layerPixels(), 10, 10), 255);
    EXPECT_EQ(at(layerPixels(), 31, 20), 0);

    // During a pen move the arrows are ignored.
    tool->press(20, 20);
    tool->drag(22, 20);
    tool->keyPressed(TpToolStateKey::kDown);
    int32_t dx = 0, dy = 0;
    MaskImageManager::instance()->getMask()->getOffset(dx, dy);
    // The drag was purely horizontal, so dy can differ from 0 only if the key got through; Down
    // would have made it -1.
    EXPECT_EQ(dy, 0);
    tool->release();
}

TEST_F(SelectNewTest, AltAndShiftAreTemporaryCombineModes) {
    tool->optionsController()->buildBar();
    // Starting from Add rather than Replace shows that releasing a key returns to the mode chosen
    // before it was pressed, and not to a fixed default.
    tool->setCombineMode(Add);
    tool->keyPressed(TpToolStateKey::kAlt);
    EXPECT_EQ(tool->combineMode(), Remove);
    tool->keyReleased(TpToolStateKey::kAlt);
    EXPECT_EQ(tool->combineMode(), Add);
    tool->keyPressed(TpToolStateKey::kShift);
    EXPECT_EQ(tool->combineMode(), Add);
    tool->keyReleased(TpToolStateKey::kShift);
    EXPECT_EQ(tool->combineMode(), Add);

    // In transform mode neither changes the mode.
    tool->setCombineMode(Replace);
    tool->setTransformMode(true);
    tool->keyPressed(TpToolStateKey::kAlt);
    EXPECT_EQ(tool->combineMode(), Replace);
    tool->keyReleased(TpToolStateKey::kAlt);
}

TEST_F(SelectNewTest, WholeSelectionOperationsAreNamedStepsThatUndo) {
    tool->selectAll();
    EXPECT_EQ(lastGroupName(), "SelectAll");
    EXPECT_EQ(maskPixels(), std::vector<uint8_t>(64 * 48, 255));
    EXPECT_EQ(layerPixels(), std::vector<uint8_t>(64 * 48, 255));
    tool->deselect();
    EXPECT_EQ(lastGroupName(), "Deselect");
    EXPECT_EQ(at(layerPixels(), 5, 5), 0);

    // Invert of nothing selects everything; twice restores the selection.
    rect(10, 10, 30, 30);
    const std::vector<uint8_t> drawn = maskPixels();
    tool->invertSelection();
    EXPECT_EQ(lastGroupName(), "InvertSelection");
    EXPECT_EQ(at(maskPixels(), 20, 20), 0);
    EXPECT_EQ(at(maskPixels(), 50, 40), 255);
    tool->invertSelection();
    EXPECT_EQ(maskPixels(), drawn);
    // Takes back only the second inversion, so the state expected here is the one after the first:
    // (50, 40) selected and (20, 20) not.
    ASSERT_TRUE(undo());
    EXPECT_EQ(at(layerPixels(), 50, 40), 255);
    // The mask follows the layer through the undo manager's change notice.
    EXPECT_EQ(at(maskPixels(), 50, 40), 255);
    EXPECT_EQ(at(maskPixels(), 20, 20), 0);
}

TEST_F(SelectNewTest, MagicWandSelectsTheContiguousRegionOfTheCurrentLayer) {
    // The current layer holds a 24 x 20 box at (30, 20).
    tool->setShapeMode(MagicWand);
    tool->press(40, 30);
    tool->release();
    EXPECT_EQ(lastGroupName(), "MagicWand");
    // The box covers x 30..53 and y 20..39, so (30, 20) and (53, 39) are its opposite corners and
    // (29, 30) is the first column beyond it.
    const std::vector<uint8_t> px = maskPixels();
    EXPECT_EQ(at(px, 30, 20), 255);
    EXPECT_EQ(at(px, 53, 39), 255);
    EXPECT_EQ(at(px, 29, 30), 0);
    EXPECT_EQ(at(px, 10, 10), 0);  // the lower layer's box is not the current layer's

    // Remove on an empty selection stays Remove: nothing is selected.
    tool->deselect();
    // The wand differs here from the drawn shapes, for which Remove on an empty selection selects
    // the shape, as the last row of the combine table expects.
    tool->setCombineMode(Remove);
    tool->press(40, 30);
    tool->release();
    EXPECT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
}

TEST_F(SelectNewTest, CopyTakesTheSelectedPixelsAndRemembersWhereTheyCameFrom) {
    rect(40, 30, 60, 45);  // over the upper layer's box (30..53, 20..39)
    tool->copySelected();
    ASSERT_EQ(board.copies, 1);
    const ilTile box = MaskImageManager::instance()->getMask()->bounds();
    EXPECT_EQ(board.w, box.nx);
    EXPECT_EQ(board.h, box.ny);
    // Inside the layer's box the copied pixel is the layer's; outside it transparent.
    EXPECT_EQ(board.pixels[0], 0xFFC04020u);
    // The last pixel of the first row is near canvas x 59, to the right of the layer's box, which
    // ends at x 53.
    EXPECT_EQ(board.pixels[size_t(board.w) - 1], 0u);

    // A separate image rebuilt from the clipboard's pixels, the way a paste would see it. As it is
    // a new object, the lookup cannot succeed by comparing pointers. Four interleaved byte
    // channels match the 32-bit pixels in the buffer.
    om::RefPtr<ilImage> copy(new ilKVMemoryImg(board.w, board.h, 1, 4, ilUChar, ilInterleaved));
    copy->setTile(0, 0, 0, board.w, board.h, 1, board.pixels.data(), 0, 0, 0, board.w, board.h, 1, nullptr);
    // Starts at -1 so that a lookup that reports success without writing a position still fails
    // the comparison.
    int32_t x = -1, y = -1;
    EXPECT_TRUE(TpCopiedImageInfoManager::instance()->lookup(copy.get(), x, y));
    EXPECT_EQ(x, box.x);
    EXPECT_EQ(y, box.y);

    // Copy merged puts the composite on the clipboard but makes no record.
    TpCopiedImageInfoManager::instance()->clear();
    tool->copyMerged();
    EXPECT_EQ(board.copies, 2);
    EXPECT_EQ(TpCopiedImageInfoManager::instance()->count(), 0);
}

TEST_F(SelectNewTest, CursorTellsWhatAPressWouldDo) {
    struct Case {
        int32_t mode, combine;
        bool onSelection;
        int32_t cursor;
    };
    // The first two rows differ only in position: on the selection a Replace press would move it,
    // off the selection it would draw. With Add the third row expects a drawing cursor even on the
    // selection.
    const Case cases[] = {
        {Rectangle, Replace, true, 15}, {Rectangle, Replace, false, 2}, {Rectangle, Add, true, 3},
        {Lasso, Remove, false, 7},      {PolygonLasso, Add, false, 9},  {MagicWand, Replace, false, 12},
        {Ellipse, Remove, false, 4},
    };
    // Drawn once, before the loop: changing the shape or combine mode must leave it in place,
    // because (20, 20) has to stay on the selection and (50, 40) off it.
    rect(10, 10, 30, 30);
    for (const Case& c : cases) {
        tool->setShapeMode(c.mode);
        tool->setCombineMode(c.combine);
        tool->updateCursor(c.onSelection ? 20.0f : 50.0f, c.onSelection ? 20.0f : 40.0f);
        EXPECT_EQ(viewServices.cursor, c.cursor) << c.mode << " " << c.combine;
    }
    // Remove with nothing selected shows the Replace cursor; a locked layer shows 33.
    tool->deselect();
    tool->setShapeMode(Lasso);
    tool->setCombineMode(Remove);
    tool->updateCursor(5, 5);
    EXPECT_EQ(viewServices.cursor, 5);
    pm.SetLayerLocked(true, PaintManager::kCurrent, PaintManager::kCurrent);
    tool->updateCursor(5, 5);
    EXPECT_EQ(viewServices.cursor, 33);
}

TEST_F(SelectNewTest, RecordedToleranceIsHeldToTheWandsRange) {
    // Values are held to 1..255 and the fraction is dropped: -0.5 becomes 1, 1000 becomes 255 and
    // 7.9 becomes 7. The last pair matters for the check after the loop, which expects its 7 to be
    // still there.
    for (auto [in, out] :
         std::vector<std::pair<float, int32_t>>{{255, 255}, {-0.5f, 1}, {1000, 255}, {7.9f, 7}}) {
        tool->setTolerance(in);
        EXPECT_EQ(tool->tolerance(), out) << in;
    }
    // NaN compares false with both limits, so an ordinary clamp may let it through, and converting
    // it to an integer is undefined. The setter has to ignore it and keep the old value.
    tool->setTolerance(NAN);
    EXPECT_EQ(tool->tolerance(), 7);
}

TEST_F(SelectNewTest, OptionsBarEnablesTheWandItemsOnlyForTheMagicWand) {
    tool->optionsController()->buildBar();
    TpSelectOptionsController* options = tool->optionsController();
    // The controller hands out the panel's general regulator type; the cast holds because the
    // panel in this fixture is the fake one.
    auto* regulator = static_cast<FakeOptionsPanel::Regulator*>(options->toleranceRegulator());
    ASSERT_NE(regulator, nullptr);
    EXPECT_EQ(regulator->current, 32);
    EXPECT_FALSE(regulator->enabled);
    options->buttonClicked(TpSelectOptionsController::kMagicWand);
    EXPECT_EQ(tool->shapeMode(), MagicWand);
    EXPECT_TRUE(regulator->enabled);
    options->buttonClicked(TpSelectOptionsController::kLasso);
    EXPECT_FALSE(regulator->enabled);
    // Without a selection the selection buttons are off.
    for (const FakeOptionsPanel::Item& item : panel.items) {
        if (item.id == TpSelectOptionsController::kInvert ||
            item.id == TpSelectOptionsController::kDeselect) {
            EXPECT_FALSE(item.button->enabled);
        }
    }
}

}  // namespace

namespace {

TEST_F(SelectNewTest, CommandsReachTheToolThroughTheInstalledServices) {
    installSelectionTool();
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    tools.selectAll();
    EXPECT_EQ(lastGroupName(), "SelectAll");
    EXPECT_TRUE(tools.hasSelectionOrPendingEdit());
    tools.deselect();
    EXPECT_EQ(lastGroupName(), "Deselect");
    tools.setSelectionMode(MagicWand);
    EXPECT_EQ(tools.selectionMode(), MagicWand);
    // The registration is global, so it is removed before the test ends. Without selection
    // services the mode reads as 0 rather than the MagicWand set above.
    TpPindleToolManagerServices::installSelectionServices(nullptr);
    EXPECT_EQ(tools.selectionMode(), 0);
}

TEST_F(SelectNewTest, ClearRemovesTheSelectedPixelsOnlyAsOneStep) {
    rect(40, 30, 60, 45);
    // Taken after the selection is drawn, so the undo has to return to the document with its
    // selection and not to the empty start.
    const doctest::DocumentPrint before = print();
    tool->clearSelected();
    EXPECT_EQ(lastGroupName(), "Clear");
    int32_t lx = 0, ly = 0;
    ilImage* layer = pm.GetLayerImage(pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true),
                                      lx, ly, PaintManager::kCurrent);
    // Each variable starts with a value its check rejects, so a read that writes nothing cannot
    // pass.
    uint32_t inside = 1, outside = 0;
    // The layer has its own origin, so canvas positions are reduced by (lx, ly). (45, 35) is in
    // both the selection and the layer's box; (32, 22) is in the box but left of the selection, so
    // its colour must survive.
    layer->getTile(45 - lx, 35 - ly, 0, 1, 1, 1, &inside, 45 - lx, 35 - ly, 0, 1, 1, 1, nullptr);
    layer->getTile(32 - lx, 22 - ly, 0, 1, 1, 1, &outside, 32 - lx, 22 - ly, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(inside, 0u);
    EXPECT_EQ(outside, 0xFFC04020u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(print(), before);
}

}  // namespace

namespace {

TEST_F(SelectNewTest, RecordedPenEventsReplayInCanvasCoordinatesAtAnotherZoom) {
    tool->activate();
    ASSERT_NE(tool->action(), nullptr);
    // The kind is 0 for down, 1 for move and anything else for up.
    auto pen = [&](float x, float y, int kind) {
        TpPenEvent e(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f);
        kind == 0 ? tool->penDown(e) : kind == 1 ? tool->penMove(e) : tool->penUp(e);
    };
    // Made while the action is active, so the choice itself becomes one of the events. That is why
    // the replay can end in Ellipse although Rectangle is set beforehand.
    tool->selectShapeMode(Ellipse);
    pen(30, 24, 0), pen(38, 30, 1), pen(46, 36, 1), pen(46, 36, 2);
    const std::vector<uint8_t> live = maskPixels();
    ASSERT_FALSE(MaskImageManager::instance()->getMask()->isEmpty());
    omActionEventList copies;
    // The events are duplicated through the factory while the action is still active. The
    // duplicates belong to this test, which frees them with deleteEvents() after the replay.
    for (omActionEvent* e : tool->action()->events()) {
        auto* s = dynamic_cast<TpSimpleFloatEvent*>(e);
        ASSERT_NE(s, nullptr);
        auto* copy = static_cast<TpSimpleFloatEvent*>(TpEventFactory::instance().create(s->typeId()));
        copy->kind = s->kind, copy->x = s->x, copy->y = s->y;
        copies.append(copy);
    }
    tool->deactivate();

    // The same events at twice the zoom select the same canvas pixels.
    tool->deselect();
    tool->setShapeMode(Rectangle);
    Transform2D zoom;
    // At this scale canvas (30, 24) appears at view (60, 48). Had the events kept view
    // coordinates, the replayed ellipse would start at canvas (15, 12) and come out half as large.
    zoom.scaleX = zoom.scaleY = 2.0f;
    zoom.updateCache();
    pm.SetViewTransform(zoom, PaintManager::kCurrent);
    TpSelectActionNew replay(false);
    for (omActionEvent* e : copies) {
        replay.applyEvent(*e);
    }
    deleteEvents(copies);
    EXPECT_EQ(tool->shapeMode(), Ellipse);
    EXPECT_EQ(maskPixels(), live);
    // The view goes back to the identity, so that the doubled scale does not carry over into later
    // use of the paint manager.
    pm.SetViewTransform(Transform2D{}, PaintManager::kCurrent);
}

// An ellipse, a rectangle added to it and the inversion, recorded while the tool is active, written to a
// recording file and read back, then played into a fresh document: the same mask, bit for bit.
TEST_F(SelectNewTest, ARecordedSelectionReplaysIntoAFreshDocument) {
    FakeClock clock;
    FakePump pump{clock};
    // The recorder is global but the clock and pump are locals, so both are detached again at the
    // end of the test, before they go out of scope.
    setActionTimeSource(&clock);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.setMessagePump(&pump);
    resetActionRecorder();
    auto pen = [&](float x, float y, int kind) {
        TpPenEvent e(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f);
        kind == 0 ? tool->penDown(e) : kind == 1 ? tool->penMove(e) : tool->penUp(e);
    };

    recorder.startRecording();
    // Activation comes after the recording starts and deactivation before it stops, so the tool's
    // whole action, from its first event to its end, falls inside the recording.
    tool->activate();
    tool->selectShapeMode(Ellipse);
    pen(30, 24, 0), pen(38, 30.5f, 1), pen(46, 36, 1), pen(46, 36, 2);
    tool->selectShapeMode(Rectangle);
    tool->selectCombineMode(Add);
    pen(5, 5, 0), pen(12.25f, 9, 1), pen(20, 14, 1), pen(20, 14, 2);
    tool->requestInvert();
    tool->deactivate();
    recorder.stopRecording();
    const std::vector<uint8_t> live = maskPixels();
    ASSERT_FALSE(MaskImageManager::instance()->getMask()->isEmpty());
    acttest::TempDir folder;
    acttest::reloadRecording(folder);

    // Runs the fixture's cycle by hand to get a new document and a new tool. The calls must stay
    // paired, since the framework still runs TearDown() once more after the body.
    TearDown();
    SetUp();
    ASSERT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(maskPixels(), live);
    // Rectangle is the last shape chosen in the recording; the ellipse before it must not be what
    // remains.
    EXPECT_EQ(tool->shapeMode(), Rectangle);

    resetActionRecorder();
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
}

TEST_F(SelectNewTest, EscapeEndsAPolygonAndClearsTheSelection) {
    tool->activate();
    rect(10, 10, 30, 30);
    tool->setShapeMode(PolygonLasso);
    tool->press(40, 40);
    tool->release();
    // There is no release after this press, so cancel() arrives with the pen still down and has to
    // end the polygon all the same.
    tool->press(50, 40);
    ASSERT_TRUE(tool->hasPendingPolygon());
    tool->cancel();
    EXPECT_FALSE(tool->hasPendingPolygon());
    EXPECT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
    tool->deactivate();
}

TEST_F(SelectNewTest, ShiftLocksAMoveToTheAxisOfTheLargerDisplacement) {
    rect(10, 10, 30, 30);
    tool->press(20, 20);
    tool->drag(21, 20);
    tool->keyPressed(TpToolStateKey::kShift);  // anchor at (21, 20)
    auto shifted = [&](float x, float y) {
        TpPenEvent e(x, y, 1.0f, 0.0f, 90.0f, 0.0f, TpPenModifier::kShift, 0, 1.0f);
        tool->penMove(e);
    };
    // penMove does not drag without a pen press of its own, so the constrained point is read back.
    float x = 30, y = 24;
    // From the anchor (21, 20) the point (30, 24) is 9 across and 4 up, so the axis is horizontal
    // and y falls back to 20.
    tool->constrainMove(x, y);
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, 20);
    x = 22, y = 40;
    tool->constrainMove(x, y);  // the axis stays horizontal
    EXPECT_FLOAT_EQ(y, 20);
    // Releasing Shift drops the axis. With the same anchor (22, 40) is 1 across and 20 up, so the
    // new press of the key settles on vertical and x is held at 21.
    tool->keyReleased(TpToolStateKey::kShift);
    tool->keyPressed(TpToolStateKey::kShift);
    // constrainMove() rewrites its arguments, so the point has to be set again before the next
    // call.
    x = 22, y = 40;
    tool->constrainMove(x, y);  // chosen anew: vertical
    EXPECT_FLOAT_EQ(x, 21);
    EXPECT_FLOAT_EQ(y, 40);
    shifted(22, 40);
    tool->release();
    EXPECT_FALSE(tool->isMoving());
}

TEST_F(SelectNewTest, DrawOutlineStrokesTheOutlineWithTheCurrentBrushAsOneStep) {
    om::RefPtr<BrushPreset> preset = new BrushPreset();
    preset->setRadius(1.0f, 1.0f);
    preset->setFlow(1.0f, 1.0f);
    preset->setSquish(1.0f);
    TpBrush::setCurrentPreset(preset.get(), false);
    rect(10, 10, 30, 30);
    om::RefPtr<MaskImageManager> masks = MaskImageManager::instance();
    masks->clearOutlines();
    // A hand-made square replaces the traced outline, so the stroke does not depend on tracing.
    // Ten floats are five points, the last repeating the first to close the line. The test has no
    // delete[] for the array; it is left to the outline list.
    float* square = new float[10]{10, 10, 30, 10, 30, 30, 10, 30, 10, 10};
    masks->outlines().append(OutlinePolyline{square, 5});
    const doctest::DocumentPrint before = print();
    tool->drawOutline();
    EXPECT_EQ(lastGroupName(), "DrawSelectionOutline");
    EXPECT_NE(print(), before);
    EXPECT_EQ(at(maskPixels(), 20, 20), 255);  // the selection itself is unchanged
    ASSERT_TRUE(undo());
    EXPECT_EQ(print(), before);
    masks->clearOutlines();
    // The brush preset was set for the whole process, so it is reset here for the tests that
    // follow.
    TpBrush::resetProcessState();
}

}  // namespace

namespace {

// Returns the first item with the id, or null. The pointer leads into the panel's own list, so it
// should be looked up again after the bar is rebuilt or cleared rather than kept.
const FakeOptionsPanel::Item* itemWithId(const FakeOptionsPanel& panel, int32_t id) {
    for (const FakeOptionsPanel::Item& item : panel.items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

TEST_F(SelectNewTest, OptionsBarFollowsAltAndShowsOnlyTheTransformShapesInTransformMode) {
    tool->optionsController()->buildBar();
    tool->optionsController()->buttonClicked(TpSelectOptionsController::kAdd);
    EXPECT_EQ(tool->combineMode(), Add);
    tool->keyPressed(TpToolStateKey::kAlt);
    // The buttons show the mode in force, not the one chosen: while Alt is held Remove is checked
    // although Add was clicked.
    EXPECT_TRUE(itemWithId(panel, TpSelectOptionsController::kRemove)->button->checked);
    EXPECT_FALSE(itemWithId(panel, TpSelectOptionsController::kAdd)->button->checked);
    tool->keyReleased(TpToolStateKey::kAlt);
    EXPECT_TRUE(itemWithId(panel, TpSelectOptionsController::kAdd)->button->checked);
    EXPECT_FALSE(itemWithId(panel, TpSelectOptionsController::kRemove)->button->checked);

    tool->setTransformMode(true);
    tool->optionsController()->buildBar();
    std::vector<int32_t> ids;
    for (const FakeOptionsPanel::Item& item : panel.items) {
        ids.push_back(item.id);
    }
    // Compares the whole list in order, so it also shows that building the bar again replaces the
    // earlier items instead of adding to them.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 5}));
    tool->optionsController()->clearBar();
    EXPECT_TRUE(panel.items.empty());
    EXPECT_EQ(panel.delegate(), nullptr);
}

}  // namespace

namespace {

TEST_F(SelectNewTest, CropToTheSelectionForgetsTheCopyAndIsOneStep) {
    rect(10, 10, 30, 30);
    tool->copySelected();
    ASSERT_EQ(TpCopiedImageInfoManager::instance()->count(), 1);
    // Read before the crop, which empties the mask and would leave no bounds to compare with.
    const ilTile box = MaskImageManager::instance()->getMask()->bounds();
    manager->clearAllGroups();
    tool->cropToSelection();
    // A remembered position is in the old canvas's coordinates. Once the crop moves the origin,
    // what was copied from (10, 10) would belong at (0, 0), so the record no longer holds.
    EXPECT_EQ(TpCopiedImageInfoManager::instance()->count(), 0);
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_EQ(lastGroupName(), "Crop");
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm.GetCanvasRect(x, y, w, h, PaintManager::kCurrent);
    EXPECT_EQ(w, box.nx);
    EXPECT_EQ(h, box.ny);
    EXPECT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
    ASSERT_TRUE(undo());
    pm.GetCanvasRect(x, y, w, h, PaintManager::kCurrent);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
}

// A crop clears the selection through this tool inside its own step; the cuts of the layers reaching
// past the new canvas still belong to that step, so one undo gives everything back.
TEST_F(SelectNewTest, ACropThatCutsLayersIsOneStepWithTheSelectionCleared) {
    installSelectionTool();
    rect(10, 10, 30, 30);
    manager->clearAllGroups();
    const doctest::DocumentPrint before = print();
    // The new canvas covers x 5..44 and y 6..35 of the old one. The upper layer's box, x 30..53
    // and y 20..39, crosses two of its edges and is cut, which gives the step layer changes to
    // take back as well as the selection.
    ASSERT_TRUE(TpCropCommand::performCommand(ilTile{0, 0, 0, 64, 48, 1}, ilTile{5, 6, 0, 40, 30, 1}, false));
    EXPECT_TRUE(MaskImageManager::instance()->getMask()->isEmpty());
    // Clearing the selection makes a Deselect step when it is done alone; inside the crop it must
    // join the crop's group, or one undo would not restore everything.
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_EQ(lastGroupName(), "CropCommand");
    ASSERT_TRUE(undo());
    EXPECT_EQ(print(), before);
    TpPindleToolManagerServices::installSelectionServices(nullptr);
}

}  // namespace
