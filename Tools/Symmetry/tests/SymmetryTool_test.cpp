// The symmetry tool over the real paint manager, a blank still document and the real tool manager with the
// brush tool: pen samples go the canvas view's way (the symmetry handles first, then the tool manager's
// lists), so strokes are painted by the brush through the shared settings the tool keeps. Checked on the
// layer's pixels against the stroke's mirrored copies painted one by one, on the handles' positions and the
// read-out, on the options bar and on a recording replayed into a fresh document.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"
#include "Session/Documents/StillDocument.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCommandServices.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"
#include "Tools/Symmetry/SymmetryOptions.h"
#include "Tools/Symmetry/SymmetryTool.h"
#include "XML/UserPreferences.h"

namespace {

using manipulator_test::FakeOverlayView;
using manipulator_test::FakeResources;
using manipulator_test::FakeViewServices;

constexpr int32_t kSide = 256;
constexpr int32_t kBrushCommand = 1;
constexpr double kPi = std::numbers::pi;

struct FakeLayerPane : TpLayerPaneController {
    FakeLayerPane() { install(this); }
    ~FakeLayerPane() override { install(nullptr); }
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

struct FakeBrushes : TpBrushCommandSource {
    FakeBrushes() { install(this); }
    ~FakeBrushes() override { install(nullptr); }
    bool hasBrush(int32_t command) override { return command == kBrushCommand; }
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override {
        return command == kBrushCommand ? preset : nullptr;
    }
    int32_t firstCommandOfCurrentSet() override { return kBrushCommand; }
    int32_t fallbackCommand() override { return 0; }
    om::RefPtr<ilImage> textureImage(BrushPreset&, bool, int32_t& kind) override {
        kind = 0;
        return nullptr;
    }
    om::RefPtr<BrushPreset> preset;
};

struct RecordingHud : TpHudReadout {
    RecordingHud() { install(this); }
    ~RecordingHud() override { install(nullptr); }
    void setHUDText(const omString::IString& t) override { text = t.asUTF8(); }
    void showHUD() override { shown = true; }
    void hideHUD() override { shown = false; }
    std::string text;
    bool shown = false;
};

using Pixels = std::vector<uint32_t>;
struct Point {
    double x, y;
};
using Path = std::vector<Point>;

// The tools' double-tap clock, moved by the pen samples only.
double g_toolNow = 100.0;
double toolNow() { return g_toolNow; }

TpPenEvent sample(double x, double y, float pressure = 0.8f) {
    return TpPenEvent(float(x), float(y), pressure, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f);
}

class SymmetryToolTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        std::string folder = (std::filesystem::temp_directory_path() / "qs-symmetry-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        TpStillDocument::setDataFolderForTesting(omString::IString(folder.c_str(), omString::kUTF8Encoding));
        omUserPreference::resetByName(u"Radial Symmetry Sections");
        omUserPreference::resetByName(u"Default symmetry stop at center");
        host.width = kSide;
        host.height = kSide;
        host.pixels.assign(size_t(kSide) * kSide * 4, 0);
        services.view = &overlays;
        services.width = kSide;
        services.height = kSide;
        TpToolViewServices::install(&services);
        previousResources = omResourceManager::current;
        omResourceManager::current = &resources;
        resources.sizes[u"tool_handle.png"] = {30, 30};
        resources.sizes[u"tool_handle_over.png"] = {30, 30};
        resources.sizes[u"tool_rotate.png"] = {40, 40};
        resources.sizes[u"tool_rotate_over.png"] = {40, 40};
        resources.sizes[u"tool_CloseTool.png"] = {24, 24};
        resources.sizes[u"tool_CloseTool_over.png"] = {24, 24};
        om::RefPtr<BrushPreset> round = new BrushPreset();
        round->setRadius(3.0f, 3.0f);
        round->setFlow(1.0f, 1.0f);
        round->setSquish(1.0f);
        brushes.preset = round;
        TpBrush::resetProcessState();
        TpTool::setClock(&toolNow);
        openDocument();
        installBrushTool();
        installSymmetryTool();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        TpBrush::selectBrushCommand(kBrushCommand);
    }
    void TearDown() override {
        manager.reset();
        closeDocument();
        TpBrush::resetProcessState();
        TpTool::setClock(nullptr);
        pm.GetSymmetry() = Symmetry();
        omResourceManager::current = previousResources;
        TpToolViewServices::install(nullptr);
        TpStillDocument::setDataFolderForTesting(omString::IString());
        omUserPreference::resetByName(u"Radial Symmetry Sections");
        omUserPreference::resetByName(u"Default symmetry stop at center");
        std::filesystem::remove_all(m_folder);
        RecorderFixture::TearDown();
    }

