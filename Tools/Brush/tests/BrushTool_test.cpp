// The brush tool driven as the canvas view drives it: pen samples emitted on the tool manager's lists
// become brush-action events that paint the current layer of a real layer stack. Checked on the layer's
// pixels: width following pressure, a recording replayed into a fresh document, the stroke shapes
// (taper, straight lines, taps, steady stroke), the eraser end and hostile samples.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Commands/Undo/LayerPaneController.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Colors/Model/ColorHistory.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintSource/ImagePaintObj.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Brush/BrushCapture.h"
#include "Tools/Brush/BrushResize.h"
#include "Tools/Brush/SnapTool.h"
#include "XML/UserPreferences.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kPaintBrush = 1;
constexpr int32_t kOtherBrush = 2;

struct FakeLayerPane : TpLayerPaneController {
    FakeLayerPane() { install(this); }
    ~FakeLayerPane() override { install(nullptr); }
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

// Brush commands answered from a table.
struct FakeBrushes : TpBrushCommandSource {
    FakeBrushes() { install(this); }
    ~FakeBrushes() override { install(nullptr); }
    bool hasBrush(int32_t command) override { return presets.count(command) != 0; }
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override {
        auto it = presets.find(command);
        return it != presets.end() ? it->second : nullptr;
    }
    int32_t firstCommandOfCurrentSet() override { return presets.empty() ? -1 : presets.begin()->first; }
    int32_t fallbackCommand() override { return 0; }
    om::RefPtr<ilImage> textureImage(BrushPreset& preset, bool, int32_t& kind) override {
        kind = preset.getTextureType();
        auto it = textures.find(std::u16string(preset.textureName().c_str()));
        return it != textures.end() ? it->second : nullptr;
    }
    std::map<int32_t, om::RefPtr<BrushPreset>> presets;
    std::map<std::u16string, om::RefPtr<ilImage>> textures;
};

// A hard round brush: radius 2 at no pressure, 12 at full pressure, full flow.
om::RefPtr<BrushPreset> roundBrush(float minimum = 2.0f, float maximum = 12.0f) {
    om::RefPtr<BrushPreset> preset = new BrushPreset();
    preset->setRadius(minimum, maximum);
    preset->setFlow(1.0f, 1.0f);
    preset->setSquish(1.0f);
    return preset;
}

om::RefPtr<BrushPreset> hardEraser() {
    om::RefPtr<BrushPreset> preset = roundBrush(6.0f, 6.0f);
    preset->setStampBlendType(BrushPreset::kEraserBlend, 33);
    return preset;
}

using Pixels = std::vector<uint32_t>;

bool painted(uint32_t px) { return (px >> 24) != 0; }

class BrushToolTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        TpBrush::resetProcessState();
        brushes.presets[kPaintBrush] = roundBrush();
        brushes.presets[kOtherBrush] = roundBrush(4.0f, 4.0f);
        brushes.presets[TpBrush::kEraserEndCommand] = hardEraser();
        newDocument();
        installBrushTool();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        TpBrush::selectBrushCommand(kPaintBrush);
    }
    void TearDown() override {
        manager.reset();
        if (slot >= 0) {
            pm.DeleteLayerStack(slot);
        }
        TpBrush::resetProcessState();
        pm.SetStrokeSettings(StrokeSettings());
        RecorderFixture::TearDown();
    }

    void newDocument() {
        if (slot >= 0) {
            pm.DeleteLayerStack(slot);
        }
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        pane.selected = {stack->currentLayer->handle};
    }

    TpBrush& brush() { return *static_cast<TpBrush*>(manager->getTool(TpToolId::kBrush)); }
    ilImage* layerImage() { return pm.GetLayerStack(slot)->currentLayer->GetImage(); }
    Pixels pixels() {
        Pixels px(size_t(kSide) * kSide, 0);
        layerImage()->getTile(0, 0, 0, kSide, kSide, 1, px.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
        return px;
    }
    void fill(uint32_t value) {
        Pixels px(size_t(kSide) * kSide, value);
        layerImage()->setTile(0, 0, 0, kSide, kSide, 1, px.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    }

    static TpPenEvent sample(float x, float y, float pressure, int modifiers = 0, float altitude = 90.0f) {
        return TpPenEvent(x, y, pressure, 0.0f, altitude, 0.0f, modifiers, TpPenDevice::kPen, 1.0f);
    }
    void down(const TpPenEvent& e) {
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

    // Down at (20, 128), 50 moves to the right with pressure rising 0.1 to 1.0, up.
    void risingStroke() {
        down(sample(20, 128, 0.1f));
        for (int i = 1; i <= 50; ++i) {
            move(sample(20.0f + i * 4.0f, 128, 0.1f + 0.9f * float(i - 1) / 49.0f));
        }
        up(sample(220, 128, 1.0f));
    }

    // Painted pixels in one column (the stroke's width there).
    static int columnWidth(const Pixels& px, int x) {
        int n = 0;
        for (int y = 0; y < kSide; ++y) {
            n += painted(px[size_t(y) * kSide + x]);
        }
        return n;
    }
    struct Box {
        int x0 = kSide, y0 = kSide, x1 = -1, y1 = -1;
        int count = 0;
        bool empty() const { return count == 0; }
        int width() const { return x1 - x0 + 1; }
        int height() const { return y1 - y0 + 1; }
    };
    static Box paintedBox(const Pixels& px, bool wantPainted = true) {
        Box b;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (painted(px[size_t(y) * kSide + x]) == wantPainted) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                    ++b.count;
                }
            }
        }
        return b;
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    FakeLayerPane pane;
    FakeBrushes brushes;
    std::unique_ptr<TpPindleToolManager> manager;
    int32_t slot = -1;
};

TEST_F(BrushToolTest, WidthGrowsWithPressureAlongTheStroke) {
    risingStroke();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    const Pixels px = pixels();
    const int near = columnWidth(px, 40), middle = columnWidth(px, 120), far = columnWidth(px, 200);
    EXPECT_GT(near, 0);
    EXPECT_LT(near, middle);
    EXPECT_LT(middle, far);
    // Radius 2 + 10 p: about 2 x 3 pixels at the start, 2 x 11 near the end.
    EXPECT_LE(near, 9);
    EXPECT_GE(far, 18);
    // Nothing before the pen-down point or beyond the last sample's radius.
    EXPECT_EQ(columnWidth(px, 10), 0);
    EXPECT_EQ(columnWidth(px, 240), 0);
}

TEST_F(BrushToolTest, AFastDragPaintsFromThePenDownPointOn) {
    // Five events 100 px apart: the first move is the only one between the press and the second point,
    // so the first segment is painted only when the stroke starts where the pen went down. A mouse
    // (pressure 1) also takes the start taper, which holds the first move back.
    const struct {
        float x, y;
    } points[] = {{28, 40}, {128, 40}, {228, 40}, {228, 140}, {228, 240}};
    for (float pressure : {0.5f, 1.0f}) {
        SCOPED_TRACE(pressure);
        fill(0);
        down(sample(points[0].x, points[0].y, pressure));
        for (size_t i = 1; i < std::size(points); ++i) {
            move(sample(points[i].x, points[i].y, pressure));
        }
        up(sample(points[4].x, points[4].y, pressure));
        ASSERT_FALSE(pm.IsBrushStrokeInProgress());
        const Pixels px = pixels();
        std::vector<int> gaps;
        for (int x = int(points[0].x); x <= int(points[1].x); ++x) {
            if (!painted(px[size_t(points[0].y) * kSide + size_t(x)])) {
                gaps.push_back(x);
            }
        }
        EXPECT_TRUE(gaps.empty()) << gaps.size() << " columns of the first segment unpainted, the first at x "
                                  << (gaps.empty() ? -1 : gaps.front());
        // The ink begins at the press, within the brush's radius of it (2 + 10 p).
        const Box box = paintedBox(px);
        EXPECT_LE(box.x0, int(points[0].x));
        EXPECT_GE(box.x0, int(points[0].x) - 12);
    }
}

TEST_F(BrushToolTest, RecordedStrokeReplaysIntoAFreshDocumentBitForBit) {
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    manager->setCurrentTool(TpToolId::kScroll);  // a fresh brush action, started while recording
    manager->activateBrushTool();
    risingStroke();
    // A second stroke with tilt and another brush.
    TpBrush::selectBrushCommand(kOtherBrush);
    down(sample(30, 60, 0.5f, 0, 50.0f));
    for (int i = 1; i <= 30; ++i) {
        move(sample(30.0f + i * 5.0f, 60.0f + i * 3.0f, 0.5f, 0, 50.0f - i));
    }
    up(sample(180, 150, 0.5f));
    manager->setCurrentTool(TpToolId::kScroll);  // submits the action
    recorder.stopRecording();
    ASSERT_EQ(recorder.recorded().size(), 1u);
    const Pixels live = pixels();
    ASSERT_GT(paintedBox(live).count, 500);

    // Replays with another brush and colour current: the recording carries its own.
    TpBrush::selectBrushCommand(TpBrush::kEraserEndCommand);
    // A folder of its own: test programs running side by side must not share the file.
    std::string folder = (std::filesystem::temp_directory_path() / "qs-brush-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/recording.xml";
    ASSERT_TRUE(saveRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)));
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from file" : "from memory");
        if (fromFile) {
            recorder.deleteRecorded();
            ASSERT_TRUE(loadRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)));
        }
        newDocument();
        omPlaybackResult result;
        EXPECT_TRUE(recorder.play(result));
        EXPECT_FALSE(pm.IsBrushStrokeInProgress());
        const Pixels replayed = pixels();
        size_t differ = 0;
        for (size_t i = 0; i < live.size(); ++i) {
            differ += replayed[i] != live[i];
        }
        EXPECT_EQ(differ, 0u) << paintedBox(replayed).count << " painted, live " << paintedBox(live).count;
    }
    std::filesystem::remove_all(folder);
}

