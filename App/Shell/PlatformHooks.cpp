/*
 * Gives the paint core its host services: timers, memory figures, screen size, swap-file names and
 * refusal messages. The timers share one table, which startTimer fills, timerProc reads on a tick
 * and stopTimer clears. installPlatformHooks starts from the entries written elsewhere, sets the
 * shell's own over them, fills certain gaps and assigns the finished table to the core last.
 */
#include "App/Shell/PlatformHooks.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <map>
#include <vector>

#include "Canvas/Render/LayerStackViewHooks.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "Session/Application/PlatformHookEntries.h"
#include "XML/MessageBox.h"
#include "Base/QtText.h"
#include "Base/Utility/ThreadedTask.h"
#include "native/MessageBox.h"
#include "native/Timers.h"
#include "XML/MessageDialogServices.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Timeline/TimelinePanelController.h"

namespace shellhooks {
namespace {

// A slot counts as free while callback is null. startTimer refuses a null callback, so a running
// timer cannot look free.
struct TimerSlot {
    native::UINT_PTR timerId = 0;
    void (*callback)(void*) = nullptr;
    void* context = nullptr;
};

// entries and byId must change together: byId leads from the native timer id to the index in
// entries. freeHint is only a guess at a free slot and is tested before use. No lock guards the
// table.
struct TimerTable {
    std::array<TimerSlot, kTimerSlots> entries{};
    int freeHint = 0;
    std::map<native::UINT_PTR, int> byId;
};

TimerTable& timers() {
    static TimerTable table;
    return table;
}

void timerProc(native::HWND, native::UINT, native::UINT_PTR id, native::DWORD) {
    TimerTable& table = timers();
    // A tick can still arrive after stopTimer has erased its id; it finds no entry and is dropped.
    const auto found = table.byId.find(id);
    if (found == table.byId.end()) {
        return;
    }
    const TimerSlot& slot = table.entries[size_t(found->second)];
    if (slot.callback != nullptr) {
        // Nothing reads the slot after this call, so a callback may stop its own timer.
        slot.callback(slot.context);
    }
}

// A field of /proc/meminfo in KiB, 0 when missing.
uint64_t meminfo(const char* field) {
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The colon ends the field name, so "Active" cannot match "Active(anon)". From "MemTotal:
    // 16318480 kB" the remainder simplifies to "16318480 kB", and its first part gives 16318480.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
            return parts.isEmpty() ? 0 : parts.first().toULongLong();
        }
    }
    return 0;
}

}  // namespace

int32_t startTimer(int32_t milliseconds, void (*callback)(void* context), void* context) {
    TimerTable& table = timers();
    int index = -1;
    // The slot freed last is tried first; the scan from slot 0 runs only when that one has been
    // taken again.
    if (table.entries[size_t(table.freeHint)].callback == nullptr) {
        index = table.freeHint;
    } else {
        for (int i = 0; i < kTimerSlots; ++i) {
            if (table.entries[size_t(i)].callback == nullptr) {
                index = i;
                break;
            }
        }
    }
    // Tested before SetTimer, so no native timer is started that has no slot to record it.
    if (index < 0 || callback == nullptr) {
        return -1;
    }
    // Without a window the system chooses the timer id and ignores the 1 passed in, so the
    // returned id is the one to keep. A negative interval becomes 0.
    const native::UINT_PTR id =
        native::SetTimer(nullptr, 1, native::UINT(milliseconds > 0 ? milliseconds : 0), &timerProc);
    if (id == 0) {
        return -1;
    }
    TimerSlot& slot = table.entries[size_t(index)];
    slot = TimerSlot{id, callback, context};
    table.byId[id] = index;
    return index + 1;
}

void stopTimer(int32_t number) {
    if (number < 1 || number > kTimerSlots) {
        return;
    }
    TimerTable& table = timers();
    TimerSlot& slot = table.entries[size_t(number - 1)];
    if (slot.timerId == 0) {
        return;
    }
    // The slot still holds the native id here; both the map entry and the native timer need it
    // before the slot is cleared.
    table.byId.erase(slot.timerId);
    native::KillTimer(nullptr, slot.timerId);
    // Stopping number 5 frees slot 4, and the next start takes that slot and answers 5 again. A
    // caller must therefore forget a number once it has stopped it.
    table.freeHint = number - 1;
    slot = TimerSlot{};
}

