/*
 * Ties the colour editor window to the canvas colour, the recorded colour actions and the stored
 * preferences. A colour made active in the window arrives in changeColor and leaves as an action.
 * A colour changed elsewhere arrives in onCurrentColorChanged and is written to the window, with
 * m_applying and the sender test keeping the two directions from feeding each other. The editor's
 * choices live in preference members that the store functions write and that applyStoredState puts
 * into the window once, at the first showing that can obtain the canvas colour. Requests that need
 * no window look up the existing one, while the others go through instance().
 */
#include "UI/Colors/Editors/ColorEditorWindowController.h"

#include <QMetaEnum>

#include <cmath>

#include "Base/QtText.h"
#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/UserGradients.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Session/Application/Application.h"
#include "UI/Qt/QtWindow.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/UserPreferences.h"

namespace {

// Every hook may be null, so each use tests the pointer before the call.
TpQColorEditorWindowController::Hooks g_controllerHooks;
// Set by instance() once the built-in controller is constructed. existing() reads it, so asking
// that way never builds a controller or a window.
TpQColorEditorWindowController* g_existing = nullptr;
// Borrowed and preferred by instance() over the built-in controller; the destructor clears it if
// it still points to the dying object.
TpQColorEditorWindowController* g_installed = nullptr;
// Stays true until showWindow has obtained a canvas colour and applied the stored state. While it
// is true, activeColor answers from the canvas rather than from the window.
bool g_firstShowing = true;

// "Initial JitterH/S/L" may hold anything a file said; a non-finite value becomes 0 before the cast.
int finiteInt(float v) { return std::isfinite(v) ? int(std::clamp(v, -1e6f, 1e6f)) : 0; }

// Preferences hold the enumerator's name, not its number: HarmonyMode 3 is stored as "Triadic".
// Renumbering an enum therefore keeps stored choices valid, while renaming an enumerator orphans
// them.
template <class Enum>
omString::IString enumKey(int value) {
    const char* key = QMetaEnum::fromType<Enum>().valueToKey(value);
    // A value without an enumerator has no key and becomes an empty string, which
    // colorEditorEnumValue answers with -1.
    return key != nullptr ? omString::IString(key, omString::kUTF8Encoding) : omString::IString();
}

// Converts the paint colour first, so that both sides are compared at QColor's own component
// precision and not as raw floats.
bool sameQColor(const QColor& a, const PaintColor& b) {
    return a == QColor::fromRgbF(b.red, b.green, b.blue, b.alpha);
}

// Brings each component into the range QColor accepts: 1.3 becomes 1, -0.2 becomes 0 and a NaN
// becomes 0, alpha included.
QColor paintToQColor(const PaintColor& c) {
    const auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

}  // namespace

// The inverse of enumKey, looked up by the enum's name in the window's meta object: "HarmonyMode"
// with "Triadic" gives 3. An unknown enum, an empty key and an unknown key all give -1.
int colorEditorEnumValue(const char* enumName, const omString::IString& key) {
    const QMetaObject& meta = TpQColorEditorWindow::staticMetaObject;
    const int index = meta.indexOfEnumerator(enumName);
    if (index < 0 || key.isEmpty()) {
        return -1;
    }
    bool ok = false;
    const int value = meta.enumerator(index).keyToValue(omStringToQString(key).toUtf8().constData(), &ok);
    return ok ? value : -1;
}

void TpQColorEditorWindowController::setHooks(const Hooks& hooks) { g_controllerHooks = hooks; }

TpQColorEditorWindowController* TpQColorEditorWindowController::instance() {
    if (g_installed != nullptr) {
        return g_installed;
    }
    // Built on the first call that finds no installed controller, and its constructor asks for the
    // window as well. Nothing that runs inside that constructor may call instance() again, because
    // re-entering the initialisation of a static local is undefined. g_existing is set only
    // afterwards, so existing() still answers null during construction.
    static TpQColorEditorWindowController controller;
    g_existing = &controller;
    return &controller;
}

void TpQColorEditorWindowController::install(TpQColorEditorWindowController* controller) {
    g_installed = controller;
}

TpQColorEditorWindowController* TpQColorEditorWindowController::existing() { return g_existing; }

bool TpQColorEditorWindowController::isFirstShowingPending() { return g_firstShowing; }

TpQColorEditorWindowController::TpQColorEditorWindowController()
    : m_activeTab(omUserPreference::registerString(u"New Color Editor Active Tab", u"HSL", 0)),
      m_editorMode(omUserPreference::registerString(u"New Color Editor Mode", u"Normal", 0)),
      m_harmonyMode(omUserPreference::registerString(u"New Color Editor Harmony Mode", u"Complementary", 0)),
      m_randomMode(omUserPreference::registerString(u"New Color Editor Random Mode", u"RandomHSL", 0)),
      m_pinnedGradient(omUserPreference::registerString(u"New Color Editor Pinned Gradient", u"PinnedColorHistory", 0)),
      m_jitterH(omUserPreference::registerFloat(u"Initial JitterH", 0)),
      m_jitterS(omUserPreference::registerFloat(u"Initial JitterS", 0)),
      m_jitterL(omUserPreference::registerFloat(u"Initial JitterL", 0)),
      m_visible(omUserPreference::registerBool(u"New Color Editor Visible", false, 0)) {
    // The test lets the controller be built where no application object exists; it then has no
    // shutdown callback and saveState is not called from here.
    if (TpApplication::exists()) {
        omRTB::connect(TpApplication::instance()->shutdownCallbacks(), this,
                       &TpQColorEditorWindowController::onApplicationShutdown, m_tracking);
    }
    if (TpQColorEditorWindow* w = TpQColorEditorWindow::instance()) {
        w->setController(this);
        // Passes the window's argument-free signal on with the colour attached, so listeners need
        // only the controller. With this as the context object, Qt drops the connection when
        // either side is destroyed.
        connect(w, &TpQColorEditorWindow::activeColorChanged, this,
                [this, w] { emit activeColorChanged(w->activeColor()); });
        // The gradients are read into an object the window holds, hence inside the null test; the
        // history below is a singleton and loads regardless.
        readUserGradientsFile(*w->userGradients(), userGradientsFilePath());
    }
    TpColorHistory::instance()->load();
    // The handler is registered by plain pointer, so the destructor has to remove it.
    omPreferenceResetEventHandler::addHandler(this);
}

TpQColorEditorWindowController::~TpQColorEditorWindowController() {
    omPreferenceResetEventHandler::removeHandler(this);
    if (g_existing == this) {
        g_existing = nullptr;
    }
    if (g_installed == this) {
        g_installed = nullptr;
    }
}

// ---- colours both ways ----------------------------------------------------------------------------

void TpQColorEditorWindowController::changeColor(const PaintColor& color, const omColor::HSL* hsl) {
    // Ignores a colour that onCurrentColorChanged is just putting into the window; without this
    // test, a change from outside would be recorded a second time as an action of the editor.
    if (m_applying) {
        return;
    }
    m_applying = true;
    // The action carries this controller, so that a notification naming it as the sender is
    // dropped in onCurrentColorChanged. The flag around the call stops any nested changeColor from
    // submitting another action.
    omActionRecorder::instance().submit(new TpChangeColorAction(color, this, hsl), true);
    m_applying = false;
}

void TpQColorEditorWindowController::onCurrentColorChanged(const void* sender, const PaintColor& color,
                                                           const omColor::HSL* hsl) {
    if (sender == this) {
        return;
    }
    // Uses the existing window only: a colour change elsewhere must not create the editor.
    TpQColorEditorWindow* w = dynamic_cast<TpQColorEditorWindow*>(TpQWindowMgr::instance()->existingWindow(
        TpQWindowMgr::kColorEditorSlot));
    // An equal colour ends here, which spares the window a needless round of updates.
    if (w == nullptr || sameQColor(w->activeColor(), color)) {
        return;
    }
    m_applying = true;
    w->setActiveColor(paintToQColor(color), hsl);
    m_applying = false;
}

void TpQColorEditorWindowController::onBrushChanged() {
    int mode = 0;
    // Without the hook, or when it reports no mode, the editor mode stays as it is.
    if (g_controllerHooks.currentBrushColorMode == nullptr || !g_controllerHooks.currentBrushColorMode(mode)) {
        return;
    }
    TpQColorEditorWindow* w = TpQColorEditorWindow::instance();
    if (w == nullptr) {
        return;
    }
    // Mode 2 forces External. Other modes only lift External back to Normal, so a user's Random or
    // Transparency choice survives a brush change: Random with mode 0 stays Random, External with
    // mode 0 becomes Normal.
    if (mode == 2) {
        w->setEditorMode(TpQColorEditorWindow::External);
    } else if (w->editorMode() == TpQColorEditorWindow::External) {
        w->setEditorMode(TpQColorEditorWindow::Normal);
    }
}

// Until its first showing gives the window the canvas colour, the window keeps the white it was made
// with, while the program paints with the canvas colour: text typed in the text editor before the
// colour editor was ever shown came out white.
QColor TpQColorEditorWindowController::activeColor() {
    PaintColor canvas;
    if (g_firstShowing && g_controllerHooks.canvasColor != nullptr && g_controllerHooks.canvasColor(canvas)) {
        return paintToQColor(canvas);
    }
    // Also reached before the first showing when the canvas colour cannot be had; without a window
    // the answer is an invalid QColor.
    TpQColorEditorWindow* w = TpQColorEditorWindow::instance();
    return w != nullptr ? w->activeColor() : QColor();
}

void TpQColorEditorWindowController::setActiveColor(const QColor& color) {
    if (TpQColorEditorWindow* w = TpQColorEditorWindow::instance()) {
        w->setActiveColor(color);
    }
}

void TpQColorEditorWindowController::showEditor() {
    showWindow();
    if (TpQWindow* w = window()) {
        w->raise();
        w->activateWindow();
    }
}

void TpQColorEditorWindowController::setEditorMode(int mode) {
    // The number is cast unchecked, so callers must pass a value of EditorMode.
    if (TpQColorEditorWindow* w = TpQColorEditorWindow::instance()) {
        w->setEditorMode(TpQColorEditorWindow::EditorMode(mode));
    }
}

void TpQColorEditorWindowController::pushEyeDropperButton() {
    if (auto* w = dynamic_cast<TpQColorEditorWindow*>(
            TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kColorEditorSlot))) {
        w->pushEyeDropperButton();
    }
}

