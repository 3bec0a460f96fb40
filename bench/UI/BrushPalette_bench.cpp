// The brush palette offscreen over a library whose one set holds 100 brushes, against a QListWidget icon
// grid of the same size and cells:
//   redraw       the whole palette painted again;
//   scroll step  one row of brushes scrolled, with its paint;
//   brush choice a click on a brush's button to the frame that shows it chosen.
// A case's time is the work and every paint it causes; "paints" counts the paint events one iteration
// delivered (a case that paints nothing is no figure).
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "PaneBench.h"
#include "Brushes/Management/tests/ManagerFixture.h"
#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Panes/Brushes/InstallBrushWindows.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

using panebench::click;
using panebench::deliver;
using panebench::PaintCounter;
using panebench::reportPaints;

// The library, the check in BM_Redraw_ours and the reference grid all take their count from here.
// The "100 brushes" in the case names is plain text and has to be changed along with it.
constexpr int kBrushes = 100;


// The brush library on files of its own: a factory file with the set "Big" of kBrushes brushes, the
// user's folders below a temporary home.
struct Library {
    brushtest::TempFolder program;
    // Registered by address in the constructor. The destructor's body takes it out of the registry
    // again before the members are destroyed.
    brushmanagertest::RecordingItems items;
    std::string preferences = "qs-palette-bench";
    bool ready = false;

    Library() {
        BrushPresetDatabase::initializeModule(&brushtest::countingIds, nullptr);
        installImageFileManager();
        installZIPFiles();
        TpBrushCommandMap::instance().clear();
        TpCommandItemRegistry::install(&items);
        std::filesystem::create_directories(program.path() + "/Presets");
        std::vector<std::string> brushes;
        for (int n = 1; n <= kBrushes; ++n) {
            brushes.push_back("brush" + std::to_string(n));
        }
        // One transaction around the statements lets SQLite commit the whole set at once instead
        // of once per statement. The file is written before the manager is pointed at its folder
        // and initialized.
        brushtest::makeLibraryFile(program.path() + "/Presets/brushes_noCopic.sqlite3", 103,
                                   "BEGIN;" + brushtest::factorySql({{"Big", 1, brushes}}) + "COMMIT;");
        TpBrushLibraryManager::setProgramFolder(brushtest::u16(program.path()));
        TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
        // The commands are registered whatever the result; main reads ready and ends with 1 before
        // a benchmark runs.
        ready = manager.initializeLibrary(omOS::Filename(brushtest::u16(preferences)));
        manager.registerBrushCommands();
    }
    ~Library() {
        // The manager is closed first, while the registry, the command map and the database module
        // it was set up with are still there. The module, initialized first, is released last.
        TpBrushLibraryManager::instance().close();
        TpCommandItemRegistry::install(nullptr);
        TpBrushLibraryManager::setProgramFolder(omString::IString());
        TpBrushCommandMap::instance().clear();
        BrushPresetDatabase::releaseModule();
    }
};

struct PaletteBench {
    TpBrushPalette* palette = nullptr;
    std::vector<TpQBrushItemButton*> buttons;
    PaletteBench() {
        TpBrushPaletteControllerImpl::instance().showAndRefresh();
        palette = TpBrushPaletteControllerImpl::instance().palette();
        if (palette != nullptr) {
            // Only the height is fixed. The resize and the showing are delivered before the
            // buttons are collected, so the cases measure buttons that are already laid out.
            palette->resize(palette->width(), 600);
            deliver();
            for (TpQBrushItemButton* button : palette->findChildren<TpQBrushItemButton*>()) {
                buttons.push_back(button);
            }
        }
    }
    ~PaletteBench() {
        TpBrushPaletteControllerImpl::instance().closeWindow();
        deliver();
    }
};

void BM_Redraw_ours(benchmark::State& state) {
    PaletteBench bench;
    if (bench.palette == nullptr || int(bench.buttons.size()) != kBrushes) {
        state.SkipWithError("the palette does not show the set's brushes");
        return;
    }
    // Without a widget to watch, the counter filters the application and sees the paints of every
    // widget. It is made after the palette has opened, so the opening's paints stay out of the
    // figure.
    PaintCounter counter;
    for (auto _ : state) {
        // update() only schedules a paint; deliver() carries it out inside the timed iteration.
        bench.palette->update();
        bench.palette->group()->update();
        deliver();
    }
    reportPaints(state, counter);
}

void BM_Scroll_ours(benchmark::State& state) {
    PaletteBench bench;
    QScrollBar* bar = bench.palette != nullptr ? bench.palette->scrollArea()->verticalScrollBar() : nullptr;
    if (bar == nullptr || bar->maximum() <= 0 || bench.buttons.empty()) {
        state.SkipWithError("the palette has nothing to scroll");
        return;
    }
    const int row = bench.buttons.front()->height();
    PaintCounter counter;
    for (auto _ : state) {
        // Steps by whole rows and returns to the top when the next row would pass the end. With a
        // row of 50 and a maximum of 120 the values run 50, 100, 0, 50.
        bar->setValue(bar->value() + row > bar->maximum() ? 0 : bar->value() + row);
        deliver();
    }
    reportPaints(state, counter);
}


