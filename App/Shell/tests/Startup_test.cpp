#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "App/Shell/Win32Application.h"
#include "Base/ProductInfo.h"

namespace {

// Waits until another process holds the lock on the file: a non-blocking attempt of our own then fails.
bool heldByAnother(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);  // closing drops our lock again
            if (!free) {
                return true;
            }
        }
        QThread::msleep(10);
    }
    return false;
}

TEST(CommandLine, TheFirstArgumentThatIsNoSwitchIsThePath) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString path;
    };
    const Case cases[] = {
        {{"quillstead"}, QString()},
        {{"quillstead", "--x", "-x"}, QString()},
        {{"quillstead", "/abs/a.tif"}, "/abs/a.tif"},
        {{"quillstead", "--reset", "a.tif", "b.tif"}, here + "/a.tif"},
        {{"quillstead", "", "-", "dir/../c.psd"}, here + "/c.psd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(parseCommandLine(c.arguments), c.path);
    }
}

// One run of the program with folders of its own, headless.
class ProgramRun {
public:
    ProgramRun() {
        for (const char* sub : {"home", "data", "config", "runtime", "tmp"}) {
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        }
        QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder("home"));
        env.insert("XDG_DATA_HOME", folder("data"));
        env.insert("XDG_CONFIG_HOME", folder("config"));
        env.insert("XDG_RUNTIME_DIR", folder("runtime"));
        env.insert("TMPDIR", folder("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QSP_PHASE_LOG", folder("phases.log"));
        env.insert("QSP_AUTORESTORE_OFF", "1");
        env.insert("QSP_DISABLE_MULTI_TOUCH", "1");
        env.insert("QSP_DISABLE_GL", "1");
        env.insert("QSP_TEST_QUIT_AFTER_MS", "200");
        // A sanitized program ends with an error for the system font library's caches.
        env.insert("LSAN_OPTIONS", QStringLiteral("suppressions=%1").arg(QString::fromLatin1(QS_LSAN_SUPPRESSIONS)));
    }

    QString folder(const char* name) const { return QDir(m_root.path()).filePath(QString::fromLatin1(name)); }
    // The start-up lock's file, as the platform layer names it.
    QString lockFile() const {
        const QString dir = folder("runtime") + "/" + QString::fromLatin1(omProduct::kReverseDomainId) + "-" +
                            QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir + "/startup.lock";
    }

    // Runs the program to its end; the exit code, or -1 when it did not end normally in time.
    int run(const QStringList& arguments = {}, const QString& wrapper = QString()) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList all = arguments;
        QString program = QString::fromLatin1(QS_EXECUTABLE);
        if (!wrapper.isEmpty()) {
            all = QStringList{"-a", "-s", "-screen 0 1280x1024x24", program} + arguments;
            program = wrapper;
        }
        process.start(program, all);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The phases in order, without their times.
    QStringList phases() const {
        QFile file(folder("phases.log"));
        QStringList list;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const qsizetype space = line.indexOf(' ');
                if (space > 0) {
                    list << QString::fromUtf8(line.mid(space + 1));
                }
            }
        }
        return list;
    }
    // The time of the first record of the phase (milliseconds since the process started), or -1.
    qint64 phaseTime(const QString& phase) const {
        QFile file(folder("phases.log"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const qsizetype space = line.indexOf(' ');
                if (space > 0 && QString::fromUtf8(line.mid(space + 1)) == phase) {
                    return line.left(space).toLongLong();
                }
            }
        }
        return -1;
    }
    // The program's redirected standard error.
    QByteArray log() const {
        QFile file(folder("data") + "/Quillstead/Quillstead/9.0/stderr.txt");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QProcessEnvironment env;
    QByteArray output;

private:
    // Short: the single-instance socket lies below the runtime folder, and socket paths end at 107 bytes.
    QTemporaryDir m_root{QStringLiteral("/tmp/qs-run-XXXXXX")};
};

// The phases must appear in this relative order.
void expectInOrder(const QStringList& phases, const QStringList& expected) {
    qsizetype at = -1;
    for (const QString& phase : expected) {
        const qsizetype found = phases.indexOf(phase, at + 1);
        EXPECT_GT(found, at) << phase.toStdString() << " in " << phases.join(", ").toStdString();
        if (found > at) {
            at = found;
        }
    }
}

TEST(Program, StartsAndEndsHeadlessWithExitCodeZeroAndThePhasesInOrder) {
    ProgramRun run;
    ASSERT_EQ(run.run({"/nowhere/picture.tif"}), 0) << run.output.toStdString() << run.log().toStdString();
    const QStringList phases = run.phases();
    expectInOrder(phases, {"process start", "qt application", "startup lock acquired", "application object",
                           "platform hooks", "preferences loaded", "command-line path queued", "translations"});
    // The path opens after the first document, the lock is released once the application object started,
    // the loop ends when the main window is closed through the platform layer.
    expectInOrder(phases, {"translations", "open path /nowhere/picture.tif", "application started",
                           "startup lock released", "event loop", "event loop ended", "application shut down",
                           "process end"});
    // The user preferences were written at shutdown into the fresh data folder, with the OpenGL canvas
    // turned off by QSP_DISABLE_GL.
    QFile preferences(run.folder("data") + "/Quillstead/Quillstead/9.0/userPreferences.xml");
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    const QByteArray text = preferences.readAll();
    EXPECT_TRUE(text.contains("name=\"Enable Rotate Canvas\" value=\"false\"")) << text.toStdString();
}

