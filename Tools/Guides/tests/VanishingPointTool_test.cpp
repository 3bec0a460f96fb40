// The perspective guides driven as the canvas view drives them, over a real layer stack with a turned and
// zoomed view: random strokes in every mode snapped onto the vanishing geometry worked out here from the
// stack's own mapping, the vanishing-point handles with their undo steps, the options bar, the locked
// direction, and a recording of snapped strokes replayed into a fresh document.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/Undo/Undo.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Image/Base/Image.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Guides/VanishingPointTool.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The one command number that the stub brush source below has a preset for. Its fallback command,
// 0, has none, so a tool that fell back would find no brush.
constexpr int32_t kPaintBrush = 1;

struct LayerPane : TpLayerPaneController {
    // Registers itself on construction and clears the registration on destruction, so code under
    // test can reach this pane only while the fixture lives.
    LayerPane() { install(this); }
    ~LayerPane() override { install(nullptr); }
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    // Handed out by value on each call. newDocument() must refill it, because the handle of a
    // deleted stack's layer means nothing in the next one.
    std::vector<int64_t> selected;
};

struct Brushes : TpBrushCommandSource {
    // The preset's default initialiser runs before this body, so the source is already able to
    // hand out its brush when it is installed.
    Brushes() { install(this); }
    ~Brushes() override { install(nullptr); }
    bool hasBrush(int32_t command) override { return command == kPaintBrush; }
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override { return command == kPaintBrush ? preset : nullptr; }
    int32_t firstCommandOfCurrentSet() override { return kPaintBrush; }
    int32_t fallbackCommand() override { return 0; }
    // The comma expression sets kind to 0 through the reference and then yields a null image, so
    // the brush is drawn without a texture.
    om::RefPtr<ilImage> textureImage(BrushPreset&, bool, int32_t& kind) override { return kind = 0, nullptr; }
    om::RefPtr<BrushPreset> preset = [] {
        om::RefPtr<BrushPreset> p = new BrushPreset();
        p->setRadius(2.0f, 2.0f);
        p->setFlow(1.0f, 1.0f);
        p->setSquish(1.0f);
        return p;
    }();
};

struct Document : TpPindleDocument {
    void setModified(bool) override {}
};

using Pixels = std::vector<uint32_t>;

// Angle between two undirected lines, from 0 to 90 degrees. Headings of 175 and -175 differ by
// 350; the remainder by 180 is 170, and the smaller of 170 and 10 gives 10. Opposite directions
// therefore count as the same line.
double lineAngleDegrees(const float a[2], const float b[2]) {
    double d = std::fabs(std::atan2(a[1], a[0]) - std::atan2(b[1], b[0])) * 180 / kPi;
    d = std::fmod(d, 180.0);
    return std::min(d, 180.0 - d);
}

// Scales v to length 1 in place. A zero vector would divide by zero, so callers must pass two
// distinct points' difference.
void normalized(float v[2]) {
    const double n = std::hypot(v[0], v[1]);
    v[0] = float(v[0] / n), v[1] = float(v[1] / n);
}

class PerspectiveToolTest : public RecorderFixture {
public:
    // The order matters: newDocument() runs with an undo manager already current, and both
    // setView() and guides() go through the tool manager, so they come after its construction. The
    // guides are activated last, when document, brush and view are all in place.
    void SetUp() override {
        RecorderFixture::SetUp();
        TpBrush::resetProcessState();
        omUndo::setCurrentManager(omUndo::createManager());
        newDocument();
        installBrushTool();
        installGuideTools();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        TpBrush::selectBrushCommand(kPaintBrush);
        // Zoom 2 with this translation takes canvas x 20 to 2 * 20 + 100 = 140 in the view, and
        // canvas y 75 to 2 * 75 + 50 = 200. The pixel positions quoted in the tests rest on it.
        setView(0, 2.0f, -100, -50);
        guides().activate();
    }
    void TearDown() override {
        // The tools go first, while the document and layer stack they work on still exist. The
        // slot's raw pointer is cleared next, before the fixture's members destroy the document
        // behind it.
        manager.reset();
        currentDocumentSlot()->document = nullptr;
        pm.DeleteLayerStack(slot);
        omUndo::setCurrentManager(nullptr);
        TpBrush::resetProcessState();
        RecorderFixture::TearDown();
    }