    // A blank canvas loaded into a new stack as the canvas view attaches one, in the open-document slot.
    void openDocument() {
        closeDocument();
        doc = std::make_unique<TpStillDocument>();
        doc->prepareNew(omString::IString());
        doc->setRequestedSize(kSide, kSide);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        bool loaded = false;
        om::RefPtr<ilImage> canvas = doc->load(slot, loaded);
        ASSERT_NE(canvas, nullptr);
        pm.BindDisplayBitmap(&host, slot);
        pm.SetViewTransform(Transform2D{}, slot);
        doc->resetSymmetry(false, true);
        currentDocumentSlot()->document = doc.get();
        newLayer();
    }
    void closeDocument() {
        currentDocumentSlot()->document = nullptr;
        doc.reset();
        if (slot >= 0) {
            pm.DeleteLayerStack(slot);
            slot = -1;
        }
    }
    // A fresh transparent layer to paint on, the only one selected.
    void newLayer() {
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        pane.selected = {stack->currentLayer->handle};
    }

    TpSymmetryToolImpl& tool() { return *static_cast<TpSymmetryToolImpl*>(manager->getTool(TpToolId::kSymmetry)); }
    Symmetry& shared() { return pm.GetSymmetry(); }
    FakeOptionsPanel::Item* item(int32_t id) {
        for (FakeOptionsPanel::Item& i : panel.items) {
            if (i.id == id && i.kind != "separator") {
                return &i;
            }
        }
        return nullptr;
    }

    Pixels pixels() {
        Pixels px(size_t(kSide) * kSide, 0);
        pm.GetLayerStack(slot)->currentLayer->GetImage()->getTile(0, 0, 0, kSide, kSide, 1, px.data(), 0, 0, 0,
                                                                   kSide, kSide, 1, nullptr);
        return px;
    }
    static int painted(const Pixels& px) {
        int n = 0;
        for (uint32_t p : px) {
            n += (p >> 24) != 0;
        }
        return n;
    }

