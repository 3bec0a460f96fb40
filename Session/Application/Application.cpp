/*
 * Holds the one application object, which starts the program, shuts it down, and hides and
 * restores its panels. Much of the work sits in steps(), a table of optional callbacks that run()
 * skips when empty. startApplication() opens the main window, then restores documents or makes a
 * new one; shutdownApplication() saves the preferences, takes things down and deletes the object.
 * Canvas presses and releases hide the panels and start a one-shot timer that brings them back.
 * Hiding fills m_hiddenRecord, which restorePanels() and the shutdown read.
 */
#include "Session/Application/Application.h"

#include <QRandomGenerator>
#include <QUuid>
#include <QWidget>

#include <cstdio>

#include "Base/RTBFunction.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "Platform/ResourceManager.h"
#include "XML/MessageDialogServices.h"
#include "XML/Preferences.h"
#include "XML/PreferenceOwners/BrushManager.h"

namespace {

// Set by instance() on first use and cleared by shutdownApplication(), so exists() can answer
// without creating the object.
TpApplication* g_instance = nullptr;
// Borrowed and not deleted here. It is null until setPanelControl() is called, so its users test
// it first.
TpPanelControl* g_panels = nullptr;

// Each shutdown emission closes the brush library; the database module is released only after it.
void closeBrushLibrary() {
    if (TpBrushManager* manager = TpBrushManager::instance()) {
        manager->close();
    }
}

// The record's positions, in the order hiding records them.
constexpr TpPanel kRecorded[] = {
    TpPanel::BrushPalette, TpPanel::BrushLibrary, TpPanel::BrushEditor, TpPanel::BrushResizePad,
    TpPanel::ColorPuck,    TpPanel::ColorEditor,  TpPanel::LayerPane,   TpPanel::Lagoon,
    TpPanel::ToolPane,     TpPanel::ToolOptions,  TpPanel::Timeline,    TpPanel::CustomColors,
};

// The enum value, not the place in a list, indexes m_hiddenRecord. Lists in different orders
// therefore reach the same entry for a panel.
size_t slot(TpPanel panel) { return static_cast<size_t>(panel); }

// Calling an empty std::function throws, so a step nobody set is passed over.
void run(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

// The key is the English text itself, so it serves as the answer when there is still no resource
// manager.
omString::IString localized(const char16_t* key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key)
                                                 : omString::IString(key);
}

// Passed to QTimer::setInterval, so the value is in milliseconds.
int32_t restoreDelay() { return omUserPreference::registerInt(u"Hide UI Restore Delay", 620, 0); }
bool hideOnDraw() { return omUserPreference::registerBool(u"Hide UI Dynamically on Draw", false, 0); }

}  // namespace

namespace {

// What the command manager asks of the application object; the rest stays with the built-in answers until
// the shell's smaller managers exist.
class ApplicationServices final : public TpApplicationServices {
public:
    void toggleUI() override {
        // instance() would build the application object; asking exists() first keeps a command
        // from doing that.
        if (TpApplication::exists()) {
            TpApplication::instance()->togglePanels();
        }
    }
    bool hasPanels() override { return g_panels != nullptr; }
    bool canSendMail() override {
        const TpApplicationSteps& s = TpApplication::steps();
        // A step that was not set answers false, and so do the other queries of this kind.
        return s.canSendMail && s.canSendMail();
    }
    void sendMail() override { run(TpApplication::steps().sendMail); }
    void pageSetup() override { run(TpApplication::steps().pageSetup); }
    void print() override { run(TpApplication::steps().print); }
    bool clipboardHasImage() override {
        const TpApplicationSteps& s = TpApplication::steps();
        return s.clipboardHasImage && s.clipboardHasImage();
    }
    void clearCopiedImagePlacements() override { run(TpApplication::steps().clearCopiedImagePlacements); }
    void keepWindowsInMainWindow() override { run(TpApplication::steps().keepWindowsInMainWindow); }
    void showStylusResponsiveness() override { run(TpApplication::steps().showStylusResponsiveness); }
    void refreshPenPressureForCurrentBrush() override { run(TpApplication::steps().refreshStylusResponsiveness); }
    void showDovezUdodInfo() override { run(TpApplication::steps().showDovezUdodInfo); }
    bool hasRestorableDocuments() override {
        const TpApplicationSteps& s = TpApplication::steps();
        return s.hasRestorableDocuments && s.hasRestorableDocuments();
    }
    void showCaptureModeMessage(int32_t kind) override {
        if (const TpApplicationSteps& s = TpApplication::steps(); s.showCaptureModeMessage) {
            s.showCaptureModeMessage(kind);
        }
    }

private:
    static void run(const std::function<void()>& step) {
        if (step)
            step();
    }
};

}  // namespace