    // Replaces the layer stack and the document together. SetUp calls it with slot at -1, when
    // there is nothing to delete; the replay test calls it again for an empty canvas and fresh
    // guide data.
    void newDocument() {
        if (slot >= 0) {
            pm.DeleteLayerStack(slot);
        }
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        pane.selected = {stack->currentLayer->handle};
        pm.GetCanvasRect(canvasX, canvasY, canvasW, canvasH, slot);
        document = std::make_unique<Document>();
        // The slot keeps a plain pointer while the fixture owns the object, so it has to be set
        // again whenever document is replaced.
        currentDocumentSlot()->document = document.get();
    }
    // Canvas to view: scale, minus the translation, turned by degrees about the window's centre.
    void setView(float degrees, float zoom, float tx, float ty) {
        Transform2D t;
        t.scaleX = t.scaleY = zoom;
        t.translateX = tx, t.translateY = ty;
        t.rotation = degrees;
        // The pivot is the middle of the 1000 by 800 window. The cached mapping is updated only
        // after the fields are filled in, since later conversions have to see the new values.
        t.pivotX = 500, t.pivotY = 400;
        t.updateCache();
        pm.SetViewTransform(t, slot);
        // Setting the transform on the paint manager alone does not go through the tools'
        // callback; this signal is how they hear that handles and guide lines must move.
        manager->viewChangedCallbacks.emitVoid();
    }
    TpPerspectiveGuidesImpl& guides() {
        // The cast is unchecked and relies on this tool id being served by the perspective guides
        // installed in SetUp.
        return *static_cast<TpPerspectiveGuidesImpl*>(manager->getTool(TpToolId::kPerspectiveGuides));
    }
    // The guide data belongs to the document, so a reference taken from here must not be kept
    // across newDocument().
    TpPerspectiveGuidesData& data() { return document->perspectiveGuides(); }
    void toView(const float c[2], float v[2]) {
        // CanvasToView rewrites its arguments in place, so the input is copied first and c stays
        // untouched.
        v[0] = c[0], v[1] = c[1];
        pm.CanvasToView(v[0], v[1], slot);
    }
    void toCanvas(const float v[2], float c[2]) {
        c[0] = v[0], c[1] = v[1];
        pm.ViewToCanvas(c[0], c[1], slot);
    }
    static TpPenEvent pen(float x, float y, int modifiers = 0) {
        return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, modifiers, TpPenDevice::kPen, 1.0f);
    }
    void down(const TpPenEvent& e) {
        // The fixture's clock advances before each event, so successive samples do not share a
        // time.
        clock.now += 0.005;
        manager->penDownCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    void move(const TpPenEvent& e) {
        clock.now += 0.005;
        manager->penMoveCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    void up(const TpPenEvent& e) {
        clock.now += 0.005;
        manager->penUpCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    void hover(float x, float y) { manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(pen(x, y)); }
    // Positions are in view pixels. Eight equal moves lead to the end, the eighth landing on it
    // because i / 8 is then 1, and the pen lifts at that same place.
    void drag(float x0, float y0, float x1, float y1) {
        down(pen(x0, y0));
        for (int i = 1; i <= 8; ++i) {
            move(pen(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8));
        }
        up(pen(x1, y1));
    }
    // Copies the current layer into one 32-bit value per canvas pixel. The buffer starts at zero,
    // so whatever the tile read leaves alone counts as unpainted.
    Pixels pixels() {
        Pixels px(size_t(canvasW) * canvasH, 0);
        pm.GetLayerStack(slot)->currentLayer->GetImage()->getTile(0, 0, 0, canvasW, canvasH, 1, px.data(), 0, 0, 0,
                                                                 canvasW, canvasH, 1, nullptr);
        return px;
    }
    static size_t paintedCount(const Pixels& px) {
        // A pixel counts as painted when its top byte is not zero, whatever the other three bytes
        // hold.
        return size_t(std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    }
    omUndo::Manager& undo() { return *omUndo::currentManager(); }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    manipulator_test::HandleScene scene;  // a 1000 by 800 canvas window, handles 20 by 10
    LayerPane pane;
    Brushes brushes;
    FakeOptionsPanel panel;
    std::unique_ptr<Document> document;
    // Declared after document, so if TearDown is not reached the tools are still destroyed before
    // the document.
    std::unique_ptr<TpPindleToolManager> manager;
    int32_t slot = -1, canvasX = 0, canvasY = 0, canvasW = 0, canvasH = 0;
};

TEST_F(PerspectiveToolTest, ShownOnANewDocumentWithTwoPointDefaultsHandlesAndOptions) {
    EXPECT_TRUE(guides().isActive());
    EXPECT_EQ(TpSnapTool::current(), &guides());
    ASSERT_TRUE(data().initialised);
    EXPECT_EQ(data().mode, 1);
    // Integer arithmetic puts the points a tenth of the width in from either side: on a canvas 200
    // wide starting at 0 that is x 20 and x 180, both at half the height.
    EXPECT_EQ(data().points[1][0], float(canvasX + canvasW / 10));
    EXPECT_EQ(data().points[2][0], float(canvasX + canvasW - canvasW / 10));
    EXPECT_EQ(data().points[1][1], float(canvasY + canvasH / 2));
    auto* two = static_cast<TpPGModeTwoPoints*>(guides().mode(1));
    for (int i = 0; i < 2; ++i) {
        float v[2];
        toView(data().points[1 + i], v);
        EXPECT_FLOAT_EQ(two->handle(i)->x(), v[0]) << i;
        EXPECT_FLOAT_EQ(two->handle(i)->y(), v[1]) << i;
        EXPECT_TRUE(two->handle(i)->isShown());
    }
    EXPECT_EQ(scene.view.overlayCount(), 2);
    EXPECT_EQ(panel.layout(), "toggle toggle toggle toggle | toggle toggle toggle");
    EXPECT_TRUE(panel.items[1].checked);
    EXPECT_FALSE(panel.items[0].checked);
    // The divider takes a place in items: four mode buttons at 0 to 3, the divider at 4, then
    // snap, lock and horizon at 5, 6 and 7.
    EXPECT_EQ(panel.items[5].label, u"Snap/Unsnap");
    EXPECT_TRUE(panel.items[5].checked);
    EXPECT_FALSE(panel.items[6].checked);
    EXPECT_TRUE(panel.items[7].checked);
    EXPECT_EQ(panel.items[7].image, "tool_show_on.png");
    // The horizon through both vanishing points across the view.
    ASSERT_GE(guides().guideLineCount(), 1);
    const TpPGItem* horizon = guides().guideLine(0);
    ASSERT_NE(horizon, nullptr);
    EXPECT_EQ(horizon->color, TpPGRep::kOrange);
    // Guide line points are x, y pairs in a row, so entries 0 and 2 are the two x values, here the
    // left and right edges of the window.
    EXPECT_FLOAT_EQ(horizon->points[0], 0);
    EXPECT_FLOAT_EQ(horizon->points[2], 1000);

    // Another guide chosen from the menus takes the perspective guides off the canvas first.
    TpPindleToolManagerServices& commands = TpPindleToolManagerServices::current();
    ASSERT_TRUE(commands.currentSnapToolIsPerspectiveGuides());
    commands.suspendPerspectiveGrid();
    EXPECT_FALSE(guides().isActive());
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    EXPECT_EQ(scene.view.overlayCount(), 0);
    EXPECT_EQ(guides().guideLineCount(), 0);
    EXPECT_FALSE(panel.shown);
}

// Random strokes in every mode: the stroke's line is chosen from directions worked out here and every
// later point lands on it (within 0.01 degrees), or on the fisheye arc through the start.
TEST_F(PerspectiveToolTest, RandomStrokesSnapToTheVanishingGeometryOfEveryMode) {
    // The seed makes a run repeatable with one standard library. The standard does not fix the
    // output of uniform_real_distribution, so another library may draw other trials; the counts at
    // the end are lower bounds for that reason.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto uniform = [&](float a, float b) { return a + (b - a) * unit(random); };
    // Strokes that passed the filter, by mode and by Shift. Without this tally the test could pass
    // while skipping nearly everything.
    int checked[4][2] = {};
    for (int trial = 0; trial < 400; ++trial) {
        const int mode = trial % 4;
        // Trials come in groups of four, one per mode, and every third group holds Shift. Trial 9,
        // for example, is mode 1 in group 2, so Shift is down. Over 400 trials each mode gets 67
        // plain and 33 Shift attempts.
        const bool shift = (trial / 4) % 3 == 2;
        const double r = uniform(-180, 180) * kPi / 180;
        setView(float(r * 180 / kPi), uniform(0.7f, 2.5f), uniform(-300, 100), uniform(-300, 100));
        guides().applyPerspectiveMode(mode);
        // Vanishing points anywhere over and around the window, in canvas coordinates.
        for (int i = 0; i < 7; ++i) {
            const float v[2] = {uniform(-400, 1400), uniform(-300, 1100)};
            toCanvas(v, data().points[i]);
        }
        data().radius = uniform(100, 300);
        // Has to follow both the new centre and the new radius, as the circle's points depend on
        // the two.
        data().updateFisheyeCircle();
        // The points were written straight into the document's data, so the tools are told to
        // bring their handles and lines up to date before the stroke begins.
        manager->viewChangedCallbacks.emitVoid();
        // The scale is the same on both axes, so one factor turns the canvas radius into view
        // pixels.
        const float zoom = pm.GetViewTransform(slot)->scaleX;
        float S[2] = {uniform(150, 850), uniform(150, 650)};
        // The candidates at S, and for the fisheye the circle of each one.
        float vp[3][2];
        for (int i = 0; i < 3; ++i) {
            toView(data().points[TpPerspectiveGuidesData::kFirstPoint[mode] + i], vp[i]);
        }
        // The canvas's own axes as seen in the turned view. At a turn of 30 degrees along is about
        // (0.87, 0.5) and across about (-0.5, 0.87).
        const float along[2] = {float(std::cos(r)), float(std::sin(r))}, across[2] = {-along[1], along[0]};
        float cand[3][2] = {};
        int count = 3;
        const float fisheyeC[2] = {vp[0][0], vp[0][1]};
        const float R = data().radius * zoom;
        // The fisheye start is drawn again inside the circle, because outside it strokes are free.
        // Keeping at least a tenth of the radius from the centre also gives the line from centre
        // to start a definite direction.
        if (mode == 3) {
            const float angle = uniform(0, 2 * float(kPi)), dist = uniform(0.1f, 0.9f) * R;
            S[0] = fisheyeC[0] + dist * std::cos(angle), S[1] = fisheyeC[1] + dist * std::sin(angle);
        }
        const auto toward = [&](const float q[2], float out[2]) {
            out[0] = q[0] - S[0], out[1] = q[1] - S[1];
            normalized(out);
        };
        if (shift) {
            count = 2;
            if (mode == 0 || mode == 3) {
                std::copy(along, along + 2, cand[0]), std::copy(across, across + 2, cand[1]);
            } else {
                // With Shift, two- and three-point modes offer the horizon through their first two
                // points and its perpendicular.
                cand[0][0] = vp[1][0] - vp[0][0], cand[0][1] = vp[1][1] - vp[0][1];
                normalized(cand[0]);
                cand[1][0] = -cand[0][1], cand[1][1] = cand[0][0];
            }
        } else if (mode == 0) {
            toward(vp[0], cand[0]);
            std::copy(along, along + 2, cand[1]), std::copy(across, across + 2, cand[2]);
        } else if (mode == 1) {
            toward(vp[0], cand[0]);
            toward(vp[1], cand[1]);
            // The third candidate in two-point mode is perpendicular to the horizon, not to the
            // canvas edge, so it tilts when the two points differ in height.
            cand[2][0] = -(vp[1][1] - vp[0][1]), cand[2][1] = vp[1][0] - vp[0][0];
            normalized(cand[2]);
        } else if (mode == 2) {
            for (int i = 0; i < 3; ++i) {
                toward(vp[i], cand[i]);
            }
        } else {
            // The spoke from the centre is candidate 0. The two axes that follow stand for arcs,
            // which are checked as circles further down.
            cand[0][0] = S[0] - fisheyeC[0], cand[0][1] = S[1] - fisheyeC[1];
            normalized(cand[0]);
            std::copy(along, along + 2, cand[1]), std::copy(across, across + 2, cand[2]);
        }
        // Only clear choices: candidates well apart, vanishing points away from the start.
        bool clear = true;
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                // With more than 25 degrees between candidates and a stroke at most 6 degrees off
                // its own, the stroke stays more than 19 degrees from the others, so small
                // differences in how the choice is made cannot change the outcome.
                clear = clear && lineAngleDegrees(cand[i], cand[j]) > 25;
            }
            if (mode != 3 && !shift) {
                // Close to a vanishing point the direction towards it swings fast with position,
                // which would blur which candidate the stroke means.
                clear = clear && std::hypot(vp[i][0] - S[0], vp[i][1] - S[1]) > 120;
            }
        }
        if (!clear) {
            continue;
        }
        // The remainder covers a float draw that rounds up to exactly 1: with three candidates
        // that would give 3, and 3 % 3 brings it back to 0.
        const int k = int(unit(random) * float(count)) % count;
        const double turn = uniform(-6, 6) * kPi / 180, sign = unit(random) < 0.5f ? -1 : 1;
        // Rotates the chosen candidate by the small turn and then, half the time, reverses it,
        // since a stroke may run either way along a line.
        const float m[2] = {float(sign * (cand[k][0] * std::cos(turn) - cand[k][1] * std::sin(turn))),
                            float(sign * (cand[k][0] * std::sin(turn) + cand[k][1] * std::cos(turn)))};

        SCOPED_TRACE("trial " + std::to_string(trial) + " mode " + std::to_string(mode) + (shift ? " shift" : "") +
                     " candidate " + std::to_string(k));
        const int modifiers = shift ? TpPenModifier::kShift : 0;
        down(pen(S[0], S[1], modifiers));
        EXPECT_TRUE(guides().isCollecting());
        // Twelve samples three pixels apart, reaching 36 pixels, beyond the 30 by which the
        // direction has to be settled.
        for (int t = 3; t <= 36; t += 3) {
            move(pen(S[0] + m[0] * t, S[1] + m[1] * t, modifiers));
        }
        ASSERT_TRUE(guides().isPaintingStroke()) << "decided after at most 30 pixels";
        // Points off the line come back onto it.
        float far[2][2];
        for (int i = 0; i < 2; ++i) {
            const float t = i == 0 ? 60.0f : 140.0f;
            // Up to 4 pixels of error on each axis. The two samples lie about 80 pixels apart
            // along the stroke, so the line through the snapped results has a well-defined angle.
            far[i][0] = S[0] + m[0] * t + uniform(-4, 4), far[i][1] = S[1] + m[1] * t + uniform(-4, 4);
            guides().snapPoint(far[i][0], far[i][1], nullptr);
        }
        if (mode == 3 && !shift && k > 0) {
            // On the circle through S and the two ends of the axis.
            const float* axis = k == 1 ? along : across;
            const double ax = fisheyeC[0] + R * axis[0], ay = fisheyeC[1] + R * axis[1];
            const double bx = fisheyeC[0] - R * axis[0], by = fisheyeC[1] - R * axis[1];
            // The circumcircle of both axis ends and S. For ends (100, 0) and (-100, 0) with S at
            // (0, 50), d is -20000, the centre is (0, -75) and the radius 125. If S lay on the
            // axis d would be zero, but the filter kept the spoke more than 25 degrees from both
            // axes.
            const double d = 2 * (ax * (by - S[1]) + bx * (S[1] - ay) + S[0] * (ay - by));
            const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, s2 = double(S[0]) * S[0] + double(S[1]) * S[1];
            const double ox = (a2 * (by - S[1]) + b2 * (S[1] - ay) + s2 * (ay - by)) / d;
            const double oy = (a2 * (S[0] - bx) + b2 * (ax - S[0]) + s2 * (bx - ax)) / d;
            const double rho = std::hypot(S[0] - ox, S[1] - oy);
            for (const auto& p : far) {
                // The allowance grows with the radius, because a flat arc has a distant centre and
                // rounding in the float coordinates weighs more there.
                EXPECT_NEAR(std::hypot(p[0] - ox, p[1] - oy), rho, 0.02 + rho * 1e-5);
            }
            EXPECT_EQ(guides().snapKind(), TpSnapTool::kAlongCurve);
        } else {
            const float got[2] = {far[1][0] - far[0][0], far[1][1] - far[0][1]};
            EXPECT_LT(lineAngleDegrees(got, cand[k]), 0.01);
            EXPECT_EQ(guides().snapKind(), TpSnapTool::kStraight);
        }
        // Lifted without the modifier, even in a Shift trial: by now the line has been chosen and
        // only the end of the stroke is checked.
        up(pen(S[0] + m[0] * 40, S[1] + m[1] * 40));
        EXPECT_FALSE(pm.IsBrushStrokeInProgress());
        ++checked[mode][shift ? 1 : 0];
    }
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_GE(checked[mode][0], 15) << mode;
        EXPECT_GE(checked[mode][1], 5) << mode;
    }
}