    // The canvas view's pen road: the symmetry handles first, then the tool manager's lists.
    void down(const TpPenEvent& e) {
        clock.now += 0.005;
        g_toolNow += 0.005;
        if (manager->isToolOn(TpToolId::kSymmetry) && manager->symmetryHandlePenDown(e)) {
            return;
        }
        manager->penDownCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    void move(const TpPenEvent& e) {
        clock.now += 0.005;
        g_toolNow += 0.005;
        if (manager->isToolOn(TpToolId::kSymmetry) && manager->symmetryHandlePenMove(e)) {
            return;
        }
        manager->penMoveCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    void up(const TpPenEvent& e) {
        clock.now += 0.005;
        g_toolNow += 0.005;
        manager->penUpCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    void stroke(const Path& path) {
        down(sample(path.front().x, path.front().y));
        for (size_t i = 1; i < path.size(); ++i) {
            move(sample(path[i].x, path[i].y));
        }
        up(sample(path.back().x, path.back().y));
        ASSERT_FALSE(pm.IsBrushStrokeInProgress());
    }
    // A pen drag from a to b in steps of about two pixels.
    void drag(Point a, Point b) {
        down(sample(a.x, a.y));
        const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 2));
        for (int i = 1; i <= steps; ++i) {
            move(sample(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps));
        }
        up(sample(b.x, b.y));
        g_toolNow += 1.0;  // never a double tap with what follows
    }
    Point handleAt(int32_t index) {
        const TpManipulatorPoint p = tool().handle(index)->position();
        return {double(p.x), double(p.y)};
    }
    // The mirror axis's document angle in degrees.
    double angleDegrees() { return double(doc->radialAngle()) * 180.0 / kPi; }

    // Starts the tool with exactly one mode, as the menu commands do.
    void startWith(TpSymmetryMode mode) {
        for (TpSymmetryMode each : {TpSymmetryMode::X, TpSymmetryMode::Y, TpSymmetryMode::Radial, TpSymmetryMode::Free}) {
            commandServices.setSymmetryMode(each, each == mode);
        }
        commandServices.activate(TpToolId::kSymmetry, mode == TpSymmetryMode::Radial);
        ASSERT_TRUE(tool().isActive());
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    FakeLayerPane pane;
    FakeBrushes brushes;
    FakeOverlayView overlays;
    FakeResources resources;
    FakeViewServices services;
    FakeOptionsPanel panel;
    RecordingHud hud;
    TpToolManagerCommandServices commandServices;
    omResourceManager* previousResources = nullptr;
    std::unique_ptr<TpStillDocument> doc;
    std::unique_ptr<TpPindleToolManager> manager;
    int32_t slot = -1;
    std::string m_folder;
};

// ---- strokes against their mirrored copies --------------------------------------------------------------

Point reflect(Point p, Point c, double axis) {
    const double dx = p.x - c.x, dy = p.y - c.y, cs = std::cos(2 * axis), sn = std::sin(2 * axis);
    return {c.x + cs * dx + sn * dy, c.y + sn * dx - cs * dy};
}
Point turn(Point p, Point c, double angle) {
    const double dx = p.x - c.x, dy = p.y - c.y, cs = std::cos(angle), sn = std::sin(angle);
    return {c.x + cs * dx - sn * dy, c.y + sn * dx + cs * dy};
}

struct MirrorCase {
    const char* name;
    std::function<void(SymmetryToolTest&)> setUp;  // the tool active with the mode and its centre
    Point centre;
    std::function<std::vector<Path>(const Path&, Point)> copies;  // every copy but the stroke itself
    // Copies turned by angles other than quarter turns cannot match exactly: the reference's pen samples
    // are held to 1/256 px, the engine's copies are turns of the stroke's own samples, and a dab moved by
    // less than that may fall one step (1/16 px) apart on the dab grid, a few levels at the brush's edge.
    int tolerance = 0;
};

class MirroredStrokes : public SymmetryToolTest {};

TEST_F(MirroredStrokes, EachKindPaintsTheStrokesMirroredCopiesPixelForPixel) {
    // The brush paints a pen sample half a pixel on (the brush action's pen position), so a copy's pen
    // samples are those whose painted points are the mirrored painted points.
    const auto map = [](const Path& path, const std::function<Point(Point)>& f) {
        Path out;
        for (Point p : path) {
            const Point q = f({p.x + 0.5, p.y + 0.5});
            out.push_back({q.x - 0.5, q.y - 0.5});
        }
        return out;
    };
    const MirrorCase cases[] = {
        {"X: across the horizontal line through the centre",
         [](SymmetryToolTest& t) { t.startWith(TpSymmetryMode::X); }, {128, 128},
         [&](const Path& s, Point c) { return std::vector<Path>{map(s, [&](Point p) { return reflect(p, c, 0); })}; }},
        {"Y about a centre dragged off the middle",
         [](SymmetryToolTest& t) {
             t.startWith(TpSymmetryMode::Y);
             t.drag(t.handleAt(TpSymmetryToolImpl::kCenter), {140, 100});
         },
         {140, 100},
         [&](const Path& s, Point c) {
             return std::vector<Path>{map(s, [&](Point p) { return reflect(p, c, kPi / 2); })};
         }},
        {"X and Y together: four copies",
         [](SymmetryToolTest& t) {
             t.startWith(TpSymmetryMode::X);
             t.commandServices.setSymmetryMode(TpSymmetryMode::Y, true);
         },
         {128, 128},
         [&](const Path& s, Point c) {
             return std::vector<Path>{map(s, [&](Point p) { return reflect(p, c, 0); }),
                                      map(s, [&](Point p) { return reflect(p, c, kPi / 2); }),
                                      map(s, [&](Point p) { return turn(p, c, kPi); })};
         }},
        {"free across an axis turned to 45 degrees",
         [](SymmetryToolTest& t) {
             t.startWith(TpSymmetryMode::Free);
             // The rotate handle dragged a quarter turn back: the axis from 90 to 45 degrees.
             const Point c{128, 128};
             const Point h = t.handleAt(TpSymmetryToolImpl::kRotate);
             const double r = std::hypot(h.x - c.x, h.y - c.y);
             t.drag(h, {c.x + r * std::cos(kPi / 4), c.y + r * std::sin(kPi / 4)});
             ASSERT_NEAR(t.angleDegrees(), 45.0, 0.5);
         },
         {128, 128},
         [&](const Path& s, Point c) {
             return std::vector<Path>{map(s, [&](Point p) { return reflect(p, c, kPi / 4); })};
         }},
        {"radial with four sectors",
         [](SymmetryToolTest& t) {
             t.startWith(TpSymmetryMode::Radial);
             t.tool().options().regulatorChanged(TpSymmetryOptionsController::kSectors, 4);
         },
         {128, 128},
         [&](const Path& s, Point c) {
             std::vector<Path> out;
             for (int k = 1; k < 4; ++k) {
                 out.push_back(map(s, [&](Point p) { return turn(p, c, k * kPi / 2); }));
             }
             return out;
         }},
        {"radial with six sectors",
         [](SymmetryToolTest& t) {
             t.startWith(TpSymmetryMode::Radial);
             t.tool().options().regulatorChanged(TpSymmetryOptionsController::kSectors, 6);
         },
         {128, 128},
         [&](const Path& s, Point c) {
             std::vector<Path> out;
             for (int k = 1; k < 6; ++k) {
                 out.push_back(map(s, [&](Point p) { return turn(p, c, k * kPi / 3); }));
             }
             return out;
         },
         10},
    };
    // A short bent stroke inside one sixth of the circle, clear of every axis.
    const Path path = {{160, 150}, {168, 156}, {176, 160}, {184, 166}, {190, 174}};
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument();
        c.setUp(*this);
        float centre[2];
        shared().GetCenter(centre);
        ASSERT_FLOAT_EQ(centre[0], float(c.centre.x));
        ASSERT_FLOAT_EQ(centre[1], float(c.centre.y));
        stroke(path);
        const Pixels mirrored = pixels();

        // The same stroke and each copy, painted one by one with symmetry off.
        commandServices.deactivate(TpToolId::kSymmetry);
        ASSERT_EQ(shared().mode, 0);
        newLayer();
        stroke(path);
        for (const Path& copy : c.copies(path, c.centre)) {
            stroke(copy);
        }
        const Pixels expected = pixels();
        ASSERT_GT(painted(expected), 100);
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = int(mirrored[i] >> shift & 0xFF), b = int(expected[i] >> shift & 0xFF);
                if (std::abs(a - b) > c.tolerance) {
                    ++differ;
                    break;
                }
            }
        }
        EXPECT_EQ(differ, 0u) << painted(mirrored) << " painted, expected " << painted(expected);
    }
}