TEST(Program, StartsUnderXvfb) {
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty()) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    ProgramRun run;
    run.env.insert("QT_QPA_PLATFORM", "xcb");
    run.env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
#ifdef QS_MESA_SOFTWARE_DRIVER
    // The shared OpenGL context starts Mesa's software driver; unloaded at the display's close, it
    // would leave what it still held unreachable.
    run.env.insert("LD_PRELOAD", QStringLiteral(QS_MESA_SOFTWARE_DRIVER));
    run.env.insert("ASAN_OPTIONS", run.env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
#endif
    ASSERT_EQ(run.run({}, xvfb), 0) << run.output.toStdString() << run.log().toStdString();
    expectInOrder(run.phases(), {"process start", "startup lock acquired", "event loop", "event loop ended",
                                 "application shut down", "process end"});
}

// A left-button drag across the canvas of a freshly started program paints a stroke into the first
// document. The drag and the picture of the main frame happen on the program's own X server, as a user's
// mouse would do it.
TEST(Program, ALeftButtonDragPaintsAStrokeOnTheFirstDocument) {
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("import").isEmpty()) {
        GTEST_SKIP() << "xvfb-run, xdotool or import is not installed";
    }
    ProgramRun run;
    run.env.insert("QT_QPA_PLATFORM", "xcb");
    run.env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    // The script ends the program once the picture is taken: no close, and no save question, can come
    // over the frame before that.
    run.env.remove("QSP_TEST_QUIT_AFTER_MS");
    run.env.insert("QS_PROGRAM", QString::fromLatin1(QS_EXECUTABLE));
    run.env.insert("QS_SHOT", run.folder("frame.png"));
    // From (100, 150) to (400, 300) in the frame, in 50 steps; the frame's picture a moment after release.
    const QString script = run.folder("drag.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(
"$QS_PROGRAM" & pid=$!
for i in $(seq 600); do grep -q 'event loop idle' "$QSP_PHASE_LOG" 2>/dev/null && break; sleep 0.05; done
win=$(timeout 20 xdotool search --sync --onlyvisible --pid $pid | head -n 1)
echo "frame window $win"
xdotool mousemove --window $win 100 150 mousedown 1
for i in $(seq 0 50); do xdotool mousemove --window $win $((100 + i * 6)) $((150 + i * 3)); sleep 0.01; done
xdotool mouseup 1
sleep 1
import -window $win "$QS_SHOT"
kill $pid
wait $pid
exit 0
)");
    file.close();
    QProcess process;
    process.setProcessEnvironment(run.env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", "bash", script});
    ASSERT_TRUE(process.waitForFinished(120000)) << run.log().toStdString();
    const QByteArray output = process.readAll();
    ASSERT_EQ(process.exitCode(), 0) << output.toStdString() << run.log().toStdString();

    const QImage frame(run.folder("frame.png"));
    ASSERT_FALSE(frame.isNull()) << output.toStdString();
    ASSERT_GE(frame.width(), 620);
    ASSERT_GE(frame.height(), 420);
    // Inked: clearly off the white paper. The first factory brush is a pencil, lighter than black.
    const auto inked = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                count += qGray(frame.pixel(x, y)) < 200 ? 1 : 0;
            }
        }
        return count;
    };
    // The stroke lies along the path (tapered at both ends); the canvas away from it stays white.
    EXPECT_GT(inked(150, 165, 350, 285), 300) << output.toStdString();
    EXPECT_EQ(inked(420, 100, 600, 140), 0);
    EXPECT_EQ(inked(100, 320, 300, 400), 0);
}

