/*
 * Turns pointer events into hue, saturation and lightness and paints the wheel from them.
 * handleMouse passes a press, its drag steps and its release to press, drag and endGesture, which
 * update the gesture, emit the matching callback and repaint. Painting runs from render or
 * renderSplit, which prepare the centre colour, to compose, which stacks the layers on the canvas
 * and hands it to the rep. loadImages has to come first, since without a canvas and a wheel mask
 * the render calls do nothing. The swatch button paints itself in a similar way, with its own mask
 * and ground.
 */
#include "UI/Panes/ColorPalette/ColorPaletteLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/ColorSpace.h"
#include "Commands/CommandManager/CommandRegistry.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneButton.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneRegulator.h"

using omString::CString;
using omString::IString;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = kPi / 6;
// The hues at the ring's twelve 30-degree steps and the full turn.
constexpr double kHueBreaks[13] = {0, 23, 34, 47, 60, 78, 117, 191, 208, 235, 277, 323, 360};
// Kept squared so that regionAt can compare squared distances without taking a root.
constexpr double kRingInnerSquared = 37.0 * 37.0, kRingOuterSquared = 56.0 * 56.0;
constexpr double kDiamondRadius = 34;
constexpr double kSnapAngle = 0.0872664600610733;  // 5 degrees
// Near the middle of the ring, between its radii of 37 and 56.
constexpr double kMarkerRadius = 46;
// These two numbers serve here to look up labels and to recognise a shortcut change; the clicks
// themselves leave as callbacks.
constexpr int32_t kPickerCommand = 2040;
constexpr int32_t kTransparentCommand = 2041;

// The last step is 2 pi itself rather than twelve rounded steps, so the final interval ends
// exactly at the full turn that angleOf adds.
double stepAngle(int k) { return k < 12 ? k * kStep : 2 * kPi; }

IString localized(const char16_t* key) {
    // current is read again after instance() has been called; if it is still null, the key itself
    // serves as the text.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(IString(key))
                                                 : IString(key);
}

om::RefPtr<ilImage> image(const om::RefPtr<ilKVMemoryImg>& from) { return om::RefPtr<ilImage>(from.get()); }

om::RefPtr<ilImage> load(const char16_t* name) { return image(loadUIImage(IString(name))); }

om::RefPtr<ilImage> mask(const char16_t* name) {
    om::RefPtr<ilImage> picture = load(name);
    // A picture that fails to load gives a null mask, and the callers then leave out the scratch
    // that depends on it.
    return picture ? image(createAlphaMask(picture.get())) : nullptr;
}

// The source drawn over the target, its bottom-left corner at (x, y).
void drawOver(ilImage* target, ilImage* source, int32_t x = 0, int32_t y = 0) {
    // Null on either side is a no-op, so compose can pass layers that are absent without testing
    // them.
    if (target == nullptr || source == nullptr) {
        return;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(1);
    blender->rect_copy(x, y, source->size.x, source->size.y, source, 0, 0, nullptr);
}

// The scratch filled with the colour over the checker, then cut by the mask.
void fillCut(ilImage* scratch, ilImage* checker, ilImage* cut, const PaintColor& colour) {
    if (scratch == nullptr) {
        return;
    }
    fillImage(scratch, colour);
    if (checker != nullptr) {
        om::RefPtr<ilKVMemoryImg> over = composeImageOver(scratch, checker);
        // The composed picture is a separate image. The scratch is cleared before that picture is
        // drawn back, because drawOver blends with what is already there and the plain fill would
        // show through wherever the picture is not opaque.
        fillImage(scratch, PaintColor{0, 0, 0, 0});
        drawOver(scratch, over.get());
    }
    // The cut comes last so that it also trims the checker. A scratch that exists implies a usable
    // mask: renderSplit pairs each scratch with the mask it was made from, and render has already
    // tested the wheel mask.
    blendImageInto(cut, scratch);
}

int32_t roundHalfAway(double v) { return int32_t(std::lround(v)); }

}  // namespace