TEST_F(PerspectiveToolTest, NothingIsPaintedBeforeTheDecisionThenTheHeldSamplesAtOnce) {
    const Pixels before = pixels();
    // Two-point defaults at zoom 2: the horizon is level at y 200 with its points at x 140 and 460; from
    // (380, 120) the closest pair of lines is 45 degrees apart, so the decision comes at 18.75 pixels.
    down(pen(380, 120));
    for (int i = 1; i <= 5; ++i) {
        move(pen(380.0f + i * 3, 120.5f));
    }
    // The pen-down and five moves. The fifth is 15 pixels out, still short of the decision
    // distance; the next sample, at 404, is 24 pixels out and passes it.
    EXPECT_EQ(guides().bufferedSamples(), 6u);
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_EQ(pixels(), before) << "held back until the line is known";
    for (int i = 6; i <= 20; ++i) {
        move(pen(380.0f + i * 4, 121));
    }
    EXPECT_TRUE(pm.IsBrushStrokeInProgress());
    EXPECT_EQ(guides().bufferedSamples(), 0u);
    up(pen(460, 121));
    EXPECT_GT(paintedCount(pixels()), 20u);

    // With snapping off a stroke is painted at once and free; the straight-line key turns it on again.
    guides().toggleSnap();
    EXPECT_FALSE(guides().snapSwitch());
    down(pen(400, 300));
    EXPECT_TRUE(guides().isPaintingStroke());
    EXPECT_EQ(guides().snapKind(), TpSnapTool::kFree);
    float x = 431, y = 317;
    // The point comes back bit for bit, so exact comparison is right here; a snapped point would
    // need a tolerance.
    guides().snapPoint(x, y, nullptr);
    EXPECT_EQ(x, 431.0f);
    EXPECT_EQ(y, 317.0f);
    up(pen(400, 300));
    TpBrush::setDiagonalLine(true);
    down(pen(400, 300));
    EXPECT_TRUE(guides().isCollecting());
    // The pen lifts one pixel away, before any direction is known. The held samples must be given
    // up then, leaving the tool idle for the next stroke.
    up(pen(401, 300));
    // This flag is process state, not part of the fixture's objects, so it is put back here as
    // well as by the reset in TearDown.
    TpBrush::setDiagonalLine(false);
    EXPECT_FALSE(guides().isCollecting());
    EXPECT_EQ(guides().snapState(), TpSnapTool::kIdle);
}

