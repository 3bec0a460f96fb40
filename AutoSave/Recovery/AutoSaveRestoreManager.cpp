/*
 * Decides when the open still document is auto-saved, runs at most one save at a time, and answers
 * the application's questions about an unclean shutdown and a restore. A change in the undo queue
 * restarts an idle timer; when it fires, startSave hands the document to a TpAutoSaveIO, which
 * m_writer holds until its done signal arrives, possibly on another thread. Closing a modified
 * document saves too, but waits for the end. A layer move or an incomplete save sets
 * m_forceFullSave, which the next started save consumes. install() connects all this to the
 * application's steps, and hookUp() must have run before edits can start the timer.
 */
#include "AutoSave/Recovery/AutoSaveRestoreManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include "AutoSave/Recovery/AutoSaveIO.h"
#include "Base/RTBFunction.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Commands/Undo/Undo.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/Timer.h"
#include "Session/Application/Application.h"
#include "Session/Documents/StillDocument.h"
#include "Toolkit/Graphics/UIImages.h"
#include "XML/MessageBox.h"

Q_LOGGING_CATEGORY(lcAutoSaveManager, "autosave.manager")

using omString::IString;

namespace {

constexpr int32_t kDelay = 10000;
// Shortest time the indicator stays up, so that a quick save does not merely flash it.
constexpr qint64 kIndicatorShownMs = 1500;
// Bit of the reset mask that concerns these preferences: a mask of 12 contains it, a mask of 7
// does not.
constexpr int kResetFlag = 8;

// A folder made when missing; empty (and a warning) when it cannot be.
QString ensureFolder(const QString& path, const char* warning) {
    // An existing folder, or a link to one, is accepted as it is.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return path;
    if (path.isEmpty() || !QDir().mkpath(path)) {
        qCWarning(lcAutoSaveManager).noquote() << warning << path;
        return QString();
    }
    return path;
}

// Wraps a std::function as a callback object the callback lists can hold; refersToObject lets a
// list find the entries that belong to one owner.
template <class... Args>
class Lambda final : public omRTB::Function<Args...> {
public:
    Lambda(const void* owner, std::function<void(Args...)> body) : m_owner(owner), m_body(std::move(body)) {}
    bool refersToObject(const void* object) const override { return object == m_owner; }
    void invoke(Args... args) override { m_body(args...); }

private:
    // Only compared as an address, never dereferenced.
    const void* m_owner;
    std::function<void(Args...)> m_body;
};

}  // namespace

// Built on the first call and destroyed at program exit, where the destructor still waits for a
// running save.
TpAutoSaveRestoreManager& TpAutoSaveRestoreManager::instance() {
    static TpAutoSaveRestoreManager manager;
    return manager;
}

TpAutoSaveRestoreManager::TpAutoSaveRestoreManager()
    : m_showSetup(omUserPreference::registerBool(u"Show Autosave First Time Setup on Launch", false, 0)),
      m_enabled(omUserPreference::registerBool(u"Enable Auto-Save", true, 0)),
      m_delay(omUserPreference::registerInt(u"Auto-Save Delay", kDelay, 0)),
      m_autoRestore(omUserPreference::registerBool(u"Enable Auto-Restore", false, 0)),
      m_indicator(omUserPreference::registerBool(u"Enable Auto-Save Indicator", false, 0)) {
    omPreferenceResetEventHandler::addHandler(this);
    // The delay is fixed: a stored value does not outlive the run that stored it.
    m_delay = kDelay;
}

// The wait matters because the done handler of a running save calls back into this object.
TpAutoSaveRestoreManager::~TpAutoSaveRestoreManager() {
    omPreferenceResetEventHandler::removeHandler(this);
    waitForSave();
}