// ---- modes, the options bar and the commands -----------------------------------------------------------

int32_t modeOf(std::initializer_list<int32_t> bits) {
    int32_t m = 0;
    for (int32_t b : bits) {
        m |= b;
    }
    return m;
}

TEST_F(SymmetryToolTest, TheOptionsBarTogglesModesByTheExclusionRules) {
    // A new tool starts in Y symmetry.
    ASSERT_TRUE(tool().activate());
    ASSERT_TRUE(tool().isActive());
    EXPECT_EQ(shared().mode, Symmetry::kY);
    ASSERT_EQ(panel.delegate(), &tool().options());
    std::vector<std::string> layout;
    for (const FakeOptionsPanel::Item& i : panel.items) {
        layout.push_back(i.kind + ":" + std::to_string(i.id) + ":" + i.image);
    }
    EXPECT_EQ(layout, (std::vector<std::string>{
                          "toggle:0:tool_ysymmetry.png", "toggle:1:tool_xsymmetry.png",
                          "toggle:2:tool_free_symmetry.png", "separator:-1:", "toggle:3:tool_radial_symmetry.png",
                          "regulator:4:Sectors", "separator:-1:", "toggle:5:Symmetry_stopCenter_on.png",
                          "toggle:6:tool_lock_on.png", "toggle:7:tool_show_on.png"}));
    EXPECT_EQ(item(4)->regulator->minimum, 2);
    EXPECT_EQ(item(4)->regulator->maximum, 16);
    EXPECT_EQ(item(4)->regulator->current, 6);

    struct Step {
        int32_t click;
        int32_t mode;
    };
    const Step steps[] = {
        {TpSymmetryOptionsController::kX, modeOf({Symmetry::kX, Symmetry::kY})},
        {TpSymmetryOptionsController::kRadial, Symmetry::kRadial},  // radial turns both mirrors off
        {TpSymmetryOptionsController::kX, Symmetry::kX},            // X turns radial off, Y stays off
        {TpSymmetryOptionsController::kY, modeOf({Symmetry::kX, Symmetry::kY})},
        {TpSymmetryOptionsController::kFree, Symmetry::kFree},
        {TpSymmetryOptionsController::kRadial, Symmetry::kRadial},
        {TpSymmetryOptionsController::kRadial, 0},  // turning a mode off changes no other
        {TpSymmetryOptionsController::kY, Symmetry::kY},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        tool().options().buttonClicked(step.click);
        EXPECT_EQ(shared().mode, step.mode);
        // The bar follows: the four toggles and the regulator's enabled state.
        const bool on[4] = {shared().IsSymmetryY(), shared().IsSymmetryX(), shared().IsFree(), shared().IsRadial()};
        for (int32_t id = 0; id < 4; ++id) {
            EXPECT_EQ(item(id)->button->checked, on[id]) << id;
        }
        EXPECT_EQ(item(4)->regulator->enabled, shared().IsRadial());
    }

    // The menu commands switch the shared flag of the active tool through the same rules.
    commandServices.setSymmetryMode(TpSymmetryMode::Free, !commandServices.symmetryMode(TpSymmetryMode::Free));
    EXPECT_EQ(shared().mode, Symmetry::kFree);
    commandServices.setSymmetryMode(TpSymmetryMode::X, !commandServices.symmetryMode(TpSymmetryMode::X));
    EXPECT_EQ(shared().mode, Symmetry::kX);
}