TEST_F(PerspectiveToolTest, HandleDragsMovePointsLevelTheHorizonAndUndoStepByStep) {
    auto* two = static_cast<TpPGModeTwoPoints*>(guides().mode(1));
    const float vp1[2] = {two->handle(0)->x(), two->handle(0)->y()};
    const float vp2[2] = {two->handle(1)->x(), two->handle(1)->y()};
    const Pixels before = pixels();
    const float start1[2] = {data().points[1][0], data().points[1][1]};
    const float start2[2] = {data().points[2][0], data().points[2][1]};

    // Released at height 181 with the other point at 200. The gap of 19 is inside the limit, so
    // the handle ends at 200; the next drag, ending at 220, has a gap of exactly 20 and keeps it.
    drag(vp2[0], vp2[1], vp2[0] - 50, vp1[1] - 19);
    EXPECT_FLOAT_EQ(two->handle(1)->y(), vp1[1]) << "within 20 pixels of the other's height: level";
    EXPECT_FLOAT_EQ(two->handle(1)->x(), vp2[0] - 50);
    const float firstDrag[2] = {data().points[2][0], data().points[2][1]};
    EXPECT_EQ(pixels(), before) << "a handle drag paints nothing";
    drag(vp2[0] - 50, vp1[1], vp2[0] - 60, vp1[1] + 20);
    EXPECT_FLOAT_EQ(two->handle(1)->y(), vp1[1] + 20) << "20 pixels stay";
    ASSERT_EQ(undo().numGroups(false), 1);
    EXPECT_STREQ(undo().groupAt(-1)->name(), "PerspectiveGuides");
    EXPECT_EQ(undo().groupAt(-1)->numCommands(), 2) << "the two drags collect in one open group";

    // A plain stroke closes the group: the next edit starts a new one.
    guides().toggleSnap();
    drag(300, 300, 340, 320);
    EXPECT_GT(paintedCount(pixels()), 0u);
    const int groupsAfterStroke = undo().numGroups(false);
    drag(vp1[0], vp1[1], vp1[0] + 30, vp1[1] + 40);
    EXPECT_EQ(undo().numGroups(false), groupsAfterStroke + 1);
    EXPECT_STREQ(undo().groupAt(-1)->name(), "PerspectiveGuides");

    bool refresh = false;
    ASSERT_TRUE(undo().undoIt(&refresh));
    EXPECT_EQ(data().points[1][0], start1[0]);
    EXPECT_EQ(data().points[1][1], start1[1]);
    EXPECT_FLOAT_EQ(two->handle(0)->x(), vp1[0]) << "the handle follows the undone point";
    // The drags before the stroke are the step before.
    ASSERT_TRUE(undo().undoIt(&refresh));
    EXPECT_NEAR(data().points[2][0], start2[0], 1e-3);
    EXPECT_NEAR(data().points[2][1], start2[1], 1e-3);
    EXPECT_FALSE(undo().canUndo());
    ASSERT_TRUE(undo().doIt(&refresh));
    // The drags ended at view x 410 and then 400. Ten view pixels at zoom 2 are 5 canvas units,
    // hence firstDrag minus 5.
    EXPECT_NEAR(data().points[2][0], firstDrag[0] - 5, 1e-3) << "redone up to the second drag";
    // An edit after an undo starts a step of its own.
    drag(two->handle(1)->x(), two->handle(1)->y(), two->handle(1)->x() + 10, two->handle(1)->y());
    // The redone group and the new one. Had the edit joined the redone group, the count would be 1
    // and that group would hold three commands.
    EXPECT_EQ(undo().numGroups(false), 2);
    EXPECT_EQ(undo().groupAt(-1)->numCommands(), 1);

    // Locked vanishing points: a pen-down on a handle paints instead.
    guides().toggleSnap();
    guides().toggleLockPoints();
    EXPECT_EQ(two->handle(0)->look(), TpPGPointHandle::kLocked);
    const float at[2] = {two->handle(0)->x(), two->handle(0)->y()};
    down(pen(at[0], at[1]));
    EXPECT_FALSE(guides().isDraggingHandle());
    EXPECT_TRUE(guides().isCollecting()) << "a snapped stroke from the locked point";
    up(pen(at[0], at[1]));
}

