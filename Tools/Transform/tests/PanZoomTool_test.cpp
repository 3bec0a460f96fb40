// The pan/zoom tool: its zoom clamp, zoom about a point and rotation snapping, and drags on its puck that
// zoom, pan and rotate the view through its recorded action; the close button and the lagoon.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/SymmetryOverlay.h"
#include "Tools/Transform/PanZoomTool.h"
#include "Tools/Transform/tests/FakeTransformView.h"

namespace {

// Edits a local copy of the tool table, so the swapped factory reaches only managers built from
// the returned vector.
std::vector<TpPindleToolManager::ToolEntry> tableWithPanZoom() {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kPanZoom) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpPanZoomTool(&m); };
        }
    }
    return table;
}

struct PanZoomFixture : testing::Test {
    // Members are built in this order and destroyed in reverse: the view is there before the
    // manager and outlives it, and the tool pointer can only be fetched once the manager exists.
    FakeTransformView view;
    TpPindleToolManager manager{tableWithPanZoom()};
    // The downcast holds because the table above makes this entry a TpPanZoomTool.
    TpPanZoomTool* tool = static_cast<TpPanZoomTool*>(manager.getTool(TpToolId::kPanZoom));

    // A press at the puck's centre offset by (dx, dy), a drag through the points, and the release.
    void dragFrom(int32_t dx, int32_t dy, const std::vector<std::pair<float, float>>& path) {
        // The pen is still down on return. Callers end the drag themselves with penUp or dragEnd,
        // which lets them inspect the view in mid-drag.
        int32_t cx, cy;
        tool->puck()->centre(cx, cy);
        const float x = float(cx + dx), y = float(cy + dy);
        // The hover comes first because the part of the puck under the pen decides what the press
        // starts.
        tool->hoverAt(x, y);
        tool->penDown(pen(x, y));
        for (auto [px, py] : path) {
            // Path points are offsets from the press position, not from the point before.
            tool->penMove(pen(x + px, y + py));
        }
    }
    static TpPenEvent pen(float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f); }
};

TEST(PanZoomMath, ClampZoom) {
    // Values close to 1 become exactly 1, the range is 0.05 to 30, and four decimals are kept by
    // cutting, not rounding: 1.23456 gives 1.2345.
    const std::vector<std::pair<float, float>> cases = {
        {0.9995f, 1.0f}, {1.0009f, 1.0f}, {0.01f, 0.05f}, {50.0f, 30.0f}, {1.23456f, 1.2345f}, {2.0f, 2.0f},
    };
    for (auto [in, out] : cases) {
        float z = in;
        TpPanZoomTool::clampZoom(z);
        EXPECT_NEAR(z, out, 1e-6) << in;
    }
}

TEST(PanZoomMath, RotationSnapsNearRightAnglesAndWraps) {
    // Close to a right angle the results are multiples of five (93 gives 95, -2 gives 0), 46
    // passes through unchanged, and a full turn is taken off 365.
    const std::vector<std::pair<float, float>> cases = {
        {88.6f, 90.0f}, {93.0f, 95.0f}, {46.0f, 46.0f}, {365.0f, 5.0f}, {-2.0f, 0.0f}, {-178.0f, -180.0f},
    };
    for (auto [in, out] : cases) {
        EXPECT_FLOAT_EQ(TpPanZoomTool::snapRotation(in), out) << in;
    }
}

TEST(PanZoomMath, ZoomAboutPointKeepsTheCanvasPointUnderIt) {
    for (const float rotation : {0.0f, 33.0f, -120.0f}) {
        Transform2D t;
        t.translateX = 37.25f, t.translateY = -12.5f, t.scaleX = t.scaleY = 1.5f;
        t.rotation = rotation, t.pivotX = 400, t.pivotY = 300;
        t.updateCache();
        for (const auto& [px, py] : std::vector<std::pair<int32_t, int32_t>>{{100, 50}, {0, 0}, {640, 480}}) {
            SCOPED_TRACE(testing::Message() << rotation << " at " << px << "," << py);
            float cx = float(px), cy = float(py);
            // Finds the canvas point that the old transform shows at (px, py). The zoomed
            // transform must map that same point back to (px, py).
            t.applyInverse(cx, cy, false);
            for (float zoom : {2.5f, 0.3f}) {
                // Kept apart from the variable handed to the call, so the check compares against
                // the zoom that was requested.
                const float asked = zoom;
                const Transform2D z = TpPanZoomTool::zoomAboutPoint(t, zoom, px, py);
                EXPECT_FLOAT_EQ(z.scaleX, asked);
                float vx = cx, vy = cy;
                z.apply(vx, vy, false);
                EXPECT_NEAR(vx, float(px), 0.01f);
                EXPECT_NEAR(vy, float(py), 0.01f);
            }
        }
    }
}