void BM_Choice_ours(benchmark::State& state) {
    PaletteBench bench;
    if (bench.buttons.size() < 2) {
        state.SkipWithError("the palette shows no brushes");
        return;
    }
    // Button 1 is chosen before timing, so the first timed click, on button 0, already changes the
    // choice. It also proves that a click works at all.
    click(bench.buttons[1], bench.buttons[1]->rect().center());
    if (!bench.buttons[1]->isChecked()) {
        state.SkipWithError("a click on a brush did not choose it");
        return;
    }
    PaintCounter counter;
    long chosen = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        click(bench.buttons[next], bench.buttons[next]->rect().center());
        chosen += bench.buttons[next]->isChecked();
        // Swaps 0 and 1, so no click falls on the button chosen just before. "chosen" comes to 1
        // when every click left its button checked.
        next ^= 1;
    }
    state.counters["chosen"] = double(chosen) / double(state.iterations());
    reportPaints(state, counter);
}

// ---- the reference: an icon grid of Qt's list widget ----------------------------------------------------

struct ReferenceGrid {
    QListWidget list;
    explicit ReferenceGrid(QSize size, int cell) {
        list.resize(size);
        list.setViewMode(QListView::IconMode);
        list.setMovement(QListView::Static);
        list.setUniformItemSizes(true);
        // Makes the scroll bar count in pixels, so adding cell to its value moves the grid by
        // exactly one row.
        list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list.setGridSize(QSize(cell, cell));
        list.setIconSize(QSize(cell - 8, cell - 8));
        QPixmap picture(cell - 8, cell - 8);
        picture.fill(QColor(0x80, 0x60, 0x40));
        for (int n = 0; n < kBrushes; ++n) {
            list.addItem(new QListWidgetItem(QIcon(picture), QString()));
        }
        list.show();
        deliver();
    }
};

// Opens a palette only to measure it; it is closed on return, before the reference grid is made.
// cell is set first because the fallback size uses it: without a palette, 52 gives 104 by 600.
QSize paletteSize(int& cell) {
    PaletteBench bench;
    cell = bench.buttons.empty() ? 52 : bench.buttons.front()->width();
    return bench.palette != nullptr ? bench.palette->size() : QSize(2 * cell, 600);
}

void BM_Redraw_reference(benchmark::State& state) {
    int cell = 0;
    const QSize size = paletteSize(cell);
    ReferenceGrid grid(size, cell);
    PaintCounter counter;
    for (auto _ : state) {
        grid.list.viewport()->update();
        deliver();
    }
    reportPaints(state, counter);
}

void BM_Scroll_reference(benchmark::State& state) {
    int cell = 0;
    const QSize size = paletteSize(cell);
    ReferenceGrid grid(size, cell);
    QScrollBar* bar = grid.list.verticalScrollBar();
    PaintCounter counter;
    for (auto _ : state) {
        bar->setValue(bar->value() + cell > bar->maximum() ? 0 : bar->value() + cell);
        deliver();
    }
    reportPaints(state, counter);
}

void BM_Choice_reference(benchmark::State& state) {
    int cell = 0;
    const QSize size = paletteSize(cell);
    ReferenceGrid grid(size, cell);
    PaintCounter counter;
    int next = 0;
    for (auto _ : state) {
        // visualItemRect answers in the viewport's coordinates, and the viewport is the widget
        // that takes the mouse events, so the click goes there and not to the list.
        click(grid.list.viewport(), grid.list.visualItemRect(grid.list.item(next)).center());
        next ^= 1;
    }
    reportPaints(state, counter);
}

BENCHMARK(BM_Redraw_ours)->Name("BrushPalette/100 brushes/redraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw_reference)->Name("BrushPalette/100 brushes/redraw/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_ours)->Name("BrushPalette/100 brushes/scroll step/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_reference)->Name("BrushPalette/100 brushes/scroll step/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Choice_ours)->Name("BrushPalette/100 brushes/brush choice/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Choice_reference)->Name("BrushPalette/100 brushes/brush choice/reference")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The user's folders below a home of the run's own.
    QTemporaryDir home;
    // The XDG variables take precedence over HOME where they are set, so all four are redirected,
    // before the application or the library can ask for a path.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, home.path().toLocal8Bit());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ran = false;
    {
        // The inner block ends the library before the application and the temporary home, on the
        // early return too.
        Library library;
        if (!library.ready) {
            std::fprintf(stderr, "the brush library did not open\n");
            return 1;
        }
        installBrushWindows();
        RatioReporter reporter;
        ran = runBenchmarks(argc, argv, reporter);
        TpQWindowMgr::instance()->closeAllWindows();
        // processEvents() leaves deferred deletions alone and no exec() loop runs here, so they
        // are carried out by hand while the library is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ran ? 0 : 1;
}