// Runs its body once: a second pass would connect every callback again and each event would be
// handled twice.
void TpAutoSaveRestoreManager::hookUp() {
    if (m_hookedUp)
        return;
    m_hookedUp = true;
    // Only created here; the countdown begins with the first undo change.
    m_idleTimer = std::make_unique<omTimer>(m_delay, this, false);
    m_idleTimer->firedCallbacks.connect(new Lambda<>(this, [this] { onIdleTimerFired(); }), m_tracking);
    omLayeredTiffIO::installTiffHandlers();
    PaintManager::Instance().layersMovedCallbacks.connect(new Lambda<>(this, [this] { onLayersMoved(); }),
                                                          m_tracking);
    if (TpPindleViewController* view = TpPindleViewController::current())
        view->canvasPressed.connect(new Lambda<>(this, [this] { onCanvasPenDown(); }), m_tracking);
    // The variable's presence counts, not its value, so setting it to 0 turns the indicator on as
    // well.
    m_indicatorForced = qEnvironmentVariableIsSet("QSP_AUTOSAVE_INDICATOR");
    m_indicatorImage = loadUIImage(omString::IString(u"indicator_autosaving.png"));
    if (TpApplication::exists()) {
        if (TpMainWindowController* controller = TpApplication::instance()->mainWindowController()) {
            // This connection is kept because onMainWindowClosed has to cut it by itself.
            m_documentClosedConnection = controller->documentClosedCallbacks.connect(
                new Lambda<TpPindleDocument*>(this, [this](TpPindleDocument* d) { onDocumentClosed(d); }), m_tracking);
            controller->newDocumentCallbacks.connect(
                new Lambda<TpPindleDocument*>(this, [this](TpPindleDocument* d) { onNewDocument(d); }), m_tracking);
            controller->mainWindowClosedCallbacks.connect(new Lambda<>(this, [this] { onMainWindowClosed(); }),
                                                          m_tracking);
        }
    }
}

// ---- the handlers ----------------------------------------------------------------------------------------

void TpAutoSaveRestoreManager::onNewDocument(TpPindleDocument* document) {
    qCInfo(lcAutoSaveManager) << "new document created";
    stopAllTimers();
    // The old document's undo list must be left before the pointers are overwritten, or its
    // changes would go on restarting the timer.
    if (m_undoList != nullptr && m_undoConnection != nullptr)
        m_undoList->disconnect(m_undoConnection);
    m_undoList = nullptr;
    m_undoConnection = nullptr;
    // A null document or one of another kind yields null here; no undo list is followed then.
    auto* still = dynamic_cast<TpStillDocument*>(document);
    if (omUndo::Manager* undo = still != nullptr ? still->undoManager() : nullptr) {
        m_undoList = &undo->changedCallbacks;
        m_undoConnection = m_undoList->connect(
            new Lambda<bool>(this, [this](bool changed) { onUndoQueueChanged(changed); }), m_tracking);
    }
    // Recovery may be offered again until the pen touches the canvas.
    m_penDownSeen = false;
}

// Each change restarts the countdown, so a save comes only after a pause in editing. With a delay
// of 10000, changes at 0 and 6000 lead to one firing at 16000, not two.
void TpAutoSaveRestoreManager::onUndoQueueChanged(bool changed) {
    if (!changed) {
        // The undo manager goes away and takes the subscription with it.
        m_undoList = nullptr;
        // With both pointers null, onNewDocument and onDocumentClosed do not call disconnect on a
        // list that no longer exists.
        m_undoConnection = nullptr;
    }
    if (m_idleTimer != nullptr)
        m_idleTimer->stop();
    if (m_enabled && changed && m_idleTimer != nullptr) {
        m_idleTimer->setInterval(m_delay);
        m_idleTimer->start();
        qCInfo(lcAutoSaveManager) << "undo queue changed, starting timer" << m_delay;
    }
}

void TpAutoSaveRestoreManager::onIdleTimerFired() {
    qCInfo(lcAutoSaveManager) << "idle timer";
    // Checked again because the preference may have been switched off while the timer was running.
    if (m_enabled)
        onIdleTimer();
}

// Saves whatever document is current at the moment of firing. When startSave refuses, for a
// running save, suspended input or a missing document, the timer is armed again and the attempt
// repeats after another delay.
void TpAutoSaveRestoreManager::onIdleTimer() {
    qCInfo(lcAutoSaveManager) << "attempting to save" << "force full save:" << m_forceFullSave;
    TpPindleViewController* view = TpPindleViewController::current();
    auto* document = dynamic_cast<TpStillDocument*>(view != nullptr ? view->document() : nullptr);
    if (startSave(document)) {
        if (m_idleTimer != nullptr)
            m_idleTimer->stop();
        return;
    }
    qCInfo(lcAutoSaveManager) << "busy while saving";
    if (m_idleTimer != nullptr) {
        m_idleTimer->setInterval(m_delay);
        m_idleTimer->start();
    }
}

