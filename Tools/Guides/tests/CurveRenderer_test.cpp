// The French curve's guide image painted through the paint core: the picture turned and mirrored with the
// curve and laid under its outline, the outline copy kept while dragging, the size limit, and the paint
// manager left as it was found.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Commands/tests/DocumentTestSupport.h"
#include "Tools/Guides/CurveDefinition.h"
#include "Tools/Guides/CurveRenderer.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace manipulator_test;

namespace {

// Renders a French curve with the renderer and judges the result by reading single pixels at
// places worked out from the curve's own outline. The fixture puts a fake view and a fake resource
// manager into global slots; the fake picture is the same shape filled red, so the picture is in
// place exactly when red lies on the inner side of the outline and nothing on the outer. The tests
// share one definition, and the helpers read its present pose, so an image has to be measured
// before the definition is changed again.
constexpr uint32_t kPictureRed = 0xFF0000FFu;  // premultiplied, red in the low byte

// The resources answer the shape's picture with the shape itself filled red at the picture scale, centred
// on the curve's origin, first row at the bottom.
class PictureResources : public FakeResources {
public:
    // While the picture is still null, as during the fixture's set-up, this falls through to the
    // base, as does every other name.
    om::RefPtr<ilImage> loadImage(const omString::IString& name, bool plain) override {
        if (picture != nullptr && name == pictureName) {
            return picture;
        }
        return FakeResources::loadImage(name, plain);
    }
    om::RefPtr<ilImage> picture;
    omString::IString pictureName;
};

// Builds the picture by a scanline fill: for each pixel row it collects where the outline crosses
// the row, sorts the crossings and paints between each pair.
om::RefPtr<ilImage> shapePicture(TpBSplineDataProvider& shape) {
    TpBSplineCurveDefinition plain;
    plain.setDataProvider(&shape);
    plain.setScale(shape.pictureScale());
    std::vector<TpGuidePoint> outline;
    plain.buildOutline(outline, 0.0f, false);
    // The largest distance on either side of the origin sets the size, so the origin falls in the
    // middle even when the shape is lopsided.
    float mx = 0, my = 0;
    for (const TpGuidePoint& p : outline) {
        mx = std::max(mx, std::fabs(p.x)), my = std::max(my, std::fabs(p.y));
    }
    // An extent of 100.3 gives 2 * 101 + 8 = 210 pixels, a margin of at least four on each side.
    // The size is always even, so the half used below is exact.
    const int w = 2 * int(std::ceil(mx)) + 8, h = 2 * int(std::ceil(my)) + 8;
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // The row is tested at its pixel centre: with h = 208, row 0 lies at 0.5 - 104 = -103.5.
        const float cy = float(y) + 0.5f - h / 2.0f;
        std::vector<float> xs;
        for (size_t i = 0; i + 1 < outline.size(); ++i) {
            const TpGuidePoint a = outline[i], b = outline[i + 1];
            // One end of the edge is included and the other is not, so a vertex shared by two
            // rising edges counts once. Horizontal edges never pass, which keeps the division
            // below from dividing by zero.
            if ((a.y <= cy && cy < b.y) || (b.y <= cy && cy < a.y)) {
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        // Written as k + 1 < size because size() - 1 would wrap round on a row without crossings.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // With w = 210, crossings at -10.4 and 10.4 become 94.6 and 115.4, so columns 94 to
            // 114 are painted.
            for (int x = std::max(0, int(xs[k] + w / 2.0f)); x < std::min(w, int(xs[k + 1] + w / 2.0f));
                 ++x) {
                px[size_t(y) * size_t(w) + size_t(x)] = kPictureRed;
            }
        }
    }
    om::RefPtr<ilKVMemoryImg> image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
    image->setTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
    return image;
}

// Fetches a one by one tile straight into a 32-bit word, which requires an image of four
// interleaved 8-bit channels.
uint32_t pixel(ilImage* image, int32_t x, int32_t y) {
    uint32_t px = 0;
    image->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
    return px;
}

class CurveRendererTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        services.view = &view;
        TpToolViewServices::install(&services);
        // The resource manager is a global, so the earlier one is kept for TearDown to put back.
        previousResources = omResourceManager::current;
        omResourceManager::current = &resources;
        definition.setDataProvider(&shape);
        resources.pictureName = shape.pictureName();
        resources.picture = shapePicture(shape);
    }
    // The globals point at members of this fixture and must be cleared before it is destroyed.
    void TearDown() override {
        omResourceManager::current = previousResources;
        TpToolViewServices::install(nullptr);
        DocumentTest::TearDown();
    }
    // Where a point relative to the curve's origin lies in the rendered image.
    void imagePoint(const TpGuidePoint& p, int32_t& x, int32_t& y) {
        std::vector<TpGuidePoint> outline;
        definition.buildOutline(outline, 0.0f, false);
        float mx = 0, my = 0;
        for (const TpGuidePoint& q : outline) {
            mx = std::max(mx, std::fabs(q.x)), my = std::max(my, std::fabs(q.y));
        }
        // The image is the outline's symmetric extent plus a 28-pixel margin. With mx = 100.3, W
        // is 201, W / 2 is 100 and the origin lands in column 128.
        const int32_t W = int32_t(2 * mx + 0.5f), H = int32_t(2 * my + 0.5f);
        // Rounds down, not towards zero, so a point just left of the image gets column -1 and not
        // 0.
        x = int32_t(std::floor(p.x + float(W / 2 + 28)));
        y = int32_t(std::floor(p.y + float(H / 2 + 28)));
    }
    // Of the points beside the outline, the share whose inner side shows the picture and outer side
    // nothing.
    double pictureAlignment(ilImage* image) {
        // Sampling four pixels to either side keeps clear of the inked line. Both outlines must
        // have the same number of points, since they are compared index by index.
        std::vector<TpGuidePoint> left, right;
        definition.buildOutline(left, 4.0f, false);
        definition.buildOutline(right, -4.0f, false);
        // Which offset is the inner one depends on whether the curve is flipped, so both readings
        // are counted and the better one is the answer.
        int leftInside = 0, rightInside = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            int32_t lx = 0, ly = 0, rx = 0, ry = 0;
            imagePoint(left[i], lx, ly);
            imagePoint(right[i], rx, ry);
            const uint32_t l = pixel(image, lx, ly), r = pixel(image, rx, ry);
            leftInside += (l & 0xFF) > 150 && ((l >> 8) & 0xFF) < 60 && r == 0;
            rightInside += (r & 0xFF) > 150 && ((r >> 8) & 0xFF) < 60 && l == 0;
        }
        return double(std::max(leftInside, rightInside)) / double(left.size());
    }

    FakeOverlayView view;
    FakeViewServices services;
    PictureResources resources;
    omResourceManager* previousResources = nullptr;
    // Declared before the definition, which is given its address, so it is destroyed after it.
    TpFrenchCurve2DataProvider shape;
    TpBSplineCurveDefinition definition;
};