void TpQColorEditorWindowController::popEyeDropperButton() {
    if (auto* w = dynamic_cast<TpQColorEditorWindow*>(
            TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kColorEditorSlot))) {
        w->popEyeDropperButton();
    }
}

// ---- the window ----------------------------------------------------------------------------------

TpQWindow* TpQColorEditorWindowController::window() { return TpQColorEditorWindow::instance(); }

void TpQColorEditorWindowController::openWindow() {
    TpQWindowController::openWindow();
    // m_visible is a registered preference, so the assignment also records that the editor is
    // open.
    m_visible = true;
}

void TpQColorEditorWindowController::closeWindow() {
    TpQWindowController::closeWindow();
    m_visible = false;
}

void TpQColorEditorWindowController::showWindow() {
    TpQColorEditorWindow* w = TpQColorEditorWindow::instance();
    if (w != nullptr) {
        // Put back in its place before it is mapped (the first open places it itself).
        if (w->isInitialized()) {
            w->applyInitialGeometry();
        }
        w->open();
    }
    PaintColor canvas;
    // Runs after open(). If the canvas colour is not available yet, the flag stays true and the
    // next showing tries again; once it has succeeded, later showings leave the user's current
    // choices alone.
    if (w != nullptr && g_firstShowing && g_controllerHooks.canvasColor != nullptr && g_controllerHooks.canvasColor(canvas)) {
        applyStoredState(*w, canvas);
        g_firstShowing = false;
    }
    m_visible = true;
}