// ---- stroke shapes as one table ---------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    std::function<void(BrushToolTest&)> setUp;
    std::vector<TpPenEvent> samples;  // down, moves, up
    std::function<void(const Pixels&)> check;
};

class StrokeShapes : public BrushToolTest {
protected:
    void run(const ShapeCase& c) {
        SCOPED_TRACE(c.name);
        newDocument();
        if (c.setUp) {
            c.setUp(*this);
        }
        down(c.samples.front());
        for (size_t i = 1; i + 1 < c.samples.size(); ++i) {
            move(c.samples[i]);
        }
        up(c.samples.back());
        EXPECT_FALSE(pm.IsBrushStrokeInProgress());
        c.check(pixels());
        TpBrush::setSteadyStroke(false);
        TpBrush::setDiagonalLine(false);
        TpBrush::flipBack();
    }
    static std::vector<TpPenEvent> line(float x0, float y0, float dx, float dy, int moves, float pressure,
                                        int modifiers = 0, float wobble = 0.0f) {
        std::vector<TpPenEvent> s{sample(x0, y0, pressure, modifiers)};
        for (int i = 1; i <= moves; ++i) {
            const float w = (i % 2 != 0 ? wobble : -wobble);
            s.push_back(sample(x0 + dx * i, y0 + dy * i + w, pressure, modifiers));
        }
        s.push_back(s.back());
        return s;
    }
};

TEST_F(StrokeShapes, TaperDiagonalLockTapEraserEndAndSteadyStroke) {
    const ShapeCase cases[] = {
        {"mouse stroke tapers at both ends", nullptr, line(20, 128, 5, 0, 40, 1.0f),
         [](const Pixels& px) {
             // Full pressure (radius 12) in the middle, thin where the taper starts and ends.
             EXPECT_GE(columnWidth(px, 120), 22);
             EXPECT_LE(columnWidth(px, 24), 8);
             EXPECT_GT(columnWidth(px, 30), 0);
             const Box b = paintedBox(px);
             EXPECT_GT(b.x1, 220);  // the end taper reaches past the last sample
         }},
        {"shift: no taper, locked to the horizontal", nullptr,
         line(20, 128, 5, 0.6f, 40, 1.0f, TpPenModifier::kShift, 3.0f),
         [](const Pixels& px) {
             EXPECT_GE(columnWidth(px, 24), 22);  // full width from the start
             const Box b = paintedBox(px);
             EXPECT_LE(b.height(), 28);  // wobble and drift of 24 px flattened to one row of dabs
             EXPECT_LE(b.x1, 20 + 200 + 13);
         }},
        {"diagonal line command: the rising diagonal", [](BrushToolTest&) { TpBrush::setDiagonalLine(true); },
         line(40, 40, 4, 3, 40, 0.0f),
         [](const Pixels& px) {
             // Radius 2 dabs along the diagonal: the pixels lie on one 45-degree line.
             const Box b = paintedBox(px);
             ASSERT_FALSE(b.empty());
             EXPECT_NEAR(b.width(), b.height(), 3);
             int off = 0;
             for (int y = 0; y < kSide; ++y) {
                 for (int x = 0; x < kSide; ++x) {
                     off += painted(px[size_t(y) * kSide + x]) && std::abs((x - b.x0) - (y - b.y0)) > 5;
                 }
             }
             EXPECT_EQ(off, 0);
         }},
        {"a tap leaves a dab of the no-pressure radius", nullptr, {sample(100, 100, 1.0f), sample(100, 100, 1.0f)},
         [](const Pixels& px) {
             const Box b = paintedBox(px);
             EXPECT_GE(b.width(), 3);
             EXPECT_LE(b.width(), 6);
             EXPECT_NEAR((b.x0 + b.x1) / 2.0, 100.0, 1.0);
         }},
        {"a click with one jitter sample paints that sample", nullptr,
         {sample(100, 100, 1.0f), sample(101, 100, 1.0f), sample(101, 100, 1.0f)},
         [](const Pixels& px) {
             const Box b = paintedBox(px);
             ASSERT_FALSE(b.empty());
             EXPECT_LE(b.width(), 6);  // at 5 % pressure: radius 2.5, not the full 12
             EXPECT_NEAR((b.x0 + b.x1) / 2.0, 101.0, 1.0);
         }},
        {"the eraser end erases with the hard eraser",
         [](BrushToolTest& t) {
             t.fill(0xFF0000FFu);
             t.manager->eraserDownCallbacks.emitVoid();
         },
         line(20, 128, 5, 0, 40, 1.0f),
         [](const Pixels& px) {
             const Box cleared = paintedBox(px, false);
             ASSERT_FALSE(cleared.empty());
             EXPECT_LE(cleared.height(), 14);  // radius 6
             EXPECT_GT(cleared.width(), 190);
             EXPECT_EQ(TpBrush::currentCommand(), TpBrush::kEraserEndCommand);
             EXPECT_EQ(TpBrush::selectedCommand(), kPaintBrush);
         }},
        {"steady stroke trails the pen by 200 x smoothness",
         [](BrushToolTest&) {
             TpBrush::setSteadyStroke(true);
             TpBrush::setSteadyStrokeSmoothness(0.2f);
         },
         line(20, 128, 2, 0, 60, 0.5f),
         [](const Pixels& px) {
             // The pen ends at 140; the painted point 40 pixels behind it, radius 7.
             const Box b = paintedBox(px);
             EXPECT_NEAR(b.x1, 100 + 7, 2);
             EXPECT_LE(b.x0, 20);
         }},
    };
    for (const ShapeCase& c : cases) {
        run(c);
    }
    // The eraser end's release returns to the selected brush.
    manager->eraserUpCallbacks.emitVoid();
    EXPECT_EQ(TpBrush::currentCommand(), kPaintBrush);
}

TEST_F(BrushToolTest, HostileSamplesEndTheStrokeCleanly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    down(sample(20, 128, nan));
    move(sample(40, 128, nan));
    move(sample(1.0e6f, 128, 0.5f));
    move(sample(-1.0e6f, -1.0e6f, 0.5f));
    move(sample(nan, 128, 0.5f));
    move(sample(60, inf, 0.5f));
    move(sample(80, 128, -3.0f));
    move(sample(100, 128, 7.0f));
    up(sample(nan, nan, nan));
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    // Only the finite samples near the canvas painted, along their own row.
    const Box b = paintedBox(pixels());
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, 5);
    EXPECT_LE(b.x1, 115);
    EXPECT_GE(b.y0, 128 - 14);
    EXPECT_LE(b.y1, 128 + 14);
    // The next stroke paints as usual.
    newDocument();
    risingStroke();
    EXPECT_LT(columnWidth(pixels(), 40), columnWidth(pixels(), 200));
}

TEST_F(BrushToolTest, NoBrushPaintsNothingAndLeavesNoStrokeOpen) {
    brushes.presets.clear();
    TpBrush::resetProcessState();
    risingStroke();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_TRUE(paintedBox(pixels()).empty());
    // A stroke whose brush goes away mid-way is still closed at its end.
    brushes.presets[kPaintBrush] = roundBrush();
    TpBrush::selectBrushCommand(kPaintBrush);
    down(sample(20, 128, 0.5f));
    move(sample(40, 128, 0.5f));
    TpBrush::resetProcessState();
    up(sample(60, 128, 0.5f));
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
}

}  // namespace

