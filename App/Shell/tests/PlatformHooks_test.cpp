#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "App/Shell/PlatformHooks.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "Session/Application/PlatformHookEntries.h"
#include "XML/MessageDialogServices.h"
#include "Base/QtText.h"
#include "native/MessageBox.h"

namespace {

void countTick(void* context) { ++*static_cast<int*>(context); }

// Stops every timer a test started, whatever it left running.
struct TimerScope {
    std::vector<int32_t> numbers;
    ~TimerScope() {
        for (int32_t n : numbers) {
            shellhooks::stopTimer(n);
        }
    }
};

TEST(PlatformHookTimers, TheTableHas256SlotsAndReusesAFreedNumber) {
    TimerScope scope;
    int ticks = 0;
    // The first number depends on the slot freed last (the table lives for the process); together they
    // are 1 to 256.
    std::set<int32_t> numbers;
    for (int i = 0; i < shellhooks::kTimerSlots; ++i) {
        const int32_t n = shellhooks::startTimer(1000, &countTick, &ticks);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, shellhooks::kTimerSlots);
        numbers.insert(n);
        scope.numbers.push_back(n);
    }
    EXPECT_EQ(numbers.size(), size_t(shellhooks::kTimerSlots));
    EXPECT_EQ(shellhooks::startTimer(1000, &countTick, &ticks), -1);
    shellhooks::stopTimer(10);
    EXPECT_EQ(shellhooks::startTimer(1000, &countTick, &ticks), 10);
    // Numbers outside the table and stopped timers are ignored.
    shellhooks::stopTimer(0);
    shellhooks::stopTimer(-3);
    shellhooks::stopTimer(257);
    shellhooks::stopTimer(20);
    shellhooks::stopTimer(20);
    EXPECT_EQ(shellhooks::startTimer(1000, &countTick, &ticks), 20);
    // With one slot free far from the hint, the first free one is found.
    shellhooks::stopTimer(200);
    shellhooks::stopTimer(7);
    EXPECT_EQ(shellhooks::startTimer(1000, &countTick, &ticks), 7);
    EXPECT_EQ(shellhooks::startTimer(1000, &countTick, &ticks), 200);
}

TEST(PlatformHookTimers, ATimerRepeatsOnTheEventLoopUntilStopped) {
    int ticks = 0;
    const int32_t n = shellhooks::startTimer(5, &countTick, &ticks);
    ASSERT_GE(n, 1);
    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_GE(ticks, 3);
    shellhooks::stopTimer(n);
    const int stoppedAt = ticks;
    clock.restart();
    while (clock.elapsed() < 30) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(PlatformHooks, MemoryAndScreenAnswers) {
    const uint64_t total = shellhooks::totalMemoryKB();
    const uint64_t available = shellhooks::availableMemoryKB();
    EXPECT_GT(total, 0u);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total);
    int32_t width = 0, height = 0;
    shellhooks::screenSize(width, height);
    // The offscreen platform's screen.
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(PlatformHooks, SwapNamesAreFreshPrivateNamesInTheTemporaryFolder) {
    const QString folder =
        QFileInfo(omStringToQString(omFileSystemManager::instance()->temporaryFolder())).absoluteFilePath();
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        const std::string name = shellhooks::swapFileName();
        ASSERT_FALSE(name.empty());
        const QFileInfo info(QString::fromStdString(name));
        EXPECT_EQ(info.absolutePath(), folder);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("KVD")));
        // Nothing is left behind, and the core's exclusive create gets the name.
        EXPECT_FALSE(info.exists());
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.c_str());
        }
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST(PlatformHooks, TheInstalledTableJoinsTheShellsAnswersWithTheOwnersEntries) {
    const PlatformHookTable saved = platformHooks;
    const PlatformHookTable savedEntries = platformHookEntries();
    platformHookEntries().isRefreshSuspended = [] { return true; };
    platformHookEntries().startTimer = [](int32_t, void (*)(void*), void*) { return int32_t(99); };
    installPlatformHooks();
    EXPECT_TRUE(platformHooks.isRefreshSuspended());
    // The shell's own answers win over an owner's.
    EXPECT_EQ(platformHooks.startTimer, &shellhooks::startTimer);
    EXPECT_EQ(platformHooks.backgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(platformHooks.diagnosticsCode(), 0);
    EXPECT_FALSE(platformHooks.isHostBusy());
    EXPECT_TRUE(platformHooks.strokeRefreshRequest(nullptr));
    EXPECT_EQ(platformHooks.totalMemoryKB(), shellhooks::totalMemoryKB());
    // The layer-stack view is the core's host unless an owner wrote its own entries.
    EXPECT_NE(platformHooks.createHost, nullptr);
    EXPECT_NE(platformHooks.refreshDirtyRegion, nullptr);
    EXPECT_EQ(platformHooks.createHost(0, nullptr), nullptr);
    int32_t width = 0, height = 0;
    platformHooks.imageSize(nullptr, width, height);
    EXPECT_EQ(width, 2024);
    EXPECT_EQ(height, 2024);
    platformHookEntries().createHost = [](int32_t, void*) -> void* { return &platformHooks; };
    installPlatformHooks();
    EXPECT_EQ(platformHooks.createHost(0, nullptr), &platformHooks);
    platformHooks = saved;
    platformHookEntries() = savedEntries;
}

// What the core tells the user when it refuses an operation reaches a warning box and the log, from the
// main thread at once and from another thread once the main thread's loop runs; an empty text only beeps.
TEST(PlatformHooks, ARefusalReachesTheMessageBoxAndTheLog) {
    const PlatformHookTable saved = platformHooks;
    installPlatformHooks();
    static std::vector<std::string> boxes;
    static std::vector<std::string> logged;
    boxes.clear();
    logged.clear();
    native::setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
        boxes.push_back(box.text().toStdString() + (box.icon() == QMessageBox::Warning ? " (warning)" : ""));
        return box.buttons().value(0);
    });
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg) {
                logged.push_back(message.toStdString());
            }
        });

    platformHooks.message("There is no layer to group.", 0, 0, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"There is no layer to group. (warning)"});
    EXPECT_EQ(logged, std::vector<std::string>{"Refused: There is no layer to group."});

    boxes.clear();
    logged.clear();
    QThread* worker =
        QThread::create([] { platformHooks.message("Select at least two layers to merge.", 0, 0, 0); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(boxes.empty());  // not shown on the worker
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(boxes, std::vector<std::string>{"Select at least two layers to merge. (warning)"});
    EXPECT_EQ(logged, std::vector<std::string>{"Refused: Select at least two layers to merge."});

    boxes.clear();
    logged.clear();
    platformHooks.message("", 0, 0, 0);
    EXPECT_TRUE(boxes.empty() && logged.empty());

    qInstallMessageHandler(previous);
    native::setMessageBoxAnswerer(nullptr);
    platformHooks = saved;
}

}  // namespace