// Returns true when the writer accepted the save, which includes a save that found nothing to
// write; false means the caller may try again later.
bool TpAutoSaveRestoreManager::startSave(TpStillDocument* document) {
    if (m_writer.load() != nullptr || document == nullptr)
        return false;
    TpPindleViewController* view = TpPindleViewController::current();
    if (view == nullptr || view->isInputSuspended())
        return false;
    auto* writer = new TpAutoSaveIO(document);
    const bool forced = m_forceFullSave;
    // Cleared before the save begins, so that a request arriving while it runs is kept for the
    // next one.
    m_forceFullSave = false;
    // Must precede save(), which can emit done before it returns. Stored afterwards, a finished
    // writer would stay registered and every later save would be refused.
    m_writer.store(writer);
    // The direct connection runs the handler on the emitting thread, so m_writer is released
    // without waiting for the main event loop.
    QObject::connect(writer, &TpAutoSaveIO::done, writer, [this, writer, forced] {
        qCInfo(lcAutoSaveManager) << "IO complete" << "is forced:" << forced;
        onSaveDone(writer);
    }, Qt::DirectConnection);
    // The writer can still be queried after this call even if the save has already ended, because
    // its deletion waits for the event loop.
    const bool started = writer->save(forced);
    // A save that did not start gives its full-save request back.
    if (!started)
        m_forceFullSave = m_forceFullSave || forced;
    else if (writer->isWriting())
        setIndicatorVisible(true);
    return started;
}

// Works in two steps: m_writer is released at once on the calling thread, while the flag, the
// deletion and the indicator are left to a call queued to the writer's own thread.
void TpAutoSaveRestoreManager::onSaveDone(TpAutoSaveIO* writer) {
    // Possibly on the writing thread: the rest happens on the main thread, where the writer lives.
    QMetaObject::invokeMethod(writer, [this, writer] {
        // A save that did not write everything it took makes the next one full.
        if (!writer->succeeded())
            m_forceFullSave = true;
        writer->deleteLater();
        if (m_indicatorOverlay != nullptr) {
            // Fills up the minimum display time: after 400 ms the overlay stays another 1100 ms,
            // after 2000 ms the difference is negative and max makes it 0.
            const qint64 shown = QDateTime::currentMSecsSinceEpoch() - m_indicatorShownAt;
            QTimer::singleShot(int(std::max<qint64>(0, kIndicatorShownMs - shown)), [this] {
                // A new save may have begun during that time; the overlay then stays up for it.
                if (m_writer.load() == nullptr)
                    setIndicatorVisible(false);
            });
        }
    }, Qt::QueuedConnection);
    // From here on startSave accepts another document.
    m_writer.store(nullptr);
}

// Returns at once when no save is running. Called on the main thread, the pointer stays valid
// during the wait, since the writer is deleted only through that thread's event loop.
void TpAutoSaveRestoreManager::waitForSave() {
    if (TpAutoSaveIO* writer = m_writer.load())
        writer->waitForFinished();
}

void TpAutoSaveRestoreManager::onDocumentClosed(TpPindleDocument* document) {
    qCInfo(lcAutoSaveManager) << "document closed";
    stopAllTimers();
    if (m_undoList != nullptr && m_undoConnection != nullptr)
        m_undoList->disconnect(m_undoConnection);
    m_undoList = nullptr;
    m_undoConnection = nullptr;
    // Tested only after the undo list has been left, so the subscription is dropped even with
    // auto-save off.
    if (!m_enabled)
        return;
    auto* still = dynamic_cast<TpStillDocument*>(document);
    if (still != nullptr && still->isModified()) {
        // Closing goes on only once the writer has ended, unlike the timer's save, which runs on
        // in the background.
        startSave(still);
        waitForSave();
    } else {
        qCInfo(lcAutoSaveManager) << "document is clean, skipping auto save";
    }
}

void TpAutoSaveRestoreManager::onMainWindowClosed() {
    qCInfo(lcAutoSaveManager) << "main window closed";
    // After this, documents closed later no longer reach onDocumentClosed. The connection is
    // nulled below, so a repeated call merely waits.
    if (m_documentClosedConnection != nullptr && TpApplication::exists()) {
        if (TpMainWindowController* controller = TpApplication::instance()->mainWindowController())
            controller->documentClosedCallbacks.disconnect(m_documentClosedConnection);
    }
    m_documentClosedConnection = nullptr;
    waitForSave();
}

void TpAutoSaveRestoreManager::onCanvasPenDown() { m_penDownSeen = true; }

// Starts no save and no timer; the flag takes effect with whichever save comes next.
void TpAutoSaveRestoreManager::onLayersMoved() {
    qCInfo(lcAutoSaveManager) << "layers moved, forcing full save";
    m_forceFullSave = true;
}

// Halts the countdown only; a save already running continues.
void TpAutoSaveRestoreManager::stopAllTimers() {
    qCInfo(lcAutoSaveManager) << "stop all timers";
    if (m_idleTimer != nullptr)
        m_idleTimer->stop();
}