namespace {

// ---- the current brush --------------------------------------------------------------------------------

TEST_F(BrushToolTest, BrushSelectionPreviousBrushAndTheEraserEnd) {
    brushes.presets[3] = roundBrush(5.0f, 5.0f);
    TpBrush::selectBrushCommand(kOtherBrush);
    TpBrush::selectBrushCommand(3);
    TpBrush::selectPreviousBrush();
    EXPECT_EQ(TpBrush::currentCommand(), kOtherBrush);
    TpBrush::selectPreviousBrush();
    EXPECT_EQ(TpBrush::currentCommand(), 3);
    EXPECT_EQ(pm.GetPaintParams().maximumRadius, 5.0f);

    // The eraser end paints with command 10 while the selection stays; a selection made meanwhile is
    // installed when the pen turns back.
    manager->eraserDownCallbacks.emitVoid();
    EXPECT_EQ(TpBrush::currentCommand(), TpBrush::kEraserEndCommand);
    EXPECT_EQ(TpBrush::selectedCommand(), 3);
    EXPECT_EQ(pm.GetStrokeSettings().stampBlendType, BrushPreset::kEraserBlend);
    TpBrush::selectBrushCommand(kPaintBrush);
    EXPECT_EQ(TpBrush::currentCommand(), TpBrush::kEraserEndCommand);
    EXPECT_EQ(pm.GetStrokeSettings().stampBlendType, BrushPreset::kEraserBlend);
    manager->eraserUpCallbacks.emitVoid();
    EXPECT_EQ(TpBrush::currentCommand(), kPaintBrush);
    EXPECT_EQ(pm.GetPaintParams().maximumRadius, 12.0f);
    EXPECT_NE(pm.GetStrokeSettings().stampBlendType, BrushPreset::kEraserBlend);

    // The hard eraser picked from the palette: picking a colour returns to the last painting brush, and the
    // brush windows hear of it to mark the new selection; leaving a painting brush is no change.
    struct Announcements : TpPindleWindowControllerServices {
        std::vector<int32_t> selected;
        void brushChanged(const void*, int32_t) override { selected.push_back(TpBrush::selectedCommand()); }
    } windows;
    TpPindleWindowControllerServices::install(&windows);
    TpBrush::selectBrushCommand(TpBrush::kEraserEndCommand);
    EXPECT_EQ(TpBrush::lastNonEraserCommand(), kPaintBrush);
    TpBrush::leaveEraser();
    EXPECT_EQ(TpBrush::selectedCommand(), kPaintBrush);
    EXPECT_EQ(TpBrush::currentCommand(), kPaintBrush);
    EXPECT_EQ(windows.selected, std::vector<int32_t>{kPaintBrush});
    TpBrush::leaveEraser();
    EXPECT_EQ(windows.selected.size(), 1u);
    TpPindleWindowControllerServices::install(nullptr);

    // An unknown command falls back to the first brush there is.
    TpBrush::selectBrushCommand(999);
    EXPECT_EQ(TpBrush::currentCommand(), kPaintBrush);
}

// At start-up the canvas view chooses the first brush through its hooks while it is being made, before
// the tool manager and its brush exist.
TEST_F(BrushToolTest, TheFirstBrushIsChosenThroughTheCanvasHooksBeforeTheToolManagerExists) {
    manager.reset();
    TpBrush::resetProcessState();
    om::RefPtr<BrushPreset> smear = roundBrush();
    smear->setMediaType(BrushPreset::kSmear);
    brushes.presets[4] = smear;
    const TpCanvasWidgetHooks& hooks = TpCanvasWidgetHooks::current();
    ASSERT_NE(hooks.submitChangeBrush, nullptr);
    struct Case {
        int32_t command;
        bool exists, usable;
    };
    for (const Case& c : {Case{kOtherBrush, true, true}, Case{TpBrush::kEraserEndCommand, true, false},
                          Case{4, true, false}, Case{77, false, false}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(hooks.brushCommandExists(c.command), c.exists);
        EXPECT_EQ(hooks.brushUsableAtStart(c.command), c.usable);
    }
    EXPECT_EQ(hooks.firstBrushOfCurrentSet(), kPaintBrush);
    hooks.submitChangeBrush(kOtherBrush);
    EXPECT_EQ(TpBrush::currentCommand(), kOtherBrush);
    EXPECT_EQ(TpBrush::selectedCommand(), kOtherBrush);
    EXPECT_EQ(pm.GetPaintParams().maximumRadius, 4.0f);

    // A program without any library brush still has command 0 to paint with.
    TpBrushCommandSource::install(nullptr);
    EXPECT_TRUE(hooks.brushCommandExists(0));
    EXPECT_TRUE(hooks.brushUsableAtStart(0));
    hooks.submitChangeBrush(0);
    TpBrushCommandSource::install(&brushes);
    ASSERT_NE(TpBrush::getCurrentPreset(), nullptr);
    EXPECT_EQ(TpBrush::currentCommand(), 0);
    EXPECT_GT(pm.GetPaintParams().maximumRadius, 0.0f);
}

TEST_F(BrushToolTest, TransparentColourErasesAndLeavesTheStrokeSettings) {
    fill(0xFF00FF00u);
    const StrokeSettings before = pm.GetStrokeSettings();
    brush().setBrushColor(PaintColor{0.0f, 0.0f, 0.0f, 0.0f});
    down(sample(20, 128, 1.0f));
    for (int i = 1; i <= 20; ++i) {
        move(sample(20.0f + i * 8.0f, 128, 1.0f));
    }
    up(sample(180, 128, 1.0f));
    const Box cleared = paintedBox(pixels(), false);
    EXPECT_GT(cleared.width(), 120);
    EXPECT_EQ(pm.GetStrokeSettings().stampBlendType, before.stampBlendType);
    EXPECT_EQ(pm.GetStrokeSettings().strokeBlendMode, before.strokeBlendMode);
}

TEST(BrushStamp, PressureAndTiltToStampValues) {
    TpBrush::resetProcessState();
    PaintManagerTestHost host;
    om::RefPtr<BrushPreset> preset = roundBrush(2.0f, 12.0f);
    preset->setFlow(0.2f, 0.6f);
    preset->setTiltFactor(3.0f);
    preset->setAngle(30.0f);
    TpBrush::setCurrentPreset(preset.get(), false);
    struct Case {
        float pressure, altitude;
        float radius, flow, tilt;
    } cases[] = {
        {0.0f, 90.0f, 2.0f, 0.2f, 1.0f},   {0.5f, 90.0f, 7.0f, 0.4f, 1.0f},  {1.0f, 75.0f, 12.0f, 0.6f, 1.0f},
        {1.0f, 60.0f, 12.0f, 0.6f, 2.0f},  {1.0f, 45.0f, 12.0f, 0.6f, 3.0f}, {1.0f, 10.0f, 12.0f, 0.6f, 3.0f},
        {7.0f, 90.0f, 12.0f, 0.6f, 1.0f},  {-1.0f, 90.0f, 2.0f, 0.2f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 90.0f, 2.0f, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pressure " << c.pressure << " altitude " << c.altitude);
        npc::DrawStampParams p;
        ASSERT_TRUE(TpBrush::makeStampParams(1, 2, c.pressure, 0, c.altitude, 40, p));
        EXPECT_FLOAT_EQ(p.radius, c.radius);
        EXPECT_NEAR(p.flow, c.flow, 1e-6f);
        EXPECT_FLOAT_EQ(p.scaleX, c.tilt);
        EXPECT_FLOAT_EQ(p.scaleY, c.tilt);
        EXPECT_FLOAT_EQ(p.angle, 30.0f);
    }
    // The angle follows the azimuth or the barrel rotation by the rotate-to-stroke mode.
    npc::DrawStampParams p;
    preset->setRotateToStroke(2);
    TpBrush::makeStampParams(0, 0, 1, 15, 90, 40, p);
    EXPECT_FLOAT_EQ(p.angle, 70.0f);
    preset->setRotateToStroke(3);
    TpBrush::makeStampParams(0, 0, 1, 15, 90, 40, p);
    EXPECT_FLOAT_EQ(p.angle, 45.0f);
    // Equal tilt angles switch tilt off; angles that give no number (an edited preference file) too.
    TpBrush::setTiltAngles(50.0f, 50.0f);
    TpBrush::makeStampParams(0, 0, 1, 0, 10, 0, p);
    EXPECT_FLOAT_EQ(p.scaleX, 1.0f);
    TpBrush::setTiltAngles(std::numeric_limits<float>::quiet_NaN(), 45.0f);
    TpBrush::makeStampParams(0, 0, 1, 0, 10, 0, p);
    EXPECT_FLOAT_EQ(p.scaleX, 1.0f);
    // The values live in the user preferences.
    TpBrush::setTiltAngles(80.0f, 40.0f);
    EXPECT_EQ(omUserPreference::registerFloat(u"Stylus Tilt Start Angle", 75.0f), 80.0f);
    TpBrush::resetProcessState();
}

}  // namespace

namespace {

// ---- the steady-stroke and predicted-stroke tools ------------------------------------------------------

TEST_F(BrushToolTest, StrokeModifiersSwitchTheirRuleAndShowTheirSettings) {
    FakeOptionsPanel bar;
    omTool& smooth = *manager->getTool(TpToolId::kSmooth);
    ASSERT_TRUE(smooth.activate());
    EXPECT_TRUE(TpBrush::isSteadyStroke());
    ASSERT_EQ(bar.layout(), "regulator");
    EXPECT_EQ(bar.items[0].regulator->value(), 40);
    EXPECT_EQ(bar.items[0].regulator->maximum, 200);
    bar.delegate()->regulatorChanged(0, 100);
    EXPECT_FLOAT_EQ(TpBrush::steadyStrokeSmoothness(), 0.5f);
    smooth.deactivate();
    EXPECT_FALSE(TpBrush::isSteadyStroke());
    EXPECT_EQ(bar.delegate(), nullptr);
    for (auto [smoothness, shown] : {std::pair{0.2f, 40}, {1.5f, 200}, {-0.5f, 0}, {0.0f, 0}}) {
        EXPECT_EQ(TpSmoothTool::regulatorValue(smoothness), shown) << smoothness;
    }

    omTool& predicted = *manager->getTool(TpToolId::kPredictedStroke);
    ASSERT_TRUE(predicted.activate());
    EXPECT_TRUE(TpBrush::isPredictedStroke());
    ASSERT_EQ(bar.layout(), "regulator toggle");
    EXPECT_EQ(bar.items[0].regulator->value(), 2);
    bar.delegate()->regulatorChanged(1, 9);
    EXPECT_EQ(TpBrush::predictedStrokeLevel(), 5);
    bar.delegate()->buttonClicked(0);
    EXPECT_FALSE(TpBrush::predictedStrokeAngleSnap());
    predicted.deactivate();
    EXPECT_FALSE(TpBrush::isPredictedStroke());

    // Resetting the general preferences puts smoothness and level back; the brush settings are others.
    TpBrush::setSteadyStrokeSmoothness(0.7f);
    TpBrush::setStampPreview(false);
    omPreferenceResetEventHandler::broadcastReset(8, false);
    EXPECT_FLOAT_EQ(TpBrush::steadyStrokeSmoothness(), 0.2f);
    EXPECT_EQ(TpBrush::predictedStrokeLevel(), 2);
    EXPECT_FALSE(TpBrush::isStampPreview());
    omPreferenceResetEventHandler::broadcastReset(1, false);
    EXPECT_TRUE(TpBrush::isStampPreview());
}

TEST_F(BrushToolTest, PredictedStrokeRepaintsShortStrokesAndReplacesAHandDrawnCircle) {
    auto straight = [this] {
        down(sample(40, 128, 0.5f));
        for (int i = 1; i <= 25; ++i) {
            move(sample(40.0f + i * 4.0f, 128, 0.5f));
        }
        up(sample(140, 128, 0.5f));
    };
    straight();
    const Pixels freehand = pixels();
    manager->getTool(TpToolId::kPredictedStroke)->activate();
    newDocument();
    straight();
    EXPECT_EQ(pixels(), freehand);  // 100 pixels: repainted from its own samples

    // A wobbly circle of radius 90 about (128, 128) comes back round.
    newDocument();
    const float pi = 3.14159265f;
    down(sample(218, 128, 0.0f));
    for (int i = 1; i <= 120; ++i) {
        const float a = 2.0f * pi * float(i) / 120.0f;
        const float r = 90.0f + ((i % 4) < 2 ? 6.0f : -6.0f);
        move(sample(128.0f + r * std::cos(a), 128.0f + r * std::sin(a), 0.0f));
    }
    up(sample(218, 128, 0.0f));
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    const Pixels px = pixels();
    int far = 0, count = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (painted(px[size_t(y) * kSide + x])) {
                ++count;
                far += std::abs(std::hypot(x + 0.5 - 128.0, y + 0.5 - 128.0) - 90.0) > 4.0;
            }
        }
    }
    EXPECT_GT(count, 1000);
    EXPECT_EQ(far, 0);
    manager->getTool(TpToolId::kPredictedStroke)->deactivate();
}

}  // namespace

