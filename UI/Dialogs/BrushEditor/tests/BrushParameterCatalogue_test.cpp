// The catalogue's descriptions, its number texts and the two slider mappings of the rows.

#include <gtest/gtest.h>

#include <cmath>

#include "UI/Dialogs/BrushEditor/BrushParameterCatalogue.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"

using namespace brusheditortest;

namespace {

TEST(BrushParameterCatalogue, DescriptionsCarryRangeKindAndTheBrushsLargestRadius) {
    FakeServices services;
    om::RefPtr<BrushPreset> brush = roundBrush(20.0f);
    // Replaces the 511 upper limit from roundBrush with 300, so the brush's own limit can be told
    // from the 511 reported without a brush. The brush's radius of 20 shows that the limit, not
    // the current size, is what counts.
    brush->setRadiusRange(0.1f, 300.0f);
    // The table is filled under command 1, the fake's current command, which is what
    // loadCurrentBrush will find.
    services.brushes[1] = brush;
    TpQBrushEditorDialogController controller;
    EXPECT_FLOAT_EQ(controller.maxRadius(), 511.0f) << "without a brush";
    controller.loadCurrentBrush();
    EXPECT_FLOAT_EQ(controller.maxRadius(), 300.0f);
    // One row per expected description. Id 28 runs from 0 to 1 with a display scale of 100, and
    // the last row, id 7, shows what an id without a description yields: empty label and zero
    // range.
    struct Case {
        int32_t id;
        const char* label;
        float minimum, maximum, step;
        int32_t kind, decimals, scale;
    } cases[] = {
        {10, "Size", 0.1f, 300.0f, 0.1f, 2, 1, 1},
        {19, "Size with Light Pressure", 0.1f, 300.0f, 0.1f, 2, 1, 1},
        {11, "Opacity", 0.01f, 1.0f, 0.01f, 0, 0, 1},
        {26, "Rotation", 0.0f, 360.0f, 1.0f, 1, 0, 1},
        {28, "Soft", 0.0f, 1.0f, 0.01f, 2, 0, 100},
        {40, "Brightness", -150.0f, 150.0f, 1.0f, 2, 0, 1},
        {43, "Depth with Heavy Pressure", 0.0f, 1.0f, 0.01f, 0, 0, 1},
        {7, "", 0.0f, 0.0f, 0.0f, 2, 0, 1},
    };
    for (const Case& c : cases) {
        const TpBrushParameterInfo info = controller.parameterInfo(c.id);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(info.second, -1);
        EXPECT_EQ(text(info.label), c.label) << c.id;
        EXPECT_FLOAT_EQ(info.minimum, c.minimum) << c.id;
        EXPECT_FLOAT_EQ(info.maximum, c.maximum) << c.id;
        EXPECT_FLOAT_EQ(info.step, c.step) << c.id;
        EXPECT_EQ(info.displayKind, c.kind) << c.id;
        EXPECT_EQ(info.decimals, c.decimals) << c.id;
        EXPECT_EQ(info.displayScale, c.scale) << c.id;
    }
    EXPECT_EQ(text(controller.parameterInfo(28).trailingLabel), "Sharp");
    EXPECT_EQ(text(controller.parameterFlag(45).label), "Offset Randomness");
    // The preset is changed through the test's own pointer and not reloaded, so the label must be
    // worked out from the live brush at each call: "Depth with Heavy Pressure" becomes plain
    // "Depth".
    brush->setIsPaperTextureEachTip(false);
    EXPECT_EQ(text(controller.parameterInfo(43).label), "Depth");
}

TEST(BrushParameterCatalogue, MediaParametersShowTheirOwnTexts) {
    FakeServices services;
    om::RefPtr<BrushPreset> pencil(new BrushPreset());
    pencil->setMediaType(BrushPreset::kPencil);
    services.brushes[1] = pencil;
    TpQBrushEditorDialogController controller;
    controller.ensureRows();
    // A fatal check, because the lines below read row 0 and mean nothing without it.
    ASSERT_GT(controller.rowCount(), 0);
    const TpBrushParameterInfo row = controller.rowInfo(0);
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(text(row.label), "Size") << "the pad's first row reads Size";
    EXPECT_FLOAT_EQ(row.value, pencil->mediaParameterValueAt(0));
    // The pencil's size shows its grade before the number, in the row's label too.
    EXPECT_EQ(text(controller.formatMediaParameterValue(0, 3.0f)), "2B/3");
    EXPECT_EQ(text(controller.formatMediaParameterValue(1, 0.25f)), "25%");
    // Created only now: the rows and texts above are produced with no window, and from here the
    // controller finds this one through the provider.
    FakeDialog dialog;
    // The window's label joins the parameter's own name to the formatted value, unlike the pad's
    // row, which reads just "Size".
    controller.showMediaParameterValue(0, 3.0f);
    EXPECT_EQ(dialog.mediaLabels[0], "Hardness/Size: 2B/3");
    EXPECT_FLOAT_EQ(dialog.mediaValues[0], 3.0f);
    EXPECT_EQ(text(controller.formatRowValue(9, 1.0f)), "") << "no such row";
}

// The size curve of a 0..1000 row, both ways, and a 1..1000 row.
TEST(BrushParameterSliders, TheSizeCurveSpendsHalfTheSliderOnTheFirstTenthOfTheRange) {
    // A range of 0 to 1000 has 200 steps of 5. Position 500 is step 100 and gives 100, a tenth of
    // the range; step 150 gives 200, step 175 gives 500 and step 200 gives 1000. For 1 to 1000 a
    // step is 4.995, so step 150 gives 1 + 0.2 × 999 = 200.8.
    struct Case {
        float minimum, maximum;
        float position;  // in value units: minimum + steps × (range / 200)
        float value;
    } cases[] = {
        {0.0f, 1000.0f, 0.0f, 0.0f},      {0.0f, 1000.0f, 250.0f, 50.0f},  {0.0f, 1000.0f, 500.0f, 100.0f},
        {0.0f, 1000.0f, 750.0f, 200.0f},  {0.0f, 1000.0f, 875.0f, 500.0f}, {0.0f, 1000.0f, 1000.0f, 1000.0f},
        {1.0f, 1000.0f, 1.0f + 150 * 4.995f, 1.0f + 0.2f * 999.0f},
    };
    // Each pair is checked both ways, so the two functions must stay inverses of one another at
    // these points; change them together.
    for (const Case& c : cases) {
        EXPECT_NEAR(brushSizeSliderToValue(c.position, c.minimum, c.maximum), c.value, 1e-3f) << c.position;
        EXPECT_NEAR(brushSizeValueToSlider(c.value, c.minimum, c.maximum), c.position, 1e-2f) << c.value;
    }
    // Values between steps fall back to the step below; the ends are held.
    EXPECT_NEAR(brushSizeValueToSlider(100.9f, 1.0f, 1000.0f), 1.0f + 100 * 4.995f, 1e-3f);
    // In the lower half a step is worth 0.1% of the range, here 1. The value 50.5 therefore falls
    // to step 50, position 250, and not to 252.5.
    EXPECT_NEAR(brushSizeValueToSlider(50.5f, 0.0f, 1000.0f), 250.0f, 1e-3f);
    EXPECT_FLOAT_EQ(brushSizeValueToSlider(2000.0f, 0.0f, 1000.0f), 1000.0f);
    EXPECT_FLOAT_EQ(brushSizeValueToSlider(-5.0f, 0.0f, 1000.0f), 0.0f);
    EXPECT_FLOAT_EQ(brushSizeSliderToValue(-5.0f, 0.0f, 1000.0f), 0.0f);
}

TEST(BrushParameterSliders, TheScaleCurvePutsOneInTheMiddle) {
    // The middle is 5.005. Two straight pieces meet there at value 1: halfway through the lower
    // one, position 2.5075 gives 0.505, and halfway through the upper one, position 7.5025 gives
    // 5.5.
    const float lo = 0.01f, hi = 10.0f, middle = (lo + hi) / 2;
    struct Case {
        float position, value;
    } cases[] = {{lo, lo}, {middle, 1.0f}, {hi, hi}, {(lo + middle) / 2, (lo + 1.0f) / 2}, {(middle + hi) / 2, 5.5f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(scaleSliderToValue(c.position, lo, hi), c.value, 1e-4f) << c.position;
        EXPECT_NEAR(scaleValueToSlider(c.value, lo, hi), c.position, 1e-4f) << c.value;
    }
    // Input beyond either end is held at that end, in both directions of the mapping.
    EXPECT_FLOAT_EQ(scaleSliderToValue(-1.0f, lo, hi), lo);
    EXPECT_FLOAT_EQ(scaleSliderToValue(20.0f, lo, hi), hi);
    EXPECT_FLOAT_EQ(scaleValueToSlider(0.0f, lo, hi), lo);
    EXPECT_FLOAT_EQ(scaleValueToSlider(11.0f, lo, hi), hi);
}

}  // namespace
