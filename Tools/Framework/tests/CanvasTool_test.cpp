// The canvas tool base's own rules (double taps, the straight-line constraints, which layers can be
// painted or edited, the trail-free invalidation) and the coordinate helpers against the paint manager's
// mapping of the current stack under zoom, rotation and flip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

// The smallest concrete tool: it adds just an id and a name, so what the tests see is the
// behaviour of TpTool itself.
class PlainTool : public TpTool {
public:
    explicit PlainTool(omToolManager* manager) : TpTool(manager, false) {}
    int32_t id() const override { return 1; }
    const char* name() const override { return "PlainTool"; }
};

// At namespace scope so that the captureless clock lambda can read it.
double g_now = 0;

// Presses are compared with the press before and releases with the release before. The presses at
// 10.3 and 11.69 follow others by 0.3 s and 0.39 s and count; those at 10.8 and 11.3 come 0.5 s
// after and do not. The release at 10.7 is listed after the press at 10.8, yet counts because it
// is 0.35 s after the release at 10.35.
TEST(CanvasTool, DoubleTapIsTwoPressesOrTwoReleasesUnderFourTenthsOfASecond) {
    omToolManager registry;
    PlainTool tool(&registry);
    TpTool::setClock([] { return g_now; });
    struct Step {
        double at;
        bool press;
        bool doubleTap;
    };
    // The first press never counts; 0.3 s after a press does, 0.5 s does not; releases are timed apart.
    const Step steps[] = {{10.0, true, false}, {10.1, false, false}, {10.3, true, true},  {10.35, false, true},
                          {10.8, true, false}, {10.7, false, true},  {11.3, true, false}, {11.69, true, true}};
    for (const Step& s : steps) {
        g_now = s.at;
        tool.updateDoubleTap(s.press);
        EXPECT_EQ(tool.isDoubleTap(), s.doubleTap) << s.at;
    }
    // The clock is shared by all tools, so it is taken out again before another test runs.
    TpTool::setClock(nullptr);
}

// Covers two constraints: the diagonal one changes the point in place relative to a stored anchor,
// the axis one is static and writes to a separate output.
TEST(CanvasTool, StraightLineConstraints) {
    omToolManager registry;
    PlainTool tool(&registry);
    // The longer of the two distances from this anchor wins and the shorter is stretched to it.
    // For (101, 30) the distances are 1 and -20, so x moves out to 120 while y stays at 30.
    tool.setDiagonalAnchor(100, 50);
    struct Case {
        float x, y, ex, ey;
    };
    // (-3, 7) from the anchor becomes (-7, 7); each quadrant keeps its signs.
    for (Case c : {Case{97, 57, 93, 57}, Case{104, 48, 104, 46}, Case{90, 40, 90, 40}, Case{101, 30, 120, 30}}) {
        float p[2] = {c.x, c.y};
        tool.constrainToDiagonal(p);
        EXPECT_FLOAT_EQ(p[0], c.ex) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p[1], c.ey) << c.x << "," << c.y;
    }

    // The anchor is already in scaled pixels, unlike the event's position. (10, 6) becomes (20,
    // 12), which is 10 across and 2 up from the anchor, so with Shift y snaps to 10. Without
    // Shift, or with Ctrl alone, the scaled point comes out unchanged.
    const float anchor[2] = {10, 10};
    struct AxisCase {
        float x, y;
        int modifiers;
        float ex, ey;
    };
    // Positions are scaled by the pixel scale 2; equal distances give the vertical line.
    for (AxisCase c : {AxisCase{10, 6, 0, 20, 12}, AxisCase{10, 6, TpPenModifier::kShift, 20, 10},
                       AxisCase{6, 10, TpPenModifier::kShift, 10, 20}, AxisCase{10, 10, TpPenModifier::kShift, 10, 20},
                       AxisCase{10, 6, TpPenModifier::kCtrl, 20, 12}}) {
        TpPenEvent e(c.x, c.y, 1.0f, 0.0f, 90.0f, 0.0f, c.modifiers, TpPenDevice::kMouse, 2.0f);
        float out[2];
        TpTool::constrainToAxis(e, anchor, out);
        EXPECT_FLOAT_EQ(out[0], c.ex);
        EXPECT_FLOAT_EQ(out[1], c.ey);
    }
}