namespace {

TEST_F(BrushToolTest, BrushTexturesBecomePaintSourcesSharedWhileImageAndTypeStay) {
    brushes.textures[u"grain"] = new ilKVMemoryImg(16, 16, 1, 4, ilUChar, ilInterleaved);
    auto textured = [](const char16_t* name, int32_t type) {
        om::RefPtr<BrushPreset> preset = roundBrush();
        preset->setUseTexture(true);
        preset->setTexture(name, type);
        return preset;
    };
    om::RefPtr<BrushPreset> a = textured(u"grain", 1), b = textured(u"grain", 1), c = textured(u"grain", 2),
                            missing = textured(u"none", 1);
    TpBrush::setCurrentPreset(a.get(), false);
    ImagePaintObj* first = pm.GetPaintParams().paintSource.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pm.GetPaintParams().secondaryPaintSource.get(), nullptr);
    TpBrush::setCurrentPreset(b.get(), false);
    EXPECT_EQ(pm.GetPaintParams().paintSource.get(), first);
    // Another texture type makes its own source, as the secondary one.
    TpBrush::setCurrentPreset(c.get(), false);
    EXPECT_EQ(pm.GetPaintParams().paintSource.get(), nullptr);
    ASSERT_NE(pm.GetPaintParams().secondaryPaintSource.get(), nullptr);
    EXPECT_NE(pm.GetPaintParams().secondaryPaintSource.get(), first);
    // A missing texture image installs the brush without sources; a brush without texture clears them.
    TpBrush::setCurrentPreset(missing.get(), false);
    EXPECT_EQ(pm.GetPaintParams().paintSource.get(), nullptr);
    EXPECT_EQ(pm.GetPaintParams().secondaryPaintSource.get(), nullptr);
    // The textured brush still paints.
    TpBrush::setCurrentPreset(a.get(), false);
    risingStroke();
    EXPECT_FALSE(paintedBox(pixels()).empty());
}

}  // namespace

namespace {

TEST_F(BrushToolTest, HoverPreviewLeavesTheLayerAndTheStrokeSettings) {
    fill(0xFF00FF00u);
    const Pixels before = pixels();
    manager->eraserDownCallbacks.emitVoid();
    const StrokeSettings settings = pm.GetStrokeSettings();
    for (int i = 0; i < 5; ++i) {
        clock.now += 0.01;
        manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(sample(50.0f + i * 10.0f, 128, 0.0f));
    }
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_EQ(pm.GetStrokeSettings().stampBlendType, settings.stampBlendType);
    EXPECT_EQ(pm.GetStrokeSettings().strokeBlendMode, settings.strokeBlendMode);
    EXPECT_EQ(pixels(), before);
    // The hover samples were recorded as preview events of the brush action.
    ASSERT_NE(brush().brushAction(), nullptr);
    EXPECT_EQ(brush().brushAction()->events().size(), 5);
    // While the guide commands switch guides the hover goes unrecorded.
    TpPindleToolManagerServices::current().setGuideFlag(false);
    manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(sample(100, 100, 0.0f));
    EXPECT_EQ(brush().brushAction()->events().size(), 5);
    TpPindleToolManagerServices::current().setGuideFlag(true);
    manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(sample(110, 100, 0.0f));
    EXPECT_EQ(brush().brushAction()->events().size(), 6);
    // A stroke after the previews paints as usual.
    risingStroke();
    EXPECT_NE(pixels(), before);
}

}  // namespace

// ---- the brush outline and the mode indicator ----------------------------------------------------------

namespace {

constexpr int32_t kTestBrush = 5;

int opaquePixels(ilImage* image, uint8_t grey) {
    const int32_t w = image->size.x, h = image->size.y;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    image->getTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        n += px[i + 3] == 255 && px[i] == grey;
    }
    return n;
}

}  // namespace

class BrushOutlineTest : public BrushToolTest {
public:
    void setZoom(float zoom) {
        Transform2D t = *pm.GetViewTransform(slot);
        t.scaleX = t.scaleY = zoom;
        t.updateCache();
        pm.SetViewTransform(t, slot);
    }
    void useBrush(const om::RefPtr<BrushPreset>& preset) {
        brushes.presets[kTestBrush] = preset;
        TpBrush::selectBrushCommand(kTestBrush);
    }
};

TEST_F(BrushOutlineTest, ShownForBrushesWhoseStampWouldNotShowAndWithinTheSizeLimit) {
    struct Case {
        const char* name;
        std::function<void(BrushPreset&)> edit;
        bool always;
        float zoom;
        bool resizing;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"pencil at full flow", [](BrushPreset&) {}, false, 1.0f, false, false},
        {"faint pencil", [](BrushPreset& p) { p.setFlow(0.04f, 0.04f), p.setStrokeOpacity(0.01f, 0.04f); }, false,
         1.0f, false, true},
        {"eraser", [](BrushPreset& p) { p.setStampBlendType(BrushPreset::kEraserBlend, 33); }, false, 1.0f, false,
         true},
        {"smear", [](BrushPreset& p) { p.setMediaType(BrushPreset::kSmear); }, false, 1.0f, false, true},
        {"always", [](BrushPreset&) {}, true, 1.0f, false, true},
        {"radius 720 view pixels", [](BrushPreset&) {}, true, 60.0f, false, false},
        {"radius 720 while resizing", [](BrushPreset&) {}, true, 60.0f, true, true},
        {"radius 960 while resizing", [](BrushPreset&) {}, true, 80.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        om::RefPtr<BrushPreset> preset = roundBrush();
        c.edit(*preset);
        useBrush(preset);
        TpBrush::setOutlinePreferences(c.always, true);
        setZoom(c.zoom);
        brush().setResizing(c.resizing);
        brush().updateOutline(0.0f, 1.0f);
        EXPECT_EQ(brush().outlineImage() != nullptr, c.shown);
        brush().setResizing(false);
        brush().removeOutline();
    }
}