TEST_F(PerspectiveToolTest, ThreePointAndFisheyeHandleRules) {
    guides().requestPerspectiveMode(2);
    ASSERT_EQ(data().mode, 2);
    auto* three = static_cast<TpPGModeThreePoints*>(guides().mode(2));
    const float middle = (three->handle(0)->x() + three->handle(1)->x()) / 2;
    const float vp3[2] = {three->handle(2)->x(), three->handle(2)->y()};
    // The target is 19 pixels beside the middle and gets pulled onto it, while the next drag, 25
    // pixels beside it, stays where it was dropped.
    drag(vp3[0], vp3[1], middle + 19, vp3[1] - 30);
    EXPECT_FLOAT_EQ(three->handle(2)->x(), middle) << "onto the vertical through the middle of the horizon";
    drag(middle, vp3[1] - 30, middle + 25, vp3[1] - 30);
    EXPECT_FLOAT_EQ(three->handle(2)->x(), middle + 25);

    guides().requestPerspectiveMode(3);
    auto* fisheye = static_cast<TpPGModeFishEye*>(guides().mode(3));
    EXPECT_EQ(scene.view.overlayCount(), 5);
    const float radius = data().radius;
    // The right circle handle dragged inwards to 10 canvas units from the centre: the minimum.
    const float centre[2] = {fisheye->handle(0)->x(), fisheye->handle(0)->y()};
    const float right[2] = {fisheye->handle(1)->x(), fisheye->handle(1)->y()};
    // Twenty view pixels from the centre are 10 canvas units at zoom 2. The radius stops at 45, so
    // the handle ends 90 view pixels out and not under the pen.
    drag(right[0], right[1], centre[0] + 20, right[1]);
    EXPECT_FLOAT_EQ(data().radius, TpPGModeFishEye::kMinimumRadius);
    EXPECT_NEAR(data().points[7][0], data().points[6][0] + 45, 1e-3);
    EXPECT_NEAR(fisheye->handle(1)->x(), centre[0] + 90, 1e-3) << "zoom 2";
    // The centre drags the circle points along.
    drag(centre[0], centre[1], centre[0] + 40, centre[1] - 20);
    EXPECT_NEAR(data().points[6][0], data().points[8][0], 1e-3);
    EXPECT_NEAR(fisheye->handle(2)->y(), centre[1] - 20 + 90, 1e-3);
    // The mode changes and drags without a stroke between them are one step.
    ASSERT_EQ(undo().numGroups(false), 1);
    // Two mode requests and four handle drags, one command apiece. A single undo therefore returns
    // both the first mode and the first radius.
    EXPECT_EQ(undo().groupAt(-1)->numCommands(), 6);
    EXPECT_TRUE(panel.items[3].button->checked);
    bool refresh = false;
    ASSERT_TRUE(undo().undoIt(&refresh));
    EXPECT_FLOAT_EQ(data().radius, radius);
    EXPECT_EQ(data().mode, 1);
    EXPECT_TRUE(panel.items[1].button->checked) << "the undone mode's button is on again";
    EXPECT_FALSE(panel.items[3].button->checked);
    ASSERT_TRUE(undo().doIt(&refresh));
    EXPECT_EQ(data().mode, 3);
    EXPECT_FLOAT_EQ(data().radius, TpPGModeFishEye::kMinimumRadius);
    // Shows that the buttons follow the mode when it is set directly, not just when it comes from
    // the options bar or from undo.
    guides().applyPerspectiveMode(2);
    EXPECT_TRUE(panel.items[2].button->checked);
    EXPECT_FALSE(panel.items[3].button->checked);

    // A fisheye stroke started outside the circle is never snapped, and no cursor guides show there.
    guides().applyPerspectiveMode(3);
    hover(5, 5);
    int32_t cursor = -1;
    EXPECT_FALSE(fisheye->cursorAt(cursor));
    EXPECT_TRUE(fisheye->cursorGuides().items.empty());
    down(pen(5, 5));
    for (int i = 1; i <= 10; ++i) {
        move(pen(5.0f + i * 5, 5.0f + i * 2));
    }
    EXPECT_TRUE(guides().isPaintingStroke());
    EXPECT_EQ(guides().snapKind(), TpSnapTool::kFree);
    float x = 77, y = 3;
    guides().snapPoint(x, y, nullptr);
    EXPECT_EQ(x, 77.0f);
    EXPECT_EQ(y, 3.0f);
    up(pen(55, 25));
}