// Finds the interval holding the hue and interpolates within its 30 degrees. Hue 28.5 lies halfway
// between 23 and 34, so it lands halfway between 30 and 60 degrees, at 45.
double hueToAngle(double hue) {
    for (int k = 0; k < 12; ++k) {
        if (kHueBreaks[k] <= hue && hue < kHueBreaks[k + 1]) {
            return stepAngle(k) + (stepAngle(k + 1) - stepAngle(k)) / (kHueBreaks[k + 1] - kHueBreaks[k]) * (hue - kHueBreaks[k]);
        }
    }
    // Reached by 360, which the half-open intervals leave out and which gives 2 pi here, and by
    // hues outside the table, which are converted linearly.
    return hue * kPi / 180;
}

// The inverse of hueToAngle over the same intervals: 45 degrees is halfway through the second step
// and gives 23 + 11 / 2 = 28.5. A full turn falls through to the last line and gives 360.
double angleToHue(double angle) {
    for (int k = 0; k < 12; ++k) {
        if (stepAngle(k) <= angle && angle < stepAngle(k + 1)) {
            return kHueBreaks[k] + (kHueBreaks[k + 1] - kHueBreaks[k]) / kStep * (angle - stepAngle(k));
        }
    }
    return angle * 180 / kPi;
}

// The result is premultiplied, and the input's own alpha plays no part: (1, 0.5, 0) at 50 percent
// becomes (0.5, 0.25, 0) with alpha 0.5.
PaintColor withOpacity(const PaintColor& colour, int32_t percent) {
    const float f = float(percent) / 100.0f;
    PaintColor c{colour.red * f, colour.green * f, colour.blue * f, f};
    c.clamp();
    return c;
}

// ---- TpColorTransparencyButton -----------------------------------------------------------------------------

TpColorTransparencyButton::TpColorTransparencyButton(uint32_t kind, const CString& name)
    : omUI::WindowLayoutItem(name), m_kind(kind), m_rep(new omUI::GenericLayoutItemRep(name)) {
    setRep(m_rep.get());
    loadImages();
    // The ground itself, through a composed copy: the rep swaps the red and blue bytes of what it shows
    // in place, and the ground must stay as loaded for the swatches composed over it later.
    setColor(m_shown, true);
}

TpColorTransparencyButton::~TpColorTransparencyButton() = default;

void TpColorTransparencyButton::loadImages() {
    m_mask = mask(u"Regulator_transparency_colorToggle_mask.png");
    m_swatch = m_mask ? image(blankImageLike(m_mask.get())) : nullptr;
    m_ground = load(u"Regulator_transparency_bkg.png");
}

void TpColorTransparencyButton::setColor(const PaintColor& colour, bool force) {
    // The constructor and repaintSwatch pass the colour already held, so they have to force the
    // repaint or this test would end it.
    if (sameColor(colour, m_shown) && !force) {
        return;
    }
    m_shown = colour;
    ++m_repaints;
    if (!m_swatch) {
        return;
    }
    // Colour first, then the mask, then the ground beneath: masking after the ground was added
    // would cut the ground as well.
    fillImage(m_swatch.get(), colour);
    blendImageInto(m_mask.get(), m_swatch.get());
    if (m_ground) {
        m_swatch = image(composeImageOver(m_swatch.get(), m_ground.get()));
    }
    m_rep->setStateImages(m_swatch.get(), m_swatch.get(), m_swatch.get(), m_swatch.get());
    // From here on swatch() gives the new blank scratch, not the picture on show. Filling the old
    // one again would paint into the image just handed to the rep.
    m_rep->markDirty();
    // The next colour is filled into a scratch of the mask's size again.
    m_swatch = m_swatch ? image(blankImageLike(m_mask.get())) : nullptr;
}

bool TpColorTransparencyButton::handleMouse(omUI::MouseEvent& event) {
    if (findItemAt(event) != this) {
        return false;
    }
    // The press is taken without a signal; the release emits. A release with a click count of 2
    // emits doubleClicked in place of clicked, never both.
    if (event.isButtonRelease()) {
        (event.clickCount() == 2 ? doubleClicked : clicked).emitUInt(m_kind);
    }
    return true;
}

