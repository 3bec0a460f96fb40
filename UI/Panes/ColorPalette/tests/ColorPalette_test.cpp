// The colour palette pane: the wheel's geometry and gestures, the libraries' chip gestures, the pane's
// arrangement by its place on the main window and its fade on a test clock, and the controller's colour
// flow (chips, the transparent toggle, gradient presets, the command colour).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Base/ColorSpace.h"
#include "Colors/Model/ColorPresets.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Toolkit/Panes/tests/PaneTestSupport.h"
#include "Tools/Fill/GradientFillTool.h"
#include "UI/Panes/ColorPalette/ColorLibraryLayout.h"
#include "UI/Panes/ColorPalette/ColorPaletteInstall.h"
#include "UI/Panes/ColorPalette/ColorPaletteLayout.h"
#include "UI/Panes/ColorPalette/ColorPalettePane.h"
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"

namespace {

constexpr double kPi = std::numbers::pi;

// All three positions of the event are the same point, so a handler gets the same coordinates
// whichever of them it reads.
omUI::MouseEvent mouse(double x, double y, int button, int buttons) {
    return omUI::MouseEvent(omLinear::Point2d(x, y), omLinear::Point2d(x, y), omLinear::Point2d(x, y), button, buttons,
                            0, 0);
}
// A press names the left button both as the one that changed and as held; a drag names no changed
// button but keeps the left one held; a release names the left one with none held. The handlers
// tell the three gestures apart by this pair.
omUI::MouseEvent press(double x, double y) { return mouse(x, y, omUI::kLeftButton, omUI::kLeftButton); }
omUI::MouseEvent dragAt(double x, double y) { return mouse(x, y, 0, omUI::kLeftButton); }
omUI::MouseEvent releaseAt(double x, double y) { return mouse(x, y, omUI::kLeftButton, 0); }

// Alpha counts like the other components, so opaque black and the transparent marker differ
// although both have red, green and blue at 0. The comparison is strict: a difference equal to the
// tolerance fails.
bool near(const PaintColor& a, const PaintColor& b, float tolerance = 1e-3f) {
    return std::fabs(a.red - b.red) < tolerance && std::fabs(a.green - b.green) < tolerance &&
           std::fabs(a.blue - b.blue) < tolerance && std::fabs(a.alpha - b.alpha) < tolerance;
}

// What a layout's callback lists sent, in order.
struct Recorder {
    std::vector<std::string> events;
    // Filled by the three colour handlers alone, so its indices match those of the events only
    // while no opacity or chip event has been recorded.
    std::vector<PaintColor> colours;
    // The receivers passed to omRTB::connect in these tests each have a list of this name; a new
    // receiver type needs one as well.
    CallbackList trackingCallbacks;
    void pressed(const PaintColor& c) { events.push_back("pressed"), colours.push_back(c); }
    void changing(const PaintColor& c) { events.push_back("changing"), colours.push_back(c); }
    void committed(const PaintColor& c) { events.push_back("committed"), colours.push_back(c); }
    void opacity(int32_t v) { events.push_back("opacity " + std::to_string(v)); }
    void dropped(int32_t n) { events.push_back("dropped " + std::to_string(n)); }
    void clicked(int32_t n) { events.push_back("clicked " + std::to_string(n)); }
    void started(int32_t n) { events.push_back("started " + std::to_string(n)); }
};

// ---- the wheel ---------------------------------------------------------------------------------------------

class WheelTest : public testing::Test {
protected:
    WheelTest() : wheel(new TpColorPaletteLayout("wheel", nullptr, nullptr)) {
        // With the layout at the origin, event coordinates and the wheel's own coordinates are the
        // same numbers.
        wheel->setPosition(0, 0);
        omRTB::connect(wheel->colorPressed, &log, &Recorder::pressed);
        omRTB::connect(wheel->colorChanging, &log, &Recorder::changing);
        omRTB::connect(wheel->colorCommitted, &log, &Recorder::committed);
        omRTB::connect(wheel->opacityChanged, &log, &Recorder::opacity);
    }
    // A point at a distance and angle from the centre, as a pointer position (the wheel adds 0.5).
    static omLinear::Point2d at(double radius, double degrees) {
        const double a = degrees * kPi / 180;
        // The centre is (75, 87) and the angle grows anticlockwise, since y points up. For example
        // at(46, 0) gives (120.5, 86.5), which the wheel reads as (121, 87): 46 to the right of
        // the centre, inside the ring's 37 to 56.
        return {75 + radius * std::cos(a) - 0.5, 87 + radius * std::sin(a) - 0.5};
    }
    // Declared before the wheel, so it is built first and still exists when the fixture gives up
    // its reference to the wheel, whose callback lists point here.
    Recorder log;
    om::RefPtr<TpColorPaletteLayout> wheel;
};

TEST_F(WheelTest, HuesMapToTheRingByTheBreakpointsAndBack) {
    EXPECT_NEAR(hueToAngle(0), 0, 1e-12);
    EXPECT_NEAR(hueToAngle(60), 2 * kPi / 3, 1e-12);
    EXPECT_NEAR(hueToAngle(117), kPi, 1e-12);
    // A straight line from hue 0 to hue 60, which spans 120 degrees of the ring, would give 45 at
    // a quarter turn. The 47 shows that the scale bends in between, so the mapping can't be
    // replaced by a single factor.
    EXPECT_NEAR(angleToHue(kPi / 2), 47, 1e-9);
    EXPECT_NEAR(angleToHue(hueToAngle(200)), 200, 1e-9);
    // Outside 0 to 360 both fall back to the plain degree measure.
    EXPECT_NEAR(hueToAngle(-30), -kPi / 6, 1e-12);
    // 7 radians is a little more than a full turn (about 6.283). The result is about 401 degrees:
    // it is not wrapped back into 0 to 360.
    EXPECT_NEAR(angleToHue(7.0), 7.0 * 180 / kPi, 1e-9);
}

TEST_F(WheelTest, TheRingHoldsItsEdgesTheDiamondItsCornersAndTheGapBetweenNothing) {
    struct Case {
        double x, y;
        TpColorPaletteLayout::Region region;
    };
    // The ring runs from radius 37 to 56 with both edges included, so 36.99 and 56.01 miss it. The
    // diamond holds the points whose horizontal and vertical distances add up to at most 34: (17,
    // 17) lies exactly on its edge, and 35 to the right falls in the gap. regionAt takes the point
    // as it is, without the half added to pointer positions.
    const Case cases[] = {{75 + 37, 87, TpColorPaletteLayout::kRing},  {75, 87 - 56, TpColorPaletteLayout::kRing},
                          {75 + 56.01, 87, TpColorPaletteLayout::kNone}, {75 + 36.99, 87, TpColorPaletteLayout::kNone},
                          {75 + 35, 87, TpColorPaletteLayout::kNone},    {75 + 34, 87, TpColorPaletteLayout::kDiamond},
                          {75 + 17, 87 + 17, TpColorPaletteLayout::kDiamond}, {75, 87, TpColorPaletteLayout::kDiamond}};
    for (const Case& c : cases) {
        EXPECT_EQ(wheel->regionAt(c.x, c.y), c.region) << c.x - 75 << ", " << c.y - 87;
    }
    // A press in the gap starts nothing, and its drag and release send nothing either.
    omUI::MouseEvent p = press(75 + 35 - 0.5, 86.5);
    EXPECT_FALSE(wheel->handleMouse(p));
    // The drag and the release are at the centre, well inside the diamond, so it is the refused
    // press and not their place that keeps them silent.
    omUI::MouseEvent d = dragAt(75, 87);
    omUI::MouseEvent r = releaseAt(75, 87);
    wheel->handleMouse(d);
    wheel->handleMouse(r);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(WheelTest, DraggedOutOfTheDiamondNearAnAxisTheMarkerSnapsToTheCornerElseItSlidesAlongTheEdge) {
    struct Case {
        double x, y, ex, ey;
    };
    const double r = 50;
    // The offset of 0.08 radians is about 4.6 degrees, just inside the snapping range. Beyond it
    // the offset is scaled until its two parts add up to 34: (40, 40) adds up to 80, so the factor
    // is 0.425 and gives (17, 17); (-30, -10) adds up to 40, so the factor is 0.85 and gives
    // (-25.5, -8.5).
    const Case cases[] = {
        // Within 5 degrees of straight up or right: the corner.
        {75 + r * std::cos(kPi / 2 + 0.08), 87 + r * std::sin(kPi / 2 + 0.08), 75, 87 + 34},
        {75 + r * std::cos(-0.08), 87 + r * std::sin(-0.08), 75 + 34, 87},
        // Beyond: onto the edge along the direction.
        {75 + 40, 87 + 40, 75 + 17, 87 + 17},
        {75 - 30, 87 - 10, 75 - 25.5, 87 - 8.5},
        // Inside: unchanged.
        {75 + 5, 87 + 5, 75 + 5, 87 + 5},
    };
    for (const Case& c : cases) {
        // constrainToDiamond changes its arguments in place, so it works on copies and leaves the
        // table as it is.
        double x = c.x, y = c.y;
        wheel->constrainToDiamond(x, y);
        EXPECT_NEAR(x, c.ex, 1e-6);
        EXPECT_NEAR(y, c.ey, 1e-6);
    }
}

TEST_F(WheelTest, APressDragAndReleaseSendPressedChangingAndOneCommitAndTheRingTakesWhiteToThePureHue) {
    // White has lightness 1, where a change of hue would not show. This start makes the press
    // prove that the ring also sets saturation and lightness.
    wheel->setColor(PaintColor{1, 1, 1, 1});
    const omLinear::Point2d start = at(46, 0), end = at(46, 120);
    omUI::MouseEvent p = press(start.x, start.y), d = dragAt(end.x, end.y), r = releaseAt(end.x, end.y);
    EXPECT_TRUE(wheel->handleMouse(p));
    // White on the ring becomes the pure red at saturation 1 and lightness 0.5.
    EXPECT_NEAR(wheel->saturation(), 1.0f, 1e-6);
    EXPECT_NEAR(wheel->lightness(), 0.5f, 1e-6);
    // Angle 0 is hue 0, which at saturation 1 and lightness 0.5 is pure red.
    EXPECT_TRUE(near(wheel->currentColor(), PaintColor{1, 0, 0, 1}));
    EXPECT_TRUE(wheel->handleMouse(d));
    // 120 degrees of the ring is the hue 60: yellow, saturation and lightness kept.
    EXPECT_NEAR(wheel->hue(), 60, 1e-3);
    EXPECT_TRUE(wheel->handleMouse(r));
    // The release is at the drag's last point, yet it sends its own event: listeners that want the
    // final colour can wait for the commit and ignore the changing ones.
    EXPECT_EQ(log.events, (std::vector<std::string>{"pressed", "changing", "committed"}));
    EXPECT_TRUE(near(log.colours.back(), PaintColor{1, 1, 0, 1}));
    // The gesture's region is cleared on release; otherwise later moves would still count as part
    // of this drag.
    EXPECT_EQ(wheel->dragRegion(), TpColorPaletteLayout::kNone);
}

TEST_F(WheelTest, TheDiamondGivesSaturationAcrossAndLightnessUpAndAGreyKeepsTheLastHue) {
    wheel->setColor(PaintColor{0, 0, 1, 1});
    // The point is 17 right of the centre on the middle line, where the diamond spans 68 units
    // from -34 to 34. Saturation is (17 + 34) / 68 = 0.75, and height 0 gives lightness 0.5.
    omUI::MouseEvent p = press(75 + 17 - 0.5, 87 - 0.5);
    wheel->handleMouse(p);
    EXPECT_NEAR(wheel->saturation(), 0.75f, 1e-6);
    EXPECT_NEAR(wheel->lightness(), 0.5f, 1e-6);
    omUI::MouseEvent r = releaseAt(75 + 17 - 0.5, 87 - 0.5);
    wheel->handleMouse(r);
    wheel->setColor(PaintColor{0.3f, 0.3f, 0.3f, 1});
    // A grey has no hue of its own, so the 240 of the earlier blue stays. Resetting it to 0 would
    // make the ring's marker jump whenever the user passes through a grey.
    EXPECT_NEAR(wheel->hue(), 240, 1e-3);
    EXPECT_NEAR(wheel->saturation(), 0, 1e-6);
    // Saturation 0 is the diamond's left edge at the grey's lightness.
    int32_t hue[2], diamond[2];
    wheel->markerPositions(hue, diamond);
    // Lightness 0.3 lies 0.2 * 68 = 13.6 below the centre, at y = 73.4. The diamond's half width
    // there is 34 - 13.6 = 20.4, so its left edge is at x = 54.6. The expected 55 and 73 are these
    // values rounded.
    EXPECT_EQ(diamond[0], 55);
    EXPECT_EQ(diamond[1], 73);
}

TEST_F(WheelTest, ARegulatorGestureCommitsItsOpacityOnceAndTheToggleRepaintsTheSameColourOnlyWhenForced) {
    // One gesture in three steps: it starts at 60, moves to 40 and ends at 40. The first flag is
    // set just on the start and the second just on the end, and the end alone sends the opacity,
    // so the passing 60 is never reported.
    wheel->regulator()->regulatorChanged.emitArgs<int32_t, bool, bool, bool>(60, true, false, true);
    wheel->regulator()->regulatorChanged.emitArgs<int32_t, bool, bool, bool>(40, false, false, false);
    wheel->regulator()->regulatorChanged.emitArgs<int32_t, bool, bool, bool>(40, false, true, false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"opacity 40"}));
    EXPECT_EQ(wheel->opacity(), 40);