TEST_F(SymmetryToolTest, DeactivatingClearsTheModesAndActivatingRestoresThem) {
    startWith(TpSymmetryMode::Radial);
    tool().options().buttonClicked(TpSymmetryOptionsController::kRadial);
    tool().options().buttonClicked(TpSymmetryOptionsController::kFree);
    ASSERT_EQ(shared().mode, Symmetry::kFree);

    // The close handle ends the tool: strokes are no longer mirrored, handles and bar are gone.
    const Point close = handleAt(TpSymmetryToolImpl::kClose);
    down(sample(close.x, close.y));
    up(sample(close.x, close.y));
    EXPECT_FALSE(tool().isActive());
    EXPECT_EQ(shared().mode, 0);
    EXPECT_EQ(tool().handle(TpSymmetryToolImpl::kCenter), nullptr);
    EXPECT_EQ(panel.delegate(), nullptr);
    EXPECT_TRUE(panel.items.empty());
    // A stroke now goes to the brush unmirrored, also where the handles were.
    stroke({{128, 128}, {134, 136}, {140, 140}, {146, 146}, {152, 150}});
    EXPECT_GT(painted(pixels()), 0);

    ASSERT_TRUE(tool().activate());
    EXPECT_EQ(shared().mode, Symmetry::kFree);
    EXPECT_NE(tool().handle(TpSymmetryToolImpl::kRotate), nullptr);

    // The command while inactive starts the tool with its mode alone.
    commandServices.deactivate(TpToolId::kSymmetry);
    startWith(TpSymmetryMode::X);
    EXPECT_EQ(shared().mode, Symmetry::kX);
}

// ---- handles ----------------------------------------------------------------------------------------------