// ---- TpColorPaletteLayout ----------------------------------------------------------------------------------

TpColorPaletteLayout::TpColorPaletteLayout(const CString& name, omUI::EditBox* editBox, TpPane* pane)
    : omUI::WindowLayout(name, kVertical), m_pane(pane) {
    setSize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    setInteractive(true);
    m_rep = om::RefPtr<omUI::GenericLayoutItemRep>(new omUI::GenericLayoutItemRep("ColorPalette.Layout.Rep"));
    setRep(m_rep.get());

    m_librarySwitch = om::RefPtr<TpToggleButton>(new TpToggleButton(kLibrarySwitch, "ColorPalette.Layout.ColorLibSwitch", pane));
    m_librarySwitch->setOnOffItemImages(u"colorLib_over.png", u"colorLib_over.png", u"colorLib.png", u"colorLib.png");
    m_librarySwitch->setLabel(localized(u"Show/Hide Palettes"));
    m_transparentToggle = om::RefPtr<TpColorTransparencyButton>(
        new TpColorTransparencyButton(kTransparentToggle, "ColorPalette.Layout.ColorTransparent"));
    m_pickerButton = om::RefPtr<TpButton>(new TpButton(kPicker, "ColorPalette.Layout.ColorPicker", pane));
    m_pickerButton->setImages(u"color_palette_picker_new.png", u"color_palette_picker_over_new.png",
                              u"color_palette_picker_over_new.png");
    m_pickerButton->setLabel(commandRegistry().commandLabel(kPickerCommand));
    m_regulator = om::RefPtr<TpRegulator>(new TpRegulator(editBox, pane));
    m_regulator->setRep(new TpPaneGenericItemRep("ColorRegulatorBorderRep",
                                                 IString(u"color_palette_Regulator_opacity_bkg_normal.png"),
                                                 IString(u"color_palette_Regulator_opacity_bkg_active.png"),
                                                 IString(u"color_palette_Regulator_opacity_bkg_normal.png"), IString()));
    m_regulator->setLimits(100, 0);
    m_regulator->setValueQuiet(100, false);
    // The connection below reports later shortcut changes only, so the first label is set by hand.
    refreshToggleTooltip(kTransparentCommand);

    // The controls' places: the switch top right, the toggle and the regulator sharing the bottom right
    // (one shown at a time), the picker bottom left.
    struct Place {
        omUI::WindowLayoutItem* item;
        int x, y, w, h;
    };
    for (const Place& p : {Place{m_librarySwitch.get(), 120, 133, 24, 24}, Place{m_transparentToggle.get(), 120, 17, 24, 24},
                           Place{m_pickerButton.get(), 0, 16, 25, 33}, Place{m_regulator.get(), 120, 11, 24, 24}}) {
        p.item->setPosition(p.x, p.y);
        p.item->setSize(p.w, p.h);
        addItem(p.item);
    }
    m_regulator->setFixedSize(24, 24);

    omRTB::connect(m_librarySwitch->clickedCallbacks, this, &TpColorPaletteLayout::controlClicked);
    omRTB::connect(m_pickerButton->clickedCallbacks, this, &TpColorPaletteLayout::controlClicked);
    omRTB::connect(m_transparentToggle->clicked, this, &TpColorPaletteLayout::controlClicked);
    omRTB::connect(m_regulator->regulatorChanged, this, &TpColorPaletteLayout::regulatorValueChanged);
    omRTB::connect(m_regulator->editingChanged, this, &TpColorPaletteLayout::editingChanged);
    m_registryConnection =
        omRTB::connect(commandRegistry().shortcutChanged, this, &TpColorPaletteLayout::refreshToggleTooltip);

    // The order matters: setColor paints the first picture, and without the canvas made by
    // loadImages it would store the colour and draw nothing. The starting colour is pure blue.
    loadImages();
    setColor(PaintColor{0, 0, 1, 1});
}

TpColorPaletteLayout::~TpColorPaletteLayout() { trackingCallbacks.clear(); }

