// The older region selection tools over the real paint manager and undo manager: pen steps as the action
// performs them (view points; the test view maps them one to one onto the canvas), the floating layer
// read back from the layer stack, and the undo history walked both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/tests/DocumentTestSupport.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "Session/Documents/SnapshotImage.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"
#include "Tools/Selection/RegionSelectTools.h"
#include "Tools/Selection/SelectionTransforms.h"
#include "Tools/Transform/Puck.h"

namespace {

using doctest::DocumentTest;
constexpr int32_t kCurrent = PaintManager::kCurrent;

// Stands in for the tool's view window. The default size equals the 64 x 48 canvas, so clamping
// and centring numbers in the tests can be worked out from the canvas alone; the crop test changes
// width and supplies overlays, which are null for the other tests.
class ViewServices : public TpToolViewServices {
public:
    void redrawCanvas() override {}
    void setModeIndicator(const omString::IString&) override {}
    void setCursorId(int32_t id) override { cursor = id; }
    void canvasWindowSize(int32_t& w, int32_t& h) override { w = width, h = height; }
    TpLSVBase* overlayView() override { return overlays; }
    int32_t cursor = -1;
    TpLSVBase* overlays = nullptr;
    int32_t width = 64, height = 48;
};

// One object plays both directions of the clipboard: a copy is read out into pixels, w and h for
// the test to check, while image is what a paste receives. The two are separate, so a copied image
// does not come back through pasteImage, and an unset image means hasImage is false.
class FakeClipboard : public TpClipboard {
public:
    bool copyImage(ilImage* image, const int32_t size[2]) override {
        w = size[0], h = size[1];
        // One uint32_t holds the four 8-bit channels of a pixel, so the buffer needs w * h
        // elements. It is zeroed first so that values from an earlier copy cannot remain in it.
        pixels.assign(size_t(w) * size_t(h), 0);
        image->getTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
        return true;
    }
    om::RefPtr<ilImage> pasteImage() override { return image; }
    bool hasImage() override { return bool(image); }
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    om::RefPtr<ilImage> image;
};

om::RefPtr<ilImage> solidImage(int32_t w, int32_t h, uint32_t value) {
    om::RefPtr<ilImage> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    std::vector<uint32_t> px(size_t(w) * size_t(h), value);
    image->setTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
    return image;
}

class RegionSelectTest : public DocumentTest {
protected:
    void SetUp() override {
        // The document comes up first, then the services and the clipboard, and the tool last, so
        // whatever the tool asks for is already in place.
        DocumentTest::SetUp();
        TpToolViewServices::install(&viewServices);
        TpSelectImpl::setClipboard(&board);
        rect = std::make_unique<TpRectSelect>(nullptr);
    }
    void TearDown() override {
        // The reverse order of SetUp: the tools go while the document, the services and the
        // clipboard still exist. All three pointers are reset because a test may have created a
        // lasso or crop tool besides the rectangle.
        rect.reset();
        lasso.reset();
        crop.reset();
        TpSelectImpl::setClipboard(nullptr);
        TpToolViewServices::install(nullptr);
        DocumentTest::TearDown();
    }

    // The pixel of a layer at a canvas point (0 outside its image).
    uint32_t pixelAt(int32_t layer, int32_t x, int32_t y) {
        // GetLayerImage returns the image's canvas position in lx and ly, and the read below
        // subtracts it. For an image placed at (30, 20), canvas point (35, 25) is image pixel (5,
        // 5). A layer without an image reads as 0, the same as an empty pixel.
        int32_t lx = 0, ly = 0;
        ilImage* image = pm.GetLayerImage(pm.GetLayerHandle(layer, kCurrent, true), lx, ly, kCurrent);
        uint32_t v = 0;
        if (image != nullptr) {
            image->getTile(x - lx, y - ly, 0, 1, 1, 1, &v, x - lx, y - ly, 0, 1, 1, 1, nullptr);
        }
        return v;
    }
    int32_t layerCount() { return pm.GetLayerCount(kCurrent, true); }
    std::string layerName(int32_t i) { return pm.GetLayerName(i, kCurrent).asUTF8(); }
    std::string lastGroupName() {
        // Index -1 is the newest undo group. An empty history gives null, reported here as an
        // empty name.
        omUndo::Group* g = manager->groupAt(-1);
        return g != nullptr ? g->name() : "";
    }

    // A drag from (x0, y0) to (x1, y1), view points, through the tool's pen steps.
    void drag(TpSelectImpl& tool, float x0, float y0, float x1, float y1) {
        tool.penDown(x0, y0);
        // The halfway step makes the tool see a drag of two moves, so a result that depended on
        // adding up steps wrongly would differ from one measured from the start point.
        tool.penDrag((x0 + x1) / 2, (y0 + y1) / 2);
        tool.penDrag(x1, y1);
        tool.penUp(x1, y1);
    }
    // Attaches the active puck at the point and makes it report the part.
    void grab(TpSelectImpl& tool, float x, float y, int32_t part) {
        // The approach takes two moves without a press, the second ending exactly on the point, so
        // the puck is attached there before its part is chosen.
        tool.penDrag(x + 3, y + 3);
        tool.penDrag(x, y);
        // A floating selection is handled by the transform puck and an outline by the selection
        // puck, so the part has to be set on the one that belongs to the current state.
        TpPuck* puck = tool.isFloating() ? static_cast<TpPuck*>(tool.transformPuck())
                                         : static_cast<TpPuck*>(tool.selectionPuck());
        // A failed ASSERT leaves this helper but not the test that called it, so one failure here
        // can be followed by others in the caller.
        ASSERT_TRUE(puck->isEngaged());
        // The part decides which transformer the next penDown creates: in these tests part 1 gives
        // kind 3 (uniform scale), 2 gives kind 2 (rotation), 3 gives kind 1 (move) and 4 gives
        // kind 8 (top side). Setting it directly keeps the tests independent of the puck's layout
        // on screen.
        puck->setPart(part);
    }

