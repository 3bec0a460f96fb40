// The guide-line passes: the line clipped to the view, drawn by the paint manager into the target image
// through a private stack that leaves nothing behind, with the document's paint state given back as it was.
#include <cmath>

#include <gtest/gtest.h>

#include "Canvas/Render/LayerStackViewHooks.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Tools/Guides/GuideLine.h"
#include "Tools/Guides/tests/GuideTestSupport.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

using namespace guide_test;

namespace {

// Checks guide lines from the arithmetic up: clipLineToView() on bare numbers, then
// drawGuideLine() painting into images in memory, then a renderer that follows the size of the
// view. Painted results are read back as RGBA bytes through rgba() and alphaAt(), with small
// tolerances because dabs are soft and may fall on either of two rows. PaintManager is a single
// instance for the whole process, so GuideHost makes a fresh document for each fixture test, and
// settings changed in one test can reach the next. In the clipping cases y = 600 is the top edge
// and the point with the smaller x comes first; slope 1 through (-50, 0) is y = x + 50, which
// enters at (0, 50) and leaves at (550, 600).
TEST(ClipLineToView, EntersAndLeavesOnTheBorder) {
    struct Case {
        const char* name;
        float px, py, m;
        TpGuidePoint a, b;
    } cases[] = {
        {"level, one pixel of slant", 300, 100, 0.0f, {0, 100}, {1000, 101}},
        {"plumb, one pixel of slant", 250, 80, kVerticalSlope, {250, 0}, {251, 600}},
        {"slope 1 from the left edge to the top", -50, 0, 1.0f, {0, 50}, {550, 600}},
        {"slope -0.5 from the top edge to the right", 0, 900, -0.5f, {600, 600}, {1000, 400}},
        {"slope 2 from the bottom edge to the top", 100, 0, 2.0f, {100, 0}, {400, 600}},
        {"slope -1 across the bottom-left corner", 0, 50, -1.0f, {0, 50}, {50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TpGuidePoint out[2];
        clipLineToView(c.px, c.py, c.m, 1000, 600, out);
        EXPECT_FLOAT_EQ(out[0].x, c.a.x);
        EXPECT_FLOAT_EQ(out[0].y, c.a.y);
        EXPECT_FLOAT_EQ(out[1].x, c.b.x);
        EXPECT_FLOAT_EQ(out[1].y, c.b.y);
    }
}

class GuideLineTest : public ::testing::Test {
protected:
    // Declared before pm, so the host hooks are installed before the tests use the manager and
    // stay until the end.
    GuideHost host;
    PaintManager& pm = PaintManager::Instance();
};

TEST_F(GuideLineTest, PaintsTheLineIntoTheTargetAndRestoresThePaintState) {
    PaintParams params = pm.GetPaintParams();
    params.color = PaintColor{0.2f, 0.4f, 0.6f, 1.0f};
    pm.SetPaintParams(params, true);
    StrokeSettings settings = pm.GetStrokeSettings();
    settings.spacing = 0.7f;
    settings.interpolate = 1;
    pm.SetStrokeSettings(settings);
    // A reference into the manager, so the check at the end reads the live mode. Symmetry left on
    // while the line is drawn would put dabs far from row 50.
    Symmetry& symmetry = pm.GetSymmetry();
    symmetry.mode = Symmetry::kX | Symmetry::kRadial | Symmetry::kRadialMirror;
    pm.SetUndoSuspended(false);
    LayerProxyParams proxy;
    const int32_t proxied = 1;
    // Proxy mode is the one state not given back: drawing leaves it, and the check below expects
    // it to stay off.
    pm.EnterProxyMode(proxy, 1, &proxied, host.document);
    ASSERT_TRUE(pm.IsInProxyMode(host.document));
    const int32_t stacks = host.stackCount();

    om::RefPtr<ilKVMemoryImg> target = new ilKVMemoryImg(200, 100, 1, 4, ilUChar, ilInterleaved);
    target->validate();
    drawGuideLine(target.get(), {{20, 50}, {180, 50}}, false, 0, TpGuideFlow::kMaximum);

    const std::vector<uint8_t> px = rgba(target.get());
    int onLine = 0, white = 0, black = 0;
    for (int x = 30; x <= 170; ++x) {
        // Row 49 counts as well as row 50, because y = 50 falls on the border between them. The
        // range starts and stops 10 pixels inside the ends and has 170 - 30 + 1 = 141 columns.
        onLine += alphaAt(px, 200, x, 50) > 0 || alphaAt(px, 200, x, 49) > 0;
    }
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const uint8_t* p = &px[(size_t(y) * 200 + size_t(x)) * 4];
            if (p[3] == 0) {
                continue;
            }
            EXPECT_LE(std::abs(y - 50), 4) << "only near the line: " << x << ", " << y;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey: " << x << ", " << y;
            // Premultiplied: white where the black dabs leave gaps, darker over them.
            white += p[0] * 100 >= p[3] * 95;
            // Whole-number ratios of colour to alpha: at alpha 200, white needs at least 190 and
            // black less than 130. Faint edge pixels with alpha up to 100 do not count as black.
            black += p[3] > 100 && p[0] * 100 < p[3] * 65;
        }
    }
    EXPECT_EQ(onLine, 141) << "the line runs the whole way";
    EXPECT_GT(white, 0) << "the white pass shows between the black dabs";
    EXPECT_GT(black, 0);

    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), host.document);
    EXPECT_FALSE(pm.IsInProxyMode(host.document)) << "left before the private stack drew";
    EXPECT_EQ(host.stackCount(), stacks) << "the private stack is gone";
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.red, 0.2f);
    EXPECT_FLOAT_EQ(pm.GetPaintParams().color.blue, 0.6f);
    EXPECT_FLOAT_EQ(pm.GetStrokeSettings().spacing, 0.7f);
    EXPECT_EQ(pm.GetStrokeSettings().interpolate, 1);
    EXPECT_EQ(symmetry.mode, Symmetry::kX | Symmetry::kRadial | Symmetry::kRadialMirror);
    // The call returns the setting it replaces, so false means that undo was not left suspended.
    EXPECT_FALSE(pm.SetUndoSuspended(false)) << "undo recording as before";
    EXPECT_EQ(pm.GetLayerStack(host.document)->currentLayer->GetImage() != nullptr, true);
}