void TpColorPaletteLayout::refreshToggleTooltip(int32_t command) {
    if (command == kTransparentCommand) {
        m_transparentToggle->setLabel(commandRegistry().commandLabel(kTransparentCommand));
    }
}

void TpColorPaletteLayout::controlClicked(uint32_t kind) {
    switch (kind) {
        case kPicker: pickerClicked.emitVoid(); break;
        case kLibrarySwitch: librarySwitchClicked.emitVoid(); break;
        case kTransparentToggle: transparentClicked.emitVoid(); break;
        default: break;
    }
}

// Replaces the masks, layers and scratches but paints nothing, so a reload needs renderCurrent
// afterwards. Each scratch takes its size from its mask and stays null when the mask is missing.
void TpColorPaletteLayout::loadImages() {
    m_wheelMask = mask(u"color_palette_mask_new.png");
    m_canvas = m_wheelMask ? image(blankImageLike(m_wheelMask.get())) : nullptr;
    m_background = load(u"color_palette_new.png");
    m_lastMask = mask(u"color_palette_bkg_last_mask_new.png");
    m_lastScratch = m_lastMask ? image(blankImageLike(m_lastMask.get())) : nullptr;
    m_currentMask = mask(u"color_palette_bkg_current_mask_new.png");
    m_currentScratch = m_currentMask ? image(blankImageLike(m_currentMask.get())) : nullptr;
    m_diamondMask = mask(u"color_palette_diamond_mask_new.png");
    m_diamondScratch = m_diamondMask ? image(blankImageLike(m_diamondMask.get())) : nullptr;
    m_hueRing = load(u"color_palette_hue_new.png");
    m_marker = load(u"color_palette_hue_indicator_new.png");
    m_opacityBackground = load(u"color_palette_bkg_opacity_mask.png");
}

PaintColor TpColorPaletteLayout::currentColor() const {
    const ColorTriple rgb = hslToRgb(ColorTriple(m_hue, m_saturation, m_lightness));
    PaintColor c{rgb.c0, rgb.c1, rgb.c2, 1.0f};
    c.clamp();
    return c;
}

void TpColorPaletteLayout::setColor(const PaintColor& colour) {
    const ColorTriple hsl = rgbToHsl(ColorTriple(colour.red, colour.green, colour.blue));
    // A negative hue from the conversion is stored as 0, because the ring's table starts there.
    m_hue = hsl.c0 < 0 ? 0.0f : hsl.c0;
    m_saturation = hsl.c1;
    m_lightness = hsl.c2;
    // Paints without emitting any of the layout's colour callbacks, so a listener can set the
    // colour without being called back by it.
    render(withOpacity(currentColor(), m_opacity));
}

void TpColorPaletteLayout::setOpacity(int32_t percent) {
    // Stored as given; the regulator is then brought to the same number and the centre is
    // repainted with it.
    m_opacity = percent;
    m_regulator->setValueQuiet(percent, false);
    if (m_pane != nullptr) {
        m_pane->redrawItem(m_regulator.get(), false, false);
    }
    render(withOpacity(currentColor(), m_opacity));
}

void TpColorPaletteLayout::setTransparencyMode(int32_t mode) {
    // The held mode starts at -1, so the first call takes effect even for mode 0. A number outside
    // 0 to 2 is stored but leaves the visibility alone.
    if (mode == m_transparencyMode) {
        return;
    }
    switch (mode) {
        case 0:
            m_transparentToggle->setVisible(true);
            m_regulator->setVisible(false);
            break;
        case 1:
            m_transparentToggle->setVisible(false);
            m_regulator->setVisible(false);
            break;
        case 2:
            m_transparentToggle->setVisible(false);
            m_regulator->setVisible(true);
            break;
        default: break;
    }
    m_transparencyMode = mode;
}

void TpColorPaletteLayout::showButtons() {
    for (omUI::WindowLayoutItem* item : {static_cast<omUI::WindowLayoutItem*>(m_transparentToggle.get()),
                                          static_cast<omUI::WindowLayoutItem*>(m_librarySwitch.get())}) {
        // Acts on the items directly and leaves the held transparency mode and the regulator as
        // they are.
        item->setVisible(true);
        item->setInteractive(true);
    }
}