void TpQColorEditorWindowController::applyStoredState(TpQColorEditorWindow& w, const PaintColor& canvasColor) {
    using W = TpQColorEditorWindow;
    w.setActiveColor(paintToQColor(canvasColor));
    w.setHarmonyMode(W::HarmonyMode(colorEditorEnumValue("HarmonyMode", m_harmonyMode)));
    w.setPinnedGradient(W::PinnedGradient(colorEditorEnumValue("PinnedGradient", m_pinnedGradient)));
    // Fractions are cut off, so a stored 12.7 becomes 12; infinities and NaN become 0.
    w.setColorJitters(finiteInt(m_jitterH), finiteInt(m_jitterS), finiteInt(m_jitterL));
    w.setRandomMode(W::RandomMode(colorEditorEnumValue("RandomMode", m_randomMode)));
    w.setActiveTabByName(m_activeTab);
    // The editor mode comes last, when the gradient, ranges and random mode that Random works with
    // are already in place.
    w.setEditorMode(W::EditorMode(colorEditorEnumValue("EditorMode", m_editorMode)));
}

void TpQColorEditorWindowController::hideWindow() {
    // Hiding an editor that was never made skips closeWindow, but the preference is cleared either
    // way.
    if (TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kColorEditorSlot) != nullptr) {
        closeWindow();
    }
    m_visible = false;
}

