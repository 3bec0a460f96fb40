// The colour editor's state: the preview and active colours and their components, the mode table, the
// wheel's hue mapping, the harmonies and gradient lists, and the random-colour generators.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/UserGradients.h"
#include "UI/Colors/Editors/ColorEditorWindow.h"

namespace {

using W = TpQColorEditorWindow;

// The brush tool as the window reaches it: the last generator handed over.
W::ColorGenerator g_generator;
// Read by the hook at the moment of each call, so a test can flip it after the window exists and
// change how the next mode switch is answered.
bool g_brushIgnoresColor = false;
// -1 means the puck hook has not run since SetUp, so a missing call cannot pass for "not random"
// (0) or "random" (1).
int g_puckRandom = -1;

class EditorWindowTest : public ::testing::Test {
protected:
    // The recorders are globals that outlive a fixture, so they are reset before each test. The
    // hooks go in before the window is built, so that a call made during construction would reach
    // the recorders as well.
    void SetUp() override {
        g_generator = nullptr;
        g_brushIgnoresColor = false;
        g_puckRandom = -1;
        W::Hooks hooks;
        hooks.installBrushColorGenerator = [](const W::ColorGenerator& g) { g_generator = g; };
        hooks.brushIgnoresPaintColor = [] { return g_brushIgnoresColor; };
        hooks.setPuckRandomMode = [](bool random) { g_puckRandom = random ? 1 : 0; };
        W::setHooks(hooks);
        window = std::make_unique<W>();
    }
    // The window goes first, while its hooks are still in place. The hooks are static, so empty
    // ones are put back to keep them from reaching into the next test.
    void TearDown() override {
        window.reset();
        W::setHooks(W::Hooks());
    }
    std::unique_ptr<W> window;
};

TEST_F(EditorWindowTest, ComponentSettersChangeOnlyThePreview) {
    window->setActiveColor(QColor(10, 20, 30));
    // Both spies are created after the active colour is set, so the signals of that call stay out
    // of the counts below.
    QSignalSpy active(window.get(), &W::activeColorChanged);
    QSignalSpy preview(window.get(), &W::previewColorChanged);
    window->setHslHue(120);
    window->setHslSaturation(255);
    // Saturation and lightness run from 0 to 255 and hue in degrees: 127.5 / 255 is the 0.5f
    // expected below, 255 is 1.0f and 120 is a third of the circle.
    window->setHslLightness(127.5);
    EXPECT_EQ(window->activeColor(), QColor(10, 20, 30));
    EXPECT_EQ(active.count(), 0);
    EXPECT_EQ(preview.count(), 3);
    EXPECT_EQ(window->previewColor(), QColor::fromHslF(120 / 360.0f, 1.0f, 0.5f));
    window->setRed(200);
    EXPECT_EQ(window->previewColor().red(), 200);
    window->setHsvValue(1000);  // clamped to 255
    EXPECT_NEAR(window->hsvValue(), 255, 1e-6);
    // Out of range HSL input is clamped instead of making an invalid colour.
    window->setHslSaturation(-40);
    EXPECT_TRUE(window->previewColor().isValid());
    EXPECT_EQ(window->hslSaturation(), 0);
}

TEST_F(EditorWindowTest, AGreyPreviewKeepsTheHue) {
    window->setPreviewColor(QColor::fromHsl(200, 255, 128));
    // A grey has no hue of its own, and QColor reports -1 for it. The window has to hold on to the
    // 200 from the line before, or a hue control would jump whenever the colour turns grey.
    window->setPreviewColor(QColor(128, 128, 128));
    EXPECT_NEAR(window->hslHue(), 200, 0.5);
    EXPECT_NEAR(window->hslSaturation(), 0, 1e-9);
    // The hue and complementary rows of a grey are all grey.
    for (const QColor& c : window->hueGradientColors() + window->complementaryGradientColors()) {
        // Equal channels are checked instead of saturation, so a tint left over from the
        // remembered hue of 200 would show up here.
        EXPECT_EQ(c.red(), c.green());
        EXPECT_EQ(c.green(), c.blue());
    }
}

TEST_F(EditorWindowTest, ActiveColorRemembersThePreviousOne) {
    window->setActiveColor(QColor(1, 2, 3));
    // After two equal calls the colour before the active one is equal to it too, so the remembered
    // and the preview colour must both read (1, 2, 3).
    window->setActiveColor(QColor(1, 2, 3));
    EXPECT_EQ(window->rememberedColor(), QColor(1, 2, 3));
    EXPECT_EQ(window->previewColor(), QColor(1, 2, 3));
}

TEST_F(EditorWindowTest, ModeTable) {
    // Red, then green: red is now the colour before the active one, which is what Transparency has
    // to bring back.
    window->setActiveColor(QColor(255, 0, 0));
    window->setActiveColor(QColor(0, 255, 0));
    // Transparency brings the active colour back to the one before and tells the puck.
    window->setEditorMode(W::Transparency);
    EXPECT_EQ(window->editorMode(), W::Transparency);
    EXPECT_EQ(window->activeColor(), QColor(255, 0, 0));
    EXPECT_EQ(g_puckRandom, 0);
    // A colour made active leaves Transparency for Normal.
    window->setActiveColor(QColor(0, 0, 255));
    EXPECT_EQ(window->editorMode(), W::Normal);
    // Refused for a brush that ignores the paint colour: nothing changes, nothing is emitted.
    g_brushIgnoresColor = true;
    // The spies start only once the mode is back to Normal, so the sum of both counts is 0 only if
    // the refused switch emitted neither signal.
    QSignalSpy modes(window.get(), &W::editorModeChanged);
    QSignalSpy active(window.get(), &W::activeColorChanged);
    window->setEditorMode(W::Transparency);
    EXPECT_EQ(window->editorMode(), W::Normal);
    EXPECT_EQ(modes.count() + active.count(), 0);
    // Random installs a generator and tells the puck; Normal clears it; an unknown value keeps the mode.
    window->setEditorMode(W::Random);
    EXPECT_TRUE(bool(g_generator));
    EXPECT_EQ(g_puckRandom, 1);
    window->setEditorMode(W::Normal);
    EXPECT_FALSE(bool(g_generator));
    window->setEditorMode(W::EditorMode(-1));
    EXPECT_EQ(window->editorMode(), W::Normal);
    window->setEditorMode(W::External);
    EXPECT_EQ(window->editorMode(), W::External);
    // External is left in the same way as Transparency: making a colour active puts the mode back
    // to Normal.
    window->setActiveColor(QColor(9, 9, 9));
    EXPECT_EQ(window->editorMode(), W::Normal);
}

TEST_F(EditorWindowTest, TabsNeedTheControllerAndAValidIndex) {
    QSignalSpy tabs(window.get(), &W::activeTabIndexChanged);
    window->setActiveTabIndex(3);  // no controller: ignored
    EXPECT_EQ(window->activeTab(), 0);
    EXPECT_EQ(tabs.count(), 0);
}

TEST_F(EditorWindowTest, HueToAngleAndBack) {
    struct Case {
        double hue, angle;
    };
    // The mapping is not proportional: hue 23 sits at angle 30, 60 at 120 and 191 at 210. Whole
    // turns carry over unchanged, so 383 = 360 + 23 gives 360 + 30 = 390, and -337 = -360 + 23
    // gives -360 + 30 = -330.
    const Case cases[] = {{0, 0}, {23, 30}, {60, 120}, {191, 210}, {360, 360}, {-360, -360}, {383, 390}, {-337, -330}};
    // Each pair is checked in both directions, so the two functions must be inverses of each
    // other, in the turns below zero and above 360 as well.
    for (const Case& c : cases) {
        EXPECT_NEAR(window->hueToAngle(c.hue), c.angle, 1e-9) << c.hue;
        EXPECT_NEAR(window->angleToHue(c.angle), c.hue, 1e-9) << c.angle;
    }
    // Hue -1 is hue 359 of the turn below. The wheel moves less than one degree of angle per
    // degree of hue there, so the answer lies strictly between -1 and 0.
    EXPECT_LT(window->hueToAngle(-1), 0);
    EXPECT_GT(window->hueToAngle(-1), -1);
    // Non-finite input answers 0 instead of spinning through the turns.
    EXPECT_EQ(window->hueToAngle(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(window->angleToHue(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(window->hueToAngle(std::nan("")), 0);
    // At 1e300 neighbouring doubles are far more than a turn apart, so no exact angle can be asked
    // for; only a finite answer counts.
    EXPECT_TRUE(std::isfinite(window->hueToAngle(1e300)));
}

TEST_F(EditorWindowTest, HarmoniesFollowTheWheel) {
    // Full saturation, half lightness and hue 0 make the pure red that the harmonies below start
    // from.
    window->setHslSaturation(255);
    window->setHslLightness(127.5);
    window->setHslHue(0);
    // Red's complement sits half a turn round the wheel: angle 180 is hue 117.
    const QList<QColor> complement = window->complementaryColor();
    ASSERT_EQ(complement.size(), 1);
    EXPECT_NEAR(complement[0].hslHueF() * 360, 117, 0.6);
    EXPECT_EQ(window->analogousColors().size(), 4);
    EXPECT_EQ(window->splitComplementaryColors().size(), 2);
    const QList<QColor> triad = window->triadicColors();
    ASSERT_EQ(triad.size(), 3);
    // The base red is at angle 0, and the table in the test above puts angle 120 at hue 60. The
    // base colour itself is the middle entry of the three.
    EXPECT_NEAR(triad[0].hslHueF() * 360, 60, 0.6);  // angle 120
    EXPECT_EQ(triad[1], QColor::fromHslF(0, 1, 0.5f));
    EXPECT_EQ(window->tetradicColors().size(), 4);
}

TEST_F(EditorWindowTest, GradientLists) {
    // With nine entries in a list, index 4 is the exact middle, where the lightness and hue rows
    // hold the preview colour.
    window->setPreviewColor(QColor::fromHsl(0, 255, 128));
    const QList<QColor> lightness = window->lightnessGradientColors();
    ASSERT_EQ(lightness.size(), 9);
    // QColor's == also compares the colour model, so a white built from HSL differs from one built
    // from RGB. Comparing rgb() leaves only the channels.
    EXPECT_EQ(lightness.front().rgb(), QColor(255, 255, 255).rgb());
    EXPECT_EQ(lightness[4], window->previewColor());
    EXPECT_EQ(lightness.back().rgb(), QColor(0, 0, 0).rgb());
    const QList<QColor> saturation = window->saturationGradientColors();
    EXPECT_EQ(saturation.front(), window->previewColor());
    EXPECT_EQ(saturation.back().hslSaturation(), 0);
    // The grey row starts at the preview's lightness and falls evenly to black: 128 at the front,
    // half of it, 64, at index 4, and 0 at the end.
    const QList<QColor> grey = window->grayscaleGradientColors();
    EXPECT_EQ(grey.front().lightness(), 128);
    EXPECT_EQ(grey[4].lightness(), 64);
    EXPECT_EQ(grey.back().lightness(), 0);
    const QList<QColor> hue = window->hueGradientColors();
    ASSERT_EQ(hue.size(), 9);
    EXPECT_EQ(hue[4].hslHue(), 0);
    const QList<QColor> comp = window->complementaryGradientColors();
    EXPECT_EQ(comp.front().hslHue(), 0);
    // The row ends at the wheel's complement, hue 117 for red, and not at the plain opposite of
    // 180.
    EXPECT_NEAR(comp.back().hslHue(), 117, 1);
}

TEST_F(EditorWindowTest, HslGeneratorStaysInItsRanges) {
    // The active colour is set before Random is chosen, since making a colour active can change
    // the mode, as the mode table test shows.
    window->setActiveColor(QColor::fromHsl(100, 128, 128));
    window->setEditorMode(W::Random);
    window->setColorJitters(0, 0, 0);
    ASSERT_TRUE(bool(g_generator));
    for (int i = 0; i < 20; ++i) {
        // The generator is called through the global each time, so the one handed over last is the
        // one tested. With all jitters at 0 the hue may differ from 100 only by rounding on the
        // way through RGB.
        const PaintColor c = g_generator();
        EXPECT_NEAR(QColor::fromRgbF(c.red, c.green, c.blue).hslHue(), 100, 1);
        EXPECT_EQ(c.alpha, 1.0f);
    }
    window->setColorJitters(500, -3, 40);  // clamped to 180, 0, 40
    EXPECT_EQ(window->randomHueRange(), 180);
    EXPECT_EQ(window->randomSaturationRange(), 0);
    // Dividing by 30 sorts the hues into twelve bins, 0 to 11. A range of 180 each way covers the
    // whole wheel, so 200 draws must land in more than half of them.
    std::set<int> hues;
    for (int i = 0; i < 200; ++i) {
        const PaintColor c = g_generator();
        const QColor q = QColor::fromRgbF(c.red, c.green, c.blue);
        hues.insert(q.hslHue() / 30);
        // A lightness jitter of 40 around 128, plus one step for rounding.
        EXPECT_NEAR(q.lightness(), 128, 41);
    }
    EXPECT_GT(hues.size(), 6u);
}

TEST_F(EditorWindowTest, PinnedGradientGenerator) {
    // Two user gradients fill the first two custom places. The second has no red in it while the
    // first has, so the red channel tells which one was drawn from.
    window->userGradients()->setColors({{QColor(0, 0, 0), QColor(255, 0, 0)}, {QColor(0, 0, 255), QColor(0, 255, 0)}});
    window->setRandomMode(W::RandomPinnedGradient);
    window->setEditorMode(W::Random);
    // Pinned after Random was entered: the draws below must come from the new gradient without the
    // mode being set again.
    window->setPinnedGradient(W::PinnedCustom2);
    const QList<QColor> colors = window->pinnedGradientColors();
    ASSERT_EQ(colors.size(), 256);
    EXPECT_EQ(colors.front(), QColor(0, 0, 255));
    EXPECT_EQ(colors.back(), QColor(0, 255, 0));
    ASSERT_TRUE(bool(g_generator));
    PaintColor previous = g_generator();
    for (int i = 0; i < 30; ++i) {
        const PaintColor next = g_generator();
        EXPECT_EQ(next.red, 0.0f);
        // A linear walk from blue to green in 256 entries changes each channel by 1 per entry, so
        // all entries differ as bytes and equal bytes would mean the same entry twice.
        EXPECT_NE(next.toRGBA8(), previous.toRGBA8()) << "two draws in a row never repeat";
        previous = next;
    }
    // A pinned user gradient missing from the list falls back to the active colour, not to the
    // transparent erase colour.
    window->setActiveColor(QColor(10, 200, 30));
    window->setEditorMode(W::Random);
    // The list holds two gradients, so the fourth custom place has nothing behind it.
    window->setPinnedGradient(W::PinnedCustom4);
    const PaintColor fallback = g_generator();
    EXPECT_EQ(QColor::fromRgbF(fallback.red, fallback.green, fallback.blue), QColor(10, 200, 30));
    EXPECT_EQ(fallback.alpha, 1.0f);
    // A one-colour list gives that colour every time.
    TpColorHistory::instance()->setColors({QColor(7, 8, 9)});
    window->setPinnedGradient(W::PinnedColorHistory);
    for (int i = 0; i < 3; ++i) {
        const PaintColor c = g_generator();
        EXPECT_EQ(QColor::fromRgbF(c.red, c.green, c.blue), QColor(7, 8, 9));
    }
}

TEST_F(EditorWindowTest, InterpolationAndTabNames) {
    // Halfway from 0 to 255 is 127.5, which has to round up to 128 and not be cut to 127.
    EXPECT_EQ(window->interpolateColorLinear(QColor(0, 0, 0), QColor(255, 255, 255), 0.5).red(), 128);
    EXPECT_FALSE(window->isRandomTabActive());
}

}  // namespace