TEST_F(BrushOutlineTest, OutlineImageHoldsTwoRingsAndIsRedrawnOnlyWhenTheBrushChanges) {
    TpBrush::setOutlinePreferences(true, true);
    useBrush(roundBrush(2.0f, 12.0f));
    brush().updateOutline(0.0f, 1.0f);
    ilImage* first = brush().outlineImage();
    ASSERT_NE(first, nullptr);
    // 2 x 12 + 1 + 4.5 truncated, odd.
    EXPECT_EQ(first->size.x, 29);
    EXPECT_EQ(first->size.y, 29);
    const int white = opaquePixels(first, 255), black = opaquePixels(first, 0);
    EXPECT_GT(white, 40);
    EXPECT_GT(black, white) << "the outer ring is the longer";
    brush().updateOutline(0.0f, 1.0f);
    EXPECT_EQ(brush().outlineImage(), first) << "nothing changed: the image stays";
    int32_t at[2];
    brush().outlineOrigin(100.4f, 50.2f, at);
    EXPECT_EQ(at[0], 100 - 15);
    EXPECT_EQ(at[1], 51 - 14);

    // A textured brush without hardness edge is dashed: fewer pixels than the solid rings.
    om::RefPtr<BrushPreset> textured = roundBrush(2.0f, 12.0f);
    textured->setUseTexture(true);
    textured->setUseHardnessEdge(false);
    useBrush(textured);
    brush().updateOutline(0.0f, 1.0f);
    ASSERT_NE(brush().outlineImage(), first);
    EXPECT_LT(opaquePixels(brush().outlineImage(), 0), black * 4 / 5);

    // Below 2 view pixels no ring is drawn, but the image stays for the overlay.
    useBrush(roundBrush(0.3f, 0.6f));
    brush().updateOutline(0.0f, 1.0f);
    ASSERT_NE(brush().outlineImage(), nullptr);
    EXPECT_EQ(opaquePixels(brush().outlineImage(), 255) + opaquePixels(brush().outlineImage(), 0), 0);

    // A stroke takes it away.
    down(sample(40, 40, 0.5f));
    EXPECT_EQ(brush().outlineImage(), nullptr);
    up(sample(40, 40, 0.5f));
}

TEST_F(BrushOutlineTest, ModeIndicatorFollowsTheMediaType) {
    const std::vector<std::pair<int32_t, std::u16string>> cases = {
        {0, u"modeIndicator_pencil.png"},       {1, u"modeIndicator_pen.png"},
        {5, u"modeIndicator_smear.png"},        {23, u"modeIndicator_smear.png"},
        {6, u"modeIndicator_hardEraser.png"},   {9, u"modeIndicator_softEraser.png"},
        {11, u"modeIndicator_floodFill.png"},   {13, u"modeIndicator_brushSharpen.png"},
        {24, u"modeIndicator_pencil.png"},      {INT32_MAX, u"modeIndicator_customBrush.png"},
    };
    for (const auto& [media, image] : cases) {
        om::RefPtr<BrushPreset> preset = roundBrush();
        preset->setMediaType(media);
        brushes.presets[kTestBrush] = preset;
        EXPECT_EQ(std::u16string(TpBrush::modeIndicatorImageName(kTestBrush)), image) << media;
    }
    EXPECT_EQ(std::u16string(TpBrush::modeIndicatorImageName(999)), u"modeIndicator_pencil.png");
}

// ---- the brush resize tool and pad ---------------------------------------------------------------------

namespace {

// The brush editor's size, opacity and slant, with the calls the resize tool makes.
struct FakeEditor : TpBrushResizeEditor {
    FakeEditor() { install(this); }
    ~FakeEditor() override { install(nullptr); }
    void beginSizeGesture() override { log.push_back("begin:" + std::to_string(TpBrush::selectedCommand())); }
    void endSizeGesture() override { log.push_back("end"); }
    int32_t rowCount() override { return 2; }
    TpBrushParameterInfo rowInfo(int32_t index) override { return params[size_t(index)]; }
    void setRowValue(int32_t index, float& value, bool) override { params[size_t(index)].value = value; }
    bool rotationParameter(TpBrushParameterInfo& out) override {
        out = angle;
        return true;
    }
    void setRotation(float& value, bool) override { angle.value = value; }
    static TpBrushParameterInfo row(float value, float minimum, float maximum, float step, const char16_t* label) {
        TpBrushParameterInfo info;
        info.value = value, info.minimum = minimum, info.maximum = maximum, info.step = step, info.label = label;
        return info;
    }
    std::vector<TpBrushParameterInfo> params = {row(10.0f, 0.1f, 100.0f, 1.0f, u"Size"),
                                                row(0.5f, 0.0f, 1.0f, 0.01f, u"Opacity")};
    TpBrushParameterInfo angle = row(0.0f, 0.0f, 360.0f, 1.0f, u"Angle");
    std::vector<std::string> log;
};

}  // namespace

// The size a drag of the given units (15 pixels each) gives when the law is followed in tiny steps: the
// rate 2 e b / 511 per unit, e = 1.3 for brushes of at most 20, else 0.1 up to 3, rising linearly from
// 0.1 to 1.5 over [3, 0.2 b), then 1.5.
float steadyDragSize(float size, float maximum, float units) {
    constexpr int kSteps = 200000;
    const double b = maximum, dv = double(units) / kSteps;
    double a = size;
    for (int i = 0; i < kSteps; ++i) {
        double e = 1.5;
        if (b <= 20.0) {
            e = 1.3;
        } else if (a <= 3.0) {
            e = 0.1;
        } else if (a < 0.2 * b) {
            e = 0.1 + 1.4 * (a - 3.0) / (0.2 * b);
        }
        a += 2.0 * e * b / 511.0 * dv;
    }
    return float(a);
}

class BrushResizeTest : public BrushToolTest {
public:
    void SetUp() override {
        BrushToolTest::SetUp();
        TpBrushResizePad::instance().reset();
        TpBrushResizePad::instance().resetPreferences(0x11);
        TpBrushResizePad::instance().setShown(true);
        TpBrushResizePad::instance().setWindowSize(800, 600);
        TpBrushResizePad::instance().setEnabled(true);
        TpBrushResizeTool::setOpacityEnabled(true);
        TpBrushResizeTool::setHeldCommand(0);
    }
    void TearDown() override {
        TpBrushResizeTool::setHeldCommand(0);
        TpBrushResizePad::instance().reset();
        BrushToolTest::TearDown();
    }
    TpBrushResizeTool& resize() { return *dynamic_cast<TpBrushResizeTool*>(manager->getTool(TpToolId::kBrushResize)); }
    void drag(std::initializer_list<std::pair<float, float>> points) {
        auto it = points.begin();
        resize().beginDrag(it->first, it->second);
        resize().setDragActive(true);
        for (++it; it != points.end(); ++it) {
            resize().dragTo(it->first, it->second);
        }
        resize().setDragActive(false);
        resize().endDrag();
    }
    FakeEditor editor;
};

TEST_F(BrushResizeTest, SizeHotkeysStepByTheSizeBand) {
    struct Case {
        bool increase;
        float from, to;
    };
    for (const Case& c : std::vector<Case>{{true, 0.5f, 0.6f},
                                           {true, 10.0f, 15.0f},
                                           {false, 10.0f, 9.0f},
                                           {false, 0.15f, 0.1f},
                                           {true, 450.0f, 511.0f},
                                           {false, 250.0f, 200.0f}}) {
        editor.params[0].value = c.from;
        resize().stepSize(c.increase);
        EXPECT_NEAR(editor.params[0].value, c.to, 1e-4f) << c.from << (c.increase ? " up" : " down");
        EXPECT_TRUE(resize().labelShown());
        EXPECT_EQ(resize().labelText().substr(0, 6), u"Size: ");
    }
}

