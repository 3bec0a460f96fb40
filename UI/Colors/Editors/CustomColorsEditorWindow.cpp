/*
 * Shows the custom colours in a QML window and ties that window to the program's current paint
 * colour, preferences and shutdown. A colour chosen in the window leaves through setColor() and
 * the setCurrentColor hook with the controller as sender, and onCurrentColorChanged() drops it by
 * that sender when it is broadcast back. A colour changed elsewhere enters through
 * onCurrentColorChanged(), which sets an applying flag in both window and controller so that
 * setColor() only shows it. The controller finds or makes the window through TpQWindowMgr, which
 * uses the maker given by installCustomColorsWindowMaker().
 */
#include "UI/Colors/Editors/CustomColorsEditorWindow.h"

#include <QDir>
#include <QLayout>
#include <QUrl>
#include <QtQml>

#include "Base/QtText.h"
#include "Brushes/Presets/UserDataFolders.h"
#include "Colors/Model/CustomColorSet.h"
#include "Platform/ResourceManager.h"
#include "Session/Application/Application.h"
#include "UI/Colors/Editors/CustomColorImagesIO.h"
#include "UI/Qt/DecoratedWindow.h"
#include "UI/Qt/MessageDialog.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/UserPreferences.h"
#include "native/Shell.h"

Q_LOGGING_CATEGORY(customColorsLog, "custom.colors")

namespace {

TpQCustomColorsEditorWindow::Hooks g_customColorsHooks;
// Set by the controller's constructor and cleared by its destructor, so existing() can answer
// without making a controller.
TpQCustomColorsEditorWindowController* g_customColorsController = nullptr;
// Stays true until showWindow() has actually taken over a canvas colour, not merely until the
// first call.
bool g_customColorsFirstShowing = true;

// Size before scaling, in the same units as the saved geometry.
constexpr int kDefaultWidth = 264;
constexpr int kDefaultHeight = 575;

// Returns a reference into the preferences, so assigning to the result, as saveGeometry() does,
// changes the preference itself.
omPreferencePoint& customColorsPosition() {
    return omUserPreference::registerPoint(u"Custom Colors Editor Position", omPreferencePoint{32767, 32767});
}
omPreferencePoint& customColorsSize() {
    return omUserPreference::registerPoint(u"Custom Colors Editor Size", omPreferencePoint{32767, 32767});
}
bool& customColorsVisible() { return omUserPreference::registerBool(u"Custom Colors Editor Visible", false, 0); }

// Translates a user-visible text through the current resource manager. Without one, the English
// text itself is returned.
QString customColorsText(const char16_t* english) {
    omResourceManager::instance();
    const omString::IString text(english);
    return omStringToQString(omResourceManager::current != nullptr
                                 ? omResourceManager::current->localizedString(text, text)
                                 : text);
}

// Looks without making a window: null when the slot is empty or holds another type. Used where a
// mere notification must not bring the window into being.
TpQCustomColorsEditorWindow* existingCustomColorsWindow() {
    return dynamic_cast<TpQCustomColorsEditorWindow*>(
        TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kCustomColorsSlot));
}

}  // namespace

// Replaces the whole set of hooks; a member left null in the argument switches that connection
// off.
void TpQCustomColorsEditorWindow::setHooks(const Hooks& hooks) { g_customColorsHooks = hooks; }
const TpQCustomColorsEditorWindow::Hooks& TpQCustomColorsEditorWindow::hooks() { return g_customColorsHooks; }

TpQCustomColorsEditorWindow::TpQCustomColorsEditorWindow() : TpQmlWindow(nullptr) {
    // On a first start the data folder may not exist yet, and the built-in sets are written at once.
    QDir().mkpath(userDataFolder());
    // Sets and pictures are loaded before loadQml(), so the page finds them filled when it first
    // reads colorSets and colorImages.
    TpCustomColorSets::instance()->load();
    TpCustomColorImagesIO::instance()->load();
    layout()->addWidget(new TpQWindowResizeGrip(TpQWindowResizeGrip::kCornerAndHeight, this));
    const QString title = customColorsText(u"Custom Colors");
    setTitle(title);
    setWindowTitle(title);
    loadQml(QStringLiteral("CustomColors/CustomColors.qml"));
    applySizeLimits();
    // The limits depend on the scale factor, so they are worked out again whenever it changes.
    connect(this, &TpQWindow::scaleFactorChanged, this, &TpQCustomColorsEditorWindow::applySizeLimits);
}

TpQCustomColorsEditorWindow::~TpQCustomColorsEditorWindow() = default;

