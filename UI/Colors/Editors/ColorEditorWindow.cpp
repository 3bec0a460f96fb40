/*
 * Keeps a colour editor window's preview colour, active colour and modes in step with the brush.
 * Edits from QML change the preview colour and its HSL fields, then signal the properties derived
 * from them, while setActiveColor also sends the colour to the brush through the controller. The
 * editor mode decides whether a random colour generator is installed, and the tab index and random
 * mode feed into that choice. Links to the brush, the eyedropper and command labels go through one
 * shared set of hooks, and size and position are kept in the user preferences in unscaled units.
 */
#include "UI/Colors/Editors/ColorEditorWindow.h"

#include <QEvent>
#include <QLayout>
#include <QMetaEnum>
#include <QtQml>

#include <algorithm>
#include <cmath>

#include "Colors/Model/ColorHistory.h"
#include "Base/QtText.h"
#include "Colors/Model/UserGradients.h"
#include "Platform/ResourceManager.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/UserPreferences.h"

Q_LOGGING_CATEGORY(colorEditorLog, "color.editor")

const char16_t* const colorEditorTabNames[5] = {u"HSL", u"HSV", u"RGB", u"Random", u"Gradients"};

namespace {

// Shared by every window of this class and held as a copy. A hook may be null, so the code here
// tests each one before calling it.
TpQColorEditorWindow::Hooks g_windowHooks;

// Sizes before the scale factor is applied. updateFixedSize scales them, while savedGeometry and
// defaultGeometry hand them out unscaled.
constexpr int kWidth = 204;
constexpr int kExpandedHeight = 575;
constexpr int kCollapsedHeight = 320;
// Index of "Random" in colorEditorTabNames; the two must move together if the tabs are reordered.
constexpr int kRandomTab = 3;
constexpr int kColorPickerCommand = 2040;
constexpr int kToggleTransparentCommand = 2041;

// The editor's places, kept with the other tool windows' in the user preferences.
omPreferencePoint& storedPosition() {
    // Returned by reference, so saveGeometry and resetSavedGeometry write the preference simply by
    // assigning to the result.
    return omUserPreference::registerPoint(u"New Color Editor Position", omPreferencePoint{32767, 32767});
}
bool& storedExpanded() { return omUserPreference::registerBool(u"New Color Editor Expanded", true, 2); }

// Rounds to the nearest pixel: 575 at a scale of 1.25 is 718.75 and becomes 719.
int scaled(int size, double scale) { return int(std::lround(size * scale)); }

// HSL components may arrive out of range from QML; fromHslF would answer an invalid colour.
double clampUnit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Takes the hue in degrees and the other two on a 0 to 255 scale. The hue wraps rather than
// clamps: -30 becomes 330, and 360 becomes 0. The result is opaque.
QColor hslColor(double hueDegrees, double saturation255, double lightness255) {
    double hue = std::isfinite(hueDegrees) ? std::fmod(hueDegrees, 360.0) : 0.0;
    if (hue < 0) {
        hue += 360.0;
    }
    return QColor::fromHslF(float(hue / 360.0), float(clampUnit(saturation255 / 255)),
                            float(clampUnit(lightness255 / 255)), 1.0f);
}

}  // namespace

void TpQColorEditorWindow::setHooks(const Hooks& hooks) { g_windowHooks = hooks; }
const TpQColorEditorWindow::Hooks& TpQColorEditorWindow::hooks() { return g_windowHooks; }

