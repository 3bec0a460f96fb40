/*
 * Keeps the palette's colour state and passes it between the pane, the colour presets and the
 * host's hooks. A change is stored first, then shown if the pane has a window; changes from the
 * wheel and the chips are also announced through callbacks. In gradient mode colour and opacity
 * are handled apart and joined in storeStopColor, so the opacity has to be settled before that
 * call. syncColor takes the host's colours in without announcing them, which keeps the exchange
 * from going round in circles. Use of the palette restarts an idle timer, whose end leads through
 * the pane's fade to paneCloseRequested.
 */
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"

#include <cmath>

#include "Colors/Model/ColorPresets.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Platform/Timer.h"
#include "UI/Panes/ColorPalette/ColorPalettePane.h"
#include "UI/Panes/ColorPalette/ColorPaletteLayout.h"

namespace {

using PaletteController = TpColorPalettePaneController;

// A static inside a function, so hooks can be set before the controller exists. The constructor
// reads currentColor, so setHooks has to come before the first instance() for that hook to count
// there.
PaletteController::Hooks& storedHooks() {
    static PaletteController::Hooks hooks;
    return hooks;
}

// Within 0.0001 of 0 or 1 snapped to it.
float snapped(float v) { return v < 0.0001f ? 0.0f : (v > 0.9999f ? 1.0f : v); }

// Cuts off the fraction: 0.5 gives 50, 0.999 gives 99, and 100 needs an alpha of 1.
int32_t percentOf(float alpha) { return int32_t(alpha * 100.0f); }

// Works on a copy, so the caller's alpha is kept.
PaintColor opaque(PaintColor c) {
    c.alpha = 1.0f;
    c.clamp();
    return c;
}

// An empty list or a single stop gives a default GradientStops, so the drawing functions below do
// not have to check the number of stops.
GradientStops stopsOf(const std::vector<GradientStop>& stops) {
    std::vector<GradientStop> copy = stops;
    return copy.size() >= 2 ? GradientStops(copy) : GradientStops();
}

// Copies field by field without sorting or checking. An empty preset gives an empty list, which
// gradientChipClicked tests for.
std::vector<GradientStop> fromPreset(const TpGradientStops& preset) {
    std::vector<GradientStop> stops;
    stops.reserve(preset.size());
    for (const TpGradientStop& s : preset) {
        stops.push_back(GradientStop{PaintColor{s.red, s.green, s.blue, s.alpha}, s.position});
    }
    return stops;
}

// The reverse of fromPreset, with the stops in the same order.
TpGradientStops toPreset(const std::vector<GradientStop>& stops) {
    TpGradientStops preset;
    preset.reserve(stops.size());
    for (const GradientStop& s : stops) {
        preset.push_back(TpGradientStop{s.colour.red, s.colour.green, s.colour.blue, s.colour.alpha, s.position});
    }
    return preset;
}

om::RefPtr<ilImage> asImage(const om::RefPtr<ilKVMemoryImg>& from) { return om::RefPtr<ilImage>(from.get()); }

// The line ends on the last column: in an image 105 wide it runs from 0 to 104, so the last stop's
// colour is reached inside the image.
om::RefPtr<ilImage> horizontalGradient(int32_t w, int32_t h, const std::vector<GradientStop>& stops) {
    return asImage(linearGradientImage(w, h, 0, 0, float(w - 1), 0, stopsOf(stops)));
}

om::RefPtr<ilImage> diagonalGradient(int32_t w, int32_t h, const std::vector<GradientStop>& stops) {
    return asImage(diagonalGradientImage(w, h, stopsOf(stops)));
}

}  // namespace

void PaletteController::setHooks(const Hooks& hooks) { storedHooks() = hooks; }
const PaletteController::Hooks& PaletteController::hooks() { return storedHooks(); }

PaletteController& PaletteController::instance() {
    // Kept to the end of the process: the pane and its callbacks may still be reached while statics
    // of other libraries go.
    static PaletteController* controller = new PaletteController;
    return *controller;
}