TpQCustomColorsEditorWindow* TpQCustomColorsEditorWindow::instance() {
    return dynamic_cast<TpQCustomColorsEditorWindow*>(TpQWindowMgr::instance()->customColorsWindow());
}

// At a scale of 1.5 the width may run from 306 to 900 and the height starts at 480. The height
// gets no upper limit here.
void TpQCustomColorsEditorWindow::applySizeLimits() {
    const double s = scaleFactor();
    setMinimumWidth(int(204 * s));
    setMaximumWidth(int(600 * s));
    setMinimumHeight(int(320 * s));
}

// Changes only the state that QML sees; the tool itself is switched by setEyeDropperActive(). An
// unchanged value emits nothing, which keeps a two-way binding from going round.
void TpQCustomColorsEditorWindow::setEyeDropperPressed(bool pressed) {
    if (pressed == m_eyeDropperPressed) {
        return;
    }
    m_eyeDropperPressed = pressed;
    emit eyeDropperPressedChanged();
}

// An unset hook and an empty address both give an empty string, which openPaletteDownload() takes
// as nothing to open.
QString TpQCustomColorsEditorWindow::paletteDownloadUrl() const {
    const QString base = g_customColorsHooks.paletteDownloadAddress ? g_customColorsHooks.paletteDownloadAddress() : QString();
    return base.isEmpty() ? QString() : base + QStringLiteral("/palettes");
}

bool TpQCustomColorsEditorWindow::openPaletteDownload() const {
    const QString address = paletteDownloadUrl();
    return !address.isEmpty() && native::openWebPage(address.toStdString());
}

// ---- colours ----------------------------------------------------------------------------------------

void TpQCustomColorsEditorWindow::setColor(QColor color) { setColor(color, nullptr); }

void TpQCustomColorsEditorWindow::setColor(QColor color, const omColor::HSL* hsl) {
    // A colour the controller brings in is only shown: sending it out again would broadcast it twice.
    if (!m_applying && g_customColorsHooks.setCurrentColor != nullptr) {
        // The controller is named as the source so that onCurrentColorChanged() recognises the
        // broadcast as the window's own. existing() is used because sending a colour should not
        // create a controller.
        g_customColorsHooks.setCurrentColor(TpQCustomColorsEditorWindowController::existing(), colorFromQColor(color), hsl);
    }
    // Stored and announced in either case, whether the colour was sent out or is only being shown.
    m_selectedColor = color;
    emit colorChanged();
}

void TpQCustomColorsEditorWindow::pickColorAt(int x, int y, QImage image) {
    // A drag past the picture's edge reads no pixel; Qt's invalid colour would paint black.
    if (!image.valid(x, y)) {
        return;
    }
    QColor color = image.pixelColor(x, y);
    // A picked colour is made opaque: a half-transparent pixel gives its colour with alpha 255.
    color.setAlpha(255);
    setColor(color);
}

// Switches the tool as well as the state. Both share m_eyeDropperPressed, so if
// setEyeDropperPressed() has already set the same value, this returns early and the hook is not
// called.
void TpQCustomColorsEditorWindow::setEyeDropperActive(bool active, bool magnifier) {
    if (active == m_eyeDropperPressed) {
        return;
    }
    m_eyeDropperPressed = active;
    emit eyeDropperPressedChanged();
    if (g_customColorsHooks.setEyeDropperToolActive != nullptr) {
        g_customColorsHooks.setEyeDropperToolActive(active, magnifier);
    }
}

bool TpQCustomColorsEditorWindow::exportColors(TpCustomColorSet* set, QString path) {
    const bool written = set != nullptr && TpCustomColorSetIO::instance().writeSet(set, QUrl(path).toLocalFile());
    if (!written) {
        MessageDialog::information(this, customColorsText(u"Export Colors"),
                                      customColorsText(u"The color set could not be exported."));
    }
    return written;
}

// Reads into the shared TpCustomColorSets model that the window displays, and tells the user only
// about a failure.
bool TpQCustomColorsEditorWindow::importColors(QString path) {
    const bool read = TpCustomColorSetIO::instance().read(TpCustomColorSets::instance(), QUrl(path).toLocalFile());
    if (!read) {
        MessageDialog::information(this, customColorsText(u"Import Colors"),
                                      customColorsText(u"The color sets could not be imported."));
    }
    return read;
}

// ---- size and place -----------------------------------------------------------------------------------

QRect TpQCustomColorsEditorWindow::savedGeometry() {
    const omPreferencePoint& p = customColorsPosition();
    const omPreferencePoint& s = customColorsSize();
    return QRect(p.x, p.y, s.x, s.y);
}