TEST_F(GuideLineTest, DrawsThroughTheProgramsLayerStackViews) {
    // The canvas view's own entries: the private stack gets a view of its own over the viewer parameters.
    platformHooks.createHost = nullptr;
    // The entries set by GuideHost are emptied first, so a stack made below cannot fall back on
    // them.
    platformHooks.hostViewerParms = nullptr;
    platformHooks.hostDisplayImage = nullptr;
    platformHooks.imageSize = nullptr;
    platformHooks.imagePixels = nullptr;
    platformHooks.retainHost = nullptr;
    platformHooks.releaseHost = nullptr;
    platformHooks.refreshDirtyRegion = nullptr;
    fillLayerStackViewHookEntries(platformHooks);
    om::RefPtr<ilKVMemoryImg> target = new ilKVMemoryImg(120, 80, 1, 4, ilUChar, ilInterleaved);
    target->validate();
    drawGuideLine(target.get(), {{10, 40}, {110, 40}}, false, 0, TpGuideFlow::kMaximum);
    const std::vector<uint8_t> px = rgba(target.get());
    EXPECT_GT(alphaAt(px, 120, 60, 40) + alphaAt(px, 120, 60, 39), 0);
    // This pixel is 30 rows from the line and must stay clear.
    EXPECT_EQ(alphaAt(px, 120, 60, 10), 0);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), host.document);
}

TEST_F(GuideLineTest, PointsBeyondTheCanvasLimitsAreLeftOut) {
    pm.SetCanvasSizeLimits(5000, 5000 * 5000);
    om::RefPtr<ilKVMemoryImg> target = new ilKVMemoryImg(100, 100, 1, 4, ilUChar, ilInterleaved);
    target->validate();
    // The third point is far beyond the limit of 5000. The fourth is not a number in x, and NaN
    // compares false against any bound.
    drawGuideLine(target.get(), {{10, 10}, {90, 90}, {1e7f, 1e7f}, {NAN, 5}}, false, 0, TpGuideFlow::kMinimum);
    const std::vector<uint8_t> px = rgba(target.get());
    EXPECT_GT(alphaAt(px, 100, 50, 50), 0) << "the points within the limits are still drawn";
    // (95, 60) is well off the diagonal, where paint could come only from a point that was not
    // left out.
    EXPECT_EQ(alphaAt(px, 100, 95, 60), 0);
    // The limits outlive the test, so wide ones are set again here. The checks above are EXPECTs,
    // which carry on after a failure and let this line run.
    pm.SetCanvasSizeLimits(30000, 100000000);
}

TEST_F(GuideLineTest, FullViewLineFollowsTheViewSize) {
    manipulator_test::HandleScene scene;
    scene.services.width = 300;
    scene.services.height = 200;
    TpDovezUdodRulerRenderer renderer;
    renderer.setLine({10, 120}, 0.0f);
    om::RefPtr<ilImage> first = renderer.render();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size.x, 300);
    const std::vector<uint8_t> px = rgba(first.get());
    EXPECT_GT(alphaAt(px, 300, 5, 120), 0);
    // A level line is given one pixel of slant across the view, so its far end may be on row 121.
    EXPECT_GT(alphaAt(px, 300, 295, 120) + alphaAt(px, 300, 295, 121), 0);
    // Starts at -1 so that the zeros below can only have been written by position().
    int32_t x = -1, y = -1;
    renderer.position(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Only the view changes; setLine() is not called again, so render() has to notice the new
    // width itself.
    scene.services.width = 500;
    om::RefPtr<ilImage> wider = renderer.render();
    ASSERT_NE(wider, nullptr);
    EXPECT_EQ(wider->size.x, 500) << "remade at the new view size, so the line is not cut off";
}

}  // namespace