// A layer pane whose selection the test sets.
struct FakeLayerPane : TpLayerPaneController {
    // Installs itself for its own lifetime, so declaring one in a test is enough to replace the
    // selection, and the destructor leaves no dangling pointer behind.
    FakeLayerPane() { install(this); }
    ~FakeLayerPane() override { install(nullptr); }
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

// Gives each test a new current stack with two added layers, and helpers that address layers by
// handle. Handles are kept rather than indexes because the paint manager's calls want an index,
// which is looked up just before use.
class CurrentStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        paint = addPaint();
        other = addPaint();
    }
    int64_t addPaint(int64_t group = 0) {
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, group != 0 ? 0 : -2, false, 0, 0, false, group,
                        true);
        // The added layer is expected to have become the current one; its handle is read from
        // there.
        return stack->currentLayer->handle;
    }
    void makeCurrent(int64_t handle) {
        int32_t index = -1, s = -1;
        pm.FindLayer(handle, index, s);
        pm.SetCurrentLayer(index, slot, false, true, true);
    }
    // Translation and pivot are fixed so that tests vary scale and rotation alone. The translation
    // is subtracted in the mapping, which is why the expected values below end in -30 and +40.
    void setView(float scaleX, float scaleY, float rotation) {
        Transform2D view;
        view.scaleX = scaleX;
        view.scaleY = scaleY;
        view.translateX = 30;
        view.translateY = -40;
        view.rotation = rotation;
        view.pivotX = 100;
        view.pivotY = 50;
        // Called after the fields are set and before the transform is handed over, so the cached
        // values match them.
        view.updateCache();
        pm.SetViewTransform(view, slot);
    }

    // Declared before pm, so the host is constructed before the fixture asks for the paint
    // manager.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    int64_t paint = -1, other = -1;
};

