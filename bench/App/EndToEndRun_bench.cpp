// The whole end-to-end run, process start to exit, against the same recording's actions done directly on
// the paint manager in one process: the figure is the shell's overhead.
//
// PaintAndSave/ours: the real program, headless (offscreen, no OpenGL) with folders of its own, plays
// tests/EndToEnd/recordings/paint-and-save.xml through its automation script ("play <path>") and exits:
// File New 800 x 600, a colour change, one brush stroke, Save As a layered TIFF.
// PaintAndSave/reference: a new 800 x 600 document's stack, the recording's stroke points (radius 6 to 12
// by pressure, opaque, in the recorded colour) through BeginBrushStroke, AddBrushStrokePoint and
// EndBrushStroke, and the layered TIFF plug-in's write of the flattened stack.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BrushRendering/PaintParams.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/StillDocument.h"
#include "XML/UserPreferences.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A fresh HOME, XDG folders and the automation script that plays the recording saving into out/.
struct Run {
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString output;

    QString folder(const char* name) const { return QDir(root.path()).filePath(QString::fromLatin1(name)); }

    bool prepare() {
        for (const char* sub : {"home", "data", "config", "runtime", "tmp", "out"}) {
            QDir(root.path()).mkpath(QString::fromLatin1(sub));
        }
        QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", folder("home"));
        env.insert("XDG_DATA_HOME", folder("data"));
        env.insert("XDG_CONFIG_HOME", folder("config"));
        env.insert("XDG_RUNTIME_DIR", folder("runtime"));
        env.insert("TMPDIR", folder("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QSP_DISABLE_GL", "1");
        env.insert("QSP_AUTORESTORE_OFF", "1");
        env.insert("QSP_DISABLE_MULTI_TOUCH", "1");
        env.insert("QSP_ACTION", "1");
        env.insert("QSP_TEST_AUTOMATION", folder("script"));
        env.remove("QSP_TEST_QUIT_AFTER_MS");
        output = folder("out") + "/saved.tif";
        QByteArray recording = readFile(QString::fromLatin1(QS_RECORDING));
        recording.replace("@OUTPUT@", output.toHtmlEscaped().toUtf8());
        const QString played = folder("recording.xml");
        return !recording.isEmpty() && writeFile(played, recording) &&
               writeFile(folder("script"), "play " + played.toUtf8() + "\n");
    }
};

void runOurs(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Run run;
        if (!run.prepare()) {
            state.SkipWithError("could not write the recording and script");
            return;
        }
        QProcess process;
        process.setProcessEnvironment(run.env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        process.start(QString::fromLatin1(QS_PROGRAM), {});
        const bool finished = process.waitForFinished(120000);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
            !QFile::exists(run.output)) {
            state.SkipWithError("the program did not play the recording to a saved file and exit 0");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The recording's stroke: down at (100, 300), 60 steps of 10 pixels right, then a point and the lift at
// (700, 400), all at pressure 52428 / 65535.
std::vector<npc::DrawStampParams> recordedStroke() {
    const float pressure = 52428.0f / 65535.0f;
    const float radius = 6.0f + (12.0f - 6.0f) * pressure;
    std::vector<npc::DrawStampParams> points;
    const auto add = [&](float x, float y) {
        npc::DrawStampParams p;
        p.x = x;
        p.y = y;
        p.radius = radius;
        p.flow = 1.0f;
        p.opacity = 1.0f;
        p.scaleX = p.scaleY = 1.0f;
        p.textureDepth = 1.0f;
        points.push_back(p);
    };
    for (int i = 0; i <= 60; ++i) {
        add(100.0f + 10.0f * float(i), 300.0f);
    }
    add(700.0f, 400.0f);
    add(700.0f, 400.0f);
    return points;
}

struct Reference {
    explicit Reference(const tifftest::TempFolder& data) {
        omLayeredTiffIO::registerPlugin();
        installImageFileManager();
        installPaintManagerAccess();
        TpStillDocument::setDataFolderForTesting(tifftest::wide(data.path()));
        omUserPreference::registerBool(u"Save Validation", false, 0) = false;
        omUserPreference::registerBool(u"Create Backup File", false, 0) = false;
        params.color = PaintColor{0.8f, 0.1f, 0.2f, 1.0f};
        params.hardness = 1.0f;
        params.minimumRadius = 6.0f;
        params.maximumRadius = 12.0f;
        params.minimumFlow = params.maximumFlow = 1.0f;
    }

    PaintManagerTestHost host;
    PaintParams params;
    std::vector<npc::DrawStampParams> stroke = recordedStroke();
};

void runReference(benchmark::State& state) {
    // The folders are removed at exit; the paint manager's side is left to the process's end.
    static tifftest::TempFolder data, folder;
    static Reference* r = new Reference(data);
    PaintManager& pm = PaintManager::Instance();
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    const std::string output = folder.file("saved.tif");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // File New.
        TpStillDocument document;
        document.prepareNew(omString::IString());
        document.setRequestedSize(kWidth, kHeight);
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        bool loaded = false;
        om::RefPtr<ilImage> canvas = document.load(slot, loaded);
        canvas->validate();
        r->host.width = canvas->getWidth();
        r->host.height = canvas->getHeight();
        r->host.pixels.assign(size_t(r->host.width) * size_t(r->host.height) * 4, 0);
        pm.BindDisplayBitmap(&r->host, slot);
        // The colour change and the stroke.
        pm.SetPaintParams(r->params, true);
        pm.SetStrokeActive();
        pm.BeginBrushStroke();
        for (const npc::DrawStampParams& p : r->stroke) {
            pm.AddBrushStrokePoint(p);
        }
        pm.EndBrushStroke();
        pm.ClearStrokeActive();
        // Save As a layered TIFF.
        om::RefPtr<ilImage> composite = pm.FlattenLayerStack(slot, 0);
        omImageFileDescriptor out;
        out.setImage(composite.get());
        out.fileName = tifftest::wide(output);
        out.layerStack = slot;
        out.formatTag = "TIFF";
        if (!plugin->write(out)) {
            state.SkipWithError("write failed");
            return;
        }
        composite = nullptr;
        canvas = nullptr;
        pm.DeleteLayerStack(slot);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
    }
}

// Partners take the same options, so that the report pairs their names.
BENCHMARK(runOurs)->Name("PaintAndSave/ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(runReference)->Name("PaintAndSave/reference")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