TEST_F(PanZoomFixture, ZoomDragFixesItsAxisAfterTenPixels) {
    manager.setCurrentTool(TpToolId::kPanZoom);
    ASSERT_NE(tool->panZoomAction(), nullptr);
    int32_t cx, cy;
    tool->puck()->centre(cx, cy);
    EXPECT_EQ(cx, 400);  // no cursor: engaged at the centre of the view
    EXPECT_EQ(cy, 300);

    dragFrom(0, 0, {{8, 1}});
    EXPECT_TRUE(tool->isActive());
    EXPECT_EQ(view.cursor, 19);
    // Until an axis is fixed both offsets count: (8, 1) gives the exponent 8 + 1 = 9. The result
    // 1.04591 is clamped to 1.0459, which the read-out shows as 104.6%.
    float expected = float(std::pow(1.005, 9));
    TpPanZoomTool::clampZoom(expected);
    EXPECT_FLOAT_EQ(view.transform.scaleX, expected);
    // The user's decimal separator (the tests run under a comma-decimal locale).
    const std::u16string separator(1, char16_t(std::localeconv()->decimal_point[0]));
    EXPECT_EQ(view.hud, u"Zoom: 104" + separator + u"6%");
    tool->penMove(pen(420, 303));
    // The pen is now (20, 3) from the press. The horizontal axis has been fixed, so the 3 is
    // ignored and the exponent is 20, not 23.
    expected = float(std::pow(1.005, 20));
    TpPanZoomTool::clampZoom(expected);
    EXPECT_FLOAT_EQ(view.transform.scaleX, expected);
    EXPECT_FLOAT_EQ(view.windowZoom, expected);

    tool->penUp(pen(420, 303));
    EXPECT_FALSE(tool->isActive());
    EXPECT_TRUE(view.hud.empty());
    EXPECT_EQ(view.scrollBarUpdates, 1);
    EXPECT_TRUE(tool->puck()->isEngaged());
    // Every gesture is an event of the one action of this activation.
    EXPECT_EQ(tool->panZoomAction()->events().size(), 6u);  // begin, hover, press, two moves, release
}

TEST_F(PanZoomFixture, PanMovesTheTranslationAndRotationSnaps) {
    manager.setCurrentTool(TpToolId::kPanZoom);
    // A non-zero start shows that the pan adjusts the existing translation instead of replacing
    // it.
    view.transform.translateX = 10, view.transform.translateY = 20;
    dragFrom(50, 0, {{30, -10}});  // the outer ring pans
    EXPECT_EQ(view.cursor, 15);
    // The pen's movement is subtracted: 30 to the right lowers x from 10 to -20, and 10 down
    // raises y from 20 to 30.
    EXPECT_FLOAT_EQ(view.transform.translateX, 10 - 30);
    EXPECT_FLOAT_EQ(view.transform.translateY, 20 + 10);
    tool->dragEnd(0, 0);

    // The lower segment of the inner disc rotates: a quarter turn about the view centre, less 1.4
    // degrees, snaps to 90.
    tool->puck()->disengage();
    // Disengaging stores the current offset, so the zero offset has to be set after it and before
    // engaging. The puck's centre then lies exactly at (400, 300).
    tool->puck()->setOffset(0, 0);
    tool->puck()->engage(400, 300);
    // View y grows upwards, so 270 is 30 pixels below the centre.
    tool->hoverAt(400, 270);
    EXPECT_EQ(tool->puck()->part(), 3);
    tool->dragBegin(400, 270);
    EXPECT_EQ(view.overlays.size(), 1u);  // the rotation indicator
    const double a = (90.0 - 1.4) / 57.29577951308232;
    // Walks a circle of radius 30 about the view centre. Angle 0 is the press point (400, 270);
    // 88.6 degrees counter-clockwise is about (430, 299.3).
    tool->dragMove(float(400 - 30 * std::sin(a - 3.14159265358979)), float(300 + 30 * std::cos(a - 3.14159265358979)));
    EXPECT_FLOAT_EQ(view.transform.rotation, 90.0f);
    EXPECT_FLOAT_EQ(view.transform.pivotX, 400);
    tool->dragEnd(0, 0);
    EXPECT_TRUE(view.overlays.empty());
}

TEST_F(PanZoomFixture, CloseButtonReturnsToThePreviousToolAndTheLagoonStartsNoDrag) {
    manager.setCurrentTool(TpToolId::kPanZoom);
    ASSERT_EQ(manager.currentTool(), tool);
    // Over the lagoon a press starts nothing.
    TpPenEvent lagoon(400.0f, 300.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f);
    // The point is the puck's centre, where a press would otherwise start a zoom. The lagoon hover
    // sets the part to 0, and that keeps the press from starting a drag.
    manager.lagoonHoverCallbacks.emitArgs<const TpPenEvent&>(lagoon);
    EXPECT_TRUE(tool->isOverLagoon());
    EXPECT_EQ(tool->puck()->part(), 0);
    tool->penDown(lagoon);
    EXPECT_FALSE(tool->isActive());

    // This is (47, 47) from the puck's centre at (400, 300), on the close button.
    TpPenEvent hover(447.0f, 347.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f);
    manager.penHoverCallbacks.emitArgs<const TpPenEvent&>(hover);
    EXPECT_EQ(tool->puck()->part(), -1);
    // The press alone closes the tool, with no release needed, and its action is gone once the
    // tool is left.
    tool->penDown(hover);
    EXPECT_EQ(manager.currentTool()->id(), TpToolId::kBrush);
    EXPECT_EQ(tool->panZoomAction(), nullptr);
}