TpApplication* TpApplication::instance() {
    // g_instance is assigned after the constructor returns. Code run by the constructor must not
    // call instance(), or it would build a second object.
    if (g_instance == nullptr) {
        g_instance = new TpApplication();
    }
    return g_instance;
}

bool TpApplication::exists() { return g_instance != nullptr; }

// Built on first use and separate from the application object, so the table can be filled before
// that object exists and is still there after it is deleted.
TpApplicationSteps& TpApplication::steps() {
    static TpApplicationSteps steps;
    return steps;
}

void TpApplication::setPanelControl(TpPanelControl* panels) { g_panels = panels; }

std::vector<TpTouchDevice*>& TpApplication::touchDevices() {
    static std::vector<TpTouchDevice*> devices;
    return devices;
}

omString::IString& TpApplication::makeUniqueId(omString::IString& out) {
    QByteArray bytes = QUuid::createUuid().toRfc4122();
    if (bytes.size() != 16 || QUuid::fromRfc4122(bytes).isNull()) {
        // Never a fixed text: every brush, set and image would share it.
        bytes.resize(16);
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                             reinterpret_cast<quint32*>(bytes.data() + 16));
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    uint32_t words[4];
    for (int i = 0; i < 4; ++i) {
        // Each word is put together low byte first: the bytes 01 02 03 04 become 0x04030201 and
        // print as "04030201". The text therefore differs from the usual digit order of the UUID.
        // Changing this would change the form of newly made ids.
        words[i] = uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
                   uint32_t(b[4 * i + 3]) << 24;
    }
    // Four words of eight hex digits, and the terminator.
    char text[33];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", words[0], words[1], words[2], words[3]);
    out = omString::IString(text, omString::kUTF8Encoding);
    return out;
}

TpApplication::TpApplication()
    : m_preferences(std::make_unique<TpPreferences>()),
      m_commandManager(std::make_unique<TpCommandManager>()),
      m_preferenceLock(true) {
    omPreferenceResetEventHandler::addHandler(this);
    // install() receives a pointer, so the object is static and outlives this constructor. The
    // destructor installs null again.
    static ApplicationServices services;
    TpApplicationServices::install(&services);
    m_rotateCanvas = omUserPreference::registerBool(u"Enable Rotate Canvas", true, 0);
    m_shutdownCallbacks.connectGlobal(new omRTB::FunctionVoidGlobal(&closeBrushLibrary));
    // Set at every start: the shutdown gives the database engine's temporary folder back, and a new
    // setting replaces the old text rather than losing it.
    const omString::IString temporary = omFileSystemManager::instance()->temporaryFolder();
    BrushPresetDatabase::initializeModule(&TpApplication::makeUniqueId, temporary.asUTF8());
}

TpApplication::~TpApplication() {
    // What could call back into this object is detached first: the reset handler, the services,
    // the timer and the connections. The owned objects follow, window controller first and
    // preferences last.
    omPreferenceResetEventHandler::removeHandler(this);
    TpApplicationServices::install(nullptr);
    m_restoreTimer.stop();
    m_tracking.clear();
    m_shutdownCallbacks.clear();
    m_windowController.reset();
    m_commandManager.reset();
    m_preferences.reset();
}