// Painting is the stricter rule: two selected layers or a text layer can still be edited but not
// painted on. An empty selection blocks both, even though the current layer is visible and
// unlocked.
TEST_F(CurrentStackTest, WhichLayersCanBePaintedAndEdited) {
    FakeLayerPane pane;
    omToolManager registry;
    PlainTool tool(&registry);
    const int64_t group = stack->AddLayerGroup(omString::IString(u"G"), 0, -2, true);
    const int64_t inGroup = addPaint(group);

    struct Case {
        const char* what;
        int64_t current;
        std::vector<int64_t> selected;
        // A plain function pointer, so the preparing lambdas cannot capture and get the manager,
        // slot and handle as arguments.
        void (*prepare)(PaintManager&, int32_t slot, int64_t handle);
        bool paintable, editable;
    };
    auto none = [](PaintManager&, int32_t, int64_t) {};
    const Case cases[] = {
        {"one plain layer", paint, {paint}, none, true, true},
        {"two layers selected", paint, {paint, other}, none, false, true},
        {"nothing selected", paint, {}, none, false, false},
        {"hidden", paint, {paint},
         [](PaintManager& pm, int32_t s, int64_t h) {
             int32_t i = -1, st = -1;
             pm.FindLayer(h, i, st);
             pm.SetLayerVisible(false, i, s, 0);
         },
         false, false},
        {"locked", paint, {paint},
         [](PaintManager& pm, int32_t s, int64_t h) {
             int32_t i = -1, st = -1;
             pm.FindLayer(h, i, st);
             pm.SetLayerLocked(true, i, s);
         },
         false, false},
        {"text", paint, {paint},
         [](PaintManager& pm, int32_t s, int64_t h) { pm.SetLayerFlags(pm.GetLayerFlags(h, s) | 0x4, h, s); }, false,
         true},
        {"group holding a locked layer", group, {group},
         [](PaintManager& pm, int32_t s, int64_t h) {
             int32_t i = -1, st = -1;
             pm.FindLayer(h, i, st);
             pm.SetLayerLocked(true, i, s);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from visible, unlocked, plain layers.
        for (int64_t h : {paint, other, inGroup}) {
            int32_t i = -1, st = -1;
            pm.FindLayer(h, i, st);
            pm.SetLayerVisible(true, i, slot, 0);
            pm.SetLayerLocked(false, i, slot);
            // Clears just bit 0x4, the one the text case sets, and keeps the layer's other flags.
            pm.SetLayerFlags(pm.GetLayerFlags(h, slot) & ~0x4u, h, slot);
        }
        // For the group case the lock goes on the layer inside it, not on the group, to show that
        // a locked child blocks the whole group.
        c.prepare(pm, slot, c.current == group ? inGroup : c.current);
        makeCurrent(c.current);
        pane.selected = c.selected;
        EXPECT_EQ(tool.canPaintOnCurrentLayer(), c.paintable);
        EXPECT_EQ(tool.canEditSelectedLayers(), c.editable);
    }
    // A group as the current layer can never be painted on.
    makeCurrent(group);
    pane.selected = {group};
    EXPECT_FALSE(tool.canPaintOnCurrentLayer());
}

// No FakeLayerPane is declared here, so the tool has no pane to ask. Locking the current layer
// then turns both answers false, which shows that this layer is the one examined.
TEST_F(CurrentStackTest, WithoutALayerPaneTheCurrentLayerIsTheSelection) {
    omToolManager registry;
    PlainTool tool(&registry);
    makeCurrent(other);
    EXPECT_TRUE(tool.canPaintOnCurrentLayer());
    EXPECT_TRUE(tool.canEditSelectedLayers());
    int32_t index = -1, s = -1;
    pm.FindLayer(other, index, s);
    pm.SetLayerLocked(true, index, slot);
    EXPECT_FALSE(tool.canPaintOnCurrentLayer());
    EXPECT_FALSE(tool.canEditSelectedLayers());
}

// Checks the free helpers against the paint manager's own mapping for zoom, rotation and mirrored
// axes. The canvas origin (10, 20) differs in x and y, so swapped axes or a forgotten origin would
// show.
TEST_F(CurrentStackTest, HelpersFollowTheCurrentStacksMapping) {
    pm.SetCanvasOrigin(10, 20, slot);
    struct View {
        float scaleX, scaleY, rotation;
    };
    for (View v : {View{1, 1, 0}, View{2, 2, 30}, View{0.25f, 0.25f, -135}, View{-1, 1, 0}, View{1.5f, -1.5f, 90}}) {
        SCOPED_TRACE(testing::Message() << v.scaleX << " " << v.scaleY << " " << v.rotation);
        setView(v.scaleX, v.scaleY, v.rotation);
        // One canvas point is kept twice: x, y go through the helper and ex, ey through the paint
        // manager, which serves as the reference.
        float x = 12.5f, y = 33.0f, ex = 12.5f, ey = 33.0f;
        canvasToView(x, y);
        pm.CanvasToView(ex, ey, slot);
        EXPECT_FLOAT_EQ(x, ex);
        EXPECT_FLOAT_EQ(y, ey);
        // x and y still hold the view point, so this has to lead back to the starting point,
        // within rounding.
        viewToCanvas(x, y);
        EXPECT_NEAR(x, 12.5f, 1e-3);
        EXPECT_NEAR(y, 33.0f, 1e-3);

        // Without the rotation: origin, scale, translation.
        x = 12.5f, y = 33.0f;
        canvasToViewUnrotated(x, y);
        // At scale 2 this is 22.5 × 2 - 30 = 15, and y below is 53 × 2 + 40 = 146, whatever the
        // rotation.
        EXPECT_FLOAT_EQ(x, (12.5f + 10) * v.scaleX - 30);
        EXPECT_FLOAT_EQ(y, (33.0f + 20) * v.scaleY + 40);
        EXPECT_FLOAT_EQ(scaleToView(4), 4 * v.scaleX);

        // Truncation toward zero of the mapped point.
        int32_t ix = 12, iy = 33;
        float fx = 12, fy = 33;
        canvasToViewInt(ix, iy);
        canvasToView(fx, fy);
        // Truncation differs from rounding down for negative view positions: -3.7 becomes -3, not
        // -4.
        EXPECT_EQ(ix, static_cast<int32_t>(std::trunc(fx)));
        EXPECT_EQ(iy, static_cast<int32_t>(std::trunc(fy)));

        // The document pixel is the canvas point plus the origin.
        TpPindleDocument* none = nullptr;
        struct Doc : TpPindleDocument {
            void setModified(bool) override {}
        } doc;
        // Starts from the view point of canvas (12.5, 33), so the document pixel is (22.5, 53).
        // The second call reuses x and y, so the one without a document must leave them unchanged.
        x = ex, y = ey;
        EXPECT_FALSE(viewToDocumentPoint(none, x, y));
        EXPECT_TRUE(viewToDocumentPoint(&doc, x, y));
        EXPECT_NEAR(x, 12.5f + 10, 1e-3);
        EXPECT_NEAR(y, 33.0f + 20, 1e-3);
    }
    float x = 1, y = 2;
    // These two apply the origin alone, so the last view's scale and rotation play no part: 1 - 10
    // = -9 and 2 - 20 = -18.
    removeCanvasOffset(x, y);
    EXPECT_EQ(x, -9);
    EXPECT_EQ(y, -18);
    addCanvasOffset(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST_F(CurrentStackTest, CanvasRectToViewBoundsTheMappedCorners) {
    // A 1 × 1 rectangle at zoom 2 without rotation stays 1 × 1: its corners coincide.
    setView(2, 2, 0);
    // The depth fields start at z 3 and nz 4 to show that the mapping resets them to 0 and 1.
    ilTile one{5, 6, 3, 1, 1, 4};
    canvasRectToView(one);
    float x = 5, y = 6;
    canvasToView(x, y);
    EXPECT_EQ(one.x, static_cast<int32_t>(x));
    EXPECT_EQ(one.y, static_cast<int32_t>(y));
    EXPECT_EQ(one.nx, 1);
    EXPECT_EQ(one.ny, 1);
    EXPECT_EQ(one.z, 0);
    EXPECT_EQ(one.nz, 1);

    // Rotated: the bounding box of the four mapped corners.
    setView(2, 2, 30);
    ilTile r{0, 0, 0, 11, 21, 1};
    canvasRectToView(r);
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // The far corner is the last pixel inside, so sizes 11 and 21 give corners at 10 and 20.
    for (auto [cx, cy] : {std::pair{0.f, 0.f}, {0.f, 20.f}, {10.f, 20.f}, {10.f, 0.f}}) {
        canvasToView(cx, cy);
        minX = std::min(minX, cx), maxX = std::max(maxX, cx);
        minY = std::min(minY, cy), maxY = std::max(maxY, cy);
    }
    EXPECT_EQ(r.x, static_cast<int32_t>(minX));
    EXPECT_EQ(r.y, static_cast<int32_t>(minY));
    // The size comes from the unrounded corners plus 1 and is truncated last. Here the width is 20
    // × cos 30° + 40 × sin 30° = 37.32, plus 1, giving 38; truncating the edges first could differ
    // by a pixel.
    EXPECT_EQ(r.nx, static_cast<int32_t>(maxX - minX + 1));
    EXPECT_EQ(r.ny, static_cast<int32_t>(maxY - minY + 1));
    // Turned by 30 degrees, the 21 × 41 box at zoom 2 is wider than its unrotated 21 pixels.
    EXPECT_GT(r.nx, 21);
}

TEST(ToolCoordinates, RotateAroundPoint) {
    const float centre[2] = {5, 5};
    float p[2] = {6, 5};
    // The turn goes by minus the angle: the offset (1, 0) becomes (0, -1), so the point lands on
    // (5, 4) and not (5, 6).
    rotateAroundPoint(p, 90, centre);
    EXPECT_NEAR(p[0], 5, 1e-5);
    EXPECT_NEAR(p[1], 4, 1e-5);
    float q[2] = {6.25f, 5.5f};
    rotateAroundPoint(q, 0, centre);
    // Compared exactly, because angle 0 must not send the point through any arithmetic that could
    // round it.
    EXPECT_EQ(q[0], 6.25f);
    EXPECT_EQ(q[1], 5.5f);
    // There and back.
    float r[2] = {17, -3};
    rotateAroundPoint(r, 37, centre);
    rotateAroundPoint(r, -37, centre);
    EXPECT_NEAR(r[0], 17, 1e-4);
    EXPECT_NEAR(r[1], -3, 1e-4);
}

// The view as invalidate reaches it.
struct RedrawCounter : TpToolViewServices {
    RedrawCounter() { install(this); }
    ~RedrawCounter() override { install(nullptr); }
    void redrawCanvas() override { ++redraws; }
    void invalidateCanvas(const ilTile& box) override { boxes.push_back(box); }
    int redraws = 0;
    std::vector<ilTile> boxes;
};

TEST(CanvasTool, FirstInvalidateRedrawsTheWholeCanvasOnce) {
    RedrawCounter view;
    // The first-call state is shared between tools and may be left over from another test, so it
    // is reset here and again at the end.
    TpTool::resetInvalidateState();
    omToolManager registry;
    PlainTool tool(&registry);
    // Produces no box, but its rectangle is remembered: the next call joins it with its own.
    tool.invalidate(ilTile{10, 10, 0, 5, 5, 1});
    EXPECT_EQ(view.redraws, 1);
    // Later calls go to the canvas view of the current stack (none here) and never redraw everything.
    tool.invalidate(ilTile{20, 20, 0, 5, 5, 1});
    tool.invalidate(ilTile{30, 20, 0, 5, 5, 1});
    EXPECT_EQ(view.redraws, 1);
    // Each box covers the previous rectangle and the new one, grown by 3 pixels.
    ASSERT_EQ(view.boxes.size(), 2u);
    // Pixels 10 to 24 cover both rectangles, 15 wide; 3 more on each side gives a start of 7 and a
    // width of 21.
    EXPECT_EQ(view.boxes[0].x, 7);
    EXPECT_EQ(view.boxes[0].y, 7);
    EXPECT_EQ(view.boxes[0].nx, 21);
    // The rectangle at 10 has dropped out by now: the box joins those at 20 and 30 only, so it
    // starts at 20 - 3 = 17. Both share y 20, hence the height of 5 + 6 = 11.
    EXPECT_EQ(view.boxes[1].x, 17);
    EXPECT_EQ(view.boxes[1].nx, 21);
    EXPECT_EQ(view.boxes[1].ny, 11);
    TpTool::resetInvalidateState();
}

}  // namespace