void TpColorPaletteLayout::setTransparentSwatch(const PaintColor& colour) { m_transparentToggle->setColor(colour, false); }

void TpColorPaletteLayout::renderCurrent() { render(withOpacity(currentColor(), m_opacity)); }

// Forced, because the colour is the one already shown; this is how a swatch whose images were
// loaded again gets painted.
void TpColorPaletteLayout::repaintSwatch() { m_transparentToggle->setColor(m_transparentToggle->shownColor(), true); }

// ---- geometry ----------------------------------------------------------------------------------------------

TpColorPaletteLayout::Region TpColorPaletteLayout::regionAt(double x, double y) const {
    const double dx = x - kCentreX, dy = y - kCentreY;
    const double d2 = dx * dx + dy * dy;
    // The ring includes both of its edges. The diamond reaches at most 34 from the centre, short
    // of the ring's 37, so the two never overlap. From the centre, (0, 50) is on the ring as 2500
    // lies between 1369 and 3136, (20, 10) is in the diamond as 30 is at most 34, and (25, 25) is
    // in neither.
    if (d2 >= kRingInnerSquared && d2 <= kRingOuterSquared) {
        return kRing;
    }
    return std::fabs(dx) + std::fabs(dy) <= kDiamondRadius ? kDiamond : kNone;
}

double TpColorPaletteLayout::angleOf(double x, double y) const {
    // atan2 rather than atan of the quotient: the same angle, also straight above or below the centre.
    double a = std::atan2(y - kCentreY, x - kCentreX);
    // atan2 gives -pi to pi, while the interval search in angleToHue starts at 0, so the lower
    // half is moved up by a full turn.
    if (a < 0) {
        a += 2 * kPi;
    }
    return a;
}

void TpColorPaletteLayout::slFromPoint(double x, double y, float& saturation, float& lightness) const {
    // Lightness runs from 0 at the bottom corner to 1 at the top. Saturation is the position
    // across the diamond's width at that height, which is 68 in the middle and 0 at the two tips.
    // The point (83.5, 70) gives lightness 0.25, a width of 34 and saturation 8.5 / 34 + 0.5 =
    // 0.75.
    const double l = (y - kCentreY) / (2 * kDiamondRadius) + 0.5;
    const double width = (0.5 - std::fabs(l - 0.5)) * (4 * kDiamondRadius);
    // At the very tip the width is 0 and the division has no meaning; black and white look the
    // same at any saturation, so the middle value is used.
    const double s = width != 0 ? (x - kCentreX) / width + 0.5 : 0.5;
    lightness = float(std::clamp(l, 0.0, 1.0));
    saturation = float(std::clamp(s, 0.0, 1.0));
}

void TpColorPaletteLayout::constrainToDiamond(double& x, double& y) const {
    const double dx = x - kCentreX, dy = y - kCentreY;
    if (std::fabs(dx) + std::fabs(dy) <= kDiamondRadius) {
        return;
    }
    const double angle = angleOf(x, y);
    // The quarter turn to snap to. Adding the snap angle before truncating lets an angle just
    // short of an axis reach it: 87 degrees becomes 92 and gives 90, and 358 becomes 363 and gives
    // 360. An angle of 100 also gives 90, but is 10 degrees away and fails the test below.
    const double multiple = std::trunc((angle + kSnapAngle) / (kPi / 2)) * (kPi / 2);
    if (std::hypot(dx, dy) > kDiamondRadius && std::fabs(angle - multiple) <= kSnapAngle) {
        x = kCentreX + kDiamondRadius * std::cos(multiple);
        y = kCentreY + kDiamondRadius * std::sin(multiple);
        return;
    }
    // Moves the point along its ray to the centre until the two offsets add up to 34, with
    // copysign restoring the quadrant. Offsets (-60, 40) give g = 13.6 and end at (-20.4, 13.6).
    // The divisor cannot be 0, as the early return has taken all points with a sum of 34 or less.
    const double g = std::fabs(dy) * kDiamondRadius / (std::fabs(dy) + std::fabs(dx));
    x = kCentreX + std::copysign(kDiamondRadius - g, dx);
    y = kCentreY + std::copysign(g, dy);
}