bool TpApplication::createMainWindowController() {
    TpApplicationSteps& s = steps();
    if (!s.createWindowController) {
        return false;
    }
    m_windowController = s.createWindowController();
    if (m_windowController == nullptr || !m_windowController->createWindows()) {
        // Dropping a controller whose windows failed keeps a rule that other methods use: a
        // non-null m_windowController has its windows.
        m_windowController.reset();
        return false;
    }
    // Connecting a second time would run the handlers twice for one press. The lists may be null,
    // and each is tested by itself.
    if (!m_connected) {
        m_connected = true;
        if (CallbackList* pressed = m_windowController->canvasPressedList()) {
            pressed->connect(new omRTB::MemberFunction<TpApplication>(this, &TpApplication::hidePanelsIfWanted),
                             m_tracking);
        }
        if (CallbackList* released = m_windowController->canvasReleasedList()) {
            released->connect(
                new omRTB::MemberFunction<TpApplication>(this, &TpApplication::startRestoreTimerIfWanted),
                m_tracking);
        }
        if (CallbackList* spare = m_windowController->spareList()) {
            spare->connect(new omRTB::MemberFunction<TpApplication>(this, &TpApplication::cancelRestore),
                           m_tracking);
        }
        QObject::connect(&m_restoreTimer, &QTimer::timeout, this, [this] { restorePanels(); });
        m_restoreTimer.setInterval(restoreDelay());
        // One release of the canvas leads to one timeout; restorePanels() starts the timer again
        // itself if it has to wait.
        m_restoreTimer.setSingleShot(true);
    }
    return true;
}

bool TpApplication::startApplication() {
    TpApplicationSteps& s = steps();
    run(s.refreshHotkeyTexts);
    run(s.registerBrushCommands);
    m_hasNewDocumentTarget = true;
    m_hasMarkingMenus = true;
    run(s.createMarkingMenus);
    // On failure the two flags set above are taken back and the marking menus deleted. m_started
    // stays false, so a later shutdownApplication() skips the teardown and just deletes the
    // object.
    if (!createMainWindowController()) {
        m_hasNewDocumentTarget = false;
        if (m_hasMarkingMenus) {
            m_hasMarkingMenus = false;
            run(s.deleteMarkingMenus);
        }
        return false;
    }
    run(s.initializeToolManager);
    m_started = true;
    run(s.startAutoSave);
    // Needs the window controller, which does the restoring. A false result covers a clean last
    // run, a refusal and a failed restore alike, and each leads to a new document.
    const bool restored = offerRestoreAfterUncleanShutdown();
    if (!restored) {
        run(s.writeUncleanShutdownFlag);
        run(s.finishPendingToolOperations);
        if (s.fileNew) {
            s.fileNew();
        } else {
            // Without a fileNew step the same request goes through the action recorder as a
            // FileNew action.
            TpActionRequest request;
            request.typeName = "FileNew";
            request.isFlipbook = false;
            omActionRecorderServices::current().submit(request);
        }
        // Holds a path that openOrQueuePath() received before there was a window. The window
        // exists now, so the same call opens it.
        if (!m_pendingPath.isEmpty()) {
            const omString::IString path = m_pendingPath;
            m_pendingPath = omString::IString();
            openOrQueuePath(path);
        }
    }
    run(s.initializeColorPuck);
    m_colorPuckStarted = true;
    run(s.initializeBrushResizePad);
    run(s.showStoredPanels);
    if (s.setToolPaneAutoHide) {
        s.setToolPaneAutoHide(hideOnDraw());
    }
    run(s.applyPixelPreview);
    // The variable's presence counts, whatever its value, even an empty one. The shutdown tests it
    // the same way, so start and stop stay paired.
    if (!qEnvironmentVariableIsSet("QSP_DISABLE_MULTI_TOUCH")) {
        run(s.startMultiTouch);
    }
    return true;
}

void TpApplication::shutdownApplication() {
    // Without a completed start there is nothing to save or stop.
    if (m_started) {
        TpApplicationSteps& s = steps();
        if (!qEnvironmentVariableIsSet("QSP_DISABLE_MULTI_TOUCH")) {
            run(s.stopMultiTouch);
        }
        // Emitted here and again after the preferences are saved, so a connected callback must
        // stand being called twice.
        m_shutdownCallbacks.emitVoid();
        // Must come before savePreferences(). Panels that are merely hidden for drawing would
        // otherwise be stored as closed and be missing at the next start.
        if (!m_panelsShown) {
            markHiddenPanelsVisible();
        }
        m_preferences->savePreferences(m_preferenceLock);
        m_shutdownCallbacks.emitVoid();
        run(s.closeToolWindows);
        run(s.completePaintOperation);
        run(s.removeMailFolder);
        m_windowController.reset();
        m_hasNewDocumentTarget = false;
        if (m_hasMarkingMenus) {
            m_hasMarkingMenus = false;
            run(s.deleteMarkingMenus);
        }
        BrushPresetDatabase::releaseModule();
        run(s.releasePaintManager);
        // Comes last, so that a shutdown that breaks off earlier leaves the flag in place for the
        // next start to find.
        run(s.removeUncleanShutdownFlag);
    }
    // Cleared before the delete, so exists() already answers false while the destructor runs.
    if (g_instance == this) {
        g_instance = nullptr;
    }
    // The object frees itself. It must have been made with new, as instance() does, and callers
    // must not use their pointer afterwards.
    delete this;
}