TEST_F(PerspectiveToolTest, HorizonLinesOfEveryMode) {
    guides().applyPerspectiveMode(0);
    float vp[2];
    toView(data().points[0], vp);
    ASSERT_EQ(guides().guideLineCount(), 1);
    // A copy, because the line changes with the setView() below. The turned line is taken by
    // reference instead, so its checks have to be finished before the view is set again.
    const std::vector<float> level = guides().guideLine(0)->points;
    EXPECT_EQ(level, (std::vector<float>{0, vp[1], 1000, vp[1]})) << "unturned: level across the view";
    setView(30, 2.0f, -100, -50);
    toView(data().points[0], vp);
    const std::vector<float>& turned = guides().guideLine(0)->points;
    const float got[2] = {turned[2] - turned[0], turned[3] - turned[1]};
    const float along[2] = {float(std::cos(kPi / 6)), float(std::sin(kPi / 6))};
    EXPECT_LT(lineAngleDegrees(got, along), 0.01);
    const float toVp[2] = {vp[0] - turned[0], vp[1] - turned[1]};
    EXPECT_LT(lineAngleDegrees(toVp, along), 0.01) << "through the vanishing point";
    // The loop runs over x and y values alike, so both are held to the window's width.
    for (float v : turned) {
        EXPECT_GE(v, -1e-3f);
        EXPECT_LE(v, 1000.001f);
    }

    setView(0, 2.0f, -100, -50);
    guides().applyPerspectiveMode(2);
    ASSERT_EQ(guides().guideLineCount(), 3);
    float a[2], b[2], c[2];
    toView(data().points[3], a), toView(data().points[4], b), toView(data().points[5], c);
    EXPECT_EQ(guides().guideLine(1)->points, (std::vector<float>{a[0], a[1], c[0], c[1]}));
    EXPECT_EQ(guides().guideLine(2)->points, (std::vector<float>{b[0], b[1], c[0], c[1]}));
    EXPECT_EQ(guides().guideLine(1)->color, TpPGRep::kYellow);
    EXPECT_EQ(guides().guideLine(0)->color, TpPGRep::kOrange);

    guides().applyPerspectiveMode(3);
    ASSERT_EQ(guides().guideLineCount(), 3);
    const TpPGItem* circle = guides().guideLine(2);
    // 256 floats are 128 points. Entries 100 and 101 are the x and y of point 50, whose distance
    // from the centre must be the canvas radius times the zoom of 2.
    ASSERT_EQ(circle->points.size(), 256u);
    EXPECT_TRUE(circle->closed);
    EXPECT_FALSE(guides().guideLine(0)->closed);
    toView(data().points[6], c);
    EXPECT_NEAR(std::hypot(circle->points[100] - c[0], circle->points[101] - c[1]), data().radius * 2, 1e-2);
    EXPECT_EQ(guides().guideLines().size(), 3u);
    EXPECT_EQ(guides().guideLines()[2].color[0], 214);
    // The canvas view asks the tool manager's answers, which reach the shown guides.
    const std::vector<TpLayerStackViewTools::GuideLine> drawn = layerStackViewTools().perspectiveGuides();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].points, circle->points);
}