void TpColorPaletteLayout::markerPositions(int32_t hue[2], int32_t diamond[2]) const {
    const double s = uiScaleFactor();
    const double a = hueToAngle(m_hue);
    hue[0] = roundHalfAway((kCentreX + kMarkerRadius * std::cos(a)) * s);
    hue[1] = roundHalfAway((kCentreY + kMarkerRadius * std::sin(a)) * s);
    // The inverse of slFromPoint: saturation 0.75 and lightness 0.25 lead back to (83.5, 70). Both
    // markers are computed in layout units and scaled to pixels only when rounded.
    const double y = kCentreY + (m_lightness - 0.5) * 2 * kDiamondRadius;
    const double x = kCentreX + (kDiamondRadius - std::fabs(y - kCentreY)) * (m_saturation - 0.5) * 2;
    diamond[0] = roundHalfAway(x * s);
    diamond[1] = roundHalfAway(y * s);
}

// ---- rendering ---------------------------------------------------------------------------------------------

void TpColorPaletteLayout::render(const PaintColor& colour) {
    if (!m_canvas || !m_wheelMask) {
        return;
    }
    // A single colour fills the area of the whole wheel mask; renderSplit instead cuts the old and
    // the new colour with a mask each.
    fillCut(m_currentScratch.get(), m_opacityBackground.get(), m_wheelMask.get(), colour);
    compose(nullptr);
}

void TpColorPaletteLayout::renderSplit(const PaintColor& last, const PaintColor& current) {
    if (!m_canvas || !m_wheelMask) {
        return;
    }
    fillCut(m_lastScratch.get(), m_opacityBackground.get(), m_lastMask.get(), last);
    fillCut(m_currentScratch.get(), m_opacityBackground.get(), m_currentMask.get(), current);
    compose(m_lastScratch.get());
}

void TpColorPaletteLayout::compose(ilImage* last) {
    // The diamond shows the held hue at full saturation and middle lightness, so it is filled
    // again on every paint before its mask is applied.
    const ColorTriple pure = hslToRgb(ColorTriple(m_hue, 1.0f, 0.5f));
    if (m_diamondScratch) {
        fillImage(m_diamondScratch.get(), PaintColor{pure.c0, pure.c1, pure.c2, 1.0f});
        blendImageInto(m_diamondMask.get(), m_diamondScratch.get());
    }
    // The canvas still holds the previous picture, and blending over it would leave the old
    // markers visible.
    fillImage(m_canvas.get(), PaintColor{0, 0, 0, 0});
    // Drawn from bottom to top. last is null when render calls, and that layer is then skipped.
    for (ilImage* layer : {m_background.get(), last, m_currentScratch.get(), m_diamondScratch.get(), m_hueRing.get()}) {
        drawOver(m_canvas.get(), layer);
    }
    if (m_marker) {
        int32_t hue[2], diamond[2];
        markerPositions(hue, diamond);
        // drawOver places a bottom-left corner, so half the marker's size is taken off to centre
        // it on its point.
        const int32_t hw = m_marker->size.x / 2, hh = m_marker->size.y / 2;
        drawOver(m_canvas.get(), m_marker.get(), hue[0] - hw, hue[1] - hh);
        drawOver(m_canvas.get(), m_marker.get(), diamond[0] - hw, diamond[1] - hh);
    }
    m_rep->setStateImages(m_canvas.get(), m_canvas.get(), m_canvas.get(), m_canvas.get());
    m_rep->markDirty();
    if (m_pane != nullptr) {
        m_pane->redrawItem(this, false, false);
    }
}

// ---- pointer -----------------------------------------------------------------------------------------------