    TpColorTransparencyButton* toggle = wheel->transparentToggle();
    // Counted from here, because the toggle may already have painted itself while the wheel was
    // built.
    const int32_t before = toggle->repaints();
    toggle->setColor(PaintColor{1, 0, 0, 1}, false);
    toggle->setColor(PaintColor{1, 0, 0, 1}, false);
    EXPECT_EQ(toggle->repaints(), before + 1);
    toggle->setColor(PaintColor{1, 0, 0, 1}, true);
    EXPECT_EQ(toggle->repaints(), before + 2);
    // The toggle shows the colour over its ground.
    auto* rep = dynamic_cast<omUI::GenericLayoutItemRep*>(toggle->rep());
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->stateImage(0), nullptr);
    auto* shown = dynamic_cast<ilKVMemoryImg*>(rep->stateImage(0)->image());
    ASSERT_NE(shown, nullptr);
    // Pixels hold alpha in the top byte and red in the lowest, so this value is opaque red.
    EXPECT_EQ(toolkit_test::pixelAt(shown, 12, 12), 0xff0000ffu);

    // The platform's rep swaps red and blue in place in what it shows; the swatches composed later
    // still see the ground as it was loaded (its red stripe through the middle stays red).
    TpColorTransparencyButton fresh(2, "fresh");
    auto* freshRep = dynamic_cast<omUI::GenericLayoutItemRep*>(fresh.rep());
    freshRep->setSwapRedBlue(true);
    // Setting the rep's own image again sends it through the swap, which writes into the pixels
    // themselves. If the toggle shared those pixels with its loaded ground, the ground would be
    // changed too.
    freshRep->setImage(freshRep->stateImage(0));
    // The red comes first so that the transparent colour after it is a real change: an unforced
    // colour equal to the shown one is not painted again.
    fresh.setColor(PaintColor{1, 0, 0, 1}, false);
    fresh.setColor(TpColorPalettePaneController::kTransparent, false);
    auto* ground = dynamic_cast<ilKVMemoryImg*>(freshRep->stateImage(0)->image());
    ASSERT_NE(ground, nullptr);
    const uint32_t stripe = toolkit_test::pixelAt(ground, 12, 12);
    // Compares the red byte with the blue one, not with an exact value. A ground that had been
    // swapped would have a blue stripe and fail here.
    EXPECT_GT(stripe & 0xffu, (stripe >> 16) & 0xffu) << std::hex << stripe;
}