PaletteController::TpColorPalettePaneController()
    : m_gradient{GradientStop{PaintColor{1, 1, 1, 1}, 0.0f}, GradientStop{PaintColor{0.5f, 0.5f, 0.5f, 1}, 1.0f}},
      m_idleTimer(new omUI::Timer(kIdleSeconds)) {
    omPreferenceResetEventHandler::addHandler(this);
    if (hooks().currentColor) {
        m_currentColor = hooks().currentColor();
    }
    omRTB::connect(m_idleTimer->fired, this, &PaletteController::idleTimerTick);
    // Called for its effect: it makes this object the pane's controller.
    pane();
}

PaletteController::~TpColorPalettePaneController() {
    // Undoes the registration made in the constructor, so that no preference reset reaches a
    // destroyed object.
    omPreferenceResetEventHandler::removeHandler(this);
    trackingCallbacks.clear();
}

TpPane* PaletteController::pane() {
    // The pane manager may make a new pane (a replaced one); it answers to this controller too.
    TpPane* p = TpPaneMgr::instance().colorPalettePane();
    if (p != nullptr && p->controller() != this) {
        p->setController(this);
    }
    return p;
}

// Asks the manager at each call instead of keeping a pointer, so a replaced pane is picked up.
// Null if there is no pane or it has another type.
TpColorPalettePane* PaletteController::palettePane() { return dynamic_cast<TpColorPalettePane*>(pane()); }

bool PaletteController::hasWindow() {
    // Three things have to be there: the pane, its window and its built content. The colour
    // methods store their values first and use this test to decide whether there is something to
    // redraw.
    TpColorPalettePane* p = palettePane();
    return p != nullptr && p->hasImplementation() && p->wheel() != nullptr;
}

// ---- opening and closing -----------------------------------------------------------------------------------

void PaletteController::refreshPane() {
    // Brings the pane up to date and opens it. The order matters: colour and mode first, then the
    // cells, then the showing. The visibility of the gradient library has to be settled before
    // arrange reads it.
    TpColorPalettePane* p = palettePane();
    if (p == nullptr) {
        return;
    }
    // At the first opening showAt had no window to move and stored the point, which is used here.
    // Later showAt places the pane directly.
    if (!p->hasImplementation()) {
        p->createImplementation();
        p->refreshFlatLibrary();
        p->refreshGradientLibrary();
        p->placeAt(m_anchorX, m_anchorY);
    }
    // Forced, so in brush mode the wheel and the chip are set again even for an equal colour. In
    // gradient mode syncColor makes no use of force and does not send the opacity, hence the next
    // step.
    syncColor(hooks().currentColor ? hooks().currentColor() : m_currentColor, true);
    if (m_baseMode == kGradient) {
        p->setWheelOpacity(m_opacity);
    }
    // setBaseMode changes the state alone; the pane catches up here, and just when the mode
    // differs from the one last shown. With the libraries switched on, the gradient library goes
    // in brush mode and comes back in the other.
    if (m_baseMode != m_lastShownMode) {
        m_lastShownMode = m_baseMode;
        if (m_baseMode == kBrushColor) {
            p->setTransparencyMode(0);
            if (m_librariesShown && p->isGradientLibraryVisible()) {
                p->setGradientLibraryVisible(false);
            }
        } else {
            p->setTransparencyMode(2);
            if (m_librariesShown && !p->isGradientLibraryVisible()) {
                p->setGradientLibraryVisible(true);
            }
        }
    }
    p->arrange(false);
    // Reopened in the middle of a fade: the running timer would otherwise go on and close the pane
    // just shown.
    if (p->isFading()) {
        p->stopFade(true);
    }
    // Set before the window and the listeners are reached, so code called from them finds the pane
    // marked as open.
    m_isOpen = true;
    showPane();
    openedCallbacks.emitVoid();
    restartIdleTimer();
    if (hooks().setColorPopupOpen) {
        hooks().setColorPopupOpen(true);
    }
}

void PaletteController::paneCloseRequested() {
    // Reached at the end of a fade and from closeIfOpen. The idle timer stops first, or it could
    // start a fade on a hidden pane. The listeners are called while m_isOpen is still set.
    stopIdleTimer();
    hidePane();
    closedCallbacks.emitVoid();
    m_isOpen = false;
    if (hooks().setColorPopupOpen) {
        hooks().setColorPopupOpen(false);
    }
}

