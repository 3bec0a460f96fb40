#include "App/Shell/Win32Application.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <clocale>

#include "Session/Application/Application.h"
#include "Session/Application/LocaleManager.h"
#include "App/Shell/PaintCoreSetup.h"
#include "App/Shell/PlatformHooks.h"
#include "App/Shell/ProgramParts.h"
#include "App/Shell/ShellIntegration.h"
#include "App/Windows/WinEventFilter.h"
#include "Base/Logging.h"
#include "Commands/Actions/RecorderServices.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Base/MemoryManager.h"
#include "Base/ProductInfo.h"
#include "FileFormats/Framework/GdiPlusStartup.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Win32/InternetConnection.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Panes/PaneMainWindow.h"
#include "UI/Qt/MessageDialog.h"
#include "UI/Qt/QtConversions.h"
#include "XML/MessageDialogServices.h"
#include "XML/Preferences.h"
#include "XML/PreferencesBackup.h"
#include "XML/UserPreferences.h"
#include "native/Automation.h"
#include "native/Constants.h"
#include "native/GL.h"
#include "native/MessageBox.h"
#include "native/Windows.h"

namespace {

TpWin32Application* g_instance = nullptr;
constexpr int kStartupLockWaitMs = 4000;

QElapsedTimer& processClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

// The folder of the executable, from the kernel's link (before any QCoreApplication exists).
QString executableFolder() {
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

// The recorder behind the command manager's Action menu and recordable actions.
TpActionRecorderServices& recorderServices() {
    static TpActionRecorderServices services;
    return services;
}

}  // namespace

void startupPhase(const char* phase) {
    static const QByteArray logPath = qgetenv("QSP_PHASE_LOG");
    if (logPath.isEmpty()) {
        return;
    }
    QFile file(QString::fromLocal8Bit(logPath));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(QByteArray::number(processClock().elapsed()) + ' ' + phase + '\n');
    }
}

QString parseCommandLine(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        return QFileInfo(argument).absoluteFilePath();
    }
    return QString();
}

TpWin32Application::TpWin32Application() : m_eventFilter(std::make_unique<TpWinEventFilter>()) {
    g_instance = this;
    m_eventFilter->install();
}

void TpWin32Application::setInputCaptureMode(int mode) { TpWinEventFilter::setInputCaptureMode(mode); }

int TpWin32Application::inputCaptureMode() const { return TpWinEventFilter::inputCaptureMode(); }

TpWin32Application::~TpWin32Application() {
    uninstallLogging(m_log);
    if (m_serverCreated && steps().deleteInstanceServer) {
        steps().deleteInstanceServer();
    }
    m_serverCreated = false;
    m_startupLock.release();
    m_eventFilter->uninstall();
    m_eventFilter.reset();
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

TpWin32Application* TpWin32Application::instance() { return g_instance; }

TpShellSteps& TpWin32Application::steps() {
    static TpShellSteps steps;
    return steps;
}

void* TpWin32Application::getMainWindowHandle() {
    if (!TpApplication::exists()) {
        return nullptr;
    }
    TpMainWindowController* controller = TpApplication::instance()->mainWindowController();
    return controller != nullptr ? controller->mainWindowHandle() : nullptr;
}

int TpWin32Application::run() {
    installProgramParts();
    // A lock that is not had within the wait is gone without; a holder that died released its lock.
    const bool locked = m_startupLock.acquire(omProduct::kReverseDomainId, kStartupLockWaitMs);
    startupPhase(locked ? "startup lock acquired" : "startup lock not acquired");

    const QString path = parseCommandLine(QCoreApplication::arguments());
    const TpHandOver handOver =
        steps().forwardToRunningInstance ? steps().forwardToRunningInstance(path) : TpHandOver::NoInstance;
    if (handOver != TpHandOver::NoInstance) {
        const bool taken = handOver == TpHandOver::Taken;
        startupPhase(taken ? "handed over to the running instance" : "hand-over refused by the running instance");
        m_startupLock.release();
        return taken ? 0 : 1;
    }

    TpApplication* app = TpApplication::instance();
    omActionRecorderServices::install(&recorderServices());
    // The token of every menu command and command test: the application's command manager.
    static TpCommandContext commandContext;
    commandContext.commandManager = &app->commandManager();
    TpCommandContext::install(&commandContext);
    startupPhase("application object");
    applyStyleSheets();
    installMessageDialog();
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget* old, QWidget* now) { TpWin32::applyTouchKeyboardFocusRule(m_keyboard, old, now); });
    setupQtApplicationIdentity();

    // The imaging layer's one reference of the program, held until after shutdown.
    acquireGdiPlus();
    installPlatformHooks();
    setUpPaintCore();
    startupPhase("platform hooks");

    TpPreferencesBackup(nullptr, omString::IString()).applyPendingImport();
    installLogging(m_log);
    omLocaleManager::applicationInstaller = &TpLocaleManager::install;
    app->preferences().loadPreferences();
    startColorHistory(*app);
    startBrushEditor(*app);
    startupPhase("preferences loaded");

    bool& rotateCanvas = omUserPreference::registerBool(u"Enable Rotate Canvas", true, 0);
    if (qEnvironmentVariableIsSet("QSP_DISABLE_GL")) {
        rotateCanvas = false;
    }
    app->setRotateCanvas(rotateCanvas);
    if (!rotateCanvas || !TpApplication::steps().openGLDriverCheck) {
        native::abandonGLRendererProbe();  // no check will ask for its answer
    }
    // Only a driver check that exists can fail.
    if (rotateCanvas && TpApplication::steps().openGLDriverCheck && !app->isOpenGLCanvasUsable()) {
        omResourceManager::instance();
        const omString::IString text = omResourceManager::current != nullptr
            ? omResourceManager::current->localizedString(
                  u"The video driver may not be installed correctly, canvas rotation is not supported!")
            : omString::IString(u"The video driver may not be installed correctly, canvas rotation is not supported!");
        MessageDialogServices::information(nullptr, QString(), omStringToQString(text));
    }
    installMarkingMenuImages();
    if (steps().createInstanceServer) {
        steps().createInstanceServer();
        m_serverCreated = true;
    }
    if (!path.isEmpty()) {
        app->openOrQueuePath(qStringToIString(path));
        startupPhase("command-line path queued");
    }
    omLayeredTiffIO::setApplicationIdentity("Linux", "Quillstead Pro", omProduct::kVersionFull);
    installTranslations(app);
    startupPhase("translations");
    exec();
    return 0;
}