TEST_F(PerspectiveToolTest, HoverShowsHorizonOverAHandleAndCursorGuidesWithTheLockedDirection) {
    // Switches the horizon off, so that the lines counted below are just those the hover brings
    // up.
    guides().toggleHorizon();
    EXPECT_EQ(panel.items.size(), 8u);
    auto* two = static_cast<TpPGModeTwoPoints*>(guides().mode(1));
    hover(600, 200);
    ASSERT_EQ(guides().guideLineCount(), 3) << "the three cursor guides, no horizon";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(guides().guideLine(i)->color, TpPGRep::kBlack) << i;
        EXPECT_TRUE(guides().guideLine(i)->stippled);
    }
    int32_t cursor = -1;
    EXPECT_TRUE(guides().cursorAt(600, 200, cursor));
    EXPECT_EQ(cursor, 0);
    hover(two->handle(0)->x(), two->handle(0)->y());
    EXPECT_TRUE(two->handleHovered());
    ASSERT_EQ(guides().guideLineCount(), 1) << "the horizon while over a vanishing point";
    EXPECT_EQ(guides().guideLine(0)->color, TpPGRep::kOrange);
    EXPECT_EQ(two->handle(0)->look(), TpPGPointHandle::kHovered);
    hover(600, 200);
    EXPECT_FALSE(two->handleHovered());
    EXPECT_EQ(guides().guideLineCount(), 3);

    // Left from automatic locks direction 2; the others turn grey. A locked stroke decides at once.
    EXPECT_TRUE(guides().keyPressed(TpToolStateKey::kLeft));
    EXPECT_TRUE(guides().keyReleased(TpToolStateKey::kLeft));
    EXPECT_FALSE(guides().keyPressed(TpToolStateKey::kUp));
    // Position 0 means automatic and a locked position is one more than the index of its
    // direction: 3 locks direction 2, the perpendicular to the horizon. Left from 0 wraps round to
    // it, and Right from 3 wraps back to 0.
    EXPECT_EQ(two->lockedPosition(), 3);
    EXPECT_EQ(guides().guideLine(2)->color, TpPGRep::kBlack);
    EXPECT_EQ(guides().guideLine(0)->color, TpPGRep::kGrey);
    EXPECT_EQ(guides().guideLine(1)->color, TpPGRep::kGrey);
    down(pen(600, 200));
    move(pen(601, 200));
    EXPECT_TRUE(guides().isPaintingStroke()) << "a locked direction is chosen at the first move";
    float x = 650, y = 260;
    // The point is 50 pixels off the locked vertical through the start at x 600, so x returns to
    // 600; y is not checked because it may move along the line.
    guides().snapPoint(x, y, nullptr);
    EXPECT_NEAR(x, 600, 1e-3) << "perpendicular to the level horizon: vertical";
    up(pen(601, 200));
    guides().keyPressed(TpToolStateKey::kRight);
    EXPECT_EQ(two->lockedPosition(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(guides().guideLine(i)->color, TpPGRep::kBlack) << i;
    }
}