// ---- the libraries -----------------------------------------------------------------------------------------

class LibraryTest : public testing::Test {
protected:
    LibraryTest() : library(new TpColorLibraryLayout("library", nullptr, false)) {
        library->setPosition(0, 0);
        library->setSize(150, 175);
        omRTB::connect(library->colorDropped, &log, &Recorder::dropped);
        omRTB::connect(library->chipClicked, &log, &Recorder::clicked);
        omRTB::connect(library->dragStarted, &log, &Recorder::started);
    }
    // The centre of chip n (0 the current chip).
    static omLinear::Point2d chipAt(int n) {
        // The current chip sits above the grid at (59, 130).
        if (n == 0) {
            return {7 + 52, 116 + 14};
        }
        // Chips 1 to 9 fill three rows from the top, while y grows upwards, hence 2 - row. Chip 5
        // is row 1, column 1, with its centre at (59, 60); chip 9 is row 2, column 2, at (94, 25).
        const int row = (n - 1) / 3, column = (n - 1) % 3;
        return {double(7 + column * 35 + 17), double(8 + (2 - row) * 35 + 17)};
    }
    // Takes the event by value, so a test can pass a temporary and handleMouse still gets a named
    // object.
    bool send(omUI::MouseEvent event) { return library->handleMouse(event); }
    Recorder log;
    om::RefPtr<TpColorLibraryLayout> library;
};

