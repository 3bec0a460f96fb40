// Process start to an idle event loop: the program against a bare Qt program that shows one window, both
// started headless with folders of their own. "cold" starts with empty per-user folders (no preference
// files yet), "warm" with the files a previous run left. The program's phase times come from its phase
// log and are reported as counters (milliseconds since process start).
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <string>

#include "BenchReport.h"

namespace {

// Each benchmark calls startup, which launches one executable repeatedly through runOnce and hands
// the measured wall time to the library as manual time. A Folders object gives a launch its
// private directory tree and environment: warm launches share one that an untimed launch has used
// before, cold launches get a new one per iteration. After each launch of the program, phases
// reads and deletes the log named in that environment, and startup averages the summed times. The
// log has to be read while its Folders object is alive, since QTemporaryDir deletes the tree with
// it.
struct Folders {
    QTemporaryDir root;
    // Begins as a copy of this process's environment, so variables not overridden below still
    // reach the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Folders() {
        for (const char* sub : {"home", "data", "config", "runtime"}) {
            QDir(root.path()).mkpath(QString::fromLatin1(sub));
        }
        // XDG asks for owner-only access to the runtime directory, and Qt checks it. The directory
        // must exist by now.
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QSP_AUTORESTORE_OFF", "1");
        env.insert("QSP_DISABLE_MULTI_TOUCH", "1");
        env.insert("QSP_DISABLE_GL", "1");
        env.insert("QSP_TEST_QUIT_AFTER_MS", "0");
        env.insert("QSP_PHASE_LOG", root.filePath("phases.log"));
    }
};

// Runs a program to its end; the wall time in seconds, or a negative value when it failed.
double runOnce(const QString& program, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    // Started before the launch, so creating the process is part of the time.
    clock.start();
    process.start(program, {});
    // A failed start, a run longer than 60 s, a crash and a non-zero exit code all end in -1.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return -1;
    }
    return double(clock.nsecsElapsed()) * 1e-9;
}

std::map<std::string, double> phases(const QString& path) {
    std::map<std::string, double> times;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Only the first space splits the line, so phase names may contain spaces: "12.5 event
            // loop idle" stores 12.5 under "event loop idle". Blank lines have no space and are
            // skipped.
            const qsizetype space = line.indexOf(' ');
            if (space > 0) {
                times.emplace(line.mid(space + 1).toStdString(), line.left(space).toDouble());
            }
        }
    }
    // Warm launches log to the same path, so the lines just read must not remain for the next one.
    QFile::remove(path);
    return times;
}

void startup(benchmark::State& state, const QString& program, bool warm, bool ours) {
    Folders folders;
    if (warm && runOnce(program, folders.env) < 0) {
        state.SkipWithError("the program did not end with 0");
        return;
    }
    std::map<std::string, double> sums;
    for (auto _ : state) {
        state.PauseTiming();
        Folders fresh;
        const QProcessEnvironment& env = warm ? folders.env : fresh.env;
        state.ResumeTiming();
        const double seconds = runOnce(program, env);
        if (seconds < 0) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
        state.SetIterationTime(seconds);
        if (ours) {
            for (const auto& [phase, ms] : phases(env.value("QSP_PHASE_LOG"))) {
                sums[phase] += ms;
            }
        }
    }
    for (const char* phase : {"qt application", "preferences loaded", "translations", "application started",
                              "event loop idle", "process end"}) {
        // Ten launches summing to 1200 ms give a counter of 120. The reference adds nothing to
        // sums and so gets no counters.
        if (sums.count(phase) != 0) {
            state.counters[std::string("ms ") + phase] = sums[phase] / double(state.iterations());
        }
    }
}

const QString kProgram = QString::fromLatin1(QS_PROGRAM);
const QString kReference = QString::fromLatin1(QS_REFERENCE);

void BM_StartToIdle_cold_ours(benchmark::State& state) { startup(state, kProgram, false, true); }
void BM_StartToIdle_cold_reference(benchmark::State& state) { startup(state, kReference, false, false); }
void BM_StartToIdle_warm_ours(benchmark::State& state) { startup(state, kProgram, true, true); }
void BM_StartToIdle_warm_reference(benchmark::State& state) { startup(state, kReference, true, false); }

// Both halves of a pair need equal settings: the library appends them to the name, and the ratio
// lookup exchanges only "/ours" for "/reference".
BENCHMARK(BM_StartToIdle_cold_ours)->Name("StartToIdle/cold/ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToIdle_cold_reference)->Name("StartToIdle/cold/reference")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToIdle_warm_ours)->Name("StartToIdle/warm/ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToIdle_warm_reference)->Name("StartToIdle/warm/reference")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
