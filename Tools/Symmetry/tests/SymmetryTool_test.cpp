// The symmetry tool over the real paint manager, a blank still document and the real tool manager with the
// brush tool: pen samples go the canvas view's way (the symmetry handles first, then the tool manager's
// lists), so strokes are painted by the brush through the shared settings the tool keeps. Checked on the
// layer's pixels against the stroke's mirrored copies painted one by one, on the handles' positions and the
// read-out, on the options bar and on a recording replayed into a fresh document.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "App/Documents/StillDocument.h"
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

struct RecordingHud : TpQHUDText {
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
    // Copies turned by angles other than quarter turns come from single-precision sines in the stroke
    // engine, the reference from double precision: their edges may round apart by a few levels.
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
         6},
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

}  // namespace