TEST_F(LibraryTest, AClickIsAPressAndReleaseOnOneChipAndAReleaseElsewhereSendsNothing) {
    send(press(chipAt(5).x, chipAt(5).y));
    send(releaseAt(chipAt(6).x, chipAt(6).y));
    EXPECT_TRUE(log.events.empty());
    // The failed click also forgets its press; if chip 5 stayed pressed, a later release over it
    // could count as a click.
    EXPECT_EQ(library->pressedIndex(), -1);
    send(press(chipAt(1).x, chipAt(1).y));
    send(releaseAt(chipAt(1).x, chipAt(1).y));
    EXPECT_EQ(log.events, (std::vector<std::string>{"clicked 1"}));
    // A release without its press is not the library's.
    EXPECT_FALSE(send(releaseAt(chipAt(2).x, chipAt(2).y)));
}

TEST_F(LibraryTest, TheCurrentChipDraggedOverThreeThenEightDropsOnceOnEightHighlightingOnlyTheOneUnderThePointer) {
    send(press(chipAt(0).x, chipAt(0).y));
    // The current chip announces its drag at the press, before the pointer has moved. Chips 1 to 9
    // don't: a click on chip 1 gives just the click event.
    EXPECT_EQ(log.events, (std::vector<std::string>{"started 0"}));
    send(dragAt(chipAt(0).x, chipAt(0).y));
    // The chip being dragged is not a target for itself, so nothing is highlighted until the
    // pointer reaches another one.
    EXPECT_EQ(library->highlightedChip(), nullptr);
    send(dragAt(chipAt(3).x, chipAt(3).y));
    EXPECT_TRUE(library->chip(3)->isSelected());
    send(dragAt(chipAt(8).x, chipAt(8).y));
    EXPECT_FALSE(library->chip(3)->isSelected());
    EXPECT_TRUE(library->chip(8)->isSelected());
    send(releaseAt(chipAt(8).x, chipAt(8).y));
    EXPECT_FALSE(library->chip(8)->isSelected());
    EXPECT_EQ(log.events, (std::vector<std::string>{"started 0", "dropped 8"}));
    // Dropped back on itself, the current chip only loses the highlight.
    send(press(chipAt(0).x, chipAt(0).y));
    send(releaseAt(chipAt(0).x, chipAt(0).y));
    // The third event is the second start. Neither a drop nor a click is sent for chip 0.
    EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(LibraryTest, AChipShowsItsColourThroughItsMaskAndItsSelectedImageNeedsAHighlight) {
    om::RefPtr<ilImage> red(toolkit_test::solidImage(35, 35, 0xff0000ffu).get());
    library->setChipImage(4, red.get());
    TpColorChipItemRep* rep = library->chip(4)->chipRep();
    omUI::Image* normal = rep->imageForState(0);
    ASSERT_NE(normal, nullptr);
    auto* pixels = dynamic_cast<ilKVMemoryImg*>(normal->image());
    ASSERT_NE(pixels, nullptr);
    // The middle is the colour; the corner lies outside the chip's rounded mask.
    EXPECT_EQ(toolkit_test::pixelAt(pixels, 17, 17), 0xff0000ffu);
    // The shift leaves the alpha byte alone: the corner has to be fully transparent, whatever
    // colour its other bytes hold.
    EXPECT_EQ(toolkit_test::pixelAt(pixels, 0, 0) >> 24, 0u);
    rep->setImageNames(omString::IString(u"colorChip_bkg_transparent.png"), omString::IString(),
                       omString::IString(u"colorChip_normal_mask.png"), omString::IString());
    // With these names the rep has nothing for state 2 and returns null; it does not fall back to
    // the normal image, so a caller must test the pointer before drawing.
    EXPECT_EQ(rep->imageForState(2), nullptr);
}

// ---- the pane and its controller ---------------------------------------------------------------------------

TpColorPalettePane* g_pane = nullptr;

class PaneTest : public pane_test::PaneTest {
protected:
    PaneTest() {
        // The pointer outlives a test, so it is cleared before the destructor could take an
        // earlier test's pane for this one's.
        g_pane = nullptr;
        // The maker notes the pane it creates, and the second function recognises that pane. Both
        // use the global and capture nothing, so the registration, which the destructor leaves in
        // place, holds no pointer to a finished fixture.
        TpPaneMgr::instance().registerMaker(
            TpPaneMgr::kColorPalettePane, [] { return g_pane = new TpColorPalettePane; },
            [](TpPane* p) { return p == g_pane; });
        TpColorPalettePaneController::setHooks(TpColorPalettePaneController::Hooks());
        // A fresh state: brush-colour mode, libraries hidden, opaque black.
        Controller& c = controller();
        // The controller is shared by all the tests in the process, so its state is put back by
        // hand. The mode comes first because brush-colour mode takes the view's paint colour,
        // which the black set below then replaces.
        c.setBaseMode(0);
        // The switch only toggles, so it is clicked just when the libraries are showing.
        if (c.librariesShown()) {
            c.librarySwitchClicked();
        }
        c.setOpacity(100, true);
        c.syncColor(PaintColor{0, 0, 0, 1}, true);
        // The presets are shared as well, and some tests overwrite them.
        TpColorPresets::instance().resetAll();
    }
    ~PaneTest() override {
        // The pane is closed through the controller before its window goes, so the controller
        // doesn't go on believing that it is open.
        controller().closeIfOpen();
        // The pointer stays null in a test that never makes a pane.
        if (g_pane != nullptr && g_pane->hasImplementation()) {
            g_pane->destroyImplementation();
        }
        // Some tests install hooks that capture their local variables by reference; those must not
        // be called by the next test.
        TpColorPalettePaneController::setHooks(TpColorPalettePaneController::Hooks());
    }
    using Controller = TpColorPalettePaneController;
    static Controller& controller() { return Controller::instance(); }
    TpColorPalettePane* open(double x, double y) {
        // The anchor has to be known before the opening, since refreshPane centres the wheel on
        // it.
        controller().showAt(x, y);
        controller().refreshPane();
        return controller().palettePane();
    }
    // The wheel's bottom-left corner on the screen (toolkit units, y up).
    omLinear::Point2d wheelOnScreen(TpColorPalettePane* pane) const {
        const omUI::Rectangle f = pane->frame();
        // Cells are 150 by 175 and numbered from the bottom left, two to a row: cell 1 is to the
        // right of cell 0, cell 2 above it, and cell 3 adds 150 across and 175 up.
        const int cell = pane->paletteCell();
        return {f.x() + (cell % 2) * 150.0, f.y() + (cell / 2) * 175.0};
    }
};

TEST_F(PaneTest, TheFirstOpeningCentresTheWheelOnTheAnchorInsideTheMainWindow) {
    TpColorPalettePane* pane = open(400, 300);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->hasImplementation());
    EXPECT_TRUE(controller().isOpen());
    // The main window's client area starts at (100, 100) on the screen, and the wheel's centre is
    // 75 across and 87 up from its corner. Anchor (400, 300) therefore puts the corner at (425,
    // 313).
    EXPECT_EQ(pane->frame().x(), 100 + 400 - 75);
    EXPECT_EQ(pane->frame().y(), 100 + 300 - 87);
    // A point past the main window's right edge keeps the wheel inside it.
    controller().showAt(5000, 300);
    // The pane is already open, so showAt moves it at once. The window is 1200 wide, so the
    // wheel's left edge stops at 1150, where its right edge meets the window's.
    EXPECT_EQ(pane->frame().x(), 100 + 1200 - 150);
}