bool PaletteController::closeIfOpen() {
    // Goes by what is visible, not by m_isOpen, and tells the caller whether there was something
    // to close.
    if (!isPaneVisible()) {
        return false;
    }
    paneCloseRequested();
    return true;
}

void PaletteController::showAt(double x, double y) {
    // Sets the place without opening the pane, which is refreshPane's work. Without a window the
    // point is kept, the latest call replacing earlier ones.
    if (hasWindow()) {
        palettePane()->placeAt(x, y);
    } else {
        m_anchorX = x;
        m_anchorY = y;
    }
}

void PaletteController::resetPreferences(int flags) {
    // Acts only on flags that include bit 0x02: 0x03 resets the presets, 0x05 does nothing here.
    if ((flags & 0x02) == 0) {
        return;
    }
    // The presets are reset with or without a window. The current colour and the gradient being
    // edited are left as they are.
    TpColorPresets& presets = TpColorPresets::instance();
    presets.resetFlatColors();
    presets.resetGradients();
    if (hasWindow()) {
        palettePane()->refreshFlatLibrary();
        palettePane()->refreshGradientLibrary();
    }
}

// ---- the idle fade -----------------------------------------------------------------------------------------

void PaletteController::restartIdleTimer() {
    // Stopped and started again, so the full kIdleSeconds count from the latest use.
    m_idleTimer->stop();
    m_idleTimer->start();
    m_idleRunning = true;
}

void PaletteController::stopIdleTimer() {
    m_idleTimer->stop();
    m_idleRunning = false;
}

void PaletteController::idleTimerTick(omUI::Timer*) { idleTimerFired(); }

void PaletteController::idleTimerFired() {
    // Stopped first, so it fires once per restart. A mouse event can cancel the fade that follows,
    // but that does not restart this timer: the next colour change does, and the pointer leaving
    // the pane starts a fade by itself.
    stopIdleTimer();
    if (TpColorPalettePane* p = palettePane()) {
        p->startFade();
    }
}

// ---- colour flow -------------------------------------------------------------------------------------------

void PaletteController::setOpacity(int32_t percent, bool force) {
    // Stores the number and shows it on the wheel. It neither writes the selected stop nor tells
    // the listeners; callers see to that afterwards. force lets an unchanged value through to the
    // wheel.
    if (percent == m_opacity && !force) {
        return;
    }
    m_opacity = percent;
    if (hasWindow()) {
        palettePane()->setWheelOpacity(m_opacity);
    }
}

void PaletteController::setCurrentColor(const PaintColor& colour, bool force) {
    // Redraws chip 0 but leaves the wheel alone, so wheelColorChanged can use it without sending
    // the wheel its own colour. Other callers set the wheel themselves.
    if (sameColor(colour, m_currentColor) && !force) {
        return;
    }
    m_currentColor = colour;
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->currentChipSize(w, h);
        palettePane()->setFlatChipImage(0, asImage(solidColorImage(w, h, colour)).get());
    }
}

void PaletteController::storeStopColor(const PaintColor& colour, bool force) {
    // With force the stop is written outside gradient mode too.
    if (!force && m_baseMode != kGradient) {
        return;
    }
    // The selection can outlast its gradient: setGradient with fewer stops and an index outside
    // them leaves the old number, and writing there would run past the end.
    if (m_selectedStop < 0 || m_selectedStop >= int32_t(m_gradient.size())) {
        return;
    }
    // The alpha is opacityFraction(), not colour.alpha, which is why callers settle the opacity
    // first. Snapping turns a red of 0.99995 into 1 and one of 0.00005 into 0.
    m_gradient[size_t(m_selectedStop)].colour = PaintColor{snapped(colour.red), snapped(colour.green),
                                                          snapped(colour.blue), snapped(opacityFraction())};
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->currentChipSize(w, h);
        palettePane()->setGradientChipImage(0, horizontalGradient(w, h, m_gradient).get());
    }
}