TpQColorEditorWindow::TpQColorEditorWindow(QWidget* parent) : TpQmlWindow(parent) {
    m_userGradients = new TpUserGradients(this);
    // The grip has to exist before updateFixedSize runs below, which reads its expanded state to
    // choose the height.
    m_sizeGrip = new TpQWindowResizeGrip(TpQWindowResizeGrip::kToggle, this);
    layout()->addWidget(m_sizeGrip);
    connect(m_sizeGrip, &TpQWindowResizeGrip::toggleSize, this, &TpQColorEditorWindow::onSizeToggled);
    omResourceManager::instance();
    const omString::IString english(u"Color Editor");
    const QString title = omStringToQString(omResourceManager::current != nullptr
                                                ? omResourceManager::current->localizedString(english, english)
                                                : english);
    setTitle(title);
    setWindowTitle(title);
    loadQml(QStringLiteral("ColorEditor/ColorEditor.qml"));
    updateFixedSize();
}

// The generator was handed out through a hook, so destroying the window would not withdraw it; an
// empty one is installed instead.
TpQColorEditorWindow::~TpQColorEditorWindow() { clearBrushColorJitters(); }

// Null when the manager has no editor window or holds one of another type.
TpQColorEditorWindow* TpQColorEditorWindow::instance() {
    return dynamic_cast<TpQColorEditorWindow*>(TpQWindowMgr::instance()->colorEditorWindow());
}

// Null when the controller is missing or of another type, so callers test the result before using
// it.
TpQColorEditorWindowController* TpQColorEditorWindow::editorController() const {
    return dynamic_cast<TpQColorEditorWindowController*>(controller());
}

void TpQColorEditorWindow::changeBrushColor(const QColor& color, const omColor::HSL* hsl) {
    if (TpQColorEditorWindowController* c = editorController()) {
        c->changeColor(toPaintColor(color), hsl);
    }
}

// ---- preview colour and its components -----------------------------------------------------------

double TpQColorEditorWindow::hsvSaturation() const { return m_previewColor.hsvSaturationF() * 255.0; }
double TpQColorEditorWindow::hsvValue() const { return m_previewColor.valueF() * 255.0; }