bool TpColorPaletteLayout::handleMouse(omUI::MouseEvent& event) {
    if (m_isOpen && !m_isOpen()) {
        return false;
    }
    double ox = 0, oy = 0;
    getPosition(ox, oy);
    // Into the layout's own coordinates, with half a unit added to aim at the middle of a pixel.
    const double x = event.localPosition().x - ox + 0.5, y = event.localPosition().y - oy + 0.5;
    // Tested before the bounds check below, so that a gesture also ends when the pointer is
    // released left of or below the layout.
    if (event.isButtonRelease() && event.isFinalRelease() && m_pressedInWheel) {
        m_pressedInWheel = false;
        // Only the release of a ring or diamond gesture is the wheel's: one that began on a button
        // goes on to that button.
        const bool gesture = m_dragRegion != kNone;
        endGesture();
        return gesture;
    }
    if (x <= 0 || y <= 0) {
        return false;
    }
    if (event.pressButton() == omUI::kLeftButton && event.isInitialPress()) {
        m_pressedInWheel = true;
        press(x, y);
        // A press outside ring and diamond answers false, which leaves the event to the controls
        // lying over the wheel.
        return m_dragRegion != kNone;
    }
    // Requires a held button, so plain pointer movement changes nothing.
    if (!event.isInitialPress() && !event.isFinalRelease() && event.buttons() != 0) {
        drag(x, y);
        return m_dragRegion != kNone;
    }
    return false;
}

void TpColorPaletteLayout::press(double x, double y) {
    // The region is fixed here for the whole gesture: a drag that began on the ring goes on
    // changing the hue even when the pointer crosses the diamond.
    m_dragRegion = regionAt(x, y);
    if (m_dragRegion == kNone) {
        return;
    }
    // Taken before the values change; it stays the old colour of the split centre until the
    // release.
    m_colorBeforePress = currentColor();
    if (m_dragRegion == kRing) {
        m_hue = float(angleToHue(angleOf(x, y)));
        // A grey, black or white colour jumps to the pure hue.
        if (m_saturation < 1e-8f || m_lightness < 1e-8f || m_lightness >= 1.0f) {
            // For these colours a new hue alone gives the same grey, black or white again, so the
            // press would have no visible effect. From white, a press at 120 degrees gives hue 60
            // and thus pure yellow.
            m_saturation = 1.0f;
            m_lightness = 0.5f;
        }
    } else {
        slFromPoint(x, y, m_saturation, m_lightness);
    }
    // Emitted before the paint, which reads the held values again and so includes a change made by
    // a listener.
    colorPressed.emitArgs<const PaintColor&>(currentColor());
    renderSplit(withOpacity(m_colorBeforePress, m_opacity), withOpacity(currentColor(), m_opacity));
}

void TpColorPaletteLayout::drag(double x, double y) {
    if (m_dragRegion == kNone) {
        return;
    }
    if (m_dragRegion == kRing) {
        m_hue = float(angleToHue(angleOf(x, y)));
    } else {
        // The pointer may have left the diamond by now. Moving it to the edge first keeps its
        // direction from the centre, which clamping saturation and lightness separately would not.
        constrainToDiamond(x, y);
        slFromPoint(x, y, m_saturation, m_lightness);
    }
    colorChanging.emitArgs<const PaintColor&>(currentColor());
    renderSplit(withOpacity(m_colorBeforePress, m_opacity), withOpacity(currentColor(), m_opacity));
}

void TpColorPaletteLayout::endGesture() {
    if (m_dragRegion == kNone) {
        return;
    }
    // Cleared before colorCommitted goes out, so a listener already finds no gesture in progress.
    m_dragRegion = kNone;
    render(withOpacity(currentColor(), m_opacity));
    colorCommitted.emitArgs<const PaintColor&>(currentColor());
}

void TpColorPaletteLayout::regulatorValueChanged(int32_t value, bool first, bool committed, bool started) {
    (void)first;
    if (started) {
        // Kept before m_opacity is overwritten. Going from 100 to 40, the steps show the colour at
        // 100 beside the same colour at the running value; the commit then paints 40 alone and is
        // the one step that emits opacityChanged.
        m_previousOpacity = m_opacity;
    }
    m_opacity = value;
    if (committed) {
        render(withOpacity(currentColor(), value));
        opacityChanged.emitInt(value);
    } else {
        renderSplit(withOpacity(currentColor(), m_previousOpacity), withOpacity(currentColor(), value));
    }
}
