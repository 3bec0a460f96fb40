// The selection mask layer: a new stack's empty selection, mask edits in sequence as a table (mask all,
// clear, polygons freed, coverage freed over masked pixels), graded polygon edges, the view mapping, the
// placement of freed images, and showing the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "StackTestHost.h"

namespace {

// Edits the selection mask of a fresh stack and reads single mask pixels back. A value of 255 is
// masked and 0 is free; polygons and coverage images lower the mask where they lie. Most tests
// therefore call MaskAll() first, since freeing shows no change in value where the mask is already
// 0. The parameterised suite replays short lists of edits on one stack, and the other tests look
// at edges, mapping, rounding, rejected input and visibility.
class LayerSelectionTest : public testing::Test {
protected:
    // The pixel is passed without a type or channels for getPixel() to fill in, and its first
    // channel is the mask value. Coordinates far outside the canvas are valid too.
    int maskAt(int32_t x, int32_t y) {
        ilPixel p;
        p.set(ilNoDataType, 0, nullptr);
        stack.selectionLayer->colorImage->getPixel(x, y, 0, p);
        return int(p.channelValue(0));
    }
    // A view-space rectangle, corners counter-clockwise.
    void addRectangle(float x0, float y0, float x1, float y1) {
        const float points[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        // The count is in vertices: 4 for the 8 floats above.
        stack.AddPolygonToSelection(points, 4);
    }
    // An image of one channel holding value over w x h pixels at its origin.
    static om::RefPtr<ilImage> coverage(uint8_t value, int32_t w, int32_t h) {
        om::RefPtr<ilImage> image(new ilKVMemoryImg(w, h, 1, 1, ilUChar, ilInterleaved));
        std::vector<uint8_t> bytes(size_t(w) * size_t(h), value);
        image->setTile(0, 0, 0, w, h, 1, bytes.data(), 0, 0, 0, w, h, 1, nullptr);
        return image;
    }

    StackTestHost host;
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
    // Refers to the object that holder owns, so it has to be declared after holder, which is
    // initialised first.
    LayerStack& stack = *holder;
};

TEST_F(LayerSelectionTest, ANewStackSelectsNothing) {
    ASSERT_TRUE(stack.selectionLayer);
    EXPECT_EQ(std::string(stack.selectionLayer->name.asUTF8()), "Selection");
    EXPECT_EQ(maskAt(0, 0), 0);
    // A position far off the canvas reads the mask's background value, so this checks more than
    // the stored pixels.
    EXPECT_EQ(maskAt(-5000, 7000), 0);
    EXPECT_FALSE(stack.HasSelection());
    EXPECT_TRUE(stack.IsSelectionShown());
    EXPECT_EQ(stack.GetSelectionMaskImage(), stack.selectionLayer->colorImage.get());
    // Starting from 1 shows that the zeros below were written by the call.
    int32_t x = 1, y = 1;
    stack.GetSelectionPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    Layer* before = stack.selectionLayer.get();
    const int64_t handle = before->handle;
    // Clearing an empty selection, even twice, must keep the same layer and handle, so that
    // references to either stay valid.
    stack.ClearSelection();
    stack.ClearSelection();
    EXPECT_EQ(stack.selectionLayer.get(), before);
    EXPECT_EQ(stack.selectionLayer->handle, handle);
}

enum class Edit { Clear, MaskAll, AddA, AddB, FreeHalf };

struct Probe {
    int32_t x, y;
    int value;
};

// One run of the suite: the edits are applied in order to a new stack, then hasSelection and the
// probes are checked against the final mask.
struct EditCase {
    const char* name;
    std::vector<Edit> edits;
    bool hasSelection;
    std::vector<Probe> probes;
};

// HasSelection answers whether the mask stores any pixels, whatever their values.
// A: canvas rectangle (10.3, 10.3)-(30.3, 20.3); B: (50.3, 40.3)-(60.3, 70.3); the half-coverage image
// frees a 4 x 4 block at (80, 80).
class SelectionEdits : public LayerSelectionTest, public testing::WithParamInterface<EditCase> {};

TEST_P(SelectionEdits, LeaveTheMaskAsExpected) {
    for (const Edit e : GetParam().edits) {
        switch (e) {
            case Edit::Clear: stack.ClearSelection(); break;
            case Edit::MaskAll: stack.MaskAll(); break;
            case Edit::AddA: addRectangle(10.3f, 10.3f, 30.3f, 20.3f); break;
            case Edit::AddB: addRectangle(50.3f, 40.3f, 60.3f, 70.3f); break;
            case Edit::FreeHalf: stack.FreeImageArea(coverage(128, 4, 4).get(), 80.0f, 80.0f); break;
        }
    }
    EXPECT_EQ(stack.HasSelection(), GetParam().hasSelection);
    for (const Probe& p : GetParam().probes) {
        EXPECT_EQ(maskAt(p.x, p.y), p.value) << "at " << p.x << ", " << p.y;
    }
}

// The first two lie inside A and B and are expected free. The others lie outside both: (20, 25) is
// below A, which ends at 20.3, and (45, 60) is left of B, which starts at 50.3.
constexpr Probe inA{20, 15, 0}, inB{55, 60, 0}, far{9000, -9000, 255}, besideA{20, 25, 255}, besideB{45, 60, 255};

// MaskAll alone stores no pixels, so it reports no selection, but after a polygon the pixels stay
// stored even when all are 255 again. Coverage scales the mask by what it leaves uncovered: 255 *
// (255 - 128) / 255 = 127, and a second pass gives 127 * 127 / 255, about 63. The 4 x 4 block
// covers columns 80 to 83, so column 84 stays 255.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SelectionEdits,
    testing::Values(
        EditCase{"maskAll", {Edit::MaskAll}, false, {{20, 15, 255}, far}},
        EditCase{"maskAllThenClear", {Edit::MaskAll, Edit::Clear}, false, {{20, 15, 0}, {9000, -9000, 0}}},
        EditCase{"maskAllThenPolygon", {Edit::MaskAll, Edit::AddA}, true, {inA, besideA, far, {55, 60, 255}}},
        EditCase{"twoPolygonsUnite", {Edit::MaskAll, Edit::AddA, Edit::AddB}, true, {inA, inB, besideA, besideB, far}},
        EditCase{"polygonOverNothingMasked", {Edit::AddA}, true, {inA, {20, 25, 0}, {9000, -9000, 0}}},
        EditCase{"maskAllAgain", {Edit::MaskAll, Edit::AddA, Edit::MaskAll}, true, {{20, 15, 255}, far}},
        EditCase{"clearAfterPolygons", {Edit::MaskAll, Edit::AddA, Edit::AddB, Edit::Clear}, false,
                 {{20, 15, 0}, {55, 60, 0}, {20, 25, 0}, {9000, -9000, 0}}},
        EditCase{"halfCoverageOverMasked", {Edit::MaskAll, Edit::FreeHalf}, true,
                 {{80, 80, 127}, {83, 83, 127}, {84, 80, 255}, far}},
        EditCase{"fullCoverageAfterHalf", {Edit::MaskAll, Edit::FreeHalf, Edit::FreeHalf}, true, {{81, 81, 63}}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(LayerSelectionTest, PolygonEdgesAreGraded) {
    stack.MaskAll();
    // Vertices on sample lines are an awkward case for the rasteriser, and it must handle them
    // without printing anything.
    testing::internal::CaptureStdout();
    addRectangle(10.5f, 10.25f, 20.5f, 20.75f);  // vertices on pixel centres and sample lines
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(maskAt(9, 15), 255);
    EXPECT_EQ(maskAt(11, 15), 0);
    EXPECT_EQ(maskAt(19, 15), 0);
    EXPECT_EQ(maskAt(21, 15), 255);
    // The sides at 10.5 and 20.5 cut pixels 10 and 20 in half, so the mask should be near 127. The
    // bounds leave room for the sampling.
    for (const Probe& edge : {Probe{10, 15, 0}, Probe{20, 15, 0}}) {
        EXPECT_GT(maskAt(edge.x, edge.y), 90) << edge.x;
        EXPECT_LT(maskAt(edge.x, edge.y), 165) << edge.x;
    }
    // Row 10 is covered from 10.25 to 11 and row 20 from 20 to 20.75, three quarters each. A
    // quarter of 255, about 64, should remain masked.
    for (const int32_t row : {10, 20}) {
        EXPECT_GT(maskAt(15, row), 30) << "three quarters of row " << row << " inside";
        EXPECT_LT(maskAt(15, row), 100) << row;
    }
    EXPECT_EQ(maskAt(15, 9), 255);
}

TEST_F(LayerSelectionTest, PolygonsAreMappedFromTheView) {
    stack.viewTransform.scaleX = stack.viewTransform.scaleY = 2.0f;
    stack.viewTransform.translateX = -40.0f;  // view = canvas x 2 + 40
    stack.viewTransform.updateCache();
    stack.MaskAll();
    addRectangle(60.2f, 20.2f, 100.2f, 60.2f);  // canvas (10.1, 10.1)-(30.1, 30.1)
    EXPECT_EQ(maskAt(20, 20), 0);
    EXPECT_EQ(maskAt(35, 20), 255);
    // This pixel would be freed if the corners were used unmapped; the mapped rectangle ends at
    // 30.1.
    EXPECT_EQ(maskAt(60, 40), 255) << "not the view coordinates";
}

TEST_F(LayerSelectionTest, FreedImagesLandOnTheNearestWholePixel) {
    struct Case {
        float x;
        int32_t freed;
    };
    // Halves round away from zero: -0.5 goes to -1 and -1.5 to -2. Rounding by floor(x + 0.5)
    // would give 0 and -1.
    for (const Case c : {Case{-0.5f, -1}, Case{0.5f, 1}, Case{0.49f, 0}, Case{-1.5f, -2}}) {
        // Masks the pixel freed by the previous case again, so that each case finds exactly one
        // free pixel.
        stack.MaskAll();
        stack.FreeImageArea(coverage(255, 1, 1).get(), c.x, 0.0f);
        for (int32_t x = -3; x <= 3; ++x) {
            EXPECT_EQ(maskAt(x, 0), x == c.freed ? 0 : 255) << "offset " << c.x << " pixel " << x;
        }
    }
}

TEST_F(LayerSelectionTest, DegeneratePolygonsChangeNothing) {
    stack.MaskAll();
    const float two[4] = {1, 1, 30, 30};
    stack.AddPolygonToSelection(two, 2);
    const float bad[6] = {1, 1, NAN, 30, 30, 1};
    stack.AddPolygonToSelection(bad, 3);
    stack.AddPolygonToSelection(nullptr, 5);
    // With the broken vertex read as x = 1, the triangle would contain (10, 8), so this pixel
    // would show it if the polygon had been drawn.
    EXPECT_EQ(maskAt(10, 8), 255);
    // The rejected polygons must not store any mask pixels either, not even unchanged ones.
    EXPECT_FALSE(stack.HasSelection());
}

TEST_F(LayerSelectionTest, ShowingAndHidingTheMask) {
    stack.MaskAll();
    addRectangle(10.3f, 10.3f, 30.3f, 20.3f);
    stack.ShowSelection(false);
    EXPECT_FALSE(stack.IsSelectionShown());
    EXPECT_FALSE(stack.selectionLayer->visible);
    EXPECT_EQ(stack.GetSelectionMaskImage(), nullptr);
    // Hiding makes the stack answer as if nothing were selected, but the mask pixels are kept: the
    // answer turns true again below without a new edit.
    EXPECT_FALSE(stack.HasSelection());
    stack.SetSelectionOverlayOpacity(0.25f);
    EXPECT_EQ(stack.selectionOverlayOpacity, 0.25f);
    EXPECT_EQ(stack.selectionLayer->maskDisplayOpacity, 0.5f) << "a hidden selection keeps its opacity";

    stack.ShowSelection(true);
    EXPECT_TRUE(stack.HasSelection());
    EXPECT_NE(stack.GetSelectionMaskImage(), nullptr);
    // While the mask is shown, the opacity also reaches the layer; while it was hidden, just the
    // stack's own value changed.
    stack.SetSelectionOverlayOpacity(0.75f);
    EXPECT_EQ(stack.selectionLayer->maskDisplayOpacity, 0.75f);
}

}  // namespace