TEST_F(BrushResizeTest, DragDecidesSizeOrOpacityOnceAndHotkeysPickTheParameter) {
    struct Case {
        const char* name;
        bool opacityEnabled;
        int32_t held;
        std::vector<std::pair<float, float>> path;
        float size, opacity, angle;
    };
    // Each 15 pixels are one unit: 30 pixels take a size of 10 (of at most 100) as far as a steady drag does.
    const float grown = steadyDragSize(10.0f, 100.0f, 2.0f);
    const std::vector<Case> cases = {
        {"horizontal: size", true, 0, {{100, 100}, {130, 100}}, grown, 0.5f, 0},
        {"10 right, then far down: opacity", true, 0, {{100, 100}, {110, 100}, {110, 40}}, 10.0f, 0.42f, 0},
        {"opacity switched off: size", false, 0, {{100, 100}, {100, 130}}, grown, 0.5f, 0},
        {"slant key, clamped at 0", true, TpBrushResizeTool::kAdjustSlantCommand, {{100, 100}, {40, 100}}, 10.0f, 0.5f,
         0},
        {"slant key", true, TpBrushResizeTool::kAdjustSlantCommand, {{100, 100}, {130, 100}}, 10.0f, 0.5f, 4.0f},
        {"opacity key", true, TpBrushResizeTool::kChangeOpacityCommand, {{100, 100}, {145, 100}}, 10.0f, 0.56f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.params[0].value = 10.0f;
        editor.params[1].value = 0.5f;
        editor.angle.value = 0.0f;
        TpBrushResizeTool::setOpacityEnabled(c.opacityEnabled);
        TpBrushResizeTool::setHeldCommand(c.held);
        resize().beginDrag(c.path[0].first, c.path[0].second);
        resize().setDragActive(true);
        for (size_t k = 1; k < c.path.size(); ++k) {
            resize().dragTo(c.path[k].first, c.path[k].second);
        }
        resize().setDragActive(false);
        resize().endDrag();
        EXPECT_NEAR(editor.params[0].value, c.size, 1e-4f);
        EXPECT_NEAR(editor.params[1].value, c.opacity, 1e-4f);
        EXPECT_NEAR(editor.angle.value, c.angle, 1e-4f);
        EXPECT_FALSE(resize().labelShown()) << "the drag's end hides the label";
    }
}

// The same hand movement gives the same size however many motion events it arrived in: a loaded machine
// coalesces them into a few.
TEST_F(BrushResizeTest, ASizeDragEndsAtTheSameSizeInOneSevenOrThreeHundredEvents) {
    struct Case {
        float start, maximum, pixels;
    };
    // Across the bands of the rate (3 and a fifth of the largest size), up and down, and a small brush.
    for (const Case& c : std::vector<Case>{{2.0f, 100.0f, 300.0f},
                                           {10.0f, 100.0f, 300.0f},
                                           {18.0f, 100.0f, 150.0f},
                                           {40.0f, 100.0f, -300.0f},
                                           {25.0f, 100.0f, -450.0f},
                                           {6.0f, 15.0f, 120.0f}}) {
        SCOPED_TRACE(testing::Message() << c.start << " of " << c.maximum << " by " << c.pixels);
        std::vector<float> ends;
        for (int events : {1, 7, 300}) {
            editor.params[0] = FakeEditor::row(c.start, 0.1f, c.maximum, 1.0f, u"Size");
            resize().beginDrag(100, 100);
            resize().setDragActive(true);
            for (int k = 1; k <= events; ++k) {
                resize().dragTo(100 + c.pixels * float(k) / float(events), 100);
            }
            resize().setDragActive(false);
            resize().endDrag();
            ends.push_back(editor.params[0].value);
        }
        const float steady = steadyDragSize(c.start, c.maximum, c.pixels / 15.0f);
        for (float end : ends) {
            EXPECT_NEAR(end, steady, 1e-3f * std::max(1.0f, steady));
        }
    }
}

namespace {
// The brush editor as the program's: a row change goes into the current brush, which the tool paints with.
struct BrushWritingEditor : FakeEditor {
    void setRowValue(int32_t index, float& value, bool refresh) override {
        FakeEditor::setRowValue(index, value, refresh);
        if (index == 0) {
            om::RefPtr<BrushPreset> preset = TpBrush::getCurrentPreset();
            preset->setRadius(preset->getRadius().minimum, value);
            TpBrush::setCurrentPreset(preset.get(), false);
        }
    }
};
}  // namespace

// A held-key drag routed as the canvas routes it (the pad first, then the tools' lists with their
// coalescer): the stroke after it paints at the size the drag ended with, whatever its events.
TEST_F(BrushResizeTest, TheStrokeAfterAKeyDragPaintsAtThePadsEndSize) {
    BrushWritingEditor writing;
    TpBrushResizePad& pad = TpBrushResizePad::instance();
    std::vector<float> ends;
    for (int events : {1, 7, 300}) {
        SCOPED_TRACE(events);
        om::RefPtr<BrushPreset> preset = roundBrush(2.0f, 12.0f);
        brushes.presets[kPaintBrush] = preset;
        TpBrush::selectBrushCommand(kPaintBrush);
        writing.params[0] = FakeEditor::row(12.0f, 0.1f, 100.0f, 1.0f, u"Size");
        TpBrushResizeTool::setHeldCommand(TpBrushResizeTool::kChangePropertiesCommand);
        pad.keyDown();
        const auto routed = [&](auto padCall, CallbackList& list, const TpPenEvent& e) {
            clock.now += 0.005;
            (pad.*padCall)(e);
            list.emitArgs<const TpPenEvent&>(e);
        };
        routed(&TpBrushResizePad::penDown, manager->penDownCallbacks, sample(200, 100, 1.0f));
        for (int k = 1; k <= events; ++k) {
            routed(&TpBrushResizePad::penMove, manager->penMoveCallbacks,
                   sample(200 + 300.0f * float(k) / float(events), 100, 1.0f));
        }
        routed(&TpBrushResizePad::penUp, manager->penUpCallbacks, sample(500, 100, 1.0f));
        pad.keyUp();
        TpBrushResizeTool::setHeldCommand(0);
        EXPECT_EQ(manager->temporaryToolId(), -1) << "the drag's release ends the resize tool";
        ends.push_back(writing.params[0].value);

        // The next stroke, far from the pad, paints at the drag's end size.
        down(sample(40, 40, 1.0f));
        EXPECT_TRUE(pm.IsBrushStrokeInProgress());
        EXPECT_FLOAT_EQ(pm.GetPaintParams().maximumRadius, ends.back());
        move(sample(60, 40, 1.0f));
        up(sample(60, 40, 1.0f));
        EXPECT_FLOAT_EQ(pm.GetPaintParams().maximumRadius, ends.back());
    }
    EXPECT_GT(ends[0], 12.0f);
    EXPECT_NEAR(ends[1], ends[0], 1e-3f * ends[0]);
    EXPECT_NEAR(ends[2], ends[0], 1e-3f * ends[0]);
}

// A loaded program may handle the key's release before the drag's last moves: the drag keeps changing
// what the key held at its press chose.
TEST_F(BrushResizeTest, ADragKeepsTheParameterOfTheKeyHeldAtItsPress) {
    TpBrushResizeTool::setHeldCommand(TpBrushResizeTool::kChangeOpacityCommand);
    resize().beginDrag(400, 100);
    resize().setDragActive(true);
    TpBrushResizeTool::setHeldCommand(0);
    resize().dragTo(250, 100);
    resize().dragTo(100, 100);
    resize().setDragActive(false);
    resize().endDrag();
    EXPECT_EQ(editor.params[0].value, 10.0f) << "an opacity drag changed the size";
    EXPECT_NEAR(editor.params[1].value, 0.5f - 2.0f * 0.01f * 20.0f, 1e-4f);
}

TEST_F(BrushResizeTest, EraserEndResizesTheHardEraserAndGivesTheBrushBack) {
    TpBrush::flipToEraser();
    editor.log.clear();
    drag({{100, 100}, {130, 100}});
    // The editor's batch edits the eraser: it is selected before the batch begins.
    ASSERT_FALSE(editor.log.empty());
    EXPECT_EQ(editor.log.front(), "begin:" + std::to_string(TpBrush::kEraserEndCommand));
    EXPECT_EQ(TpBrush::selectedCommand(), kPaintBrush);
    EXPECT_EQ(TpBrush::currentCommand(), TpBrush::kEraserEndCommand) << "the pen's eraser end still erases";
    TpBrush::flipBack();
    editor.log.clear();
    drag({{100, 100}, {130, 100}});
    EXPECT_EQ(editor.log.front(), "begin:" + std::to_string(kPaintBrush));
}

TEST_F(BrushResizeTest, PadRegionsPositionCloseButtonAndHandle) {
    TpBrushResizePad& pad = TpBrushResizePad::instance();
    struct Region {
        int32_t dx, dy;
        TpBrushResizePad::Region region;
    };
    for (const Region& r : std::vector<Region>{{46, 49, TpBrushResizePad::kCentre},
                                               {46 + 25, 49, TpBrushResizePad::kCentre},
                                               {46 + 26, 49, TpBrushResizePad::kHandle},
                                               {88, 70, TpBrushResizePad::kHandle},
                                               {82, 84, TpBrushResizePad::kClose},
                                               {1, 1, TpBrushResizePad::kOutside},
                                               {46, 49 - 48, TpBrushResizePad::kOutside}}) {
        EXPECT_EQ(pad.regionAt(r.dx, r.dy), r.region) << r.dx << ", " << r.dy;
    }
    // The default position (92, 32767) is held inside the window: at its top.
    int32_t at[2];
    pad.origin(800, 600, at);
    EXPECT_EQ(at[0], 92);
    EXPECT_EQ(at[1], 600 - 92);
    EXPECT_TRUE(pad.contains(92 + 46, 508 + 49));

    auto event = [](int32_t x, int32_t y) { return TpPenEvent(x, y, 1.0f, 0, 90, 0, 0, TpPenDevice::kPen, 1.0f); };
    // Pressing the close button and releasing elsewhere keeps the pad.
    EXPECT_TRUE(pad.penDown(event(92 + 82, 508 + 84)));
    EXPECT_TRUE(pad.penUp(event(10, 10)));
    EXPECT_TRUE(pad.isShown());
    // The handle moves it, and the place is stored.
    EXPECT_TRUE(pad.penDown(event(92 + 72, 508 + 49)));
    EXPECT_TRUE(pad.penMove(event(92 + 62, 508 + 29)));
    EXPECT_TRUE(pad.penUp(event(92 + 62, 508 + 29)));
    pad.origin(800, 600, at);
    EXPECT_EQ(at[0], 82);
    EXPECT_EQ(at[1], 488);
    EXPECT_EQ(omUserPreference::registerPoint(u"Brush Resize Pad Position", {92, 32767}).y, 488);
    // A click on the close button hides it and remembers that.
    EXPECT_TRUE(pad.penDown(event(82 + 82, 488 + 84)));
    EXPECT_TRUE(pad.penUp(event(82 + 82, 488 + 84)));
    EXPECT_FALSE(pad.isShown());
    EXPECT_FALSE(omUserPreference::registerBool(u"Brush Resize Pad Visible", true, 0));
    EXPECT_FALSE(pad.penDown(event(82 + 46, 488 + 49))) << "a hidden pad takes nothing";
}

TEST_F(BrushResizeTest, DraggingThePadCentreResizesThroughTheTemporaryTool) {
    TpBrushResizePad& pad = TpBrushResizePad::instance();
    auto event = [](float x, float y) { return TpPenEvent(x, y, 1.0f, 0, 90, 0, 0, TpPenDevice::kPen, 1.0f); };
    ASSERT_TRUE(pad.penDown(event(92 + 46, 508 + 49)));
    EXPECT_EQ(manager->temporaryToolId(), TpToolId::kBrushResize);
    EXPECT_TRUE(pad.isDragging());
    EXPECT_TRUE(pad.penMove(event(92 + 46 + 45, 508 + 49)));
    EXPECT_GT(editor.params[0].value, 10.0f);
    EXPECT_TRUE(pad.penUp(event(92 + 46 + 45, 508 + 49)));
    EXPECT_FALSE(pad.isDragging());
    EXPECT_NE(manager->temporaryToolId(), TpToolId::kBrushResize);
    EXPECT_EQ(pad.mode(), TpBrushResizePad::kShown);
    // The brush is active again, so the pad stays enabled.
    EXPECT_TRUE(pad.isEnabled());
    // A pad fades in steps of 10 ms ticks and stops at 1.
    pad.setFadeFactor(0.2f);
    pad.fade(0.5f);
    pad.fadeTick();
    EXPECT_NEAR(pad.fadeFactor(), 0.7f, 1e-5f);
    pad.fadeTick();
    EXPECT_EQ(pad.fadeFactor(), 1.0f);
}

// A resize and an opacity drag on the pad, recorded, written to a recording file and read back, then
// played with the brush as it was: the same size and opacity, bit for bit, without the pad.
TEST_F(BrushResizeTest, ARecordedResizeReplaysTheSameBrushChanges) {
    FakeClock clock;
    FakePump pump{clock};
    setActionTimeSource(&clock);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.setMessagePump(&pump);
    resetActionRecorder();
    TpBrushResizePad& pad = TpBrushResizePad::instance();
    auto event = [](float x, float y) { return TpPenEvent(x, y, 1.0f, 0, 90, 0, 0, TpPenDevice::kPen, 1.0f); };
    const std::vector<TpBrushParameterInfo> original = editor.params;

    recorder.startRecording();
    ASSERT_TRUE(pad.penDown(event(92 + 46, 508 + 49)));
    pad.penMove(event(92 + 46 + 20, 508 + 50));
    pad.penMove(event(92 + 46 + 47.5f, 508 + 51));
    pad.penUp(event(92 + 46 + 47.5f, 508 + 51));
    ASSERT_TRUE(pad.penDown(event(92 + 46, 508 + 49)));
    pad.penMove(event(92 + 47, 508 + 49 + 30));
    pad.penUp(event(92 + 47, 508 + 49 + 30));
    recorder.stopRecording();
    const std::vector<TpBrushParameterInfo> live = editor.params;
    ASSERT_NE(live[0].value, original[0].value);
    ASSERT_NE(live[1].value, original[1].value);
    acttest::TempDir folder;
    acttest::reloadRecording(folder);

    editor.params = original;
    editor.log.clear();
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(editor.params[0].value, live[0].value);
    EXPECT_EQ(editor.params[1].value, live[1].value);
    EXPECT_EQ(editor.log, (std::vector<std::string>{"begin:" + std::to_string(kPaintBrush), "end",
                                                    "begin:" + std::to_string(kPaintBrush), "end"}));

    resetActionRecorder();
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
}

// ---- the steady-stroke guide and its timer -------------------------------------------------------------

namespace {
// Timers of the platform hook table, counted; nothing fires by itself.
struct FakeTimers {
    FakeTimers() : saved(platformHooks) {
        platformHooks.startTimer = [](int32_t, void (*callback)(void*), void* context) -> int32_t {
            running().push_back({callback, context});
            return int32_t(running().size());
        };
        platformHooks.stopTimer = [](int32_t handle) { running()[size_t(handle - 1)].callback = nullptr; };
    }
    ~FakeTimers() {
        platformHooks = saved;
        running().clear();
    }
    struct Timer {
        void (*callback)(void*);
        void* context;
    };
    static std::vector<Timer>& running() {
        static std::vector<Timer> timers;
        return timers;
    }
    static int live(const void* context) {
        int n = 0;
        for (const Timer& t : running()) {
            n += t.callback != nullptr && t.context == context;
        }
        return n;
    }
    PlatformHookTable saved;
};
}  // namespace

TEST_F(BrushToolTest, SteadyStrokeGuideAndTimerLiveExactlyAsLongAsTheStroke) {
    FakeTimers timers;
    TpBrush::setSteadyStroke(true);
    TpBrush::setSteadyStrokeSmoothness(0.2f);
    down(sample(60, 60, 0.5f));
    EXPECT_EQ(FakeTimers::live(&brush()), 1);
    move(sample(70, 60, 0.5f));
    // The string is 40 pixels long: nothing is painted yet, but the guide shows it.
    ilImage* guide = brush().steadyStrokeGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->size.x, 401);
    EXPECT_GE(opaquePixels(guide, 255) + opaquePixels(guide, 128), 9) << "white under blue dashes";
    // Switched off before the stroke ends: the repeating timer must still stop.
    TpBrush::setSteadyStroke(false);
    move(sample(150, 60, 0.5f));
    move(sample(160, 60, 0.5f));
    up(sample(160, 60, 0.5f));
    EXPECT_EQ(FakeTimers::live(&brush()), 0);
    EXPECT_EQ(brush().steadyStrokeGuide(), nullptr);
    EXPECT_FALSE(paintedBox(pixels()).empty());
}

