// The colour editor opened through its controller to its first painted frame, offscreen with Qt Quick's
// software scene graph, against Qt's QColorDialog opened to its first paint:
//   first open  the first of the process (the QML types, fonts and images met for the first time);
//   open        a window made anew each time, as after the editor was closed;
//   reopen      the hidden window shown again.
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QQuickWidget>

#include <functional>

#include "BenchReport.h"
#include "PaneBench.h"
#include "UI/Colors/Editors/ColorEditorWindow.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

using panebench::PaintCounter;


// Runs events until the condition holds; false after 30 s.
bool runUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

using Editor = TpQColorEditorWindowController;

TpQColorEditorWindow* editorWindow() {
    return dynamic_cast<TpQColorEditorWindow*>(TpQWindowMgr::instance()->existingWindow(TpQWindowMgr::kColorEditorSlot));
}

// Opens the editor and waits until its page is ready and painted once after the opening.
bool openEditor() {
    Editor::instance()->showEditor();
    TpQColorEditorWindow* window = editorWindow();
    QQuickWidget* quick = window != nullptr ? window->quickWidget() : nullptr;
    if (quick == nullptr) {
        return false;
    }
    PaintCounter painted(quick);
    return runUntil([&] { return quick->status() == QQuickWidget::Ready && painted.paints > 0; });
}

// Closes the editor; with destroy its window goes too, and the next opening makes a new one.
void closeEditor(bool destroy) {
    Editor::instance()->hideWindow();
    if (destroy) {
        delete editorWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::processEvents();
}

void editorOpen(benchmark::State& state, bool destroy) {
    for (auto _ : state) {
        if (!openEditor()) {
            state.SkipWithError("the editor did not open");
            return;
        }
        state.PauseTiming();
        closeEditor(destroy);
        state.ResumeTiming();
    }
}

void BM_FirstOpen_ours(benchmark::State& state) { editorOpen(state, true); }
void BM_Open_ours(benchmark::State& state) { editorOpen(state, true); }
void BM_Reopen_ours(benchmark::State& state) {
    openEditor();
    closeEditor(false);
    editorOpen(state, false);
}

// Qt's colour dialog, shown and painted once.
bool openDialog(QColorDialog& dialog) {
    PaintCounter painted(&dialog);
    dialog.show();
    return runUntil([&] { return painted.paints > 0; });
}

void dialogOpen(benchmark::State& state, bool destroy) {
    QColorDialog* kept = destroy ? nullptr : new QColorDialog;
    if (kept != nullptr) {
        kept->setOption(QColorDialog::DontUseNativeDialog);
        openDialog(*kept);
        kept->hide();
    }
    for (auto _ : state) {
        QColorDialog* dialog = kept;
        if (dialog == nullptr) {
            dialog = new QColorDialog;
            dialog->setOption(QColorDialog::DontUseNativeDialog);
        }
        if (!openDialog(*dialog)) {
            state.SkipWithError("the dialog did not paint");
            return;
        }
        state.PauseTiming();
        dialog->hide();
        if (destroy) {
            delete dialog;
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    delete kept;
}

void BM_FirstOpen_reference(benchmark::State& state) { dialogOpen(state, true); }
void BM_Open_reference(benchmark::State& state) { dialogOpen(state, true); }
void BM_Reopen_reference(benchmark::State& state) { dialogOpen(state, false); }

// The first opening is one per process: those cases run once, first.
BENCHMARK(BM_FirstOpen_ours)->Name("ColorEditor/first open/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_FirstOpen_reference)->Name("ColorEditor/first open/reference")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_Open_ours)->Name("ColorEditor/open/ours")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Open_reference)->Name("ColorEditor/open/reference")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Reopen_ours)->Name("ColorEditor/reopen/ours")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Reopen_reference)->Name("ColorEditor/reopen/reference")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform has no OpenGL; the editor's tests draw the same way.
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    installColorEditorWindowMaker();
    RatioReporter reporter;
    const bool ran = runBenchmarks(argc, argv, reporter);
    TpQWindowMgr::instance()->closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ran ? 0 : 1;
}