void PaletteController::refreshTransparentSwatch(bool pressed) {
    // The swatch shows the paint colour while transparent is selected, as the colour a click goes
    // back to, and kTransparent otherwise, also while pressed. Without a paintColor hook the
    // current colour is used.
    if (m_baseMode != kBrushColor || !hasWindow()) {
        return;
    }
    const bool transparent = hooks().isTransparentSelected && hooks().isTransparentSelected();
    const PaintColor paint = hooks().paintColor ? opaque(hooks().paintColor()) : opaque(m_currentColor);
    palettePane()->setTransparentSwatch(!pressed && transparent ? paint : kTransparent);
}

void PaletteController::emitCurrentColor() {
    // Another mode is not announced, but the call still counts as use and restarts the idle timer.
    if (m_baseMode == kBrushColor || m_baseMode == kGradient) {
        colorChangedCallbacks.emitArgs<const PaintColor&>(m_currentColor);
    }
    restartIdleTimer();
}

// Takes a colour from the wheel. While it is still changing, chip and stop follow; a committed one
// also goes out to the listeners. In brush mode an alpha of 0.5 sets the opacity to 50, whereas in
// gradient mode the opacity comes separately through opacityChanged.
void PaletteController::wheelColorChanged(const PaintColor& colour, bool committed) {
    if (m_baseMode == kBrushColor) {
        setOpacity(percentOf(colour.alpha), false);
    }
    setCurrentColor(colour, false);
    storeStopColor(m_currentColor, false);
    if (committed) {
        emitCurrentColor();
    }
}

void PaletteController::opacityChanged(int32_t percent) {
    // The number comes from the wheel, so it is stored directly instead of going back there
    // through setOpacity. An unchanged one is dropped before it reaches the idle timer.
    if (percent == m_opacity) {
        return;
    }
    m_opacity = percent;
    storeStopColor(m_currentColor, false);
    emitCurrentColor();
}

void PaletteController::flatChipClicked(int32_t n) {
    // Chip 0 shows the current colour and has nothing to apply; chip n stands for preset n - 1.
    if (n < 1 || n > TpColorPresets::kPresetCount) {
        return;
    }
    const PaintColor c = TpColorPresets::instance().flatColor(n - 1);
    TpColorPalettePane* p = hasWindow() ? palettePane() : nullptr;
    // Brush mode takes the preset with its alpha, which also becomes the opacity. A colour that is
    // already current ends the call without an announcement.
    if (m_baseMode == kBrushColor) {
        if (sameColor(m_currentColor, c)) {
            return;
        }
        setOpacity(percentOf(c.alpha), false);
        refreshTransparentSwatch(false);
        setCurrentColor(c, false);
        if (p != nullptr) {
            p->setWheelColor(m_currentColor);
        }
        storeStopColor(m_currentColor, false);
        emitCurrentColor();
        return;
    }
    // In gradient mode the preset is split into an opaque colour and an opacity, the two parts
    // from which storeStopColor builds the stop.
    const PaintColor c1{snapped(c.red), snapped(c.green), snapped(c.blue), 1.0f};
    const int32_t percent = percentOf(c.alpha);
    // An opaque preset leaves the opacity alone: at 40, a preset with alpha 1 keeps 40 and one
    // with alpha 0.5 makes it 50. The flag records the change for the equal-colour branches here
    // and in syncColor, which would otherwise stop early.
    if (percent != m_opacity && percent != 100) {
        setOpacity(percent, false);
        m_opacityFromPreset = true;
    }
    if (sameColor(m_currentColor, c1)) {
        if (sameColor(c, kTransparent)) {
            setCurrentColor(c1, true);
        }
        // The colour is the same but the opacity has changed, so the stop and the listeners still
        // need it.
        if (m_opacityFromPreset) {
            if (p != nullptr) {
                p->setWheelColor(m_currentColor);
            }
            storeStopColor(m_currentColor, false);
            emitCurrentColor();
            m_opacityFromPreset = false;
        }
        return;
    }
    // On this path the flag stays as it is. If the host sends this colour back through syncColor,
    // the stop is stored once more and the flag cleared there.
    setCurrentColor(c1, false);
    if (p != nullptr) {
        p->setWheelColor(m_currentColor);
    }
    storeStopColor(m_currentColor, false);
    emitCurrentColor();
}

