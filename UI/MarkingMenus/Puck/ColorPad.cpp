/*
 * Hosts the colour swatch as a pad on the canvas and keeps it in step with the current colour and
 * the palette pane. Colours from the swatch reach TpColorPad as its listener, which recomposes its
 * image and passes them to TpColorPadController; that sends previews to a hook and chosen colours
 * to the action recorder. Changes from elsewhere come back through the controller into
 * followCurrentColor. The pad forwards nothing to the controller until startUp has set the
 * listener.
 */
#include "UI/MarkingMenus/Puck/ColorPad.h"

#include "Canvas/Render/LayerStackView.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Toolkit/Graphics/UIImages.h"
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"

using omString::IString;

namespace {

// Either bit is enough to make a preference reset cover the position: 0x12 and 0x02 both do, 0x01
// does not.
constexpr int kPositionFlags = 0x02 | 0x10;

// Built on first use, so hooks can be installed before the pad or the controller exists.
TpColorPadController::Hooks& padHooks() {
    static TpColorPadController::Hooks hooks;
    return hooks;
}

// The source drawn over the target at the origin, in normal mode.
void blendOver(ilImage* target, ilImage* source) {
    // Lets callers pass pictures that failed to load; that layer is simply left out.
    if (target == nullptr || source == nullptr) {
        return;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(1);
    blender->rect_copy(0, 0, source->size.x, source->size.y, source, 0, 0, nullptr);
}

}  // namespace

// ---- TpColorPad --------------------------------------------------------------------------------------------

TpColorPad* TpColorPad::instance() {
    // Never destroyed: the canvas view and the palette pane may outlive the statics of this library.
    static TpColorPad* pad = new TpColorPad;
    return pad;
}

TpColorPad::TpColorPad()
    : TpPadView({kDefaultX, 192}, -1),
      m_position(omUserPreference::registerPoint(u"Color Pad Position", omPreferencePoint{kDefaultX, kDefaultY})),
      m_visible(omUserPreference::registerBool(u"Color Pad Visibility", true, 0)) {
    // Replaces the position given to the base class, and must come before the indicator is created
    // from viewPosition().
    storePosition(storedPosition());
    m_indicator = new TpColorIndicator(viewPosition(), 1);
    m_indicator->setClickListener(this);
    m_indicator->setColorListener(this);
    addChild(m_indicator);
    omPreferenceResetEventHandler::addHandler(this);
}

// The handler was registered with a plain pointer to this object, so it must be withdrawn before
// the object goes.
TpColorPad::~TpColorPad() { omPreferenceResetEventHandler::removeHandler(this); }

void TpColorPad::resetForTests() {
    // The pane is closed before the flags below are cleared, so whatever its callbacks set is
    // cleared as well.
    if (m_palette != nullptr) {
        m_palette->closeIfOpen();
    }
    if (isShown()) {
        setShown(false);
    }
    m_keepPaneOpenOnce = false;
    m_hiddenForPalette = false;
    m_randomMode = false;
    setEnabled(true);
    resetImages();
    storePosition(storedPosition());
    m_indicator->storePosition(storedPosition());
}

void TpColorPad::startUp() {
    drawOverlay();
    m_listener = &TpColorPadController::instance();
    // Showing is done by a toggle, so it is called only when the stored visibility differs from
    // the actual one.
    if (m_visible != isShown()) {
        toggleShown();
    }
}

std::vector<IString> TpColorPad::imageNames() {
    // The same base picture serves twice; the difference on hover comes from the frame that
    // composeStateImage draws.
    return {IString(u"color_puck_base.png"), IString(u"color_puck_base.png")};
}

// Rebuilds the picture of one state from the bottom up: swatch, random overlay if that mode is on,
// then frame. Callers change the swatch or the mode first and refresh the view afterwards.
void TpColorPad::composeStateImage(int32_t state) {
    loadImages();
    if (!m_frame || !m_hoverFrame) {
        m_frame = loadViewImage(IString(u"color_puck.png"));
        m_hoverFrame = loadViewImage(IString(u"color_puck_over.png"));
        m_randomOverlay = loadViewImage(IString(u"color_puck_random.png"));
    }
    // Loads the indicator's images if needed. If there is still no composite, the pad's picture
    // stays as it was.
    m_indicator->drawOverlay();
    const om::RefPtr<ilImage> composed = m_indicator->composedImage();
    if (!composed) {
        return;
    }
    ilImage* target = state == kOverClose ? hoverImage() : normalImage();
    if (target == nullptr) {
        return;
    }
    // The target is reused, so without clearing, translucent pixels would build up with each
    // composite.
    fillImage(target, PaintColor{0, 0, 0, 0});
    blendOver(target, composed.get());
    if (m_randomMode) {
        blendOver(target, m_randomOverlay.get());
    }
    blendOver(target, state == kOverClose ? m_hoverFrame.get() : m_frame.get());
    // Below full opacity the canvas view shows a faded copy, which a new composite must replace.
    if (effectiveOpacity() < 1.0f && !m_hiddenForPalette) {
        // Not done while the palette hides the pad, since setting the opacity would bring it back
        // into view.
        setOverlayOpacity(effectiveOpacity());
    }
}

void TpColorPad::followCurrentColor(const PaintColor& colour) {
    // The swatch must take the colour before composeStateImage copies its picture.
    m_indicator->setColor(colour);
    if (m_palette == nullptr) {
        connectPalettePane();
    }
    m_palette->syncColor(colour, false);
    composeStateImage(state());
    refreshView();
}

void TpColorPad::setRandomMode(bool random) {
    m_randomMode = random;
    composeStateImage(state());
    refreshView();
}

void TpColorPad::setPuckEnabled(bool enabled) {
    // A one-shot flag: onPaletteOpened sets it so that the disabling it causes does not close the
    // pane that has just opened. The next call closes an open pane as usual.
    if (m_keepPaneOpenOnce) {
        m_keepPaneOpenOnce = false;
    } else {
        closePaletteIfOpen();
    }
    if (enabled && m_hiddenForPalette) {
        m_hiddenForPalette = false;
        setOverlayOpacity(isEnabled() ? effectiveOpacity() : opacity());
    }
    setEnabled(enabled);
}

void TpColorPad::connectPalettePane() {
    // Keeps the callbacks from being connected more than once, however often this is called.
    if (m_palette != nullptr) {
        return;
    }
    m_palette = &TpColorPalettePaneController::instance();
    omRTB::connect(m_palette->closedCallbacks, this, &TpColorPad::onPaletteClosed);
    omRTB::connect(m_palette->openedCallbacks, this, &TpColorPad::onPaletteOpened);
    omRTB::connect(m_palette->colorChangedCallbacks, this, &TpColorPad::onPaletteColorChanged);
}

void TpColorPad::onPaletteOpened() {
    // Has to be set before setPuckEnabled, which uses it up. The pad is then disabled and made
    // fully transparent, but still counts as shown, so the visibility preference is not changed.
    m_keepPaneOpenOnce = true;
    setPuckEnabled(false);
    m_hiddenForPalette = true;
    setOverlayOpacity(0.0f);
}

void TpColorPad::closePaletteIfOpen() {
    if (m_palette != nullptr && m_palette->isPaneVisible()) {
        m_palette->paneCloseRequested();
    }
}

void TpColorPad::onViewClicked(TpView* view) {
    if (view != m_indicator) {
        return;
    }
    connectPalettePane();
    // The pane receives the swatch's colour before it appears.
    m_palette->syncColor(m_indicator->currentColor(), false);
    const TpViewPoint p = viewPosition();
    // The pane is given the pad's centre: a pad at x = 100 that is 94 wide gives 147.
    m_palette->showAt(p.x + viewWidth() / 2, p.y + viewHeight() / 2);
    m_palette->refreshPane();
}

void TpColorPad::onColorChanging(const PaintColor& colour, const PaintColor* preview) {
    // The indicator has already painted its two halves. Its setColor is not called here, as that
    // would replace them with a single colour and move the last colour on in mid-drag.
    composeStateImage(state());
    refreshView();
    if (m_listener != nullptr) {
        m_listener->onPadColorChanging(colour, preview);
    }
}

void TpColorPad::onColorChanged(const PaintColor& colour, const PaintColor* preview) {
    // Changes nothing after the indicator's own release, which has already set this colour.
    m_indicator->setColor(colour);
    composeStateImage(state());
    refreshView();
    if (m_listener != nullptr) {
        m_listener->onPadColorChosen(colour, preview);
    }
}

// ---- placement and persistence -----------------------------------------------------------------------------

void TpColorPad::setPosition(const TpViewPoint& position) {
    // The indicator keeps its own position and hit-tests against it, so it has to move together
    // with the pad.
    m_indicator->setPosition(position);
    storePosition(position);
    m_position = omPreferencePoint{position.x, position.y};
    TpViewGroup::refreshView();
}

void TpColorPad::onShownChanged(bool shown) {
    (void)shown;
    // Records the actual state on each change, which is what startUp later compares with.
    m_visible = isShown();
    m_indicator->setShown(isShown());
}

void TpColorPad::toggleShown() {
    TpPadView::toggleShown();
    closePaletteIfOpen();
}

void TpColorPad::resetPreferences(int flags) {
    if ((flags & kPositionFlags) != 0) {
        omUserPreference::resetByName(IString(u"Color Pad Position"));
    }
}

// Applies what resetPreferences put back. The position is stored in both views before it is
// clamped, and the pad is then toggled if its visibility no longer matches the preference.
void TpColorPad::postResetPreferences(int flags) {
    if ((flags & kPositionFlags) == 0) {
        return;
    }
    storePosition(storedPosition());
    m_indicator->storePosition(storedPosition());
    clampAndApplyPosition();
    if (m_visible != isShown()) {
        toggleShown();
    }
}

void TpColorPad::resetImages() {
    // Emptying the frames makes the next composeStateImage load them again, together with the
    // random overlay.
    m_frame = m_hoverFrame = nullptr;
    TpPadView::resetImages();
}

void TpColorPad::onOverlayImageChanged(ilImage* image) {
    if (TpLSVBase* view = canvasView()) {
        view->setPuckImage(image);
    }
}

// ---- TpColorPadController ----------------------------------------------------------------------------------

void TpColorPadController::setHooks(const Hooks& hooks) { padHooks() = hooks; }

TpColorPadController& TpColorPadController::instance() {
    static TpColorPadController* controller = new TpColorPadController;
    return *controller;
}

void TpColorPadController::enablePuck(bool enabled, bool quiet) {
    // A quiet call only records the state and leaves the puck and the palette pane alone.
    m_enabled = enabled;
    if (!quiet) {
        TpColorPad::instance()->setPuckEnabled(enabled);
    }
}

void TpColorPadController::onCurrentColorChanged(const void* source, const PaintColor& colour) {
    // Colours submitted by this controller name it as their source, and the pad already shows
    // them, so they are not sent back to it.
    if (source != this) {
        TpColorPad::instance()->followCurrentColor(colour);
    }
}

void TpColorPadController::onPadColorChanging(const PaintColor& colour, const PaintColor* preview) {
    // Previews during a drag go only to the hook, if one is set; an action is submitted only for a
    // chosen colour.
    if (padHooks().colorPreview) {
        padHooks().colorPreview(this, colour, preview);
    }
}

void TpColorPadController::onPadColorChosen(const PaintColor& colour, const PaintColor* preview) {
    omActionRecorder::instance().submit(new TpChangeColorAction(colour, this, preview), true);
}

void TpColorPadController::onViewClicked(TpView* view) {
    (void)view;
    // The puck is enabled whether or not an eyedropper hook is installed.
    TpColorPad::instance()->setPuckEnabled(true);
    if (padHooks().activateEyeDropper) {
        padHooks().activateEyeDropper();
    }
}