TEST(Program, ASecondStartWaitsForTheStartupLockThenGoesOnWithoutIt) {
    ProgramRun run;
    // Another start-up holds the lock all the time.
    QProcess holder;
    holder.start("flock", {"-x", "-o", run.lockFile(), "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(heldByAnother(run.lockFile()));
    ASSERT_EQ(run.run(), 0) << run.output.toStdString() << run.log().toStdString();
    holder.kill();
    holder.waitForFinished();
    // The program's own record: it waited the whole wait for the lock after the application started.
    const qint64 started = run.phaseTime("qt application");
    ASSERT_GE(started, 0) << run.phases().join(", ").toStdString();
    EXPECT_GE(run.phaseTime("startup lock not acquired") - started, 3900);
}

TEST(Program, ALockHeldForAWhileIsTakenWhenReleased) {
    ProgramRun run;
    QProcess holder;
    holder.start("flock", {"-x", "-o", run.lockFile(), "sleep", "2"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(heldByAnother(run.lockFile()));
    ASSERT_EQ(run.run(), 0) << run.output.toStdString() << run.log().toStdString();
    holder.waitForFinished();
    EXPECT_TRUE(run.phases().contains("startup lock acquired"));
}

TEST(Program, TheLockOfAKilledProcessDoesNotBlockTheNextStart) {
    ProgramRun run;
    QProcess holder;
    holder.start("flock", {"-x", "-o", run.lockFile(), "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(heldByAnother(run.lockFile()));
    holder.kill();  // SIGKILL: no chance to unlock or remove the file
    holder.waitForFinished();
    ASSERT_TRUE(QFile::exists(run.lockFile()));
    ASSERT_EQ(run.run(), 0) << run.output.toStdString() << run.log().toStdString();
    // A lock still held at the end of the wait is reported as not acquired, so this phase says the dead
    // holder's lock did not keep the start waiting.
    EXPECT_TRUE(run.phases().contains("startup lock acquired"));
    EXPECT_FALSE(run.phases().contains("startup lock not acquired"));
}

// Starts the program in the run's folders, to run for a few seconds; true once its event loop runs.
bool startRunning(ProgramRun& first, QProcess& running) {
    first.env.insert("QSP_TEST_QUIT_AFTER_MS", "5000");
    running.setProcessEnvironment(first.env);
    running.start(QString::fromLatin1(QS_EXECUTABLE), {});
    if (!running.waitForStarted()) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!first.phases().contains("event loop") && clock.elapsed() < 20000) {
        QThread::msleep(20);
    }
    return first.phases().contains("event loop");
}

// A second start shares the user's folders and writes its own phase log.
void secondStartOf(const ProgramRun& first, ProgramRun& second) {
    second.env = first.env;
    second.env.insert("QSP_PHASE_LOG", second.folder("phases.log"));
}

TEST(Program, ASecondStartHandsItsPathToTheRunningInstanceAndEnds) {
    ProgramRun first;
    QProcess running;
    ASSERT_TRUE(startRunning(first, running)) << first.log().toStdString();
    QElapsedTimer clock;

    ProgramRun second;
    secondStartOf(first, second);
    ASSERT_EQ(second.run({"/elsewhere/picture.tif"}), 0) << second.output.toStdString();
    EXPECT_TRUE(second.phases().contains("handed over to the running instance"))
        << second.phases().join(", ").toStdString() << first.log().toStdString();
    EXPECT_FALSE(second.phases().contains("application object"));

    clock.restart();
    while (!first.phases().contains("open path /elsewhere/picture.tif") && clock.elapsed() < 10000) {
        QThread::msleep(20);
    }
    EXPECT_TRUE(first.phases().contains("open path /elsewhere/picture.tif")) << first.phases().join(", ").toStdString();
    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
}

// The running program answers but does not take the path (here one longer than it hands on): the second
// start says so and ends with an error, and starts no program of its own on the same folders.
TEST(Program, ASecondStartWhosePathTheRunningInstanceRefusesEndsWithAnError) {
    ProgramRun first;
    QProcess running;
    ASSERT_TRUE(startRunning(first, running)) << first.log().toStdString();

    ProgramRun second;
    secondStartOf(first, second);
    const QString path = "/elsewhere/" + QString(300, QChar('a')) + ".tif";
    EXPECT_EQ(second.run({path}), 1) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains("did not open \"" + path.toUtf8() + "\"")) << second.output.toStdString();
    EXPECT_TRUE(second.phases().contains("hand-over refused by the running instance"))
        << second.phases().join(", ").toStdString();
    EXPECT_FALSE(second.phases().contains("application object"));
    EXPECT_FALSE(second.phases().contains("handed over to the running instance"));

    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_FALSE(first.phases().join('\n').contains("open path /elsewhere/")) << "nothing was opened";
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
}

TEST(Program, QtTranslationsFollowTheSystemLanguages) {
    struct Case {
        const char* language;
        QByteArray expected;
        QByteArray absent;
    };
    const Case cases[] = {
        {"fr:en", ":/i18n/qtbase_fr.qm", ":/i18n/qtbase_de.qm"},
        {"zh_TW", ":/i18n/quillstead.zh_TW.qm", ":/i18n/qtbase_fr.qm"},
        {"nl", QByteArray(), "loading translation file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ProgramRun run;
        run.env.remove("LC_ALL");
        run.env.remove("LC_MESSAGES");
        run.env.insert("LANG", "C.UTF-8");
        run.env.insert("LANGUAGE", c.language);
        ASSERT_EQ(run.run(), 0) << run.output.toStdString() << run.log().toStdString();
        const QByteArray log = run.log();
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(log.contains(c.expected)) << log.toStdString();
        }
        EXPECT_FALSE(log.contains(c.absent)) << log.toStdString();
    }
}

}  // namespace
