// The colour indicator's drag (threshold, axis, range, read-out, click) and the colour puck on a canvas
// view controller with a real overlay list: one recorded colour action per drag that does not come back
// to the puck, the palette pane hiding and disabling it, its close button and its place after a reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/tests/FakeToolClock.h"
#include "Tools/Views/tests/PadTestSupport.h"
#include "UI/MarkingMenus/Puck/ColorPad.h"
#include "UI/Panes/ColorPalette/ColorPalettePane.h"
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"
#include "XML/UserPreferences.h"

namespace {

using pad_test::penAt;

// Takes over the read-out for as long as it lives. Hiding leaves the text in place, so a test can
// still read the last value after a drag has ended.
struct Hud : TpHudReadout {
    Hud() { TpHudReadout::install(this); }
    ~Hud() override { TpHudReadout::install(nullptr); }
    void setHUDText(const omString::IString& t) override { text = t.asUTF8(); }
    void showHUD() override { shown = true; }
    void hideHUD() override { shown = false; }
    std::string text;
    bool shown = false;
};

// Keeps the colours reported during a drag apart from those reported at its end, so a test can
// count each kind.
struct Listener : OnClickListener, IColorChangedListener {
    void onViewClicked(TpView*) override { ++clicks; }
    void onColorChanging(const PaintColor& c, const PaintColor*) override { changing.push_back(c); }
    void onColorChanged(const PaintColor& c, const PaintColor*) override { chosen.push_back(c); }
    int clicks = 0;
    std::vector<PaintColor> changing, chosen;
};

// The values are written through references into the preferences and outlast the test. That is why
// the indicator fixture sets them back in its destructor.
void setDragPreferences(bool both, bool lightnessOnly, bool saturationOnly) {
    omUserPreference::lookupBool(u"Enable Color Brightness Saturation") = both;
    omUserPreference::lookupBool(u"Enable Color Brightness Only") = lightnessOnly;
    omUserPreference::lookupBool(u"Enable Color Saturation Only") = saturationOnly;
}

// The order of the members matters. The canvas with its scale is built before the indicator, and
// the read-out and the listener are destroyed after it, so the indicator's pointers to the
// listener stay valid for its whole life.
class IndicatorTest : public testing::Test {
protected:
    explicit IndicatorTest(float scale = 1.0f) : canvas(scale), indicator({0, 0}, 1) {
        setDragPreferences(true, false, false);
        indicator.setClickListener(&listener);
        indicator.setColorListener(&listener);
        indicator.setShown(true);
        indicator.setColor(PaintColor{0.75f, 0.25f, 0.25f, 1});  // HSL (0, 0.5, 0.5)
    }
    ~IndicatorTest() override { setDragPreferences(true, false, false); }
    // A gesture from (100, 100) through the offsets, released at the last.
    void gesture(const std::vector<std::pair<int, int>>& moves) {
        indicator.onPress(penAt(100, 100));
        for (auto [dx, dy] : moves) {
            indicator.onDrag(penAt(float(100 + dx), float(100 + dy)));
        }
        // Without moves the release falls on the press point, which makes the gesture a click.
        const auto last = moves.empty() ? std::pair<int, int>{0, 0} : moves.back();
        indicator.onRelease(penAt(float(100 + last.first), float(100 + last.second)));
    }
    pad_test::CanvasFixture canvas;
    Hud hud;
    Listener listener;
    TpColorIndicator indicator;
};

class ScaledIndicatorTest : public IndicatorTest, public testing::WithParamInterface<float> {
protected:
    ScaledIndicatorTest() : IndicatorTest(GetParam()) {}
};

TEST_P(ScaledIndicatorTest, AMoveOfTheThresholdStartsNoDragAndOnePixelMoreDoes) {
    const int t = TpColorIndicator::dragThreshold();
    // The threshold is 16 units scaled and rounded: 16 pixels at scale 1 and 24 at scale 1.5.
    EXPECT_EQ(t, int(16 * GetParam() + 0.5f));
    indicator.onPress(penAt(100, 100));
    // Both axes move by exactly the threshold, so the limit has to be passed and not just met. The
    // next move goes one pixel further on one axis, and that is enough.
    indicator.onDrag(penAt(float(100 + t), float(100 - t)));
    EXPECT_FALSE(indicator.isDragging());
    indicator.onDrag(penAt(float(100 + t + 1), 100));
    EXPECT_TRUE(indicator.isDragging());
    indicator.onRelease(penAt(float(100 + t + 1), 100));
    // Once a drag has begun, its release no longer counts as a click.
    EXPECT_EQ(listener.clicks, 0);
}

TEST_F(IndicatorTest, TheFirstMoveChoosesTheAxisTiesGoingToLightnessAndTheChoiceHoldsForTheGesture) {
    struct Case {
        const char* what;
        bool both, lightnessOnly, saturationOnly;
        std::vector<std::pair<int, int>> moves;
        float saturation, lightness;
    };
    // The expected values fit a change of 0.002 for each pixel, counted from the move that starts
    // the drag; that move itself adds nothing. From 0.5, going from {20, 20} to {20, 120} is 100
    // pixels and gives 0.7. In the second case 100 pixels sideways and then 50 along the other
    // axis add up to 0.5 + 0.2 + 0.1 = 0.8, all on saturation.
    const Case cases[] = {
        {"a tie goes to lightness", true, false, false, {{20, 20}, {20, 120}}, 0.5f, 0.7f},
        // Turned, the pen's larger move still goes to saturation.
        {"sideways is saturation, held when the pen turns", true, false, false, {{21, 20}, {121, 20}, {121, 70}}, 0.8f, 0.5f},
        {"lightness only", false, true, false, {{40, 0}, {140, 0}}, 0.5f, 0.7f},
        {"saturation only", false, false, true, {{0, 40}, {0, 140}}, 0.7f, 0.5f},
        {"the range stops at its end", true, false, false, {{40, 0}, {1040, 0}}, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDragPreferences(c.both, c.lightnessOnly, c.saturationOnly);
        // The indicator keeps the result of the case before, so each case goes back to saturation
        // and lightness 0.5.
        indicator.setColor(PaintColor{0.75f, 0.25f, 0.25f, 1});
        listener.chosen.clear();
        gesture(c.moves);
        EXPECT_NEAR(indicator.saturation(), c.saturation, 1e-4);
        EXPECT_NEAR(indicator.lightness(), c.lightness, 1e-4);
        // However many moves a drag has, its final colour is reported once.
        ASSERT_EQ(listener.chosen.size(), 1u);
        EXPECT_EQ(listener.chosen[0].alpha, 1.0f);
        EXPECT_FALSE(hud.shown);
    }
    // Read after the loop, so this is the text of the last case. Its 1000 pixels would add 2.0 to
    // 0.5, and the value is held at 1.
    EXPECT_EQ(hud.text, "Saturation: 100%");
    EXPECT_EQ(listener.clicks, 0);
}

TEST_F(IndicatorTest, WithoutAnyDragPreferenceTheLastModeStaysAndBeforeAnyNothingChanges) {
    setDragPreferences(false, false, false);
    // The move passes the threshold, but with all three preferences off it picks no axis. The
    // indicator is fresh, so there is no earlier mode to fall back on and no colour is reported.
    gesture({{40, 0}, {140, 0}});
    EXPECT_EQ(indicator.dragMode(), TpColorIndicator::kNoDrag);
    EXPECT_TRUE(listener.changing.empty());
}

TEST_F(IndicatorTest, AClickCallsTheListenerOnceAndADragEndingWhereItBeganMakesTheColourOpaque) {
    gesture({});
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_TRUE(listener.chosen.empty());
    indicator.setColor(PaintColor{0.75f, 0.25f, 0.25f, 0.5f});
    // The drag starts at (30, 30), returns to the press point and ends at (30, 30), so saturation
    // and lightness have no net change. The colour is still reported, with its alpha raised from
    // 0.5 to 1.
    gesture({{30, 30}, {0, 0}, {30, 30}});
    ASSERT_EQ(listener.chosen.size(), 1u);
    EXPECT_EQ(listener.chosen[0].alpha, 1.0f);
    EXPECT_EQ(indicator.currentColor().alpha, 1.0f);
    // Still the one click from the empty gesture above.
    EXPECT_EQ(listener.clicks, 1);
}

TEST_F(IndicatorTest, AColourOutsideTheRangeIsHeldToItWhenPackedNotWrapped) {
    // Drawn first, so that the images are loaded and there are composed pixels to read below.
    indicator.drawOverlay();
    ASSERT_TRUE(indicator.imagesLoaded());
    // One channel is not a number, one too large and one negative. They must come out as 0, 255
    // and 0. Cut to a byte without a limit, 1.75 * 255 = 446 would wrap to 190.
    indicator.setColor(PaintColor{std::nanf(""), 1.75f, -0.5f, 1});
    auto* pixels = dynamic_cast<ilKVMemoryImg*>(indicator.composedImage().get());
    ASSERT_NE(pixels, nullptr);
    const int32_t c = scaleToCanvasPixels(47);
    // The offset takes each row as size.x pixels of four bytes without padding. At scale 1 this
    // reads column 47 of row 47, a point on the swatch.
    const auto* p = static_cast<const uint8_t*>(pixels->pixelData) + (size_t(c) * pixels->size.x + c) * 4;
    EXPECT_EQ(int(p[0]), 0);
    EXPECT_EQ(int(p[1]), 255);
    EXPECT_EQ(int(p[2]), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledIndicatorTest, testing::Values(1.0f, 1.5f));

// ---- the puck ------------------------------------------------------------------------------------------

TpColorPalettePane* g_pane = nullptr;

// The puck is one object for the whole process, so what one test does to it would reach the next.
// It is therefore reset both before and after each test, while the canvas member exists.
class PuckTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        g_pane = nullptr;
        // The maker remembers the pane it makes, and the second function knows a pane by comparing
        // it with that pointer. g_pane is cleared first so that a pane from an earlier test is not
        // taken for the present one.
        TpPaneMgr::instance().registerMaker(
            TpPaneMgr::kColorPalettePane, [] { return g_pane = new TpColorPalettePane; },
            [](TpPane* p) { return p == g_pane; });
        setDragPreferences(true, false, false);
        // The preferences come before the reset and the start, because the reset puts the puck at
        // its stored place and the start shows it as stored.
        omUserPreference::lookupBool(u"Color Pad Visibility") = true;
        omUserPreference::resetByName(omString::IString(u"Color Pad Position"));
        puck().resetForTests();
        puck().startUp();
        // Comes last, so the tests begin to record with a puck that has already been started.
        recorder().startRecording();
    }
    void TearDown() override {
        // Done before the base class tears down, while the recorder set up by it is still there.
        puck().resetForTests();
        RecorderFixture::TearDown();
    }
    static TpColorPad& puck() { return *TpColorPad::instance(); }
    // A point of the puck's colour swatch, in canvas pixels.
    TpPenEvent onSwatch(float dx = 0, float dy = 0) const {
        // The swatch point lies 47 units from the puck's position on both axes, scaled to canvas
        // pixels. The offsets are added after scaling and so are plain pixels. The position is
        // read on each call, so the point follows a puck that has moved.
        const TpViewPoint p = puck().pixelPosition();
        return penAt(float(p.x + scaleToCanvasPixels(47)) + dx, float(p.y + scaleToCanvasPixels(47)) + dy);
    }
    std::vector<TpChangeColorAction*> colourActions() const {
        std::vector<TpChangeColorAction*> out;
        for (omAction* a : recorder().recorded()) {
            // Other kinds of recorded action are passed over, so the counts below concern colour
            // changes alone.
            if (auto* c = dynamic_cast<TpChangeColorAction*>(a)) {
                out.push_back(c);
            }
        }
        return out;
    }
    float overlayOpacity() {
        int32_t at[2];
        float opacity = -1;
        canvas.overlay(puck().normalImage(), at, &opacity);
        return opacity;
    }

    pad_test::CanvasFixture canvas;
    FakeToolClock clock;
};

TEST_F(PuckTest, ADragOnTheSwatchRecordsOneColourActionAndItsBroadcastDoesNotComeBack) {
    ASSERT_TRUE(puck().isShown());
    // Sets a known start of saturation 0.5 by way of a followed colour, which must not be recorded
    // itself.
    puck().followCurrentColor(PaintColor{0.75f, 0.25f, 0.25f, 1});
    EXPECT_TRUE(colourActions().empty());
    EXPECT_TRUE(puck().onPress(onSwatch()));
    // The move to 30 passes the threshold of 16 and only starts the drag. The next 100 pixels add
    // 100 * 0.002 = 0.2, which gives the saturation of 0.7 checked below.
    puck().onDrag(onSwatch(30, 0));
    clock.advance(20);
    puck().onDrag(onSwatch(130, 0));
    clock.advance(20);
    EXPECT_TRUE(puck().onRelease(onSwatch(130, 0)));
    const std::vector<TpChangeColorAction*> actions = colourActions();
    ASSERT_EQ(actions.size(), 1u);
    // The controller names itself as the source of its action. That is how it can tell the
    // broadcast of its own change from a colour set elsewhere.
    EXPECT_EQ(actions[0]->source, &TpColorPadController::instance());
    const PaintColor chosen = puck().indicator()->currentColor();
    EXPECT_NEAR(puck().indicator()->saturation(), 0.7f, 1e-4);
    EXPECT_FLOAT_EQ(actions[0]->color.red, chosen.red);
    // The broadcast of its own action leaves the puck as it is; a colour from elsewhere reaches it.
    TpColorPadController::instance().onCurrentColorChanged(&TpColorPadController::instance(), PaintColor{0, 1, 0, 1});
    EXPECT_FLOAT_EQ(puck().indicator()->currentColor().green, chosen.green);
    // A null source is not the controller, so this colour is followed. Following records nothing,
    // and the count stays at one.
    TpColorPadController::instance().onCurrentColorChanged(nullptr, PaintColor{0, 1, 0, 1});
    EXPECT_FLOAT_EQ(puck().indicator()->currentColor().green, 1.0f);
    EXPECT_EQ(colourActions().size(), 1u);
}

TEST_F(PuckTest, AClickOpensThePalettePaneWhichHidesAndDisablesThePuckUntilItCloses) {
    TpColorPalettePaneController& palette = TpColorPalettePaneController::instance();
    const float shown = overlayOpacity();
    EXPECT_NEAR(shown, 1.0f, 1e-6);
    // Press and release on the same point make a click, not a drag, so the pane opens and no
    // colour is recorded.
    puck().onPress(onSwatch());
    puck().onRelease(onSwatch());
    EXPECT_TRUE(palette.isOpen());
    EXPECT_FALSE(puck().isEnabled());
    EXPECT_TRUE(puck().hiddenForPalette());
    EXPECT_LT(overlayOpacity(), 0.01f);
    // The pen does nothing to a puck under an open pane.
    EXPECT_FALSE(puck().onPress(onSwatch()));
    puck().onRelease(onSwatch());
    EXPECT_TRUE(colourActions().empty());
    // Closed, the puck comes back usable even when no painting tool enabled it.
    TpColorPadController::instance().enablePuck(false, true);
    // The controller has just been set to disabled without telling the puck. Closing the pane
    // enables the puck directly and does not ask the controller.
    palette.closeIfOpen();
    EXPECT_FALSE(palette.isOpen());
    EXPECT_TRUE(puck().isEnabled());
    EXPECT_FALSE(puck().hiddenForPalette());
    EXPECT_NEAR(overlayOpacity(), 1.0f, 1e-6);
    // A colour committed in the pane reaches the puck and is recorded once.
    palette.colorChangedCallbacks.emitArgs<const PaintColor&>(PaintColor{0, 0, 1, 1});
    // Sent straight through the pane's callback list. The puck handles it like a colour from its
    // own indicator and passes it to its listener, which records it.
    EXPECT_EQ(colourActions().size(), 1u);
    EXPECT_FLOAT_EQ(puck().indicator()->currentColor().blue, 1.0f);
}

TEST_F(PuckTest, TheCloseButtonHidesThePuckAndStoresThatAndADefaultLayoutPutsItsTopOnTheCanvasTop) {
    const TpViewPoint p = puck().pixelPosition();
    const TpPenEvent close = penAt(float(p.x + scaleToCanvasPixels(82)), float(p.y + scaleToCanvasPixels(84)));
    // The point (82, 84), in unscaled units from the puck's position, lies on the close button.
    puck().onPress(close);
    puck().onRelease(close);
    EXPECT_FALSE(puck().isShown());
    EXPECT_FALSE(omUserPreference::lookupBool(u"Color Pad Visibility"));
    omUserPreference::lookupBool(u"Color Pad Visibility") = true;
    // Moves the puck off its default place, so that the reset has something to put back.
    puck().setPosition({300, 40});
    omPreferenceResetEventHandler::broadcastReset(0x10, true);
    EXPECT_TRUE(puck().isShown());
    EXPECT_EQ(puck().viewPosition().x, 192);
    // Here y grows upwards, so position plus height is the puck's top edge. The default y of 32767
    // lies far above the canvas, and the puck is expected to end at the canvas top, give or take a
    // pixel of rounding.
    const int32_t top = puck().pixelPosition().y + scaleToCanvasPixels(float(puck().viewHeight()));
    EXPECT_NEAR(top, canvas.controller->viewHeight(), 1);
}

TEST_F(PuckTest, RandomModeLaysItsOverlayBetweenTheSwatchAndTheFrameInBothImages) {
    auto sample = [&] {
        std::vector<uint32_t> out;
        for (ilImage* image : {puck().normalImage(), puck().hoverImage()}) {
            auto* pixels = dynamic_cast<ilKVMemoryImg*>(image);
            EXPECT_NE(pixels, nullptr);
            // The same point is read in both images: (70, 47) in unscaled units, 23 to the right
            // of the swatch point used elsewhere.
            const int32_t x = scaleToCanvasPixels(47 + 23), y = scaleToCanvasPixels(47);
            out.push_back(pixels != nullptr ? static_cast<const uint32_t*>(pixels->pixelData)[size_t(y) * pixels->size.x + x] : 0);
        }
        return out;
    };
    puck().composeStateImage(TpPadView::kNormal);
    puck().composeStateImage(TpPadView::kOverClose);
    const std::vector<uint32_t> plain = sample();
    puck().setRandomMode(true);
    // Only the kOverClose image is composed by hand after the change. The normal image is not
    // asked for here, yet it has to differ too.
    puck().composeStateImage(TpPadView::kOverClose);
    const std::vector<uint32_t> random = sample();
    EXPECT_NE(plain[0], random[0]);
    EXPECT_NE(plain[1], random[1]);
}

}  // namespace