void TpWin32Application::exec() {
    TpApplication* app = TpApplication::instance();
    if (qEnvironmentVariableIsSet("QSP_TEST_QUIT_AFTER_MS")) {
        // An unattended run: a message box is noted in the phase log and closed without an answer.
        native::setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
            const QByteArray phase = "message box " + box.text().section(QLatin1Char('\n'), 0, 0).trimmed().toUtf8();
            startupPhase(phase.constData());
            return nullptr;
        });
    }
    const bool started = app->startApplication();
    startupPhase(started ? "application started" : "application start failed");
    m_startupLock.release();
    startupPhase("startup lock released");
    if (m_serverCreated && steps().setInstanceServerTarget) {
        steps().setInstanceServerTarget(getMainWindowHandle());
    }
    disablePointerFeedback(getMainWindowHandle());
    if (started) {
        // Panes dock to the main frame, follow it and share its modal state.
        omUI::WinFactory::instance()->attachMainFrame(static_cast<native::HWND>(getMainWindowHandle()));
    }
    setInputCaptureMode(0);
    if (started) {
        bool quitOk = false;
        const int quitAfter = qEnvironmentVariableIntValue("QSP_TEST_QUIT_AFTER_MS", &quitOk);
        if (quitOk && quitAfter >= 0) {
            QTimer::singleShot(quitAfter, qApp, [] {
                auto* frame = static_cast<native::HWND>(getMainWindowHandle());
                if (frame == nullptr || !native::PostMessage(frame, native::WM_CLOSE, 0, 0)) {
                    QCoreApplication::exit(0);
                }
            });
        }
        native::automation::start(static_cast<native::HWND>(getMainWindowHandle()), &startupPhase,
                                  [] { return recorderServices().playbackResult().failures; });
        QTimer::singleShot(0, qApp, [] { startupPhase("event loop idle"); });
        startupPhase("event loop");
        QApplication::exec();
        startupPhase("event loop ended");
    }
    if (m_serverCreated && steps().deleteInstanceServer) {
        steps().deleteInstanceServer();
    }
    m_serverCreated = false;
    app->shutdownApplication();
    releaseMarkingMenuImages();
    omUI::shutDownInternetTest();
    TpCommandContext::install(nullptr);
    // The canvas windows' shared GL context goes while the Qt application that made it still lives.
    native::destroySharedGLContext();
    releaseGdiPlus();
    startupPhase("application shut down");
}

int quillsteadMain(int argc, char** argv) {
    processClock();
    startupPhase("process start");
    // The canvas's driver check, when it will be made, runs in a process of its own from here on, in
    // parallel with the start-up: a software rasteriser's driver is then never loaded into this one.
    if (!qEnvironmentVariableIsSet("QSP_DISABLE_GL") && !qEnvironmentVariableIsSet("QSP_DISABLE_ICD_CHECK")) {
        native::startGLRendererProbe(argc, argv);
    }
    qputenv("QSG_INFO", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    registerBrowserEmulation();
    omMemoryManagerInit(!qEnvironmentVariableIsSet("QSP_DISABLE_MEMMGMT"));
    // The program's folder first, Qt's own plug-in folders after it (the platform plug-ins live there).
    const QString folder = executableFolder();
    if (!folder.isEmpty()) {
        QStringList paths = QCoreApplication::libraryPaths();
        paths.removeAll(folder);
        paths.prepend(folder);
        QCoreApplication::setLibraryPaths(paths);
    }
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    // No shared OpenGL contexts (Qt::AA_ShareOpenGLContexts): each QML window's quick widget is a top-level
    // window of its own and needs none, and with them Mesa no longer shows the canvas moved by a drag.
    // The panes' main-window proxy stands in the toolkit before any Qt object exists; it attaches to
    // the main frame once that is made.
    installFakeMainWindow();
    int exitCode = 0;
    {
        QApplication qtApp(argc, argv);
        // Qt took the whole locale from the environment; numbers stay in the "C" form for the whole run.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);
        startupPhase("qt application");
        {
            TpWin32Application application;
            exitCode = application.run();
        }
    }
    startupPhase("process end");
    // Otherwise non-zero only in a test run whose automation script failed.
    return exitCode != 0 ? exitCode : native::automation::exitCode();
}