TEST_F(SymmetryToolTest, TheCentreStopsAtTheCanvasInMirrorModesAndInsideTheViewOtherwise) {
    struct Case {
        TpSymmetryMode mode;
        Point to;
        float x, y;  // the shared centre after the drag
    };
    const Case cases[] = {
        {TpSymmetryMode::Y, {300, -40}, 256, 0},
        {TpSymmetryMode::X, {60.4, 90.7}, 60.4f, 90.7f},
        {TpSymmetryMode::Radial, {300, -40}, 206, 50},
        {TpSymmetryMode::Free, {10, 230}, 50, 206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        openDocument();
        startWith(c.mode);
        drag(handleAt(TpSymmetryToolImpl::kCenter), c.to);
        float centre[2];
        shared().GetCenter(centre);
        EXPECT_NEAR(centre[0], c.x, 0.01f);
        EXPECT_NEAR(centre[1], c.y, 0.01f);
        EXPECT_EQ(hud.text, "X, Y: ( " + std::to_string(int(c.x)) + ", " + std::to_string(int(c.y)) + " )");
        EXPECT_FALSE(hud.shown);  // hidden again at pen-up
        // The handle follows the centre; the document keeps it as placed by the user.
        EXPECT_EQ(tool().handle(TpSymmetryToolImpl::kCenter)->position(), TpManipulatorPoint(int(c.x), int(c.y)));
        float kept[2];
        EXPECT_TRUE(doc->symmetryCenter(c.mode == TpSymmetryMode::X || c.mode == TpSymmetryMode::Y ? 0 : 1, kept[0],
                                        kept[1]));

        // A double tap puts it back in the middle of the canvas.
        const Point at = handleAt(TpSymmetryToolImpl::kCenter);
        down(sample(at.x, at.y));
        up(sample(at.x, at.y));
        down(sample(at.x, at.y));
        up(sample(at.x, at.y));
        shared().GetCenter(centre);
        EXPECT_EQ(centre[0], 128.0f);
        EXPECT_EQ(centre[1], 128.0f);
        g_toolNow += 1.0;
    }
}

TEST_F(SymmetryToolTest, MovesOfLessThanAPixelLeaveTheCentre) {
    startWith(TpSymmetryMode::Y);
    const Point at = handleAt(TpSymmetryToolImpl::kCenter);
    const size_t before = recorder().recorded().size();
    recorder().startRecording();
    down(sample(at.x, at.y));
    move(sample(at.x + 0.6, at.y - 0.6));
    move(sample(at.x + 0.9, at.y + 0.4));
    up(sample(at.x + 0.9, at.y + 0.4));
    recorder().stopRecording();
    EXPECT_EQ(recorder().recorded().size(), before);
    float centre[2];
    shared().GetCenter(centre);
    EXPECT_EQ(centre[0], 128.0f);
    EXPECT_EQ(centre[1], 128.0f);
}

TEST_F(SymmetryToolTest, TheRotateHandleSnapsInRadialModeOnly) {
    struct Case {
        TpSymmetryMode mode;
        int32_t sectors;
        double dragTo;       // degrees from the vertical axis, counter-clockwise
        double angle;        // the document angle after the drag, degrees
        const char* readout;
    };
    const Case cases[] = {
        {TpSymmetryMode::Radial, 6, 29, 120, "Rotation: -30.0\u00b0 "},  // to 30 within 2 degrees
        {TpSymmetryMode::Radial, 6, 25, 115, "Rotation: -25.0\u00b0 "},
        {TpSymmetryMode::Radial, 6, 91.5, 180, "Rotation: -90.0\u00b0 "},  // to 90 first
        {TpSymmetryMode::Radial, 3, 31.5, 120, "Rotation: -30.0\u00b0 "},  // 360 / (4 x 3)
        {TpSymmetryMode::Radial, 5, 35, 126, "Rotation: -36.0\u00b0 "},    // 360 / (2 x 5)
        {TpSymmetryMode::Free, 6, 29, 119, "Rotation: -29.0\u00b0 "},
        {TpSymmetryMode::Free, 6, 180, 270, "Rotation: 180.0\u00b0 "},  // never -180
        {TpSymmetryMode::Free, 6, 270, 0, "Rotation: 90.0\u00b0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " " + std::to_string(c.dragTo));
        openDocument();
        startWith(c.mode);
        tool().options().regulatorChanged(TpSymmetryOptionsController::kSectors, c.sectors);
        const double a = (90.0 + c.dragTo) * kPi / 180.0;
        drag(handleAt(TpSymmetryToolImpl::kRotate), {128 + 80 * std::cos(a), 128 + 80 * std::sin(a)});
        EXPECT_NEAR(std::remainder(angleDegrees() - c.angle, 360.0), 0.0, 0.05);
        // In the user's decimal separator (the tests run under a comma-decimal locale).
        std::string readout = c.readout;
        std::replace(readout.begin(), readout.end(), '.', std::localeconv()->decimal_point[0]);
        EXPECT_EQ(hud.text, readout);
        EXPECT_FLOAT_EQ(shared().GetAngle(), doc->radialAngle());
        EXPECT_FLOAT_EQ(shared().GetFreeAngle(), doc->radialAngle());
        // The handle keeps its distance from the centre, along the new axis.
        const double r = std::hypot(tool().rotateHandleX() - 128, tool().rotateHandleY() - 128);
        EXPECT_NEAR(tool().rotateHandleX(), 128 + r * std::cos(doc->radialAngle()), 1.5);
        EXPECT_NEAR(tool().rotateHandleY(), 128 + r * std::sin(doc->radialAngle()), 1.5);
        // A double tap puts the axis back upright.
        const Point at = handleAt(TpSymmetryToolImpl::kRotate);
        down(sample(at.x, at.y));
        up(sample(at.x, at.y));
        down(sample(at.x, at.y));
        up(sample(at.x, at.y));
        EXPECT_NEAR(angleDegrees(), 90.0, 1e-4);
        g_toolNow += 1.0;
    }
    EXPECT_FLOAT_EQ(TpSymmetryToolImpl::displayedRotation(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(TpSymmetryToolImpl::displayedRotation(3.1415925f), 180.0f);
}

TEST_F(SymmetryToolTest, TheRotateHandleIsPulledBackAlongTheAxis) {
    startWith(TpSymmetryMode::Free);
    // A horizontal axis: the handle dragged to the right of the centre.
    drag(handleAt(TpSymmetryToolImpl::kRotate), {220, 128});
    ASSERT_NEAR(std::remainder(angleDegrees(), 360.0), 0.0, 0.05);
    // Dragged out of the view along the axis: held at the view's edge.
    drag(handleAt(TpSymmetryToolImpl::kRotate), {400, 128});
    EXPECT_NEAR(tool().rotateHandleX(), 256.0f, 0.01f);
    EXPECT_NEAR(tool().rotateHandleY(), 128.0f, 0.01f);
    // Onto the centre: kept at the minimum distance, half the mean of the two handles' sizes.
    EXPECT_FLOAT_EQ(tool().minimumHandleDistance(), 0.5f * std::hypot(35.0f, 35.0f));
    drag(handleAt(TpSymmetryToolImpl::kRotate), {131, 128});
    EXPECT_NEAR(tool().rotateHandleX(), 128.0f + tool().minimumHandleDistance(), 0.01f);
    EXPECT_NEAR(tool().rotateHandleY(), 128.0f, 0.01f);
    // A centre near the top of the view puts the handle past the margin in y: with a horizontal axis its
    // x is not taken from the axis's tangent (which is 0), and it stays on the axis.
    drag(handleAt(TpSymmetryToolImpl::kRotate), {220, 128});
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kCenter;
    r.centerX = 128;
    r.centerY = 240;
    TpSymmetryToolImpl::submit(r);
    EXPECT_TRUE(std::isfinite(tool().rotateHandleX()));
    EXPECT_GT(tool().rotateHandleX(), 128.0f + tool().minimumHandleDistance());
    EXPECT_NEAR(tool().rotateHandleY(), 240.0f, 0.01f);
}

TEST_F(SymmetryToolTest, LockingAndHidingTheLines) {
    startWith(TpSymmetryMode::Radial);
    const auto visible = [&](int32_t h) { return tool().handle(h)->isVisible(); };
    EXPECT_TRUE(visible(TpSymmetryToolImpl::kCenter) && visible(TpSymmetryToolImpl::kRotate) &&
                visible(TpSymmetryToolImpl::kClose));
    ASSERT_EQ(tool().lineCount(), 6);
    // What the canvas view draws: six spokes at full opacity.
    float opacity = 0;
    EXPECT_TRUE(layerStackViewTools().symmetryShown(opacity));
    EXPECT_EQ(opacity, 1.0f);
    EXPECT_EQ(layerStackViewTools().symmetryAxes().size(), 6u);
    std::vector<float> spoke;
    tool().linePoints(0, spoke);
    // The first spoke runs from the centre up the default vertical axis to the view's edge.
    EXPECT_EQ(spoke, (std::vector<float>{128, 128, spoke[2], 256}));
    EXPECT_NEAR(spoke[2], 128.0f, 1e-3f);

    // A pen-down that misses the handles dims the lines until the pen-up; the stroke is the brush's.
    down(sample(60, 60));
    EXPECT_EQ(tool().lineOpacity(), 0.5f);
    for (int i = 1; i <= 5; ++i) {
        move(sample(60 + 4 * i, 60 + 2 * i));
    }
    up(sample(80, 70));
    EXPECT_EQ(tool().lineOpacity(), 1.0f);
    EXPECT_GT(painted(pixels()), 0);

    // Locked: no handles, the lines and the mirroring stay.
    tool().options().buttonClicked(TpSymmetryOptionsController::kLock);
    EXPECT_TRUE(tool().isLocked());
    EXPECT_FALSE(visible(TpSymmetryToolImpl::kCenter) || visible(TpSymmetryToolImpl::kRotate) ||
                 visible(TpSymmetryToolImpl::kClose));
    EXPECT_EQ(tool().lineCount(), 6);
    EXPECT_EQ(shared().mode, Symmetry::kRadial);
    const Point centre = {128, 128};
    EXPECT_FALSE(manager->symmetryHandlePenDown(sample(centre.x, centre.y)));
    up(sample(centre.x, centre.y));
    tool().options().buttonClicked(TpSymmetryOptionsController::kLock);
    EXPECT_TRUE(visible(TpSymmetryToolImpl::kCenter));

    // Hidden lines: no lines, no handles, still mirrored.
    tool().options().buttonClicked(TpSymmetryOptionsController::kShow);
    EXPECT_FALSE(tool().isLinesVisible());
    EXPECT_EQ(tool().lineOpacity(), 0.0f);
    tool().linePoints(0, spoke);
    EXPECT_TRUE(spoke.empty());
    EXPECT_FALSE(layerStackViewTools().symmetryShown(opacity));
    EXPECT_FALSE(visible(TpSymmetryToolImpl::kCenter) || visible(TpSymmetryToolImpl::kClose));
    EXPECT_EQ(shared().mode, Symmetry::kRadial);
    tool().options().buttonClicked(TpSymmetryOptionsController::kShow);
    EXPECT_EQ(tool().lineOpacity(), 1.0f);
    EXPECT_TRUE(visible(TpSymmetryToolImpl::kRotate));

    // The view moving hides lines and handles; settled, they follow it.
    manager->setSymmetryOverlayVisible(false);
    EXPECT_EQ(tool().lineOpacity(), 0.0f);
    EXPECT_FALSE(visible(TpSymmetryToolImpl::kCenter));
    Transform2D panned;
    panned.translateX = -20;
    pm.SetViewTransform(panned, slot);
    manager->refreshSymmetryAndCrop(true);
    EXPECT_EQ(tool().lineOpacity(), 1.0f);
    EXPECT_EQ(tool().handle(TpSymmetryToolImpl::kCenter)->position(), TpManipulatorPoint(148, 128));
}

TEST_F(SymmetryToolTest, FreeAndMirrorLines) {
    startWith(TpSymmetryMode::X);
    commandServices.setSymmetryMode(TpSymmetryMode::Y, true);
    std::vector<float> x, y;
    tool().linePoints(0, x);
    tool().linePoints(1, y);
    EXPECT_EQ(x, (std::vector<float>{0, 128, 256, 128}));
    EXPECT_EQ(y, (std::vector<float>{128, 0, 128, 256}));
    tool().options().buttonClicked(TpSymmetryOptionsController::kFree);
    std::vector<float> free;
    tool().linePoints(0, free);
    ASSERT_EQ(free.size(), 4u);
    EXPECT_NEAR(free[0], 128.0f, 1e-3f);
    EXPECT_EQ(free[1], 256.0f);
    EXPECT_NEAR(free[2], 128.0f, 1e-3f);
    EXPECT_NEAR(free[3], 0.0f, 1e-3f);

    struct Ray {
        float ox, oy, dx, dy;
        float x, y;
    };
    const Ray rays[] = {
        {128, 128, 1, 0, 256, 128},
        {128, 128, 0.70710678f, 0.70710678f, 256, 256},
        {-10, 50, 1, 0, 256, 50},  // from outside: the box grows to hold the origin
        {300, 20, -1, 0, -0.0f, 20},
    };
    for (const Ray& r : rays) {
        const float o[2] = {r.ox, r.oy}, d[2] = {r.dx, r.dy};
        float out[2] = {-1, -1};
        ASSERT_TRUE(TpSymmetryToolImpl::clipRayToRect(o, d, 0, 0, 256, 256, out));
        EXPECT_NEAR(out[0], r.x, 1e-3f);
        EXPECT_NEAR(out[1], r.y, 1e-3f);
    }
}

// ---- sectors ----------------------------------------------------------------------------------------------

TEST_F(SymmetryToolTest, TheSectorCountStaysBetweenTwoAndSixteen) {
    startWith(TpSymmetryMode::Radial);
    int32_t& preference = omUserPreference::registerInt(u"Radial Symmetry Sections", 6, 0);
    for (auto [given, kept] : std::vector<std::pair<int32_t, int32_t>>{{5, 5}, {0, 2}, {-3, 2}, {17, 16}, {16, 16}}) {
        tool().options().regulatorChanged(TpSymmetryOptionsController::kSectors, given);
        EXPECT_EQ(shared().GetSectorCount(), kept) << given;
        EXPECT_EQ(preference, kept) << given;
        EXPECT_EQ(tool().lineCount(), kept) << given;
    }
    tool().options().regulatorCommitted(TpSymmetryOptionsController::kSectors);
    EXPECT_EQ(shared().GetSectorCount(), 16);
    // A preferences reset brings the default back.
    omPreferenceResetEventHandler::broadcastReset(8, false);
    EXPECT_EQ(preference, 6);
    EXPECT_EQ(shared().GetSectorCount(), 6);
    EXPECT_EQ(item(4)->regulator->current, 6);

    // An edited preferences file cannot give a tool a count that divides by zero.
    manager.reset();
    preference = 0;
    manager = std::make_unique<TpPindleToolManager>();
    EXPECT_EQ(shared().GetSectorCount(), 2);
}

// ---- recordings ------------------------------------------------------------------------------------------

TEST_F(SymmetryToolTest, ARecordedSessionReplaysIntoAFreshDocument) {
    omActionRecorder& recording = recorder();
    recording.startRecording();
    manager->setCurrentTool(TpToolId::kScroll);  // a brush action started while recording
    manager->activateBrushTool();
    startWith(TpSymmetryMode::Y);
    tool().options().buttonClicked(TpSymmetryOptionsController::kRadial);
    tool().options().regulatorChanged(TpSymmetryOptionsController::kSectors, 5);
    tool().options().regulatorCommitted(TpSymmetryOptionsController::kSectors);
    drag(handleAt(TpSymmetryToolImpl::kCenter), {150, 110});
    stroke({{170, 150}, {176, 156}, {182, 160}, {188, 166}, {194, 174}});
    tool().options().buttonClicked(TpSymmetryOptionsController::kX);
    stroke({{60, 200}, {70, 204}, {80, 206}, {90, 210}, {100, 216}});
    tool().options().buttonClicked(TpSymmetryOptionsController::kStopAtCenter);
    manager->setCurrentTool(TpToolId::kScroll);  // submits the brush action
    recording.stopRecording();
    const Pixels live = pixels();
    ASSERT_GT(painted(live), 1000);
    const Symmetry settings = shared();
    ASSERT_EQ(settings.mode, Symmetry::kX);
    ASSERT_EQ(settings.GetSectorCount(), 5);
    ASSERT_TRUE(settings.GetStopAtCenter());

    std::string folder = (std::filesystem::temp_directory_path() / "qs-symmetry-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const omString::IString file((folder + "/recording.xml").c_str(), omString::kUTF8Encoding);
    ASSERT_TRUE(saveRecordingFile(file));
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from file" : "from memory");
        if (fromFile) {
            recording.deleteRecorded();
            ASSERT_TRUE(loadRecordingFile(file));
        }
        // Another session before: the tool off in other modes and another sector count.
        commandServices.deactivate(TpToolId::kSymmetry);
        tool().setFreeFlag(true);
        tool().setYFlag(false);
        tool().setSectors(9);
        tool().setStopAtCenter(false);
        openDocument();
        omPlaybackResult result;
        EXPECT_TRUE(recording.play(result));
        EXPECT_EQ(shared().mode, settings.mode);
        EXPECT_EQ(shared().centerX, settings.centerX);
        EXPECT_EQ(shared().centerY, settings.centerY);
        EXPECT_EQ(shared().GetSectorCount(), 5);
        EXPECT_TRUE(shared().GetStopAtCenter());
        const Pixels replayed = pixels();
        size_t differ = 0;
        for (size_t i = 0; i < live.size(); ++i) {
            differ += replayed[i] != live[i];
        }
        EXPECT_EQ(differ, 0u) << painted(replayed) << " painted, live " << painted(live);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