void TpApplication::markHiddenPanelsVisible() {
    struct Stored {
        TpPanel panel;
        const char16_t* key;
    };
    static constexpr Stored kStored[] = {
        {TpPanel::BrushPalette, u"QBrush Palette Visible"},
        {TpPanel::BrushEditor, u"QBrush Editor Visible"},
        {TpPanel::ColorEditor, u"New Color Editor Visible"},
        {TpPanel::CustomColors, u"Custom Colors Editor Visible"},
        {TpPanel::LayerPane, u"Layers Editor Visible"},
        {TpPanel::ToolPane, u"Tool Palette Visible"},
    };
    // Sets true for panels that were visible when hiding began. A panel the user had closed has a
    // false entry, and its stored value is left alone.
    for (const Stored& stored : kStored) {
        if (m_hiddenRecord[slot(stored.panel)]) {
            omUserPreference::lookupBool(stored.key) = true;
        }
    }
    if (g_panels != nullptr) {
        // These two are stored through the panel control rather than by a preference key.
        for (TpPanel panel : {TpPanel::BrushResizePad, TpPanel::ColorPuck}) {
            if (m_hiddenRecord[slot(panel)]) {
                g_panels->storeShown(panel, true);
            }
        }
        // The lagoon's entry is inverted: a lagoon that was visible has the entry false and is
        // stored as shown.
        if (!m_hiddenRecord[slot(TpPanel::Lagoon)]) {
            g_panels->storeShown(TpPanel::Lagoon, true);
        }
    }
}

bool TpApplication::openOrQueuePath(const omString::IString& path) {
    if (m_windowController != nullptr) {
        return m_windowController->openPath(path);
    }
    // There is room for one path, so a later one replaces it. True means here that the path was
    // accepted, not that it was opened.
    m_pendingPath = path;
    return true;
}

bool TpApplication::offerRestoreAfterUncleanShutdown() {
    TpApplicationSteps& s = steps();
    if (!s.previousRunUnclean || !s.previousRunUnclean()) {
        return false;
    }
    omString::IString location;
    int32_t kind = 0;
    // With the variable set, the question is not asked. Otherwise the step fills in location and
    // kind, which restoreDocuments() needs.
    if (qEnvironmentVariableIsSet("QSP_AUTORESTORE_OFF") || !s.restorableAutoSave ||
        !s.restorableAutoSave(location, kind)) {
        return false;
    }
    const omString::IString text = localized(
        u"Quillstead was not shut down correctly last time, do you want to restore your unsaved documents?");
    // A step that was set takes the place of the message box.
    const bool yes = s.askRestore ? s.askRestore(text)
                                  : MessageDialogServices::question(nullptr, QString(), omStringToQString(text));
    if (!yes || m_windowController == nullptr) {
        return false;
    }
    return m_windowController->restoreDocuments(location, kind);
}

bool TpApplication::isOpenGLCanvasUsable() {
    if (!m_rotateCanvas) {
        return false;
    }
    // The driver check runs at most once and its answer holds for the rest of the run. With canvas
    // rotation off, the return above comes first and the check is not started.
    static const bool passed = steps().openGLDriverCheck ? steps().openGLDriverCheck() : false;
    return passed;
}

void TpApplication::hidePanelsIfWanted() {
    if (hideOnDraw()) {
        // A timer still running from the previous stroke would bring the panels back in the middle
        // of this one.
        m_restoreTimer.stop();
        hidePanels();
    }
}

void TpApplication::startRestoreTimerIfWanted() {
    if (hideOnDraw()) {
        // Starting a running timer begins the delay anew, so the panels stay away during quick
        // strokes and return after a full pause.
        m_restoreTimer.start();
    }
}

void TpApplication::cancelRestore() {
    if (m_restoreTimer.isActive()) {
        m_restoreTimer.stop();
    }
}