    ViewServices viewServices;
    FakeClipboard board;
    std::unique_ptr<TpRectSelect> rect;
    std::unique_ptr<TpLassoSelect> lasso;
    std::unique_ptr<TpRectCrop> crop;
};

// ---- matrix and snapshot --------------------------------------------------------------------------------

TEST(Affine2DTest, DecomposesRotationsScalesAndTranslations) {
    // A matrix with the parts that decompose must return for it. The rotation is in degrees,
    // counter-clockwise positive, which is why it gets a wider tolerance than the other parts.
    struct Case {
        Affine2D m;
        float sx, sy, rotation, tx, ty;
    };
    const Case cases[] = {
        {Affine2D{}, 1, 1, 0, 0, 0},
        {Affine2D::rotationAbout(0, 0, 90), 1, 1, 90, 0, 0},
        {Affine2D::rotationAbout(0, 0, -30), 1, 1, -30, 0, 0},
        {Affine2D::scaleAbout(0, 0, 2, 3), 2, 3, 0, 0, 0},
        {Affine2D::translation(5, -7), 1, 1, 0, 5, -7},
    };
    for (const Case& c : cases) {
        const Affine2D::Parts p = c.m.decompose();
        EXPECT_NEAR(p.scaleX, c.sx, 1e-5f);
        EXPECT_NEAR(p.scaleY, c.sy, 1e-5f);
        EXPECT_NEAR(p.rotation, c.rotation, 1e-3f);
        EXPECT_NEAR(p.translateX, c.tx, 1e-5f);
        EXPECT_NEAR(p.translateY, c.ty, 1e-5f);
    }
    // About a point: that point stays, and (cx + 1, cy) turns to (cx, cy + 1).
    float x = 11, y = 20;
    Affine2D::rotationAbout(10, 20, 90).map(x, y);
    EXPECT_NEAR(x, 10, 1e-5f);
    EXPECT_NEAR(y, 21, 1e-5f);
    x = 10, y = 20;
    Affine2D::scaleAbout(10, 20, 2, 3).map(x, y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
    // multiply applies its argument first.
    x = 1, y = 0;
    // The point (1, 0) is scaled to (2, 0) and then moved to (7, 0). The opposite order would give
    // (1 + 5) * 2 = 12, so this one number settles the order of composition.
    Affine2D::translation(5, 0).multiply(Affine2D::scaleAbout(0, 0, 2, 2)).map(x, y);
    EXPECT_FLOAT_EQ(x, 7);
    Affine2D m;
    // Indices are row, then column, and the first entry of the third column is the x translation.
    // Writing single entries must also end the identity state, which the checks below confirm.
    m.set(0, 2, 4), m.set(1, 0, 0.5f);
    EXPECT_FLOAT_EQ(m.at(0, 2), 4);
    EXPECT_FLOAT_EQ(m.at(1, 0), 0.5f);
    EXPECT_FALSE(m.isIdentity());
    m.setIdentity();
    EXPECT_TRUE(m.isIdentity());
    const Transform2D t = Affine2D::rotationAbout(0, 0, 45).multiply(Affine2D::translation(3, 4)).toTransform2D();
    EXPECT_NEAR(t.rotation, 45, 1e-3f);
    EXPECT_FLOAT_EQ(t.pivotX, 0);
}

TEST(SelectionSnapshotTest, RegionsFollowThePoints) {
    TpSelectionSnapshot s;
    // The defaults without any points: the region already has a depth of 1 and float-on-select is
    // on.
    EXPECT_EQ(s.pointCount(), 0);
    EXPECT_EQ(s.region().nz, 1);
    EXPECT_EQ(s.floatOnSelect, 1);
    const float pts[] = {10.7f, 5.2f, 20.1f, 8.9f};
    s.setPoints(pts, 2);
    s.updateRegion();
    // The origin is cut to whole pixels and the size is the extent plus one, cut as well. In x
    // that is 20.1 - 10.7 + 1 = 10.4, so 10; in y it is 8.9 - 5.2 + 1 = 4.7, so 4.
    EXPECT_EQ(s.region().x, 10);
    EXPECT_EQ(s.region().y, 5);
    EXPECT_EQ(s.region().nx, 10);
    EXPECT_EQ(s.region().ny, 4);
    const ilTile before = s.region();
    // A turn by 0 and a scale by 1 about a far point must leave the points as they were, without
    // rounding drift, and the region with them.
    s.rotateAbout(3, 4, 0);
    s.scaleAbout(3, 4, 1, 1);
    EXPECT_FLOAT_EQ(s.points()[0], 10.7f);
    EXPECT_EQ(s.region().nx, before.nx);
    // Scaling about the first point keeps that point in place and doubles the x distance to the
    // second: 2 * 9.4 + 1 = 19.8 gives a width of 19. The region follows without another
    // updateRegion call.
    s.scaleAbout(10.7f, 5.2f, 2, 1);
    EXPECT_FLOAT_EQ(s.points()[2], 10.7f + 2 * (20.1f - 10.7f));
    EXPECT_EQ(s.region().nx, int32_t(2 * (20.1f - 10.7f) + 1));

    TpSelectionSnapshot empty;
    // A region can be set without points. transform then has no points to work from and must leave
    // the region alone, so the clone still has x = 1 and height 4 rather than a moved or emptied
    // box.
    empty.setRegion(ilTile{1, 2, 0, 3, 4, 1});
    empty.transform(Affine2D::translation(5, 5));
    std::unique_ptr<TpSelectionSnapshot> copy(empty.clone());
    EXPECT_EQ(copy->pointCount(), 0);
    EXPECT_EQ(copy->region().x, 1);
    EXPECT_EQ(copy->region().ny, 4);
}

// ---- drawing and floating -------------------------------------------------------------------------------

TEST_F(RegionSelectTest, RectangleOutlineRegionAndClampingToTheCanvas) {
    // With floating off the release stops at the outline, so the points and the region can be
    // checked without a layer being lifted.
    rect->setFloatOnSelect(false);
    drag(*rect, 50, 40, 20, 25);
    ASSERT_EQ(rect->state(), TpSelectImpl::kOutline);
    EXPECT_EQ(rect->region().x, 20);
    EXPECT_EQ(rect->region().y, 25);
    EXPECT_EQ(rect->region().nx, 30);
    EXPECT_EQ(rect->region().ny, 15);
    // The corners run from the drag's start along x to its end and back: start, (end x, start y),
    // end, (start x, end y). They keep the drag's direction, while the region above is normalised
    // to its lower left corner. Later checks use this order: points 4 and 5 are the corner under
    // the pen.
    const float expected[] = {50, 40, 20, 40, 20, 25, 50, 25};
    ASSERT_EQ(rect->pointCount(), 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(rect->points()[i], expected[i]);
    }
    // Beyond the edge the point stops on the edge itself.
    rect->dropOutline();
    drag(*rect, 40, 10, 200, -30);
    // The end (200, -30) is held at (64, 0). The limit is the canvas edge 64 and not the last
    // pixel 63, which makes the width 64 - 40 = 24 and lets a selection reach the full canvas.
    EXPECT_FLOAT_EQ(rect->points()[4], 64);
    EXPECT_FLOAT_EQ(rect->points()[5], 0);
    EXPECT_EQ(rect->region().nx, 24);
    EXPECT_EQ(rect->region().ny, 10);
}

TEST_F(RegionSelectTest, TooSmallASelectionIsDiscardedOnRelease) {
    drag(*rect, 10, 10, 17, 17);  // the points' box is 8 x 8 = 64 view pixels
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_EQ(layerCount(), 2);
    // A discarded selection still leaves its undo group, unlike a press on a locked layer, which
    // records nothing.
    EXPECT_EQ(lastGroupName(), "Drag");
}

TEST_F(RegionSelectTest, ReleaseLiftsThePixelsIntoAFloatingLayerAndAnUntouchedCommitRestoresTheLayer) {
    const doctest::DocumentPrint before = print();
    const uint32_t source = pixelAt(2, 35, 25);
    // Set after the first print and before the lift, so that the floating layer can be seen to
    // take over the blend mode of its source. It has to be put back before the prints are
    // compared.
    pm.SetLayerBlendMode(3, pm.GetLayerHandle(2, kCurrent, true), kCurrent);
    drag(*rect, 32, 22, 44, 32);
    ASSERT_EQ(rect->state(), TpSelectImpl::kFloating);
    ASSERT_EQ(layerCount(), 3);
    // The floating layer goes directly above its source and becomes the current layer, so the
    // source keeps index 2 in the checks below.
    EXPECT_EQ(pm.GetCurrentLayerIndex(kCurrent), 3);
    EXPECT_EQ(layerName(3), TpSelectImpl::kFloatingLayerName);
    const int64_t floating = pm.GetLayerHandle(3, kCurrent, true);
    EXPECT_NE(pm.GetLayerFlags(floating, kCurrent) & TpSelectImpl::kTemporaryLayerFlag, 0u);
    EXPECT_EQ(pm.GetLayerBlendMode(floating, kCurrent), 3);
    EXPECT_EQ(pixelAt(3, 35, 25), source);
    EXPECT_EQ(pixelAt(2, 35, 25), 0u);           // the hole
    EXPECT_EQ(pixelAt(2, 31, 21), source);       // outside the rectangle
    EXPECT_EQ(pixelAt(3, 31, 21), 0u);
    // While the selection floats the tool keeps a backup of the source layer and a copy of the
    // mask; both have to be gone after the commit.
    EXPECT_NE(rect->layerBackup(), nullptr);
    EXPECT_NE(rect->maskCopy(), nullptr);
    EXPECT_TRUE(rect->isInside(35, 25));
    EXPECT_FALSE(rect->isInside(31, 21));
    EXPECT_TRUE(rect->isOutlineTimerRunning());

    // Nothing was transformed, so the commit has to give back exactly the pixels from before the
    // lift. The full document print is compared because a resampled merge could differ in single
    // pixels.
    rect->commitEvent();
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_EQ(layerCount(), 2);
    pm.SetLayerBlendMode(0, pm.GetLayerHandle(2, kCurrent, true), kCurrent);
    EXPECT_EQ(print(), before) << doctest::describe(print()) << "\n" << doctest::describe(before);
    EXPECT_EQ(rect->maskCopy(), nullptr);
    EXPECT_EQ(rect->layerBackup(), nullptr);
    EXPECT_FALSE(stack()->HasSelection());
    EXPECT_FALSE(rect->isOutlineTimerRunning());
    EXPECT_EQ(lastGroupName(), "Commit");
}

TEST_F(RegionSelectTest, UndoAndRedoOfTheDragThatFloatedBringBackStateAndLayers) {
    const doctest::DocumentPrint before = print();
    drag(*rect, 32, 22, 44, 32);
    // Kept so that the redo can be compared with the complete floating document and not just with
    // the layer count.
    const doctest::DocumentPrint floated = print();
    ASSERT_EQ(rect->state(), TpSelectImpl::kFloating);
    ASSERT_TRUE(undo());
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_EQ(print(), before);
    // Undo and redo may hold back view updates while they work, but must leave the view unblocked.
    // The pane's block is different: it lasts as long as the selection floats.
    EXPECT_FALSE(view.blocked);
    ASSERT_TRUE(redo());
    EXPECT_EQ(rect->state(), TpSelectImpl::kFloating);
    EXPECT_EQ(rect->region().nx, 12);
    EXPECT_EQ(print(), floated);
    EXPECT_FALSE(view.blocked);
    EXPECT_EQ(pane.blocks, 1);  // the floating selection keeps the layer pane's updates blocked
    rect->commitEvent();
    EXPECT_EQ(pane.blocks, 0);
}

TEST_F(RegionSelectTest, AMovedSelectionMergesDownAtItsNewPlace) {
    const uint32_t source = pixelAt(2, 35, 25);
    drag(*rect, 32, 22, 44, 32);
    grab(*rect, 38, 27, 3);
    rect->penDown(38, 27);
    ASSERT_EQ(rect->state(), TpSelectImpl::kFloatingDrag);
    ASSERT_EQ(rect->transformer()->kind(), 1);
    EXPECT_EQ(rect->cursorId(), 15);
    rect->penDrag(33, 24);
    rect->penDrag(28, 21);
    rect->penUp(28, 21);
    EXPECT_EQ(rect->state(), TpSelectImpl::kFloating);
    EXPECT_TRUE(rect->isTransformed());
    // The pen went from (38, 27) to (28, 21), a delta of (-10, -6), so the region's corner goes
    // from (32, 22) to (22, 16). The forward matrix holds this delta and the inverse the opposite
    // one.
    EXPECT_EQ(rect->region().x, 22);
    EXPECT_EQ(rect->region().y, 16);
    Affine2D f, i;
    rect->getMatrices(f, i);
    EXPECT_FLOAT_EQ(f.tx, -10);
    EXPECT_FLOAT_EQ(f.ty, -6);
    EXPECT_FLOAT_EQ(i.tx, 10);
    EXPECT_EQ(lastGroupName(), "Drag");

    rect->commitEvent();
    ASSERT_EQ(layerCount(), 2);
    // The 12 x 10 block now starts at (22, 16); its old place is a hole except where it still overlaps.
    EXPECT_EQ(pixelAt(2, 22, 16), source);
    // The block's last pixel, 22 + 12 - 1 = 33 and 16 + 10 - 1 = 25. It also lies inside the old
    // rectangle, so it shows that moved pixels cover the hole there, while (40, 30) is in the old
    // rectangle alone and stays empty.
    EXPECT_EQ(pixelAt(2, 33, 25), source);
    EXPECT_EQ(pixelAt(2, 21, 16), 0u);
    EXPECT_EQ(pixelAt(2, 40, 30), 0u);
    EXPECT_EQ(pixelAt(2, 50, 35), source);
    // The pixels just past the rectangle's right and top edges were never lifted and stay.
    EXPECT_EQ(pixelAt(2, 44, 25), source);
    EXPECT_EQ(pixelAt(2, 38, 32), source);
    // Undo of the commit brings the floating layer and its matrices back.
    ASSERT_TRUE(undo());
    EXPECT_EQ(rect->state(), TpSelectImpl::kFloating);
    EXPECT_EQ(layerCount(), 3);
    // The undo must restore the matrices of the move as well as the layer; with identity matrices
    // a second commit would put the pixels back at their old place.
    rect->getMatrices(f, i);
    EXPECT_FLOAT_EQ(f.tx, -10);
    EXPECT_FALSE(view.blocked);
}

TEST_F(RegionSelectTest, ATransformedCommitEqualsTheResamplerAppliedToTheSameMatrix) {
    drag(*rect, 32, 22, 50, 36);
    // A uniform scale drag from the puck's centre, then a turn, both recorded as matrices.
    grab(*rect, 41, 29, 1);
    rect->penDown(41, 29);
    ASSERT_EQ(rect->transformer()->kind(), 3);
    rect->penDrag(49, 29);
    rect->penDrag(60, 29);
    rect->penUp(60, 29);
    grab(*rect, 41, 29, 2);
    rect->penDown(41, 29);
    ASSERT_EQ(rect->transformer()->kind(), 2);
    rect->penDrag(41, 40);
    rect->penDrag(30, 33);
    rect->penUp(30, 33);
    Affine2D forward, inverse;
    rect->getMatrices(forward, inverse);
    ASSERT_FALSE(forward.isIdentity());
    // Makes sure the drags really produced a turn. With a pure translation the comparison below
    // would say nothing about the resampler.
    ASSERT_GT(std::fabs(forward.decompose().rotation), 1.0f);

    rect->commitEvent();
    const doctest::DocumentPrint committed = print();
    // The committed result is kept as a print; the undo then brings the floating layer back as the
    // input for the steps done by hand.
    ASSERT_TRUE(undo());
    ASSERT_EQ(layerCount(), 3);

    // The same steps by hand on the floating layer: the paint manager's resampler with the matrix.
    pm.ExitProxyMode(kCurrent);
    const Transform2D full = forward.toTransform2D();
    Transform2D turn = full;
    // The matrix is applied in two parts: the scale and turn go through the resampler, and the
    // translation is added to the layer position afterwards. Leaving it in here would apply it
    // twice.
    turn.translateX = turn.translateY = 0;
    const int32_t index = 3;
    // The converted matrix turns about the origin, so the layer's own pivot has to be there too;
    // another pivot would shift the result.
    LayerPivot origin{0, 0, 1};
    stack()->SetLayerPivot(origin, index);
    pm.TransformLayers(turn, 1, &index, 1, 2, kCurrent, true);
    float x = 0, y = 0;
    // Read after the resampling, because the turn about the origin has already moved the layer.
    // The fractional position is used so that the translation is added before any rounding.
    pm.GetLayerPositionF(x, y, index, kCurrent);
    pm.SetLayerPosition(Transform2D{}, x + full.translateX, y + full.translateY, index, kCurrent, false, true);
    pm.MergeLayerDown(pm.GetLayerHandle(index, kCurrent, true));
    EXPECT_EQ(print(), committed);
}

TEST_F(RegionSelectTest, AQuarterTurnAboutTheCentreLandsAroundTheSameCentre) {
    // A layer holding only the 20 x 10 block at (32, 22): turned about its centre (42, 27) it stands
    // 10 x 20 around the same centre (the resampler's pixel grid may shift it by one).
    addLayer(0xFF30A050u, 32, 22, 20, 10);
    manager->clearAllGroups();
    drag(*rect, 32, 22, 52, 32);
    grab(*rect, 42, 27, 2);
    // The pen starts 10 pixels above the centre (42, 27) and ends 10 pixels to its left. The turn
    // is measured about the centre, not about the point where the pen went down.
    rect->penDown(42, 37);
    rect->penDrag(32, 27);  // a quarter turn counter-clockwise (y up)
    rect->penUp(32, 27);
    Affine2D f, i;
    rect->getMatrices(f, i);
    ASSERT_NEAR(f.decompose().rotation, 90, 1e-3f);
    rect->commitEvent();
    ASSERT_EQ(layerCount(), 3);
    const ilTile b = pm.GetLayerBounds(3, kCurrent, true, true, false);
    EXPECT_EQ(b.nx, 10);
    EXPECT_EQ(b.ny, 20);
    EXPECT_LE(std::abs(b.x + 5 - 42), 1) << b.x;
    EXPECT_LE(std::abs(b.y + 10 - 27), 1) << b.y;
    // Inside the turned block, whose rows run from about 17 to 36, but below the original one,
    // which began at row 22. The pixel can be filled only if the block was really turned.
    EXPECT_EQ(pixelAt(3, 42, 20), 0xFF30A050u);
}

TEST_F(RegionSelectTest, ASourceAtHalfOpacityIsLiftedAtFullAndNoOtherLayerChanges) {
    pm.SetLayerOpacity(0.5f, 2, kCurrent);
    pm.SetLayerOpacity(0.8f, 1, kCurrent);
    drag(*rect, 32, 22, 44, 32);
    ASSERT_EQ(layerCount(), 3);
    EXPECT_FLOAT_EQ(pm.GetLayerOpacity(2, kCurrent), 0.5f);
    // The floating layer takes the source's opacity, so the lifted pixels look the same as before
    // the lift while both layers keep their full pixel data.
    EXPECT_FLOAT_EQ(pm.GetLayerOpacity(3, kCurrent), 0.5f);
    EXPECT_NE(pixelAt(3, 35, 25), 0u);
    // The move makes the commit a real merge; an untouched selection would just be restored and
    // would not test what merging does to the opacities.
    grab(*rect, 38, 27, 3);
    rect->penDown(38, 27);
    rect->penDrag(30, 27);
    rect->penUp(30, 27);
    rect->commitEvent();
    ASSERT_EQ(layerCount(), 2);
    EXPECT_FLOAT_EQ(pm.GetLayerOpacity(2, kCurrent), 0.5f);
    EXPECT_FLOAT_EQ(pm.GetLayerOpacity(1, kCurrent), 0.8f);
}

TEST_F(RegionSelectTest, ChangeModeMergesIntoAnOutlineAndLiftsItAgain) {
    const uint32_t source = pixelAt(2, 35, 25);
    drag(*rect, 32, 22, 44, 32);
    // The same call switches in both directions: a floating selection is merged and its outline
    // kept, and an outline is lifted. The point lies outside the rectangle, and the mode changes
    // all the same.
    rect->changeMode(10, 10);
    EXPECT_EQ(rect->state(), TpSelectImpl::kOutline);
    EXPECT_EQ(layerCount(), 2);
    EXPECT_EQ(pixelAt(2, 35, 25), source);
    EXPECT_EQ(rect->region().nx, 12);
    EXPECT_EQ(lastGroupName(), "changeMode");
    rect->changeMode(10, 10);
    EXPECT_EQ(rect->state(), TpSelectImpl::kFloating);
    EXPECT_EQ(layerCount(), 3);
    EXPECT_EQ(pixelAt(3, 35, 25), source);
    // Takes back the second switch alone, so the tool returns to the outline with the pixels
    // merged and not to the first floating state.
    ASSERT_TRUE(undo());
    EXPECT_EQ(rect->state(), TpSelectImpl::kOutline);
    EXPECT_EQ(layerCount(), 2);
    EXPECT_FALSE(view.blocked);
}

TEST_F(RegionSelectTest, PressingOutsideTheFloatingSelectionCommitsAndStartsANewOne) {
    drag(*rect, 32, 22, 44, 32);
    rect->penDown(5, 40);
    EXPECT_EQ(rect->state(), TpSelectImpl::kDrawing);
    // The commit happens on the press itself, before the pen moves, so the layer count is already
    // back at 2 while the new outline starts at the pen.
    EXPECT_EQ(layerCount(), 2);
    EXPECT_EQ(rect->region().x, 5);
    // Released without a drag, the new outline is too small and is dropped.
    rect->penUp(5, 40);
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
}

TEST_F(RegionSelectTest, ALockedLayerIgnoresThePenAndShowsTheForbiddenCursor) {
    pm.SetLayerLocked(true, 2, kCurrent);
    drag(*rect, 32, 22, 44, 32);
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    // The press is refused before an undo group is opened, so the history stays empty.
    EXPECT_EQ(manager->groupAt(-1), nullptr);
    rect->updateCursor(30, 30);
    EXPECT_EQ(rect->cursorId(), 33);
    pm.SetLayerLocked(false, 2, kCurrent);
    rect->updateCursor(30, 30);
    EXPECT_EQ(rect->cursorId(), 2);
}

// ---- transformers --------------------------------------------------------------------------------------

TEST_F(RegionSelectTest, MovesStopWhereTheSelectionStillTouchesTheCanvas) {
    rect->setFloatOnSelect(false);
    drag(*rect, 32, 22, 44, 32);
    grab(*rect, 38, 27, 3);
    rect->penDown(38, 27);
    ASSERT_EQ(rect->state(), TpSelectImpl::kOutlineDrag);
    rect->penDrag(300, 27);
    EXPECT_EQ(rect->region().x, 64);  // the left edge on the right edge of the canvas
    rect->penDrag(-500, 27);
    // The other limit is minus the width: at x = -12 the right edge of the 12 pixel wide region
    // lies on the left edge of the canvas.
    EXPECT_EQ(rect->region().x, -12);
    rect->penUp(-500, 27);
    EXPECT_EQ(rect->state(), TpSelectImpl::kOutline);
    Affine2D f, i;
    rect->getMatrices(f, i);
    EXPECT_TRUE(f.isIdentity());  // an outline moves, its matrices stay
}

TEST_F(RegionSelectTest, ResizingToAFlatSelectionKeepsFiniteMatrices) {
    rect->setFloatOnSelect(false);
    drag(*rect, 30, 20, 50, 40);
    grab(*rect, 40, 30, 4);  // top side
    rect->penDown(40, 30);
    ASSERT_EQ(rect->transformer()->kind(), 8);
    rect->penDrag(40, 9);  // down by the full height of the points' box: flat
    // The width is counted in pixels with both ends, 50 - 30 + 1 = 21. A flat selection reads as 1
    // and not 0 for the same reason.
    EXPECT_EQ(rect->transformer()->readout(), " Width:    21  Height:     1");
    rect->penDrag(40, 0);  // beyond: mirrored below the fixed bottom edge
    // Point 5 is the y of the corner where the drawing drag ended, at first 40 on the top edge.
    // Below 20 it has passed the fixed bottom edge.
    EXPECT_LT(rect->points()[5], 20.0f);
    rect->penUp(40, 0);
    Affine2D f, i;
    rect->getMatrices(f, i);
    // The drag went through a height of zero, where a scale has no finite inverse. An infinity or
    // NaN in either matrix would spread to every point mapped through it later, so all twelve
    // entries are checked.
    for (float v : {f.a, f.b, f.c, f.d, f.tx, f.ty, i.a, i.b, i.c, i.d, i.tx, i.ty}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // A coordinate far beyond the range of int32_t must simply count as outside; converting such a
    // float to an integer is undefined in C++.
    EXPECT_FALSE(rect->isInside(1e30f, 1e30f));
}

TEST_F(RegionSelectTest, RotationSnapsToQuarterTurnsAndIgnoresThePivotArea) {
    drag(*rect, 30, 20, 50, 40);
    grab(*rect, 40, 30, 2);
    rect->penDown(40, 40);  // ten pixels above the pivot (40, 30)
    auto* turn = dynamic_cast<TpXFormRotateSelection*>(rect->transformer());
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->readout(), "0\xC2\xB0");
    // 89.5 degrees counter-clockwise from straight up, the direction of the press. The point below
    // is 10 pixels from the pivot, and the half degree missing to a quarter turn is taken up by
    // the snap.
    const float a = 89.5f * 3.14159265f / 180.0f;
    rect->penDrag(40 - 10 * std::sin(a), 30 + 10 * std::cos(a));
    EXPECT_FLOAT_EQ(turn->dragAngle(), 90);
    // So close to the pivot a tiny pen movement would swing the angle widely, so the last angle is
    // kept. The release happens here too and must still record 90 degrees.
    rect->penDrag(41, 31);  // within 5 pixels of the pivot
    EXPECT_FLOAT_EQ(turn->dragAngle(), 90);
    rect->penUp(41, 31);
    Affine2D f, i;
    rect->getMatrices(f, i);
    EXPECT_NEAR(f.decompose().rotation, 90, 1e-3f);
    EXPECT_TRUE(rect->isTransformed());
    struct Readout {
        float base, angle;
        int32_t shown;
    };
    // The readout is the negated sum of base and drag angle, brought into the range above -180 up
    // to 180. So 90 shows as -90, 270 becomes -270 + 360 = 90, 181 becomes 179, and 180 stays
    // positive.
    for (const Readout& r : {Readout{0, 0, 0}, Readout{0, 90, -90}, Readout{0, 270, 90}, Readout{90, 0, -90},
                             Readout{0, 181, 179}, Readout{0, 180, 180}}) {
        EXPECT_EQ(TpXFormRotateSelection::readoutDegrees(r.base, r.angle), r.shown) << r.base << " " << r.angle;
    }
}

TEST_F(RegionSelectTest, UniformScaleFollowsTheDragAndStaysWithinItsLimits) {
    drag(*rect, 30, 20, 50, 40);
    grab(*rect, 40, 30, 1);
    rect->penDown(40, 30);
    auto* scale = dynamic_cast<TpXFormScaleSelection*>(rect->transformer());
    ASSERT_NE(scale, nullptr);
    rect->penDrag(43, 34);  // 7 pixels of dx + dy before an axis is chosen
    // Each pixel multiplies the factor by 1.005. The offsets 3 and 4 add up to 7, and 1.005 to the
    // 7th is about 1.0355, shown as 104%.
    EXPECT_NEAR(scale->factorX(), std::pow(1.005f, 7.0f), 1e-5f);
    EXPECT_EQ(scale->readout(), "104%");
    rect->penDrag(1000, 30);
    // 960 pixels would give a factor of about 120, so the upper limit of 4 applies. The drag the
    // other way ends at the lower limit of 0.1, which keeps the matrix invertible.
    EXPECT_NEAR(scale->factorX(), 4.0f, 1e-4f);
    EXPECT_EQ(scale->readout(), "400%");
    rect->penDrag(-1000, 30);
    EXPECT_NEAR(scale->factorX(), 0.1f, 1e-5f);
    rect->penUp(-1000, 30);
    Affine2D f, i;
    rect->getMatrices(f, i);
    EXPECT_NEAR(f.decompose().scaleX, 0.1f, 1e-5f);
    // Undo restores the previous matrices and outline.
    ASSERT_TRUE(undo());
    rect->getMatrices(f, i);
    EXPECT_TRUE(f.isIdentity());
    EXPECT_EQ(rect->region().nx, 20);
}

// ---- edit operations -----------------------------------------------------------------------------------

TEST_F(RegionSelectTest, ClearOfAnOutlineEmptiesItsPixelsAndKeepsTheLayer) {
    const uint32_t source = pixelAt(2, 35, 25);
    rect->setFloatOnSelect(false);
    drag(*rect, 32, 22, 44, 32);
    rect->clear();
    EXPECT_EQ(layerCount(), 2);
    EXPECT_EQ(pixelAt(2, 35, 25), 0u);
    EXPECT_EQ(pixelAt(2, 31, 21), source);
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_EQ(lastGroupName(), "Clear");
    EXPECT_FALSE(view.blocked);
    EXPECT_EQ(pane.blocks, 0);
    ASSERT_TRUE(undo());
    EXPECT_EQ(pixelAt(2, 35, 25), source);
    EXPECT_EQ(rect->state(), TpSelectImpl::kOutline);
    // Without a selection the whole current layer is cleared.
    rect->dropOutline();
    rect->clear();
    EXPECT_EQ(pixelAt(2, 31, 21), 0u);
    // The last pixel of the layer's box: 30 + 24 - 1 = 53 and 20 + 20 - 1 = 39. Together with (31,
    // 21) it shows that the clear covered the whole layer, while layer 1 below keeps its pixels.
    EXPECT_EQ(pixelAt(2, 53, 39), 0u);
    EXPECT_NE(pixelAt(1, 5, 5), 0u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(pixelAt(2, 53, 39), source);
}

TEST_F(RegionSelectTest, ClearOfAFloatingSelectionDropsThePixelsAndCutLeavesThemOnTheClipboard) {
    const uint32_t source = pixelAt(2, 35, 25);
    drag(*rect, 32, 22, 44, 32);
    // The pixels are copied before the floating layer is dropped. The hole in the source stays,
    // since the lift had already emptied it, and the whole cut is undone as one step back to the
    // floating state.
    rect->cut();
    EXPECT_EQ(board.w, 12);
    EXPECT_EQ(board.h, 10);
    EXPECT_EQ(board.pixels[0], source);
    EXPECT_EQ(layerCount(), 2);
    EXPECT_EQ(pixelAt(2, 35, 25), 0u);
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_FALSE(view.blocked);
    EXPECT_EQ(pane.blocks, 0);
    ASSERT_TRUE(undo());
    EXPECT_EQ(layerCount(), 3);
    EXPECT_EQ(rect->state(), TpSelectImpl::kFloating);
}

TEST_F(RegionSelectTest, CopyOfATurnedSelectionIsResampledToItsTurnedBounds) {
    drag(*rect, 32, 22, 44, 32);
    // The tool is given both matrices and the caller has to keep them inverse to each other, here
    // a turn by 45 and one by -45 degrees.
    rect->setMatrices(Affine2D::rotationAbout(38, 27, 45), Affine2D::rotationAbout(38, 27, -45));
    rect->copy();
    // A 12 x 10 box turned by 45 degrees is (12 + 10) * 0.7071 = 15.6 wide and just as high, hence
    // at least 15 each way and at most one pixel of difference.
    EXPECT_GE(board.w, 15);
    EXPECT_GE(board.h, 15);
    EXPECT_LE(std::abs(board.w - board.h), 1);
    rect->setMatrices(Affine2D::translation(3, 1), Affine2D::translation(-3, -1));
    rect->copy();
    // A plain translation leaves the size alone, so the copy has the selection's own 12 x 10
    // pixels.
    EXPECT_EQ(board.w, 12);
    EXPECT_EQ(board.h, 10);
}

TEST_F(RegionSelectTest, PastePlacesTheImageInTheVisibleCanvasAndCommitsByMerging) {
    board.image = solidImage(10, 6, 0xFF00FF00u);
    rect->paste(nullptr);
    ASSERT_EQ(rect->state(), TpSelectImpl::kFloating);
    // Centred in the visible canvas: (64 - 10) / 2 = 27 and (48 - 6) / 2 = 21.
    EXPECT_EQ(rect->region().x, 27);
    EXPECT_EQ(rect->region().y, 21);
    EXPECT_EQ(layerCount(), 3);
    EXPECT_EQ(lastGroupName(), "Paste");
    EXPECT_EQ(pixelAt(3, 27, 21), 0xFF00FF00u);
    rect->commitEvent();
    EXPECT_EQ(layerCount(), 2);
    EXPECT_EQ(pixelAt(2, 27, 21), 0xFF00FF00u);
    // The commit and the paste are separate undo steps: the first undo brings the pasted layer
    // back as floating, the second removes it.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(layerCount(), 2);
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_NE(pixelAt(2, 30, 21), 0xFF00FF00u);

    // A view scrolled past the canvas edge: the image is moved back inside; a wider one is centred.
    int32_t x = 0, y = 0;
    Transform2D scrolled;
    scrolled.translateX = 40;  // the view starts 40 canvas pixels in
    scrolled.updateCache();
    pm.SetViewTransform(scrolled, kCurrent);
    rect->pastePosition(board.image.get(), true, x, y);
    // Centring in the scrolled view would give 40 + 27 = 67, beyond the canvas. The image is moved
    // back until its right edge is on the canvas edge: 64 - 10 = 54.
    EXPECT_EQ(x, 54);
    pm.SetViewTransform(Transform2D{}, kCurrent);
    om::RefPtr<ilImage> wide = solidImage(80, 6, 1);
    rect->pastePosition(wide.get(), true, x, y);
    // An image wider than the canvas cannot be moved inside, so it overlaps equally on both sides:
    // (64 - 80) / 2 = -8.
    EXPECT_EQ(x, -8);
}

TEST_F(RegionSelectTest, SelectAllFloatsTheWholeLayer) {
    rect->selectAll();
    ASSERT_EQ(rect->state(), TpSelectImpl::kFloating);
    // The selection is the whole canvas and not the layer's own box, which starts at (30, 20).
    EXPECT_EQ(rect->region().x, 0);
    EXPECT_EQ(rect->region().nx, 64);
    EXPECT_EQ(rect->region().ny, 48);
    EXPECT_EQ(layerCount(), 3);
    EXPECT_EQ(pixelAt(2, 35, 25), 0u);
    EXPECT_EQ(lastGroupName(), "SelectAll");
}

TEST_F(RegionSelectTest, CropToAFloatingSelectionCommitsFirstAndUndoesAsOneStep) {
    const doctest::DocumentPrint before = print();
    drag(*rect, 32, 22, 44, 32);
    grab(*rect, 38, 27, 3);
    rect->penDown(38, 27);
    rect->penDrag(34, 27);
    rect->penUp(34, 27);
    rect->cropToSelection();
    EXPECT_EQ(rect->state(), TpSelectImpl::kNone);
    EXPECT_EQ(layerCount(), 2);
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    pm.GetCanvasRect(cx, cy, cw, ch, kCurrent);
    EXPECT_EQ(cw, 12);
    EXPECT_EQ(ch, 10);
    EXPECT_EQ(lastGroupName(), "Crop");
    // One undo takes back the crop and the commit inside it, so the tool is floating again on the
    // full canvas. The next two undo the move and the drawing drag.
    ASSERT_TRUE(undo());
    pm.GetCanvasRect(cx, cy, cw, ch, kCurrent);
    EXPECT_EQ(cw, 64);
    EXPECT_EQ(rect->state(), TpSelectImpl::kFloating);
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(print(), before);
}

// ---- lasso and crop tools ------------------------------------------------------------------------------

TEST_F(RegionSelectTest, LassoRegionsCoverEveryPointAndStopGrowingAtTheLimit) {
    lasso = std::make_unique<TpLassoSelect>(nullptr);
    lasso->setFloatOnSelect(false);
    lasso->penDown(50, 40);
    for (float t = 1; t <= 30; ++t) {
        lasso->penDrag(50 - t, 40 - t / 2);  // leftwards and down
    }
    lasso->penDrag(50, 10);
    lasso->penUp(50, 10);
    ASSERT_EQ(lasso->state(), TpSelectImpl::kOutline);
    const ilTile r = lasso->region();
    for (int32_t i = 0; i < lasso->pointCount(); ++i) {
        EXPECT_GE(lasso->points()[2 * i], float(r.x));
        // The one pixel of slack allows for the region's size being cut to whole pixels.
        EXPECT_LE(lasso->points()[2 * i], float(r.x + r.nx) + 1);
        EXPECT_GE(lasso->points()[2 * i + 1], float(r.y));
        EXPECT_LE(lasso->points()[2 * i + 1], float(r.y + r.ny) + 1);
    }
    // The leftmost point comes from the loop, 50 - 30 = 20, and the lowest from the last drag to
    // (50, 10), so the region has to take in points from every part of the stroke.
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(r.y, 10);

    lasso->dropOutline();
    lasso->penDown(10, 10);
    lasso->penDrag(10, 10);
    lasso->penDrag(10, 10);
    const int32_t first = lasso->pointCount();
    ASSERT_GT(first, 0);
    lasso->penDrag(10, 10);
    lasso->penDrag(10, 10);
    // A pen resting on the same spot adds no more points, so holding it still does not use up the
    // limit.
    EXPECT_EQ(lasso->pointCount(), first);
    // The x value changes on every step, so no step is dropped as a repeat and the count must stop
    // at the limit itself, well before the 20000 steps are over.
    for (int32_t i = 0; i < 20000; ++i) {
        lasso->penDrag(float(10 + (i % 40)), float(10 + (i / 40) % 30));
    }
    EXPECT_EQ(lasso->pointCount(), TpLassoSelect::kPointLimit);
    lasso->penUp(20, 20);
}

TEST_F(RegionSelectTest, LassoLiftsOnlyThePixelsInsideThePolygonWhereTheyWere) {
    lasso = std::make_unique<TpLassoSelect>(nullptr);
    const uint32_t source = pixelAt(2, 35, 25);
    // A triangle over the layer's box (30, 20, 24, 20).
    lasso->penDown(30, 20);
    for (float t = 1; t <= 20; ++t) {
        lasso->penDrag(30 + t, 20);
    }
    // These points lie on the line x + y = 70, the triangle's slanted side; the outline closes
    // itself from (32, 38) to the start. So (33, 22) with the sum 55 is inside, and (48, 35) with
    // 83 is outside though within the box.
    for (float t = 1; t <= 18; ++t) {
        lasso->penDrag(50 - t, 20 + t);
    }
    lasso->penUp(32, 38);
    ASSERT_EQ(lasso->state(), TpSelectImpl::kFloating);
    EXPECT_EQ(pixelAt(3, 33, 22), source);  // inside, where it was
    EXPECT_EQ(pixelAt(2, 33, 22), 0u);
    EXPECT_EQ(pixelAt(3, 48, 35), 0u);      // outside the polygon, inside the box
    EXPECT_EQ(pixelAt(2, 48, 35), source);
    const doctest::DocumentPrint floated = print();
    lasso->commitEvent();
    ASSERT_TRUE(undo());
    EXPECT_EQ(print(), floated);
}

TEST_F(RegionSelectTest, TheCropButtonSitsBesideTheRectangleAndCropsOnAPress) {
    manipulator_test::FakeOverlayView overlays;
    manipulator_test::FakeResources resources;
    // The resource manager is a global pointer, so the previous one is kept and put back at the
    // end for the tests that follow.
    omResourceManager* previous = omResourceManager::current;
    omResourceManager::current = &resources;
    viewServices.overlays = &overlays;
    // Wider than the canvas, so that there is room for the button to the right of the rectangle.
    viewServices.width = 200;
    crop = std::make_unique<TpRectCrop>(nullptr);
    crop->activate();
    EXPECT_FALSE(crop->floatOnSelect());
    drag(*crop, 10, 10, 30, 30);
    ASSERT_EQ(crop->state(), TpSelectImpl::kOutline);
    ASSERT_TRUE(crop->hasCropRect());
    EXPECT_EQ(layerCount(), 2);
    int32_t bx = 0, by = 0;
    crop->buttonPosition(bx, by);
    EXPECT_EQ(bx, 30 + 15);
    EXPECT_EQ(by, 10);  // held at the button's height
    EXPECT_FLOAT_EQ(crop->buttonOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(crop->buttonHoverOpacity(), 0.0f);
    // Near the right edge of the view the button is pulled inside.
    viewServices.width = 64;
    // The window size is read when the overlays are laid out, so a changed width shows after this
    // call. The button is 20 wide with a margin of 15, which puts it at 64 - 20 - 15 = 29.
    crop->updateOverlays();
    crop->buttonPosition(bx, by);
    EXPECT_EQ(bx, 64 - 20 - 15);
    viewServices.width = 200;
    crop->updateOverlays();
    crop->buttonPosition(bx, by);
    crop->updateCursor(float(bx) + 1, float(by) + 1);
    EXPECT_TRUE(crop->isButtonHover());
    EXPECT_FLOAT_EQ(crop->buttonHoverOpacity(), 1.0f);
    EXPECT_EQ(crop->cursorId(), 25);

    pm.SetLayerLocked(true, 2, kCurrent);
    // With the layer locked a press on the button must leave the canvas as it is; the same press
    // after unlocking crops to the 20 x 20 rectangle.
    crop->penDown(float(bx) + 1, float(by) + 1);
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    pm.GetCanvasRect(cx, cy, cw, ch, kCurrent);
    EXPECT_EQ(cw, 64);
    pm.SetLayerLocked(false, 2, kCurrent);
    crop->penDown(float(bx) + 1, float(by) + 1);
    pm.GetCanvasRect(cx, cy, cw, ch, kCurrent);
    EXPECT_EQ(cw, 20);
    EXPECT_EQ(ch, 20);
    EXPECT_EQ(crop->state(), TpSelectImpl::kNone);
    EXPECT_FLOAT_EQ(crop->buttonOpacity(), 0.0f);
    // The fakes are locals of this test, but the tool lives until TearDown. It is deactivated
    // while they still exist, and then the pointers to them are taken back.
    crop->deactivate();
    viewServices.overlays = nullptr;
    omResourceManager::current = previous;
}

// ---- recording ---------------------------------------------------------------------------------------

TEST_F(RegionSelectTest, ARecordedSessionReplaysIntoAFreshDocumentBitForBit) {
    rect->activate();
    ASSERT_NE(rect->action(), nullptr);
    // Kind 0 is down, 1 move, 2 up and anything else a hover. The events go through the tool's
    // TpPenEvent entry points and not the plain coordinate steps of the other tests, because this
    // input has to end up in the recorded action.
    auto pen = [&](float x, float y, int kind) {
        TpPenEvent e(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f);
        kind == 0 ? rect->penDown(e) : kind == 1 ? rect->penMove(e) : kind == 2 ? rect->penUp(e) : rect->hover(e);
    };
    pen(32, 22, 0), pen(40, 28, 1), pen(50, 36, 1), pen(50, 36, 2);  // select and float
    pen(43, 31, 3), pen(41, 29, 3);                                   // hover: the puck attaches
    pen(41, 29, 0), pen(50, 29, 1), pen(58, 29, 1), pen(58, 29, 2);   // scale from the centre
    rect->postSelectAllEvent();                                       // commits, then floats everything
    pen(20, 20, 3), pen(22, 22, 3);
    pen(22, 22, 0), pen(16, 18, 1), pen(10, 14, 1), pen(10, 14, 2);
    rect->finishOperation(true);
    // Taken after finishOperation has committed the floating pixels, so it is the final document
    // that the replay has to reach.
    const doctest::DocumentPrint live = print();
    ASSERT_EQ(rect->state(), TpSelectImpl::kNone);
    // The recording goes through a recording file and the action registry, as a saved recording does.
    installRegionSelectTools();
    const std::string path = ::testing::TempDir() + "region-select-recording.xml";
    {
        // The inner scope ends the writing object before the same path is opened for reading.
        omActionXMLDataFile file(omString::IString(path.c_str(), omString::kUTF8Encoding));
        rect->action()->setStartTime(0.0f);  // the recorder sets it when the action is submitted
        ASSERT_TRUE(file.write({rect->action()}, 1.0f));
    }
    // The tool's period opened an operation with its begin step; leaving the tool ends it.
    EXPECT_TRUE(omActionRecorder::instance().operationInProgress());
    rect->deactivate();
    EXPECT_FALSE(omActionRecorder::instance().operationInProgress());
    omActionXMLDataFile file(omString::IString(path.c_str(), omString::kUTF8Encoding));
    ASSERT_TRUE(file.read()) << file.errorText().asUTF8();
    // The actions read from the file now belong to the test, which deletes the single one after
    // the replay.
    std::vector<omAction*> read = file.takeActions();
    ASSERT_EQ(read.size(), 1u);
    auto* recorded = dynamic_cast<TpSelectAction*>(read[0]);
    ASSERT_NE(recorded, nullptr);

    // A fresh document holding the same two layers.
    for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
        // All stacks are removed so that nothing of the live session can show up in the replayed
        // document.
        pm.DeleteLayerStack(s);
    }
    slot = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(slot);
    addLayer(0xFF2040C0u, 4, 4, 20, 12);
    addLayer(0xFFC04020u, 30, 20, 24, 20);
    // The groups recorded so far belong to the deleted stack and to the setup of the new one; the
    // replay starts with an empty history.
    manager->clearAllGroups();
    rect = std::make_unique<TpRectSelect>(nullptr);
    rect->activate();  // the replayed action reaches the tool of its id
    // The events are applied in their recorded order, since each one builds on the tool state left
    // by those before it: the puck, for instance, has to be attached by the hovers before the
    // press that scales.
    for (omActionEvent* e : recorded->events()) {
        recorded->applyEvent(*e);
    }
    delete recorded;
    rect->deactivate();
    // Handles and default names count up across documents; everything else must match.
    doctest::DocumentPrint played = print();
    // Checked as an ASSERT because the loop indexes both lists by the live document's size.
    ASSERT_EQ(played.layers.size(), live.layers.size());
    for (size_t i = 0; i < live.layers.size(); ++i) {
        played.layers[i].handle = live.layers[i].handle;
        played.layers[i].name = live.layers[i].name;
    }
    EXPECT_EQ(played, live) << doctest::describe(played) << "\n" << doctest::describe(live);
}

}  // namespace