// Position and size are divided by the scale factor, so the saved values keep their meaning when
// the scale changes: 396 pixels at a scale of 1.5 are saved as 264.
void TpQCustomColorsEditorWindow::saveGeometry() {
    const double s = scaleFactor();
    customColorsPosition() = omPreferencePoint{int(pos().x() / s), int(pos().y() / s)};
    customColorsSize() = omPreferencePoint{int(width() / s), int(height() / s)};
}

// Places the window near the main window's top right, in unscaled units. With the main window at
// (100, 50), 1920 wide, at a scale of 1, x is 2020 - 224 - 264 = 1532 and y is 250. At a scale of
// 2 they are 1010 - 488 = 522 and 225.
QRect TpQCustomColorsEditorWindow::defaultGeometry() {
    const double s = scaleFactor();
    int x = 0, y = 0;
    mainWindowOrigin(&x, &y);
    const QSize size = mainWindowSize();
    return QRect(int((x + size.width()) / s) - 224 - kDefaultWidth, int(y / s) + 200, kDefaultWidth, kDefaultHeight);
}

void TpQCustomColorsEditorWindow::resetSavedGeometry() {
    customColorsPosition() = omPreferencePoint{unsetGeometryValue, unsetGeometryValue};
    customColorsSize() = omPreferencePoint{unsetGeometryValue, unsetGeometryValue};
}

// ---- QML ----------------------------------------------------------------------------------------------

void TpQCustomColorsEditorWindow::registerQmlTypes() {
    TpQmlWindow::registerQmlTypes();
    // Once per process: a second registration into an imported module can be refused.
    static const bool registered = [] {
        // Uncreatable types can be named in QML, for their properties and enums, but their objects
        // come from C++.
        qmlRegisterUncreatableType<TpCustomColorImages>("Controls", 1, 0, "TpCustomColorImages",
                                                        QStringLiteral("Not creatable!"));
        qmlRegisterUncreatableType<TpCustomColorImage>("Controls", 1, 0, "TpCustomColorImage",
                                                       QStringLiteral("Not creatable!"));
        qmlRegisterUncreatableType<TpQCustomColorsEditorWindow>("Controls", 1, 0, "CustomColorsEditor",
                                                                QStringLiteral("Created by C++."));
        // Registering the pointer and list types under these names lets them travel through
        // properties, signals and QVariant.
        qRegisterMetaType<TpCustomColorImage*>("TpCustomColorImage*");
        qRegisterMetaType<TpCustomColorImages*>("TpCustomColorImages*");
        qRegisterMetaType<TpCustomColorPalette*>("TpCustomColorPalette*");
        qRegisterMetaType<TpCustomColorSet*>("TpCustomColorSet*");
        qRegisterMetaType<TpCustomColorSets*>("TpCustomColorSets*");
        qRegisterMetaType<QVector<TpCustomColorImage*>>("QVector<TpCustomColorImage*>");
        qRegisterMetaType<QVector<TpCustomColorSet*>>("QVector<TpCustomColorSet*>");
        qRegisterMetaType<QVector<TpCustomColorPalette*>>("QVector<TpCustomColorPalette*>");
        return true;
    }();
    (void)registered;
}

// The getters return the same objects throughout; the signals make the loaded page's bindings read
// them again.
void TpQCustomColorsEditorWindow::onQmlLoaded() {
    emit colorImagesChanged();
    emit colorSetsChanged();
}

// ---- controller ---------------------------------------------------------------------------------------

TpQCustomColorsEditorWindowController* TpQCustomColorsEditorWindowController::instance() {
    static TpQCustomColorsEditorWindowController controller;
    return &controller;
}

TpQCustomColorsEditorWindowController* TpQCustomColorsEditorWindowController::existing() { return g_customColorsController; }

// m_visible is a reference to the visibility preference, so each later assignment to it is stored
// as the user's choice.
TpQCustomColorsEditorWindowController::TpQCustomColorsEditorWindowController() : m_visible(customColorsVisible()) {
    // Published before window() below may build the window: code running then can use existing(),
    // while instance() would re-enter the initialisation of its own static.
    g_customColorsController = this;
    if (TpApplication::exists()) {
        omRTB::connect(TpApplication::instance()->shutdownCallbacks(), this,
                       &TpQCustomColorsEditorWindowController::onApplicationShutdown, m_tracking);
    }
    if (TpQWindow* w = window()) {
        w->setController(this);
    }
    // Paired with removeHandler() in the destructor, so that no reset event reaches a destroyed
    // controller.
    omPreferenceResetEventHandler::addHandler(this);
}