// Before hookUp there is no timer: this reports false and the interval below reports 0.
bool TpAutoSaveRestoreManager::isIdleTimerRunning() const { return m_idleTimer != nullptr && m_idleTimer->isRunning(); }

int TpAutoSaveRestoreManager::idleTimerInterval() const { return m_idleTimer != nullptr ? m_idleTimer->getInterval() : 0; }

// ---- the flag file and the restore ---------------------------------------------------------------------

bool TpAutoSaveRestoreManager::checkUncleanShutdown() {
    // With auto-save off the answer is no, whether or not the flag file exists.
    if (!m_enabled)
        return false;
    const QString path = uncleanShutdownFlagPath();
    // isFile follows links, hence the separate test: a link in the flag's place does not count as
    // the flag.
    const bool exists = QFileInfo(path).isFile() && !QFileInfo(path).isSymLink();
    qCInfo(lcAutoSaveManager) << "checking unclean shutdown flag file" << path << ":" << exists;
    return exists;
}

// The flag is the mere existence of an empty file: present while a run is under way, removed on an
// orderly end.
void TpAutoSaveRestoreManager::setUncleanShutdownFlag(bool on) {
    const QString path = uncleanShutdownFlagPath();
    qCInfo(lcAutoSaveManager) << "set unclean shutdown flag file" << path << on;
    const QByteArray name = QFile::encodeName(path);
    if (on) {
        // O_NOFOLLOW makes the call fail when the name is a link, so no file elsewhere is emptied
        // by O_TRUNC. An existing flag file is reused.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    } else {
        ::unlink(name.constData());
    }
}

bool TpAutoSaveRestoreManager::readRestoreInfo(IString& name, int32_t& type) {
    return TpAutoSaveIO::readRestoreInfo(name, type);
}

std::array<int32_t, 4> TpAutoSaveRestoreManager::restoreContent(TpStillDocument& document) {
    qCInfo(lcAutoSaveManager) << "restore content";
    // This reader is never stored in m_writer, so it does not count as a save in progress.
    TpAutoSaveIO reader(&document);
    return reader.restore();
}

// True only while the canvas is untouched since the last new document, a stored document can be
// read and a document is open. The name and type are fetched just for the success of the read.
bool TpAutoSaveRestoreManager::canOpenRecovery() {
    if (m_penDownSeen)
        return false;
    IString name;
    int32_t type = 0;
    if (!readRestoreInfo(name, type))
        return false;
    TpPindleViewController* view = TpPindleViewController::current();
    return view != nullptr && view->document() != nullptr;
}