TEST_F(PaneTest, TheLibrariesGoWhereTheMainWindowHasRoomAndTheWheelKeepsItsPlaceWhenTheyComeAndGo) {
    struct Case {
        const char* where;
        double x, y;
        int32_t flatOnly, both;
    };
    const Case cases[] = {
        {"middle", 500, 400, 131, 199},
        {"near the bottom", 500, 100, 35, 103},
        {"near the right edge", 1150, 400, 131, 151},
        {"near the bottom right", 1150, 100, 35, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The mode decides which libraries the switch brings in: the flat one alone for the brush
        // colour, both for a gradient. That is why each place has two expected codes.
        for (int mode : {0, 2}) {
            controller().setBaseMode(mode);
            TpColorPalettePane* pane = open(c.x, c.y);
            // Taken while the wheel is alone. When the libraries come, the frame grows and the
            // wheel may land in another cell, but its place on the screen has to stay the same.
            const omLinear::Point2d before = wheelOnScreen(pane);
            controller().librarySwitchClicked();
            EXPECT_EQ(pane->arrangementCode(), mode == 0 ? c.flatOnly : c.both);
            EXPECT_EQ(pane->currentArrangement(), TpColorPalettePane::arrangements().at(pane->arrangementCode()));
            EXPECT_EQ(wheelOnScreen(pane).x, before.x);
            EXPECT_EQ(wheelOnScreen(pane).y, before.y);
            controller().librarySwitchClicked();
            // Code 1 is the wheel alone, so the frame's corner and the wheel's corner coincide
            // again.
            EXPECT_EQ(pane->arrangementCode(), 1);
            EXPECT_EQ(pane->frame().x(), before.x);
            EXPECT_EQ(pane->frame().y(), before.y);
            // The next case has to open the pane anew at its own anchor, not continue with this
            // one.
            controller().closeIfOpen();
        }
    }
}

TEST_F(PaneTest, TheFadeHoldsAQuarterSecondReachesNothingAtPointFourAndAnItemEventCancelsIt) {
    TpColorPalettePane* pane = open(500, 400);
    pane->onLeave();
    EXPECT_TRUE(pane->isFadeRunning());
    // The ticks are called by hand, so the test doesn't wait. One tick stands for 0.01 s, and 25
    // of them make the quarter second without a change.
    for (int tick = 1; tick <= 25; ++tick) {
        pane->fadeTick();
    }
    EXPECT_NEAR(pane->windowOpacity(), 1.0f, 1e-5);
    pane->fadeTick();
    // After the hold, the opacity is the time left until 0.4 s divided by 0.15. Tick 26 is 0.26 s,
    // which gives 0.14 / 0.15, about 0.93.
    EXPECT_NEAR(pane->windowOpacity(), 0.14f / 0.15f, 1e-4);
    // Back over the pane: opaque again, no fade.
    omUI::MouseEvent move = pane_test::mouseAt(*pane, 10, 10, 0, 0);
    pane->onMouseEvent(move);
    EXPECT_FLOAT_EQ(pane->windowOpacity(), 1.0f);
    EXPECT_FALSE(pane->isFadeRunning());

    pane->onLeave();
    // The fade starts again from zero: counted on from the 26 ticks above, it would have closed
    // the pane long before tick 39. At tick 39 the opacity is 0.01 / 0.15, about 0.07.
    for (int tick = 1; tick <= 39; ++tick) {
        pane->fadeTick();
    }
    EXPECT_TRUE(controller().isOpen());
    EXPECT_LT(pane->windowOpacity(), 0.1f);
    pane->fadeTick();
    EXPECT_FALSE(controller().isOpen());
    EXPECT_FALSE(pane->isVisible());
    // The window is made opaque again as it closes; otherwise the next opening would show an
    // invisible pane.
    EXPECT_FLOAT_EQ(pane->windowOpacity(), 1.0f);
}

TEST_F(PaneTest, TypingTheOpacityKeepsThePaneFromFadingAndTheIdleTimerFadesIt) {
    TpColorPalettePane* pane = open(500, 400);
    // Stands for the user starting to type in the opacity field. While that lasts, leaving the
    // pane must not take the field away.
    pane->wheel()->opacityEditing.emitBool(true);
    pane->onLeave();
    EXPECT_FALSE(pane->isFadeRunning());
    pane->wheel()->opacityEditing.emitBool(false);
    EXPECT_TRUE(controller().isIdleTimerRunning());
    // Called directly in place of the five seconds' wait. The timer stops when it fires, and from
    // there the fade takes over.
    controller().idleTimerFired();
    EXPECT_FALSE(controller().isIdleTimerRunning());
    EXPECT_TRUE(pane->isFadeRunning());
}

// The wheel's buttons answer a click made through the pane, as the pointer makes it: the press and the
// release reach the button under them, not only the wheel around it.
TEST_F(PaneTest, TheWheelsButtonsAnswerAClickThroughThePane) {
    int picks = 0;
    Controller::Hooks hooks;
    hooks.startScreenPick = [&] { ++picks; };
    hooks.brushUsesPaintColor = [] { return true; };
    hooks.paintColor = [] { return PaintColor{0.2f, 0.4f, 0.6f, 1}; };
    Controller::setHooks(hooks);
    TpColorPalettePane* pane = open(500, 400);
    // At a point of the wheel, wherever the arrangement put it.
    const auto click = [&](double x, double y) {
        // The cell is looked up at each click, because showing or hiding the libraries can move
        // the wheel to another cell of the pane.
        x += (pane->paletteCell() % 2) * 150.0;
        y += (pane->paletteCell() / 2) * 175.0;
        omUI::MouseEvent down = pane_test::mouseAt(*pane, x, y, omUI::kLeftButton, omUI::kLeftButton, 1);
        pane->onMouseEvent(down);
        omUI::MouseEvent up = pane_test::mouseAt(*pane, x, y, omUI::kLeftButton, 0, 1);
        pane->onMouseEvent(up);
    };
    click(132, 145);  // the library switch, top right
    EXPECT_TRUE(controller().librariesShown());
    click(132, 145);
    EXPECT_FALSE(controller().librariesShown());
    click(12, 32);  // the picker, bottom left
    EXPECT_EQ(picks, 1);
    click(132, 29);  // the transparent-colour toggle, bottom right
    // No setColorEditorMode hook is installed here, so no editor answers with a colour: the
    // controller sets the transparent marker by itself.
    EXPECT_TRUE(near(controller().currentColor(), Controller::kTransparent));
}

struct ColourSpy {
    std::vector<PaintColor> colours;
    std::vector<std::vector<GradientStop>> gradients;
    CallbackList trackingCallbacks;
    // Stores a copy, so that the recorded colours keep their values when the controller's current
    // colour moves on.
    void colour(const PaintColor& c) { colours.push_back(c); }
    void gradient(const std::vector<GradientStop>& g) { gradients.push_back(g); }
};

TEST_F(PaneTest, AFlatChipOfTheCurrentColourSendsNothingAndAnotherOneIsCommittedOnce) {
    ColourSpy spy;
    omRTB::connect(controller().colorChangedCallbacks, &spy, &ColourSpy::colour);
    open(500, 400);
    // Chip 0 is the current colour, so chips count from 1 and presets from 0: chip 1 is preset 0
    // and chip 9 is preset 8.
    const PaintColor first = TpColorPresets::instance().flatColor(0);
    controller().flatChipClicked(1);
    // The spy was connected before the opening, so a count of one also shows that opening the pane
    // commits no colour.
    ASSERT_EQ(spy.colours.size(), 1u);
    EXPECT_TRUE(near(spy.colours[0], first));
    EXPECT_TRUE(near(controller().palettePane()->wheel()->currentColor(), PaintColor{first.red, first.green, first.blue, 1}));
    controller().flatChipClicked(1);
    EXPECT_EQ(spy.colours.size(), 1u);
    // The current colour dropped on chip 9 becomes that preset.
    controller().colorDroppedOnFlatChip(9);
    EXPECT_TRUE(near(TpColorPresets::instance().flatColor(8), first));
}

// The colour editor answers a mode change at once with the new current colour, as in the program; the
// toggle then shows the colour a click on it switches back to.
TEST_F(PaneTest, TheTransparentToggleTwiceReturnsToThePaintColourAtFullOpacity) {
    const PaintColor paint{0.2f, 0.4f, 0.6f, 1};
    Controller::Hooks hooks;
    bool transparent = false;
    hooks.paintColor = [&] { return paint; };
    hooks.isTransparentSelected = [&] { return transparent; };
    std::vector<int32_t> modes;
    hooks.setColorEditorMode = [&](int32_t mode) {
        modes.push_back(mode);
        // Set before the sync, which runs while the controller is still inside its call to this
        // hook: isTransparentSelected must already answer for the new mode when the toggle chooses
        // its colour.
        transparent = mode == 3;
        controller().syncColor(transparent ? Controller::kTransparent : paint, false);
    };
    Controller::setHooks(hooks);
    TpColorPalettePane* pane = open(500, 400);
    controller().syncColor(paint, true);
    TpColorTransparencyButton* toggle = pane->wheel()->transparentToggle();
    EXPECT_TRUE(near(toggle->shownColor(), Controller::kTransparent));
    controller().transparentClicked();
    EXPECT_TRUE(near(controller().currentColor(), Controller::kTransparent));
    // The transparent marker has alpha 0, and the opacity follows it; the way back must restore
    // 100 and not leave the paint colour invisible.
    EXPECT_EQ(controller().opacity(), 0);
    EXPECT_TRUE(near(toggle->shownColor(), paint));
    controller().transparentClicked();
    EXPECT_TRUE(near(controller().currentColor(), paint));
    EXPECT_EQ(controller().opacity(), 100);
    EXPECT_TRUE(near(toggle->shownColor(), Controller::kTransparent));
    // One request to the editor for each click: the sync that the hook makes must not ask for a
    // mode again.
    EXPECT_EQ(modes, (std::vector<int32_t>{3, 1}));
}

TEST_F(PaneTest, AGradientPresetSelectsItsStopByItsLengthAndAnEmptyOneIsNotApplied) {
    ColourSpy spy;
    omRTB::connect(controller().gradientChangedCallbacks, &spy, &ColourSpy::gradient);
    controller().setBaseMode(2);
    auto stops = [](int n) {
        TpGradientStops s;
        for (int i = 0; i < n; ++i) {
            // Positions are spread evenly from 0 to 1: five stops lie at 0, 0.25, 0.5, 0.75 and 1.
            // A single stop takes 0, which avoids dividing by n - 1 = 0. The 0.8 is what comes
            // back as opacity 80.
            s.push_back(TpGradientStop{float(i) / 4, 0.5f, 0.5f, 0.8f, n > 1 ? float(i) / float(n - 1) : 0.0f});
        }
        return s;
    };
    struct Case {
        int stops;
        int32_t selected;
    };
    // The chosen stop depends on the length but is not simply the last: two stops select the
    // second, five the fourth, and one its only stop.
    const Case cases[] = {{2, 1}, {5, 3}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stops);
        TpColorPresets::instance().setGradientStops(0, stops(c.stops));
        controller().gradientChipClicked(1);
        EXPECT_EQ(controller().selectedStop(), c.selected);
        EXPECT_EQ(controller().gradient().size(), size_t(c.stops));
        EXPECT_EQ(controller().opacity(), 80);
    }
    // One event for each click; changing the mode or storing a preset sends none.
    EXPECT_EQ(spy.gradients.size(), 3u);
    TpColorPresets::instance().setGradientStops(0, TpGradientStops());
    controller().gradientChipClicked(1);
    EXPECT_EQ(spy.gradients.size(), 3u);
    // The empty preset leaves the single stop of the last case in place, so the selected index
    // still points at a stop.
    EXPECT_EQ(controller().gradient().size(), 1u);
    // An index past the stops is ignored.
    controller().selectStop(4);
    EXPECT_EQ(controller().selectedStop(), 0);
}