TEST_F(BrushToolTest, StrokeDownCarriesTheBrushColourAlsoAfterAnEraserStroke) {
    const PaintColor red{1.0f, 0.0f, 0.0f, 1.0f};
    brush().setBrushColor(red);
    TpBrush::flipToEraser();
    down(sample(40, 40, 0.5f));
    move(sample(60, 40, 0.5f));
    up(sample(60, 40, 0.5f));
    TpBrush::flipBack();
    down(sample(40, 80, 0.5f));
    move(sample(60, 80, 0.5f));
    up(sample(60, 80, 0.5f));
    ASSERT_NE(brush().brushAction(), nullptr);
    const omActionEventList& events = brush().brushAction()->events();
    int downs = 0;
    for (int32_t i = 0; i < events.size(); ++i) {
        if (events[i]->typeId() == kStrokeDownEventId) {
            const auto& event = static_cast<const TpStrokeDownEvent&>(*events[i]);
            // The paint manager's colour was the eraser's: a replay must not erase with it.
            EXPECT_EQ(event.color.toRGBA8(), red.toRGBA8()) << "stroke " << downs;
            ++downs;
        }
    }
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(brush().brushColor().toRGBA8(), red.toRGBA8());
}

TEST_F(BrushToolTest, TouchInPenModeReachesNoBrushHandler) {
    struct PenModeDocument : TpPindleDocument {
        bool isPenMode() const override { return true; }
        void setModified(bool) override {}
    } document;
    currentDocumentSlot()->document = &document;
    auto touch = [](float x, float y) { return TpPenEvent(x, y, 1.0f, 0, 90, 0, 0, TpPenDevice::kTouch, 1.0f); };
    down(touch(40, 40));
    move(touch(80, 40));
    up(touch(80, 40));
    EXPECT_TRUE(paintedBox(pixels()).empty());
    currentDocumentSlot()->document = nullptr;
    // Without pen mode a finger paints.
    down(touch(40, 40));
    move(touch(80, 40));
    up(touch(80, 40));
    EXPECT_FALSE(paintedBox(pixels()).empty());
}