void PaletteController::gradientChipClicked(int32_t n) {
    if (n < 1 || n > TpColorPresets::kPresetCount) {
        return;
    }
    const std::vector<GradientStop> preset = fromPreset(TpColorPresets::instance().gradientStops(n - 1));
    // A preset read from a user's file may hold fewer than two stops: one selects its only stop, none
    // is not applied.
    if (preset.empty()) {
        return;
    }
    const int32_t k = int32_t(preset.size());
    // Selects the stop before the last, or the last of two: one stop gives index 0, two give 1,
    // five give 3.
    setGradient(k == 1 ? 0 : (k == 2 ? 1 : k - 2), preset);
    gradientChangedCallbacks.emitArgs<const std::vector<GradientStop>&>(m_gradient);
}

void PaletteController::setGradient(int32_t stopIndex, const std::vector<GradientStop>& stops) {
    // Replaced before selectStop checks the index against the new stops. With an index outside
    // them the former selection, colour and opacity stay. Nothing is announced here;
    // gradientChipClicked does that itself.
    m_gradient = stops;
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->currentChipSize(w, h);
        palettePane()->setGradientChipImage(0, horizontalGradient(w, h, m_gradient).get());
    }
    selectStop(stopIndex);
}

// Makes a stop the one being edited by splitting it: an alpha of 0.25 gives an opacity of 25 and
// an opaque current colour. The members are set directly, without the comparison in
// setCurrentColor, so wheel and chip are redrawn for an equal colour too.
void PaletteController::selectStop(int32_t index) {
    if (index < 0 || index >= int32_t(m_gradient.size())) {
        return;
    }
    m_selectedStop = index;
    const PaintColor stop = m_gradient[size_t(index)].colour;
    m_opacity = percentOf(stop.alpha);
    const PaintColor colour{stop.red, stop.green, stop.blue, 1.0f};
    m_currentColor = colour;
    if (hasWindow()) {
        palettePane()->setWheelColor(colour);
        int32_t w = 0, h = 0;
        palettePane()->currentChipSize(w, h);
        palettePane()->setFlatChipImage(0, asImage(solidColorImage(w, h, colour)).get());
    }
}

void PaletteController::setBaseMode(int32_t mode) {
    if (mode == m_baseMode) {
        return;
    }
    m_baseMode = mode;
    // On the way back to brush mode the current colour is the host's paint colour again, not that
    // of the last stop. A paint equal to kTransparent is not taken over.
    if (mode == kBrushColor && hooks().paintColor) {
        const PaintColor paint = opaque(hooks().paintColor());
        if (!sameColor(paint, kTransparent)) {
            m_currentColor = paint;
        }
    }
}

// Splits the caller's colour in place for gradient mode: an alpha of 0.25 moves into the opacity
// as 25 and the colour comes back opaque. As with the flat presets, 100 is not carried over, and
// the flag makes syncColor store the stop even if the colour is equal. In other modes the colour
// is left untouched.
void PaletteController::prepareCommandColor(PaintColor& colour) {
    if (m_baseMode != kGradient) {
        return;
    }
    const int32_t percent = percentOf(colour.alpha);
    if (percent != m_opacity && percent != 100) {
        setOpacity(percent, false);
        m_opacityFromPreset = true;
    }
    colour = opaque(colour);
}

void PaletteController::colorDroppedOnFlatChip(int32_t n) {
    if (n < 1 || n > TpColorPresets::kPresetCount) {
        return;
    }
    // The preset is stored even without a window; with one, just the chip that was dropped on is
    // redrawn.
    TpColorPresets::instance().setFlatColor(n - 1, m_currentColor);
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->libraryChipSize(w, h);
        palettePane()->setFlatChipImage(n, asImage(solidColorImage(w, h, m_currentColor)).get());
    }
}

void PaletteController::gradientDroppedOnChip(int32_t n) {
    if (n < 1 || n > TpColorPresets::kPresetCount) {
        return;
    }
    // Saves the whole gradient being edited, positions included, not just the selected stop.
    TpColorPresets::instance().setGradientStops(n - 1, toPreset(m_gradient));
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->libraryChipSize(w, h);
        palettePane()->setGradientChipImage(n, diagonalGradient(w, h, m_gradient).get());
    }
}

