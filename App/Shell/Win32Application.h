#pragma once
// The program's entry, the platform application object around TpApplication, and the order in which every
// part of the program is brought up before the Qt event loop and torn down after it.
//
// quillsteadMain prepares the process (environment, memory manager, plug-in paths, the QApplication),
// then runApplication takes the start-up lock, hands a document path to an instance that runs already or
// creates the application object, installs the platform hook table, loads the preference files and the
// translations; exec starts the application object, releases the lock, runs the event loop and shuts
// everything down. The process ends with 0, or 1 when a running instance answered but did not take the
// path handed to it (nothing is opened then, and the reason is on the standard error).
//
// Each step writes a phase line ("<ms since start> <phase>") to the file named by QSP_PHASE_LOG when that
// is set, so that tests and benchmarks see the order and the times. QSP_TEST_QUIT_AFTER_MS closes the main
// window through the platform layer that many milliseconds after the event loop started (or ends the loop
// when there is no main window), as the user closing it would.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "App/Shell/TouchKeyboard.h"
#include "App/Windows/DDEServer.h"
#include "native/SingleInstance.h"

class omLogWriter;
class TpWinEventFilter;

// What the single-instance service and the main frame offer start-up; filled by the program's entry from
// the window floor. Empty steps: no running instance is looked for and no server is made.
struct TpShellSteps {
    // Hands the path (may be empty) to a running instance.
    std::function<TpHandOver(const QString& path)> forwardToRunningInstance;
    // The server that takes a later start's requests; held until the main window exists.
    std::function<void()> createInstanceServer;
    std::function<void(void* mainWindow)> setInstanceServerTarget;
    std::function<void()> deleteInstanceServer;
};

class TpWin32Application : public QObject {
public:
    TpWin32Application();
    ~TpWin32Application() override;

    static TpWin32Application* instance();
    static TpShellSteps& steps();

    // The input-capture mode of the native event filter: 0 none, 1 full, 2 slider.
    void setInputCaptureMode(int mode);
    int inputCaptureMode() const;
    // The recorded-input playback filter, consulted by the native event filter.
    void setPlaybackFilter(void* filter) { m_playbackFilter = filter; }
    void clearPlaybackFilter() { m_playbackFilter = nullptr; }
    void* playbackFilter() const { return m_playbackFilter; }
    // The main frame window of the current main window controller, or null.
    static void* getMainWindowHandle();

    // The start-up sequence; returns when the program is about to end, with the process's exit code.
    int run();
    // Starts the application object, runs the event loop and tears everything down.
    void exec();

    bool holdsStartupLock() const { return m_startupLock.held(); }
    TpWin32::Keyboard& touchKeyboard() { return m_keyboard; }

private:
    std::unique_ptr<TpWinEventFilter> m_eventFilter;
    native::StartupLock m_startupLock;
    std::unique_ptr<omLogWriter> m_log;
    void* m_playbackFilter = nullptr;
    bool m_serverCreated = false;
    TpWin32::Keyboard m_keyboard;
};

// The document path of the command line (the arguments after the program's name): the first argument that
// is not a switch ("-" or "--" in front), made absolute against the current folder; empty when none.
// Arguments beginning with "/" are paths here.
QString parseCommandLine(const QStringList& arguments);

// The phase log.
void startupPhase(const char* phase);

// The process entry; always 0.
int quillsteadMain(int argc, char** argv);