TEST_F(PaneTest, InGradientModeACommandColoursAlphaBecomesTheOpacityAndTheColourOpaque) {
    PaintColor colour{0.5f, 0.25f, 0.1f, 0.4f};
    controller().prepareCommandColor(colour);
    // In brush-colour mode the colour passes through unchanged, alpha included.
    EXPECT_FLOAT_EQ(colour.alpha, 0.4f);
    controller().setBaseMode(2);
    controller().prepareCommandColor(colour);
    EXPECT_FLOAT_EQ(colour.alpha, 1.0f);
    // The fixture set the opacity to 100, so this 40 comes from the colour's alpha of 0.4. The
    // alpha moves to the opacity and is not applied a second time in the colour.
    EXPECT_EQ(controller().opacity(), 40);
}

}  // namespace

namespace {

struct StopsSpy {
    std::vector<std::vector<GradientStop>> edits;
    CallbackList trackingCallbacks;
    void edited(const std::vector<GradientStop>& stops) { edits.push_back(stops); }
};

TEST_F(PaneTest, TheGradientToolsPaletteSetsTheModeAndStopsAndHearsAppliedPresets) {
    // Comes before the registration below, so that the fixture's maker is the last one in place
    // and g_pane follows the pane this test opens.
    installColorPalettePane(false);
    // The fixture's panes, whose windows it ends.
    TpPaneMgr::instance().registerMaker(
        TpPaneMgr::kColorPalettePane, [] { return g_pane = new TpColorPalettePane; }, [](TpPane* p) { return p == g_pane; });
    TpGradientColorPalette& palette = TpGradientColorPalette::current();
    StopsSpy spy;
    omRTB::connect(palette.stopsEdited, &spy, &StopsSpy::edited);
    palette.setMode(2);
    EXPECT_EQ(controller().mode(), 2);
    const std::vector<GradientStop> stops = {{PaintColor{1, 0, 0, 0.5f}, 0.0f}, {PaintColor{0, 0, 1, 1}, 1.0f}};
    palette.setStops(stops, 0);
    EXPECT_EQ(controller().gradient().size(), 2u);
    // The first stop's alpha of 0.5 is split off as the opacity, and the current colour keeps the
    // red at alpha 1.
    EXPECT_EQ(palette.opacity(), 50);
    EXPECT_TRUE(near(controller().currentColor(), PaintColor{1, 0, 0, 1}));
    controller().gradientChipClicked(2);
    // Setting the stops from the tool's side is not reported back as an edit; only the applied
    // preset is. An echo would make the tool answer its own change.
    ASSERT_EQ(spy.edits.size(), 1u);
    // Chip 2 is preset 1, counted as for the flat chips.
    EXPECT_EQ(spy.edits[0].size(), TpColorPresets::instance().gradientStops(1).size());
    palette.showPopup(400, 300);
    EXPECT_TRUE(palette.isPopupOpen());
    palette.closePopup();
    EXPECT_FALSE(palette.isPopupOpen());
    // The controller and the installed palette outlast the test, so brush-colour mode is restored
    // through the palette first and the palette is removed last; the reference above must not be
    // used after that.
    palette.setMode(0);
    TpGradientColorPalette::install(nullptr);
}

}  // namespace