void TpAutoSaveRestoreManager::deleteAutoSaveFolder() {
    // Asked for without creating, so that deleting never makes the folder first.
    const QString path = autoSaveFolderPath(false);
    const bool exists = QFileInfo(path).isDir();
    qCInfo(lcAutoSaveManager) << "delete auto save dir" << QFileInfo(path).absoluteFilePath() << exists;
    // A link is left alone, as isDir would follow it. The exists test also stops an empty path,
    // which QDir would take for the current directory.
    if (exists && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
}

void TpAutoSaveRestoreManager::setIndicatorVisible(bool show) {
    // Without the environment variable no overlay is ever added, so there is none to remove
    // either.
    if (!m_indicatorForced)
        return;
    TpPindleViewController* view = TpPindleViewController::current();
    TpLSVBase* canvas = view != nullptr ? view->layerStackView() : nullptr;
    if (show) {
        // An overlay already up is kept, along with its original start time.
        if (m_indicatorOverlay != nullptr || canvas == nullptr || !m_indicatorImage)
            return;
        // Overlay places count from the canvas window's bottom edge.
        const ilTile client = canvas->clientBox();
        // Keeps the image near the right and top edges. For a client box of 1200 by 800 and an
        // image of 100 by 40, the place is 1200 - 100 - 53 = 1047 across and 800 - 40 - 73 = 687
        // up.
        const int32_t position[2] = {client.nx - m_indicatorImage->getWidth() - 53,
                                     client.ny - m_indicatorImage->getHeight() - 73};
        m_indicatorOverlay = canvas->addOverlay(m_indicatorImage.get(), position, true, 1.0f, true);
        m_indicatorShownAt = QDateTime::currentMSecsSinceEpoch();
    } else if (m_indicatorOverlay != nullptr) {
        // Without a canvas there is nothing to remove from, yet the pointer is still cleared so
        // that a later save can show a new overlay.
        if (canvas != nullptr)
            canvas->removeOverlayItem(m_indicatorOverlay, true, true);
        m_indicatorOverlay = nullptr;
    }
}

// Restores the defaults the constructor registered. A countdown already running keeps its
// interval; the delay is handed to the timer at its next start.
void TpAutoSaveRestoreManager::resetPreferences(int flags) {
    if ((flags & kResetFlag) == 0)
        return;
    m_showSetup = false;
    m_enabled = true;
    m_delay = kDelay;
    m_autoRestore = false;
    m_indicator = false;
}

// ---- paths -----------------------------------------------------------------------------------------------

QString TpAutoSaveRestoreManager::sharedDataFolderPath() {
    // Every path below begins here, so the data folder is made again if it has vanished between
    // two calls.
    const QString folder = QString::fromUtf8(TpStillDocument::dataFolder().asUTF8());
    return ensureFolder(folder, "could not create shared data folder ");
}

// Without a data folder every derived path is empty: nothing is ever made or removed at the root.
QString TpAutoSaveRestoreManager::autoSaveFolderPath(bool create) {
    const QString shared = sharedDataFolderPath();
    if (shared.isEmpty())
        return QString();
    const QString path = shared + QLatin1String("/Autosave");
    // Without create the path is returned even when nothing exists there; callers have to test for
    // it.
    return create ? ensureFolder(path, "could not create auto-save folder ") : path;
}

QString TpAutoSaveRestoreManager::autoSaveSubFolderPath(const QString& name) {
    const QString folder = autoSaveFolderPath(true);
    return folder.isEmpty() ? QString() : ensureFolder(folder + QLatin1Char('/') + name, "could not create auto-save sub folder ");
}

// Lies beside "Autosave" in the same parent folder, which suits the exchange of the two at the end
// of a save.
QString TpAutoSaveRestoreManager::tempFolderPath() {
    const QString shared = sharedDataFolderPath();
    return shared.isEmpty() ? QString()
                            : ensureFolder(shared + QLatin1String("/Autosave_temp"), "could not create auto-save temp folder ");
}

QString TpAutoSaveRestoreManager::tempSubFolderPath(const QString& name) {
    const QString folder = tempFolderPath();
    return folder.isEmpty() ? QString()
                            : ensureFolder(folder + QLatin1Char('/') + name, "could not create auto-save temp sub folder ");
}

// Gives the path only; the flag file itself is not made here.
QString TpAutoSaveRestoreManager::uncleanShutdownFlagPath() {
    const QString shared = sharedDataFolderPath();
    return shared.isEmpty() ? QString() : shared + QLatin1String("/UncleanShutdown");
}

// ---- installation ---------------------------------------------------------------------------------------

void TpAutoSaveRestoreManager::install() {
    // Only stores callables: each asks for instance() when it runs, so installing does not yet
    // build the manager or register its preferences.
    TpApplicationSteps& steps = TpApplication::steps();
    steps.startAutoSave = [] { instance().hookUp(); };
    steps.previousRunUnclean = [] { return instance().checkUncleanShutdown(); };
    steps.restorableAutoSave = [](IString& location, int32_t& kind) {
        return instance().readRestoreInfo(location, kind);
    };
    steps.writeUncleanShutdownFlag = [] { instance().setUncleanShutdownFlag(true); };
    // The order matters: the timer stops first so that it starts no new save, then the running one
    // ends, and the flag goes last, so a crash during the wait still counts as unclean.
    steps.removeUncleanShutdownFlag = [] {
        // Nothing is saved any more once the paint manager is gone.
        instance().stopAllTimers();
        instance().waitForSave();
        instance().setUncleanShutdownFlag(false);
    };
    steps.hasRestorableDocuments = [] { return instance().canOpenRecovery(); };
    // A question handler set beforehand is kept.
    if (!steps.askRestore) {
        // A box closed without an answer restores nothing.
        steps.askRestore = [](const IString& text) {
            return omMessageBox(text, IString(), kMessageBoxWarning, kMessageBoxYesNo, kMessageBoxResultNo) ==
                   kMessageBoxResultYes;
        };
    }
    // The record is filled in either case, but success needs a positive width and height: {1024,
    // 768, 1, 4} gives true, four zeros give false.
    TpStillDocument::setAutoSaveRestorer([](TpStillDocument& document, int32_t record[4]) {
        const std::array<int32_t, 4> size = instance().restoreContent(document);
        for (int i = 0; i < 4; ++i)
            record[i] = size[size_t(i)];
        return size[0] > 0 && size[1] > 0;
    });
}
