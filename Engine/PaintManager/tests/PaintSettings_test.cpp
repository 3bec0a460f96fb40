// Taking over the brush: compare-before-update of the stamp profile and colour, the marker saturation
// rule, the stroke-buffer decision, requests dropped during a stroke, the path smoother and undo control.
#include <gtest/gtest.h>

#include <vector>

#include "BrushRendering/Stamp.h"
#include "CurveKernel/Walkers/SmoothInterpolate2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"

namespace {

class PaintSettingsTest : public testing::Test {
protected:
    // The paint manager is shared by the whole process and the host does not restore brush
    // settings, so they are copied here and put back in TearDown.
    void SetUp() override {
        saved = pm.paintParams;
        savedSettings = pm.strokeSettings;
    }
    void TearDown() override {
        pm.strokeSettings = savedSettings;
        pm.paintParams = saved;
        pm.SetStampProfileOverride(nullptr);
    }

    // Every call builds a fresh object with the same values, so two calls are equal in content but
    // not in identity. The comparison tests rely on this.
    PaintParams brush() const {
        PaintParams p;
        p.color = PaintColor{1, 0, 0, 1};
        p.stampProfile.profileId = 8;
        p.minimumRadius = 2.0f;
        p.maximumRadius = 20.0f;
        p.minimumFlow = 0.5f;
        p.maximumFlow = 1.0f;
        return p;
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    PaintParams saved;
    StrokeSettings savedSettings;
};

TEST_F(PaintSettingsTest, EqualParametersDoNotRebuildTheStampProfile) {
    pm.SetPaintParams(brush(), true);
    GenericFunction* profile = pm.stamp->GetProfile();
    ASSERT_NE(profile, nullptr);
    // The first call forces the update, whatever an earlier test left behind. This one does not,
    // and the unchanged pointer shows that equal values keep the existing profile.
    pm.SetPaintParams(brush(), false);
    EXPECT_EQ(pm.stamp->GetProfile(), profile);

    PaintParams wider = brush();
    wider.maximumRadius = 40.0f;
    pm.SetPaintParams(wider, false);
    EXPECT_NE(pm.stamp->GetProfile(), profile);
    EXPECT_EQ(pm.GetPaintParams().maximumRadius, 40.0f);
}

TEST_F(PaintSettingsTest, AMarkerWithSaturationScalingTintsTheStampNotTheStoredColour) {
    StrokeSettings marker;
    marker.markerMode = true;
    marker.scaleSaturation = true;
    marker.stampBlendType = 1;
    pm.SetStrokeSettings(marker);

    PaintColor red{1, 0, 0, 1};
    // The stored colour is set to something else first, so that red counts as a real change and is
    // not dropped by a comparison.
    pm.paintParams.color = PaintColor{0, 0, 0, 0};
    pm.SetPaintColor(red, false);
    EXPECT_EQ(pm.GetPaintParams().color.green, 0.0f);  // stays pure red
    PaintColor forced{1, 0, 0, 1};
    // With force, the tint goes into both the caller's variable and the stored colour: green and
    // blue rise from 0 to 0.15 and red stays 1. Without it, the stored colour keeps its green at
    // 0.
    pm.SetPaintColor(forced, true);
    EXPECT_NEAR(forced.green, 0.15f, 1e-5);  // force writes the tint back
    EXPECT_NEAR(forced.blue, 0.15f, 1e-5);
    EXPECT_EQ(forced.red, 1.0f);
    EXPECT_NEAR(pm.GetPaintParams().color.green, 0.15f, 1e-5);
}

TEST_F(PaintSettingsTest, StrokeBufferByBlendTypeAndEraserFlows) {
    // For type 8 the answer depends on the other values. With alpha 1 and flows 0.5 to 1 no buffer
    // is used; alpha 0.7, or either flow down at 0.1, calls for one. The other types are tried
    // with full alpha and flow.
    const struct {
        int32_t type;
        float alpha, minFlow, maxFlow;
        bool expected;
    } cases[] = {{0, 1, 1, 1, true},       {1, 1, 1, 1, true},      {2, 1, 1, 1, true},   {3, 1, 1, 1, true},
                 {4, 1, 1, 1, true},       {5, 1, 1, 1, false},     {6, 1, 1, 1, true},   {7, 1, 1, 1, false},
                 {9, 1, 1, 1, true},       {11, 1, 1, 1, false},    {8, 1, 0.1f, 1, true}, {8, 1, 0.5f, 1, false},
                 {8, 0.7f, 0.5f, 1, true}, {8, 1, 0.5f, 0.1f, true}};
    for (const auto& c : cases) {
        pm.strokeSettings.stampBlendType = c.type;
        pm.paintParams.color.alpha = c.alpha;
        pm.paintParams.minimumFlow = c.minFlow;
        pm.paintParams.maximumFlow = c.maxFlow;
        EXPECT_EQ(pm.UsesStrokeBuffer(), c.expected) << c.type << " " << c.alpha << " " << c.minFlow;
    }
    // Type 0 used the buffer in the table, so the false answers below come from smear and then
    // from the blur overlay. Each is switched off again before the next is tried.
    pm.strokeSettings.stampBlendType = 0;
    pm.paintParams.smear = true;
    EXPECT_FALSE(pm.UsesStrokeBuffer());
    pm.paintParams.smear = false;
    pm.blurOverlayOn = true;
    EXPECT_FALSE(pm.UsesStrokeBuffer());
    pm.blurOverlayOn = false;
}

TEST_F(PaintSettingsTest, RequestsDuringAStrokeAreDropped) {
    pm.SetPaintParams(brush(), true);
    StrokeSettings before;
    before.spacing = 0.5f;
    pm.SetStrokeSettings(before);

    pm.brushStrokeInProgress = true;
    StrokeSettings during;
    during.spacing = 3.0f;
    pm.SetStrokeSettings(during);
    PaintParams other = brush();
    other.maximumRadius = 99.0f;
    pm.SetPaintParams(other, true);
    PaintColor blue{0, 0, 1, 1};
    pm.SetPaintColor(blue, true);
    // No stack exists in this test, yet the result is 0 and not the -1 of the next test. The
    // stroke check therefore comes before the stack check, and a return of 0 does not prove that
    // the settings were applied.
    EXPECT_EQ(pm.ApplyBrushSettings(std::make_unique<StrokeSettings>(during), std::make_unique<PaintParams>(other)),
              0);
    pm.brushStrokeInProgress = false;

    EXPECT_EQ(pm.GetStrokeSettings().spacing, 0.5f);
    EXPECT_EQ(pm.GetPaintParams().maximumRadius, 20.0f);
    EXPECT_EQ(pm.GetPaintParams().color.red, 1.0f);
}

TEST_F(PaintSettingsTest, ApplyingBrushSettingsNeedsAStack) {
    StrokeSettings s;
    s.spacing = 2.0f;
    // Without a stack the call fails with -1 and changes nothing. The same settings go through
    // once a stack exists, and then both the stroke settings and the paint parameters are taken
    // over.
    EXPECT_EQ(pm.ApplyBrushSettings(std::make_unique<StrokeSettings>(s), std::make_unique<PaintParams>(brush())), -1);
    EXPECT_NE(pm.GetStrokeSettings().spacing, 2.0f);
    pm.CreateLayerStack(nullptr);
    EXPECT_EQ(pm.ApplyBrushSettings(std::make_unique<StrokeSettings>(s), std::make_unique<PaintParams>(brush())), 0);
    EXPECT_EQ(pm.GetStrokeSettings().spacing, 2.0f);
    EXPECT_EQ(pm.GetPaintParams().maximumRadius, 20.0f);
}

TEST_F(PaintSettingsTest, ThePathSmootherReleasesSixPointsPerInputAfterTheFirst) {
    // The vector starts with old values to show that each call empties it, even one that releases
    // no points, as happens here without a smoother.
    std::vector<float> out{1, 2};
    const float p0[2] = {0, 0};
    pm.pathSmoother.reset();
    EXPECT_EQ(pm.SmoothPathPoint(p0, out), 0);
    EXPECT_TRUE(out.empty());
    pm.ResetPathSmoother();
    // The first point after a reset only gives the smoother its start, so nothing is released.
    EXPECT_EQ(pm.SmoothPathPoint(p0, out), 0);
    const float p1[2] = {10, 5};
    EXPECT_EQ(pm.SmoothPathPoint(p1, out), 6);
    ASSERT_EQ(out.size(), 12u);
    // Points are stored as x, y pairs, so out[10] is the x of the sixth and last one. It lies
    // between 0 and 10: the smoothed path follows the pen but has not reached it yet.
    EXPECT_GT(out[10], 0.0f);  // moving towards the pen
    EXPECT_LT(out[10], 10.0f);
}

TEST_F(PaintSettingsTest, UndoControl) {
    // The test run leaves KVD_UNDO_DISABLE unset.
    EXPECT_TRUE(pm.IsUndoEnabled());
    // The return value is the state before the call: false here, true two lines further on.
    // Suspension and undoEnabled are separate switches, and either one is enough to disable undo.
    EXPECT_FALSE(pm.SetUndoSuspended(true));
    EXPECT_FALSE(pm.IsUndoEnabled());
    EXPECT_TRUE(pm.SetUndoSuspended(false));
    EXPECT_TRUE(pm.IsUndoEnabled());
    pm.undoEnabled = false;
    EXPECT_FALSE(pm.IsUndoEnabled());
    pm.undoEnabled = true;
}

TEST_F(PaintSettingsTest, DefaultsAndSmallSwitches) {
    pm.InitStrokeDefaults();
    EXPECT_TRUE(pm.defaultsApplied);
    EXPECT_EQ(pm.resampleModeX, 1);
    EXPECT_EQ(pm.valueRange[1], 255.0f);
    EXPECT_EQ(pm.proxyExitStackIndex, -2);
    // A changed value that survives the second call shows that the defaults are not applied again.
    // 360 is then put back by hand, as no later call would restore it.
    pm.hueRange[1] = 10;
    pm.InitStrokeDefaults();  // runs once
    EXPECT_EQ(pm.hueRange[1], 10.0f);
    pm.hueRange[1] = 360;

    // Halfway between 2 and 4 is 2 + 0.5 * 2 = 3. Factors outside 0 to 1 are held at the ends, so
    // 3 gives 4 and -1 gives 2.
    EXPECT_EQ(PaintManager::LerpClamped(0.5f, 2, 4), 3.0f);
    EXPECT_EQ(PaintManager::LerpClamped(3.0f, 2, 4), 4.0f);
    EXPECT_EQ(PaintManager::LerpClamped(-1.0f, 2, 4), 2.0f);

    pm.ToggleStackMode();
    EXPECT_EQ(pm.GetStackMode(), 1);
    pm.ToggleStackMode();
    EXPECT_EQ(pm.GetStackMode(), 0);
}

}  // namespace