uint64_t totalMemoryKB() {
    // The first answer is kept for the whole run, even a 0.
    static const uint64_t total = meminfo("MemTotal");
    return total;
}

uint64_t availableMemoryKB() { return meminfo("MemAvailable"); }

void screenSize(int32_t& width, int32_t& height) {
    // The fallback is set first, so every early way out leaves both values filled.
    width = 1920;
    height = 1280;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The geometry is in device-independent pixels: 1280 x 800 at a ratio of 1.5 gives 1920 x
        // 1200.
        const QSize size = screen->geometry().size() * screen->devicePixelRatio();
        if (!size.isEmpty()) {
            width = size.width();
            height = size.height();
        }
    }
}

std::string swapFileName() {
    QString folder = omStringToQString(omFileSystemManager::instance()->temporaryFolder());
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    // mkstemp replaces the six X characters in place, so the pattern must be writable and holds
    // the finished name afterwards, in the file system's own encoding.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral("KVDXXXXXX")));
    const int fd = ::mkstemp(pattern.data());  // mode 0600, O_EXCL
    if (fd < 0) {
        return std::string();
    }
    ::close(fd);
    ::unlink(pattern.constData());
    return std::string(pattern.constData());
}

void reportUserError(const char* text, int32_t, int32_t, int32_t) {
    if (text == nullptr || *text == '\0') {
        native::warningBeep();
        return;
    }
    // A copy of the text, since a queued box runs after this call has returned and the caller's
    // buffer may be gone.
    const QString message = QString::fromUtf8(text);
    qWarning().noquote() << "Refused:" << message;
    // The core may tell from the worker that runs a document task; the box belongs to the main thread.
    const auto show = [message] {
        omMessageBox(qStringToIString(message), omString::IString(), kMessageBoxWarning, kMessageBoxOK,
                     kMessageBoxResultOK);
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        show();
    } else {
        // The worker does not wait for the box; it carries on while the main thread's event loop
        // gets to it.
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    }
}

}  // namespace shellhooks

void installPlatformHooks() {
    // Entries assigned without a test replace whatever the two sources supplied; those behind a
    // null test give way to it. Both sources must therefore run before the tests below.
    PlatformHookTable table = platformHookEntries();
    fillLayerStackViewHookEntries(table);
    table.diagnosticsCode = [] { return int32_t(0); };
    table.totalMemoryKB = &shellhooks::totalMemoryKB;
    table.availableMemoryKB = &shellhooks::availableMemoryKB;
    table.swapFileName = &shellhooks::swapFileName;
    table.displaySize = &shellhooks::screenSize;
    table.startTimer = &shellhooks::startTimer;
    table.stopTimer = &shellhooks::stopTimer;
    table.backgroundColor = [] { return 0xFFFFFFFFu; };
    if (table.isHostBusy == nullptr) {
        // An open or save on the worker owns its document's layer stack until it returns: the cached-image
        // timer waits rather than walk the layers the worker is adding.
        table.isHostBusy = [] { return TpThreadedTask::isWaiting(); };
    }
    if (table.strokeRefreshRequest == nullptr) {
        table.strokeRefreshRequest = [](void*) { return true; };
    }
    if (table.message == nullptr) {
        table.message = &shellhooks::reportUserError;
    }
    // The layer pane's row pictures and the timeline's cell of the edited key frame follow the canvas (the
    // timeline's not while a flipbook plays).
    if (table.refreshThumbnails == nullptr) {
        table.refreshThumbnails = [] {
            TpLayerPaneControllerImpl::instance().refreshRowPictures();
            TpTimelinePanelControllerImpl& timeline = TpTimelinePanelControllerImpl::instance();
            if (!timeline.isPlaying()) {
                timeline.refreshCurrentKeyFrame();
            }
        };
    }
    // Assigned last, so the core's table does not pass through a half-filled state.
    platformHooks = table;
}
