// Strokes of the real brush through each ruler: every painted pixel lies on the guide, and the recorded
// snap action replays into a fresh document pixel for pixel.
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Layers/Layer/Layer.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Guides/CurveRulerTool.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Guides/RulerTool.h"
#include "Tools/Guides/tests/GuideTestSupport.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"

namespace {

// Side of the square that alphas() reads back. The stroke's points and the points that place the
// guides all lie inside it.
constexpr int32_t kSide = 600;
constexpr int32_t kBrushCommand = 1;
// Used both for the brush preset and for the distance allowed from the guide, so the two change
// together.
constexpr float kRadius = 3.0f;

// Stands in for the layer pane for as long as it lives: the constructor installs it as the
// process's controller and the destructor removes it, so no pointer to a dead pane remains.
// resetDocument() fills in the selection.
struct FakeLayerPane : TpLayerPaneController {
    FakeLayerPane() { install(this); }
    ~FakeLayerPane() override { install(nullptr); }
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

// One hard round brush of a fixed radius.
struct FakeBrushes : TpBrushCommandSource {
    FakeBrushes() {
        preset = new BrushPreset();
        preset->setRadius(kRadius, kRadius);
        preset->setFlow(1.0f, 1.0f);
        preset->setSquish(1.0f);
        // Installed last, when the preset is complete and can be handed out.
        install(this);
    }
    ~FakeBrushes() override { install(nullptr); }
    bool hasBrush(int32_t command) override { return command == kBrushCommand; }
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override {
        return command == kBrushCommand ? preset : nullptr;
    }
    int32_t firstCommandOfCurrentSet() override { return kBrushCommand; }
    int32_t fallbackCommand() override { return kBrushCommand; }
    om::RefPtr<ilImage> textureImage(BrushPreset&, bool, int32_t& kind) override {
        // No texture: kind 0 goes with the null image.
        kind = 0;
        return nullptr;
    }
    om::RefPtr<BrushPreset> preset;
};

class SnappedStrokeTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // The brush keeps state for the whole process, so it is reset before the tools are
        // installed and again in tear-down. The document has an empty, selected layer before the
        // manager exists, and the brush command is chosen once the brush tool is active.
        TpBrush::resetProcessState();
        installBrushTool();
        installGuideTools();
        resetDocument();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        TpBrush::selectBrushCommand(kBrushCommand);
    }
    void TearDown() override {
        // The manager and its tools go first, while the fakes they use are still installed; those
        // are members and are destroyed after TearDown() has returned.
        manager.reset();
        TpSnapTool::clearCurrent();
        TpBrush::resetProcessState();
        PaintManager::Instance().SetStrokeSettings(StrokeSettings());
        RecorderFixture::TearDown();
    }
    // An empty layer to paint on, selected in the layer pane.
    void resetDocument() {
        PaintManager& pm = PaintManager::Instance();
        LayerStack* stack = pm.GetLayerStack(host.document);
        pm.EraseCurrentLayer(host.document);
        // The pane has to name the layer that is current now, so the handle is read from the stack
        // at each reset.
        pane.selected = {stack->currentLayer->handle};
    }
    std::vector<uint8_t> alphas() {
        std::vector<uint32_t> px(size_t(kSide) * kSide, 0);
        PaintManager::Instance().GetLayerStack(host.document)->currentLayer->GetImage()->getTile(
            0, 0, 0, kSide, kSide, 1, px.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
        std::vector<uint8_t> a(px.size());
        for (size_t i = 0; i < px.size(); ++i) {
            // The alpha value is the top byte of the 32-bit pixel.
            a[i] = uint8_t(px[i] >> 24);
        }
        return a;
    }
    // A wavy stroke outside both guides' bends, so that its nearest guide points follow each other (the brush
    // joins its points), drawn on the tool as the canvas delivers it.
    void stroke(TpTool& tool) {
        // 201 points, 1.9 pixels apart across, from x = 120 to 500. The height swings 25 pixels
        // around 470 and the angle runs to 10 radians, about one and a half waves.
        auto at = [](int i) {
            return manipulator_test::pen(120.0f + 1.9f * float(i), 470.0f + 25.0f * std::sin(float(i) * 0.05f));
        };
        tool.penDown(at(0));
        for (int i = 1; i <= 200; ++i) {
            // Five milliseconds per move, so the samples carry rising times.
            clock.now += 0.005;
            tool.penMove(at(i));
        }
        tool.penUp(at(200));
    }

    guide_test::GuideHost host;
    manipulator_test::HandleScene scene;
    FakeLayerPane pane;
    FakeBrushes brushes;
    std::unique_ptr<TpPindleToolManager> manager;
};

TEST_F(SnappedStrokeTest, StrokesLandOnTheGuideAndReplayPixelForPixel) {
    // The guides are placed so that the raw stroke, between y = 445 and 495, is clearly off them.
    // Paint found on the guide can then only have come from snapping.
    struct Case {
        const char* name;
        int32_t toolId;
        std::function<void(TpTool&)> place;
    } cases[] = {
        {"ruler", TpToolId::kRuler,
         [](TpTool& t) { dynamic_cast<TpRulerTool&>(t).setEnds({150, 200}, {450, 380}); }},
        {"curve ruler", TpToolId::kCurveRuler,
         [](TpTool& t) { dynamic_cast<TpCurveRulerTool&>(t).setPoints({150, 150}, {300, 420}, {480, 200}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDocument();
        auto& tool = *dynamic_cast<TpTool*>(manager->getTool(c.toolId));
        // The same object seen through two bases: TpTool takes the pen events, and TpSnapTool
        // answers where a point snaps to.
        auto& snap = *dynamic_cast<TpSnapTool*>(&tool);
        tool.activate();
        ASSERT_EQ(TpSnapTool::current(), &snap);
        c.place(tool);

        recorder().startRecording();
        stroke(tool);
        recorder().stopRecording();
        // The brush's own action (the guide shown) is handed in when the recording starts.
        ASSERT_FALSE(recorder().recorded().empty());
        // The last entry is checked and not the count, since the brush's own action can come
        // before the stroke.
        EXPECT_EQ(std::string(recorder().recorded().back()->typeName().c_str()), "SnapAction");
        const std::vector<uint8_t> live = alphas();

        int painted = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (live[size_t(y) * kSide + size_t(x)] == 0) {
                    continue;
                }
                ++painted;
                // Measured from the pixel's centre, hence the half. snapPoint() overwrites sx and
                // sy with the nearest guide point, and the distance back to the centre may be at
                // most 3 x 1.3 + 1.5 = 5.4 pixels.
                float sx = x + 0.5f, sy = y + 0.5f;
                snap.snapPoint(sx, sy, nullptr);
                // A soft edge reaches 1.3 radii; a pixel's centre is up to 0.71 from the painted spot.
                ASSERT_LE(std::hypot(sx - (x + 0.5f), sy - (y + 0.5f)), kRadius * 1.3f + 1.5f) << x << ", " << y;
            }
        }
        // Without this, an empty layer would pass the loop above, which skips unpainted pixels.
        EXPECT_GT(painted, 300);

        // The live paint is wiped, so what is read next comes from the replay alone. The guide
        // stays shown and in place, because the played stroke snaps to whichever guide is current.
        resetDocument();
        omPlaybackResult result;
        ASSERT_TRUE(recorder().play(result));
        const std::vector<uint8_t> replayed = alphas();
        size_t differ = 0;
        for (size_t i = 0; i < live.size(); ++i) {
            // Adds one for each differing pixel, so a failure reports how many there are.
            differ += replayed[i] != live[i];
        }
        EXPECT_EQ(differ, 0u);
        // Drops this case's actions, so that the next case records and replays its own stroke
        // alone.
        recorder().deleteRecorded();
        tool.deactivate();
    }
}

}  // namespace