void TpApplication::hidePanels() {
    // A second pass would find the panels hidden and overwrite the record with that, and
    // restorePanels() would then bring back too few.
    if (!m_panelsShown) {
        return;
    }
    m_hiddenRecord.fill(false);
    if (g_panels != nullptr) {
        // Everything is recorded before anything is hidden, so hiding one panel cannot change what
        // is noted for another.
        for (TpPanel panel : kRecorded) {
            // The lagoon's entry records whether it was hidden already.
            const bool visible = g_panels->isVisible(panel);
            m_hiddenRecord[slot(panel)] = panel == TpPanel::Lagoon ? !visible : visible;
        }
        // The brush resize pad and the color puck are told to hide only if they were visible; the
        // other panels are told regardless.
        for (TpPanel panel : kRecorded) {
            if (panel == TpPanel::Lagoon) {
                g_panels->setVisible(panel, false);
            } else if (m_hiddenRecord[slot(panel)] ||
                       (panel != TpPanel::BrushResizePad && panel != TpPanel::ColorPuck)) {
                g_panels->setVisible(panel, false);
            }
        }
    }
    m_panelsShown = false;
}

void TpApplication::restorePanels() {
    if (m_panelsShown) {
        return;
    }
    // While blocked, the restore is put off by another full delay and tried again. This also holds
    // when togglePanels() asked for it.
    if (m_restoreBlocked) {
        m_restoreTimer.start();
        return;
    }
    if (g_panels != nullptr) {
        // The order in which panels are shown, which differs from kRecorded; slot() keeps the
        // entries matched.
        static constexpr TpPanel kOrder[] = {
            TpPanel::BrushPalette, TpPanel::BrushResizePad, TpPanel::ColorPuck,   TpPanel::BrushEditor,
            TpPanel::BrushLibrary, TpPanel::ColorEditor,    TpPanel::LayerPane,   TpPanel::Lagoon,
            TpPanel::ToolPane,     TpPanel::ToolOptions,    TpPanel::Timeline,    TpPanel::CustomColors,
        };
        for (TpPanel panel : kOrder) {
            const bool recorded = m_hiddenRecord[slot(panel)];
            // For the lagoon a false entry means it was visible, so the test is turned round.
            if (panel == TpPanel::Lagoon ? !recorded : recorded) {
                g_panels->setVisible(panel, true);
            }
        }
    }
    // Raised after the panels are shown, so that these windows end up above them. The last one in
    // the list comes out on top.
    for (QWidget* window : windowsToRaise()) {
        window->raise();
    }
    if (m_windowController != nullptr) {
        m_windowController->refreshCursor();
    }
    m_panelsShown = true;
}

// Works whatever the hide-on-draw preference says. A restore timer that fires after the panels are
// back does nothing, because restorePanels() returns at once.
void TpApplication::togglePanels() {
    if (m_panelsShown) {
        hidePanels();
    } else {
        restorePanels();
    }
}

// Call this after the preference changes; otherwise the interval keeps the value read when the
// window lists were connected.
void TpApplication::updateRestoreDelay() { m_restoreTimer.setInterval(restoreDelay()); }

void TpApplication::addWindowToRaise(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    // Drops entries of destroyed widgets and an earlier entry of this window. Adding a window
    // again thus moves it to the end, where it is raised last.
    std::erase_if(m_raiseList, [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
    m_raiseList.emplace_back(window);
}

std::vector<QWidget*> TpApplication::windowsToRaise() const {
    std::vector<QWidget*> windows;
    for (const QPointer<QWidget>& w : m_raiseList) {
        // A QPointer turns null when its widget is destroyed. The plain pointers returned have no
        // such guard, so use them at once and do not keep them.
        if (!w.isNull()) {
            windows.push_back(w.data());
        }
    }
    return windows;
}

void TpApplication::resetPreferences(int flags) { m_preferences->resetPreferences(flags); }

void TpApplication::postResetPreferences(int flags) {
    // Either bit is enough. Other resets leave handedness alone, so the nub action is not sent for
    // them.
    if ((flags & (TpPreferences::kResetPreferences | TpPreferences::kResetHandedness)) != 0) {
        m_commandManager->submitNubAction(false, false, omUserPreference::lookupBool(u"Left Handed"));
    }
}