// Lays the content over the ground, which shows through where the content is translucent, and the
// highlight over both. A step is skipped when its image is not there, so a drag still gets a
// picture.
om::RefPtr<ilImage> PaletteController::decoratedDragImage(ilImage* content) {
    om::RefPtr<ilKVMemoryImg> ground = loadUIImage(omString::IString(u"colorChip_bkg_transparent.png"));
    om::RefPtr<ilKVMemoryImg> highlight = loadUIImage(omString::IString(u"colorChip_selected_highlight.png"));
    om::RefPtr<ilKVMemoryImg> cut = createAlphaMask(loadUIImage(omString::IString(u"colorChip_selected_mask.png")).get());
    om::RefPtr<ilImage> result(content);
    if (ground) {
        result = asImage(composeImageOver(result.get(), ground.get()));
    }
    if (highlight) {
        result = asImage(composeImageOver(highlight.get(), result.get()));
    }
    // The mask comes last so that it shapes the ground and the highlight as well.
    if (cut && result) {
        blendImageInto(cut.get(), result.get());
    }
    return result;
}

void PaletteController::flatDragStarted(int32_t n) {
    // Chip 0 can be dragged, though it is refused for clicks and drops: like a number out of
    // range, it gives the current colour.
    const PaintColor c = n > 0 && n <= TpColorPresets::kPresetCount ? TpColorPresets::instance().flatColor(n - 1)
                                                                      : m_currentColor;
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->libraryChipSize(w, h);
        palettePane()->setFlatDragImage(decoratedDragImage(asImage(solidColorImage(w, h, c)).get()).get());
    }
}

void PaletteController::gradientDragStarted(int32_t n) {
    // The same rule as for the flat chips: 0 or a number out of range drags the gradient being
    // edited.
    const std::vector<GradientStop> stops = n > 0 && n <= TpColorPresets::kPresetCount
                                                ? fromPreset(TpColorPresets::instance().gradientStops(n - 1))
                                                : m_gradient;
    if (hasWindow()) {
        int32_t w = 0, h = 0;
        palettePane()->libraryChipSize(w, h);
        palettePane()->setGradientDragImage(decoratedDragImage(diagonalGradient(w, h, stops).get()).get());
    }
}

void PaletteController::pickerClicked() {
    // Set before the hook runs, so a colour delivered during that call is accepted.
    m_pickPending = true;
    if (hooks().startScreenPick) {
        hooks().startScreenPick();
    }
}

bool PaletteController::takePickedColor(const PaintColor& colour) {
    // True means that the colour was used here. A pending request is used up in either mode, but
    // outside gradient mode the answer is false and the colour is left to the caller.
    if (!m_pickPending) {
        return false;
    }
    m_pickPending = false;
    if (m_baseMode != kGradient) {
        return false;
    }
    // The picked colour's own alpha is dropped; the stop keeps the opacity set in the palette.
    setCurrentColor(opaque(colour), false);
    if (hasWindow()) {
        palettePane()->setWheelColor(m_currentColor);
    }
    storeStopColor(m_currentColor, false);
    emitCurrentColor();
    return true;
}

void PaletteController::librarySwitchClicked() {
    // The choice is kept even without a window, and refreshPane reads it when the mode changes.
    m_librariesShown = !m_librariesShown;
    if (!hasWindow()) {
        return;
    }
    TpColorPalettePane* p = palettePane();
    // Both flags are set before arrange, which derives the cells from them. The gradient library
    // follows the switch in gradient mode only.
    p->setFlatLibraryVisible(m_librariesShown);
    if (m_baseMode == kGradient) {
        p->setGradientLibraryVisible(m_librariesShown);
    }
    p->arrange(true);
}