TEST_F(CurveRendererTest, ThePictureTurnsAndMirrorsWithTheCurveUnderItsOutline) {
    struct Pose {
        float scale, angle;
        bool flipped;
    } poses[] = {{16, 0, false}, {16, 0.7f, false}, {20, 2.5f, true}, {16, -1.2f, true}};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(testing::Message() << pose.angle << (pose.flipped ? " flipped" : ""));
        // The poses share one definition and flip() toggles, so it is called only when the state
        // differs; going from the third pose to the fourth, both flipped, must not call it.
        if (pose.flipped != definition.isFlipped()) {
            definition.flip();
        }
        definition.setScale(pose.scale);
        definition.setAngle(pose.angle);
        TpDovezUdodCurveRenderer renderer(definition);
        om::RefPtr<ilImage> image = renderer.render();
        ASSERT_NE(image, nullptr);
        EXPECT_GT(pictureAlignment(image.get()), 0.9);
        // The outline itself is inked in grey, and the picture under it only shows through the ink.
        std::vector<TpGuidePoint> outline;
        definition.buildOutline(outline, 0.0f, false);
        int inked = 0, covered = 0;
        for (const TpGuidePoint& p : outline) {
            int32_t x = 0, y = 0;
            imagePoint(p, x, y);
            // The line is thin: its strongest pixel next to the point.
            uint32_t line = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const uint32_t v = pixel(renderer.outlineImage().get(), x + dx, y + dy);
                    // The top byte is alpha, so this keeps the most opaque of the nine pixels.
                    line = (v >> 24) > (line >> 24) ? v : line;
                }
            }
            // Equal red and blue tell grey ink from the red picture.
            inked += (line >> 24) > 100 && (line & 0xFF) == ((line >> 16) & 0xFF);
            const uint32_t px = pixel(image.get(), x, y);
            // A pixel that is still pure picture red means the outline was not painted over it
            // there.
            covered += px != kPictureRed;
        }
        EXPECT_GT(inked, int(outline.size() * 9 / 10));
        EXPECT_EQ(covered, int(outline.size()));
    }
}