TEST_F(PerspectiveToolTest, OptionsBarSwitchesModesAndSnappingThroughRecordedActions) {
    recorder().startRecording();
    manager->setCurrentTool(TpToolId::kScroll);  // a fresh brush action while recording
    manager->activateBrushTool();
    panel.delegate()->buttonClicked(3);
    EXPECT_EQ(data().mode, 3);
    EXPECT_EQ(undo().groupAt(-1)->numCommands(), 1);
    panel.delegate()->buttonClicked(3);
    EXPECT_EQ(undo().groupAt(-1)->numCommands(), 1) << "the current mode again records nothing";
    // Button numbers leave out the divider, unlike the indices of panel.items: button 4 is
    // snapping, found at items[5], and buttons 5 and 6 are the lock and the horizon.
    panel.delegate()->buttonClicked(4);
    EXPECT_FALSE(guides().snapSwitch());
    panel.delegate()->buttonClicked(5);
    panel.delegate()->buttonClicked(6);
    EXPECT_TRUE(guides().pointsLocked());
    EXPECT_FALSE(guides().horizonVisible());
    manager->setCurrentTool(TpToolId::kScroll);
    recorder().stopRecording();
    std::vector<std::string> names;
    for (const auto& action : recorder().recorded()) {
        names.push_back(action->typeName().c_str());
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "SnapSwitch"), names.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "SnapSwitch"), 1) << "lock and horizon are not recorded";

    // Played back: the mode and the snap switch come back.
    guides().applyPerspectiveMode(1);
    guides().setSnapEnabled(true);
    omPlaybackResult result;
    ASSERT_TRUE(recorder().play(result));
    EXPECT_EQ(data().mode, 3);
    EXPECT_FALSE(guides().snapSwitch());
}

TEST_F(PerspectiveToolTest, RecordedSnappedStrokesReplayIntoAFreshDocument) {
    recorder().startRecording();
    manager->setCurrentTool(TpToolId::kScroll);
    manager->activateBrushTool();
    // Activated again while recording, so that the recording itself carries it. The replay starts
    // with the guides switched off and has to bring them back.
    guides().activate();
    const auto stroke = [&](float x, float y, float dx, float dy, int modifiers) {
        down(pen(x, y, modifiers));
        for (int i = 1; i <= 25; ++i) {
            // The added offset cycles through 0, 0.7 and 1.4 pixels, keeping samples off a
            // straight line so that the snapping has something to correct both live and in the
            // replay.
            move(pen(x + dx * i, y + dy * i + (i % 3) * 0.7f, modifiers));
        }
        up(pen(x + dx * 25, y + dy * 25, modifiers));
    };
    stroke(300, 200, 4, 1.2f, 0);
    stroke(500, 250, 0.8f, 3.5f, 0);
    // A slope of 2.6 to 3 is about 41 degrees, nearer to level than to upright.
    stroke(420, 330, 3.0f, 2.6f, TpPenModifier::kShift);  // Shift: level or upright only
    manager->setCurrentTool(TpToolId::kScroll);
    recorder().stopRecording();
    const Pixels live = pixels();
    ASSERT_GT(paintedCount(live), 100u);
    // The Shift stroke ran level with the horizon: its rows are few.
    std::string folder = (std::filesystem::temp_directory_path() / "qs-perspective-replay-XXXXXX").string();
    // mkdtemp replaces the trailing X characters inside the buffer it is given, so it needs the
    // string's own writable data, and folder then holds the real name.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/recording.xml";
    ASSERT_TRUE(saveRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)));
    // Emptied before loading, so whatever is played below can have come only from the file.
    recorder().deleteRecorded();
    ASSERT_TRUE(loadRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)));
    // The folder goes before playback starts, so the loaded recording has to be complete in memory
    // by then.
    std::filesystem::remove_all(folder);

    guides().deactivate();
    newDocument();
    // The same view as in SetUp. Pen positions are in view pixels, so the replay is compared under
    // the mapping the live strokes were drawn with.
    setView(0, 2.0f, -100, -50);
    omPlaybackResult result;
    ASSERT_TRUE(recorder().play(result));
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_TRUE(data().initialised) << "the replay showed the guides on the fresh document";
    EXPECT_EQ(guides().strokeDownModifiers(), uint32_t(TpPenModifier::kShift)) << "the last stroke's Shift came back";
    const Pixels replayed = pixels();
    size_t differ = 0;
    // Both buffers have the canvas size read in newDocument(), and the comparison is exact: a
    // single pixel differing in any byte fails the test.
    for (size_t i = 0; i < live.size(); ++i) {
        differ += replayed[i] != live[i];
    }
    EXPECT_EQ(differ, 0u) << paintedCount(replayed) << " painted, live " << paintedCount(live);
}

}  // namespace