TpQCustomColorsEditorWindowController::~TpQCustomColorsEditorWindowController() {
    omPreferenceResetEventHandler::removeHandler(this);
    if (g_customColorsController == this) {
        g_customColorsController = nullptr;
    }
}

// May make the window. One that has no controller yet gets this one; a controller already set is
// left alone.
TpQWindow* TpQCustomColorsEditorWindowController::window() {
    TpQWindow* w = TpQWindowMgr::instance()->customColorsWindow();
    if (w != nullptr && w->controller() == nullptr) {
        w->setController(this);
    }
    return w;
}

// Opens the window where it is; showWindow() also restores its place and, the first time, its
// colour.
void TpQCustomColorsEditorWindowController::openWindow() {
    if (TpQWindow* w = window()) {
        w->open();
    }
    m_visible = true;
}

void TpQCustomColorsEditorWindowController::closeWindow() {
    // Uses existingWindow() so that closing never builds a window just to hide it. The preference
    // is cleared even when there is none.
    if (TpQWindow* w = dynamic_cast<TpQWindow*>(TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kCustomColorsSlot))) {
        w->hide();
    }
    m_visible = false;
}

void TpQCustomColorsEditorWindowController::showWindow() {
    auto* w = dynamic_cast<TpQCustomColorsEditorWindow*>(window());
    if (w != nullptr) {
        // Put back in its place before it is mapped (the first open places it itself).
        if (w->isInitialized()) {
            w->applyInitialGeometry();
        }
        w->open();
    }
    PaintColor canvas;
    // While there is no canvas, canvasColor returns false and the flag stays set, so a later
    // showing tries again.
    if (w != nullptr && g_customColorsFirstShowing && canvasColor != nullptr && canvasColor(canvas)) {
        // Two flags for two directions: this one makes onCurrentColorChanged() ignore changes
        // meanwhile, and the window's own keeps setColor() from calling the hook.
        m_applying = true;
        w->setApplying(true);
        w->setColor(colorToQColor(canvas));
        w->setApplying(false);
        g_customColorsFirstShowing = false;
        m_applying = false;
    }
    m_visible = true;
}

void TpQCustomColorsEditorWindowController::hideWindow() { closeWindow(); }

void TpQCustomColorsEditorWindowController::onCurrentColorChanged(const void* sender, const PaintColor& color,
                                                                  const omColor::HSL* hsl) {
    // Drops the window's own colours coming back, and anything that arrives while a colour is
    // being applied.
    if (sender == this || m_applying) {
        return;
    }
    TpQCustomColorsEditorWindow* w = existingCustomColorsWindow();
    if (w == nullptr) {
        return;
    }
    m_applying = true;
    w->setApplying(true);
    QColor c;
    c.setRgbF(color.red, color.green, color.blue, color.alpha);
    w->setColor(c, hsl);
    w->setApplying(false);
    m_applying = false;
}

void TpQCustomColorsEditorWindowController::deactivateEyeDropper() {
    if (TpQCustomColorsEditorWindow* w = existingCustomColorsWindow()) {
        w->setEyeDropperActive(false, false);
    }
}

void TpQCustomColorsEditorWindowController::onApplicationShutdown() {
    TpCustomColorSets::instance()->save();
    TpCustomColorImages::instance()->shutdown();
}

// Bit 2 resets the colour sets and bit 32 the pictures; each is tested by itself, so flags of 34
// reset both.
void TpQCustomColorsEditorWindowController::resetPreferences(int flags) {
    if ((flags & 2) != 0) {
        TpCustomColorSets::instance()->reset();
    }
    if ((flags & 32) != 0) {
        TpCustomColorImagesIO::instance()->reset();
    }
}

void TpQCustomColorsEditorWindowController::postResetPreferences(int flags) {
    // The mask is hexadecimal: 0x32 is 2 + 16 + 32. It covers both resets above and also bit 16,
    // for which resetPreferences() does nothing; flags of 4 return here.
    if ((flags & 0x32) == 0) {
        return;
    }
    if (TpQWindow* w = window()) {
        w->applyInitialGeometry();
    }
    // Follows the visibility preference as it stands after the reset, so a window that should be
    // hidden is hidden again after being placed.
    m_visible ? openWindow() : closeWindow();
}

// Only hands over the maker. The window, and with it the loading of sets and pictures, comes into
// being when the manager calls it.
void installCustomColorsWindowMaker() {
    TpQWindowMgr::instance()->setWindowMaker(TpQWindowMgr::kCustomColorsSlot,
                                             [] { return static_cast<TpQWindow*>(new TpQCustomColorsEditorWindow()); });
}