// An active symmetry tool that notes how the view's changes reach it.
class NotingSymmetry : public TpTool, public TpSymmetryOverlay {
public:
    // Active from construction, because the test never makes it the current tool.
    explicit NotingSymmetry(omToolManager* m) : TpTool(m, false) { setActive(true); }
    int32_t id() const override { return TpToolId::kSymmetry; }
    const char* name() const override { return "SymmetryTool"; }
    bool handlePenDown(const TpPenEvent&) override { return false; }
    bool handlePenMove(const TpPenEvent&) override { return false; }
    void setOverlayVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void refresh(bool redraw) override { calls.push_back(redraw ? "refresh redraw" : "refresh"); }
    void resetRotateHandle() override {}
    void setXFlag(bool) override {}
    void setYFlag(bool) override {}
    void setFreeFlag(bool) override {}
    void setRadialFlag(bool) override {}
    bool isLinesVisible() const override { return true; }
    float lineOpacity() const override { return 1.0f; }
    int32_t lineCount() const override { return 0; }
    void linePoints(int32_t, std::vector<float>&) const override {}
    // Overlay calls in the order they arrive; the test compares the whole list, so an extra or
    // reordered show, hide or refresh fails it.
    std::vector<std::string> calls;
};

TEST(PanZoomSymmetry, TheSymmetryHandlesStepAsideWhileTheViewPansAndFollowItAfter) {
    std::vector<TpPindleToolManager::ToolEntry> table = tableWithPanZoom();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kSymmetry) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new NotingSymmetry(&m); };
        }
    }
    FakeTransformView view;
    TpPindleToolManager manager(table);
    auto* tool = static_cast<TpPanZoomTool*>(manager.getTool(TpToolId::kPanZoom));
    auto* symmetry = static_cast<NotingSymmetry*>(manager.getTool(TpToolId::kSymmetry));
    manager.setCurrentTool(TpToolId::kPanZoom);
    int32_t cx, cy;
    tool->puck()->centre(cx, cy);
    tool->hoverAt(float(cx + 50), float(cy));
    tool->dragBegin(float(cx + 50), float(cy));  // the outer ring pans
    // The handles are hidden when the drag begins, before any movement.
    EXPECT_EQ(symmetry->calls, (std::vector<std::string>{"hide"}));
    tool->dragMove(float(cx + 80), float(cy - 10));
    tool->dragEnd(0, 0);
    // The move itself adds no call. The end shows the handles first and then refreshes them
    // without asking for a redraw.
    EXPECT_EQ(symmetry->calls, (std::vector<std::string>{"hide", "show", "refresh"}));
}

// A zoom, a pan and a rotation recorded through the pen, written to a recording file and read back, then
// played from the untouched view: the same view transform, bit for bit.
TEST_F(PanZoomFixture, ARecordedSessionReplaysTheSameViewChanges) {
    FakeClock clock;
    FakePump pump{clock};
    setActionTimeSource(&clock);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.setMessagePump(&pump);
    resetActionRecorder();
    view.canRotate = true;
    const Transform2D start = view.transform;

    recorder.startRecording();
    manager.setCurrentTool(TpToolId::kPanZoom);
    // The fractional offsets check that recording and file keep more than whole pixels.
    dragFrom(0, 0, {{8, 1}, {21.5f, 3}});
    tool->penUp(pen(421.5f, 303));
    dragFrom(50, 0, {{30, -10}, {37.25f, -12.5f}});
    // Release points are absolute and repeat the last move only while the puck's centre stays at
    // (400, 300): 400 + 50 + 37.25 = 487.25.
    tool->penUp(pen(487.25f, 287.5f));
    dragFrom(0, -30, {{-12, 5}, {-25, 18}});
    tool->penUp(pen(375, 288));
    // Leaving the tool ends its action, so this has to happen while the recorder is still running.
    manager.setCurrentTool(TpToolId::kBrush);
    recorder.stopRecording();
    // A copy, since the view's transform is reset before playback.
    const Transform2D live = view.transform;
    // Without a real change in the live session, a playback that did nothing would pass the
    // comparison below.
    ASSERT_NE(live.scaleX, start.scaleX);
    ASSERT_NE(live.translateX, start.translateX);
    acttest::TempDir folder;
    acttest::reloadRecording(folder);

    view.transform = start;
    EXPECT_EQ(acttest::play(), 0);
    const Transform2D& replayed = view.transform;
    for (auto field : {&Transform2D::translateX, &Transform2D::translateY, &Transform2D::scaleX, &Transform2D::scaleY,
                       &Transform2D::pivotX, &Transform2D::pivotY, &Transform2D::rotation}) {
        // Exact equality on purpose: playback must repeat the same arithmetic, not merely come
        // close.
        EXPECT_EQ(replayed.*field, live.*field);
    }

    // The recorder is shared by the whole process while the clock and pump are locals, so both
    // pointers are cleared before they go out of scope.
    resetActionRecorder();
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
}

}  // namespace