void TpQColorEditorWindowController::onApplicationShutdown() {
    if (auto* w = dynamic_cast<TpQColorEditorWindow*>(
            TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kColorEditorSlot))) {
        w->saveState();
    }
}

void TpQColorEditorWindowController::resetPreferences(int flags) {
    // Only bit 2 resets the colours. postResetPreferences also answers to 0x10, so flags of 0x10
    // alone re-place the window and leave history, harmony and gradient untouched.
    if ((flags & 2) == 0) {
        return;
    }
    TpColorHistory::instance()->resetColors();
    TpColorHistory::instance()->save();
    if (TpQColorEditorWindow* w = TpQColorEditorWindow::instance()) {
        // These two values match the defaults registered in the constructor; change them together.
        w->setHarmonyMode(TpQColorEditorWindow::Complementary);
        w->setPinnedGradient(TpQColorEditorWindow::PinnedColorHistory);
    }
}

void TpQColorEditorWindowController::postResetPreferences(int flags) {
    if ((flags & 0x12) == 0) {
        return;
    }
    TpQWindow* w = dynamic_cast<TpQWindow*>(TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kColorEditorSlot));
    if (w == nullptr) {
        return;
    }
    w->applyInitialGeometry();
    // Opens or closes the window to agree with m_visible, whose registered default is false.
    m_visible ? openWindow() : closeWindow();
}

// ---- preferences -------------------------------------------------------------------------------------

void TpQColorEditorWindowController::storeHarmonyMode(int mode) { m_harmonyMode = enumKey<TpQColorEditorWindow::HarmonyMode>(mode); }
void TpQColorEditorWindowController::storePinnedGradient(int gradient) {
    m_pinnedGradient = enumKey<TpQColorEditorWindow::PinnedGradient>(gradient);
}
void TpQColorEditorWindowController::storeActiveTab(const omString::IString& name) { m_activeTab = name; }
void TpQColorEditorWindowController::storeEditorMode(int mode) { m_editorMode = enumKey<TpQColorEditorWindow::EditorMode>(mode); }
void TpQColorEditorWindowController::storeRandomMode(int mode) { m_randomMode = enumKey<TpQColorEditorWindow::RandomMode>(mode); }
// Kept as floats, though applyStoredState reads them back as whole numbers.
void TpQColorEditorWindowController::storeJitters(float h, float s, float l) {
    m_jitterH = h;
    m_jitterS = s;
    m_jitterL = l;
}

// Has to run before the editor window is first asked for, because the window manager builds the
// slot's window through this maker.
void installColorEditorWindowMaker() {
    TpQWindowMgr::instance()->setWindowMaker(TpQWindowMgr::kColorEditorSlot,
                                             [] { return static_cast<TpQWindow*>(new TpQColorEditorWindow()); });
}
