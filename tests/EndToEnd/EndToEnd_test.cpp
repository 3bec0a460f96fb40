// The real program, started with folders of its own, plays a recording through its Action menu under
// the automation hooks; what it saved is then read with outside tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include <unistd.h>

namespace {

enum class Display { offscreen, xvfb };

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString recordingSource(const char* name) {
    return QString::fromLatin1(QS_E2E_SOURCE_DIR) + "/recordings/" + QString::fromLatin1(name);
}

QByteArray xmlEscaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// One run of the program with its own HOME and XDG folders and an automation script.
class ProgramRun {
public:
    explicit ProgramRun(Display display) : m_display(display) {
        for (const char* sub : {"home", "data", "config", "runtime", "tmp", "out"}) {
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        }
        QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder("home"));
        env.insert("XDG_DATA_HOME", folder("data"));
        env.insert("XDG_CONFIG_HOME", folder("config"));
        env.insert("XDG_RUNTIME_DIR", folder("runtime"));
        env.insert("TMPDIR", folder("tmp"));
        env.insert("QSP_PHASE_LOG", folder("phases.log"));
        env.insert("QSP_AUTORESTORE_OFF", "1");
        env.insert("QSP_DISABLE_MULTI_TOUCH", "1");
        env.insert("QSP_ACTION", "1");
        env.insert("QSP_TEST_AUTOMATION", folder("script"));
        env.remove("QSP_TEST_QUIT_AFTER_MS");
        if (display == Display::offscreen) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("QSP_DISABLE_GL", "1");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
            env.insert("QSP_DISABLE_ICD_CHECK", "1");
            env.remove("QSP_DISABLE_GL");
#ifdef QS_PROGRAM_SANITIZED
            // Mesa's driver, loaded first, is never unloaded: what it holds stays reachable.
            if (QByteArray(QS_MESA_SOFTWARE_DRIVER).isEmpty()) {
                env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
            } else {
                env.insert("LD_PRELOAD", QString::fromLatin1(QS_MESA_SOFTWARE_DRIVER));
                env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            }
#endif
        }
        // A sanitized program ends with an error for the system font library's caches.
        env.insert("LSAN_OPTIONS", QStringLiteral("suppressions=%1").arg(QString::fromLatin1(QS_LSAN_SUPPRESSIONS)));
    }

    QString folder(const char* name) const { return QDir(m_root.path()).filePath(QString::fromLatin1(name)); }

    // The checked-in recording with its "@OUTPUT@" made the given path, written into the run's folder.
    QString recordingFrom(const char* source, const QString& output) {
        QByteArray text = readFile(recordingSource(source));
        text.replace("@OUTPUT@", xmlEscaped(output));
        const QString path = folder("recording.xml");
        return writeFile(path, text) ? path : QString();
    }

    // Runs the program on the script to its end: the exit code, or -1 when it did not end normally in time.
    int run(const QByteArray& script) {
        if (!writeFile(folder("script"), script)) {
            return -1;
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QString program = QString::fromLatin1(QS_EXECUTABLE);
        QStringList arguments;
        if (m_display == Display::xvfb) {
            arguments = QStringList{"-a", "-s", "-screen 0 1280x1024x24", program};
            program = QStringLiteral("xvfb-run");
        }
        process.start(program, arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The automation's notes of the phase log, without their times.
    QStringList notes() const {
        QStringList list;
        for (const QByteArray& line : readFile(folder("phases.log")).split('\n')) {
            const qsizetype at = line.indexOf(" automation: ");
            if (at > 0) {
                list << QString::fromUtf8(line.mid(at + 13));
            }
        }
        return list;
    }
    // What to show when a run failed: the notes, the program's output and its redirected standard error.
    std::string report() const {
        return ("notes:\n" + notes().join('\n') + "\noutput:\n" + QString::fromUtf8(output) + "\nlog:\n" +
                QString::fromUtf8(readFile(folder("data") + "/Quillstead/Quillstead/9.0/stderr.txt")))
            .toStdString();
    }

    QProcessEnvironment env;
    QByteArray output;

private:
    Display m_display;
    // Short: the single-instance socket lies below the runtime folder, and socket paths end at 107 bytes.
    QTemporaryDir m_root{QStringLiteral("/tmp/qs-e2e-XXXXXX")};
};

// Runs a tool to its end: its exit code (-1 when it could not run) and its output.
int runTool(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class PaintAndSave : public ::testing::TestWithParam<Display> {};

// The recording paints one stroke in (204, 26, 51) from (100, 300) right to (700, 300), then up to
// (700, 400) in document coordinates (y up: rows 300 to 200 of the image), with a radius of 6 to 12
// pixels, on a new 800 x 600 canvas whose composite is clear elsewhere.
TEST_P(PaintAndSave, AStrokeOnANewCanvasSavedAsALayeredTiffReadsBackWithOutsideTools) {
    ProgramRun run(GetParam());
    const QString output = run.folder("out") + "/new & saved.tif";
    const QString recording = run.recordingFrom("paint-and-save.xml", output);
    ASSERT_FALSE(recording.isEmpty());
    QByteArray script = "play " + recording.toUtf8() + "\n";
    // Under Xvfb the screen with the painted stroke is kept for people to look at (never compared).
    const QString screenshot = QString::fromLatin1(QS_E2E_ARTIFACTS) + "/main-window-with-stroke.png";
    if (GetParam() == Display::xvfb) {
        QDir().mkpath(QString::fromLatin1(QS_E2E_ARTIFACTS));
        QFile::remove(screenshot);
        script += "screenshot " + screenshot.toUtf8() + "\n";
    }
    ASSERT_EQ(run.run(script), 0) << run.report();
    EXPECT_TRUE(run.notes().contains("playback returned")) << run.report();
    ASSERT_TRUE(QFileInfo::exists(output)) << run.report();
    if (GetParam() == Display::xvfb) {
        EXPECT_GT(QFileInfo(screenshot).size(), 0) << run.report();
    }

    QByteArray info;
    ASSERT_EQ(runTool("tiffinfo", {output}, &info), 0) << info.toStdString();
    EXPECT_TRUE(info.contains("Image Width: 800 Image Length: 600")) << info.toStdString();
    EXPECT_TRUE(info.contains("SubIFD")) << info.toStdString();

    // Debian's tifffile, whatever python3 comes first on PATH: the pages, then pixels on the stroke and
    // away from it.
    const QStringList pixels = {"150,300=204,26,51", "400,300=204,26,51", "650,300=204,26,51",
                                "700,250=204,26,51", "400,100=0,0,0",     "100,550=0,0,0",
                                "400,400=0,0,0",     "700,350=0,0,0",     "50,300=0,0,0"};
    QByteArray pages;
    ASSERT_EQ(runTool("/usr/bin/python3",
                      QStringList{QString::fromLatin1(QS_E2E_SOURCE_DIR) + "/check_tiff.py", output, "800", "600"} + pixels,
                      &pages),
              0)
        << pages.toStdString();
    EXPECT_TRUE(pages.contains("composite (600, 800, 4)")) << pages.toStdString();
    EXPECT_TRUE(pages.contains("layer 0")) << pages.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Displays, PaintAndSave, ::testing::Values(Display::offscreen, Display::xvfb),
                         [](const ::testing::TestParamInfo<Display>& info) {
                             return info.param == Display::xvfb ? std::string("Xvfb") : std::string("Offscreen");
                         });

// A recording whose only action saves the document as a layered TIFF at the given path, starting at
// the given second.
QByteArray saveAsAction(const QString& output, double start) {
    return "<action><type>SaveFileAs</type><start>" + QByteArray::number(start) +
           "</start><properties><dict><key>fileToSave</key><string>" + xmlEscaped(output) +
           "</string><key>okToFlatten</key><false/><key>saveAsCopy</key><false/></dict></properties></action>\n";
}

// Live input and playback take one path: a pen stroke on the canvas of a started program is recorded and
// the document saved; a second program replays that recording into its own new document and saves it;
// the two composites are equal bit for bit.
TEST(PlayedRecordings, ALivePenStrokeRecordedThenReplayedPaintsTheSameComposite) {
    ProgramRun live(Display::offscreen);
    const QString recorded = live.folder("out") + "/live.xml";
    const QString liveOutput = live.folder("out") + "/live.tif";
    const QString saveOnly = live.folder("save.xml");
    ASSERT_TRUE(writeFile(saveOnly, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recording version=\"1.2\">\n"
                                    "<duration>0.1</duration>\n<actions>\n" + saveAsAction(liveOutput, 0) +
                                    "</actions>\n</recording>\n"));
    QByteArray samples;
    for (int i = 0; i <= 40; ++i) {
        // A curve across the canvas with the pressure rising from 0.2 to 1.
        samples += QByteArray::number(60 + i * 7.25) + "," + QByteArray::number(80 + 40 * std::sin(i / 6.0)) + "," +
                   QByteArray::number(0.2 + 0.02 * i) + " ";
    }
    ASSERT_EQ(live.run("record\ntablet-stroke " + samples + "\nsave-recording " + recorded.toUtf8() + "\nplay " +
                       saveOnly.toUtf8() + "\n"),
              0)
        << live.report();
    ASSERT_TRUE(live.notes().contains("pen stroke of 41 samples")) << live.report();
    ASSERT_TRUE(QFileInfo::exists(liveOutput)) << live.report();
    QByteArray recording = readFile(recorded);
    ASSERT_TRUE(recording.contains("<type>Brush</type>")) << recording.toStdString();
    ASSERT_TRUE(recording.contains("<type>StrokeDown</type>")) << recording.toStdString();

    // The replay: the recorded actions, then a save of the replayed document.
    ProgramRun replay(Display::offscreen);
    const QString replayOutput = replay.folder("out") + "/replayed.tif";
    const qsizetype end = recording.lastIndexOf("</actions>");
    ASSERT_GT(end, 0) << recording.toStdString();
    const QRegularExpressionMatch duration =
        QRegularExpression("<duration>([0-9.]+)</duration>").match(QString::fromUtf8(recording));
    ASSERT_TRUE(duration.hasMatch()) << recording.toStdString();
    recording.insert(end, saveAsAction(replayOutput, duration.captured(1).toDouble() + 0.05));
    const QString replayed = replay.folder("replay.xml");
    ASSERT_TRUE(writeFile(replayed, recording));
    ASSERT_EQ(replay.run("play " + replayed.toUtf8() + "\n"), 0) << replay.report();
    ASSERT_TRUE(QFileInfo::exists(replayOutput)) << replay.report();

    QByteArray compared;
    EXPECT_EQ(runTool("/usr/bin/python3",
                      {QString::fromLatin1(QS_E2E_SOURCE_DIR) + "/same_composite.py", liveOutput, replayOutput},
                      &compared),
              0)
        << compared.toStdString();
}

TEST(PlayedRecordings, ASaveIntoAFolderThatTakesNoFilesIsAClearErrorAndWritesNothing) {
    ProgramRun run(Display::offscreen);
    const QString target = run.folder("out") + "/locked";
    QDir().mkpath(target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    QString output = target + "/picture.tif";
    if (access(target.toLocal8Bit().constData(), W_OK) == 0) {
        // Permissions do not hold for the superuser: a folder path through a plain file refuses every user.
        ASSERT_TRUE(writeFile(run.folder("out") + "/plain", "not a folder"));
        output = run.folder("out") + "/plain/picture.tif";
    }
    const QString recording = run.recordingFrom("new-and-save.xml", output);
    // A replayed save shows no message box: the failed action is the error the run sees.
    ASSERT_EQ(run.run("play " + recording.toUtf8() + "\nexpect-failed-actions 1\n"), 0) << run.report();
    EXPECT_TRUE(run.notes().contains("1 recorded actions failed, as expected")) << run.report();
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PlayedRecordings, HostileRecordingsAreRefusedWithTheLoadErrorAndTheProgramEndsNormally) {
    for (const char* name : {"hostile-unknown-action.xml", "hostile-entities.xml"}) {
        SCOPED_TRACE(name);
        ProgramRun run(Display::offscreen);
        ASSERT_EQ(run.run("play " + recordingSource(name).toUtf8() + "\nexpect-message Recording Load Error\n"), 0)
            << run.report();
        const QStringList notes = run.notes();
        EXPECT_EQ(notes.filter(QRegularExpression("^expected message box")).filter("Recording Load Error").size(), 1) << run.report();
        EXPECT_TRUE(notes.contains("playback returned")) << run.report();
    }
}

TEST(PlayedRecordings, AnUnexpectedMessageBoxOrABadScriptFailsTheRun) {
    {
        // The load error comes although the script expects none.
        ProgramRun run(Display::offscreen);
        EXPECT_EQ(run.run("play " + recordingSource("hostile-unknown-action.xml").toUtf8() + "\n"), 3);
        EXPECT_EQ(run.notes().filter(QRegularExpression("^unexpected message box")).filter("Recording Load Error").size(), 1) << run.report();
    }
    {
        ProgramRun run(Display::offscreen);
        EXPECT_EQ(run.run("play " + recordingSource("new-and-save.xml").toUtf8() + "\nsleep 1\n"), 3);
        EXPECT_EQ(run.notes().filter("line 2: unknown command \"sleep\"").size(), 1) << run.report();
    }
}

}  // namespace