// Changes only what the editor shows; the brush keeps its colour. The HSL fields are refreshed
// before the signals go out, so that a binding reading them sees values that belong together.
void TpQColorEditorWindow::setPreviewColor(const QColor& color) {
    m_previewColor = color;
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::updateHslFromPreviewColor() {
    // A grey has no hue: the previous one stays, so the wheel does not jump.
    if (m_previewColor.hslHueF() >= 0) {
        m_hue = m_previewColor.hslHueF() * 360.0;
    }
    // Unlike the hue, saturation is taken over for a grey too, where it is 0.
    m_hslSaturation = m_previewColor.hslSaturationF() * 255.0;
    m_hslLightness = m_previewColor.lightnessF() * 255.0;
}

// The harmony colours and gradients are signalled along with the components, so one change of the
// preview refreshes them all. Call it only after the preview colour and the HSL fields are final.
void TpQColorEditorWindow::emitColorPropertiesChanged() {
    emit redChanged();
    emit greenChanged();
    emit blueChanged();
    emit hslHueChanged();
    emit hslSaturationChanged();
    emit hslLightnessChanged();
    emit hsvHueChanged();
    emit hsvSaturationChanged();
    emit hsvValueChanged();
    emit analogousColorsChanged();
    emit complementaryColorChanged();
    emit splitComplementaryColorsChanged();
    emit triadicColorsChanged();
    emit tetradicColorsChanged();
    emit complementaryGradientColorsChanged();
    emit grayscaleGradientColorsChanged();
    emit hueGradientColorsChanged();
    emit lightnessGradientColorsChanged();
    emit saturationGradientColorsChanged();
    emit previewColorChanged();
}

// The HSL setters treat the three fields as the source and build the colour from them, without
// reading it back. A hue of 360 therefore stays 360 in the field, although hslColor wraps it to 0
// for the colour.
void TpQColorEditorWindow::setHslHue(double hue) {
    m_hue = std::isfinite(hue) ? std::clamp(hue, 0.0, 360.0) : 0.0;
    m_previewColor = hslColor(m_hue, m_hslSaturation, m_hslLightness);
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::setHslSaturation(double saturation) {
    m_hslSaturation = clampUnit(saturation / 255) * 255;
    m_previewColor = hslColor(m_hue, m_hslSaturation, m_hslLightness);
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::setHslLightness(double lightness) {
    m_hslLightness = clampUnit(lightness / 255) * 255;
    m_previewColor = hslColor(m_hue, m_hslSaturation, m_hslLightness);
    emitColorPropertiesChanged();
}

// The HSV setters work the other way round: the colour is built first and the HSL fields are
// derived from it. For a grey, the hue assigned here survives that step because
// updateHslFromPreviewColor keeps the old one.
void TpQColorEditorWindow::setHsvHue(double hue) {
    m_hue = std::isfinite(hue) ? std::clamp(hue, 0.0, 360.0) : 0.0;
    m_previewColor = QColor::fromHsvF(float(std::fmod(m_hue, 360.0) / 360.0), m_previewColor.hsvSaturationF(),
                                      m_previewColor.valueF(), 1.0f);
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::setHsvSaturation(double saturation) {
    const double s = clampUnit(saturation / 255);
    // A colour without a hue reports -1. Replacing that with 0 lets a grey take on saturation,
    // starting from red.
    m_previewColor = QColor::fromHsvF(std::max(0.0f, m_previewColor.hsvHueF()), float(s), m_previewColor.valueF(), 1.0f);
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::setHsvValue(double value) {
    const double v = clampUnit(value / 255);
    m_previewColor =
        QColor::fromHsvF(std::max(0.0f, m_previewColor.hsvHueF()), m_previewColor.hsvSaturationF(), float(v), 1.0f);
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

// Out-of-range input is clamped, so 300 becomes 255. The other two channels are read from the
// current preview, and alpha is set to opaque.
void TpQColorEditorWindow::setRed(int red) {
    m_previewColor = QColor(std::clamp(red, 0, 255), m_previewColor.green(), m_previewColor.blue(), 255);
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::setGreen(int green) {
    m_previewColor = QColor(m_previewColor.red(), std::clamp(green, 0, 255), m_previewColor.blue(), 255);
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

void TpQColorEditorWindow::setBlue(int blue) {
    m_previewColor = QColor(m_previewColor.red(), m_previewColor.green(), std::clamp(blue, 0, 255), 255);
    updateHslFromPreviewColor();
    emitColorPropertiesChanged();
}

// ---- the active colour and the modes ---------------------------------------------------------------

void TpQColorEditorWindow::setActiveColor(const QColor& color) { setActiveColor(color, nullptr); }

void TpQColorEditorWindow::setActiveColor(const QColor& color, const omColor::HSL* hsl) {
    // This must precede the brush change below: leaving Transparency sends the remembered colour
    // to the brush, which would otherwise overwrite the new one. The open tab decides which mode
    // follows.
    if (m_editorMode == External || m_editorMode == Transparency) {
        setEditorMode(isRandomTabActive() ? Random : Normal);
    }
    // Taken before m_activeColor is replaced; setEditorMode uses this earlier colour around
    // Transparency.
    m_rememberedColor = m_activeColor;
    m_activeColor = color;
    changeBrushColor(color, hsl);
    setPreviewColor(color);
    emit activeColorChanged();
}

void TpQColorEditorWindow::setEditorMode(EditorMode mode) {
    if (mode < External || mode > Transparency) {
        return;  // a stored key without a value keeps the mode
    }
    if (mode == Transparency) {
        // A brush that ignores the paint colour cannot be made transparent this way, so the mode
        // stays as it was and no signal is sent.
        if (g_windowHooks.brushIgnoresPaintColor != nullptr && g_windowHooks.brushIgnoresPaintColor()) {
            return;
        }
        if (TpQColorEditorWindowController* c = editorController()) {
            // Goes straight to the controller with zero alpha, so only the brush becomes
            // transparent while the window goes on showing a real colour.
            c->changeColor(PaintColor{0, 0, 0, 0}, nullptr);
        }
        m_activeColor = m_rememberedColor;
        emit activeColorChanged();
        setPreviewColor(m_activeColor);
    }
    // Compares with the mode being left, so it has to run before m_editorMode is assigned below.
    if (m_editorMode == Transparency && mode != Transparency) {
        changeBrushColor(m_rememberedColor, nullptr);
    }
    if (mode == Random) {
        // Reinstalls the generator for the last chosen random mode; any other editor mode removes
        // it.
        setRandomMode(m_randomMode);
    } else {
        clearBrushColorJitters();
    }
    if (g_windowHooks.setPuckRandomMode != nullptr) {
        g_windowHooks.setPuckRandomMode(mode == Random);
    }
    m_editorMode = mode;
    emit editorModeChanged();
    update();
}

void TpQColorEditorWindow::setActiveTabIndex(int index) {
    // Besides refusing a change without a controller, this keeps the index within
    // colorEditorTabNames, which saveState reads with it.
    if (editorController() == nullptr || index < 0 || index >= 5) {
        return;
    }
    m_activeTab = index;
    // Opening the Random tab turns Random mode on, and moving to another tab turns it off. Other
    // modes, such as Transparency, survive a change between the remaining tabs.
    if (index == kRandomTab) {
        setEditorMode(Random);
    } else if (m_editorMode == Random) {
        setEditorMode(Normal);
    }
    emit activeTabIndexChanged();
}

// Accepts the names that saveState stores. An unknown name leaves the current tab alone.
void TpQColorEditorWindow::setActiveTabByName(const omString::IString& name) {
    for (int i = 0; i < 5; ++i) {
        if (name == omString::IString(colorEditorTabNames[i])) {
            setActiveTabIndex(i);
            return;
        }
    }
}

bool TpQColorEditorWindow::isRandomTabActive() const { return m_activeTab == kRandomTab; }

void TpQColorEditorWindow::setHarmonyMode(HarmonyMode mode) {
    if (mode < Analogous || mode > Tetradic) {
        return;
    }
    m_harmonyMode = mode;
    if (TpQColorEditorWindowController* c = editorController()) {
        // Stored at once, as is the pinned gradient, whereas the tab, editor mode and random
        // settings wait for saveState.
        c->storeHarmonyMode(mode);
    }
    emit harmonyModeChanged();
}

void TpQColorEditorWindow::setPinnedGradient(PinnedGradient gradient) {
    if (gradient < PinnedHue || gradient > PinnedColorHistory) {
        return;
    }
    m_pinnedGradient = gradient;
    if (TpQColorEditorWindowController* c = editorController()) {
        c->storePinnedGradient(gradient);
    }
    // If the brush is drawing from the pinned gradient, its generator is set up again for the new
    // choice. Otherwise that waits until setRandomMode selects it.
    if (m_editorMode == Random && m_randomMode == RandomPinnedGradient) {
        setBrushColorJittersPinnedGradient();
    }
    emit pinnedGradientChanged();
}

void TpQColorEditorWindow::setRandomMode(RandomMode mode) {
    if (mode < RandomHSL || mode > RandomPinnedGradient) {
        return;
    }
    m_randomMode = mode;
    emit randomModeChanged();
    switch (mode) {
    case RandomHSL:
        // Passes the stored ranges through setColorJitters, which installs the generator and also
        // signals the three ranges.
        setColorJitters(int(m_randomHueRange), int(m_randomSaturationRange), int(m_randomLightnessRange));
        break;
    case RandomActivePalette:
        setBrushColorJittersActivePalette();
        break;
    case RandomPinnedGradient:
        setBrushColorJittersPinnedGradient();
        break;
    }
}

// Clamps, stores and installs the three ranges together. The single-range setters come through
// here with the other two unchanged: a hue range of 200 with 40 and 10 stored gives 180, 40 and
// 10.
void TpQColorEditorWindow::setColorJitters(int rndH, int rndS, int rndL) {
    m_randomHueRange = float(std::clamp(rndH, 0, 180));
    m_randomSaturationRange = float(std::clamp(rndS, 0, 255));
    m_randomLightnessRange = float(std::clamp(rndL, 0, 255));
    setBrushColorJittersHSL(int(m_randomHueRange), int(m_randomSaturationRange), int(m_randomLightnessRange));
    emit randomHueRangeChanged();
    emit randomSaturationRangeChanged();
    emit randomLightnessRangeChanged();
}

void TpQColorEditorWindow::setRandomHueRange(int range) {
    setColorJitters(range, int(m_randomSaturationRange), int(m_randomLightnessRange));
}
void TpQColorEditorWindow::setRandomSaturationRange(int range) {
    setColorJitters(int(m_randomHueRange), range, int(m_randomLightnessRange));
}
void TpQColorEditorWindow::setRandomLightnessRange(int range) {
    setColorJitters(int(m_randomHueRange), int(m_randomSaturationRange), range);
}

void TpQColorEditorWindow::installBrushColorJitter(const ColorGenerator& generator) {
    if (g_windowHooks.installBrushColorGenerator != nullptr) {
        g_windowHooks.installBrushColorGenerator(generator);
    }
}

void TpQColorEditorWindow::clearBrushColorJitters() {
    if (g_windowHooks.installBrushColorGenerator != nullptr) {
        // A default-constructed generator stands for none.
        g_windowHooks.installBrushColorGenerator(ColorGenerator());
    }
}

TpColorHistory* TpQColorEditorWindow::colorHistory() { return TpColorHistory::instance(); }

// ---- eyedropper and tool tips ------------------------------------------------------------------------

void TpQColorEditorWindow::activateEyeDropper() {
    if (g_windowHooks.activateEyeDropper != nullptr) {
        g_windowHooks.activateEyeDropper();
    }
}

void TpQColorEditorWindow::pushEyeDropperButton() {
    m_eyeDropperPressed = true;
    emit eyeDropperPressedChanged();
}

void TpQColorEditorWindow::popEyeDropperButton() {
    m_eyeDropperPressed = false;
    emit eyeDropperPressedChanged();
}

void TpQColorEditorWindow::setEyeDropperPressed(bool pressed) {
    // Writing the same value again sends no signal, unlike the push and pop calls above.
    if (pressed != m_eyeDropperPressed) {
        m_eyeDropperPressed = pressed;
        emit eyeDropperPressedChanged();
    }
}

void TpQColorEditorWindow::setEyeDropperButtonVisible(bool visible) {
    m_eyeDropperButtonVisible = visible;
    emit eyeDropperButtonVisibleChanged();
}

void TpQColorEditorWindow::setEraserButtonVisible(bool visible) {
    m_eraserButtonVisible = visible;
    emit eraserButtonVisibleChanged();
}

QString TpQColorEditorWindow::colorPickerToolTip() const {
    return g_windowHooks.commandLabel != nullptr ? g_windowHooks.commandLabel(kColorPickerCommand) : tr("Color Picker");
}

QString TpQColorEditorWindow::toggleTransparentColorToolTip() const {
    return g_windowHooks.commandLabel != nullptr ? g_windowHooks.commandLabel(kToggleTransparentCommand)
                                           : tr("Toggle Transparent Color");
}

// ---- state kept across runs ------------------------------------------------------------------------

void TpQColorEditorWindow::saveState() {
    // Gradients and history are saved even without a controller; only the settings below depend on
    // one.
    m_userGradients->save();
    TpColorHistory::instance()->save();
    if (TpQColorEditorWindowController* c = editorController()) {
        c->storeActiveTab(omString::IString(colorEditorTabNames[m_activeTab]));
        c->storeEditorMode(m_editorMode);
        c->storeRandomMode(m_randomMode);
        c->storeJitters(m_randomHueRange, m_randomSaturationRange, m_randomLightnessRange);
    }
}

// ---- size and place ------------------------------------------------------------------------------------

void TpQColorEditorWindow::updateFixedSize() {
    const double scale = scaleFactor();
    setFixedSize(scaled(kWidth, scale), scaled(m_sizeGrip->isExpanded() ? kExpandedHeight : kCollapsedHeight, scale));
}

void TpQColorEditorWindow::onSizeToggled(bool expanded) {
    qCDebug(colorEditorLog) << "toggle size";
    // savedGeometry reads this back to set the grip.
    storedExpanded() = expanded;
    updateFixedSize();
}

// More than a getter: it also puts the grip into the stored state, on which the returned height
// depends.
QRect TpQColorEditorWindow::savedGeometry() {
    m_sizeGrip->setExpanded(storedExpanded());
    const omPreferencePoint& p = storedPosition();
    return QRect(p.x, p.y, kWidth, m_sizeGrip->isExpanded() ? kExpandedHeight : kCollapsedHeight);
}

void TpQColorEditorWindow::saveGeometry() {
    const double scale = scaleFactor();
    // Divides the scale out so that the position suits another scale later, dropping the fraction:
    // 101 at 1.5 is stored as 67.
    storedPosition() = omPreferencePoint{int(pos().x() / scale), int(pos().y() / scale)};
}

QRect TpQColorEditorWindow::defaultGeometry() {
    const double scale = scaleFactor();
    int x = 0, y = 0;
    mainWindowOrigin(&x, &y);
    const QSize size = mainWindowSize();
    // Placed from the main window's right edge, in unscaled units. With x 100, width 1920 and
    // scale 1, the left edge is 2020 - 500 - 204 = 1316.
    return QRect(int((x + size.width()) / scale) - 500 - kWidth, int(y / scale) + 200, kWidth,
                 kCollapsedHeight);
}

void TpQColorEditorWindow::resetSavedGeometry() {
    storedPosition() = omPreferencePoint{unsetGeometryValue, unsetGeometryValue};
    // Matches the collapsed height that defaultGeometry returns.
    storedExpanded() = false;
}

bool TpQColorEditorWindow::event(QEvent* e) {
    // Scale changes are skipped until the window is initialized. The event still goes on to the
    // base class in either case.
    if (e->type() == TpQScaleFactorChangedEvent::eventType() && isInitialized()) {
        updateFixedSize();
        updateGeometry();
    }
    return TpQmlWindow::event(e);
}

// ---- QML -------------------------------------------------------------------------------------------

void TpQColorEditorWindow::registerQmlTypes() {
    TpQmlWindow::registerQmlTypes();
    // The static's initializer runs once, so repeated calls do not register the types again.
    static const bool registered = [] {
        qRegisterMetaType<TpQColorEditorWindow::EditorMode>("EditorMode");
        qRegisterMetaType<TpQColorEditorWindow::HarmonyMode>("HarmonyMode");
        qRegisterMetaType<TpQColorEditorWindow::RandomMode>("RandomMode");
        qRegisterMetaType<TpColorHistory*>("TpColorHistory*");
        qRegisterMetaType<TpUserGradients*>("TpUserGradients*");
        qRegisterMetaType<TpQColorEditorWindow::PinnedGradient>("PinnedGradient");
        // QML can refer to the type and its enums but cannot create a window itself.
        qmlRegisterUncreatableType<TpQColorEditorWindow>("Controls", 1, 0, "ColorEditor",
                                                         QStringLiteral("Created by C++."));
        return true;
    }();
    (void)registered;
}

// Makes the freshly loaded QML read again the mode and the tool tips, which depend on the
// installed hooks.
void TpQColorEditorWindow::onQmlLoaded() {
    emit editorModeChanged();
    emit colorPickerToolTipChanged();
    emit toggleTransparentColorToolTipChanged();
}