TEST_F(BrushToolTest, APenDownTellsTheDocumentBeforeItsStrokeBegins) {
    // A flipbook adds the frame's keyframe here, so the stroke lands on the frame and not the background.
    struct NoticedDocument : TpPindleDocument {
        int notices = 0;
        bool strokeAlreadyBegun = false;
        void setModified(bool) override {}
        void beforePaint() override {
            ++notices;
            strokeAlreadyBegun = strokeAlreadyBegun || PaintManager::Instance().IsBrushStrokeInProgress();
        }
    } document;
    currentDocumentSlot()->document = &document;
    for (int i = 0; i < 2; ++i) {
        down(sample(40, 40, 1.0f));
        move(sample(80, 40, 1.0f));
        up(sample(80, 40, 1.0f));
    }
    currentDocumentSlot()->document = nullptr;
    EXPECT_EQ(document.notices, 2);
    EXPECT_FALSE(document.strokeAlreadyBegun);
    EXPECT_FALSE(paintedBox(pixels()).empty());
}

// In capture mode a pen-down paints nothing: it hands the square under the brush to the brush editor,
// or says why it cannot (an empty place, a hidden layer) and stays in capture mode.
TEST_F(BrushToolTest, ACapturePenDownHandsTheSquareUnderTheBrushToTheEditor) {
    struct Receiver : TpBrushCaptureReceiver {
        int locked = 0, empty = 0, finished = 0, storedSide = 0;
        void refuseLockedLayer() override { ++locked; }
        void refuseEmptyArea() override { ++empty; }
        omString::IString storeCapture(ilImage* image) override {
            storedSide = image->getWidth();
            return omString::IString(u"captured");
        }
        void captureFinished(const omString::IString& name) override {
            finished += name == omString::IString(u"captured") ? 1 : 100;
            TpBrush::setCaptureMode(false);
        }
    } receiver;
    TpBrushCaptureReceiver::install(&receiver);
    down(sample(40, 40, 1.0f));
    move(sample(80, 40, 1.0f));
    up(sample(80, 40, 1.0f));
    const Pixels painted = pixels();
    ASSERT_FALSE(paintedBox(painted).empty());

    TpBrush::setCaptureMode(true);
    const float far = float(kSide) - 10.0f;
    down(sample(far, far, 1.0f));
    up(sample(far, far, 1.0f));
    EXPECT_EQ(receiver.empty, 1);
    EXPECT_EQ(receiver.finished, 0);
    EXPECT_TRUE(TpBrush::isCaptureMode());

    PaintManager& pm = PaintManager::Instance();
    const int32_t layer = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    pm.SetLayerVisible(false, layer, PaintManager::kCurrent, 1);
    down(sample(60, 40, 1.0f));
    up(sample(60, 40, 1.0f));
    EXPECT_EQ(receiver.locked, 1);
    pm.SetLayerVisible(true, layer, PaintManager::kCurrent, 1);

    down(sample(60, 40, 1.0f));
    move(sample(90, 60, 1.0f));
    up(sample(90, 60, 1.0f));
    EXPECT_EQ(receiver.finished, 1);
    EXPECT_GT(receiver.storedSide, 1);
    EXPECT_FALSE(TpBrush::isCaptureMode());
    EXPECT_EQ(pixels(), painted) << "a capture paints nothing";
    TpBrushCaptureReceiver::install(nullptr);
}

// A guide that holds every stroke point on the row y = 40 and drives the brush through its snap action.
class RowGuide : public TpSnapTool {
public:
    RowGuide() {
        og_init();
        const double ends[4] = {0, 40, 400, 40};
        int status = 0;
        curve = new OgSplineRef(og_spline_from_data(1, 1, nullptr, 0, ends, 2, 0, &status));
    }
    int32_t snapKind() const override { return kAlongCurve; }
    og_spline* guideCurve() override { return curve->get(); }
    // Notes the curve the brush hands over and the stroke kind it paints with.
    void snapPoint(float& x, float& y, og_spline* given) override {
        (void)x, y = 40.0f;
        curves.push_back(given);
        kinds.push_back(PaintManager::Instance().GetStrokeSettings().interpolate);
        double range[2] = {0, 0}, end[3] = {0, 0, 0};
        if (given != nullptr && og_domain(given, range) == 0 && og_point_at(range[1], given, end) == 0) {
            ends.push_back(end[0]);
        }
    }
    void dismiss() override {}
    void brushPenDown(const TpPenEvent& pen) override { beginSnapStroke(pen); }
    void brushPenMove(const TpPenEvent& pen) override { continueSnapStroke(pen); }
    void snapStrokeDown(const TpPenEvent& pen) override { startBrushStroke(pen); }
    void snapStrokeMove(const TpPenEvent& pen) override { continueBrushStroke(pen); }
    void snapStrokeUp(const TpPenEvent& pen) override { (void)pen, endBrushStroke(); }
    bool isOnHandle(const TpPenEvent&) override { return onHandle; }

    bool onHandle = false;
    om::RefPtr<OgSplineRef> curve;
    std::vector<og_spline*> curves;
    std::vector<int32_t> kinds;
    std::vector<double> ends;
};

TEST_F(BrushToolTest, AShownGuideTakesThePenAndHoldsTheStrokeOnIt) {
    RowGuide guide;
    TpSnapTool::setCurrent(&guide);
    down(sample(20, 128, 0.5f));
    for (int i = 1; i <= 40; ++i) {
        move(sample(20.0f + i * 5.0f, 128.0f + std::sin(i * 0.3f) * 30.0f, 0.5f));
    }
    guide.endSnapStroke(sample(220, 128, 0.5f));
    TpSnapTool::clearCurrent();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    // Every point was snapped with the brush's own copy of the guide's curve, in the guide's stroke kind.
    ASSERT_FALSE(guide.curves.empty());
    ASSERT_NE(guide.curves[0], nullptr);
    EXPECT_NE(guide.curves[0], guide.curve->get());
    ASSERT_EQ(guide.ends.size(), guide.curves.size());
    for (size_t i = 0; i < guide.curves.size(); ++i) {
        EXPECT_EQ(guide.curves[i], guide.curves[0]);
        EXPECT_EQ(guide.ends[i], 400.0);
        EXPECT_EQ(guide.kinds[i], TpSnapTool::kAlongCurve);
    }
    const Box box = paintedBox(pixels());
    ASSERT_FALSE(box.empty());
    // Radius 2 + 10 p at most: every painted pixel within 12 of the row, none where the pen went.
    EXPECT_GE(box.y0, 40 - 13);
    EXPECT_LE(box.y1, 40 + 13);
    EXPECT_LT(box.x0, 40);
    EXPECT_GT(box.x1, 180);

    // Without the guide the same pen paints where it goes, as a free stroke.
    fill(0);
    risingStroke();
    EXPECT_EQ(pm.GetStrokeSettings().interpolate, 1);
    EXPECT_GT(paintedBox(pixels()).y0, 100);
}

// Every live stroke start puts the brush colour at the front of the recent colours: the brush's own and
// a guide's; a pen-down that starts no stroke, and a guide's handle drag, add nothing.
TEST_F(BrushToolTest, LiveStrokeStartsFeedTheColourHistory) {
    TpColorHistory* history = TpColorHistory::instance();
    history->resetColors();
    auto front = [&] { return history->colors().first().rgba(); };
    auto stroke = [&](float y) {
        down(sample(40, y, 0.5f));
        move(sample(60, y, 0.5f));
        up(sample(60, y, 0.5f));
    };
    brush().setBrushColor(PaintColor{1.0f, 0.0f, 0.0f, 1.0f});
    stroke(40);
    EXPECT_EQ(front(), qRgba(255, 0, 0, 255));
    brush().setBrushColor(PaintColor{0.2f, 0.4f, 0.6f, 0.5f});
    stroke(60);
    EXPECT_EQ(front(), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f).rgba());
    EXPECT_EQ(history->colors().at(1).rgba(), qRgba(255, 0, 0, 255));
    EXPECT_EQ(history->colors().size(), 9);

    // The transparent colour erases and is no colour to remember.
    brush().setBrushColor(PaintColor{0.0f, 0.0f, 0.0f, 0.0f});
    stroke(80);
    EXPECT_EQ(front(), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f).rgba());
    // No stroke on a layer that takes none.
    brush().setBrushColor(PaintColor{0.0f, 1.0f, 0.0f, 1.0f});
    const std::vector<int64_t> selected = pane.selected;
    pane.selected.clear();
    stroke(100);
    pane.selected = selected;
    EXPECT_EQ(front(), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f).rgba());

    RowGuide guide;
    TpSnapTool::setCurrent(&guide);
    guide.onHandle = true;
    down(sample(20, 40, 0.5f));
    guide.endSnapStroke(sample(30, 40, 0.5f));
    EXPECT_EQ(front(), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f).rgba());
    guide.onHandle = false;
    down(sample(20, 40, 0.5f));
    move(sample(80, 40, 0.5f));
    guide.endSnapStroke(sample(80, 40, 0.5f));
    TpSnapTool::clearCurrent();
    EXPECT_EQ(front(), qRgba(0, 255, 0, 255));
    EXPECT_EQ(history->colors().size(), 9);
    history->resetColors();
}