void PaletteController::transparentClicked() {
    // Without this hook the click goes ahead; with it, the hook has to agree.
    if (hooks().brushUsesPaintColor && !hooks().brushUsesPaintColor()) {
        return;
    }
    TpColorPalettePane* p = hasWindow() ? palettePane() : nullptr;
    // Already transparent: the click goes back to the host's paint colour, made opaque, or to
    // black if there is no hook to ask.
    if (sameColor(m_currentColor, kTransparent)) {
        if (hooks().setColorEditorMode) {
            hooks().setColorEditorMode(1);
        }
        const PaintColor c = hooks().paintColor ? opaque(hooks().paintColor()) : PaintColor{0, 0, 0, 1};
        if (p != nullptr) {
            p->setTransparentSwatch(kTransparent);
        }
        setOpacity(percentOf(c.alpha), false);
        setCurrentColor(c, false);
        if (p != nullptr) {
            p->setWheelColor(m_currentColor);
        }
        return;
    }
    // The colour a click switches back to, taken before the editor's new colour comes back through
    // syncColor and replaces it.
    const PaintColor before = m_currentColor;
    if (hooks().setColorEditorMode) {
        hooks().setColorEditorMode(3);
    }
    if (p != nullptr) {
        p->setTransparentSwatch(before);
    }
    // Opacity and colour change without a call to the listeners; the host hears of the switch
    // through setColorEditorMode.
    setOpacity(0, false);
    setCurrentColor(kTransparent, false);
    if (p != nullptr) {
        p->setWheelColor(m_currentColor);
    }
}

// Takes a colour from the host into the palette. It does not call emitCurrentColor, which would
// send the host its own colour back, but a colour that is taken in does restart the idle timer.
void PaletteController::syncColor(const PaintColor& colour, bool force) {
    TpColorPalettePane* p = hasWindow() ? palettePane() : nullptr;
    if (m_baseMode == kBrushColor) {
        if (sameColor(colour, m_currentColor) && !force) {
            return;
        }
        setOpacity(percentOf(colour.alpha), force);
        refreshTransparentSwatch(false);
        setCurrentColor(colour, force);
        if (p != nullptr) {
            p->setWheelColor(m_currentColor);
        }
        storeStopColor(m_currentColor, force);
        restartIdleTimer();
        return;
    }
    // An equal colour normally needs nothing, as when the palette's own change comes back. With
    // the flag set the opacity has changed, so the stop is stored and the flag cleared, which
    // makes this happen once.
    if (sameColor(colour, m_currentColor)) {
        if (!m_opacityFromPreset) {
            return;
        }
        if (p != nullptr) {
            p->setWheelColor(m_currentColor);
        }
        storeStopColor(m_currentColor, false);
        m_opacityFromPreset = false;
        restartIdleTimer();
        return;
    }
    setCurrentColor(colour, false);
    if (p != nullptr) {
        p->setWheelColor(m_currentColor);
    }
    storeStopColor(m_currentColor, false);
    restartIdleTimer();
}

// ---- chips -------------------------------------------------------------------------------------------------

std::array<om::RefPtr<ilImage>, 10> PaletteController::flatChipImages() {
    std::array<om::RefPtr<ilImage>, 10> images;
    // Asks for the pane and not for hasWindow, because buildContent calls this during the build
    // and just the chip sizes are needed. Without a pane the ten images are null.
    TpColorPalettePane* p = palettePane();
    if (p == nullptr) {
        return images;
    }
    int32_t cw = 0, ch = 0, lw = 0, lh = 0;
    p->currentChipSize(cw, ch);
    p->libraryChipSize(lw, lh);
    images[0] = asImage(solidColorImage(cw, ch, m_currentColor));
    // Chips 1 to 9 show presets 0 to 8, in the smaller library size.
    for (int32_t n = 1; n < 10; ++n) {
        images[size_t(n)] = asImage(solidColorImage(lw, lh, TpColorPresets::instance().flatColor(n - 1)));
    }
    return images;
}

std::array<om::RefPtr<ilImage>, 10> PaletteController::gradientChipImages() {
    std::array<om::RefPtr<ilImage>, 10> images;
    TpColorPalettePane* p = palettePane();
    if (p == nullptr) {
        return images;
    }
    int32_t cw = 0, ch = 0, lw = 0, lh = 0;
    p->currentChipSize(cw, ch);
    p->libraryChipSize(lw, lh);
    // The gradient being edited runs across its wide chip, while the presets below are drawn
    // diagonally on square ones.
    images[0] = horizontalGradient(cw, ch, m_gradient);
    for (int32_t n = 1; n < 10; ++n) {
        // A preset with fewer than two stops is drawn from the default GradientStops that stopsOf
        // supplies.
        images[size_t(n)] = diagonalGradient(lw, lh, fromPreset(TpColorPresets::instance().gradientStops(n - 1)));
    }
    return images;
}