TEST_F(CurveRendererTest, WhileDraggingOnlyTheOutlineIsPaintedAndTheLastCopyIsKept) {
    TpDovezUdodCurveRenderer renderer(definition);
    EXPECT_EQ(renderer.outlineImage(), nullptr);
    om::RefPtr<ilImage> full = renderer.render();
    ASSERT_NE(full, nullptr);
    // Holding a reference keeps this image alive, so a later copy cannot take its address and make
    // the last comparison meaningless.
    om::RefPtr<ilImage> copy = renderer.outlineImage();
    ASSERT_NE(copy, nullptr);
    // Without the red fill neither side of the outline qualifies, so the score falls to about
    // zero.
    EXPECT_LT(pictureAlignment(copy.get()), 0.1) << "the copy holds the outline alone";
    EXPECT_GT(pictureAlignment(full.get()), 0.9);

    renderer.setDragging(true);
    // The turn makes the coarse image differ in pose from the kept copy, which still shows the
    // earlier angle.
    definition.setAngle(0.5f);
    om::RefPtr<ilImage> coarse = renderer.render();
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(renderer.outlineImage(), copy) << "the copy of the last full render stays";
    EXPECT_LT(pictureAlignment(coarse.get()), 0.1);
    renderer.setDragging(false);
    renderer.render();
    EXPECT_NE(renderer.outlineImage(), copy);
}

TEST_F(CurveRendererTest, AnImageBeyondTheCanvasLimitsIsNotMade) {
    TpDovezUdodCurveRenderer renderer(definition);
    pm.SetCanvasSizeLimits(500, 100000000);
    // The default curve needs more than 500 pixels. The same renderer succeeds once the limit is
    // raised, so a refusal leaves nothing behind that blocks later renders.
    EXPECT_EQ(renderer.render(), nullptr);
    pm.SetCanvasSizeLimits(30000, 100000000);
    EXPECT_NE(renderer.render(), nullptr);
}

TEST_F(CurveRendererTest, ThePaintManagerIsLeftAsItWasFound) {
    // A reference, so the check after rendering reads the manager's live state.
    Symmetry& symmetry = pm.GetSymmetry();
    const int32_t savedMode = symmetry.mode;
    symmetry.mode = Symmetry::kX | Symmetry::kRadial | Symmetry::kFree;
    PaintParams params = pm.GetPaintParams();
    params.color = PaintColor{0.2f, 0.3f, 0.4f, 1.0f};
    pm.SetPaintParams(params, true);
    StrokeSettings settings = pm.GetStrokeSettings();
    settings.spacing = 0.7f;
    settings.interpolate = 1;
    pm.SetStrokeSettings(settings);
    const int32_t current = pm.GetCurrentLayerStackIndex();
    const int32_t stacks = pm.GetStackCount();
    // Taken after the settings above are changed, so the comparison covers only what render()
    // does.
    const doctest::DocumentPrint before = print();

    TpDovezUdodCurveRenderer renderer(definition);
    ASSERT_NE(renderer.render(), nullptr);

    EXPECT_EQ(symmetry.mode, Symmetry::kX | Symmetry::kRadial | Symmetry::kFree);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), current);
    EXPECT_EQ(pm.GetStackCount(), stacks);
    // Compared exactly, since a value put back must be the same float and not one computed anew.
    EXPECT_EQ(pm.GetPaintParams().color.blue, 0.4f);
    EXPECT_EQ(pm.GetStrokeSettings().spacing, 0.7f);
    EXPECT_EQ(pm.GetStrokeSettings().interpolate, 1);
    // The call answers whether undo was suspended before it, so false means the renderer had
    // already resumed it.
    EXPECT_FALSE(pm.SetUndoSuspended(false)) << "undo is on again";
    EXPECT_EQ(print(), before);
    EXPECT_EQ(paintUndoList().GetCount(), 0);
    // The mode was changed through the reference, so it is put back by hand.
    symmetry.mode = savedMode;
}

}  // namespace
