#pragma once
// The process-wide application object. It owns the preferences, the command manager and the main window
// controller, runs the program's start sequence once the platform side has prepared the process and the
// shutdown sequence after the event loop, holds the one document path that arrives before the main window
// exists, offers to restore documents after an unclean shutdown, and hides the floating panels while the
// user draws. Created on first use, deleted by its own shutdown. Main thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/String.h"
#include "Base/Thread/Mutex.h"
#include "Session/Application/ApplicationSeams.h"
#include "XML/UserPreferences.h"

class QWidget;
class TpPreferences;
class TpCommandManager;
class TpTouchDevice;

class TpApplication : public QObject, public omPreferenceResetEventHandler {
public:
    // The object; made on the first call.
    static TpApplication* instance();
    // True while the object exists (instance() would not make a new one).
    static bool exists();

    // What the owners above fill at start-up; kept across instances.
    static TpApplicationSteps& steps();
    static void setPanelControl(TpPanelControl* panels);
    // Whether the colour palette pane is open.
    static void setColorPopupOpen(bool open) { s_colorPopupOpen = open; }
    static bool isColorPopupOpen() { return s_colorPopupOpen; }

    // 32 upper-case hexadecimal digits of a fresh random UUID, read as four little-endian 32-bit words.
    static omString::IString& makeUniqueId(omString::IString& out);

    // The start sequence; false when the main window could not be made.
    bool startApplication();
    // The shutdown sequence (its steps only after a successful start), then deletes the object.
    void shutdownApplication();

    // Opens the path through the main window controller, or keeps it (the last one wins) until the first
    // document exists.
    bool openOrQueuePath(const omString::IString& path);
    const omString::IString& pendingPath() const { return m_pendingPath; }
    // True when documents of an unclean previous run were restored.
    bool offerRestoreAfterUncleanShutdown();
    // The rotate-canvas flag and the OpenGL driver check, which runs once per process.
    bool isOpenGLCanvasUsable();
    void setRotateCanvas(bool on) { m_rotateCanvas = on; }
    bool rotateCanvas() const { return m_rotateCanvas; }

    // Hiding the panels while drawing.
    void hidePanelsIfWanted();
    void startRestoreTimerIfWanted();
    void cancelRestore();
    void hidePanels();
    void restorePanels();
    void togglePanels();
    void setRestoreBlocked(bool blocked) { m_restoreBlocked = blocked; }
    void updateRestoreDelay();
    // Moves the window to the end of the raise list (it leaves the list when destroyed).
    void addWindowToRaise(QWidget* window);
    bool panelsShown() const { return m_panelsShown; }
    // The live windows of the raise list, in the order a restore raises them.
    std::vector<QWidget*> windowsToRaise() const;
    bool restorePending() const { return m_restoreTimer.isActive(); }

    static std::vector<TpTouchDevice*>& touchDevices();

    CallbackList& shutdownCallbacks() { return m_shutdownCallbacks; }
    TpPreferences& preferences() { return *m_preferences; }
    TpCommandManager& commandManager() { return *m_commandManager; }
    TpMainWindowController* mainWindowController() const { return m_windowController.get(); }
    bool isStarted() const { return m_started; }
    bool colorPuckStarted() const { return m_colorPuckStarted; }
    Mutex& preferenceLock() { return m_preferenceLock; }

    // The preference-reset handler.
    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;

private:
    TpApplication();
    ~TpApplication() override;

    bool createMainWindowController();
    void markHiddenPanelsVisible();

    CallbackList m_shutdownCallbacks;
    std::unique_ptr<TpPreferences> m_preferences;
    std::unique_ptr<TpCommandManager> m_commandManager;
    std::unique_ptr<TpMainWindowController> m_windowController;
    bool m_hasNewDocumentTarget = false;
    bool m_hasMarkingMenus = false;
    Mutex m_preferenceLock;
    omString::IString m_pendingPath;
    bool m_started = false;
    bool m_colorPuckStarted = false;
    static inline bool s_colorPopupOpen = false;
    bool m_rotateCanvas = true;
    bool m_panelsShown = true;
    bool m_connected = false;
    // The receiving side of the canvas view controller's connections.
    CallbackList m_tracking;
    QTimer m_restoreTimer;
    bool m_restoreBlocked = false;
    // Visible when hidden, by TpPanel; the lagoon's entry says it was already hidden.
    std::array<bool, 12> m_hiddenRecord{};
    std::vector<QPointer<QWidget>> m_raiseList;
};
